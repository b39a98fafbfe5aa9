// The loopback proxy the networking tests put between two ends: its counts each way, the datagrams
// it drops, doubles and holds back (which then arrive late), and its deadline.

#include "support/udpProxy.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
   /// A datagram socket on 127.0.0.1 (any port).
   class LoopbackSocket
   {
   public:
      LoopbackSocket()
      {
         mSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
         sockaddr_in address = {};
         address.sin_family = AF_INET;
         address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         socklen_t length = sizeof(address);
         bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
         getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
         mPort = ntohs(address.sin_port);
      }
      ~LoopbackSocket() { close(mSocket); }
      uint16_t port() const { return mPort; }
      void sendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
      {
         sockaddr_in to = {};
         to.sin_family = AF_INET;
         to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         to.sin_port = htons(port);
         sendto(mSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      }
      /// One datagram within timeoutMs (empty when none); from receives the sender's port.
      std::vector<uint8_t> receive(int timeoutMs, uint16_t* from = nullptr) const
      {
         pollfd p = {mSocket, POLLIN, 0};
         if (poll(&p, 1, timeoutMs) <= 0)
            return {};
         uint8_t buffer[2048];
         sockaddr_in sender = {};
         socklen_t length = sizeof(sender);
         const ssize_t count = recvfrom(mSocket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&sender), &length);
         if (count <= 0)
            return {};
         if (from)
            *from = ntohs(sender.sin_port);
         return std::vector<uint8_t>(buffer, buffer + count);
      }

   private:
      int mSocket = -1;
      uint16_t mPort = 0;
   };

   uint32_t indexOf(const std::vector<uint8_t>& bytes)
   {
      uint32_t index = 0;
      std::memcpy(&index, bytes.data(), sizeof(index));
      return index;
   }
}

TEST(UdpProxy, DropsDoublesAndHoldsBackAsSeededAndCountsEachWay)
{
   LoopbackSocket server;
   LoopbackSocket client;
   UdpProxyOptions options;
   options.serverPort = server.port();
   options.dropRate = 0.1;
   options.duplicateRate = 0.05;
   options.reorderRate = 0.2;
   options.maxHoldMs = 50;
   options.seed = 7;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());
   const uint16_t port = proxy.clientPort(0);
   ASSERT_NE(port, 0);

   // The server echoes what it gets to whoever sent it (the proxy's port for this client).
   std::mutex mutex;
   std::vector<uint32_t> arrived;
   std::atomic<bool> stop{false};
   std::thread echo([&] {
      while (!stop)
      {
         uint16_t from = 0;
         const std::vector<uint8_t> bytes = server.receive(10, &from);
         if (bytes.empty())
            continue;
         {
            std::lock_guard<std::mutex> lock(mutex);
            arrived.push_back(indexOf(bytes));
         }
         EXPECT_EQ(from, port); // the server sees the client at its proxy port
         server.sendTo(from, bytes);
      }
   });

   // The client reads the echoes as they come (a socket's buffer would not hold them all).
   std::vector<uint32_t> echoed;
   std::thread reader([&] {
      while (!stop)
      {
         const std::vector<uint8_t> bytes = client.receive(10);
         if (bytes.empty())
            continue;
         std::lock_guard<std::mutex> lock(mutex);
         echoed.push_back(indexOf(bytes));
      }
   });

   constexpr uint32_t count = 1000;
   uint64_t bytesSent = 0;
   for (uint32_t i = 0; i < count; i++)
   {
      std::vector<uint8_t> bytes(4 + i % 200, uint8_t(i));
      std::memcpy(bytes.data(), &i, sizeof(i));
      bytesSent += bytes.size();
      client.sendTo(port, bytes);
      // In batches the sockets' buffers hold whatever the threads have not read yet.
      if (i % 20 == 19)
      {
         ASSERT_TRUE(waitUntil([&] { return proxy.counts(UdpProxy::ToServer).received == i + 1; }));
      }
   }
   const auto settled = [&] {
      const UdpProxy::Counts up = proxy.counts(UdpProxy::ToServer);
      const UdpProxy::Counts down = proxy.counts(UdpProxy::ToClient);
      std::lock_guard<std::mutex> lock(mutex);
      // Everything that came in went out or was dropped, both ways, and arrived.
      return up.received == count && up.forwarded == up.received - up.dropped + up.duplicated &&
             arrived.size() == up.forwarded && down.received == arrived.size() &&
             down.forwarded == down.received - down.dropped + down.duplicated && echoed.size() == down.forwarded;
   };
   EXPECT_TRUE(waitUntil(settled));
   stop = true;
   echo.join();
   reader.join();

   const UdpProxy::Counts up = proxy.counts(UdpProxy::ToServer);
   EXPECT_EQ(up.received, count);
   EXPECT_EQ(up.bytes, bytesSent);
   EXPECT_EQ(up.forwarded, up.received - up.dropped + up.duplicated);
   EXPECT_NEAR(double(up.dropped) / count, 0.1, 0.03);
   EXPECT_GT(up.duplicated, 10u);
   EXPECT_GT(up.held, 100u);
   EXPECT_GT(up.late, 10u);

   // What the proxy counts as late is what the server saw overtaken by a later datagram.
   uint64_t overtaken = 0;
   uint32_t highest = 0;
   for (size_t i = 0; i < arrived.size(); i++)
   {
      if (i > 0 && arrived[i] < highest)
         overtaken++;
      highest = std::max(highest, arrived[i]);
   }
   EXPECT_EQ(overtaken, up.late);

   const UdpProxy::Counts down = proxy.counts(UdpProxy::ToClient);
   EXPECT_EQ(down.received, arrived.size());
   EXPECT_EQ(down.forwarded, down.received - down.dropped + down.duplicated);
   EXPECT_EQ(echoed.size(), down.forwarded);
}

TEST(UdpProxy, StopsAtItsDeadline)
{
   LoopbackSocket server;
   UdpProxyOptions options;
   options.serverPort = server.port();
   options.clients = 3;
   options.deadlineMs = 200;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());
   // Each client has a port of its own.
   EXPECT_NE(proxy.clientPort(0), proxy.clientPort(1));
   EXPECT_NE(proxy.clientPort(1), proxy.clientPort(2));
   EXPECT_EQ(proxy.clientPort(3), 0);
   EXPECT_TRUE(waitUntil([&] { return !proxy.isRunning(); }));
}
