// Remote commands between two zemora processes on 127.0.0.1, joined through the lossy proxy (30 %
// of datagrams dropped, a fifth held back so that later ones overtake them): numbered commands
// arrive once each and in order, and tagged strings arrive as their texts, the reused ones too.
// ctest: PROCESSORS 3

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "support/udpProxy.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   // $next goes up on every call, whatever number came, so one lost command makes all later ones
   // count as wrong: 0, 2, 3 ends with $next 3 and $wrong 2. The port is the last argument. The
   // server quits 2 seconds after sending Finished, which leaves time for resends over the lossy
   // link.
   const char* const ServerScript = R"(
$Pref::Net::BindAddress = "127.0.0.1";
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { echo("SERVER: client joined"); }
$next = 0;
$wrong = 0;
function serverCmdNumber(%client, %n)
{
   if (%n != $next)
      $wrong++;
   $next++;
}
function serverCmdText(%client, %text)
{
   $texts = $texts @ detag(%text) @ ",";
}
function serverCmdEnd(%client)
{
   echo("SERVER: numbers " @ $next @ " wrong " @ $wrong);
   echo("SERVER: texts " @ $texts);
   commandToClient(%client, 'Finished');
   schedule(2000, 0, "quit");
}
if (!setNetPort($Game::argv[$Game::argc - 1]))
   echo("SERVER: no port");
allowConnections(true);
echo("SERVER: listening");
)";

   // The last six texts repeat the first six, so strings already sent once are used again. End
   // goes last, and since commands arrive in order, the server prints its totals after everything
   // else. The last argument is the port to connect to, the one before it the client's own.
   const char* const ClientScript = R"(
$Pref::Net::BindAddress = "127.0.0.1";
function GameConnection::onConnectionAccepted(%this)
{
   echo("CLIENT: joined");
   for (%i = 0; %i < 300; %i++)
      commandToServer('Number', %i);
   for (%i = 0; %i < 40; %i++)
      commandToServer('Text', addTaggedString("text" @ %i));
   for (%i = 0; %i < 6; %i++)
      commandToServer('Text', addTaggedString("text" @ %i));
   commandToServer('End');
}
function GameConnection::onConnectRequestTimedOut(%this) { echo("CLIENT: connect timed out"); quit(); }
function clientCmdFinished() { echo("CLIENT: finished"); quit(); }
if (!setNetPort($Game::argv[$Game::argc - 2]))
   echo("CLIENT: no port");
$connection = new GameConnection();
$connection.connect("IP:127.0.0.1:" @ $Game::argv[$Game::argc - 1]);
)";
}

TEST(RemoteCommandProcesses, NumberedCommandsAndTaggedStringsCrossALossyLinkOnceInOrder)
{
   TempDirectory serverDir;
   serverDir.writeFile("main.cs", ServerScript);
   TempDirectory clientDir;
   clientDir.writeFile("main.cs", ClientScript);

   const U16 serverPort = freeLoopbackDatagramPort();
   UdpProxyOptions options;
   options.serverPort = serverPort;
   options.dropRate = 0.3;
   options.reorderRate = 0.2;
   options.maxHoldMs = 150;
   options.seed = 7;
   options.deadlineMs = 120000;
   UdpProxy proxy(options);
   ASSERT_TRUE(proxy.start());

   GameProcess server(serverDir.path().string(), {std::to_string(serverPort)});
   ASSERT_TRUE(server.started());
   // The client starts only once the server accepts connections.
   ASSERT_TRUE(server.waitForOutput("SERVER: listening", 60)) << server.output();
   // The client is given the proxy's port, not the server's, so its traffic has to pass through
   // the proxy.
   GameProcess client(clientDir.path().string(),
                      {std::to_string(freeLoopbackDatagramPort()), std::to_string(proxy.clientPort(0))});
   ASSERT_TRUE(client.started());

   // The texts line is echoed after the numbers line, so once it shows up both can be looked for.
   ASSERT_TRUE(server.waitForOutput("SERVER: texts", 120)) << server.output() << client.output();
   const std::string output = server.output();
   EXPECT_NE(output.find("SERVER: numbers 300 wrong 0"), std::string::npos) << output;
   std::string texts;
   for (int i = 0; i < 40; i++)
      texts += "text" + std::to_string(i) + ",";
   for (int i = 0; i < 6; i++)
      texts += "text" + std::to_string(i) + ",";
   EXPECT_NE(output.find("SERVER: texts " + texts), std::string::npos) << output;
   // Finished travels from server to client, so this also checks a command in the other direction.
   EXPECT_TRUE(client.waitForOutput("CLIENT: finished", 60)) << client.output();
   EXPECT_EQ(client.waitForExit(60), 0);
   EXPECT_EQ(server.waitForExit(60), 0);
   // Without a dropped and a late datagram the run would have proved nothing about loss or
   // reordering.
   EXPECT_GT(proxy.counts(UdpProxy::ToServer).dropped, 0u);
   EXPECT_GT(proxy.counts(UdpProxy::ToServer).late, 0u);
}
