// The console window's line editor, fed the bytes a terminal sends, and the plain-line mode for
// pipes. The terminal itself (raw mode, restoring it) is exercised in consoleTerminalTest.cpp.

#include "platformSDL/terminalConsole.h"

#include "support/loopbackClient.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
   std::string sOutput;

   void captureOutput(const char* text, U32 length)
   {
      sOutput.append(text, length);
   }

   class ConsoleWindowTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         sOutput.clear();
         WinConsole::setOutputSink(&captureOutput);
         WinConsole::create();
         console = WindowsConsole;
         console->setLineEditing(true);
      }
      void TearDown() override
      {
         WinConsole::destroy();
         WinConsole::setOutputSink(nullptr);
      }

      void type(const std::string& bytes) { console->feedInput(bytes.data(), U32(bytes.size())); }

      std::vector<std::string> postedLines() const
      {
         std::vector<std::string> lines;
         for (const ConsoleEvent& event : game.eventsOf<ConsoleEvent>(ConsoleEventType))
         {
            EXPECT_EQ(event.size, std::strlen(event.data) + 5) << event.data;
            lines.push_back(event.data);
         }
         return lines;
      }

      RecordingGame game;
      WinConsole* console = nullptr;
   };
}

TEST_F(ConsoleWindowTest, ReturnPostsTheLineAsAConsoleEventOfLengthPlusFive)
{
   type("echo(1);\r");
   type("x\r\n"); // a terminal sending both for one key gives one line
   type("\n");    // an empty line is still a line
   const std::vector<std::string> expected = { "echo(1);", "x", "" };
   EXPECT_EQ(postedLines(), expected);
}

TEST_F(ConsoleWindowTest, HistoryStepsBackAndForward)
{
   type("\x1b[A"); // nothing typed yet: up changes nothing
   EXPECT_EQ(sOutput, "");
   type("one\rtwo\rthree\r");
   sOutput.clear();
   type("\x1b[A\x1b[A");
   type("\r");
   type("\x1bOA"); // the application-mode form of the arrow
   type("\r");
   const std::vector<std::string> posted = postedLines();
   ASSERT_EQ(posted.size(), 5u);
   EXPECT_EQ(posted[3], "two");
   EXPECT_EQ(posted[4], "two"); // the line just entered went into the history too
}

TEST_F(ConsoleWindowTest, ArrowSplitAcrossReadsStillCounts)
{
   type("first\rsecond\r");
   type("\x1b");
   type("[");
   type("A\r");
   ASSERT_EQ(postedLines().size(), 3u);
   EXPECT_EQ(postedLines()[2], "second");
}

TEST_F(ConsoleWindowTest, BackspaceRemovesWholeCharacters)
{
   type("ab\xc3\xa9"); // a, b, e with an acute accent (two bytes)
   type("\x7f\x7f");
   type("c\r");
   EXPECT_EQ(postedLines(), std::vector<std::string>{ "ac" });
   type("\b\b\r"); // nothing left to erase on a fresh line
   EXPECT_EQ(postedLines().back(), "");
}

TEST_F(ConsoleWindowTest, LineHoldsAtMost511BytesAndTabStaysInside)
{
   type(std::string(600, 'q') + "\r");
   ASSERT_EQ(postedLines().size(), 1u);
   EXPECT_EQ(postedLines()[0], std::string(511, 'q'));

   // A name completed near the end of a full line is cut to the room left, never past it.
   runScript("function zzCompletionTargetWithALongName() {}");
   type(std::string(500, ' ') + "zzCompl\t\r");
   const std::string completed = postedLines().back();
   EXPECT_EQ(completed.size(), 511u);
   EXPECT_EQ(completed.substr(500), std::string("zzCompletionTargetWithALongName").substr(0, 11));
}

TEST_F(ConsoleWindowTest, TabCompletesAFunctionName)
{
   runScript("function zqxUniqueCompletion() {}");
   type("zqxUni\t");
   EXPECT_NE(sOutput.find("zqxUniqueCompletion"), std::string::npos);
   type("();\r");
   EXPECT_EQ(postedLines().back(), "zqxUniqueCompletion();");
}

TEST_F(ConsoleWindowTest, PrintedLineGoesAboveThePromptAndTheTypedTextIsRedrawn)
{
   console->enable(true);
   console->setLineEditing(true); // the test's output is no terminal
   type("partial");
   sOutput.clear();
   Con::print("from the game");
   EXPECT_EQ(sOutput, "\r\x1b[Kfrom the game\n% partial");
   console->enable(false);
}

TEST_F(ConsoleWindowTest, LinesPrintedFromOtherThreadsNeverCutARedraw)
{
   console->enable(true);
   console->setLineEditing(true);
   std::thread printer([] {
      for (int i = 0; i < 200; i++)
         Con::print("background %d", i);
   });
   for (int i = 0; i < 200; i++)
      type("k\x7f");
   printer.join();
   // Every printed line arrives whole, each followed by the prompt.
   size_t count = 0;
   for (size_t at = sOutput.find("\r\x1b[Kbackground "); at != std::string::npos;
        at = sOutput.find("\r\x1b[Kbackground ", at + 1))
   {
      const size_t end = sOutput.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(sOutput.compare(end + 1, 2, "% "), 0);
      count++;
   }
   EXPECT_EQ(count, 200u);
   console->enable(false);
}

TEST_F(ConsoleWindowTest, PlainInputPostsWholeLines)
{
   console->setLineEditing(false);
   type("echo(\"a\");\r\nsecond li");
   EXPECT_EQ(postedLines(), std::vector<std::string>{ "echo(\"a\");" });
   type("ne\n" + std::string(700, 'z') + "\n");
   const std::vector<std::string> expected = { "echo(\"a\");", "second line", std::string(511, 'z') };
   EXPECT_EQ(postedLines(), expected);
   EXPECT_EQ(sOutput, ""); // no echo and no prompt on a pipe
}
