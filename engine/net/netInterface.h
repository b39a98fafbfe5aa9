#pragma once
// The process's one handler of datagrams that are not yet a connection's own. It routes each
// connection packet to the open connection of its sender, runs the four-packet handshake that
// opens connections (challenge request and response, connect request and accept or reject),
// carries disconnects, gives up on silent attempts and open connections, and hands server-query
// packets to its info hook.
//
// Handshake packets start with a type byte (bit 0 clear); the fields after it are the bit
// stream's: U32 as four little-endian bytes, strings as the stream's string writer makes them.
//   26 challenge request   client -> server   U32 sequence
//   30 challenge response  server -> client   U32 sequence, U32 x 4 cookie
//   32 connect request     client -> server   U32 sequence, U32 x 4 cookie, class name, request body
//   34 connect reject      server -> client   U32 sequence, reason
//   36 connect accept      server -> client   U32 sequence, accept body
//   38 disconnect          either way         U32 sequence, reason
// The server keeps nothing for a client until a request carries the cookie it handed out: the
// cookie is a digest of the client's address, port and sequence under twelve secret words, so a
// flood of challenge requests costs it no memory and a forged request is recognised.

#include "platform/platformNet.h"
#include "platform/types.h"

#include <functional>
#include <vector>

class BitStream;
class NetConnection;
struct PacketReceiveEvent;

class NetInterface
{
public:
   enum PacketType : U8
   {
      /// Types up to this one are server-query packets, for the info hook.
      LastInfoPacketType = 22,
      ChallengeRequestPacket = 26,
      ChallengeResponsePacket = 30,
      ConnectRequestPacket = 32,
      ConnectRejectPacket = 34,
      ConnectAcceptPacket = 36,
      DisconnectPacket = 38,
   };
   enum : U32
   {
      /// checkTimeouts does its work at most this often (ms of the virtual clock).
      TimeoutCheckInterval = 1500,
      /// A handshake packet unanswered this long (ms) is sent again...
      ConnectRetryTime = 2500,
      /// ...until it has gone this many times; then the attempt has timed out.
      ConnectSendLimit = 5,
      SecretWordCount = 12,
      /// The lowest bits of a connect sequence that are drawn at random (see makeConnectSequence).
      ConnectSequenceRandomBits = 4,
   };

   /// The newest interface made is the process's (the game makes its own at start-up).
   NetInterface();
   virtual ~NetInterface();

   /// The process's interface.
   static NetInterface& get();

   /// A received datagram: a connection packet (bit 0 of its first byte set) goes to the open
   /// network connection with the sender's address, a handshake packet to its handler, a
   /// server-query packet to handleInfoPacket. What matches nothing is dropped and counted.
   virtual void processPacket(const PacketReceiveEvent* event);
   /// A server-query packet (types up to 22). Nothing answers them here: they are counted as
   /// dropped.
   virtual void handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream);

   /// Every step of the main loop; acts when more than 1.5 s have passed since it last acted:
   /// resends or gives up unanswered handshake packets, and gives up open connections whose peer
   /// has gone silent too long.
   void checkTimeouts();
   U32 getLastTimeoutCheckTime() const { return mLastTimeoutCheckTime; }

   // ---- the handshake -------------------------------------------------------------------------
   /// Makes connection pending and sends its first challenge request to its address.
   void startConnection(NetConnection* connection);
   /// Takes a connection off the pending list (it is being deleted); nothing when it is not there.
   void removePendingConnection(NetConnection* connection);
   U32 getPendingConnectionCount() const { return U32(mPendingConnections.size()); }
   /// Tells the peer of a network connection that it is closed, with the reason.
   void sendDisconnect(NetConnection* connection, const char* reason);

   /// Whether challenge and connect requests are answered (allowConnections).
   void setAllowsConnections(bool allow) { mAllowConnections = allow; }
   bool doesAllowConnections() const { return mAllowConnections; }

   /// The sequence of a new connect attempt: the calendar clock's milliseconds, which keep
   /// counting across runs of the engine and restarts of the machine, with the lowest
   /// ConnectSequenceRandomBits drawn at random. A client restarted on the same port therefore
   /// asks with a larger sequence than its previous run, and the server replaces that run's connection instead of taking the request for a
   /// repeat of it; the random bits keep the sequence of a running connection, which a disconnect
   /// must carry, from being read off the clock. Each attempt of this process also asks with a
   /// larger sequence than the one before it. A journal records the sequence and plays it back.
   U32 makeConnectSequence();
   /// Whether sequence is of a later attempt than previous, on a clock that wraps at 32 bits.
   static bool isLaterSequence(U32 sequence, U32 previous) { return S32(sequence - previous) > 0; }

   /// The cookie handed to a client at address for its attempt sequence.
   void computeCookie(const NetAddress& address, U32 sequence, U32 cookie[4]);
   /// Sends a datagram from this process's port: through the socket layer, or to the sender a
   /// test installed (null restores the socket layer).
   typedef std::function<void(const NetAddress& to, const U8* bytes, U32 length)> DatagramSender;
   static void sendDatagram(const NetAddress& to, const U8* bytes, U32 length);
   static void setDatagramSender(DatagramSender sender);

   /// Forgets the secret words (tests: the next cookie makes new ones).
   void resetSecret() { mSecretReady = false; }

private:
   void handleChallengeRequest(const NetAddress& sender, BitStream* stream);
   void handleChallengeResponse(const NetAddress& sender, BitStream* stream);
   void handleConnectRequest(const NetAddress& sender, BitStream* stream);
   void handleConnectAccept(const NetAddress& sender, BitStream* stream);
   void handleConnectReject(const NetAddress& sender, BitStream* stream);
   void handleDisconnect(const NetAddress& sender, BitStream* stream);

   void sendChallengeRequest(NetConnection* connection);
   void sendConnectRequest(NetConnection* connection);
   void sendConnectAccept(NetConnection* connection);
   void sendConnectReject(NetConnection* connection, const char* reason);
   NetConnection* findPendingConnection(const NetAddress& address, U32 sequence) const;
   void makeSecret();

   std::vector<NetConnection*> mPendingConnections;
   U32 mLastTimeoutCheckTime = 0;
   U32 mSecret[SecretWordCount] = {};
   bool mSecretReady = false;
   bool mAllowConnections = true;
   U32 mLastConnectSequence = 0;
   bool mMadeConnectSequence = false;
};
