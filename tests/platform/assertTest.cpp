#include "platform/platformAssert.h"

#include "support/consoleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
   /// Counts the boxes it is asked to show and answers Retry.
   class RetryingAssert : public PlatformAssert
   {
   public:
      int boxes = 0;
      bool displayMessageBox(const char*, const char*, bool retry) override
      {
         boxes++;
         return retry;
      }
      bool isProcessing() const { return processing; }
   };

   int countOf(const std::string& text, const std::string& what)
   {
      int n = 0;
      for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
         n++;
      return n;
   }
}

TEST(PlatformAssert, WithoutHandlerPrintsFramedTextToStdout)
{
   PlatformAssert::destroy();
   testing::internal::CaptureStdout();
   const bool breakRequested = PlatformAssert::report(PlatformAssert::Fatal, "file.cpp", 12, "it broke");
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFatal: (file.cpp @ 12) it broke\n");
   EXPECT_TRUE(breakRequested);
   EXPECT_FALSE(PlatformAssert::isReporting());
}

TEST(PlatformAssert, WarningPrintsAtWarningLevelWithoutABox)
{
   startConsoleForTests();
   RetryingAssert* handler = new RetryingAssert;
   PlatformAssert::destroy();
   PlatformAssert::create(handler);
   {
      ConsoleCapture capture;
      AssertWarn(1 + 1 == 3, "arithmetic is off");
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_EQ(capture.lines()[0].level, U32(ConsoleLogEntry::Warning));
      EXPECT_THAT(capture.lines()[0].text, testing::MatchesRegex("Warning: \\(.*assertTest.cpp @ [0-9]+\\) arithmetic is off"));
   }
   EXPECT_EQ(handler->boxes, 0);
   EXPECT_FALSE(PlatformAssert::isReporting());
   PlatformAssert::destroy();
}

TEST(PlatformAssert, DebuggerQuestionIsAskedOncePerRun)
{
   startConsoleForTests();
   RetryingAssert* handler = new RetryingAssert;
   PlatformAssert::destroy();
   PlatformAssert::create(handler);
   PlatformAssert::resetDebuggerQuestion();
   ConsoleCapture capture; // keeps the error lines out of the test output
   testing::internal::CaptureStderr();
   // Retry keeps the process alive; the question takes its default (no) in tests, and the break
   // that follows does nothing without a debugger attached.
   AssertFatal(false, "first");
   AssertFatal(false, "second");
   const std::string err = testing::internal::GetCapturedStderr();
   EXPECT_EQ(handler->boxes, 2);
   EXPECT_EQ(countOf(err, "Use debugger?"), 1) << err;
   EXPECT_FALSE(handler->isProcessing());
   ASSERT_FALSE(capture.lines().empty());
   EXPECT_THAT(capture.lines()[0].text, testing::MatchesRegex("Fatal: \\(.*assertTest.cpp @ [0-9]+\\) first"));
   EXPECT_EQ(capture.lines()[0].level, U32(ConsoleLogEntry::Error));
   PlatformAssert::destroy();
}

TEST(PlatformAssert, WarningWithoutConsoleStillEndsHandling)
{
   // Handled before the console is active: it must not leave the processing flag set, or event
   // dispatch (which pauses while an assertion is reported) would stay stopped.
   EXPECT_EXIT(
      {
         RetryingAssert* handler = new RetryingAssert;
         PlatformAssert::create(handler);
         Con::shutdown();
         const bool result = PlatformAssert::report(PlatformAssert::Warning, "f.cpp", 1, "w");
         std::_Exit(result && !PlatformAssert::isReporting() && handler->boxes == 0 ? 7 : 8);
      },
      testing::ExitedWithCode(7), "");
}

TEST(PlatformAssert, FatalEndsTheProcess)
{
   struct Case
   {
      const char* name;
      bool disableAsserts;
      bool boxShown;
   };
   const Case cases[] = {
      {"box answered Cancel", false, true},
      {"asserts disabled: no box", true, false},
   };
   // With no one to click, a box's title and text go to stderr on two lines.
   const std::string boxText = ")\nfatal in a subprocess";
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      EXPECT_EXIT(
         {
            startConsoleForTests();
            Con::setBoolVariable("$FP::DisableAsserts", c.disableAsserts);
            PlatformAssert::create();
            AssertFatal(false, "fatal in a subprocess");
         },
         testing::ExitedWithCode(1),
         c.boxShown ? testing::Matcher<const std::string&>(testing::HasSubstr(boxText))
                    : testing::Matcher<const std::string&>(testing::Not(testing::HasSubstr(boxText))));
   }
}

TEST(PlatformAssert, KindNames)
{
   EXPECT_STREQ(PlatformAssert::typeName(PlatformAssert::Unknown), "Unknown");
   EXPECT_STREQ(PlatformAssert::typeName(PlatformAssert::Fatal_ISV), "Fatal-ISV");
   EXPECT_STREQ(PlatformAssert::typeName(PlatformAssert::Fatal), "Fatal");
   EXPECT_STREQ(PlatformAssert::typeName(PlatformAssert::Warning), "Warning");
   Platform::debugBreak(); // no debugger attached: nothing happens
}
