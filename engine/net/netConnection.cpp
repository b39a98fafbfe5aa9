/*
 * Carries a connection from its meeting with a peer to its removal: it paces and sends packets,
 * takes in rate changes and delivery notices, and releases what is left at the end. Each data
 * packet adds a record to the tail of a queue and each notice takes one from the head, so notices
 * must arrive in sending order. Open connections sit on a process-wide list that the send
 * functions walk, and those with a network peer also in a hash table keyed by address. Rates begin
 * as console preferences, are clamped by checkMaxRate and are then settled with the peer through
 * rate blocks in the packets.
 */
#include "net/netConnection.h"

#include "console/classChecksum.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringFunctions.h"
#include "net/connectionStringTable.h"
#include "net/netInterface.h"
#include "net/netObject.h"
#include "net/netPacketDrops.h"
#include "net/netStats.h"
#include "platform/platformRandom.h"
#include "platform/platformTime.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(NetConnection);

namespace
{
   // The rate preferences; checkMaxRate clamps them in place.
   S32 gPacketRateToServer = 32;
   S32 gPacketRateToClient = 10;
   S32 gPacketSize = 200;
   /// 1024 / gPacketRateToServer: how often a client sends.
   U32 gServerSendPeriod = 32;

   NetConnection* gConnectionList = nullptr;
   NetConnection* gAddressTable[NetConnection::AddressTableSize] = {};

   // One buffer serves all connections, so its text means something only while the packet that set
   // it is being handled.
   char gConnectionError[256] = "";

   U32 addressBucket(const NetAddress& address)
   {
      const U32 key = U32(address.netNum[0]) | (U32(address.netNum[1]) << 8) | (U32(address.netNum[2]) << 16) |
                      (U32(address.netNum[3]) << 24);
      return key % NetConnection::AddressTableSize;
   }

   /// Held as unsigned numbers, so a negative value counts as very large and becomes the maximum.
   void clampPreference(S32& value, U32 low, U32 high)
   {
      U32 clamped = U32(value);
      if (clamped < low)
         clamped = low;
      else if (clamped > high)
         clamped = high;
      value = S32(clamped);
   }

   /// A packet held back by the simulated latency: a copy of its bytes, transmitted when due.
   class NetDelayEvent : public SimEvent
   {
   public:
      explicit NetDelayEvent(const BitStream* stream)
      {
         // The position counts the bytes written so far. They are copied because the stream may be
         // the shared packet stream, which is filled again before the delay is over.
         mSize = stream->getPosition();
         if (mSize > sizeof(mBuffer))
            mSize = sizeof(mBuffer);
         std::memcpy(mBuffer, stream->getBuffer(), mSize);
      }

      void process(SimObject* object) override
      {
         NetConnection* connection = dynamic_cast<NetConnection*>(object);
         if (!connection)
            return;
         BitStream stream(mBuffer, mSize);
         // sendPacketBytes takes the length from the position, so it has to stand at the end of
         // the copied bytes.
         stream.setPosition(mSize);
         // Goes past transmitPacket on purpose: through it the packet would be put to the loss
         // test and delayed a second time.
         connection->sendPacketBytes(&stream);
      }

   private:
      U8 mBuffer[BitStream::MaxPacketDataSize];
      U32 mSize = 0;
   };
}

// ---- life --------------------------------------------------------------------------------------

NetConnection::NetConnection()
{
   const U32 now = Platform::getVirtualMilliseconds();
   mLastPingSendTime = now;
   // The first packet waits one period like every other: counted from 0, a connection made late
   // in a run would carry the full credit and start with a burst.
   mLastUpdateTime = now;
   checkMaxRate();
}

// Repeats the release done in onRemove for an object that never got that far, such as one
// connectLocal deletes because it could not be registered. After a normal removal the queue is
// already empty. The records are released here without onPacketLost, since overrides in derived
// classes can no longer be reached from a destructor.
NetConnection::~NetConnection()
{
   leaveAddressTable();
   leaveConnectionList();
   while (mPacketRecordHead)
   {
      PacketRecord* record = mPacketRecordHead;
      mPacketRecordHead = record->nextPacket;
      releaseRecordEvents(record);
      releaseRecordGhosts(record);
      freePacketRecord(record);
   }
   mPacketRecordTail = nullptr;
   clearEvents();
   releaseGhostArrays();
   delete mStringTable;
   mStringTable = nullptr;
   mRemoteConnection.release();
}

bool NetConnection::onAdd()
{
   return Parent::onAdd();
}

void NetConnection::onRemove()
{
   // A connection deleted while its attempt is pending (by script, or by a callback) must not stay
   // on the handshake's list.
   NetInterface::get().removePendingConnection(this);
   leaveConnectionList();
   leaveAddressTable();
   mBeingRemoved = true;
   // Every packet still waiting for the peer's word counts as lost, oldest first, so the layers
   // above release what it carried.
   while (mPacketRecordHead)
   {
      PacketRecord* record = mPacketRecordHead;
      // The record is unlinked before onPacketLost runs, so code called from there sees a queue
      // that no longer holds it.
      mPacketRecordHead = record->nextPacket;
      if (!mPacketRecordHead)
         mPacketRecordTail = nullptr;
      onPacketLost(record);
      // A layer that took over the record's handling may have left events on it.
      releaseRecordEvents(record);
      releaseRecordGhosts(record);
      freePacketRecord(record);
   }
   clearEvents();
   // The server's objects must not keep records of a connection that is going; the client's
   // ghosts die with the group below, the objects still waiting to register here.
   clearGhostInfo();
   clearLocalGhosts();
   Parent::onRemove();
}

// ---- the connection list and the address table ---------------------------------------------------

void NetConnection::joinConnectionList()
{
   // The list and the table are guarded separately, so a second call changes nothing and one end
   // of a local pair joins the list alone.
   if (!mOnConnectionList)
   {
      mPrevConnection = nullptr;
      mNextConnection = gConnectionList;
      if (gConnectionList)
         gConnectionList->mPrevConnection = this;
      gConnectionList = this;
      mOnConnectionList = true;
   }
   if (isNetworkConnection() && !mInAddressTable)
   {
      // The address must not change while the connection is in the table: leaveAddressTable works
      // out the bucket from it again and would search the wrong chain.
      const U32 bucket = addressBucket(mNetAddress);
      mNextInAddressTable = gAddressTable[bucket];
      gAddressTable[bucket] = this;
      mInAddressTable = true;
   }
}

void NetConnection::leaveConnectionList()
{
   if (!mOnConnectionList)
      return;
   if (mPrevConnection)
      mPrevConnection->mNextConnection = mNextConnection;
   else
      gConnectionList = mNextConnection;
   if (mNextConnection)
      mNextConnection->mPrevConnection = mPrevConnection;
   mNextConnection = mPrevConnection = nullptr;
   mOnConnectionList = false;
}

void NetConnection::leaveAddressTable()
{
   if (!mInAddressTable)
      return;
   // Walks the links themselves rather than the connections, so the first entry of a bucket is
   // removed in the same way as a later one.
   NetConnection** link = &gAddressTable[addressBucket(mNetAddress)];
   while (*link && *link != this)
      link = &(*link)->mNextInAddressTable;
   if (*link)
      *link = mNextInAddressTable;
   mNextInAddressTable = nullptr;
   mInAddressTable = false;
}

NetConnection* NetConnection::findByAddress(const NetAddress& address)
{
   for (NetConnection* walk = gAddressTable[addressBucket(address)]; walk; walk = walk->mNextInAddressTable)
      if (Net::compareAddresses(&walk->mNetAddress, &address))
         return walk;
   return nullptr;
}

NetConnection* NetConnection::getConnectionList()
{
   return gConnectionList;
}

void NetConnection::getAddressText(char text[Net::AddressStringSize]) const
{
   if (mRemoteConnection.get())
   {
      std::snprintf(text, Net::AddressStringSize, "local");
      return;
   }
   Net::addressToString(&mNetAddress, text);
}

// ---- the handshake -------------------------------------------------------------------------------

namespace
{
   // The list is built on first use because classes add themselves during static initialisation,
   // as GameConnection does, possibly before this file's own globals are constructed.
   std::vector<const AbstractClassRep*>& remoteCreatableClasses()
   {
      static std::vector<const AbstractClassRep*> classes;
      return classes;
   }
}

void NetConnection::allowRemoteCreation(const AbstractClassRep* rep)
{
   // A class named twice is stored once. One that does not derive from NetConnection may be
   // stored, but classAllowsRemoteCreate still answers false for it.
   if (rep && !classAllowsRemoteCreate(rep))
      remoteCreatableClasses().push_back(rep);
}

bool NetConnection::classAllowsRemoteCreate(const AbstractClassRep* rep)
{
   if (!rep || !AbstractClassRep::isSubclassOf(rep, NetConnection::getTypeClassRep()))
      return false;
   // The class itself must be listed; deriving from a listed class is not enough.
   for (const AbstractClassRep* allowed : remoteCreatableClasses())
      if (allowed == rep)
         return true;
   return false;
}

void NetConnection::setConnectCookie(const U32 cookie[4])
{
   for (U32 i = 0; i < 4; i++)
      mConnectCookie[i] = cookie[i];
}

void NetConnection::connect(const NetAddress& address)
{
   mNetAddress = address;
   NetInterface::get().startConnection(this);
}

void NetConnection::writeConnectRequestBody(BitStream* stream)
{
   stream->write(mNetClassGroup);
   stream->write(ClassChecksum::get(mNetClassGroup));
}

bool NetConnection::readConnectRequestBody(BitStream* stream, const char** errorText)
{
   U32 classGroup = 0;
   U32 classChecksum = 0;
   stream->read(&classGroup);
   stream->read(&classChecksum);
   // The group comes from the peer, so its range is tested first; the checksum is looked up only
   // for a group that exists.
   if (!stream->isValid() || classGroup >= AbstractClassRep::NetClassGroupsCount ||
       classChecksum != ClassChecksum::get(classGroup))
   {
      *errorText = "CHR_INVALID";
      return false;
   }
   mNetClassGroup = classGroup;
   return true;
}

// Plays both sides of the handshake in one call: it makes a second object of this class, passes
// the request and accept bodies through one stream, and then establishes both ends. An empty
// result means success. Otherwise both objects are deleted and the reason stays in a static buffer
// until the next call. A class that is not listed for remote creation gets no peer and ends with
// "Unknown Error".
const char* NetConnection::connectLocal()
{
   // Both objects run script while they meet (the request and accept readers, onEstablished):
   // either may be deleted on the way, so both are held by watched pointers.
   WatchedObjectPtr<NetConnection> self(this);
   WatchedObjectPtr<NetConnection> other;
   static char error[256];
   const char* errorText = nullptr;
   bool joined = false;

   AbstractClassRep* rep = getClassRep();
   if (classAllowsRemoteCreate(rep))
   {
      ConsoleObject* made = rep->create();
      NetConnection* connection = dynamic_cast<NetConnection*>(made);
      if (!connection)
         delete made;
      else if (!connection->registerObject())
         delete connection;
      else
         other = connection;
   }

   if (NetConnection* peer = other.get())
   {
      peer->setTypeFlag(LocalConnection);
      setConnectSequence(0);
      peer->setConnectSequence(0);
      setRemoteConnectionObject(peer);
      peer->setRemoteConnectionObject(this);

      BitStream* stream = BitStream::getGlobalPacketStream();
      writeConnectRequestBody(stream);
      // One buffer serves for writing and reading, so it is rewound at each change of direction;
      // without this the peer would read on from behind the request.
      stream->setPosition(0);
      // The pointers are tested after the read, in this order, because the read itself may run
      // script that deletes either end.
      if (peer->readConnectRequestBody(stream, &errorText) && self.get() && other.get())
      {
         stream->setPosition(0);
         peer->writeAcceptBody(stream);
         stream->setPosition(0);
         joined = readAcceptBody(stream, &errorText);
      }
   }
   // The error text may live in a buffer the next script call reuses: keep a copy first.
   std::snprintf(error, sizeof(error), "%s", errorText && errorText[0] ? errorText : "Unknown Error");

   if (joined && self.get() && other.get())
   {
      // This end is established first, then the peer. They join the connection list only after
      // both calls, so the send functions do not pick either up here halfway through.
      onEstablished(true);
      if (NetConnection* peer = other.get())
         peer->onEstablished(false);
      if (self.get())
         joinConnectionList();
      if (NetConnection* peer = other.get())
      {
         peer->joinConnectionList();
         peer->setConnectSequence(0);
         peer->assignName("LocalClientConnection");
      }
      if (self.get())
         setConnectSequence(0);
      return "";
   }

   if (NetConnection* peer = other.get())
      peer->deleteObject();
   if (NetConnection* alive = self.get())
      alive->deleteObject();
   return error;
}

// ---- rates and sending ---------------------------------------------------------------------------

void NetConnection::checkMaxRate()
{
   // The lower bounds also keep the divisions below from dividing by zero.
   clampPreference(gPacketRateToServer, 8, 32);
   clampPreference(gPacketRateToClient, 1, 32);
   clampPreference(gPacketSize, 100, 450);

   // Rates are packets per 1024 milliseconds: 32 gives a period of 32 ms and 10 gives 102 ms,
   // rounded down. This period is shared by all connections to a server, while the maximum below
   // belongs to this connection alone and follows a changed preference only when this is called on
   // it.
   gServerSendPeriod = 1024 / U32(gPacketRateToServer);

   const U32 period = 1024 / U32(gPacketRateToClient);
   const U32 size = U32(gPacketSize);
   // Marked only on a real change, so calling this again with the same preferences does not put
   // another rate block into a packet.
   if (period != mMaxRate.period || size != mMaxRate.size)
   {
      mMaxRate.period = period;
      mMaxRate.size = size;
      mMaxRate.changed = true;
   }
}

U32 NetConnection::getServerSendPeriod()
{
   return gServerSendPeriod;
}

void NetConnection::sendPacketIfDue(bool force)
{
   const U32 now = Platform::getVirtualMilliseconds();
   // Towards a server the client's own preference sets the pace; towards a client it is the rate
   // settled with that peer. The packet size comes from the settled rate in both cases.
   const U32 period = isConnectionToServer() ? gServerSendPeriod : mCurrentRate.period;

   if (!force)
   {
      // Signed: the credit may let a packet go before a whole period has passed.
      const S64 late = S64(U32(now - mLastUpdateTime)) - S64(period);
      // Lateness is saved as credit towards the next packet. With a period of 102 ms and no
      // credit, a packet sent after 110 ms is 8 ms late and leaves a credit of 8, so the next may
      // go after 94 ms and uses it up.
      if (late + S64(mSendDelayCredit) < 0)
         return;
      S64 credit = S64(mSendDelayCredit) + late;
      // Without the cap, a long stall would be paid back as a burst of packets.
      if (credit > S64(MaxSendDelayCredit))
         credit = MaxSendDelayCredit;
      mSendDelayCredit = U32(credit);
   }

   // Too many packets still wait for the peer's word. The time of the last update is left as it
   // is, so the next call tries again.
   if (isWindowFull())
      return;

   BitStream* stream = BitStream::getGlobalPacketStream(mCurrentRate.size);
   writeHeader(stream, DataPacket);
   mLastUpdateTime = now;

   PacketRecord* record = newPacketRecord();
   record->sendTime = now;
   // The flags are noted before the writes below clear them; onPacketNotify needs them to send a
   // lost rate block again.
   record->currentRateChanged = mCurrentRate.changed;
   record->maxRateChanged = mMaxRate.changed;
   record->nextPacket = nullptr;
   if (mPacketRecordTail)
      mPacketRecordTail->nextPacket = record;
   else
      mPacketRecordHead = record;
   mPacketRecordTail = record;

   // The current rate goes first and the maximum second, each behind a flag; readPacketBody
   // depends on this order and on the field width.
   if (stream->writeFlag(mCurrentRate.changed))
   {
      stream->writeInt(S32(mCurrentRate.period), RateFieldBits);
      stream->writeInt(S32(mCurrentRate.size), RateFieldBits);
      mCurrentRate.changed = false;
   }
   if (stream->writeFlag(mMaxRate.changed))
   {
      stream->writeInt(S32(mMaxRate.period), RateFieldBits);
      stream->writeInt(S32(mMaxRate.size), RateFieldBits);
      mMaxRate.changed = false;
   }

   writePacketContents(stream, record);
   // Must stay last, with the record already queued: for a local pair the peer reads the packet
   // inside this call and may run script that deletes this connection.
   transmitPacket(stream);
}

U32 NetConnection::getPacketRecordCount() const
{
   U32 count = 0;
   for (const PacketRecord* walk = mPacketRecordHead; walk; walk = walk->nextPacket)
      count++;
   return count;
}

void NetConnection::transmitPacket(BitStream* stream)
{
   // Every packet that leaves goes through the simulation, the header-only pings and acks too:
   // a connection set to lose everything must fall silent, or its peer would go on hearing its
   // answers to pings and never give up on it.
   if (mSimulatedPacketLoss != 0.0f && Platform::getRandom() < mSimulatedPacketLoss)
      return; // a lost data packet keeps its record: the peer's acknowledgements report it lost
   if (mSimulatedLatency != 0)
   {
      Sim::postEvent(this, new NetDelayEvent(stream), Sim::getCurrentTime() + mSimulatedLatency);
      return;
   }
   sendPacketBytes(stream);
}

void NetConnection::sendPacketBytes(BitStream* stream)
{
   NetStats::bitsSent = S32(stream->getStreamSize());
   if (NetConnection* peer = mRemoteConnection.get())
   {
      // A local pair: the peer reads the very bytes just written, with no socket in between.
      stream->setBuffer(stream->getBuffer(), stream->getPosition());
      peer->readRawPacket(stream);
      return;
   }
   NetInterface::sendDatagram(mNetAddress, stream->getBuffer(), stream->getPosition());
}

namespace
{
   void sendPackets(bool connectionsToServer)
   {
      NetObject::collectDirtyMasks();
      // Sending to a local peer runs its reader, which may delete connections: the walk holds
      // watched pointers, not the list's links.
      static std::vector<WatchedObjectPtr<NetConnection>> due;
      // The vector is static to reuse its storage, and it is emptied before and after each round
      // so that no watched pointers stay behind.
      due.clear();
      for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNextConnection())
      {
         if (walk->isConnectionToServer() != connectionsToServer)
            continue;
         // A connection with neither a local peer nor a network one has nowhere to send and is
         // passed over.
         if (walk->getRemoteConnection() || walk->isNetworkConnection())
            due.emplace_back(walk);
      }
      // Tested again here, because sending to an earlier connection may have deleted this one or
      // taken it off the list.
      for (WatchedObjectPtr<NetConnection>& connection : due)
         if (connection.get() && connection->isOnConnectionList())
            connection->sendPacketIfDue(false);
      due.clear();
   }
}

void NetConnection::sendClientPackets()
{
   sendPackets(true);
}

void NetConnection::sendServerPackets()
{
   sendPackets(false);
}

// ---- receiving -----------------------------------------------------------------------------------

void NetConnection::onPacketHeard()
{
   // Any packet heard starts the silence count afresh, so checkPingTimeout gives up only after an
   // unbroken run of unanswered pings.
   mPingSendCount = 0;
   mLastPingSendTime = Platform::getVirtualMilliseconds();
}

void NetConnection::onPacketNotify(bool delivered)
{
   // Notices carry no packet number: each one concerns the oldest record, which is why a record
   // has to be queued for each data packet even if the simulation drops it.
   PacketRecord* record = mPacketRecordHead;
   if (!record)
      return;
   mPacketRecordHead = record->nextPacket;
   if (!mPacketRecordHead)
      mPacketRecordTail = nullptr;

   // Only the flag is restored, not the lost values: the next packet carries the rates as they
   // stand by then.
   if (!delivered)
   {
      // A rate block that did not arrive goes out again.
      if (record->currentRateChanged)
         mCurrentRate.changed = true;
      if (record->maxRateChanged)
         mMaxRate.changed = true;
   }

   if (delivered)
   {
      const U32 now = Platform::getVirtualMilliseconds();
      // Half the old value plus half the new sample: 100 ms followed by a sample of 60 ms gives
      // 80. The unsigned difference stays right when the clock wraps around.
      mRoundTripTime = (mRoundTripTime + F32(U32(now - record->sendTime))) * 0.5f;
      onPacketDelivered(record);
   }
   else
      onPacketLost(record);
   releaseRecordGhosts(record);
   freePacketRecord(record);
}

void NetConnection::readPacketBody(BitStream* stream)
{
   // Text left by another connection's packet would otherwise be taken for an error in this one.
   setLastError(nullptr);

   // The peer's current rate is taken over as it is and not marked as changed, so it is not sent
   // back.
   if (stream->readFlag())
   {
      const U32 period = U32(stream->readInt(RateFieldBits));
      const U32 size = U32(stream->readInt(RateFieldBits));
      // A block cut short by the end of the datagram is no rate.
      if (stream->isValid())
      {
         mCurrentRate.period = period;
         mCurrentRate.size = size;
      }
   }
   // The peer's maximum is a request. A longer period means fewer packets, so the slower period
   // and the smaller size win: if the peer asks for 32 ms and 450 bytes and this side allows 102
   // ms and 200 bytes, the result is 102 and 200.
   if (stream->readFlag())
   {
      U32 period = U32(stream->readInt(RateFieldBits));
      U32 size = U32(stream->readInt(RateFieldBits));
      if (stream->isValid())
      {
         // Never faster nor larger than this side's own limits allow.
         if (period < mMaxRate.period)
            period = mMaxRate.period;
         if (size > mMaxRate.size)
            size = mMaxRate.size;
         if (period != mCurrentRate.period || size != mCurrentRate.size)
         {
            mCurrentRate.period = period;
            mCurrentRate.size = size;
            // Marked so that the next packet tells the peer which rate was settled on.
            mCurrentRate.changed = true;
         }
      }
   }

   // The events read may run script that deletes this connection.
   WatchedObjectPtr<NetConnection> self(this);
   mReadingPacket = true;
   readPacketContents(stream);
   if (self.get())
      mReadingPacket = false;

   // Comes last because onProtocolError may delete this connection; nothing of the object is used
   // afterwards.
   if (self.get() && gConnectionError[0])
      onProtocolError(gConnectionError);
}

NetConnection::PacketRecord* NetConnection::newPacketRecord()
{
   return new PacketRecord;
}

void NetConnection::freePacketRecord(PacketRecord* record)
{
   delete record;
}

void NetConnection::setLastError(const char* text)
{
   std::snprintf(gConnectionError, sizeof(gConnectionError), "%s", text ? text : "");
}

const char* NetConnection::getLastError()
{
   return gConnectionError;
}

// ---- liveness ------------------------------------------------------------------------------------

bool NetConnection::checkPingTimeout(U32 now)
{
   // The result is true when the peer should be given up. One end of a local pair has no network
   // to lose and does not time out.
   if (!isNetworkConnection())
      return false;
   // The signed difference keeps the comparison right when the millisecond clock wraps around.
   if (S32(now - mLastPingSendTime) <= S32(PingTimeoutMs))
      return false;
   // Each silent interval costs one ping until the retries are used up. With a retry count of 3,
   // pings go out after the first three intervals and the fourth returns true.
   if (mPingSendCount >= mPingRetryCount)
      return true;
   mPingSendCount++;
   mLastPingSendTime = now;
   sendPing();
   return false;
}

void NetConnection::setSimulatedNetParams(F32 packetLoss, U32 latency)
{
   mSimulatedPacketLoss = packetLoss;
   mSimulatedLatency = latency;
}

// ---- script ------------------------------------------------------------------------------------

void NetConnection::bindVariables()
{
   // Script can store any number in the three rate preferences; they have no effect until
   // checkMaxRate clamps them and takes them over.
   Con::bindVariable("$pref::Net::PacketRateToServer", TypeS32, &gPacketRateToServer);
   Con::bindVariable("$pref::Net::PacketRateToClient", TypeS32, &gPacketRateToClient);
   Con::bindVariable("$pref::Net::PacketSize", TypeS32, &gPacketSize);
   Con::bindVariable("$Stats::netBitsSent", TypeS32, &NetStats::bitsSent);
   Con::bindVariable("$Stats::netBitsReceived", TypeS32, &NetStats::bitsReceived);
   Con::bindVariable("$Stats::netGhostUpdates", TypeS32, &NetStats::ghostUpdates);
   Con::bindVariable("$Stats::netPacketsDropped", TypeS32, NetPacketDrops::totalVariable());
}

CONSOLE_METHOD(NetConnection, getAddress, const char*, 2, 2,
               "() Returns \"local\" for one end of a local pair, else the address of the connection's peer.")
{
   char* text = Con::allocReturnBuffer(Net::AddressStringSize);
   object->getAddressText(text);
   return text;
}

CONSOLE_METHOD(NetConnection, setSimulatedNetParams, void, 4, 4,
               "(float packetLoss, int delay) Makes the connection drop the given fraction (0 to 1) of the "
               "packets it sends and hold each of the others for delay milliseconds, for testing.")
{
   object->setSimulatedNetParams(Str::toFloat(argv[2]), U32(Str::toInt(argv[3])));
}

CONSOLE_METHOD(NetConnection, connect, void, 3, 3, "(string remoteAddress) Starts connecting to a server.")
{
   NetAddress address;
   if (!Net::stringToAddress(argv[2], &address))
   {
      Con::error("NetConnection::connect: invalid address - %s", argv[2]);
      return;
   }
   object->connect(address);
}

CONSOLE_METHOD(NetConnection, connectLocal, const char*, 2, 2,
               "() Connects to a new connection object of the same class in this process. Returns \"\" "
               "on success, else the reason (and the object is deleted).")
{
   const char* result = object->connectLocal();
   // A failed attempt has deleted the object, so from here on only the text is used. It is copied
   // because the next connectLocal writes over the static buffer.
   if (!result[0])
      return "";
   char* text = Con::allocReturnBuffer(std::strlen(result) + 1);
   std::strcpy(text, result);
   return text;
}

CONSOLE_METHOD(NetConnection, getPing, S32, 2, 2, "() Returns the smoothed round trip time in milliseconds.")
{
   return S32(object->getRoundTripTime());
}

CONSOLE_METHOD(NetConnection, getPacketLoss, S32, 2, 2, "() Returns the packet loss in percent.")
{
   // The stored loss is a fraction and the cast drops the rest: 0.129 is reported as 12.
   return S32(100.0f * object->getPacketLoss());
}

CONSOLE_METHOD(NetConnection, checkMaxRate, void, 2, 2,
               "() Clamps the packet rate and size preferences to their limits and takes them as this "
               "connection's maximum rate.")
{
   object->checkMaxRate();
}
