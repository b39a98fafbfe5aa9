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
      // The disconnect goes once: the test stops the losses before it leaves.
      schedule(1000, 0, "leave");
      return;
   }
   schedule(50, 0, "watch");
}
function leave()
{
   $connection.delete();
   schedule(500, 0, "quit");
}
if (!setNetPort($Game::argv[$Game::argc - 2]))
   echo("CLIENT: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 1]);
watch();
)";

   // The sprite test: 200 sprites move to whole-number places for 10 s, then rest; each side prints
   // the sum of its coordinates and rotations (exact in floating point), the clients as often as
   // it changes.
   const char* const SpriteServerScript = R"(
$Pref::Net::BindAddress = "127.0.0.1";
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this)
{
   %this.activateGhosting();
   $clients++;
   if ($clients == 4)
      schedule(500, 0, "startMoving");
}
function GameConnection::onDrop(%this, %reason) { echo("SERVER: dropped " @ %reason); }
$scene = new z2dSceneGraph();
for (%i = 0; %i < 200; %i++)
{
   $sprite[%i] = new z2dStaticSprite() { scenegraph = $scene; };
   $sprite[%i].setPosition(%i, 0);
   new NetSpriteTestObject() { sprite = $sprite[%i]; };
}
syncNetSprites();
function startMoving()
{
   echo("SERVER: moving");
   $endTime = getSimTime() + 10000;
   move();
}
function move()
{
   for (%n = 0; %n < 20; %n++)
   {
      %i = getRandom(0, 199);
      $sprite[%i].setPosition(getRandom(-500, 500), getRandom(-500, 500));
      $sprite[%i].setRotation(getRandom(0, 359));
   }
   syncNetSprites();
   if (getSimTime() < $endTime)
   {
      schedule(32, 0, "move");
      return;
   }
   %sum = 0;
   for (%i = 0; %i < 200; %i++)
   {
      %p = $sprite[%i].getPosition();
      %sum += getWord(%p, 0) + getWord(%p, 1) + $sprite[%i].getRotation();
   }
   echo("SERVER: rest " @ %sum);
}
if (!setNetPort($Game::argv[$Game::argc - 1]))
   echo("SERVER: no port");
allowConnections(true);
echo("SERVER: listening");
)";

   const char* const SpriteClientScript = R"(
$Pref::Net::BindAddress = "127.0.0.1";
$NetGame::clientScene = new z2dSceneGraph();
function GameConnection::onConnectRequestTimedOut(%this) { echo("CLIENT: connect timed out"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT: error " @ %error); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT: dropped " @ %reason); }
function report()
{
   if (isObject($connection))
   {
      %sum = 0;
      %count = 0;
      for (%i = 0; %i < $connection.getCount(); %i++)
      {
         %sprite = $connection.getObject(%i).getOwnSprite();
         if (!%sprite)
            continue;
         %p = %sprite.getPosition();
         %sum += getWord(%p, 0) + getWord(%p, 1) + %sprite.getRotation();
         %count++;
      }
      %line = "CLIENT: sum " @ %sum @ " of " @ %count;
      if (%line !$= $lastLine)
         echo(%line);
      $lastLine = %line;
   }
   schedule(250, 0, "report");
}
if (!setNetPort($Game::argv[$Game::argc - 2]))
   echo("CLIENT: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 1]);
report();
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
   const auto dropped = proxy.counts(UdpProxy::ToClient).dropped + proxy.counts(UdpProxy::ToServer).dropped;
   proxy.setDropRate(0);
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
   EXPECT_GT(dropped, 0u);
}

TEST(GhostingProcesses, FourClientsFollowMovingSpritesAndEndWhereTheServerRests)
{
   TempDirectory serverDir;
   serverDir.writeFile("main.cs", SpriteServerScript);
   TempDirectory clientDirs[4];
   for (TempDirectory& dir : clientDirs)
      dir.writeFile("main.cs", SpriteClientScript);

   const U16 serverPort = freeLoopbackDatagramPort();
   UdpProxyOptions options;
   options.serverPort = serverPort;
   options.clients = 4;
   options.dropRate = 0.1;
   options.reorderRate = 0.1;
   options.maxHoldMs = 60;
   options.seed = 5;
   options.deadlineMs = 120000;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());

   GameProcess server(serverDir.path().string(), {std::to_string(serverPort)}, ZEMORA_NETGAME_EXECUTABLE);
   ASSERT_TRUE(server.started());
   ASSERT_TRUE(server.waitForOutput("SERVER: listening", 60)) << server.output();
   std::vector<std::unique_ptr<GameProcess>> clients;
   for (U32 i = 0; i < 4; i++)
   {
      clients.push_back(std::make_unique<GameProcess>(
         clientDirs[i].path().string(),
         std::vector<std::string>{std::to_string(freeLoopbackDatagramPort()), std::to_string(proxy.clientPort(i))},
         ZEMORA_NETGAME_EXECUTABLE));
      ASSERT_TRUE(clients.back()->started());
   }

   ASSERT_TRUE(server.waitForOutput("SERVER: rest ", 120)) << server.output();
   const std::string serverOutput = server.output();
   const size_t at = serverOutput.find("SERVER: rest ");
   const std::string sum = serverOutput.substr(at + 13, serverOutput.find('\n', at) - at - 13);
   for (std::unique_ptr<GameProcess>& client : clients)
      EXPECT_TRUE(client->waitForOutput("CLIENT: sum " + sum + " of 200", 60)) << sum << "\n" << client->output();
   EXPECT_EQ(serverOutput.find("SERVER: dropped"), std::string::npos) << serverOutput;
   for (std::unique_ptr<GameProcess>& client : clients)
   {
      EXPECT_EQ(client->output().find("CLIENT: dropped"), std::string::npos);
      EXPECT_EQ(client->output().find("CLIENT: error"), std::string::npos);
   }
   EXPECT_GT(proxy.counts(UdpProxy::ToClient).dropped, 0u);
}
