/*
 * Opens and closes network connections by exchanging small handshake datagrams, playing the
 * client's part, the server's part or both. A client goes through startConnection, a challenge
 * request, a connect request carrying the returned cookie, and finally an accept or a reject. The
 * server stores nothing for a challenge; it recomputes the cookie from its secret when the connect
 * request arrives, and only then builds a connection object. Incoming datagrams enter through
 * processPacket, which separates traffic of open connections from handshake packets. checkTimeouts
 * has to be called regularly, since it resends lost requests and gives up on silent peers. Many
 * callbacks run script that may delete a connection, so the code holds a watched pointer across
 * them and asks it again afterwards.
 */
#include "net/netInterface.h"

#include "console/console.h"
#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "core/stringFunctions.h"
#include "host/clock.h"
#include "host/random.h"
#include "math/mRandom.h"
#include "net/md5Block.h"
#include "net/netConnection.h"
#include "net/netPacketDrops.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformRandom.h"
#include "platform/platformTime.h"
#include "sim/simObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
   // Not owned. The interface constructed last is the one registered here, and its destructor
   // clears the pointer only if no later one has taken its place.
   NetInterface* gProcessInterface = nullptr;

   // The sender is a local static, so it is constructed on first use and can be installed even
   // while other globals are still being initialised.
   NetInterface::DatagramSender& datagramSender()
   {
      static NetInterface::DatagramSender sender;
      return sender;
   }

   /// A handshake packet under construction: the type byte, then the bit stream's fields.
   struct HandshakePacket
   {
      // The type must have its lowest bit clear, because processPacket takes a first byte with
      // that bit set for traffic of an open connection and would never reach the handshake switch.
      U8 bytes[BitStream::MaxPacketDataSize];
      BitStream stream;
      explicit HandshakePacket(U8 type) : stream(bytes, sizeof(bytes)) { stream.write(type); }
      void sendTo(const NetAddress& address)
      {
         // The stream's position after the last field gives the length, so the unused rest of the
         // buffer is not sent.
         NetInterface::sendDatagram(address, bytes, stream.getPosition());
      }
   };
}

NetInterface::NetInterface()
{
   gProcessInterface = this;
}

NetInterface::~NetInterface()
{
   if (gProcessInterface == this)
      gProcessInterface = nullptr;
}

void NetInterface::sendDatagram(const NetAddress& to, const U8* bytes, U32 length)
{
   // An installed sender replaces the socket completely for datagrams passed here. Setting an
   // empty one brings Net::sendto back.
   if (const DatagramSender& sender = datagramSender())
      sender(to, bytes, length);
   else
      Net::sendto(&to, bytes, S32(length));
}

void NetInterface::setDatagramSender(DatagramSender sender)
{
   datagramSender() = std::move(sender);
}

NetInterface& NetInterface::get()
{
   if (gProcessInterface)
      return *gProcessInterface;
   // A program without the game's interface (a tool, a test) gets the plain one.
   static NetInterface plain;
   // The first time this is reached, the constructor of plain registers itself, so later calls
   // return through the pointer above. An interface constructed afterwards takes over; once it is
   // destroyed the pointer is null and this line hands out the same plain object again.
   return plain;
}

// ---- receiving -----------------------------------------------------------------------------------

void NetInterface::processPacket(const PacketReceiveEvent* event)
{
   // An event with a header and no data is refused as well, so length is at least 1 and at most
   // MaxPacketDataSize. Both the read of bytes[0] and the copy into the fixed buffer below depend
   // on that.
   if (event->size <= PacketReceiveEvent::PacketReceiveEventHeaderSize ||
       event->size > PacketReceiveEvent::PacketReceiveEventHeaderSize + BitStream::MaxPacketDataSize)
      return NetPacketDrops::count(NetPacketDrops::TooShort);
   const U32 length = event->size - PacketReceiveEvent::PacketReceiveEventHeaderSize;
   NetAddress sender;
   std::memcpy(&sender, event->sourceAddress, sizeof(sender));

   // Read from a copy: the event's record is not ours to write, and the stream type reads bits
   // from a buffer it may re-point.
   U8 bytes[BitStream::MaxPacketDataSize];
   std::memcpy(bytes, event->data, length);
   BitStream stream(bytes, length);

   // The lowest bit of the first byte decides the route: 27 is odd and goes to the sender's
   // connection, 26 is even and is read as a handshake type. Nothing has been read from the stream
   // yet, so readRawPacket receives the packet from its first bit.
   if ((bytes[0] & 1) != 0)
   {
      NetConnection* connection = NetConnection::findByAddress(sender);
      if (!connection)
         return NetPacketDrops::count(NetPacketDrops::NoConnection);
      connection->readRawPacket(&stream);
      return;
   }

   U8 type = 0;
   stream.read(&type);
   // This range test comes before the switch, so a handshake type has to be greater than
   // LastInfoPacketType to be handled below.
   if (type <= LastInfoPacketType)
      return handleInfoPacket(&sender, type, &stream);
   switch (type)
   {
   case ChallengeRequestPacket: return handleChallengeRequest(sender, &stream);
   case ChallengeResponsePacket: return handleChallengeResponse(sender, &stream);
   case ConnectRequestPacket: return handleConnectRequest(sender, &stream);
   case ConnectRejectPacket: return handleConnectReject(sender, &stream);
   case ConnectAcceptPacket: return handleConnectAccept(sender, &stream);
   case DisconnectPacket: return handleDisconnect(sender, &stream);
   default: return NetPacketDrops::count(NetPacketDrops::UnknownPacketType);
   }
}

// Acts on no info packet itself: the arguments are ignored and the packet is counted as dropped.
void NetInterface::handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream)
{
   (void)address;
   (void)packetType;
   (void)stream;
   NetPacketDrops::count(NetPacketDrops::UnknownPacketType);
}

// ---- the secret and the cookie -------------------------------------------------------------------

void NetInterface::makeSecret()
{
   // A recorded or played journal must see the same cookies again: there the words come from a
   // generator seeded with the clock, and the seed travels in the journal. Otherwise they come
   // from the system's random source, since a peer could recover a clock seed from its own cookie
   // and forge cookies for other addresses.
   bool fromJournal = false;
   // The secret is made on the first call of computeCookie, so the seed's place in the journal is
   // set by the first cookie computed. Playback has to reach that point in the same order to read
   // the right value.
   U32 seed = 0;
   if (GameInterface::isJournalReading())
      fromJournal = GameInterface::journalReadValue(seed);
   else if (GameInterface::isJournalWriting())
   {
      seed = Platform::getRealMilliseconds();
      fromJournal = GameInterface::journalWriteValue(seed);
   }
   // The random source is not asked when the journal supplied or stored the seed. If the journal
   // call fails, the random source is used after all; if that fails too, a fresh clock seed feeds
   // the generator, which overwrites every word of the secret.
   if (fromJournal || !Host::fillRandomBytes(mSecret, sizeof(mSecret)))
   {
      if (!fromJournal)
         seed = Platform::getRealMilliseconds();
      MRandomR250 generator{S32(seed)};
      for (U32& word : mSecret)
         word = generator.nextInt();
   }
   mSecretReady = true;
}

// Gives the same cookie for the same address, sequence and secret, which lets handleConnectRequest
// check a cookie without any record of having issued it. Changing the secret while the process
// runs would invalidate cookies already handed out.
void NetInterface::computeCookie(const NetAddress& address, U32 sequence, U32 cookie[4])
{
   if (!mSecretReady)
      makeSecret();
   // Four words of input plus the secret must fill the sixteen exactly, so SecretWordCount has to
   // be 12: fewer would leave words unset, more would write past the end.
   U32 block[16];
   // The four address bytes are packed with the first one highest, so 1, 2, 3, 4 become
   // 0x01020304. Port and sequence are included, so a cookie fits one attempt from one port.
   block[0] = address.type;
   block[1] = (U32(address.netNum[0]) << 24) | (U32(address.netNum[1]) << 16) | (U32(address.netNum[2]) << 8) |
              U32(address.netNum[3]);
   block[2] = address.port;
   block[3] = sequence;
   for (U32 i = 0; i < SecretWordCount; i++)
      block[4 + i] = mSecret[i];
   // The cookie array serves as the running MD5 state and as the result. The input is one whole
   // block, and no padding or length is added to it.
   Md5::initialState(cookie);
   Md5::transformBlock(cookie, block);
}

// ---- client side ---------------------------------------------------------------------------------

U32 NetInterface::makeConnectSequence()
{
   // During playback the recorded sequence is used, so the attempt matches the replies in the
   // journal. If that read fails, a new one is made as usual.
   U32 sequence = 0;
   if (!GameInterface::isJournalReading() || !GameInterface::journalReadValue(sequence))
   {
      constexpr U32 randomMask = (1u << ConnectSequenceRandomBits) - 1;
      U8 noise = 0;
      if (!Host::fillRandomBytes(&noise, sizeof(noise)))
         noise = U8(Platform::getRandom() * 256.0f);
      // The clock supplies the high bits and noise the low ones. If ConnectSequenceRandomBits were
      // 4, the mask would be 15: clock value 1000 is cut to 992, noise 0x5B contributes 11, and
      // the sequence is 1003. Noise is one byte, so it can fill at most eight bits.
      sequence = (U32(Host::calendarMilliseconds()) & ~randomMask) | (noise & randomMask);
      // Two attempts within the clock's coarse step (a script that reconnects at once).
      if (mMadeConnectSequence && !isLaterSequence(sequence, mLastConnectSequence))
         sequence = mLastConnectSequence + 1;
      if (GameInterface::isJournalWriting())
         GameInterface::journalWriteValue(sequence);
   }
   // Remembered for replayed values too, so that a following attempt is compared with the sequence
   // really used last.
   mLastConnectSequence = sequence;
   mMadeConnectSequence = true;
   return sequence;
}

// Can be called again for a connection that is already pending: it keeps its single list entry but
// gets a new sequence, so replies to the earlier attempt no longer match. The list holds plain
// pointers, so a connection must be removed from it before it is destroyed.
void NetInterface::startConnection(NetConnection* connection)
{
   Con::print("Adding a pending connection");
   if (std::find(mPendingConnections.begin(), mPendingConnections.end(), connection) == mPendingConnections.end())
      mPendingConnections.push_back(connection);
   connection->setConnectSendCount(0);
   connection->setConnectSequence(makeConnectSequence());
   connection->setConnectState(NetConnection::AwaitingChallenge);
   connection->setTypeFlag(NetConnection::ConnectionToServer);
   sendChallengeRequest(connection);
}

// Does nothing if the connection is not in the list, so callers need not check first.
void NetInterface::removePendingConnection(NetConnection* connection)
{
   mPendingConnections.erase(std::remove(mPendingConnections.begin(), mPendingConnections.end(), connection),
                             mPendingConnections.end());
}

// Address and sequence must both match, so a late reply to an abandoned attempt finds nothing even
// when it comes from the right server.
NetConnection* NetInterface::findPendingConnection(const NetAddress& address, U32 sequence) const
{
   for (NetConnection* connection : mPendingConnections)
      if (connection->getConnectSequence() == sequence &&
          Net::compareAddresses(&connection->getNetAddress(), &address))
         return connection;
   return nullptr;
}

// Also used by checkTimeouts for resends. The sequence stays the same, so a reply to an earlier
// copy still counts; the send count and time recorded here decide when to resend and when to give
// up.
void NetInterface::sendChallengeRequest(NetConnection* connection)
{
   Con::print("Sending Connect challenge Request");
   HandshakePacket packet(ChallengeRequestPacket);
   packet.stream.write(connection->getConnectSequence());
   packet.sendTo(connection->getNetAddress());
   connection->setConnectSendCount(connection->getConnectSendCount() + 1);
   connection->setConnectLastSendTime(Platform::getVirtualMilliseconds());
}

void NetInterface::handleChallengeResponse(const NetAddress& sender, BitStream* stream)
{
   Con::print("Got Connect challenge Response");
   U32 sequence = 0;
   stream->read(&sequence);
   U32 cookie[4] = {};
   for (U32& word : cookie)
      stream->read(&word);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   // A duplicate response finds the connection already in AwaitingAccept and is dropped, so it
   // neither restarts the send count nor triggers a second request.
   NetConnection* connection = findPendingConnection(sender, sequence);
   if (!connection || connection->getConnectState() != NetConnection::AwaitingChallenge)
      return NetPacketDrops::count(NetPacketDrops::HandshakeUnmatched);
   connection->setConnectCookie(cookie);
   // The connect request gets its own full allowance of sends, whatever the challenge stage used
   // up.
   connection->setConnectSendCount(0);
   connection->setConnectState(NetConnection::AwaitingAccept);
   Con::print("Sending Connect Request");
   sendConnectRequest(connection);
}

// handleConnectRequest reads these fields in this order: sequence, four cookie words, class name,
// then the connection's own body. Both sides must change together.
void NetInterface::sendConnectRequest(NetConnection* connection)
{
   HandshakePacket packet(ConnectRequestPacket);
   packet.stream.write(connection->getConnectSequence());
   for (U32 i = 0; i < 4; i++)
      packet.stream.write(connection->getConnectCookie()[i]);
   const AbstractClassRep* rep = connection->getClassRep();
   packet.stream.writeString(rep ? rep->getClassName() : "");
   connection->writeConnectRequestBody(&packet.stream);
   packet.sendTo(connection->getNetAddress());
   connection->setConnectSendCount(connection->getConnectSendCount() + 1);
   connection->setConnectLastSendTime(Platform::getVirtualMilliseconds());
}

void NetInterface::handleConnectAccept(const NetAddress& sender, BitStream* stream)
{
   U32 sequence = 0;
   stream->read(&sequence);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   NetConnection* found = findPendingConnection(sender, sequence);
   if (!found || found->getConnectState() != NetConnection::AwaitingAccept)
      return NetPacketDrops::count(NetPacketDrops::HandshakeUnmatched);

   // The callbacks below run script, which may delete the connection.
   WatchedObjectPtr<NetConnection> connection(found);
   const char* errorText = nullptr;
   // The body can fail by its own verdict or by running past the end of the packet; in the second
   // case there may be no error text, and the default below is used.
   if (!found->readAcceptBody(stream, &errorText) || !stream->isValid())
   {
      if (!errorText || !errorText[0])
         errorText = "CHR_PROTOCOL";
      char reason[256];
      // The text is copied, cut to 255 characters if needed, before callbacks run, so the message
      // does not depend on storage they might change.
      std::snprintf(reason, sizeof(reason), "%s", errorText);
      // Taken off the pending list before script runs and before the object goes away, so
      // checkTimeouts cannot come across it again.
      removePendingConnection(found);
      found->onStartupError(reason);
      if (NetConnection* alive = connection.get())
         alive->deleteObject();
      return;
   }
   removePendingConnection(found);
   found->setConnectState(NetConnection::NotConnecting);
   found->setTypeFlag(NetConnection::NetworkConnection);
   found->onEstablished(true);
   if (NetConnection* alive = connection.get())
   {
      alive->joinConnectionList();
      alive->setConnectSequence(sequence);
   }
}

void NetInterface::handleConnectReject(const NetAddress& sender, BitStream* stream)
{
   U32 sequence = 0;
   stream->read(&sequence);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   NetConnection* found = findPendingConnection(sender, sequence);
   // A server can refuse at either stage, so both waiting states are accepted here.
   if (!found || (found->getConnectState() != NetConnection::AwaitingChallenge &&
                  found->getConnectState() != NetConnection::AwaitingAccept))
      return NetPacketDrops::count(NetPacketDrops::HandshakeUnmatched);
   char reason[256];
   stream->readString(reason);
   // A reject cut off inside its reason is dropped with the attempt still pending, and the normal
   // resends continue.
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   WatchedObjectPtr<NetConnection> connection(found);
   removePendingConnection(found);
   found->onRejected(reason);
   if (NetConnection* alive = connection.get())
      alive->deleteObject();
}

// ---- server side ---------------------------------------------------------------------------------

void NetInterface::handleChallengeRequest(const NetAddress& sender, BitStream* stream)
{
   char addressText[Net::AddressStringSize];
   Net::addressToString(&sender, addressText);
   Con::print("Got Connect challenge Request from %s", addressText);
   if (!mAllowConnections)
      return NetPacketDrops::count(NetPacketDrops::ConnectionsRefused);
   U32 sequence = 0;
   stream->read(&sequence);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   // Nothing about the request is kept. The cookie goes to the address the request claims to come
   // from, so a client that returns it has shown that it receives there.
   U32 cookie[4];
   computeCookie(sender, sequence, cookie);
   HandshakePacket packet(ChallengeResponsePacket);
   packet.stream.write(sequence);
   for (U32 word : cookie)
      packet.stream.write(word);
   packet.sendTo(sender);
}

// May run several times for one connection, because a repeated connect request is answered with
// another accept. There is no timer for it on this side: the client's resend is what recovers a
// lost one.
void NetInterface::sendConnectAccept(NetConnection* connection)
{
   HandshakePacket packet(ConnectAcceptPacket);
   packet.stream.write(connection->getConnectSequence());
   connection->writeAcceptBody(&packet.stream);
   packet.sendTo(connection->getNetAddress());
}

void NetInterface::sendConnectReject(NetConnection* connection, const char* reason)
{
   // Without a reason no packet is sent, and the client learns of the refusal only when its own
   // sends run out.
   if (!reason || !reason[0])
      return;
   HandshakePacket packet(ConnectRejectPacket);
   packet.stream.write(connection->getConnectSequence());
   packet.stream.writeString(reason);
   packet.sendTo(connection->getNetAddress());
}

void NetInterface::handleConnectRequest(const NetAddress& sender, BitStream* stream)
{
   // Tested again because connections may have been disallowed after the challenge was answered.
   if (!mAllowConnections)
      return NetPacketDrops::count(NetPacketDrops::ConnectionsRefused);
   Con::print("Got Connect Request");
   U32 sequence = 0;
   stream->read(&sequence);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);

   // The accept of an open connection was lost: the client asks again with the same attempt.
   NetConnection* existing = NetConnection::findByAddress(sender);
   if (existing && existing->getConnectSequence() == sequence)
   {
      sendConnectAccept(existing);
      return;
   }

   U32 cookie[4] = {};
   for (U32& word : cookie)
      stream->read(&word);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   U32 expected[4];
   computeCookie(sender, sequence, expected);
   if (std::memcmp(cookie, expected, sizeof(cookie)) != 0)
      return NetPacketDrops::count(NetPacketDrops::WrongCookie);

   // An older attempt of a client that has since restarted: the open connection stays. Sequences
   // come from a clock that wraps, so "older" is counted on the wrapping clock.
   if (existing && !isLaterSequence(sequence, existing->getConnectSequence()))
      return NetPacketDrops::count(NetPacketDrops::HandshakeUnmatched);

   // The peer names the class of the object to make here. Only a connection class that allows
   // it is ever constructed: the record is checked before any object exists.
   char className[256];
   stream->readString(className);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
   // This check must turn down a null record, which stands for an unknown class name, because rep
   // is dereferenced right after it.
   if (!NetConnection::classAllowsRemoteCreate(rep))
      return NetPacketDrops::count(NetPacketDrops::ClassNotCreatable);
   ConsoleObject* made = rep->create();
   NetConnection* created = dynamic_cast<NetConnection*>(made);
   // Until registration succeeds the object belongs to this function and is released with plain
   // delete; after that it has to go through deleteObject.
   if (!created || !created->allowsRemoteCreate())
   {
      delete made;
      return NetPacketDrops::count(NetPacketDrops::ClassNotCreatable);
   }
   // A newer attempt of the same client replaces its open connection (once the request is known
   // to make one).
   if (NetConnection* replaced = NetConnection::findByAddress(sender))
      replaced->deleteObject();
   if (!created->registerObject())
   {
      delete created;
      return;
   }

   // The request reader and onEstablished run script, which may delete the new connection.
   WatchedObjectPtr<NetConnection> connection(created);
   // Address and sequence are set before the body is read, because sendConnectReject takes both
   // from the connection if the reader refuses.
   created->setNetAddress(sender);
   created->setTypeFlag(NetConnection::NetworkConnection);
   created->setConnectSequence(sequence);
   const char* errorText = nullptr;
   const bool accepted = created->readConnectRequestBody(stream, &errorText);
   NetConnection* alive = connection.get();
   if (!alive)
      return;
   if (!accepted)
   {
      char reason[256];
      // A missing error text becomes an empty string, for which sendConnectReject sends nothing.
      std::snprintf(reason, sizeof(reason), "%s", errorText ? errorText : "");
      sendConnectReject(alive, reason);
      // The client heard the reject: closing the connection that never opened sends nothing more.
      alive->clearTypeFlag(NetConnection::NetworkConnection);
      alive->deleteObject();
      return;
   }
   // The accept goes out only if the connection survives this callback. If script deletes it, the
   // client hears nothing and goes on resending its request.
   alive->onEstablished(false);
   if ((alive = connection.get()) == nullptr)
      return;
   alive->joinConnectionList();
   sendConnectAccept(alive);
}

// ---- either side ---------------------------------------------------------------------------------

void NetInterface::sendDisconnect(NetConnection* connection, const char* reason)
{
   Con::print("Issuing Disconnect packet.");
   HandshakePacket packet(DisconnectPacket);
   // The peer compares this sequence with its own, so it must be the one both sides agreed on in
   // the handshake.
   packet.stream.write(connection->getConnectSequence());
   packet.stream.writeString(reason ? reason : "");
   packet.sendTo(connection->getNetAddress());
}

void NetInterface::handleDisconnect(const NetAddress& sender, BitStream* stream)
{
   NetConnection* found = NetConnection::findByAddress(sender);
   if (!found)
      return NetPacketDrops::count(NetPacketDrops::HandshakeUnmatched);
   U32 sequence = 0;
   stream->read(&sequence);
   char reason[256];
   stream->readString(reason);
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::HandshakeTooShort);
   // A delayed disconnect from an earlier connection at the same address carries the old sequence
   // and must not close the present one.
   if (sequence != found->getConnectSequence())
      return NetPacketDrops::count(NetPacketDrops::HandshakeUnmatched);
   WatchedObjectPtr<NetConnection> connection(found);
   found->onDisconnected(reason);
   if (NetConnection* alive = connection.get())
   {
      // The peer has closed already: no disconnect goes back.
      alive->clearTypeFlag(NetConnection::NetworkConnection);
      alive->deleteObject();
   }
}

// ---- time-outs -----------------------------------------------------------------------------------

void NetInterface::checkTimeouts()
{
   const U32 now = Platform::getVirtualMilliseconds();
   // Unsigned subtraction stays right when the millisecond clock wraps: with now at 5 and the last
   // check at 4294967290, the difference is 11.
   if (U32(now - mLastTimeoutCheckTime) <= TimeoutCheckInterval)
      return;

   // Callbacks may delete any connection: the walks hold watched pointers.
   std::vector<WatchedObjectPtr<NetConnection>> pending(mPendingConnections.begin(), mPendingConnections.end());
   for (WatchedObjectPtr<NetConnection>& connection : pending)
   {
      NetConnection* walk = connection.get();
      // A callback for an earlier entry may have removed this one from the list without deleting
      // it, so being alive is not enough.
      if (!walk || std::find(mPendingConnections.begin(), mPendingConnections.end(), walk) == mPendingConnections.end())
         continue;
      const NetConnection::ConnectState state = walk->getConnectState();
      if (state != NetConnection::AwaitingChallenge && state != NetConnection::AwaitingAccept)
         continue;
      // The difference is signed because a callback in this loop may restart a connection after
      // now was taken. With now at 1000 and a send at 1002 it is -2, not yet due; unsigned it
      // would be huge and cause an immediate resend.
      if (S32(now - walk->getConnectLastSendTime()) <= S32(ConnectRetryTime))
         continue;
      // The first send counts too. With a limit of 4 there would be one send and three resends,
      // and the attempt ends at the first check after the fourth has waited longer than
      // ConnectRetryTime.
      if (walk->getConnectSendCount() >= ConnectSendLimit)
      {
         removePendingConnection(walk);
         walk->onConnectTimedOut();
         if (NetConnection* alive = connection.get())
            alive->deleteObject();
      }
      else if (state == NetConnection::AwaitingChallenge)
         sendChallengeRequest(walk);
      else
         sendConnectRequest(walk);
   }

   mLastTimeoutCheckTime = now;

   std::vector<WatchedObjectPtr<NetConnection>> connections;
   // The whole list is collected first, since deleting a connection during the walk would
   // invalidate the link to the next one.
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNextConnection())
      connections.emplace_back(walk);
   for (WatchedObjectPtr<NetConnection>& connection : connections)
   {
      // An earlier time-out callback may have deleted this connection or taken it off the list.
      if (!connection.get() || !connection->isOnConnectionList())
         continue;
      if (connection->checkPingTimeout(now))
      {
         connection->onTimedOut();
         if (NetConnection* stillThere = connection.get())
            stillThere->deleteObject();
      }
   }
}

// ---- script --------------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(NetInterface, "Global control functions for the netInterfaces.");

// Turning this off makes the server drop both challenge and connect requests, including a repeated
// request whose accept was lost. Connections already open keep running, since their traffic is not
// tested against the flag.
CONSOLE_FUNCTION(allowConnections, void, 2, 2, "(bool allow) Sets whether this process answers connection requests.")
{
   NetInterface::get().setAllowsConnections(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION_GROUP_END(NetInterface);
