// The self-test runner: which registered tests a prefix selects and in what order, the summary it
// prints, its result, and the current directory the tests see. The tests it runs here are the
// sample tests this program registers (names under "RunnerSample/").

#include "util/unitTest.h"
#include "platform/platformFile.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
   struct SinglePass : UnitTesting::UnitTest
   {
      void run() override { test(true, "never shown"); }
   };
   struct FailingOne : UnitTesting::UnitTest
   {
      void run() override
      {
         test(true, "never shown");
         test(false, "first broken");
      }
   };
   struct FailingTwo : UnitTesting::UnitTest
   {
      void run() override { fail("second broken"); }
   };
   struct Warning : UnitTesting::UnitTest
   {
      void run() override
      {
         test(true, "never shown");
         mWarningCount++;
      }
   };
   struct FailureAndWarnings : UnitTesting::UnitTest
   {
      void run() override
      {
         test(true, "never shown");
         test(true, "never shown");
         test(false, "mixed broken");
         mWarningCount += 2;
      }
   };

   /// The current directory each directory test found, in the order they ran.
   std::vector<std::string> gDirectoriesSeen;
   struct DirectoryLeaver : UnitTesting::UnitTest
   {
      void run() override
      {
         gDirectoriesSeen.push_back(Platform::getCurrentDirectory());
         // Tests may move about; the next one still starts in the game's folder.
         Platform::setCurrentDirectory("/");
      }
   };

   // Registered in this order, listed newest first.
   UnitTesting::TestRegistration<SinglePass> gSinglePass("RunnerSample/Single/Pass");
   UnitTesting::TestRegistration<FailingOne> gFailingOne("RunnerSample/Failing/One");
   UnitTesting::TestRegistration<FailingTwo> gFailingTwo("RunnerSample/Failing/Two");
   UnitTesting::TestRegistration<Warning> gWarning("RunnerSample/Warning");
   UnitTesting::TestRegistration<FailureAndWarnings> gMixed("RunnerSample/Mixed");
   UnitTesting::TestRegistration<DirectoryLeaver> gDirectoryA("RunnerSample/Directory/A");
   UnitTesting::TestRegistration<DirectoryLeaver> gDirectoryB("RunnerSample/Directory/B");

   /// The runner's own lines and the failure lines, in order.
   std::vector<std::string> runnerLines(const ConsoleCapture& capture)
   {
      std::vector<std::string> lines;
      for (const std::string& text : capture.texts())
         if (text.rfind("--", 0) == 0 || text.rfind("**", 0) == 0)
            lines.push_back(text);
      return lines;
   }

   struct SummaryCase
   {
      const char* prefix;
      std::vector<std::string> lines;
      bool result;
      UnitTesting::TestRun tally;
   };

   class UnitTestRunnerTest : public GameTreeTest
   {
   };

   TEST_F(UnitTestRunnerTest, SummaryAndResultFollowTheCounts)
   {
      const SummaryCase cases[] = {
         {"RunnerSample/Single",
          {"-- Running RunnerSample/Single tests", "-- Testing: RunnerSample/Single/Pass", "-- 1 test run (with 1 sub-test)",
           "-- No reported failures"},
          true,
          {1, 1, 0, 0}},
         // The prefix matches without case; the newest registration runs first.
         {"runnersample/FAILING",
          {"-- Running runnersample/FAILING tests", "-- Testing: RunnerSample/Failing/Two", "** Failed: second broken",
           "-- Testing: RunnerSample/Failing/One", "** Failed: first broken", "-- 2 tests run (with 2 sub-tests)",
           "** 2 reported failures"},
          false,
          {2, 2, 2, 0}},
         {"RunnerSample/Warning",
          {"-- Running RunnerSample/Warning tests", "-- Testing: RunnerSample/Warning", "-- 1 test run (with 1 sub-test)",
           "** 1 reported warning"},
          true,
          {1, 1, 0, 1}},
         // Failures are reported in place of warnings.
         {"RunnerSample/Mixed",
          {"-- Running RunnerSample/Mixed tests", "-- Testing: RunnerSample/Mixed", "** Failed: mixed broken",
           "-- 1 test run (with 3 sub-tests)", "** 1 reported failure"},
          false,
          {1, 3, 1, 2}},
         // Nothing ran: no verdict line at all.
         {"RunnerSample/Nothing", {"-- Running RunnerSample/Nothing tests", "-- 0 tests run (with 0 sub-tests)"}, true, {}},
      };
      for (const SummaryCase& expected : cases)
      {
         SCOPED_TRACE(expected.prefix);
         ConsoleCapture capture;
         UnitTesting::TestRun tally;
         EXPECT_EQ(UnitTesting::runMatching(expected.prefix, &tally), expected.result);
         EXPECT_EQ(runnerLines(capture), expected.lines);
         EXPECT_EQ(tally.testsRun, expected.tally.testsRun);
         EXPECT_EQ(tally.subTests, expected.tally.subTests);
         EXPECT_EQ(tally.failures, expected.tally.failures);
         EXPECT_EQ(tally.warnings, expected.tally.warnings);
      }
   }

   TEST_F(UnitTestRunnerTest, ScriptFunctionAnswersWhetherNothingFailed)
   {
      ConsoleCapture capture;
      EXPECT_EQ(callScriptFunction({"unitTest_runTests", "RunnerSample/Single"}), "1");
      EXPECT_EQ(callScriptFunction({"unitTest_runTests", "RunnerSample/Failing"}), "0");
      EXPECT_TRUE(capture.contains("-- Running RunnerSample/Single tests"));
   }

   TEST_F(UnitTestRunnerTest, EachTestStartsInTheMainScriptDirectoryAndTheRunRestoresTheCurrentOne)
   {
      std::filesystem::create_directories(dir.path() / "elsewhere");
      const std::string elsewhere = dir / "elsewhere";
      ASSERT_TRUE(Platform::setCurrentDirectory(elsewhere.c_str()));
      gDirectoriesSeen.clear();

      ConsoleCapture capture;
      EXPECT_TRUE(UnitTesting::runMatching("RunnerSample/Directory"));

      const std::string main = Platform::getMainScriptDir();
      EXPECT_EQ(gDirectoriesSeen, (std::vector<std::string>{main, main}));
      EXPECT_EQ(std::string(Platform::getCurrentDirectory()), elsewhere);
   }
}
