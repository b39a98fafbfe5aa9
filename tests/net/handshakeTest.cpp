// The handshake and game connections in one process, with datagrams carried through memory: the
// client's connection and the server's live side by side (the server at 127.0.0.1:5000, the
// client at 127.0.0.1:6000), and a datagram sent to one address arrives from the other. Crafted
// datagrams stand in for peers an engine client cannot be. Also the cookie's MD5 block transform
// against Python's hashlib, and the ban list.

#include "net/netTestSupport.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "net/banList.h"
#include "net/gameConnection.h"
#include "net/md5Block.h"
#include "net/netInterface.h"
#include "net/netPacketDrops.h"
#include "platform/event.h"
#include "platform/platformTime.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
   NetAddress loopback(U16 port)
   {
      NetAddress address = {};
      address.type = NetAddress::IPAddress;
      address.netNum[0] = 127;
      address.netNum[3] = 1;
      address.port = port;
      return address;
   }
   const NetAddress kServer = loopback(5000);
   const NetAddress kClient = loopback(6000);

   // Only the destination is kept. With just two endpoints, deliver works out the sender as the
   // other one.
   struct Datagram
   {
      NetAddress to;
      std::vector<U8> bytes;
   };

   /// A test class that counts its constructions: peers naming it must never make one.
   class HandshakeProbeObject : public SimObject
   {
      typedef SimObject Parent;

   public:
      // Shared by the whole process and not reset by SetUp, so the test that expects 0 relies on
      // no other code creating this class.
      static int constructed;
      HandshakeProbeObject() { constructed++; }
      DECLARE_CONOBJECT(HandshakeProbeObject);
   };
   int HandshakeProbeObject::constructed = 0;
   IMPLEMENT_CONOBJECT(HandshakeProbeObject);

   /// A handshake datagram written field by field: a type byte, then the bit stream's fields.
   struct Crafted
   {
      // The stream writes into this object's own buffer, so a copied Crafted would keep writing
      // into the original. Keep it in place and pass on data() instead.
      U8 bytes[BitStream::MaxPacketDataSize] = {};
      BitStream stream{bytes, sizeof(bytes)};
      explicit Crafted(U8 type) { stream.write(type); }
      // Cuts the buffer at the write position, so a receiver sees the true length of the datagram
      // and not the full packet size.
      std::vector<U8> data() const { return std::vector<U8>(bytes, bytes + stream.getPosition()); }
   };

   class HandshakeTest : public ::testing::Test
   {
   protected:
      // Datagrams in sending order: the sender installed by SetUp appends at the back, and the
      // tests or deliver take from the front. Nothing moves until a test asks for it.
      std::deque<Datagram> wire;
      /// Datagrams of these types are lost on the way (once each while the count lasts).
      U8 loseType = 0;
      // Compared with the first byte of each datagram in deliver. The default of 0 loses nothing.
      int loseCount = 0;

      void SetUp() override
      {
         startSimForTests();
         NetConnection::bindVariables();
         GameConnection::bindVariables();
         NetPacketDrops::reset();
         // The interface is one object for the whole process and a test here turns this off, so
         // each test sets it again.
         NetInterface::get().setAllowsConnections(true);
         Con::setVariable("$Pref::Server::Password", "");
         // The lambda holds the fixture's address, so TearDown must remove it before the fixture
         // is destroyed. The bytes are copied because delivery happens after this call has
         // returned.
         NetInterface::setDatagramSender([this](const NetAddress& to, const U8* bytes, U32 length) {
            wire.push_back({to, std::vector<U8>(bytes, bytes + length)});
         });
         // Each callback appends one entry ending in a semicolon to $log, so a single string
         // comparison checks which callbacks ran, with which argument and in which order.
         // onConnectRequest returns $refusal: empty lets the client in, and other text becomes the
         // reason for the rejection.
         runScript("$log = \"\";"
                   "function GameConnection::onConnectRequest(%this, %address, %a) { $log = $log @ \"request \" @ %a @ \";\"; return $refusal; }"
                   "function GameConnection::onConnect(%this, %a) { $log = $log @ \"connect \" @ %a @ \";\"; }"
                   "function GameConnection::onConnectionAccepted(%this) { $log = $log @ \"accepted;\"; }"
                   "function GameConnection::onConnectRequestRejected(%this, %r) { $log = $log @ \"rejected \" @ %r @ \";\"; }"
                   "function GameConnection::onConnectRequestTimedOut(%this) { $log = $log @ \"connectTimedOut;\"; }"
                   "function GameConnection::onConnectionTimedOut(%this) { $log = $log @ \"timedOut;\"; }"
                   "function GameConnection::onConnectionDropped(%this, %r) { $log = $log @ \"dropped \" @ %r @ \";\"; }"
                   "function GameConnection::onConnectionError(%this, %r) { $log = $log @ \"error \" @ %r @ \";\"; }"
                   "function GameConnection::onDrop(%this, %r) { $log = $log @ \"drop \" @ %r @ \";\"; }"
                   "$refusal = \"\";");
      }

      void TearDown() override
      {
         // The head of the list is fetched afresh on each pass because deleting a connection takes
         // it off the list. Deletion can also send a farewell datagram, so the wire is cleared and
         // the sender removed only afterwards.
         for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = NetConnection::getConnectionList())
            walk->deleteObject();
         wire.clear();
         NetInterface::setDatagramSender(nullptr);
         NetInterface::get().setAllowsConnections(true);
      }

      static std::string log() { return Con::getVariable("$log"); }

      /// Hands one datagram to the interface as the socket layer would.
      static void receive(const NetAddress& from, const std::vector<U8>& bytes)
      {
         // The event lives on the stack, so it is valid only while processPacket runs. Its size
         // counts the header plus the payload, so a 3-byte datagram gives the header size plus 3,
         // and the payload is capped to fit the event's data array.
         PacketReceiveEvent event;
         std::memcpy(event.sourceAddress, &from, sizeof(from));
         const U32 length = U32(std::min<size_t>(bytes.size(), BitStream::MaxPacketDataSize));
         std::memcpy(event.data, bytes.data(), length);
         event.size = U16(PacketReceiveEvent::PacketReceiveEventHeaderSize + length);
         NetInterface::get().processPacket(&event);
      }

      /// Delivers what is on the wire (and what answers it) until it is quiet.
      void deliver()
      {
         // Handling a datagram may append answers to the same queue, so the loop runs until both
         // sides have nothing more to say. The limit of 1000 stops two ends that answer each other
         // forever.
         for (int guard = 0; guard < 1000 && !wire.empty(); guard++)
         {
            // Copied and popped before it is handled, since receive can add to the queue.
            Datagram datagram = wire.front();
            wire.pop_front();
            // A lost datagram uses up one count. With loseCount 1, the first datagram of the type
            // vanishes and its retransmission gets through.
            if (loseCount > 0 && !datagram.bytes.empty() && datagram.bytes[0] == loseType)
            {
               loseCount--;
               continue;
            }
            // What is addressed to the server must have come from the client, and the other way
            // round.
            const bool toServer = Net::compareAddresses(&datagram.to, &kServer);
            receive(toServer ? kClient : kServer, datagram.bytes);
         }
      }

      /// Steps the virtual clock with the main loop's time-out checks, delivering as it goes.
      void run(U32 milliseconds, U32 step = 100)
      {
         // Time-outs are checked after the clock moves and before delivery, so a retry sent by the
         // check arrives within the same step. The total rounds up to whole steps: 250 ms in steps
         // of 100 advances 300.
         for (U32 done = 0; done < milliseconds; done += step)
         {
            advanceClocks(step);
            NetInterface::get().checkTimeouts();
            deliver();
         }
      }

      // Puts the first datagram on the wire and returns with nothing delivered yet, so a caller
      // can still adjust the connection before calling deliver.
      GameConnection* startClient(const char* argument = "Ann")
      {
         GameConnection* client = new GameConnection;
         EXPECT_TRUE(client->registerObject());
         const char* args[] = {argument};
         client->setConnectArgs(1, args);
         client->connect(kServer);
         return client;
      }

      // Connections are found by the address of their far end, so the server's is filed under the
      // client's address. The result is null when there is none or when it is not a
      // GameConnection.
      static GameConnection* serverSide()
      {
         return dynamic_cast<GameConnection*>(NetConnection::findByAddress(kClient));
      }
      // Stays null while the client is still connecting, and is null again once it has closed. The
      // tests use it to see whether the client is open.
      static GameConnection* clientSide()
      {
         return dynamic_cast<GameConnection*>(NetConnection::findByAddress(kServer));
      }

      /// A connect request written from the table, with the cookie the server handed out for
      /// the given port and sequence.
      static std::vector<U8> connectRequest(U32 sequence, U16 cookiePort, const char* className,
                                            const char* game = "Zemoracore Demo", U32 current = 12, U32 minimum = 12,
                                            const char* password = "", U32 argumentCount = 1, U32 classChecksum = 0xFFFFFFFF)
      {
         // The cookie is tied to address, port and sequence. The tests send from port 6000, so
         // passing 6000 gives a cookie the server accepts, while 6001 gives a wrong one in an
         // otherwise well-formed request.
         U32 cookie[4];
         NetInterface::get().computeCookie(loopback(cookiePort), sequence, cookie);
         // The fields must be written in the order the server reads them. The defaults describe a
         // request that is accepted, so a test changes only the field it is about.
         Crafted packet(NetInterface::ConnectRequestPacket);
         packet.stream.write(sequence);
         for (U32 word : cookie)
            packet.stream.write(word);
         packet.stream.writeString(className);
         packet.stream.write(U32(0));
         packet.stream.write(classChecksum);
         packet.stream.writeString(game);
         packet.stream.write(current);
         packet.stream.write(minimum);
         packet.stream.writeString(password);
         packet.stream.write(argumentCount);
         for (U32 i = 0; i < argumentCount; i++)
            packet.stream.writeString("arg");
         return packet.data();
      }
   };
}

TEST_F(HandshakeTest, ClientAndServerOpenWithCallbacksInOrder)
{
   // No datagram is lost and no time passes: one deliver carries the entire exchange, from the
   // challenge to the accept.
   GameConnection* client = startClient();
   deliver();
   ASSERT_NE(serverSide(), nullptr);
   EXPECT_EQ(clientSide(), client);
   EXPECT_EQ(log(), "request Ann;connect Ann;accepted;");
   EXPECT_EQ(GameConnection::getServerConnection(), client);
   EXPECT_TRUE(Sim::getClientGroup()->isMember(serverSide()));
   EXPECT_EQ(serverSide()->getConnectSequence(), client->getConnectSequence());
   EXPECT_EQ(serverSide()->getProtocolVersion(), 12u);
   // The client has moved from the pending connections to the open ones, so nothing is left to
   // retry or time out.
   EXPECT_EQ(NetInterface::get().getPendingConnectionCount(), 0u);
   EXPECT_EQ(NetPacketDrops::total(), 0u);

   // Kicked: the client hears the reason, the server's script too.
   runScript("$log = \"\";");
   // The reason must be set before the deletion, because deleting is what sends it to the client.
   serverSide()->setDisconnectReason("Kicked");
   serverSide()->deleteObject();
   deliver();
   // The server's onDrop runs during the deletion, and the client's onConnectionDropped only when
   // the datagram is delivered, which fixes this order.
   EXPECT_EQ(log(), "drop Kicked;dropped Kicked;");
   EXPECT_EQ(GameConnection::getServerConnection(), nullptr);
}

TEST_F(HandshakeTest, RefusedConnectionsTimeOutAfterFiveChallengesNoSoonerThan12500ms)
{
   NetInterface::get().setAllowsConnections(false);
   const U32 start = Platform::getVirtualMilliseconds();
   GameConnection* client = startClient();
   // The client is deleted when it gives up, so the test watches for the object's disappearance
   // and doesn't touch the raw pointer again.
   WatchedObjectPtr<GameConnection> watched(client);
   U32 challenges = 0;
   // Zero doubles as "not yet timed out" and ends the loop once it is set. The 20000 ms limit lets
   // the test fail instead of hanging.
   U32 timedOutAt = 0;
   for (U32 elapsed = 0; elapsed < 20000 && !timedOutAt; elapsed += 100)
   {
      // Counted before deliver empties the wire. The first pass sees the challenge sent by
      // connect, and later passes see those sent by checkTimeouts at the end of the pass before.
      for (const Datagram& datagram : wire)
         challenges += datagram.bytes[0] == NetInterface::ChallengeRequestPacket;
      deliver();
      advanceClocks(100);
      NetInterface::get().checkTimeouts();
      if (!watched.get())
         timedOutAt = Platform::getVirtualMilliseconds() - start;
   }
   EXPECT_EQ(challenges, 5u);
   EXPECT_GE(timedOutAt, 12500u);
   EXPECT_NE(log().find("connectTimedOut"), std::string::npos);
   // Each of the five challenges reached the server and was dropped there, so the time-out comes
   // from refusal and not from lost datagrams.
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::ConnectionsRefused), 5u);
}

TEST_F(HandshakeTest, ALostAcceptIsAnsweredAgainAndTheClientJoinsOnce)
{
   loseType = NetInterface::ConnectAcceptPacket;
   loseCount = 1;
   GameConnection* client = startClient();
   deliver();
   ASSERT_NE(serverSide(), nullptr);
   // The server has opened its side, but the client never heard so and is still asking.
   EXPECT_EQ(clientSide(), nullptr);
   // Long enough for the client to repeat its request and for the server to answer it again.
   run(4000);
   EXPECT_EQ(clientSide(), client);
   // A single request and connect entry shows that the repeated request got a new accept without
   // running the server's callbacks a second time.
   EXPECT_EQ(log(), "request Ann;connect Ann;accepted;");
   EXPECT_EQ(Sim::getClientGroup()->size(), 1u);
}

TEST_F(HandshakeTest, CraftedPacketsThatMatchNothingAreIgnoredAndCounted)
{
   startClient();
   deliver();
   GameConnection* server = serverSide();
   ASSERT_NE(server, nullptr);
   const U32 sequence = server->getConnectSequence();
   U32 serverCookie[4];
   NetInterface::get().computeCookie(kClient, sequence + 1, serverCookie);

   // Carries the client's real sequence, so the only thing wrong with it is that the connection is
   // already open.
   Crafted reject(NetInterface::ConnectRejectPacket);
   reject.stream.write(clientSide()->getConnectSequence());
   reject.stream.writeString("go away");
   Crafted disconnect(NetInterface::DisconnectPacket);
   disconnect.stream.write(sequence + 7);
   disconnect.stream.writeString("forged");
   // The sequence is a plausible newer one and the datagram ends after the cookie. Expecting
   // WrongCookie here also shows that the cookie is checked before the remaining fields are
   // needed.
   Crafted forged(NetInterface::ConnectRequestPacket);
   forged.stream.write(sequence + 1);
   for (int i = 0; i < 4; i++)
      forged.stream.write(U32(0x12345678));
   // A type byte and two more bytes, too few for even the 32-bit sequence.
   const std::vector<U8> shortChallenge = {NetInterface::ChallengeRequestPacket, 1, 2};

   struct Case
   {
      const char* what;
      NetAddress from;
      std::vector<U8> bytes;
      NetPacketDrops::Reason reason;
   };
   // Each case is meant to fail at one check only. Those built by connectRequest with port 6000
   // carry a valid cookie, so they get past that check to the sequence or class test they name.
   // The unrequested challenge response is complete, with 1 type byte, 4 of sequence and 16 of
   // cookie, so it is not dropped for its length.
   const std::vector<Case> cases = {
      {"a reject for an open connection", kServer, reject.data(), NetPacketDrops::HandshakeUnmatched},
      {"a disconnect with another sequence", kClient, disconnect.data(), NetPacketDrops::HandshakeUnmatched},
      {"a forged cookie", kClient, forged.data(), NetPacketDrops::WrongCookie},
      {"a cookie computed for another port", kClient, connectRequest(sequence + 1, 6001, "GameConnection"),
       NetPacketDrops::WrongCookie},
      {"an older attempt of the same client", kClient, connectRequest(sequence - 1, 6000, "GameConnection"),
       NetPacketDrops::HandshakeUnmatched},
      // Sequences come from a clock that wraps: more than half its span ahead is behind.
      {"an attempt from before the clock wrapped", kClient, connectRequest(sequence + 0x90000000u, 6000, "GameConnection"),
       NetPacketDrops::HandshakeUnmatched},
      {"a class that is no connection", kClient, connectRequest(sequence + 1, 6000, "HandshakeProbeObject"),
       NetPacketDrops::ClassNotCreatable},
      {"a connection class without remote creation", kClient, connectRequest(sequence + 1, 6000, "NetConnection"),
       NetPacketDrops::ClassNotCreatable},
      {"an unknown type", kClient, {40, 0, 0, 0, 0}, NetPacketDrops::UnknownPacketType},
      {"a challenge request cut short", kClient, shortChallenge, NetPacketDrops::HandshakeTooShort},
      {"a challenge response nobody asked for", kServer, {NetInterface::ChallengeResponsePacket, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       NetPacketDrops::HandshakeUnmatched},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      const U32 before = NetPacketDrops::get(c.reason);
      // The total must rise by exactly one together with the expected reason, which rules out a
      // datagram being counted under a second reason as well.
      const U32 totalBefore = NetPacketDrops::total();
      receive(c.from, c.bytes);
      EXPECT_EQ(NetPacketDrops::get(c.reason), before + 1);
      EXPECT_EQ(NetPacketDrops::total(), totalBefore + 1);
      // A dropped datagram gets no answer at all, not even a reject.
      EXPECT_TRUE(wire.empty());
      // A failed EXPECT does not stop the loop, so leftovers are removed before they can disturb
      // the next case.
      wire.clear();
      EXPECT_EQ(serverSide(), server);
      EXPECT_NE(clientSide(), nullptr);
   }
   // The class name is turned down before an object is made from it.
   EXPECT_EQ(HandshakeProbeObject::constructed, 0);
   EXPECT_EQ(log(), "request Ann;connect Ann;accepted;");

   // A larger sequence from the same address and port replaces the open connection, and so does
   // any later one within half the clock's span, whether or not its number wrapped past zero.
   const SimObjectId oldId = server->getId();
   receive(kClient, connectRequest(sequence + 1, 6000, "GameConnection"));
   ASSERT_NE(serverSide(), nullptr);
   EXPECT_NE(serverSide()->getId(), oldId);
   EXPECT_EQ(serverSide()->getConnectSequence(), sequence + 1);
   // 0x70000000 is below half the span, 0x80000000, so this counts as newer. From 0xA0000000, for
   // example, the sum wraps to 0x10000000, which is a smaller number but still a later attempt.
   const U32 wrapped = sequence + 1 + 0x70000000u;
   receive(kClient, connectRequest(wrapped, 6000, "GameConnection"));
   ASSERT_NE(serverSide(), nullptr);
   EXPECT_EQ(serverSide()->getConnectSequence(), wrapped);
}

// Checks each refusal twice over: first the raw reject datagram for crafted requests, then what a
// real client's script is told.
TEST_F(HandshakeTest, RefusalsReachTheClientsScript)
{
   struct Case
   {
      const char* what;
      std::vector<U8> request;
      const char* expected;
   };
   const U32 sequence = 77;
   // The first four cases carry an empty password although the server wants "pw", yet they expect
   // their own reasons, so those checks come before the password. The last one carries the right
   // password because the argument count is checked after it.
   const std::vector<Case> cases = {
      {"class checksum", connectRequest(sequence, 6000, "GameConnection", "Zemoracore Demo", 12, 12, "", 1, 5), "CHR_INVALID"},
      {"game string with other case", connectRequest(sequence, 6000, "GameConnection", "zemoracore demo"), "CHR_GAME"},
      {"older protocol", connectRequest(sequence, 6000, "GameConnection", "Zemoracore Demo", 11), "CHR_PROTOCOL_LESS"},
      {"newer minimum", connectRequest(sequence, 6000, "GameConnection", "Zemoracore Demo", 13, 13), "CHR_PROTOCOL_GREATER"},
      {"password", connectRequest(sequence, 6000, "GameConnection", "Zemoracore Demo", 12, 12, "wrong"), "CHR_PASSWORD"},
      {"17 arguments", connectRequest(sequence, 6000, "GameConnection", "Zemoracore Demo", 12, 12, "pw", 17), "CR_INVALID_ARGS"},
   };
   Con::setVariable("$Pref::Server::Password", "pw");
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      // No challenge comes first: connectRequest has already computed the cookie the server would
      // have handed out.
      receive(kClient, c.request);
      ASSERT_EQ(wire.size(), 1u);
      EXPECT_EQ(wire.front().bytes[0], NetInterface::ConnectRejectPacket);
      U8 copy[BitStream::MaxPacketDataSize];
      std::memcpy(copy, wire.front().bytes.data(), wire.front().bytes.size());
      BitStream stream(copy, U32(wire.front().bytes.size()));
      U8 type = 0;
      U32 answeredSequence = 0;
      char reason[256];
      stream.read(&type);
      stream.read(&answeredSequence);
      stream.readString(reason);
      EXPECT_EQ(answeredSequence, sequence);
      EXPECT_STREQ(reason, c.expected);
      wire.clear();
      // A refused request must leave no connection behind, or the next case, with the same address
      // and sequence, would not start afresh.
      EXPECT_EQ(serverSide(), nullptr);
   }

   // Through a real client: the script's own reason, and a wrong password.
   struct ClientCase
   {
      const char* refusal;
      const char* password;
      const char* serverPassword;
      std::string expected;
   };
   // The last case shows that a server without a password accepts a client that sends one.
   const std::vector<ClientCase> clientCases = {
      {"Server full", "", "", "rejected Server full;"},
      {"", "nope", "pw", "rejected CHR_PASSWORD;"},
      {"", "anything", "", "accepted;"},
   };
   for (const ClientCase& c : clientCases)
   {
      SCOPED_TRACE(c.refusal);
      Con::setVariable("$refusal", c.refusal);
      Con::setVariable("$Pref::Server::Password", c.serverPassword);
      runScript("$log = \"\";");
      GameConnection* client = startClient();
      // Must come before deliver, which runs the handshake to its end.
      client->setJoinPassword(c.password);
      deliver();
      const std::string seen = log();
      // Searches instead of comparing the whole log, because an accepted client also leaves the
      // request and connect entries.
      EXPECT_NE(seen.find(c.expected), std::string::npos) << seen;
      // Closes an accepted client and delivers its farewell, so that the server's side goes too
      // and the next case begins with no connection at this address.
      if (GameConnection* open = clientSide())
         open->deleteObject();
      deliver();
   }
}

TEST_F(HandshakeTest, ASilentServerTimesTheClientOutNoSoonerThan72Seconds)
{
   startClient();
   deliver();
   ASSERT_NE(clientSide(), nullptr);
   GameConnection* server = serverSide();
   // The server falls silent: its datagrams no longer leave.
   server->setSimulatedNetParams(1.0f, 0);
   const U32 lastHeard = Platform::getVirtualMilliseconds();
   U32 clientGone = 0;
   // The limit lies well above the expected 72 seconds. A client that never times out leaves
   // clientGone at 0 and fails the check below.
   for (U32 elapsed = 0; elapsed < 100000 && !clientGone; elapsed += 100)
   {
      advanceClocks(100);
      NetInterface::get().checkTimeouts();
      // Only what the client sends still arrives (the server keeps hearing pings).
      while (!wire.empty())
      {
         Datagram datagram = wire.front();
         wire.pop_front();
         if (Net::compareAddresses(&datagram.to, &kServer))
            receive(kClient, datagram.bytes);
      }
      if (!clientSide())
         clientGone = Platform::getVirtualMilliseconds() - lastHeard;
   }
   EXPECT_GE(clientGone, 72000u);
   EXPECT_NE(log().find("timedOut;"), std::string::npos);
}

TEST_F(HandshakeTest, ASilentClientTimesOutOnTheServerNoSoonerThan72Seconds)
{
   GameConnection* client = startClient();
   deliver();
   GameConnection* server = serverSide();
   ASSERT_NE(server, nullptr);
   // Built now because the id cannot be read once the server's connection has been deleted.
   const std::string serverLine = "Client " + std::to_string(server->getId()) + " timed out.";
   // The server's connection is deleted by the time-out, and the loop notices that through this
   // pointer.
   WatchedObjectPtr<GameConnection> watched(server);
   // The client falls silent: its datagrams no longer leave.
   client->setSimulatedNetParams(1.0f, 0);
   runScript("$log = \"\";");
   ConsoleCapture capture;
   const U32 lastHeard = Platform::getVirtualMilliseconds();
   U32 serverGone = 0;
   for (U32 elapsed = 0; elapsed < 100000 && !serverGone; elapsed += 100)
   {
      advanceClocks(100);
      NetInterface::get().checkTimeouts();
      // Only what the server sends still arrives.
      while (!wire.empty())
      {
         Datagram datagram = wire.front();
         wire.pop_front();
         if (Net::compareAddresses(&datagram.to, &kClient))
            receive(kServer, datagram.bytes);
      }
      if (!watched.get())
         serverGone = Platform::getVirtualMilliseconds() - lastHeard;
   }
   EXPECT_GE(serverGone, 72000u);
   EXPECT_TRUE(capture.contains(serverLine)) << serverLine;
   // The server's onDrop is given TimedOut as its reason, and the console line is checked
   // separately.
   EXPECT_NE(log().find("drop TimedOut;"), std::string::npos) << log();
}

namespace
{
   /// A client whose packet reader finds every data packet malformed.
   class MalformedReadingConnection : public GameConnection
   {
   protected:
      // The base class reads the packet first, so the error is raised on contents that are
      // otherwise well formed. It is then up to the connection code to act on the last error.
      void readPacketContents(BitStream* stream) override
      {
         GameConnection::readPacketContents(stream);
         NetConnection::setLastError("bad packet");
      }
   };
}

TEST_F(HandshakeTest, AnUnreadablePacketIsAConnectionError)
{
   // Built by hand because startClient makes a plain GameConnection, whose reader would accept the
   // packets.
   MalformedReadingConnection* client = new MalformedReadingConnection;
   ASSERT_TRUE(client->registerObject());
   client->connect(kServer);
   deliver();
   ASSERT_EQ(clientSide(), client);
   runScript("$log = \"\";");
   // The server's next data packet reaches the client's reader.
   for (int i = 0; i < 50 && clientSide(); i++)
   {
      advanceClocks(200);
      NetConnection::sendServerPackets();
      deliver();
   }
   EXPECT_EQ(clientSide(), nullptr);
   // rfind with position 0 tests only the start of the log, so entries that follow the error are
   // allowed.
   EXPECT_EQ(log().rfind("error bad packet;", 0), 0u) << log();
}

// The padding is done by hand here because transformBlock handles one ready block and knows
// nothing of message lengths.
TEST(HandshakeCookie, Md5BlockTransformMatchesHashlib)
{
   const std::string message = "The cookie: one MD5 block over sixteen 32-bit words.";
   // A single block must hold the message, the 0x80 marker and 8 bytes of length: 55 + 1 + 8 = 64,
   // so 55 bytes is the most that fits.
   ASSERT_LT(message.size(), 56u);
   U8 block[64] = {};
   std::memcpy(block, message.data(), message.size());
   block[message.size()] = 0x80;
   // MD5 stores the length in bits, lowest byte first. These 52 bytes make 416 bits, or 0x1A0, so
   // block[56] is 0xA0 and block[57] is 0x01.
   const U64 bits = U64(message.size()) * 8;
   for (int i = 0; i < 8; i++)
      block[56 + i] = U8(bits >> (8 * i));
   U32 words[16];
   // Words are assembled lowest byte first whatever the machine's byte order. The opening "The "
   // becomes 0x20656854.
   for (int i = 0; i < 16; i++)
      words[i] = U32(block[4 * i]) | (U32(block[4 * i + 1]) << 8) | (U32(block[4 * i + 2]) << 16) | (U32(block[4 * i + 3]) << 24);
   U32 state[4];
   Md5::initialState(state);
   Md5::transformBlock(state, words);
   char hex[33];
   // The digest is read out lowest byte first too: byte 5 is bits 8 to 15 of state[1]. Each call
   // also writes a terminator that the next overwrites, and the last one fills hex[32].
   for (int i = 0; i < 16; i++)
      std::snprintf(hex + 2 * i, 3, "%02x", (state[i / 4] >> (8 * (i % 4))) & 0xFF);
   int exitCode = -1;
   // The message travels as a program argument, so it needs no quoting inside the script, and
   // end='' keeps a newline out of the comparison.
   const std::string expected =
      runPython(".", "import hashlib,sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest(), end='')", {message}, &exitCode);
   ASSERT_EQ(exitCode, 0);
   EXPECT_EQ(std::string(hex), expected);
}

TEST(BanListTable, BansExpireSaturateAndKeepOneEntryPerId)
{
   startSimForTests();
   BanList::clear();
   // Real time, not the virtual clock the other tests step, so the expiry below has to be waited
   // for.
   const S32 now = S32(Platform::getTime());
   // A length of -1 means a ban without end, stored as bannedUntil 0. The port is replaced by "*".
   BanList::add(1, "IP:10.0.0.1:28000", -1);
   BanList::add(2, "plain text", 100);
   // The id is already listed, so this moves the end of its ban to 200 seconds from now and keeps
   // the first address.
   BanList::add(2, "ignored address", 200);
   // Already over, so it is not stored. That is why six ids give five entries.
   BanList::addAbsolute(3, "IP:10.0.0.3:1", now - 10);
   // Adding the current time would overflow a signed 32-bit value. The address shows that
   // everything after the host gives way to "*", and that a lower-case prefix is recognized and
   // kept as written.
   BanList::add(4, "ip:10.0.0.4:5:6", 0x7FFFFFF0);
   BanList::addAbsolute(5, "soon", now + 1);
   const std::string longAddress(300, 'a');
   BanList::add(6, longAddress.c_str(), -1);

   const std::vector<BanList::Entry>& entries = BanList::getEntries();
   ASSERT_EQ(entries.size(), 5u);
   EXPECT_EQ(entries[0].address, "IP:10.0.0.1:*");
   EXPECT_EQ(entries[0].bannedUntil, 0);
   EXPECT_EQ(entries[1].address, "plain text");
   // Not an exact match, because add reads the clock itself and a second may have passed since now
   // was taken.
   EXPECT_GE(entries[1].bannedUntil, now + 200);
   EXPECT_EQ(entries[2].address, "ip:10.0.0.4:*");
   EXPECT_EQ(entries[2].bannedUntil, 0x7FFFFFFF); // saturated, not wrapped into the past
   EXPECT_EQ(entries[4].address, longAddress);
   EXPECT_TRUE(BanList::isBanned(1));
   EXPECT_FALSE(BanList::isBanned(3));

   // Id 5's ban ends a second from now: then isBanned drops it.
   EXPECT_TRUE(BanList::isBanned(5));
   EXPECT_TRUE(waitUntil([] { return !BanList::isBanned(5); }, std::chrono::milliseconds(10000)));
   // The expired entry was removed by the query itself, taking the list from five to four.
   EXPECT_EQ(BanList::getEntries().size(), 4u);
   for (const BanList::Entry& entry : BanList::getEntries())
      EXPECT_NE(entry.id, 5);
   // The list is shared by the whole process, so it is left empty for whatever test runs next.
   BanList::clear();
}
