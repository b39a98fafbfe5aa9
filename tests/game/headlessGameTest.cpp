// Games as a player (or a server's operator) starts them, without a window: an entry script that
// does not compile ends the engine with a message and a failing exit code instead of leaving it
// running with nothing to do, and a game that runs without a canvas on purpose (a dedicated
// server) sleeps between its time steps instead of spinning a processor, yet answers what
// arrives on its sockets at once.
//
// What it costs besides its own process (child engines): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

TEST(HeadlessGame, AnEntryScriptThatDoesNotCompileEndsTheEngineWithAFailingCode)
{
   struct Case
   {
      const char* what;
      const char* script;
   };
   const Case cases[] = {
      {"a broken declaration before quit", "echo(\"ran\" @ \" before the error\");\nfunction broken( {\nquit();\n"},
      {"an unclosed string", "echo(\"ran\" @ \" before the error\");\n$text = \"never closed;\nquit();\n"},
   };
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(entry.what);
      TempDirectory dir;
      dir.writeFile("main.cs", entry.script);
      GameProcess game(dir.path().string());
      ASSERT_TRUE(game.started());
      const int code = game.waitForExit(60);
      const std::string output = game.output();
      EXPECT_NE(code, -1) << "the engine did not end:\n" << output;
      EXPECT_NE(code, 0) << output;
      EXPECT_NE(output.find("main.cs could not be compiled"), std::string::npos) << output;
      // Nothing of a script that cannot be read whole runs (the error report quotes its text, so
      // the marker is only whole when it is printed).
      EXPECT_EQ(output.find("ran before the error"), std::string::npos) << output;
   }
}

namespace
{
   /// The processor time the process has used so far (all its threads), in seconds; < 0 when it
   /// cannot be read.
   double processorSeconds(pid_t pid)
   {
      std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The command name may hold blanks: fields are counted after its closing parenthesis.
      const size_t close = text.rfind(')');
      if (close == std::string::npos)
         return -1;
      std::istringstream fields(text.substr(close + 2));
      std::string field;
      unsigned long long userTicks = 0, systemTicks = 0;
      for (int index = 3; fields >> field; ++index)
      {
         if (index == 14)
            userTicks = std::stoull(field);
         else if (index == 15)
         {
            systemTicks = std::stoull(field);
            return double(userTicks + systemTicks) / double(sysconf(_SC_CLK_TCK));
         }
      }
      return -1;
   }

   /// Waits until the game's share of a processor, over at least four seconds, has fallen below
   /// a fifth: all of it for a loop that spins, next to nothing for one that sleeps. A loaded
   /// machine that delays the game's first sleeps only lengthens the wait; a spinning loop never
   /// gets there. Reports the share and the span it was measured over.
   bool settlesIdle(pid_t pid, double& share, double& wall)
   {
      const double before = processorSeconds(pid);
      if (before < 0.0)
         return false;
      const auto start = std::chrono::steady_clock::now();
      share = 1.0;
      wall = 0.0;
      return waitUntil(
         [&]
         {
            const double now = processorSeconds(pid);
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (now < 0.0 || wall < 4.0)
               return false;
            share = (now - before) / wall;
            return share < 0.2;
         },
         std::chrono::seconds(4) + TestSupport::kWaitDeadline, std::chrono::milliseconds(100));
   }
}

TEST(HeadlessGame, AGameWithoutACanvasSleepsBetweenItsSteps)
{
   TempDirectory dir;
   // A dedicated server's shape: no canvas, a repeating scheduled task, nothing else to do.
   dir.writeFile("main.cs", "$beats = 0;\n"
                            "function heartbeat() { $beats++; schedule(100, 0, heartbeat); }\n"
                            "heartbeat();\n"
                            "function onExit() { echo(\"beats: \" @ $beats); }\n"
                            "echo(\"server is up\");\n");
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   ASSERT_TRUE(game.waitForOutput("server is up", 60)) << game.output();

   double share = 1.0, wall = 0.0;
   const bool idle = settlesIdle(game.pid(), share, wall);
   std::printf("idle processor share of a game without a canvas: %.2f%% over %.1f s\n", share * 100.0, wall);
   RecordProperty("idleProcessorPercent", std::to_string(share * 100.0));
   EXPECT_TRUE(idle) << "share " << share << " over " << wall << " s";

   // It still does its work, and quits in order when asked to.
   ASSERT_TRUE(game.sendSignal(SIGTERM));
   EXPECT_EQ(game.waitForExit(60), 0) << game.output();
   const std::string output = game.output();
   const size_t beats = output.find("beats: ");
   ASSERT_NE(beats, std::string::npos) << output;
   EXPECT_GE(std::stoi(output.substr(beats + 7)), 20) << output;
}

TEST(HeadlessGame, AGameWithoutACanvasAnswersItsRemoteConsoleAtOnce)
{
   const U16 port = freeLoopbackPort();
   TempDirectory dir;
   // Nothing scheduled and nothing ticking: only what arrives on the console's socket wakes it.
   dir.writeFile("main.cs", "telnetSetParameters(" + std::to_string(port) +
                               ", \"pw\", \"\");\n"
                               "echo(\"console is up\");\n");
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   ASSERT_TRUE(game.waitForOutput("console is up", 60)) << game.output();

   LoopbackClient client(port);
   ASSERT_TRUE(client.isOpen());
   ASSERT_TRUE(client.waitFor("Enter Password:")) << game.output();
   client.send("pw\r\n");
   ASSERT_TRUE(client.waitFor("% ")) << game.output();

   // Each command's answer is its own output, which the console sends to the client once the
   // line has run. A loop that slept until its next scheduled event would answer in seconds, or
   // never; one that sleeps a tick at a time within 64 ms; one woken by the socket within a few.
   // The median of several round trips keeps one stall of a loaded machine from deciding.
   std::vector<double> roundTrips;
   for (int i = 0; i < 9; ++i)
   {
      const std::string answer = "answer" + std::to_string(i);
      const auto sent = std::chrono::steady_clock::now();
      // The typed line comes back as it is typed, so it must not hold the answer itself.
      client.send("echo(\"answer\" @ \"" + std::to_string(i) + "\");\r\n");
      ASSERT_TRUE(client.waitFor(answer)) << game.output();
      roundTrips.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
   }
   std::sort(roundTrips.begin(), roundTrips.end());
   const double median = roundTrips[roundTrips.size() / 2];
   std::printf("remote console round trips of a game without a canvas: median %.1f ms, slowest %.1f ms\n", median,
               roundTrips.back());
   RecordProperty("medianRoundTripMs", std::to_string(median));
   EXPECT_LT(median, 100.0);

   // Watching the listener and a logged-in client does not keep it awake.
   double share = 1.0, wall = 0.0;
   EXPECT_TRUE(settlesIdle(game.pid(), share, wall)) << "share " << share << " over " << wall << " s";

   ASSERT_TRUE(game.sendSignal(SIGTERM));
   EXPECT_EQ(game.waitForExit(60), 0) << game.output();
}
