// Starting programs from script: the result, the completion callback on the main thread, the
// arguments as the splitter makes them (never through a shell), and stopping the waiters.

#include "platform/platformProcess.h"

#include "sim/simManager.h"
#include "support/gameTreeSupport.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace
{
   // A started program's end reaches the script as a call to onExecuteDone, which counts in
   // $doneCount. The tests must keep advancing the simulation for that call to arrive, which
   // waitForDone does. SetUp resets the count, so each test waits for its first callback.
   class ShellExecuteTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         runScript("$done = \"\"; $doneCount = 0;"
                   "function onExecuteDone(%ended) { $done = %ended; $doneCount++; }");
      }

      /// Advances the simulation until onExecuteDone ran or the time runs out (waitUntil). A short
      /// time only serves a check that nothing comes.
      bool waitForDone(std::chrono::milliseconds deadline = TestSupport::kWaitDeadline)
      {
         // Each try advances the simulation by 10 ms before looking at the count. The count is not
         // reset here, so a wait after a callback has already run succeeds at once.
         return waitUntil(
            []
            {
               Sim::advanceTime(10);
               return Con::getIntVariable("$doneCount") > 0;
            },
            deadline, std::chrono::milliseconds(10));
      }

      // The file needs its execute permission set before it can be started as a program. Returns
      // the full path.
      std::string writeExecutable(const std::string& name, const std::string& text)
      {
         dir.writeFile(name, text);
         chmod((dir / name).c_str(), 0755);
         return dir / name;
      }
   };
}

TEST_F(ShellExecuteTest, FinishedProgramCallsOnExecuteDoneOnce)
{
   EXPECT_EQ(callScriptFunction({ "shellExecute", "/bin/true" }), "1");
   ASSERT_TRUE(waitForDone());
   EXPECT_EQ(Con::getVariable("$done"), std::string("1"));
   // A further 300 ms of simulated time gives a second callback the chance to show up. waitForDone
   // would not do, as the count is already 1.
   for (int i = 0; i < 30; i++)
      Sim::advanceTime(10);
   EXPECT_EQ(Con::getIntVariable("$doneCount"), 1);
}

TEST_F(ShellExecuteTest, MissingProgramFailsWithoutCallback)
{
   EXPECT_EQ(callScriptFunction({ "shellExecute", dir / "no-such-program" }), "0");
   // The program exists here, so the failure comes from the working directory alone.
   EXPECT_EQ(callScriptFunction({ "shellExecute", "/bin/true", "", dir / "no-such-directory" }), "0");
   // One wait covers both failed starts: neither may call back.
   EXPECT_FALSE(waitForDone(std::chrono::milliseconds(400)));
}

TEST_F(ShellExecuteTest, ArgumentsArriveAsSplitAndNothingReachesAShell)
{
   // Each argument is written in brackets on its own line, so an empty one and the exact split
   // points stay visible. The last line is the directory the program ran in.
   const std::string recorder = writeExecutable(
      "record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\npwd >> args.txt\n");
   // Must exist before the call, since a missing working directory makes the start fail.
   std::filesystem::create_directory(dir.path() / "work");
   // Relative to the current directory, as scripts name their files.
   const std::string args = "plain \"two words\" a;b $(touch pwned) `touch pwned2` \"\" last";
   EXPECT_EQ(callScriptFunction({ "shellExecute", "record.sh", args, "work" }), "1");
   ASSERT_TRUE(waitForDone());
   // Quotes group words and are dropped, and "" survives as an empty argument. Everything else
   // splits at spaces only, so $(touch pwned) arrives as two plain pieces. The path is made
   // canonical so that links in it do not upset the comparison.
   EXPECT_EQ(TempDirectory::readFile(dir / "work/args.txt"),
             "[plain]\n[two words]\n[a;b]\n[$(touch]\n[pwned)]\n[`touch]\n[pwned2`]\n[]\n[last]\n" +
                std::filesystem::canonical(dir.path() / "work").string() + "\n");
   // The program runs in work, so a shell that ran the touch commands would have left the files
   // there.
   EXPECT_FALSE(std::filesystem::exists(dir.path() / "work/pwned"));
   EXPECT_FALSE(std::filesystem::exists(dir.path() / "work/pwned2"));
}

TEST_F(ShellExecuteTest, StoppingWaitersAtShutdownIsPromptAndPostsNothing)
{
   // Five seconds is far longer than the test needs, so the program is still running when the
   // waiters are stopped.
   EXPECT_EQ(callScriptFunction({ "shellExecute", "/bin/sleep", "5" }), "1");
   const auto start = std::chrono::steady_clock::now();
   Platform::stopProgramWaiters();
   // Less than a second shows that stopping does not wait for the program to finish.
   EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
   EXPECT_FALSE(waitForDone(std::chrono::milliseconds(400)));
}
