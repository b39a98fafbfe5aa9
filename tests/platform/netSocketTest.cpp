// The socket layer on the loopback address: the UDP port and its packet events, the watched TCP
// sockets and their connected-socket events, event by event.

#include "platform/platformNet.h"

#include "console/console.h"
#include "host/socket.h"
#include "platform/platformTime.h"
#include "support/consoleTestSupport.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
   const U8 Loopback[4] = {127, 0, 0, 1};

   std::atomic<bool> gReleaseSlowLookup{false};
   std::atomic<int> gSlowLookupsAnswered{0};

   bool testResolver(const char* name, U8 octets[4])
   {
      if (std::strcmp(name, "slow.test") == 0)
      {
         waitUntil([] { return gReleaseSlowLookup.load(); }, std::chrono::hours(1), std::chrono::milliseconds(1));
         ++gSlowLookupsAnswered;
      }
      if (std::strcmp(name, "here.test") == 0 || std::strcmp(name, "slow.test") == 0)
      {
         std::memcpy(octets, Loopback, 4);
         return true;
      }
      return false;
   }

   std::string payload(const ConnectedReceiveEvent& event)
   {
      return std::string(reinterpret_cast<const char*>(event.data),
                         event.size - ConnectedReceiveEvent::ConnectedReceiveEventHeaderSize);
   }

   class NetSocketTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         Con::setVariable("$Pref::Net::BindAddress", "127.0.0.1");
         ASSERT_TRUE(Net::init());
         Net::setHostResolver(&testResolver);
      }
      void TearDown() override
      {
         gReleaseSlowLookup = true;
         Net::shutdown();
         Net::setHostResolver(nullptr);
         Con::setVariable("$Pref::Net::BindAddress", "");
      }

      /// Pumps the layer until count events have been posted.
      bool processUntilEvents(size_t count, U32 timeoutMs = 30000)
      {
         return pumpUntil([&] { return game.events.size() >= count; }, [] { Net::process(); }, timeoutMs);
      }

      /// The notify events for one socket, in order.
      std::vector<U32> statesOf(NetSocket socket) const
      {
         std::vector<U32> states;
         for (const ConnectedNotifyEvent& event : game.eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType))
            if (event.tag == U32(socket))
               states.push_back(event.state);
         return states;
      }

      RecordingGame game;
   };
}

TEST_F(NetSocketTest, UdpPortPostsDatagramsInOrder)
{
   const U16 port = freeLoopbackDatagramPort();
   ConsoleCapture capture;
   ASSERT_TRUE(Net::openPort(port));
   EXPECT_TRUE(capture.contains("UDP initialized on port " + std::to_string(port)));

   S32 peer = Host::openDatagramSocket();
   ASSERT_TRUE(Host::bindSocket(peer, Loopback, 0));
   const U16 peerPort = Host::localPort(peer);
   const Host::Ipv4Endpoint engine{{127, 0, 0, 1}, port};
   const std::string oversized(2000, 'x');
   for (const std::string& datagram : {std::string("a"), std::string(), oversized, std::string("bb"),
                                       std::string(1500, 'c')})
      ASSERT_GE(Host::sendDatagram(peer, engine, datagram.data(), U32(datagram.size())), 0);

   // Our own datagram to our own port comes back from the loopback address and is dropped.
   NetAddress self;
   ASSERT_TRUE(Net::stringToAddress(("127.0.0.1:" + std::to_string(port)).c_str(), &self));
   EXPECT_EQ(Net::sendto(&self, reinterpret_cast<const U8*>("me"), 2), Net::NoError);

   // A last datagram marks the end: once it is posted, everything sent before it was read (the
   // loopback delivers a socket's datagrams in order, and ours before the peer's marker).
   ASSERT_GE(Host::sendDatagram(peer, engine, "end", 3), 0);
   auto packets = game.eventsOf<PacketReceiveEvent>(PacketReceiveEventType);
   ASSERT_TRUE(pumpUntil(
      [&]
      {
         packets = game.eventsOf<PacketReceiveEvent>(PacketReceiveEventType);
         return !packets.empty() && packets.back().size == 20 + 3 &&
                std::string(reinterpret_cast<const char*>(packets.back().data), 3) == "end";
      },
      [] { Net::process(); }));
   ASSERT_EQ(packets.size(), 4u) << "the empty and the oversized datagram are not posted";
   const std::string expected[] = {"a", "bb", std::string(1500, 'c'), "end"};
   for (size_t i = 0; i < 4; i++)
   {
      SCOPED_TRACE(i);
      EXPECT_EQ(packets[i].size, 20 + expected[i].size());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(packets[i].data), expected[i].size()), expected[i]);
      NetAddress from;
      std::memcpy(&from, packets[i].sourceAddress, sizeof(from));
      EXPECT_EQ(from.type, U32(NetAddress::IPAddress));
      EXPECT_EQ(0, std::memcmp(from.netNum, Loopback, 4));
      EXPECT_EQ(from.port, peerPort);
   }

   // And back: a datagram from the port reaches the peer.
   NetAddress to;
   ASSERT_TRUE(Net::stringToAddress(("IP:127.0.0.1:" + std::to_string(peerPort)).c_str(), &to));
   EXPECT_EQ(Net::sendto(&to, reinterpret_cast<const U8*>("pong"), 4), Net::NoError);
   char buffer[16] = {};
   Host::Ipv4Endpoint from;
   bool isIpv4 = false;
   S32 received = -1;
   pumpUntil([&] { return (received = Host::receiveDatagram(peer, buffer, sizeof(buffer), from, isIpv4)) >= 0; },
             {});
   EXPECT_EQ(received, 4);
   EXPECT_EQ(std::string(buffer, 4), "pong");
   EXPECT_EQ(from.port, port);
   Host::closeSocket(peer);

   // IPX addresses have no socket.
   NetAddress ipx;
   ASSERT_TRUE(Net::stringToAddress("ipx:broadcast", &ipx));
   EXPECT_EQ(Net::sendto(&ipx, reinterpret_cast<const U8*>("x"), 1), Net::UnknownError);
}

TEST_F(NetSocketTest, UdpFloodCannotHoldTheMainLoop)
{
   // Peers that send faster than a pass can post must not keep one pass reading for ever: a pass
   // takes a bounded share and leaves the rest to the next one.
   const U16 port = freeLoopbackDatagramPort();
   ASSERT_TRUE(Net::openPort(port));
   std::atomic<bool> stop{false};
   std::atomic<size_t> sent{0};
   std::vector<std::thread> flooders;
   for (int i = 0; i < 6; i++)
      flooders.emplace_back([&] {
         S32 peer = Host::openDatagramSocket();
         Host::bindSocket(peer, Loopback, 0);
         const Host::Ipv4Endpoint engine{{127, 0, 0, 1}, port};
         const U32 started = Platform::getRealMilliseconds();
         while (!stop.load() && Platform::getRealMilliseconds() - started < 60000)
            if (Host::sendDatagram(peer, engine, "flood", 5) >= 0)
               ++sent;
         Host::closeSocket(peer);
      });
   // The loopback queues a datagram on the port (or drops it, the port's buffer being full) as it
   // is sent: once far more than a pass takes were sent, the buffer holds more than a pass.
   // (No ASSERT before the flooders are joined.)
   EXPECT_TRUE(waitUntil([&] { return sent.load() >= 8 * size_t(Net::MaxDatagramsPerPass); }));

   const U32 before = Platform::getRealMilliseconds();
   Net::process();
   const U32 took = Platform::getRealMilliseconds() - before;
   const size_t posted = game.events.size();
   stop = true;
   for (std::thread& flooder : flooders)
      flooder.join();

   EXPECT_GT(posted, 0u);
   EXPECT_LE(posted, size_t(Net::MaxDatagramsPerPass));
   EXPECT_LT(took, 5000u) << "the flood goes on for a minute: one pass did not read it all";
   if (posted == Net::MaxDatagramsPerPass)
   {
      Net::process();
      EXPECT_GT(game.events.size(), posted) << "what was left waits for the next pass";
   }
}

TEST_F(NetSocketTest, ListenerWhosePortIsTakenListensNowhere)
{
   // A socket whose bind failed must not listen: the system would bind it to every interface on
   // a port nobody chose, which for the remote consoles means an open door past 127.0.0.1.
   S32 holder = Host::openStreamSocket();
   ASSERT_TRUE(Host::bindSocket(holder, Loopback, 0));
   ASSERT_TRUE(Host::listenSocket(holder, 1));
   const U16 taken = Host::localPort(holder);

   const struct
   {
      const char* what;
      Net::Error (*bind)(NetSocket, U16);
   } binds[] = {
      { "game listener", &Net::bind },
      { "remote administration", &Net::bindRemoteAdministration },
   };
   for (const auto& b : binds)
   {
      SCOPED_TRACE(b.what);
      const NetSocket socket = Net::openSocket();
      ASSERT_NE(socket, InvalidSocket);
      EXPECT_NE(b.bind(socket, taken), Net::NoError);
      EXPECT_NE(Net::listen(socket, 4), Net::NoError);
      EXPECT_EQ(Host::localPort(socket), 0) << "the socket took a port of its own";
      Net::closeSocket(socket);
   }
   Host::closeSocket(holder);
}

TEST_F(NetSocketTest, RemoteAdministrationStaysOnLoopbackWhenItsAddressIsUnreadable)
{
   // A mistyped setting must not open the remote consoles to every interface.
   const U8 otherLoopback[4] = {127, 0, 0, 2};
   for (const char* setting : { "", "not-an-address", "127.0.0.300" })
   {
      SCOPED_TRACE(setting);
      Con::setVariable("$Pref::Net::TelnetBindAddress", setting);
      const NetSocket socket = Net::openSocket();
      EXPECT_EQ(Net::bindRemoteAdministration(socket, 0), Net::NoError);
      EXPECT_EQ(Net::listen(socket, 4), Net::NoError);
      // A listener on every interface would hold this port on 127.0.0.2 as well.
      S32 probe = Host::openStreamSocket();
      EXPECT_TRUE(Host::bindSocket(probe, otherLoopback, Host::localPort(socket)));
      Host::closeSocket(probe);
      Net::closeSocket(socket);
   }
   Con::setVariable("$Pref::Net::TelnetBindAddress", "");
}

TEST_F(NetSocketTest, UdpPortInUseIsReportedAndStillCurrent)
{
   S32 holder = Host::openDatagramSocket();
   ASSERT_TRUE(Host::bindSocket(holder, Loopback, 0));
   const U16 port = Host::localPort(holder);
   ConsoleCapture capture;
   EXPECT_FALSE(Net::openPort(port));
   EXPECT_TRUE(capture.contains("Unable to initialize UDP - error 5"));
   EXPECT_EQ(Net::getCurrentPort(), port);
   Host::closeSocket(holder);
}

TEST_F(NetSocketTest, StreamConnectAcceptSendReceiveClose)
{
   const U16 port = freeLoopbackPort();
   const NetSocket listener = Net::openListenPort(port);
   ASSERT_NE(listener, InvalidSocket);
   const NetSocket client = Net::openConnectTo(("ip:127.0.0.1:" + std::to_string(port)).c_str());
   ASSERT_NE(client, InvalidSocket);

   ASSERT_TRUE(processUntilEvents(2));
   auto accepts = game.eventsOf<ConnectedAcceptEvent>(ConnectedAcceptEventType);
   ASSERT_EQ(accepts.size(), 1u);
   EXPECT_EQ(accepts[0].size, 28);
   EXPECT_EQ(accepts[0].portTag, U32(listener));
   const NetSocket served = NetSocket(accepts[0].connectionTag);
   NetAddress peer;
   std::memcpy(&peer, accepts[0].address, sizeof(peer));
   EXPECT_EQ(0, std::memcmp(peer.netNum, Loopback, 4));
   EXPECT_EQ(statesOf(client), std::vector<U32>{ConnectedNotifyEvent::Connected});

   // Each side's bytes arrive at the other as a receive event with that side's tag.
   game.events.clear();
   EXPECT_EQ(Net::sendtoSocket(client, reinterpret_cast<const U8*>("hello"), 5), Net::NoError);
   ASSERT_TRUE(processUntilEvents(1));
   auto received = game.eventsOf<ConnectedReceiveEvent>(ConnectedReceiveEventType);
   ASSERT_EQ(received.size(), 1u);
   EXPECT_EQ(received[0].tag, U32(served));
   EXPECT_EQ(received[0].size, 8 + 5);
   EXPECT_EQ(payload(received[0]), "hello");

   // Data sent just before a close is delivered before the disconnect.
   game.events.clear();
   EXPECT_EQ(Net::send(served, reinterpret_cast<const U8*>("bye"), 3), Net::NoError);
   Net::closeSocket(served);
   ASSERT_TRUE(processUntilEvents(2));
   ASSERT_EQ(game.events.size(), 2u);
   auto last = game.eventsOf<ConnectedReceiveEvent>(ConnectedReceiveEventType);
   ASSERT_EQ(last.size(), 1u);
   EXPECT_EQ(reinterpret_cast<const PlatformEvent*>(game.events[0].data())->type, ConnectedReceiveEventType);
   EXPECT_EQ(last[0].tag, U32(client));
   EXPECT_EQ(payload(last[0]), "bye");
   EXPECT_EQ(statesOf(client), std::vector<U32>{ConnectedNotifyEvent::Disconnected});

   // Nothing more is announced for a finished connection.
   game.events.clear();
   Platform::sleep(20);
   Net::process();
   EXPECT_TRUE(game.events.empty());
   Net::closeConnectTo(client);
   Net::closeSocket(listener);
}

namespace
{
   /// Bytes that differ from block to block and along each block, so that a stretch lost, repeated
   /// or moved shows.
   std::string patterned(size_t size, U32 seed)
   {
      std::string bytes(size, '\0');
      for (size_t i = 0; i < size; ++i)
         bytes[i] = char(U8(i * 131 + (i >> 16) + seed * 7));
      return bytes;
   }

   Net::Error sendText(NetSocket socket, const std::string& bytes)
   {
      return Net::send(socket, reinterpret_cast<const U8*>(bytes.data()), S32(bytes.size()));
   }

   /// A plain listener of the layer (not watched, so process leaves the served socket's input
   /// alone), a loopback client and the socket that serves it.
   struct PlainConnection
   {
      NetSocket listener = InvalidSocket;
      NetSocket served = InvalidSocket;
      std::unique_ptr<LoopbackClient> client;

      bool open()
      {
         const U16 port = freeLoopbackPort();
         listener = Net::openSocket();
         if (Net::bind(listener, port) != Net::NoError || Net::listen(listener, 4) != Net::NoError)
            return false;
         Net::setBlocking(listener, false);
         client = std::make_unique<LoopbackClient>(port);
         if (!client->isOpen() ||
             !pumpUntil([&] { return (served = Net::accept(listener, nullptr)) != InvalidSocket; }, {}))
            return false;
         Net::setBlocking(served, false);
         return true;
      }
      ~PlainConnection()
      {
         Net::closeSocketDiscardingQueue(served);
         Net::closeSocket(listener);
      }
   };
}

// A send never waits for the peer: what the system cannot take at once waits in the socket's
// queue and leaves in order as the peer reads; a send that would pass the queue's bound is
// refused whole; a close sends what still waits before the socket goes.
TEST_F(NetSocketTest, SendsQueueForAPeerThatReadsNothingAndKeepTheirOrder)
{
   PlainConnection connection;
   ASSERT_TRUE(connection.open());
   const NetSocket served = connection.served;
   LoopbackClient& client = *connection.client;

   // More than the system's buffers hold, in sends of a megabyte while nobody reads.
   std::string expected;
   for (U32 block = 0; block < 12; ++block)
   {
      const std::string bytes = patterned(1u << 20, block);
      ASSERT_EQ(sendText(served, bytes), Net::NoError) << block;
      expected += bytes;
   }
   const U32 queued = Net::getQueuedBytes(served);
   ASSERT_GT(queued, 0u) << "the system took everything: the queue went untried";

   // An idle loop wakes when the peer makes room, and not for the socket's input.
   std::vector<Net::WakeSocket> wake;
   Net::appendWakeSockets(wake);
   ASSERT_EQ(wake.size(), 1u);
   EXPECT_EQ(wake[0].socket, served);
   EXPECT_TRUE(wake[0].onWritable);
   EXPECT_FALSE(wake[0].onReadable);

   // The bound counts the send whole: one byte over leaves the queue as it was.
   Net::setSendQueueLimit(served, queued + 1000);
   EXPECT_EQ(sendText(served, std::string(1001, 'x')), Net::WouldBlock);
   EXPECT_EQ(Net::getLastError(), Net::WouldBlock);
   EXPECT_EQ(Net::getQueuedBytes(served), queued);
   const std::string fits = patterned(1000, 99);
   EXPECT_EQ(sendText(served, fits), Net::NoError) << "a send that reaches the bound exactly fits";
   expected += fits;

   // The peer reads at last: every byte arrives, in order, with nothing of the refused send.
   ASSERT_TRUE(client.waitFor(expected, [] { Net::process(); }, 60000));
   EXPECT_EQ(client.unread(), "");
   EXPECT_EQ(Net::getQueuedBytes(served), 0u);

   // A close with bytes waiting sends them first, then the peer sees the close.
   expected.clear();
   for (U32 block = 0; Net::getQueuedBytes(served) < (2u << 20) && block < 64; ++block)
   {
      const std::string bytes = patterned(1u << 20, block + 100);
      ASSERT_EQ(sendText(served, bytes), Net::NoError);
      expected += bytes;
   }
   ASSERT_GE(Net::getQueuedBytes(served), 2u << 20);
   EXPECT_EQ(Net::closeSocket(served), Net::NoError);
   EXPECT_EQ(sendText(served, "late"), Net::UnknownError) << "a closed socket takes nothing more";
   ASSERT_TRUE(client.waitForClose([] { Net::process(); }, 60000));
   EXPECT_TRUE(client.unread() == expected) << client.unread().size() << " of " << expected.size() << " bytes";
   connection.served = InvalidSocket;
}

// The queue keeps sends in pieces: small sends share one, a large send gets its own. However the
// sizes mix, every byte arrives once and in order.
TEST_F(NetSocketTest, QueuedPiecesKeepEveryByteInOrder)
{
   struct Row
   {
      const char* name;
      std::vector<std::pair<U32, size_t>> sends;  ///< (count, size) runs, in order
   };
   const Row rows[] = {
      {"small sends across many shared pieces", {{12000, 1000}}},
      {"a large send, then small ones behind it", {{1, 10u << 20}, {500, 100}}},
      {"small, large, small, a piece and a byte", {{100, 300}, {1, 10u << 20}, {100, 300}, {1, (64u << 10) + 1}}},
   };
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.name);
      PlainConnection connection;
      ASSERT_TRUE(connection.open());
      std::string expected;
      U32 seed = 0;
      for (const auto& [count, size] : row.sends)
         for (U32 i = 0; i < count; ++i)
         {
            const std::string bytes = patterned(size, seed++);
            ASSERT_EQ(sendText(connection.served, bytes), Net::NoError);
            expected += bytes;
         }
      EXPECT_GT(Net::getQueuedBytes(connection.served), 0u) << "the system took everything: the queue went untried";
      ASSERT_TRUE(connection.client->waitFor(expected, [] { Net::process(); }, 60000));
      EXPECT_EQ(connection.client->unread(), "");
      EXPECT_TRUE(connection.client->received() == expected)
         << connection.client->received().size() << " of " << expected.size() << " bytes";
   }
}

// A close ends in order however the peer behaves: the sending side ends (the peer reads the end),
// input that goes on arriving is read and dropped without a reset, and the socket goes once the
// peer has ended too. Meanwhile the peer's input wakes an idle loop. A listener goes at once, so
// its port can be listened on again.
TEST_F(NetSocketTest, AClosedSocketEndsInOrderAndGoesOnceThePeerEnds)
{
   PlainConnection connection;
   ASSERT_TRUE(connection.open());
   const NetSocket served = connection.served;
   LoopbackClient& client = *connection.client;
   client.send("unread input\n");
   ASSERT_TRUE(waitUntil([&] {
      Host::SocketReadiness ready{served, false, false, false, false};
      Host::pollSockets(&ready, 1);
      return ready.readable;
   }));
   ASSERT_EQ(Net::closeSocket(served), Net::NoError);
   connection.served = InvalidSocket;

   ASSERT_TRUE(client.waitForClose({}, 60000));
   EXPECT_FALSE(client.peerReset());
   auto wakes = []
   {
      std::vector<Net::WakeSocket> sockets;
      Net::appendWakeSockets(sockets);
      return sockets;
   };
   ASSERT_EQ(wakes().size(), 1u) << "the closing socket waits for its peer's end";
   EXPECT_EQ(wakes()[0].socket, served);
   EXPECT_TRUE(wakes()[0].onReadable);
   EXPECT_FALSE(wakes()[0].onWritable);

   // The peer talks on: its words are dropped, and the socket stays for its end.
   for (int i = 0; i < 20; ++i)
      client.send("keep-alive\n");
   Net::process();
   EXPECT_EQ(wakes().size(), 1u);
   client.close();
   EXPECT_TRUE(waitUntil([&] { Net::process(); return wakes().empty(); }));

   const U16 port = freeLoopbackPort();
   const NetSocket listener = Net::openListenPort(port);
   ASSERT_NE(listener, InvalidSocket);
   EXPECT_EQ(Net::closeSocket(listener), Net::NoError);
   EXPECT_TRUE(wakes().empty());
   const NetSocket again = Net::openListenPort(port);
   ASSERT_NE(again, InvalidSocket);
   EXPECT_NE(Host::localPort(again), 0) << "the port was free again at once";
   Net::closeSocket(again);
}

// A closed socket whose peer reads nothing is not kept for good: after its bound the rest is
// dropped and the socket closes; the peer gets what the system had taken, then the close.
TEST_F(NetSocketTest, AClosedSocketGoesAfterItsBoundWhenThePeerReadsNothing)
{
   PlainConnection connection;
   ASSERT_TRUE(connection.open());
   const NetSocket served = connection.served;
   // Megabytes queued: more than the system's buffers could still grow to take.
   std::string expected;
   for (U32 block = 0; Net::getQueuedBytes(served) < (2u << 20) && block < 64; ++block)
   {
      const std::string bytes = patterned(1u << 20, block);
      ASSERT_EQ(sendText(served, bytes), Net::NoError);
      expected += bytes;
   }
   ASSERT_GE(Net::getQueuedBytes(served), 2u << 20);

   const auto closed = std::chrono::steady_clock::now();
   ASSERT_EQ(Net::closeSocket(served), Net::NoError);
   connection.served = InvalidSocket;
   std::vector<Net::WakeSocket> wake;
   Net::appendWakeSockets(wake);
   EXPECT_EQ(wake.size(), 1u) << "a closing socket still wakes the loop when its peer makes room";
   ASSERT_TRUE(waitUntil([&] { Net::process(); return Net::getQueuedBytes(served) == 0; },
                         std::chrono::milliseconds(Net::CloseFlushMs) + TestSupport::kWaitDeadline));
   EXPECT_GE(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(Net::CloseFlushMs));

   LoopbackClient& client = *connection.client;
   ASSERT_TRUE(client.waitForClose({}, 60000));
   const std::string arrived = client.unread();
   EXPECT_LT(arrived.size(), expected.size());
   EXPECT_TRUE(expected.compare(0, arrived.size(), arrived) == 0) << "what arrived is the start, in order";
}

// Quitting gives the bytes of a closed socket a last short chance: a peer that reads gets them
// all before the close, one that reads nothing does not hold the shutdown past its bound.
TEST_F(NetSocketTest, ShutdownSendsWhatClosedSocketsStillHoldWithinItsBound)
{
   for (const bool peerReads : {true, false})
   {
      SCOPED_TRACE(peerReads ? "a peer that reads" : "a peer that reads nothing");
      PlainConnection connection;
      ASSERT_TRUE(connection.open());
      std::string expected;
      for (U32 block = 0; Net::getQueuedBytes(connection.served) < (2u << 20) && block < 64; ++block)
      {
         const std::string bytes = patterned(1u << 20, block);
         ASSERT_EQ(sendText(connection.served, bytes), Net::NoError);
         expected += bytes;
      }
      ASSERT_EQ(Net::closeSocket(connection.served), Net::NoError);
      connection.served = InvalidSocket;

      LoopbackClient& client = *connection.client;
      bool closed = false;
      std::thread reader([&] { closed = peerReads && client.waitForClose({}, 60000); });
      Net::shutdown();
      reader.join();
      if (!peerReads)
         closed = client.waitForClose({}, 60000);
      EXPECT_TRUE(closed);
      if (peerReads)
         EXPECT_TRUE(client.unread() == expected) << client.unread().size() << " of " << expected.size();
      else
         EXPECT_LT(client.unread().size(), expected.size());
      ASSERT_TRUE(Net::init());
   }
}

TEST_F(NetSocketTest, TheSocketsItServesAreTheOnesAnIdleLoopWaitsOn)
{
   auto wakeList = []
   {
      std::vector<Net::WakeSocket> sockets;
      Net::appendWakeSockets(sockets);
      return sockets;
   };
   auto find = [](const std::vector<Net::WakeSocket>& sockets, NetSocket socket) -> const Net::WakeSocket*
   {
      for (const Net::WakeSocket& entry : sockets)
         if (entry.socket == socket)
            return &entry;
      return nullptr;
   };
   EXPECT_TRUE(wakeList().empty());
   ASSERT_TRUE(Net::openPort(freeLoopbackDatagramPort()));
   EXPECT_EQ(wakeList().size(), 1u) << "the UDP port";

   const U16 port = freeLoopbackPort();
   const NetSocket listener = Net::openListenPort(port);
   ASSERT_NE(listener, InvalidSocket);
   const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
   ASSERT_NE(client, InvalidSocket);
   std::vector<Net::WakeSocket> sockets = wakeList();
   ASSERT_NE(find(sockets, listener), nullptr);
   EXPECT_FALSE(find(sockets, listener)->onWritable);
   ASSERT_NE(find(sockets, client), nullptr);
   EXPECT_TRUE(find(sockets, client)->onWritable) << "a connect under way ends by becoming writable";

   ASSERT_TRUE(processUntilEvents(2));
   auto accepts = game.eventsOf<ConnectedAcceptEvent>(ConnectedAcceptEventType);
   ASSERT_EQ(accepts.size(), 1u);
   const NetSocket served = NetSocket(accepts[0].connectionTag);
   sockets = wakeList();
   ASSERT_EQ(sockets.size(), 4u);
   EXPECT_FALSE(find(sockets, client)->onWritable);
   ASSERT_NE(find(sockets, served), nullptr);

   // Quiet sockets do not end a wait; bytes on one do, long before its time-out.
   EXPECT_FALSE(Net::waitForSockets(sockets.data(), U32(sockets.size()), 0));
   EXPECT_EQ(Net::send(served, reinterpret_cast<const U8*>("ping"), 4), Net::NoError);
   EXPECT_TRUE(Net::waitForSockets(sockets.data(), U32(sockets.size()), 60000));

   // A connection that ended is no longer watched.
   Net::closeSocket(served);
   ASSERT_TRUE(pumpUntil([&] { return statesOf(client).size() == 2; }, [] { Net::process(); }));
   EXPECT_EQ(find(wakeList(), client), nullptr);
   Net::closeConnectTo(client);
   Net::closeSocket(listener);
}

TEST_F(NetSocketTest, ConnectToClosedPortFails)
{
   const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(freeLoopbackPort())).c_str());
   ASSERT_NE(client, InvalidSocket);
   ASSERT_TRUE(processUntilEvents(1));
   Platform::sleep(20);
   Net::process();
   EXPECT_EQ(statesOf(client), std::vector<U32>{ConnectedNotifyEvent::ConnectFailed});
   Net::closeConnectTo(client);
}

TEST_F(NetSocketTest, HostNamesResolveInTheBackground)
{
   const U16 port = freeLoopbackPort();
   const NetSocket listener = Net::openListenPort(port);
   const NetSocket good = Net::openConnectTo(("here.test:" + std::to_string(port)).c_str());
   const NetSocket bad = Net::openConnectTo("nowhere.test:80");
   ASSERT_NE(good, InvalidSocket);
   ASSERT_NE(bad, InvalidSocket);

   ASSERT_TRUE(pumpUntil([&] { return statesOf(good).size() == 2 && statesOf(bad).size() == 1; },
                         [] { Net::process(); }));
   EXPECT_EQ(statesOf(good), (std::vector<U32>{ConnectedNotifyEvent::DNSResolved, ConnectedNotifyEvent::Connected}));
   EXPECT_EQ(statesOf(bad), std::vector<U32>{ConnectedNotifyEvent::DNSFailed});
   Net::closeConnectTo(good);
   Net::closeConnectTo(bad);
   Net::closeSocket(listener);
}

TEST_F(NetSocketTest, ClosingDuringALookupCancelsIt)
{
   gReleaseSlowLookup = false;
   const NetSocket socket = Net::openConnectTo("slow.test:1");
   ASSERT_NE(socket, InvalidSocket);
   Net::process();
   Net::closeConnectTo(socket);
   const int answered = gSlowLookupsAnswered.load();
   gReleaseSlowLookup = true;
   // Once the lookup has its answer, a pass would post what a live lookup posts.
   ASSERT_TRUE(waitUntil([&] { return gSlowLookupsAnswered.load() > answered; }));
   Platform::sleep(20);
   Net::process();
   EXPECT_TRUE(game.events.empty());
}

TEST_F(NetSocketTest, ConnectRefusesTextsThatNameNoStreamPeer)
{
   const std::string tooLong = "127.0.0.1:" + std::string(250, '1');
   for (const char* text : {"ipx:0A0B0C0D:010203040506:80", "IPX:broadcast", "broadcast:80", "ip:BROADCAST",
                            tooLong.c_str()})
   {
      SCOPED_TRACE(text);
      EXPECT_EQ(Net::openConnectTo(text), InvalidSocket);
   }
}

TEST_F(NetSocketTest, PlainCallsReportTheirErrors)
{
   EXPECT_EQ(Net::closeSocket(InvalidSocket), Net::NotASocket);

   const U16 port = freeLoopbackPort();
   const NetSocket listener = Net::openSocket();
   ASSERT_EQ(Net::bind(listener, port), Net::NoError);
   ASSERT_EQ(Net::listen(listener, 4), Net::NoError);
   ASSERT_EQ(Net::setBlocking(listener, false), Net::NoError);
   NetAddress address;
   EXPECT_EQ(Net::accept(listener, &address), InvalidSocket);
   EXPECT_EQ(Net::getLastError(), Net::WouldBlock);

   LoopbackClient client(port);
   ASSERT_TRUE(client.isOpen());
   NetSocket served = InvalidSocket;
   ASSERT_TRUE(pumpUntil([&] { return (served = Net::accept(listener, &address)) != InvalidSocket; }, {}));
   Net::setBlocking(served, false);

   U8 buffer[16];
   S32 count = 0;
   EXPECT_EQ(Net::recv(served, buffer, sizeof(buffer), count), Net::WouldBlock);
   EXPECT_EQ(count, -1);
   EXPECT_EQ(Net::send(served, reinterpret_cast<const U8*>("x"), 1), Net::NoError);
   client.send("abc");
   ASSERT_TRUE(pumpUntil([&] { return Net::recv(served, buffer, sizeof(buffer), count) == Net::NoError; }, {}));
   EXPECT_EQ(count, 3);
   ASSERT_TRUE(client.waitFor("x"));  // read, so that the close is orderly and not a reset
   client.close();
   ASSERT_TRUE(pumpUntil([&] { return Net::recv(served, buffer, sizeof(buffer), count) != Net::WouldBlock; }, {}));
   EXPECT_EQ(count, 0) << "a closed peer reads as zero bytes";

   Net::closeSocket(served);
   Net::closeSocket(listener);
}

TEST_F(NetSocketTest, BindAddressPreference)
{
   ConsoleCapture capture;
   const NetSocket a = Net::openSocket();
   Con::setVariable("$Pref::Net::BindAddress", "not-an-address");
   EXPECT_EQ(Net::bind(a, 0), Net::NoError);
   EXPECT_TRUE(capture.contains("inet_addr() failed for not-an-address while binding!"));
   Net::closeSocket(a);

   // Remote administration listeners stay on the loopback address unless told otherwise.
   const NetSocket b = Net::openSocket();
   EXPECT_EQ(Net::bindRemoteAdministration(b, 0), Net::NoError);
   EXPECT_TRUE(capture.contains("Binding server port to 127.0.0.1"));
   Net::closeSocket(b);
}

TEST_F(NetSocketTest, JournalPlaybackRepeatsTheRecordedResults)
{
   TempDirectory folder;
   const std::string journal = folder / "net.jrn";
   const std::string closedPort = "127.0.0.1:" + std::to_string(freeLoopbackPort());

   game.saveJournal(journal.c_str());
   ASSERT_TRUE(GameInterface::isJournalWriting());
   const NetSocket listener = Net::openListenPort(0);
   const NetSocket connection = Net::openConnectTo(closedPort.c_str());
   const Net::Error sent = Net::sendtoSocket(InvalidSocket, reinterpret_cast<const U8*>("x"), 1);
   GameInterface::stopJournal();
   ASSERT_NE(listener, InvalidSocket);
   ASSERT_NE(connection, InvalidSocket);
   ASSERT_EQ(sent, Net::UnknownError);
   Net::closeConnectTo(connection);
   Net::closeSocket(listener);

   // Played back, the calls answer what was recorded and touch no network.
   game.playJournal(journal.c_str(), false);
   ASSERT_TRUE(GameInterface::isJournalReading());
   EXPECT_EQ(Net::openListenPort(1), listener);
   EXPECT_EQ(Net::openConnectTo("ipx:broadcast"), connection);
   EXPECT_EQ(Net::sendtoSocket(InvalidSocket, reinterpret_cast<const U8*>("x"), 1), sent);
   NetAddress nowhere;
   ASSERT_TRUE(Net::stringToAddress("127.0.0.1:9", &nowhere));
   EXPECT_EQ(Net::sendto(&nowhere, reinterpret_cast<const U8*>("x"), 1), Net::NoError);
   GameInterface::stopJournal();
   Platform::sleep(10);
   Net::process();
   EXPECT_TRUE(game.events.empty());
}

// A played journal out of step with the game (a recording whose values landed elsewhere, a file
// cut short) must not hand a send a result no send gives: the send fails and playback stops aloud.
TEST_F(NetSocketTest, AJournalWithoutASendResultWhereOneIsDueStopsPlayback)
{
   struct Case
   {
      const char* what;
      std::string journal;
      const char* error;
   };
   TimeEvent time;
   time.elapsedTime = 16;
   const Case cases[] = {
      { "a time record where the result belongs", std::string(reinterpret_cast<const char*>(&time), sizeof(time)),
        "Net::sendtoSocket - the journal holds 524291 where a send's result belongs; playback stopped." },
      { "the end of the journal", "\x01",
        "GameInterface::journalReadValue - the journal ends where the game asks it for a value; playback stopped." },
   };
   TempDirectory folder;
   for (const Case& c : cases)
   {
      folder.writeFile("net.jrn", c.journal);
      ConsoleCapture capture;
      game.playJournal((folder / "net.jrn").c_str(), false);
      EXPECT_EQ(Net::sendtoSocket(5, reinterpret_cast<const U8*>("x"), 1), Net::UnknownError) << c.what;
      EXPECT_FALSE(GameInterface::isJournalReading()) << c.what;
      EXPECT_TRUE(capture.contains(c.error)) << c.what << ": " << (capture.texts().empty() ? "" : capture.texts()[0]);
      GameInterface::stopJournal();
   }
}
