#pragma once
// NetConnection: one end of a connection between two processes over UDP, or between two objects of
// one process (a local pair, which hands packets across directly). On top of ConnectionProtocol's
// header it decides when to send and how large a packet may be, negotiates both with the peer,
// keeps a record of each data packet until the peer reports on it, pings a silent peer and gives
// up on a dead one, and can pretend to lose and delay packets for tests. It is also a SimGroup:
// the objects it owns (ghosts on a client) die with it.
//
// Rates: a client sends every 1024 / $pref::Net::PacketRateToServer ms; a server sends at the
// period negotiated with its client, never more often nor larger than its own
// $pref::Net::PacketRateToClient and $pref::Net::PacketSize allow. Each rate travels in a small
// block of the data packet when it changed, and again when the packet carrying it was lost.

#include "net/connectionProtocol.h"
#include "platform/platformNet.h"
#include "sim/simObject.h"
#include "sim/simSet.h"

#include "core/tVector.h"

class BitStream;
class ConnectionStringTable;
class NetEvent;
class NetObject;
struct GhostInfo;
struct GhostRef;

class NetConnection : public ConnectionProtocol, public SimGroup
{
   typedef SimGroup Parent;
   /// Its dirty bits move its ghosts between the array's zones.
   friend class NetObject;

public:
   enum TypeFlags : U32
   {
      ConnectionToServer = 1,
      LocalConnection = 4,
      NetworkConnection = 8,
   };
   /// Where a client's connection attempt stands while it is pending.
   enum ConnectState : U32
   {
      NotConnecting = 0,
      AwaitingChallenge = 1,
      AwaitingAccept = 3,
   };
   enum : U32
   {
      DefaultPacketPeriod = 102,
      DefaultPacketSize = 200,
      /// Lateness carried into the next send decision at most, so a stall is followed by a burst
      /// of at most about this many milliseconds' worth of packets.
      MaxSendDelayCredit = 1000,
      /// A silent peer is pinged after this long, and again after each such wait.
      PingTimeoutMs = 4500,
      DefaultPingRetryCount = 15,
      /// Buckets of the process-wide table that finds a network connection by its peer's address.
      AddressTableSize = 127,
      RateFieldBits = 10,
      /// Ordered events sent and not yet confirmed at most: the receiver widens 7-bit sequences
      /// against the next one it expects, so they must stay within a window of 128.
      OrderedEventWindow = 126,
      /// Received ordered events waiting for an earlier one at most (the widened sequences of
      /// distinct events fall in a window of 128).
      MaxWaitingEvents = 128,
      /// The largest packed event: the writer starts no event past MaxPacketDataSize minus this,
      /// so an event never runs off the end of the packet buffer.
      MaxEventBytes = 1000,
   };
   enum : U32
   {
      /// Ghosts one connection holds at most; a ghost index fits in GhostIdBitSize bits.
      MaxGhostCount = 4096,
      GhostIdBitSize = 12,
      GhostLookupTableSize = 4096,
      /// The ghost part's index width is written as width - 3 in this many bits.
      GhostIndexWidthBits = 4,
   };
   /// The connection messages of the ghosting and download layers.
   enum ConnectionMessage : U32
   {
      GhostAlwaysDone = 0,     ///< server to client: the ghost-always objects are all posted
      ReadyForNormalGhosts = 1, ///< client to server: every ghost-always object is registered
      EndGhosting = 2,         ///< server to client: drop every ghost
      GhostAlwaysStarting = 3, ///< server to client, with the count of objects to come
      SendNextDownloadRequest = 4,
      FileDownloadSizeMessage = 5,
   };

   /// An event in a queue or a packet record (from a process-wide pool).
   struct EventNode
   {
      NetEvent* event = nullptr;
      S32 sequence = -1; ///< -1 for an event that is not ordered
      EventNode* next = nullptr;
   };

   struct RateRecord
   {
      U32 period;  ///< ms between packets
      U32 size;    ///< bytes per packet
      bool changed;
   };

   /// One data packet sent and not yet reported on. Later layers hang what the packet carried
   /// (events, ghost updates) on it to requeue or confirm.
   struct PacketRecord
   {
      virtual ~PacketRecord() = default;
      bool currentRateChanged = false;
      bool maxRateChanged = false;
      U32 sendTime = 0;
      /// The events the packet carried, in the order written.
      EventNode* events = nullptr;
      EventNode* lastEvent = nullptr;
      /// The ghost entries the packet carried, newest first.
      GhostRef* ghosts = nullptr;
      PacketRecord* nextPacket = nullptr;
   };

   NetConnection();
   ~NetConnection() override;
   DECLARE_CONOBJECT(NetConnection);

   bool onAdd() override;
   void onRemove() override;

   // ---- identity ------------------------------------------------------------------------------
   bool isConnectionToServer() const { return (mTypeFlags & ConnectionToServer) != 0; }
   bool isLocalConnection() const { return (mTypeFlags & LocalConnection) != 0; }
   bool isNetworkConnection() const { return (mTypeFlags & NetworkConnection) != 0; }
   U32 getTypeFlags() const { return mTypeFlags; }
   /// The class group whose class ids the packets use (the game's, 0).
   U32 getNetClassGroup() const { return mNetClassGroup; }
   void setTypeFlag(U32 flag) { mTypeFlags |= flag; }
   void clearTypeFlag(U32 flag) { mTypeFlags &= ~flag; }

   const NetAddress& getNetAddress() const { return mNetAddress; }
   void setNetAddress(const NetAddress& address) { mNetAddress = address; }
   /// The other end of a local pair (null otherwise, and once that object is gone).
   NetConnection* getRemoteConnection() const { return mRemoteConnection.get(); }
   void setRemoteConnectionObject(NetConnection* connection) { mRemoteConnection = connection; }
   /// "local" for a local pair, else the peer's address text; written into text.
   void getAddressText(char text[Net::AddressStringSize]) const;

   /// Opens the connection: it joins the connection list (the send loops and time-outs walk it)
   /// and, when it is a network connection, the table that finds it by its peer's address.
   void joinConnectionList();
   bool isOnConnectionList() const { return mOnConnectionList; }
   /// The open network connection with that peer address, or null.
   static NetConnection* findByAddress(const NetAddress& address);
   /// The most recently opened connection; walk on with getNextConnection.
   static NetConnection* getConnectionList();
   NetConnection* getNextConnection() const { return mNextConnection; }

   // ---- the handshake ---------------------------------------------------------------------------
   /// Starts connecting to a server at that address (the handshake of NetInterface).
   void connect(const NetAddress& address);
   /// Opens a local pair with a new object of this one's class; "" on success, else the reason
   /// (this object is deleted then).
   const char* connectLocal();
   ConnectState getConnectState() const { return mConnectState; }
   void setConnectState(ConnectState state) { mConnectState = state; }
   const U32* getConnectCookie() const { return mConnectCookie; }
   void setConnectCookie(const U32 cookie[4]);
   U32 getConnectSendCount() const { return mConnectSendCount; }
   void setConnectSendCount(U32 count) { mConnectSendCount = count; }
   U32 getConnectLastSendTime() const { return mConnectLastSendTime; }
   void setConnectLastSendTime(U32 time) { mConnectLastSendTime = time; }

   /// Whether peers may have objects of this class made by naming it in a connect request. A class
   /// that allows it says so at start-up, so the decision needs no object of the class.
   static void allowRemoteCreation(const AbstractClassRep* rep);
   static bool classAllowsRemoteCreate(const AbstractClassRep* rep);

   /// The body of a connect request after the class name: the class group and its checksum; the
   /// layers above append their own fields.
   virtual void writeConnectRequestBody(BitStream* stream);
   /// Checks a request body; false with the reason in errorText (which may stay empty: no answer).
   virtual bool readConnectRequestBody(BitStream* stream, const char** errorText);
   virtual void writeAcceptBody(BitStream* stream) { (void)stream; }
   virtual bool readAcceptBody(BitStream* stream, const char** errorText)
   {
      (void)stream;
      (void)errorText;
      return true;
   }

   // ---- rates and sending ---------------------------------------------------------------------
   /// Clamps the three rate preferences in place (as unsigned numbers, so a negative value
   /// becomes the maximum), sets the client's send period from the first and this connection's
   /// maximum rate from the other two.
   void checkMaxRate();
   /// Sends one data packet when its time has come (or at once when forced), unless 30 packets
   /// are waiting for the peer's report.
   void sendPacketIfDue(bool force);
   const RateRecord& getCurrentRate() const { return mCurrentRate; }
   const RateRecord& getMaxRate() const { return mMaxRate; }
   U32 getLastUpdateTime() const { return mLastUpdateTime; }
   U32 getSendDelayCredit() const { return mSendDelayCredit; }
   /// Data packets sent and not yet reported on.
   U32 getPacketRecordCount() const;

   /// Every connection to a server (client loop) or every other connection (server loop) that can
   /// send (a local pair, or a network connection) gets one chance to send.
   static void sendClientPackets();
   static void sendServerPackets();

   // ---- liveness --------------------------------------------------------------------------------
   /// Pings a network connection's peer once it has been silent 4.5 s since the last packet heard
   /// or the last ping; true once the 15th ping went unanswered as long.
   bool checkPingTimeout(U32 now);
   U32 getPingSendCount() const { return mPingSendCount; }
   F32 getRoundTripTime() const { return mRoundTripTime; }
   F32 getPacketLoss() const { return mPacketLoss; }

   // ---- events (netEvent.cpp) -------------------------------------------------------------------
   /// Queues event for sending (it takes a reference); while sending is off the event is released
   /// and false returned.
   bool postNetEvent(NetEvent* event);
   void setSendingEvents(bool on) { mSendingEvents = on; }
   bool isSendingEvents() const { return mSendingEvents; }
   /// On: tagged strings cross as indices of a table of this connection (made now).
   void setTranslatesStrings(bool on);
   ConnectionStringTable* getStringTable() const { return mStringTable; }
   /// Posts a ConnectionMessageEvent (the ghosting and download layers' messages).
   void sendConnectionMessage(U32 message, U32 sequence, U32 count);
   /// Acts on a connection message (netGhost.cpp); one the side does not expect is a bad packet.
   virtual void onConnectionMessage(U32 message, U32 sequence, U32 count);
   /// Sends a remote command (remoteCommand.cpp): argv[0] is the command's tag.
   void sendRemoteCommand(S32 argc, const char** argv);
   /// True from the start of the connection's removal: events confirm nothing any more.
   bool isBeingRemoved() const { return mBeingRemoved; }

   S32 getNextSendSequence() const { return mNextSendSequence; }
   S32 getNextReceiveSequence() const { return mNextReceiveSequence; }
   S32 getLastAckedSequence() const { return mLastAckedSequence; }
   U32 getWaitingEventCount() const;
   U32 getQueuedEventCount() const;
   /// Queue nodes in use in the whole process.
   static U32 getEventNodesInUse();

   // ---- ghosting (netGhost.cpp) -----------------------------------------------------------------
   /// The server's side: makes the ghost array and the records (ghosting stays off until
   /// activateGhosting).
   void setGhostFrom();
   /// The client's side: makes the ghost slots.
   void setGhostTo();
   bool doesGhostFrom() const { return mGhostArray != nullptr; }
   bool doesGhostTo() const { return mLocalGhosts != nullptr; }
   bool isGhosting() const { return mGhosting; }
   bool isScoping() const { return mScoping; }
   U32 getGhostingSequence() const { return mGhostingSequence; }
   /// Starts the ghost-always phase (then normal ghosting once the client answers).
   void activateGhosting();
   /// Stops ghosting: the client drops every ghost.
   void resetGhosting();
   /// Puts the object in scope of this connection (a new ghost unless it has one already).
   void objectInScope(NetObject* object);
   /// The object left: its ghost is deleted on the client.
   void detachObject(GhostInfo* ghost);
   /// Flags or unflags the object's ghost as kept in scope by script.
   void setForcedScope(NetObject* object, bool forced);
   /// The ghost index the client knows the object by, or -1.
   S32 getGhostIndex(NetObject* object) const;
   /// Client side: the ghost in that slot, or null.
   NetObject* resolveGhost(S32 ghostIndex) const;
   /// Server side: the object ghosted with that index, or null.
   NetObject* resolveObjectFromGhostIndex(S32 ghostIndex) const;
   U32 getGhostsActive() const { return mGhostsActive; }
   /// Server side: ghosts in use, and those with state still to send.
   U32 getGhostsInUse() const { return mGhostFreeIndex; }
   U32 getGhostsPending() const { return mGhostZeroUpdateIndex; }
   /// Client side: a ghost-always object received (the connection takes it).
   void addGhostAlwaysObject(NetObject* object, U32 ghostIndex);
   /// Client side: registers the waiting ghost-always objects in order until one waits for files.
   void loadNextGhostAlwaysObject(bool newFiles);
   U32 getGhostAlwaysWaitingCount() const { return mGhostAlwaysSaveList.size(); }
   /// A ghost of this connection is going away (it forgets the slot).
   void forgetGhost(NetObject* ghost);

   // File download (fileDownload.cpp)
   /// Asks the server for the files the ghost-always objects lack (takes the names), then resumes
   /// loadNextGhostAlwaysObject.
   void startFileDownload(Vector<char*>& missingNames);

   // ---- testing aids ----------------------------------------------------------------------------
   /// packetLoss: the fraction of data packets silently not sent; latency: ms each packet is held.
   void setSimulatedNetParams(F32 packetLoss, U32 latency);
   F32 getSimulatedPacketLoss() const { return mSimulatedPacketLoss; }
   U32 getSimulatedLatency() const { return mSimulatedLatency; }

   // ---- the transport -------------------------------------------------------------------------
   /// Sends a packet: through the simulated loss and latency (when set), then sendPacketBytes.
   void transmitPacket(BitStream* stream) override;
   /// Hands the written bytes to the peer: across to the other end of a local pair, else to the
   /// peer's address through the UDP port.
   virtual void sendPacketBytes(BitStream* stream);

   // ---- callbacks of the layers above (all do nothing here) -----------------------------------
   virtual bool allowsRemoteCreate() const { return false; }
   virtual void onTimedOut() {}
   virtual void onConnectTimedOut() {}
   virtual void onDisconnected(const char* reason) { (void)reason; }
   virtual void onRejected(const char* reason) { (void)reason; }
   virtual void onEstablished(bool isInitiator) { (void)isInitiator; }
   virtual void onStartupError(const char* text) { (void)text; }

   /// The process-wide text a packet body's reader sets when the packet is malformed.
   static void setLastError(const char* text);
   static const char* getLastError();

   /// Binds the rate preferences and the connection statistics to script (game start-up).
   static void bindVariables();
   /// The client's send period (1024 / $pref::Net::PacketRateToServer).
   static U32 getServerSendPeriod();

protected:
   // ---- ConnectionProtocol --------------------------------------------------------------------
   void onPacketHeard() override;
   void onFirstAck() override {}
   void onPacketNotify(bool delivered) override;
   void readPacketBody(BitStream* stream) override;

   // ---- what data packets carry -------------------------------------------------------------
   virtual PacketRecord* newPacketRecord();
   virtual void freePacketRecord(PacketRecord* record);
   virtual void readPacketContents(BitStream* stream);
   virtual void writePacketContents(BitStream* stream, PacketRecord* record);
   virtual void onPacketDelivered(PacketRecord* record);
   virtual void onPacketLost(PacketRecord* record);
   virtual void onProtocolError(const char* text) { (void)text; }

   // ---- the event part of a data packet (netEvent.cpp) ------------------------------------------
   void writeEvents(BitStream* stream, PacketRecord* record);
   void readEvents(BitStream* stream);
   void eventsDelivered(PacketRecord* record);
   void eventsLost(PacketRecord* record);
   /// Releases every queued and waiting event (removal).
   void clearEvents();

   // ---- the ghost part of a data packet (netGhost.cpp) ------------------------------------------
   void writeGhosts(BitStream* stream, PacketRecord* record);
   void readGhosts(BitStream* stream);
   void ghostsDelivered(PacketRecord* record);
   void ghostsLost(PacketRecord* record);
   /// Server side: every pending entry counts as delivered and every ghost is detached and freed.
   void clearGhostInfo();
   /// Client side: deletes every ghost and every waiting ghost-always object.
   void clearLocalGhosts();

private:
   void releaseRecordEvents(PacketRecord* record);
   void releaseRecordGhosts(PacketRecord* record);
   void freeGhostInfo(GhostInfo* ghost);
   void unlinkGhost(GhostInfo* ghost);
   /// Zone moves of the ghost array (see netGhost.cpp).
   void ghostPushNonZero(GhostInfo* ghost);
   void ghostPushToZero(GhostInfo* ghost);
   void ghostPushZeroToFree(GhostInfo* ghost);
   void ghostPushFreeToZero(GhostInfo* ghost);
   void onServerConnectionMessage(U32 message, U32 sequence);
   /// Ends the ghost-always phase with an error: as the packet's error while one is read, else at once.
   void failGhostAlwaysLoad(const char* text);
   void releaseGhostArrays();
   void leaveConnectionList();
   void leaveAddressTable();

   NetConnection* mNextConnection = nullptr;
   NetConnection* mPrevConnection = nullptr;
   bool mOnConnectionList = false;
   NetConnection* mNextInAddressTable = nullptr;
   bool mInAddressTable = false;

   U32 mTypeFlags = 0;
   U32 mNetClassGroup = 0;
   ConnectState mConnectState = NotConnecting;
   U32 mConnectCookie[4] = {};
   U32 mConnectSendCount = 0;
   U32 mConnectLastSendTime = 0;
   NetAddress mNetAddress = {};
   WatchedObjectPtr<NetConnection> mRemoteConnection;

   RateRecord mCurrentRate = {DefaultPacketPeriod, DefaultPacketSize, false};
   RateRecord mMaxRate = {DefaultPacketPeriod, DefaultPacketSize, false};
   U32 mLastUpdateTime = 0;
   U32 mSendDelayCredit = 0;

   U32 mPingSendCount = 0;
   U32 mPingRetryCount = DefaultPingRetryCount;
   U32 mLastPingSendTime = 0;
   F32 mRoundTripTime = 0.0f;
   F32 mPacketLoss = 0.0f;

   U32 mSimulatedLatency = 0;
   F32 mSimulatedPacketLoss = 0.0f;

   PacketRecord* mPacketRecordHead = nullptr;
   PacketRecord* mPacketRecordTail = nullptr;

   EventNode* mUnorderedSendHead = nullptr;
   EventNode* mUnorderedSendTail = nullptr;
   EventNode* mOrderedSendHead = nullptr;
   EventNode* mOrderedSendTail = nullptr;
   /// Received ordered events not yet processed, by sequence.
   EventNode* mWaitingHead = nullptr;
   U32 mWaitingCount = 0;
   /// Ordered events whose packet arrived before an earlier one's, by sequence.
   EventNode* mNotifyHead = nullptr;
   S32 mNextSendSequence = 0;
   S32 mNextReceiveSequence = 0;
   S32 mLastAckedSequence = -1;
   bool mSendingEvents = true;
   bool mBeingRemoved = false;
   ConnectionStringTable* mStringTable = nullptr;
   /// Set while readPacketContents runs: errors found then end the connection when it returns.
   bool mReadingPacket = false;

   // Ghosting side: the array in three zones (with state to send, idle, free), the records by
   // ghost index, and the records of each bucket of object ids.
   GhostInfo** mGhostArray = nullptr;
   U32 mGhostZeroUpdateIndex = 0;
   U32 mGhostFreeIndex = 0;
   GhostInfo* mGhostRecords = nullptr;
   GhostInfo** mGhostLookupTable = nullptr;
   bool mGhosting = false;
   bool mScoping = false;
   U32 mGhostingSequence = 0;

   // Receiving side: the ghosts by index, and the ghost-always objects waiting to register (an
   // entry without object marks the end of the phase).
   NetObject** mLocalGhosts = nullptr;
   U32 mGhostsActive = 0;
   struct GhostSave
   {
      NetObject* object;
      U32 ghostIndex;
   };
   Vector<GhostSave> mGhostAlwaysSaveList;
   /// The error of the registration that waits for files: it stands if they do not help.
   char mGhostAlwaysError[256] = "";
};
