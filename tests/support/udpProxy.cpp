/*
 * Carries datagrams between loopback clients and one server on a thread that start() launches.
 * Each pass of run() polls the client sockets, lets receiveFrom() queue arrivals in mHeld, gives
 * each new one its fate and due time, and hands those that are due to send(). The queue and the
 * arrival numbers belong to that thread alone while it runs. The counts are shared with callers
 * under mCountsMutex, and the drop rate and the flags are atomic. stop() joins the thread before
 * it closes the sockets the thread uses.
 */
#include "support/udpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace
{
   sockaddr_in loopback(uint16_t port)
   {
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port);
      return address;
   }
}

UdpProxy::UdpProxy(const UdpProxyOptions& options) : mOptions(options), mDropRate(options.dropRate) {}

UdpProxy::~UdpProxy()
{
   stop();
}

int64_t UdpProxy::nowUs()
{
   return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool UdpProxy::start()
{
   if (mRunning.load())
      return true;
   mClients.assign(mOptions.clients, Client());
   for (Client& client : mClients)
   {
      client.socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
      sockaddr_in address = loopback(0);
      socklen_t length = sizeof(address);
      if (client.socket < 0 || bind(client.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
          getsockname(client.socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      {
         // Closes the sockets opened so far; the thread does not exist yet, so there is nothing to
         // join.
         stop();
         return false;
      }
      int buffer = 1 << 20;
      setsockopt(client.socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
      client.port = ntohs(address.sin_port);
   }
   // Both flags are set before the thread starts: run() would leave at once on an old mStop, and
   // it clears mRunning itself when it ends.
   mStop = false;
   mRunning = true;
   mThread = std::thread([this] { run(); });
   return true;
}

void UdpProxy::stop()
{
   mStop = true;
   // The join is short, since run() waits at most about 5 ms before it looks at mStop again.
   if (mThread.joinable())
      mThread.join();
   for (Client& client : mClients)
   {
      if (client.socket >= 0)
         close(client.socket);
      // Lets stop() run again, as it does from the destructor, without closing a descriptor twice.
      client.socket = -1;
   }
   mRunning = false;
}

uint16_t UdpProxy::clientPort(uint32_t client) const
{
   return client < mClients.size() ? mClients[client].port : 0;
}

UdpProxy::Counts UdpProxy::counts(Direction direction) const
{
   std::lock_guard<std::mutex> lock(mCountsMutex);
   return mCounts[direction];
}

void UdpProxy::run()
{
   std::mt19937 random(mOptions.seed);
   std::uniform_real_distribution<double> unit(0.0, 1.0);
   const int64_t deadline = nowUs() + int64_t(mOptions.deadlineMs) * 1000;
   std::vector<pollfd> polls(mClients.size());
   for (size_t i = 0; i < mClients.size(); i++)
      polls[i] = {mClients[i].socket, POLLIN, 0};

   // Each pass: wait for datagrams (or the next held one's time), decide the fate of what came in,
   // in arrival order with the seeded generator, then send whatever is due, earliest first.
   while (!mStop.load() && nowUs() < deadline)
   {
      int64_t waitUs = 5000;
      if (!mHeld.empty())
      {
         // Everything still queued here was decided in an earlier pass, so each due time is a real
         // one.
         const int64_t due = std::min_element(mHeld.begin(), mHeld.end(), [](const Held& a, const Held& b) {
                                return a.dueUs != b.dueUs ? a.dueUs < b.dueUs : a.arrival < b.arrival;
                             })->dueUs;
         waitUs = std::max<int64_t>(0, std::min<int64_t>(waitUs, due - nowUs()));
      }
      // Rounded up to whole milliseconds: 1200 us left gives a wait of 2 ms. Rounding down would
      // wake too early and spin until the time came.
      poll(polls.data(), polls.size(), int((waitUs + 999) / 1000));
      for (size_t i = 0; i < mClients.size(); i++)
         if (polls[i].revents & POLLIN)
            receiveFrom(uint32_t(i));

      // The size is read anew each time because duplicates are appended inside the loop; they
      // already have a due time and are passed over.
      for (size_t i = 0; i < mHeld.size(); i++)
      {
         if (mHeld[i].dueUs != -1)
            continue;
         std::lock_guard<std::mutex> lock(mCountsMutex);
         Counts& counts = mCounts[mHeld[i].direction];
         if (unit(random) < mDropRate.load())
         {
            counts.dropped++;
            mHeld[i].dueUs = -2; // gone
            continue;
         }
         mHeld[i].dueUs = nowUs();
         if (mOptions.maxHoldMs && unit(random) < mOptions.reorderRate)
         {
            // With maxHoldMs 20 and a draw of 0.5 the datagram waits 10001 us. The added 1 keeps a
            // draw of 0 from meaning no delay.
            mHeld[i].dueUs += int64_t(unit(random) * mOptions.maxHoldMs * 1000.0) + 1;
            counts.held++;
         }
         if (unit(random) < mOptions.duplicateRate)
         {
            counts.duplicated++;
            // The copy shares the due time and arrival number, so the second sending does not by
            // itself count as late.
            Held copy = mHeld[i];
            mHeld.push_back(std::move(copy)); // decided already: sent at the same time
         }
      }
      // Dropped entries are only marked in the loop and erased here, so the indexes stay valid
      // while it runs.
      mHeld.erase(std::remove_if(mHeld.begin(), mHeld.end(), [](const Held& h) { return h.dueUs == -2; }),
                  mHeld.end());

      // Taken after the due times were set, so a datagram that is not held back leaves in this
      // same pass.
      const int64_t now = nowUs();
      for (;;)
      {
         auto next = mHeld.end();
         for (auto walk = mHeld.begin(); walk != mHeld.end(); ++walk)
            if (walk->dueUs >= 0 && walk->dueUs <= now &&
                (next == mHeld.end() || walk->dueUs < next->dueUs ||
                 (walk->dueUs == next->dueUs && walk->arrival < next->arrival)))
               next = walk;
         if (next == mHeld.end())
            break;
         // Moved out first, because erase destroys the element and invalidates the iterator.
         Held datagram = std::move(*next);
         mHeld.erase(next);
         send(datagram);
      }
   }
   // What is still held at the deadline or on stop() is discarded without being counted as
   // dropped.
   mHeld.clear();
   mRunning = false;
}

void UdpProxy::receiveFrom(uint32_t index)
{
   Client& client = mClients[index];
   const sockaddr_in server = loopback(mOptions.serverPort);
   for (;;)
   {
      uint8_t buffer[2048];
      sockaddr_in from = {};
      socklen_t length = sizeof(from);
      const ssize_t count =
         recvfrom(client.socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
      // The socket does not block, so an empty queue ends the loop here.
      if (count < 0)
         return;
      const bool fromServer = from.sin_addr.s_addr == server.sin_addr.s_addr && from.sin_port == server.sin_port;
      if (!fromServer)
      {
         // The latest sender counts as the client, so answers follow a client that comes back from
         // another port.
         client.knowsClient = true;
         client.clientAddress = from.sin_addr.s_addr;
         client.clientPortNetwork = from.sin_port;
      }
      else if (!client.knowsClient)
         continue; // nobody to answer yet
      const Direction direction = fromServer ? ToClient : ToServer;
      {
         std::lock_guard<std::mutex> lock(mCountsMutex);
         mCounts[direction].received++;
         mCounts[direction].bytes += uint64_t(count);
      }
      // dueUs -1: its fate is not decided yet.
      mHeld.push_back({-1, mArrivals[direction]++, index, direction, std::vector<uint8_t>(buffer, buffer + count)});
   }
}

void UdpProxy::send(const Held& datagram)
{
   // Both directions leave through this socket: the server sees the client at this port, and the
   // client gets answers from the port it wrote to.
   const Client& client = mClients[datagram.client];
   sockaddr_in to = loopback(mOptions.serverPort);
   if (datagram.direction == ToClient)
   {
      to.sin_addr.s_addr = client.clientAddress;
      to.sin_port = client.clientPortNetwork;
   }
   sendto(client.socket, datagram.bytes.data(), datagram.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
   std::lock_guard<std::mutex> lock(mCountsMutex);
   Counts& counts = mCounts[datagram.direction];
   counts.forwarded++;
   // Arrivals 0, 1, 2 sent as 1, 2, 0 give one late datagram: 0 goes out when 2 is already the
   // highest sent. mSentAny is needed because 0 is also a real arrival number.
   if (mSentAny[datagram.direction] && datagram.arrival < mLastSentArrival[datagram.direction])
      counts.late++;
   if (!mSentAny[datagram.direction] || datagram.arrival > mLastSentArrival[datagram.direction])
      mLastSentArrival[datagram.direction] = datagram.arrival;
   mSentAny[datagram.direction] = true;
}
