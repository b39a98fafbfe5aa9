// Two connection ends over UDP on 127.0.0.1, one in this test program and one in a child of it
// (a process has one UDP port, and the socket layer drops datagrams from its own port): the
// exactly-once, in-order report of every data packet, straight and through the lossy proxy, and a
// Python relay, written from the header table, that decodes every datagram on the way and measures
// both ends' send periods.
// ctest: PROCESSORS 2

#include "net/netTestSupport.h"

#include "console/console.h"
#include "net/netInterface.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "support/childTestRun.h"
#include "support/loopbackClient.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"
#include "support/udpProxy.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
   /// The game of these processes: packet events go straight to the net interface.
   class PacketRoutingGame : public GameInterface
   {
   public:
      void postEvent(const PlatformEvent& event) override
      {
         if (event.type == PacketReceiveEventType)
            NetInterface::get().processPacket(static_cast<const PacketReceiveEvent*>(&event));
      }
   };

   /// One end of the pair: the socket layer on its own loopback port, the clocks following real
   /// time (speed times as fast), the send loops and time-outs as the main loop runs them.
   class UdpEnd
   {
   public:
      UdpEnd(U16 ownPort, U32 speed) : mSpeed(speed)
      {
         startSimForTests();
         NetConnection::bindVariables();
         Con::setIntVariable("$pref::Net::PacketRateToServer", 32);
         Con::setIntVariable("$pref::Net::PacketRateToClient", 10);
         Con::setIntVariable("$pref::Net::PacketSize", 200);
         Con::setVariable("$Pref::Net::BindAddress", "127.0.0.1");
         mNetUp = Net::init();
         mPortOpen = runScript("return setNetPort(" + std::to_string(ownPort) + ");") == "1";
         mLastReal = Platform::getRealMilliseconds();
      }
      ~UdpEnd()
      {
         if (TestConnection* alive = connection.get())
            alive->deleteObject();
         Net::shutdown();
         Con::setVariable("$Pref::Net::BindAddress", "");
      }
      bool ready() const { return mNetUp && mPortOpen; }

      /// Opens the connection to the peer at 127.0.0.1:peerPort.
      TestConnection* open(U16 peerPort, bool toServer)
      {
         TestConnection* made = makeConnection();
         joinNetworkPeer(made, peerPort, toServer, 5);
         connection = made;
         return made;
      }

      /// One pass: datagrams in, then the clocks and what they make due. Until started, only
      /// datagrams are read (the clocks stand, so a slow peer start-up times nothing out).
      void pump(bool clocksRunning = true)
      {
         Net::process();
         const U32 real = Platform::getRealMilliseconds();
         const U32 elapsed = real - mLastReal;
         mLastReal = real;
         if (!clocksRunning || elapsed == 0)
            return;
         const U32 before = Platform::getVirtualMilliseconds();
         advanceClocks(elapsed * mSpeed);
         if ((before & ~31u) != (Platform::getVirtualMilliseconds() & ~31u))
            NetConnection::sendServerPackets();
         NetConnection::sendClientPackets();
         NetInterface::get().checkTimeouts();
      }

      WatchedObjectPtr<TestConnection> connection;

   private:
      PacketRoutingGame mGame;
      U32 mSpeed;
      U32 mLastReal = 0;
      bool mNetUp = false;
      bool mPortOpen = false;
   };

   U32 environmentNumber(const char* name, U32 fallback)
   {
      const char* value = std::getenv(name);
      return value && *value ? U32(std::strtoul(value, nullptr, 10)) : fallback;
   }

   /// What the child end printed about its connection, rebuilt as a connection's records.
   struct ChildResult
   {
      bool found = false;
      std::string order;
      TestConnection asSender;    ///< its sent payloads and their reports
      TestConnection asReceiver;  ///< the server's payloads it read
   };

   void parseChild(const std::string& output, ChildResult& result)
   {
      std::istringstream lines(output);
      std::string line;
      while (std::getline(lines, line))
      {
         std::istringstream words(line);
         std::string tag, what;
         words >> tag >> what;
         if (tag != "NETCHILD")
            continue;
         result.found = true;
         if (what == "order")
            std::getline(words >> std::ws, result.order);
         else if (what == "reports")
         {
            std::string marks;
            words >> marks;
            for (size_t i = 0; i < marks.size(); i++)
               result.asSender.reports.push_back({U32(i + 1), marks[i] == 'D'});
         }
         else if (what == "sent")
         {
            U32 count = 0;
            words >> count;
            for (U32 i = 1; i <= count; i++)
               result.asSender.sentPayloads.push_back(i);
         }
         else if (what == "received")
            for (U32 payload; words >> payload;)
               result.asReceiver.receivedPayloads.push_back(payload);
      }
   }

   /// Runs the child end in a thread; done once the child process has ended.
   class ChildEnd
   {
   public:
      ChildEnd(U16 ownPort, U16 peerPort, U32 speed, U32 packets, U32 runMs)
      {
         const std::string environment = "ZEMORA_NET_OWN_PORT=" + std::to_string(ownPort) +
                                         " ZEMORA_NET_PEER_PORT=" + std::to_string(peerPort) +
                                         " ZEMORA_NET_SPEED=" + std::to_string(speed) +
                                         " ZEMORA_NET_PACKETS=" + std::to_string(packets) +
                                         " ZEMORA_NET_RUN_MS=" + std::to_string(runMs);
         mThread = std::thread([this, environment] {
            mStatus = runTestInChild("UdpConnectionChild.DISABLED_ClientEnd", environment, mOutput);
            mDone = true;
         });
      }
      ~ChildEnd()
      {
         if (mThread.joinable())
            mThread.join();
      }
      bool done() const { return mDone.load(); }
      int status() const { return mStatus; }
      const std::string& output() const { return mOutput; }

   private:
      std::thread mThread;
      std::atomic<bool> mDone{false};
      int mStatus = -1;
      std::string mOutput;
   };

   /// The relay between the child (client) and the server: every datagram is decoded by the
   /// header table and passed on; for each direction it counts the packet types and the rate
   /// blocks, and measures the data packets' rate by their widened sequence numbers.
   const char* const RelayProgram = R"PY(
import json, select, socket, sys, time

relay_port, target_port, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
target = ('127.0.0.1', target_port)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('127.0.0.1', relay_port))
print('listening', flush=True)

def decode(data):
    bits = int.from_bytes(data, 'little')
    pos = 0
    def take(n):
        nonlocal pos
        value = (bits >> pos) & ((1 << n) - 1)
        pos += n
        return value
    h = {'flag': take(1), 'connect': take(1), 'seq': take(9), 'highest': take(9), 'type': take(2), 'ackBytes': take(3)}
    problems = []
    if h['flag'] != 1: problems.append('connection flag clear')
    if h['type'] > 2: problems.append('type 3')
    if h['ackBytes'] > 4: problems.append('more than 4 ack bytes')
    h['mask'] = take(8 * min(h['ackBytes'], 4))
    header_bits = 25 + 8 * h['ackBytes']
    if len(data) * 8 < header_bits: problems.append('shorter than its header')
    if h['type'] in (1, 2) and len(data) != (header_bits + 7) // 8: problems.append('ping or ack longer than its header')
    h['rateBlocks'] = 0
    if h['type'] == 0:
        for _ in range(2):
            if take(1):
                h['rateBlocks'] += 1
                take(20)
        if len(data) * 8 < pos: problems.append('data packet cut short')
    return h, problems

directions = {'up': {'packets': [], 'types': [0, 0, 0], 'rateBlocks': 0, 'bytes': 0},
              'down': {'packets': [], 'types': [0, 0, 0], 'rateBlocks': 0, 'bytes': 0}}
problems = []
client = None
start = None
give_up = time.monotonic() + 60
while True:
    now = time.monotonic()
    if start is not None and now >= start + seconds: break
    if start is None and now >= give_up: break
    ready, _, _ = select.select([s], [], [], 0.05)
    if not ready: continue
    data, sender = s.recvfrom(2048)
    now = time.monotonic()
    if sender == target:
        direction, destination = 'down', client
    else:
        client = sender
        direction, destination = 'up', target
    if start is None: start = now
    h, trouble = decode(data)
    problems += ['%s: %s' % (direction, p) for p in trouble]
    d = directions[direction]
    d['bytes'] += len(data)
    if h['type'] <= 2: d['types'][h['type']] += 1
    d['rateBlocks'] += h['rateBlocks']
    if h['type'] == 0: d['packets'].append((now - start, h['seq']))
    if destination is not None: s.sendto(data, destination)

result = {'problems': problems}
for name, d in directions.items():
    # Widen the 9-bit sequences (a packet more than 256 behind the newest is after a wrap).
    widened, top = [], None
    for t, seq in d['packets']:
        if top is None: full = seq
        else:
            full = (top & ~511) | seq
            if full < top - 256: full += 512
            elif full > top + 256: full -= 512
        top = full if top is None or full > top else top
        widened.append((t, full))
    steady = [p for p in widened if p[0] >= 0.5]
    rate = 0.0
    if len(steady) >= 2:
        first = min(steady, key=lambda p: p[0]); last = max(steady, key=lambda p: p[0])
        if last[0] > first[0]: rate = (last[1] - first[1]) / (last[0] - first[0])
    result[name] = {'data': d['types'][0], 'ping': d['types'][1], 'ack': d['types'][2],
                    'rateBlocks': d['rateBlocks'], 'bytes': d['bytes'], 'rate': rate}
print('RESULT ' + json.dumps(result), flush=True)
)PY";

   std::string relayResult(const std::string& output)
   {
      const size_t at = output.find("RESULT ");
      return at == std::string::npos ? "" : output.substr(at + 7, output.find('\n', at) - at - 7);
   }

   /// A number from the relay's JSON: "key" inside the object of direction.
   double jsonNumber(const std::string& json, const std::string& direction, const std::string& key)
   {
      const size_t object = json.find("\"" + direction + "\": {");
      if (object == std::string::npos)
         return -1;
      const size_t field = json.find("\"" + key + "\": ", object);
      if (field == std::string::npos)
         return -1;
      return std::atof(json.c_str() + field + key.size() + 4);
   }

   /// Runs both ends (and what else runs beside them) until every thread is done.
   void runPair(UdpEnd& server, ChildEnd& child, const std::function<bool()>& alsoDone = {})
   {
      EXPECT_TRUE(pumpUntil(
         [&] { return child.done() && (!alsoDone || alsoDone()); },
         [&] {
            TestConnection* connection = server.connection.get();
            server.pump(connection && connection->getLastReceivedSequence() > 0);
         },
         180000));
   }

   void checkExactlyOnce(UdpEnd& server, const ChildEnd& child, U32 packets)
   {
      ASSERT_EQ(child.status(), 0) << child.output();
      ChildResult result;
      parseChild(child.output(), result);
      ASSERT_TRUE(result.found) << child.output();
      EXPECT_EQ(result.order, "ok");
      ASSERT_GE(result.asSender.reports.size(), packets);
      TestConnection* serverEnd = server.connection.get();
      ASSERT_NE(serverEnd, nullptr);
      // The client's reports against what the server read, and the server's against the client.
      EXPECT_EQ(checkReports(result.asSender, *serverEnd, false), "");
      TestConnection serverView;
      serverView.sentPayloads = serverEnd->sentPayloads;
      serverView.reports = serverEnd->reports;
      EXPECT_EQ(checkReports(serverView, result.asReceiver, false), "");
      size_t lost = 0;
      for (const TestConnection::Report& report : result.asSender.reports)
         lost += report.delivered ? 0 : 1;
      std::printf("client: %zu data packets reported, %zu lost (%.3f); server read %zu\n",
                  result.asSender.reports.size(), lost, double(lost) / double(result.asSender.reports.size()),
                  serverEnd->receivedPayloads.size());
   }
}

// The child's end: a client connection to ZEMORA_NET_PEER_PORT from ZEMORA_NET_OWN_PORT. It runs
// until ZEMORA_NET_PACKETS data packets are sent and reported (or, with 0, for ZEMORA_NET_RUN_MS of
// real time), then prints what became of them.
TEST(UdpConnectionChild, DISABLED_ClientEnd)
{
   const U16 ownPort = U16(environmentNumber("ZEMORA_NET_OWN_PORT", 0));
   const U16 peerPort = U16(environmentNumber("ZEMORA_NET_PEER_PORT", 0));
   const U32 packets = environmentNumber("ZEMORA_NET_PACKETS", 0);
   const U32 runMs = environmentNumber("ZEMORA_NET_RUN_MS", 0);
   ASSERT_NE(ownPort, 0);
   ASSERT_NE(peerPort, 0);
   UdpEnd end(ownPort, environmentNumber("ZEMORA_NET_SPEED", 1));
   ASSERT_TRUE(end.ready());
   TestConnection* client = end.open(peerPort, true);
   const U32 started = Platform::getRealMilliseconds();
   const bool finished = pumpUntil(
      [&] {
         if (!end.connection.get())
            return true; // timed out
         if (packets)
            return client->sentPayloads.size() >= packets && client->reports.size() >= packets;
         return Platform::getRealMilliseconds() - started >= runMs;
      },
      [&] { end.pump(); }, 150000);
   ASSERT_TRUE(finished);
   ASSERT_NE(end.connection.get(), nullptr) << "the connection timed out";

   std::string order = "ok";
   for (size_t i = 0; i < client->reports.size(); i++)
      if (client->reports[i].payload != client->sentPayloads[i])
      {
         order = "report " + std::to_string(i) + " is of packet " + std::to_string(client->reports[i].payload);
         break;
      }
   std::string marks;
   for (const TestConnection::Report& report : client->reports)
      marks += report.delivered ? 'D' : 'L';
   std::printf("NETCHILD order %s\n", order.c_str());
   std::printf("NETCHILD sent %zu\n", client->sentPayloads.size());
   std::printf("NETCHILD reports %s\n", marks.c_str());
   std::printf("NETCHILD received");
   for (U32 payload : client->receivedPayloads)
      std::printf(" %u", payload);
   std::printf("\n");
   std::fflush(stdout);
}

TEST(UdpConnection, EveryPacketIsReportedOnceInOrderOverLoopback)
{
   UdpEnd server(freeLoopbackDatagramPort(), 4);
   ASSERT_TRUE(server.ready());
   const U16 serverPort = U16(Net::getCurrentPort());
   const U16 childPort = freeLoopbackDatagramPort();
   server.open(childPort, false);

   const U32 packets = 300;
   ChildEnd child(childPort, serverPort, 4, packets, 0);
   runPair(server, child);
   checkExactlyOnce(server, child, packets);
   // Nothing on a clean loopback link is lost.
   for (const TestConnection::Report& report : server.connection->reports)
      EXPECT_TRUE(report.delivered);
}

TEST(UdpConnection, EveryPacketIsReportedOnceInOrderThroughTheLossyProxy)
{
   UdpEnd server(freeLoopbackDatagramPort(), 4);
   ASSERT_TRUE(server.ready());
   UdpProxyOptions options;
   options.serverPort = U16(Net::getCurrentPort());
   options.dropRate = 0.1;
   options.duplicateRate = 0.05;
   options.reorderRate = 0.2;
   options.maxHoldMs = 50;
   options.seed = 11;
   options.deadlineMs = 200000;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());
   // Both ends talk to the proxy's port for this client.
   server.open(proxy.clientPort(0), false);

   const U32 packets = 2000;
   ChildEnd child(freeLoopbackDatagramPort(), proxy.clientPort(0), 4, packets, 0);
   runPair(server, child);
   checkExactlyOnce(server, child, packets);
   const UdpProxy::Counts up = proxy.counts(UdpProxy::ToServer);
   const UdpProxy::Counts down = proxy.counts(UdpProxy::ToClient);
   std::printf("proxy to server: %llu in, %llu dropped, %llu doubled, %llu late; to client: %llu in, %llu dropped\n",
               (unsigned long long)up.received, (unsigned long long)up.dropped, (unsigned long long)up.duplicated,
               (unsigned long long)up.late, (unsigned long long)down.received, (unsigned long long)down.dropped);
   EXPECT_GT(up.dropped, 0u);
   EXPECT_GT(up.duplicated, 0u);
   EXPECT_GT(up.late, 0u);
}

TEST(UdpConnection, APythonRelayDecodesEveryDatagramAndSeesBothSendPeriods)
{
   for (bool throughProxy : {false, true})
   {
      SCOPED_TRACE(throughProxy ? "through the proxy" : "straight");
      UdpEnd server(freeLoopbackDatagramPort(), 1);
      ASSERT_TRUE(server.ready());
      const U16 serverPort = U16(Net::getCurrentPort());
      UdpProxyOptions options;
      options.serverPort = serverPort;
      options.dropRate = 0.1;
      options.duplicateRate = 0.05;
      options.reorderRate = 0.2;
      options.maxHoldMs = 50;
      options.seed = 3;
      options.deadlineMs = 120000;
      UdpProxy proxy(options);
      if (throughProxy)
      {
         ASSERT_TRUE(proxy.start());
      }
      // child -> relay -> (proxy ->) server; the server sees the client at the relay's (or the
      // proxy's) port.
      const U16 relayPort = freeLoopbackDatagramPort();
      const U16 relayTarget = throughProxy ? proxy.clientPort(0) : serverPort;
      server.open(throughProxy ? proxy.clientPort(0) : relayPort, false);

      constexpr double measureSeconds = 4.0;
      std::string relayOutput;
      std::atomic<bool> relayDone{false};
      std::thread relay([&] {
         relayOutput = runPython(".", RelayProgram,
                                 {std::to_string(relayPort), std::to_string(relayTarget), std::to_string(measureSeconds)});
         relayDone = true;
      });
      ChildEnd child(freeLoopbackDatagramPort(), relayPort, 1, 0, U32(measureSeconds * 1000) + 2000);
      runPair(server, child, [&] { return relayDone.load(); });
      relay.join();

      ASSERT_EQ(child.status(), 0) << child.output();
      const std::string json = relayResult(relayOutput);
      ASSERT_FALSE(json.empty()) << relayOutput;
      std::printf("relay (%s): %s\n", throughProxy ? "through the proxy" : "straight", json.c_str());
      EXPECT_NE(json.find("\"problems\": []"), std::string::npos) << json;
      // The client sends every 32 ms (31.25 a second), the server every 102 ms (9.8 a second).
      EXPECT_NEAR(jsonNumber(json, "up", "rate"), 1000.0 / 32, 2.5);
      EXPECT_NEAR(jsonNumber(json, "down", "rate"), 1000.0 / 102, 1.0);
      // Default rates on both sides: no rate block on the wire.
      EXPECT_EQ(jsonNumber(json, "up", "rateBlocks"), 0);
      EXPECT_EQ(jsonNumber(json, "down", "rateBlocks"), 0);
      if (throughProxy)
      {
         EXPECT_GT(proxy.counts(UdpProxy::ToServer).dropped, 0u);
      }
   }
}
