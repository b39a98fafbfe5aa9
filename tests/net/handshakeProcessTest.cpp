// Joining a game as players do: two zemora engines on 127.0.0.1, a server and its clients, each a
// process of its own with its own port. A player joins, is kicked by the server's operator (through
// the server's remote console), and the next one is turned away with the script's own reason; all
// of it straight and once more through the lossy proxy, where the handshake's resends must still
// get everyone in. A client killed and started again on the same port joins for real: the server
// drops the killed run's connection for the new one, and commands cross both ways. Also the ban
// list written by one engine and read back by a fresh one, whose script it must stay: addresses
// holding quotes and semicolons never become code.
//
// What it costs besides its own process (child engines): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "support/udpProxy.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   /// Generous, for engines started on a loaded machine; every wait ends as soon as it is met.
   constexpr int kStartSeconds = 60;
   /// The handshake's resends come 2.5 s apart: a lossy join may need several.
   constexpr int kJoinSeconds = 60;

   std::string serverScript(U16 port, U16 telnetPort)
   {
      return "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
             "$refusal = \"\";\n"
             "function GameConnection::onConnectRequest(%this, %address, %name)\n"
             "{\n"
             "   echo(\"SERVER request from \" @ %name);\n"
             "   return $refusal;\n"
             "}\n"
             "function GameConnection::onConnect(%this, %name)\n"
             "{\n"
             "   $player[%name] = %this;\n"
             "   echo(\"SERVER joined \" @ %name);\n"
             "}\n"
             "function GameConnection::onDrop(%this, %reason) { echo(\"SERVER dropped with \" @ %reason); }\n"
             "telnetSetParameters(" + std::to_string(telnetPort) + ", \"pw\", \"\");\n"
             "if (setNetPort(" + std::to_string(port) + "))\n"
             "{\n"
             "   allowConnections(true);\n"
             "   echo(\"SERVER ready\");\n"
             "}\n"
             "else\n"
             "   echo(\"SERVER could not open its port\");\n";
   }

   std::string clientScript(U16 port, U16 serverPort, const std::string& name)
   {
      return "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
             "function GameConnection::onConnectionAccepted(%this) { echo(\"CLIENT accepted\"); }\n"
             "function GameConnection::onConnectRequestRejected(%this, %reason) { echo(\"CLIENT rejected with \" @ %reason); }\n"
             "function GameConnection::onConnectRequestTimedOut(%this) { echo(\"CLIENT request timed out\"); }\n"
             "function GameConnection::onConnectionTimedOut(%this) { echo(\"CLIENT timed out\"); }\n"
             "function GameConnection::onConnectionDropped(%this, %reason) { echo(\"CLIENT dropped with \" @ %reason); }\n"
             "function GameConnection::onConnectionError(%this, %error) { echo(\"CLIENT error \" @ %error); }\n"
             "if (setNetPort(" + std::to_string(port) + "))\n"
             "{\n"
             "   %connection = new GameConnection(ServerConnection);\n"
             "   %connection.setConnectArgs(\"" + name + "\");\n"
             "   %connection.connect(\"IP:127.0.0.1:" + std::to_string(serverPort) + "\");\n"
             "}\n"
             "else\n"
             "   echo(\"CLIENT could not open its port\");\n";
   }

   /// An engine in a folder of its own, with the entry script given.
   struct Engine
   {
      TempDirectory folder;
      std::unique_ptr<GameProcess> process;

      explicit Engine(const std::string& script)
      {
         folder.writeFile("main.cs", script);
         process = std::make_unique<GameProcess>(folder.path().string());
      }
      bool waitFor(const std::string& text, int seconds = kJoinSeconds) { return process->waitForOutput(text, seconds); }
      std::string output() const { return process->output(); }
      bool has(const std::string& text) const { return output().find(text) != std::string::npos; }
      /// Asks the engine to quit; answers its exit status.
      int quit()
      {
         process->sendSignal(SIGTERM);
         return process->waitForExit(kStartSeconds);
      }
   };

   /// The server operator's remote console.
   class OperatorConsole
   {
   public:
      explicit OperatorConsole(U16 port) : mClient(port) {}
      bool logIn()
      {
         if (!mClient.isOpen() || !mClient.waitFor("Enter Password:"))
            return false;
         mClient.send("pw\r\n");
         return mClient.waitFor("% ");
      }
      void run(const std::string& line) { mClient.send(line + "\r\n"); }

   private:
      LoopbackClient mClient;
   };

   /// The lines both ends print while a handshake joins, in the order each prints them.
   void expectJoinLines(const Engine& server, const Engine& client, U16 clientSeenPort)
   {
      const std::string clientOutput = client.output();
      size_t at = 0;
      for (const char* line : {"Adding a pending connection", "Sending Connect challenge Request",
                               "Got Connect challenge Response", "Sending Connect Request", "Connection established "})
      {
         const size_t found = clientOutput.find(line, at);
         EXPECT_NE(found, std::string::npos) << "client never printed \"" << line << "\" in order:\n" << clientOutput;
         if (found != std::string::npos)
            at = found;
      }
      EXPECT_TRUE(std::regex_search(clientOutput, std::regex("Connection established [0-9]+"))) << clientOutput;
      const std::string serverOutput = server.output();
      EXPECT_TRUE(server.has("Got Connect challenge Request from IP:127.0.0.1:" + std::to_string(clientSeenPort)))
         << serverOutput;
      EXPECT_TRUE(server.has("Got Connect Request")) << serverOutput;
   }

   /// A player joins and is kicked; then the server fills up and the next player is turned away.
   /// With a proxy each client goes through a proxy of its own (seeded, so each handshake loses the
   /// same datagrams every run); the disconnect, which the protocol sends once, crosses a clean
   /// link.
   void joinKickAndRefuse(double lossRate)
   {
      const U16 serverPort = freeLoopbackDatagramPort();
      const U16 telnetPort = freeLoopbackPort();
      Engine server(serverScript(serverPort, telnetPort));
      ASSERT_TRUE(server.waitFor("SERVER ready", kStartSeconds)) << server.output();
      OperatorConsole console(telnetPort);
      ASSERT_TRUE(console.logIn()) << server.output();

      // Per client: the port the client sends to, and the port the server sees it at.
      std::vector<std::unique_ptr<UdpProxy>> proxies;
      const auto route = [&](U16 clientPort, U32 seed, U16& sendTo, U16& seenAt) {
         if (lossRate <= 0)
         {
            sendTo = serverPort;
            seenAt = clientPort;
            return true;
         }
         UdpProxyOptions options;
         options.serverPort = serverPort;
         options.dropRate = lossRate;
         options.seed = seed;
         options.deadlineMs = 300000;
         proxies.push_back(std::make_unique<UdpProxy>(options));
         if (!proxies.back()->start())
            return false;
         sendTo = seenAt = proxies.back()->clientPort(0);
         return true;
      };

      // The happy join.
      const U16 annPort = freeLoopbackDatagramPort();
      U16 annSendsTo = 0, annSeenAt = 0;
      ASSERT_TRUE(route(annPort, 5, annSendsTo, annSeenAt));
      Engine ann(clientScript(annPort, annSendsTo, "Ann"));
      ASSERT_TRUE(ann.waitFor("CLIENT accepted")) << ann.output() << "\n---- server:\n" << server.output();
      ASSERT_TRUE(server.waitFor("SERVER joined Ann")) << server.output();
      expectJoinLines(server, ann, annSeenAt);
      if (lossRate > 0)
      {
         const UdpProxy::Counts up = proxies.back()->counts(UdpProxy::ToServer);
         const UdpProxy::Counts down = proxies.back()->counts(UdpProxy::ToClient);
         std::printf("lossy join: %llu of %llu datagrams to the server and %llu of %llu to the client dropped\n",
                     (unsigned long long)up.dropped, (unsigned long long)up.received, (unsigned long long)down.dropped,
                     (unsigned long long)down.received);
         EXPECT_GT(up.dropped + down.dropped, 0u) << "the seed lost nothing: the resends went untested";
         proxies.back()->setDropRate(0);
      }

      // The operator kicks Ann.
      console.run("$player[\"Ann\"].delete(\"Kicked\");");
      EXPECT_TRUE(server.waitFor("SERVER dropped with Kicked")) << server.output();
      EXPECT_TRUE(server.has("Issuing Disconnect packet.")) << server.output();
      EXPECT_TRUE(ann.waitFor("CLIENT dropped with Kicked")) << ann.output();
      EXPECT_TRUE(ann.has("Connection with server lost.")) << ann.output();

      // The server is full: Bob is turned away with the script's reason.
      console.run("$refusal = \"Server full\";");
      const U16 bobPort = freeLoopbackDatagramPort();
      U16 bobSendsTo = 0, bobSeenAt = 0;
      ASSERT_TRUE(route(bobPort, 2, bobSendsTo, bobSeenAt));
      Engine bob(clientScript(bobPort, bobSendsTo, "Bob"));
      EXPECT_TRUE(bob.waitFor("CLIENT rejected with Server full")) << bob.output() << "\n---- server:\n"
                                                                     << server.output();
      EXPECT_TRUE(server.has("SERVER request from Bob")) << server.output();
      EXPECT_FALSE(server.has("SERVER joined Bob")) << server.output();
      EXPECT_FALSE(bob.has("CLIENT accepted")) << bob.output();

      EXPECT_EQ(ann.quit(), 0) << ann.output();
      EXPECT_EQ(bob.quit(), 0) << bob.output();
      EXPECT_EQ(server.quit(), 0) << server.output();
   }
}

TEST(HandshakeBetweenEngines, APlayerJoinsIsKickedAndTheNextIsTurnedAway)
{
   joinKickAndRefuse(0);
}

TEST(HandshakeBetweenEngines, ThroughTwentyPercentLossTheResendsStillJoin)
{
   joinKickAndRefuse(0.2);
}

TEST(HandshakeBetweenEngines, AClientKilledAndRestartedOnTheSamePortJoinsAgainAndReplacesItsOldConnection)
{
   // The server names each connection by the run that made it and answers pings with the run's
   // number and how many clients it holds; the client pings once it is in.
   const std::string serverScript =
      "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
      "function GameConnection::onConnectRequest(%this, %address, %name) { return \"\"; }\n"
      "function GameConnection::onConnect(%this, %name) { %this.runName = %name; echo(\"SERVER joined \" @ %name); }\n"
      "function GameConnection::onDrop(%this, %reason) { echo(\"SERVER dropped \" @ %this.runName); }\n"
      "function serverCmdPing(%client, %run)\n"
      "{\n"
      "   echo(\"SERVER ping \" @ %run @ \" from \" @ %client.runName @ \" of \" @ ClientGroup.getCount());\n"
      "   commandToClient(%client, 'Pong', %run);\n"
      "}\n"
      "if (setNetPort($Game::argv[$Game::argc - 1]))\n"
      "{\n"
      "   allowConnections(true);\n"
      "   echo(\"SERVER ready\");\n"
      "}\n";
   const std::string clientScript =
      "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
      "$run = $Game::argv[$Game::argc - 1];\n"
      "function GameConnection::onConnectionAccepted(%this)\n"
      "{\n"
      "   echo(\"CLIENT accepted\");\n"
      "   commandToServer('Ping', $run);\n"
      "}\n"
      "function clientCmdPong(%run) { echo(\"CLIENT pong \" @ %run); }\n"
      "if (setNetPort($Game::argv[$Game::argc - 3]))\n"
      "{\n"
      "   %connection = new GameConnection(ServerConnection);\n"
      "   %connection.setConnectArgs(\"Run\" @ $run);\n"
      "   %connection.connect(\"IP:127.0.0.1:\" @ $Game::argv[$Game::argc - 2]);\n"
      "}\n"
      "else\n"
      "   echo(\"CLIENT could not open its port\");\n";

   const U16 serverPort = freeLoopbackDatagramPort();
   TempDirectory serverFolder;
   serverFolder.writeFile("main.cs", serverScript);
   GameProcess server(serverFolder.path().string(), {std::to_string(serverPort)});
   ASSERT_TRUE(server.waitForOutput("SERVER ready", kStartSeconds)) << server.output();

   const U16 clientPort = freeLoopbackDatagramPort();
   TempDirectory clientFolder;
   clientFolder.writeFile("main.cs", clientScript);
   const auto startClient = [&](int run) {
      return std::make_unique<GameProcess>(clientFolder.path().string(),
                                           std::vector<std::string>{std::to_string(clientPort), std::to_string(serverPort),
                                                                    std::to_string(run)});
   };

   std::unique_ptr<GameProcess> first = startClient(1);
   ASSERT_TRUE(first->waitForOutput("CLIENT pong 1", kJoinSeconds)) << first->output() << "\n---- server:\n"
                                                                    << server.output();
   EXPECT_TRUE(server.waitForOutput("SERVER ping 1 from Run1 of 1", kJoinSeconds)) << server.output();
   // Killed outright: no disconnect reaches the server, which still holds the first run's
   // connection when the second run asks from the same address and port.
   ASSERT_TRUE(first->sendSignal(SIGKILL));
   first->waitForExit(kStartSeconds);
   ASSERT_EQ(first->pid(), -1);

   std::unique_ptr<GameProcess> second = startClient(2);
   EXPECT_TRUE(second->waitForOutput("CLIENT pong 2", kJoinSeconds)) << second->output() << "\n---- server:\n"
                                                                     << server.output();
   EXPECT_TRUE(server.waitForOutput("SERVER ping 2 from Run2 of 1", kJoinSeconds)) << server.output();
   const std::string serverOutput = server.output();
   const size_t dropped = serverOutput.find("SERVER dropped Run1");
   const size_t joined = serverOutput.find("SERVER joined Run2");
   EXPECT_NE(dropped, std::string::npos) << serverOutput;
   EXPECT_NE(joined, std::string::npos) << serverOutput;
   EXPECT_LT(dropped, joined) << serverOutput;

   second->sendSignal(SIGTERM);
   EXPECT_EQ(second->waitForExit(kStartSeconds), 0) << second->output();
   server.sendSignal(SIGTERM);
   EXPECT_EQ(server.waitForExit(kStartSeconds), 0) << server.output();
}

TEST(BanListBetweenEngines, AnExportedListRebuildsItselfInAFreshEngine)
{
   TempDirectory folder;
   // Texts a script passed in: a quote and a semicolon, and one that would quit the engine and
   // announce itself if the file ran it as code.
   folder.writeFile("main.cs",
                    "BanList::add(1, \"IP:10.0.0.1:28000\", -1);\n"
                    "BanList::add(2, \"a\\\"b;c\", 1000);\n"
                    "BanList::add(3, \"x\\\"); echo(\\\"INJECTED\\\"); quit(); (\\\"\", -1);\n"
                    "BanList::addAbsolute(4, \"IP:10.0.0.4:1\", 1);\n"
                    "BanList::export(\"bans.cs\");\n"
                    "echo(\"EXPORTED\");\n"
                    "quit();\n");
   {
      GameProcess writer(folder.path().string());
      ASSERT_TRUE(writer.waitForOutput("EXPORTED", kStartSeconds)) << writer.output();
      EXPECT_EQ(writer.waitForExit(kStartSeconds), 0) << writer.output();
   }
   const std::string exported = TempDirectory::readFile((folder.path() / "bans.cs").string());
   ASSERT_FALSE(exported.empty()) << "no bans.cs in the project folder";
   // One line per ban still in force, in the order they were made; id 4's time had passed.
   const std::regex line("BanList::addAbsolute\\(([0-9]+), \"((?:[^\"\\\\]|\\\\.)*)\", (-?[0-9]+)\\);\r\n");
   std::vector<std::string> ids, addresses, times;
   size_t consumed = 0;
   for (std::sregex_iterator walk(exported.begin(), exported.end(), line), end; walk != end; ++walk)
   {
      EXPECT_EQ(size_t(walk->position()), consumed) << "text between the lines:\n" << exported;
      consumed = size_t(walk->position() + walk->length());
      ids.push_back((*walk)[1]);
      addresses.push_back((*walk)[2]);
      times.push_back((*walk)[3]);
   }
   EXPECT_EQ(consumed, exported.size()) << exported;
   ASSERT_EQ(ids, (std::vector<std::string>{"1", "2", "3"})) << exported;
   EXPECT_EQ(addresses[0], "IP:10.0.0.1:*");
   EXPECT_EQ(addresses[1], "a\\\"b;c");
   EXPECT_EQ(addresses[2], "x\\\"); echo(\\\"INJECTED\\\"); quit(); (\\\"");
   EXPECT_EQ(times[0], "0");
   EXPECT_GT(std::stoll(times[1]), 1000);

   // A fresh engine runs the file, finds the bans, writes the same list again, and keeps running
   // until its own script ends it.
   folder.writeFile("main.cs",
                    "exec(\"bans.cs\");\n"
                    "echo(\"BANNED \" @ BanList::isBanned(1, \"\") @ BanList::isBanned(2, \"\") @ "
                    "BanList::isBanned(3, \"\") @ BanList::isBanned(4, \"\"));\n"
                    "BanList::export(\"again.cs\");\n"
                    "function finish() { echo(\"STILL RUNNING\"); quit(); }\n"
                    "schedule(200, 0, finish);\n");
   GameProcess reader(folder.path().string());
   ASSERT_TRUE(reader.waitForOutput("STILL RUNNING", kStartSeconds)) << reader.output();
   EXPECT_EQ(reader.waitForExit(kStartSeconds), 0) << reader.output();
   const std::string output = reader.output();
   EXPECT_NE(output.find("BANNED 1110"), std::string::npos) << output;
   EXPECT_EQ(output.find("INJECTED"), std::string::npos) << output;
   EXPECT_EQ(TempDirectory::readFile((folder.path() / "again.cs").string()), exported);
}
