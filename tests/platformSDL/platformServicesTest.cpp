// The platform's questions to the player and its forced exit: with no one to ask, a question takes
// its safe answer and prints itself on stderr; a forced shutdown ends the process with its code
// at once, running nothing else.

#include "platform/platformMessageBox.h"
#include "platform/platformProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

TEST(PlatformQuestions, WithNoOneToAskEachTakesItsSafeAnswerAndPrintsItself)
{
   struct Case
   {
      const char* title;
      bool (*ask)(const char*, const char*);
      bool answer;
   };
   const Case cases[] = {
      {"OK or Cancel", &Platform::askOkCancel, true},
      // Retrying cannot change anything while no one is there: Cancel ends a retry loop.
      {"Retry or Cancel", &Platform::askRetryCancel, false},
   };
   setenv("ZEMORA_AUTO_ANSWER", "1", 1);
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(entry.title);
      testing::internal::CaptureStderr();
      const bool answer = entry.ask(entry.title, "Shall we go on?");
      const std::string printed = testing::internal::GetCapturedStderr();
      EXPECT_EQ(answer, entry.answer);
      EXPECT_NE(printed.find(entry.title), std::string::npos) << printed;
      EXPECT_NE(printed.find("Shall we go on?"), std::string::npos) << printed;
   }
   // Null texts are asked as empty ones.
   EXPECT_TRUE(Platform::askOkCancel(nullptr, nullptr));
   EXPECT_FALSE(Platform::askRetryCancel(nullptr, nullptr));
}

namespace
{
   void reportExitHandler()
   {
      std::fputs("an exit handler ran\n", stderr);
   }
}

TEST(PlatformForceShutdown, EndsWithTheCodeKeepingWhatWasPrintedAndRunningNothingElse)
{
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   EXPECT_EXIT(
      {
         std::atexit(&reportExitHandler);
         // Buffered, not yet written: the shutdown flushes it.
         std::setvbuf(stderr, nullptr, _IOFBF, 4096);
         std::fputs("last words", stderr);
         Platform::forceShutdown(3);
      },
      testing::ExitedWithCode(3), testing::AllOf(testing::HasSubstr("last words"),
                                                 testing::Not(testing::HasSubstr("an exit handler ran"))));
}
