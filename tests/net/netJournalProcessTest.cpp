// Journals of games that talk over the network, recorded and played back by the zemora program as
// a player records them: a script's TCP sends from "onConnected" and "onLine", the same sends from
// a schedule, an HTTP get (whose request goes out when the connection stands) and a client that
// asks again from "onConnectRequestRejected". What handling an event writes into the journal (a
// send's result, an attempt's connect sequence) must come back at the same point of the playback,
// or the played game reads part of another record as the value and parts from the recorded one.
// The servers run on 127.0.0.1 and are gone before the playback, which needs no network.
//
// What it costs besides its own process (child engines and a Python server): ctest counts it as
// two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"
#include "tcpTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace TcpTestSupport;

namespace
{
   /// Generous, for engines started on a loaded machine; every wait ends as soon as it is met.
   constexpr int kRunSeconds = 90;

   /// A stream server: a request starting "GET " gets a two-line HTTP body and the close; any
   /// other connection gets "echo <line>" back for every line it sends.
   const char* const LineServerProgram = R"(
import socket, threading
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
def serve(client):
    pending = b""
    while True:
        data = client.recv(4096)
        if not data:
            break
        pending += data
        if b"\n" not in pending:
            continue
        if pending.startswith(b"GET "):
            if b"\r\n\r\n" not in pending:
                continue
            body = b"first\nsecond\n"
            client.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
            break
        *lines, pending = pending.split(b"\n")
        for line in lines:
            client.sendall(b"echo " + line + b"\n")
    client.close()
while True:
    client, _ = server.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
)";

   /// A game server that turns every player away.
   const char* const RefusingServerScript = "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
                                            "function GameConnection::onConnectRequest(%this, %address, %name)\n"
                                            "{\n"
                                            "   return \"Server full\";\n"
                                            "}\n"
                                            "if (setNetPort($Game::argv[$Game::argc - 1]))\n"
                                            "{\n"
                                            "   allowConnections(true);\n"
                                            "   echo(\"SERVER ready\");\n"
                                            "}\n";

   /// What every game script starts with: the journal recorded or played by the last argument
   /// (played with the break flag, so that a playback that stops early ends the game too), and
   /// report(what), the lines the test compares.
   const char* const Prelude = "$Pref::Net::BindAddress = \"127.0.0.1\";\n"
                               "if ($Game::argv[$Game::argc - 1] $= \"record\")\n"
                               "   saveJournal(\"run.jrn\");\n"
                               "else\n"
                               "   playJournal(\"run.jrn\", true);\n"
                               "function report(%what) { echo(\"GAME \" @ %what); }\n"
                               "function say(%tcp, %what) { report(\"send \" @ %what); %tcp.send(%what @ \"\\n\"); }\n";

   /// A conversation of three lines, each sent once the previous one came back.
   const char* const Conversation = "function Talk::onLine(%this, %line)\n"
                                    "{\n"
                                    "   report(\"line \" @ %line);\n"
                                    "   if (%line $= \"echo one\") answer(%this, \"two\");\n"
                                    "   else if (%line $= \"echo two\") answer(%this, \"three\");\n"
                                    "   else { %this.disconnect(); report(\"done\"); quit(); }\n"
                                    "}\n"
                                    "function Talk::onConnected(%this) { report(\"connected\"); answer(%this, \"one\"); }\n"
                                    "new TCPObject(Talk);\n"
                                    "Talk.connect(\"127.0.0.1:\" @ $port);\n";

   const std::vector<std::string> ConversationLines = {"connected", "send one",   "line echo one",   "send two",
                                                       "line echo two", "send three", "line echo three", "done"};

   enum class Server
   {
      Lines,
      RefusingGame,
   };

   struct Case
   {
      const char* name;
      Server server;
      std::string script;  ///< after the prelude and "$port = <the server's port>;"
      std::vector<std::string> reports;  ///< the recorded run's report lines, in order
   };

   /// The "GAME ..." lines of an engine's output, without the prefix.
   std::vector<std::string> reports(const std::string& output)
   {
      std::vector<std::string> found;
      std::istringstream lines(output);
      for (std::string line; std::getline(lines, line);)
         if (line.rfind("GAME ", 0) == 0)
            found.push_back(line.substr(5));
      return found;
   }

   /// Runs the game in folder to its end with the journal mode given; answers its output.
   std::string runGame(const TempDirectory& folder, const char* mode, int& exitCode)
   {
      GameProcess game(folder.path().string(), {mode});
      exitCode = game.waitForExit(kRunSeconds);
      return game.output();
   }
}

TEST(NetJournalBetweenProcesses, APlayedJournalRepeatsWhatNetworkCallbacksDid)
{
   const Case cases[] = {
      {"sends from onConnected and onLine", Server::Lines,
       std::string("function answer(%tcp, %what) { say(%tcp, %what); }\n") + Conversation, ConversationLines},
      {"sends from a schedule", Server::Lines,
       std::string("function answer(%tcp, %what) { schedule(20, 0, say, %tcp, %what); }\n") + Conversation,
       ConversationLines},
      {"an HTTP get", Server::Lines,
       "function Page::onLine(%this, %line) { report(\"body \" @ %line); }\n"
       "function Page::onDisconnect(%this) { report(\"done\"); quit(); }\n"
       "new HTTPObject(Page);\n"
       "Page.get(\"127.0.0.1:\" @ $port, \"/news.txt\", \"lang=en\");\n",
       {"body first", "body second", "done"}},
      {"a client asking again once turned away", Server::RefusingGame,
       "function join()\n"
       "{\n"
       "   $joins++;\n"
       "   report(\"joining \" @ $joins);\n"
       "   %connection = new GameConnection();\n"
       "   %connection.setConnectArgs(\"Ann\");\n"
       "   %connection.connect(\"IP:127.0.0.1:\" @ $port);\n"
       "}\n"
       "function GameConnection::onConnectRequestRejected(%this, %reason)\n"
       "{\n"
       "   report(\"rejected with \" @ %reason);\n"
       "   if ($joins < 3) join(); else { report(\"done\"); quit(); }\n"
       "}\n"
       "if (setNetPort(0)) join(); else report(\"no port\");\n",
       {"joining 1", "rejected with Server full", "joining 2", "rejected with Server full", "joining 3",
        "rejected with Server full", "done"}},
   };

   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      TempDirectory folder;
      std::unique_ptr<BackgroundProgram> lineServer;
      std::unique_ptr<TempDirectory> gameServerFolder;
      std::unique_ptr<GameProcess> gameServer;
      U16 port = 0;
      if (c.server == Server::Lines)
      {
         lineServer = std::make_unique<BackgroundProgram>(std::vector<std::string>{python(), "-c", LineServerProgram});
         ASSERT_TRUE(waitUntil([&] { return !lineServer->outputLines().empty(); })) << "the line server never started";
         port = U16(std::stoi(lineServer->outputLines().front()));
      }
      else
      {
         port = freeLoopbackDatagramPort();
         gameServerFolder = std::make_unique<TempDirectory>();
         gameServerFolder->writeFile("main.cs", RefusingServerScript);
         gameServer = std::make_unique<GameProcess>(gameServerFolder->path().string(),
                                                    std::vector<std::string>{std::to_string(port)});
         ASSERT_TRUE(gameServer->waitForOutput("SERVER ready", kRunSeconds)) << gameServer->output();
      }
      folder.writeFile("main.cs", std::string(Prelude) + "$port = " + std::to_string(port) + ";\n" + c.script);

      int recordedExit = -1;
      const std::string recorded = runGame(folder, "record", recordedExit);
      EXPECT_EQ(recordedExit, 0) << recorded;
      ASSERT_EQ(reports(recorded), c.reports) << recorded;

      // The playback must not lean on the servers.
      lineServer.reset();
      if (gameServer)
      {
         gameServer->sendSignal(SIGTERM);
         EXPECT_EQ(gameServer->waitForExit(kRunSeconds), 0) << gameServer->output();
      }

      int playedExit = -1;
      const std::string played = runGame(folder, "play", playedExit);
      EXPECT_EQ(playedExit, 0) << played;
      EXPECT_EQ(reports(played), c.reports) << played;
      EXPECT_EQ(played.find("playback stopped"), std::string::npos) << played;
      // A sanitizer build's engine reports what it catches, and carries on or stops.
      EXPECT_EQ(played.find("runtime error:"), std::string::npos) << played;
      EXPECT_EQ(played.find("AddressSanitizer"), std::string::npos) << played;
   }
}
