// A local-network query by broadcast, inside a network namespace of the test's own so the
// broadcast never leaves this machine: only the loopback link exists there, and a route sends
// 255.255.255.255 over it with sender 127.0.0.1. An engine server holds the broadcast port (a
// datagram socket takes its port alone); a Python fake server on another port keeps offering an
// unasked ping answer until the client pings it, which it takes only while its broadcast waits,
// as it would a second server's answer to the broadcast. Both servers are pinged, queried and
// listed.
//
// The test runs its own inner part again under `unshare -n` (as root, as CI runs); where no
// namespace can be made it is skipped, and under CI it fails instead.
//
// What it costs besides its own process (two child engines and a Python peer): two processors.
// ctest: PROCESSORS 2

#include "support/childTestRun.h"
#include "support/gameProcess.h"
#include "support/pythonSupport.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace
{
   constexpr unsigned kBroadcastPort = 28100, kClientPort = 28101, kFakePort = 28102;

   const char* kInsideNamespace = "ZEMORA_LAN_NAMESPACE";

   /// The fake server. argv: own port, client port, ready file, stop file.
   const char* kPythonFakeServer = R"PY(
import socket, struct, select, sys, os, time
own, client, ready, stop = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
class Wire:
    def __init__(self):
        self.data = bytearray(); self.bit = 0
    def bits(self, value, count):
        for i in range(count):
            if self.bit // 8 >= len(self.data):
                self.data.append(0)
            if (value >> i) & 1:
                self.data[self.bit // 8] |= 1 << (self.bit % 8)
            self.bit += 1
        return self
    def u8(self, v): return self.bits(v & 0xFF, 8)
    def u16(self, v): return self.bits(v & 0xFFFF, 16)
    def u32(self, v): return self.bits(v & 0xFFFFFFFF, 32)
    def bitstr(self, text):
        self.bits(0, 1).u8(len(text))
        for b in text.encode():
            self.u8(b)
        return self
    def bytes(self): return bytes(self.data)
def pingAnswer(key):
    return Wire().u8(16).u8(0).u32(key).bitstr('VER1').u32(12).u32(12).u32(1430).bitstr('Fake').bytes()
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(('127.0.0.1', own))
open(ready, 'w').write('ready')
pinged = False
deadline = time.time() + 60
while not os.path.exists(stop) and time.time() < deadline:
    if not pinged:
        sock.sendto(pingAnswer(0), ('127.0.0.1', client))
    readable, _, _ = select.select([sock], [], [], 0.02)
    if not readable:
        continue
    data, sender = sock.recvfrom(2048)
    kind, flags, key = struct.unpack_from('<BBI', data, 0)
    if kind == 14:
        pinged = True
        sock.sendto(pingAnswer(key), sender)
    elif kind == 18:
        w = (Wire().u8(20).u8(0).u32(key).bitstr('Race').bitstr('Day').bitstr('field.mis')
             .u8(0).u8(1).u8(4).u8(0).u16(500).bitstr('Fake info').u16(2))
        w.u8(ord('o')).u8(ord('k'))
        sock.sendto(w.bytes(), sender)
print('pinged' if pinged else 'never pinged')
)PY";

   bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}

TEST(ServerQueryLan, ABroadcastFindsAnEngineServerAndASecondServerInANetworkNamespace)
{
   if (std::system("unshare -n true > /dev/null 2>&1") != 0 ||
       std::system("unshare -n sh -c 'ip link set lo up' > /dev/null 2>&1") != 0)
   {
      if (TestSupport::prerequisitesRequired("ZEMORA_REQUIRE_NAMESPACES"))
         FAIL() << "no network namespace can be made here (unshare -n, ip from iproute2, as root)";
      GTEST_SKIP() << "no network namespace can be made here";
   }
   std::string output;
   const int status = runTestInChild(
      "ServerQueryLan.DISABLED_Inside",
      std::string(kInsideNamespace) + "=1 unshare -n sh -c 'ip link set lo up && "
                                      "ip route add 255.255.255.255/32 dev lo src 127.0.0.1 && exec \"$@\"' sh",
      output);
   EXPECT_EQ(status, 0) << output;
   EXPECT_TRUE(contains(output, "[  PASSED  ] 1 test")) << output;
}

TEST(ServerQueryLan, DISABLED_Inside)
{
   ASSERT_NE(std::getenv(kInsideNamespace), nullptr) << "runs only inside the namespace its outer test makes";
   TempDirectory serverDir, clientDir, peerDir;
   serverDir.writeFile("main.cs", "setNetPort(" + std::to_string(kBroadcastPort) + ");\n"
                                  "$Pref::Server::Name = \"Engine\"; $Server::GameType = \"Race\";\n"
                                  "$Server::MissionType = \"Day\"; $Server::MissionName = \"meadow.mis\";\n"
                                  "$Server::PlayerCount = 2; $Pref::Server::MaxPlayers = 8;\n"
                                  "function onServerInfoQuery() { return \"Waiting\"; }\n"
                                  "echo(\"server is up\");\n");
   GameProcess server(serverDir.path().string());
   ASSERT_TRUE(server.started());
   ASSERT_TRUE(server.waitForOutput("server is up", 30)) << server.output();

   const std::string ready = (peerDir.path() / "ready").string(), stop = (peerDir.path() / "stop").string();
   std::string peerOutput;
   std::thread peer([&] {
      peerOutput = runPython(peerDir.path().string(), kPythonFakeServer,
                             {std::to_string(kFakePort), std::to_string(kClientPort), ready, stop});
   });
   bool joined = false;
   const auto stopPeer = [&] {
      if (joined)
         return;
      std::ofstream(stop) << "stop";
      peer.join();
      joined = true;
   };
   struct AtExit
   {
      std::function<void()> run;
      ~AtExit() { run(); }
   } atExit{stopPeer};
   ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); }));

   clientDir.writeFile("main.cs",
                       "setNetPort(" + std::to_string(kClientPort) + ");\n"
                       "function onServerQueryStatus(%s, %m, %v) {\n"
                       "   echo(\"STATUS \" @ %s @ \"|\" @ %m);\n"
                       "   if (%s !$= \"done\") return;\n"
                       "   for (%i = 0; %i < getServerCount(); %i++) {\n"
                       "      setServerInfo(%i);\n"
                       "      echo(\"SERVER \" @ $ServerInfo::Address @ \"|\" @ $ServerInfo::Name @ \"|\" @\n"
                       "           $ServerInfo::MissionName @ \"|\" @ $ServerInfo::State @ \"|\" @ $ServerInfo::PlayerCount);\n"
                       "   }\n"
                       "   quit();\n"
                       "}\n"
                       "queryLanServers(" + std::to_string(kBroadcastPort) + ", 0, \"any\", \"any\", 0, 255, 16, -1, 0, 0, 0);\n");
   GameProcess client(clientDir.path().string());
   ASSERT_TRUE(client.started());
   ASSERT_EQ(client.waitForExit(60), 0) << client.output();
   stopPeer();
   server.sendSignal(SIGTERM);
   server.waitForExit(30);

   const std::string found = client.output();
   EXPECT_TRUE(contains(found, "LAN server ping: IP:Broadcast:" + std::to_string(kBroadcastPort) + "...")) << found;
   EXPECT_TRUE(contains(found, "STATUS done|2 servers found.")) << found;
   EXPECT_TRUE(contains(found, "SERVER IP:127.0.0.1:" + std::to_string(kBroadcastPort) + "|Engine|meadow|Waiting|2"))
      << found << server.output();
   EXPECT_TRUE(contains(found, "SERVER IP:127.0.0.1:" + std::to_string(kFakePort) + "|Fake|field|ok|1")) << found;
   EXPECT_TRUE(contains(peerOutput, "pinged")) << peerOutput;
}
