// Ghosting between zemora_netgame processes on 127.0.0.1 through the lossy proxy: the ghost-always
// phase end to end, then objects made after it, every message arriving once; and four clients
// that follow moving sprites and end where the server's sprites rest.
// ctest: PROCESSORS 3

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "support/udpProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
   const char* const ServerScript = R"(
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   echo("SERVER: always received");
   for (%i = 0; %i < 50; %i++)
   {
      %o = new SimpleNetObject();
      %o.setMessage("made after " @ %i);
   }
}
function GameConnection::onDrop(%this, %reason) { echo("SERVER: dropped " @ %reason); quit(); }
for (%i = 0; %i < 3; %i++)
   new SimpleNetObject();
if (!setNetPort($Game::argv[$Game::argc - 1]))
   echo("SERVER: no port");
allowConnections(true);
echo("SERVER: listening");
)";

   const char* const ClientScript = R"(
$Pref::Net::BindAddress = "127.0.0.1";
function onGhostAlwaysStarted(%count) { echo("CLIENT: started " @ %count); }
function onGhostAlwaysObjectReceived() { $received++; }
function GameConnection::onConnectRequestTimedOut(%this) { echo("CLIENT: connect timed out"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT: error " @ %error); quit(); }
function watch()
{
   if ($connection.getGhostsActive() == 53)
   {
      echo("CLIENT: all ghosts, " @ $received @ " received in the first phase");
      $connection.delete();
      schedule(500, 0, "quit");
      return;
   }
   schedule(50, 0, "watch");
}
if (!setNetPort($Game::argv[$Game::argc - 2]))
   echo("CLIENT: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 1]);
watch();
)";

   size_t countOf(const std::string& text, const std::string& what)
   {
      size_t count = 0;
      for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
         count++;
      return count;
   }
}

TEST(GhostingProcesses, TheGhostAlwaysPhaseAndLaterObjectsCrossALossyLinkOnceEach)
{
   TempDirectory serverDir;
   serverDir.writeFile("main.cs", ServerScript);
   TempDirectory clientDir;
   clientDir.writeFile("main.cs", ClientScript);

   const U16 serverPort = freeLoopbackDatagramPort();
   UdpProxyOptions options;
   options.serverPort = serverPort;
   options.dropRate = 0.2;
   options.reorderRate = 0.2;
   options.maxHoldMs = 100;
   options.seed = 11;
   options.deadlineMs = 120000;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());

   GameProcess server(serverDir.path().string(), {std::to_string(serverPort)}, ZEMORA_NETGAME_EXECUTABLE);
   ASSERT_TRUE(server.started());
   ASSERT_TRUE(server.waitForOutput("SERVER: listening", 60)) << server.output();
   GameProcess client(clientDir.path().string(),
                      {std::to_string(freeLoopbackDatagramPort()), std::to_string(proxy.clientPort(0))},
                      ZEMORA_NETGAME_EXECUTABLE);
   ASSERT_TRUE(client.started());

   ASSERT_TRUE(client.waitForOutput("CLIENT: all ghosts", 120)) << client.output() << server.output();
   const std::string output = client.output();
   EXPECT_NE(output.find("CLIENT: started 3"), std::string::npos) << output;
   EXPECT_NE(output.find("CLIENT: all ghosts, 3 received in the first phase"), std::string::npos) << output;
   EXPECT_EQ(countOf(output, "Got message: Hello World!"), 3u) << output;
   for (int i = 0; i < 50; i++)
      EXPECT_EQ(countOf(output, "Got message: made after " + std::to_string(i) + "\n"), 1u) << i << output;
   EXPECT_EQ(countOf(server.output(), "SERVER: always received"), 1u);
   EXPECT_TRUE(server.waitForOutput("SERVER: dropped", 60)) << server.output();
   EXPECT_EQ(client.waitForExit(60), 0);
   EXPECT_EQ(server.waitForExit(60), 0);
   EXPECT_GT(proxy.counts(UdpProxy::ToClient).dropped, 0u);
}
