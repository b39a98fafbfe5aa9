// SIGINT and SIGTERM end a running game the orderly way: the loop ends, "onExit" runs and the
// process exits with 0, as when the window is closed.

#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
   struct Finished
   {
      int status = -1;
      std::string output;
   };

   /// Starts the game on the given entry script, waits for it to print "ready", sends the signal
   /// and collects everything up to its exit.
   Finished runUntilSignalled(const TempDirectory& dir, int signalNumber)
   {
      Finished result;
      int fds[2];
      if (pipe(fds) != 0)
         return result;
      const std::string project = dir.path().string();
      const pid_t child = fork();
      if (child == 0)
      {
         dup2(fds[1], STDOUT_FILENO);
         close(fds[0]);
         close(fds[1]);
         unsetenv("DISPLAY");
         execl(ZEMORA_EXECUTABLE, ZEMORA_EXECUTABLE, "-project", project.c_str(), "main.cs", (char*)nullptr);
         _exit(127);
      }
      close(fds[1]);
      char buffer[4096];
      bool signalled = false;
      ssize_t got;
      while ((got = read(fds[0], buffer, sizeof(buffer))) > 0)
      {
         result.output.append(buffer, size_t(got));
         if (!signalled && result.output.find("ready\n") != std::string::npos)
         {
            kill(child, signalNumber);
            signalled = true;
         }
      }
      close(fds[0]);
      waitpid(child, &result.status, 0);
      return result;
   }
}

TEST(QuitSignalTest, SignalEndsTheLoopAndOnExitRuns)
{
   TempDirectory dir;
   // The game would run forever: a scheduled call keeps it busy.
   dir.writeFile("main.cs", "function onExit() { echo(\"onExit ran\"); }\n"
                            "function tick() { schedule(10, 0, tick); }\n"
                            "tick();\n"
                            "echo(\"ready\");\n");
   for (int signalNumber : {SIGTERM, SIGINT})
   {
      const Finished finished = runUntilSignalled(dir, signalNumber);
      ASSERT_TRUE(WIFEXITED(finished.status)) << "signal " << signalNumber << ": " << finished.output;
      EXPECT_EQ(WEXITSTATUS(finished.status), 0);
      EXPECT_NE(finished.output.find("onExit ran"), std::string::npos) << finished.output;
   }
}
