#pragma once
// A loopback UDP proxy that makes the network worse on purpose: each client gets a 127.0.0.1 port
// of its own, whose datagrams go on to the server (which sees the client at that port) and whose
// answers from the server go back to the client. On the way, seeded at will, datagrams are
// dropped, sent twice, or held back for up to a set time so that later ones overtake them. It
// counts datagrams and bytes each way and stops at a deadline. The networking tests put it between
// two ends; the program zemora_udp_proxy runs it for the benchmarks.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct UdpProxyOptions
{
   uint16_t serverPort = 0;      ///< the server at 127.0.0.1
   uint32_t clients = 1;         ///< client ports to open
   double dropRate = 0;          ///< fraction of datagrams dropped
   double duplicateRate = 0;     ///< fraction of datagrams sent twice
   double reorderRate = 0;       ///< fraction of datagrams held back
   uint32_t maxHoldMs = 0;       ///< a held datagram waits up to this long
   uint32_t seed = 1;
   uint32_t deadlineMs = 60000;  ///< the proxy stops this long after start
};

class UdpProxy
{
public:
   enum Direction
   {
      ToServer = 0,
      ToClient = 1,
   };
   struct Counts
   {
      uint64_t received = 0;    ///< datagrams that came in
      uint64_t bytes = 0;       ///< their bytes
      uint64_t forwarded = 0;   ///< datagrams sent on (duplicates included)
      uint64_t dropped = 0;
      uint64_t duplicated = 0;
      uint64_t held = 0;
      uint64_t late = 0;        ///< sent on after a datagram that came in after them
   };

   explicit UdpProxy(const UdpProxyOptions& options);
   ~UdpProxy();
   UdpProxy(const UdpProxy&) = delete;
   UdpProxy& operator=(const UdpProxy&) = delete;

   /// Opens the client ports and starts forwarding; false when a port could not be opened.
   bool start();
   /// Stops forwarding (what is held back is dropped) and closes the ports.
   void stop();
   bool isRunning() const { return mRunning.load(); }

   /// The port client i sends to (0 before start).
   uint16_t clientPort(uint32_t client) const;
   Counts counts(Direction direction) const;
   /// Changes the fraction of datagrams dropped from now on (a test that wants a lossy join but
   /// then one datagram of a kind the protocol sends only once).
   void setDropRate(double rate) { mDropRate = rate; }

private:
   struct Held
   {
      int64_t dueUs;
      uint64_t arrival;  ///< order of coming in, per direction
      uint32_t client;
      Direction direction;
      std::vector<uint8_t> bytes;
   };
   struct Client
   {
      int socket = -1;
      uint16_t port = 0;
      bool knowsClient = false;
      uint32_t clientAddress = 0;  ///< network order
      uint16_t clientPortNetwork = 0;
   };

   void run();
   void receiveFrom(uint32_t client);
   void send(const Held& datagram);
   static int64_t nowUs();

   UdpProxyOptions mOptions;
   std::atomic<double> mDropRate{0};
   std::vector<Client> mClients;
   std::vector<Held> mHeld;
   uint64_t mArrivals[2] = {0, 0};
   uint64_t mLastSentArrival[2] = {0, 0};
   bool mSentAny[2] = {false, false};
   Counts mCounts[2];
   mutable std::mutex mCountsMutex;
   std::atomic<bool> mRunning{false};
   std::atomic<bool> mStop{false};
   std::thread mThread;
};
