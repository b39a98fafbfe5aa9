// Printing: listeners, the in-memory log, "console.log" and its modes, printing from several
// threads, and the console's own script functions.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
   // Reads the entries only between lockLog and unlockLog and copies each text into a string of
   // its own, so the result can still be compared after the lock is gone.
   std::vector<std::string> logTexts()
   {
      ConsoleLogEntry* entries;
      U32 count;
      Con::lockLog(entries, count);
      std::vector<std::string> out;
      for (U32 i = 0; i < count; i++)
         out.push_back(entries[i].text);
      Con::unlockLog();
      return out;
   }

   // The first element is the function's name, so the count passed on includes it: "cls" alone is
   // a call with a count of 1.
   std::string call(std::vector<const char*> argv)
   {
      return Con::executeFunction(S32(argv.size()), argv.data());
   }
}

class ConsoleOutputTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }

   void SetUp() override
   {
      // "console.log" goes to the working directory: give each test its own.
      char pattern[] = "/tmp/zemora-console-XXXXXX";
      // mkdtemp writes the directory's real name over the X characters, so the pattern has to be a
      // writable array.
      ASSERT_NE(mkdtemp(pattern), nullptr);
      mDirectory = pattern;
      mPreviousDirectory = std::filesystem::current_path();
      std::filesystem::current_path(mDirectory);
      // The log mode and the memory log belong to the whole process. Both are reset here because
      // the tests compare complete logs and would trip over what an earlier test printed.
      Con::setLogMode(0);
      call({ "cls" });
   }

   void TearDown() override
   {
      Con::setLogMode(0);
      // The working directory must be left before it is deleted, or the next test would save a
      // path that no longer exists.
      std::filesystem::current_path(mPreviousDirectory);
      std::filesystem::remove_all(mDirectory);
   }

   std::string readLog() const
   {
      return TempDirectory::readFile((mDirectory / "console.log").string());
   }
   // Opening the stream this way truncates, so each call replaces the whole file, including what
   // an earlier case logged.
   void writeLog(const std::string& text) const
   {
      std::ofstream out(mDirectory / "console.log", std::ios::binary);
      out << text;
   }

   std::filesystem::path mDirectory;
   std::filesystem::path mPreviousDirectory;
};

TEST_F(ConsoleOutputTest, ListenersSeeTheTextAsPrintedAndTheLogShowsTabsAndLines)
{
   ConsoleCapture capture;
   Con::print("a\tb\n");
   Con::warn("%s=%d", "w", 2);
   Con::errorTyped(ConsoleLogEntry::Script, "e");
   ASSERT_EQ(capture.lines().size(), 3u);
   EXPECT_EQ(capture.lines()[0].text, "a\tb\n");
   EXPECT_EQ(capture.lines()[1].text, "w=2");
   EXPECT_EQ(capture.lines()[1].level, U32(ConsoleLogEntry::Warning));
   EXPECT_EQ(capture.lines()[2].level, U32(ConsoleLogEntry::Error));

   // Three prints make four entries. The tab is shown as "^", and the line feed splits "a\tb\n"
   // into "a^b" and an empty entry, which is why the warning is found at index 2 and the error at
   // index 3.
   EXPECT_EQ(logTexts(), (std::vector<std::string>{ "a^b", "", "w=2", "e" }));
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
   EXPECT_EQ(entries[2].level, S32(ConsoleLogEntry::Warning));
   EXPECT_EQ(entries[3].level, S32(ConsoleLogEntry::Error));
   EXPECT_EQ(entries[3].type, S32(ConsoleLogEntry::Script));
   // While locked, nothing is added and cls does nothing.
   Con::print("while locked");
   call({ "cls" });
   Con::unlockLog();
   // Checked after unlocking, because logTexts takes the lock itself. Still four entries: the
   // print was not added later, and cls was dropped, not postponed.
   EXPECT_EQ(logTexts().size(), 4u);
   call({ "cls" });
   EXPECT_TRUE(logTexts().empty());

   Con::setBoolVariable("$Con::logBufferEnabled", false);
   Con::print("not kept");
   // Switched back on before anything is checked, since the variable outlives this test and others
   // read the memory log.
   Con::setBoolVariable("$Con::logBufferEnabled", true);
   EXPECT_TRUE(logTexts().empty());
}

TEST_F(ConsoleOutputTest, LogModesWriteTheFileAsAsked)
{
   // In this raw string \r\n are regex escapes, while the expected texts below hold the real
   // characters. Both match the same bytes.
   const std::string header = R"(//-------------------------- \d{1,2}/\d{1,2}/\d{4} -- \d\d:\d\d:\d\d -----\r\n)";
   // Take { 0, 5 }: in mode 0 "before" and "first" reach only the memory log. Going to 5 appends
   // the header after "old", dumps those two lines, and "second" is then written directly.
   struct Case
   {
      S32 firstMode;
      S32 secondMode;
      const char* expected;  // a pattern; "H" stands for the date header
   };
   // Each case: an old file holds "old"; "before" is printed in mode 0, "first" after the first
   // mode, "second" after the second.
   const Case cases[] = {
      { 0, 1, "old\r\nH" "second\r\n" },                              // appends, header first
      { 0, 5, "old\r\nH" "before\r\nfirst\r\nsecond\r\n" },            // +4 dumps the memory log
      { 0, 2, "H" "second\r\n" },                                     // truncates on open
      { 0, 6, "H" "before\r\nfirst\r\nsecond\r\n" },                   // truncates and dumps
      { 2, 6, "H" "first\r\nsecond\r\n" },                            // same mode: no dump, no header
      { 1, 5, "old\r\nH" "first\r\nsecond\r\n" },                     // same mode: no dump
      { 1, 2, "second\r\n" },                                          // reopened: truncated, no header
      { 2, 1, "H" "first\r\nsecond\r\n" },                            // closed, then appended
      { 2, 0, "H" "first\r\n" },                                      // off
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::to_string(c.firstMode) + " then " + std::to_string(c.secondMode));
      // File logging has to be off before writeLog replaces the file, and the memory log empty, so
      // that a dump holds only the lines of this case.
      Con::setLogMode(0);
      call({ "cls" });
      writeLog("old\r\n");
      Con::print("before");
      Con::setLogMode(c.firstMode);
      Con::print("first");
      Con::setLogMode(c.secondMode);
      Con::print("second");
      Con::setLogMode(0);

      std::string pattern;
      // Every capital H becomes the header pattern and all other characters go into the regex
      // unescaped. A new expected text must therefore avoid H and regex metacharacters.
      for (const char* p = c.expected; *p; p++)
         pattern += *p == 'H' ? header : std::string(1, *p);
      std::string log = readLog();
      // regex_match has to cover the whole file, so a surplus header or a repeated line fails the
      // case as surely as a missing one.
      EXPECT_TRUE(std::regex_match(log, std::regex(pattern))) << log;
   }
}

TEST_F(ConsoleOutputTest, PrintsFromAnotherThreadNeverOverlap)
{
   // A listener that notices when two threads are inside the console at once.
   static std::atomic<int> inside{ 0 };
   static std::atomic<bool> overlapped{ false };
   static std::atomic<int> seen{ 0 };
   // The listener is a plain function pointer and a local class cannot use the test's automatic
   // variables, so the counters are static. They are atomic because both threads print.
   struct Guard
   {
      static void listen(U32, const char*)
      {
         // fetch_add returns the value before the addition: 0 means this call is alone, anything
         // else that another call has not yet left.
         if (inside.fetch_add(1) != 0)
            overlapped = true;
         // Giving up the processor here widens the window in which the other thread could enter,
         // so missing exclusion is more likely to show.
         std::this_thread::yield();
         seen++;
         inside.fetch_sub(1);
      }
   };
   Con::addOutputListener(&Guard::listen);
   Con::setLogMode(2);

   constexpr int Count = 2000;
   std::thread other([] {
      for (int i = 0; i < Count; i++)
         Con::print("thread line %d", i);
   });
   for (int i = 0; i < Count; i++)
      Con::print("main line %d", i);
   // Join before switching the log off, removing the listener and reading the counters, so that no
   // print is still running.
   other.join();
   Con::setLogMode(0);
   Con::removeOutputListener(&Guard::listen);

   EXPECT_FALSE(overlapped);
   EXPECT_EQ(seen, 2 * Count);
   // Every line reached the memory log and the file whole.
   std::vector<std::string> texts = logTexts();
   // No line contains a line feed, so each print makes exactly one entry: 2000 from each thread,
   // 4000 in all.
   ASSERT_EQ(texts.size(), size_t(2 * Count));
   std::regex line("(main|thread) line \\d+");
   for (const std::string& text : texts)
      ASSERT_TRUE(std::regex_match(text, line)) << text;
   std::string log = readLog();
   size_t lines = 0;
   for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
      lines++;
   EXPECT_EQ(lines, size_t(2 * Count + 1));  // and the header
}

TEST_F(ConsoleOutputTest, DeepCallTracesStayInsideThePrintBuffer)
{
   for (int i = 0; i < 3000; i++)
      Interpreter::running().frames.pushFrame(StringTable->insert("deep"), nullptr);
   Interpreter::running().frames.tracing = true;
   ConsoleCapture capture;
   // At three blanks a frame, 3000 frames ask for 9000 blanks, and the message adds 3000
   // characters. The result must be cut to the buffer size less one for the terminator.
   Con::print("%s", std::string(3000, 'm').c_str());
   Interpreter::running().frames.tracing = false;
   // The frame stack is shared with the other tests, so every push is matched by a pop.
   for (int i = 0; i < 3000; i++)
      Interpreter::running().frames.popFrame();

   ASSERT_EQ(capture.lines().size(), 1u);
   const std::string& text = capture.lines()[0].text;
   EXPECT_EQ(text.size(), size_t(Con::PrintBufferSize - 1));
   // The index of the first character that is not a blank is also the width of the indentation.
   size_t blanks = text.find_first_not_of(' ');
   EXPECT_GT(blanks, 0u);
   EXPECT_EQ(text.find_first_not_of('m', blanks), std::string::npos);

   // Shallow traces indent by three blanks per frame.
   Interpreter::running().frames.pushFrame(StringTable->insert("shallow"), nullptr);
   Interpreter::running().frames.pushFrame(StringTable->insert("shallow"), nullptr);
   Interpreter::running().frames.tracing = true;
   // Drops the long line, so that the comparison below sees only "x" behind two frames' worth of
   // indentation, six blanks.
   capture.clear();
   Con::print("x");
   Interpreter::running().frames.tracing = false;
   Interpreter::running().frames.popFrame();
   Interpreter::running().frames.popFrame();
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "      x" }));
}

TEST_F(ConsoleOutputTest, ColorCodesAreStrippedAndEverythingElseKept)
{
   // Holds each byte value from 1 to 255 once. 0 is left out because it would end the C string
   // early.
   std::string all;
   for (int c = 1; c < 256; c++)
      all += char(c);
   std::string expected;
   for (int c = 1; c < 256; c++)
   {
      // Thirteen codes count as colors, so 242 of the 255 characters must remain, in their old
      // order.
      bool colorCode = (c >= 1 && c <= 7) || c == 11 || c == 12 || (c >= 14 && c <= 17);
      if (!colorCode)
         expected += char(c);
   }
   Con::stripColorCodes(all.data());
   // The text is shortened in place, which does not change the size std::string has stored.
   // Reading through c_str() stops at the new terminator.
   EXPECT_EQ(std::string(all.c_str()), expected);
   // Tab, line feed, carriage return and backspace survive.
   EXPECT_NE(expected.find("\b\t\n"), std::string::npos);
}

TEST_F(ConsoleOutputTest, BacktraceListsTheFramesOutermostFirst)
{
   ConsoleCapture capture;
   call({ "backtrace" });
   // A frame without a function name adds only its arrow, so it still shows in the depth of the
   // trace.
   Interpreter::running().frames.pushFrame(nullptr, nullptr);  // top level of an executed file
   call({ "backtrace" });
   Interpreter::running().frames.pushFrame(StringTable->insert("update"), Con::findNamespace("Player"));
   Interpreter::running().frames.pushFrame(StringTable->insert("helper"), Namespace::global());
   call({ "backtrace" });
   Interpreter::running().frames.popFrame();
   Interpreter::running().frames.popFrame();
   Interpreter::running().frames.popFrame();
   // The first line has no arrows, which holds only if the frame stack is empty when the test
   // starts. "Player" is put before its function, while the global namespace adds no prefix.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "BackTrace: ",
                                 "BackTrace: ->",
                                 "BackTrace: ->->Player::update->helper",
                              }));
}

TEST_F(ConsoleOutputTest, TheClipboardWorksWithoutADisplay)
{
   EXPECT_EQ(call({ "setClipboard", "copied text" }), "1");
   EXPECT_EQ(call({ "getClipboard" }), "copied text");
   // Empty text is a valid value: it reports success and replaces "copied text".
   EXPECT_EQ(call({ "setClipboard", "" }), "1");
   EXPECT_EQ(call({ "getClipboard" }), "");
}
