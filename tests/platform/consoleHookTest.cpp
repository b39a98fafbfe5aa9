// The platform services and the core library reach the console only through the hook: what they
// print must arrive as the console's own calls would print it, and the preferences they read and
// set are the console's global variables.

#include "platform/consoleHook.h"

#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   /// The type of the newest line of the in-memory log.
   S32 lastLoggedType()
   {
      ConsoleLogEntry* entries = nullptr;
      U32 count = 0;
      // The type is copied out while the log is locked, so nothing points into the entries once
      // unlockLog has run.
      Con::lockLog(entries, count);
      // An empty log gives -1; without the test, the unsigned count - 1 would wrap to 4294967295
      // and index far outside the entries.
      const S32 type = count ? entries[count - 1].type : -1;
      Con::unlockLog();
      return type;
   }
}

TEST(ConsoleHook, MessagesArriveAtTheConsoleAtTheirLevelAndType)
{
   startConsoleForTests();
   struct Case
   {
      const char* name;
      // A plain function pointer is enough because the lambdas in the table capture nothing; each
      // fixes the call under test and formats the text with a 1.
      void (*send)(const char* text);
      U32 level;
      S32 type;
   };
   const Case cases[] = {
      {"print", [](const char* text) { ConsoleHook::print("%s %d", text, 1); }, ConsoleLogEntry::Normal,
       ConsoleLogEntry::General},
      {"warn", [](const char* text) { ConsoleHook::warn("%s %d", text, 1); }, ConsoleLogEntry::Warning,
       ConsoleLogEntry::General},
      {"error", [](const char* text) { ConsoleHook::error("%s %d", text, 1); }, ConsoleLogEntry::Error,
       ConsoleLogEntry::General},
      {"assertion",
       [](const char* text) { ConsoleHook::emit(ConsoleHook::Error, ConsoleHook::AssertMessage, "%s %d", text, 1); },
       ConsoleLogEntry::Error, ConsoleLogEntry::Assert},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // A new capture for each case keeps earlier messages out of the count below.
      ConsoleCapture capture;
      c.send("hooked");
      // This has to stop the test on a mismatch, since the next checks index lines()[0].
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_EQ(capture.lines()[0].text, "hooked 1");
      EXPECT_EQ(capture.lines()[0].level, c.level);
      // The type is read from the newest log entry, so nothing else may print between send and
      // this check.
      EXPECT_EQ(lastLoggedType(), c.type);
   }
   EXPECT_TRUE(ConsoleHook::isActive());
}

TEST(ConsoleHook, PreferencesAreTheConsolesGlobalVariables)
{
   startConsoleForTests();
   Con::setVariable("$pref::HookTest::name", "value");
   EXPECT_STREQ(ConsoleHook::getVariable("$pref::HookTest::name"), "value");
   EXPECT_STREQ(ConsoleHook::getVariable("$pref::HookTest::unset"), "");

   // A flag reads as the console reads it; unset or empty gives the default.
   struct FlagCase
   {
      const char* text;
      bool defaultValue;
      bool expected;
   };
   // "1" and "0" are paired with the opposite default, so a result that merely echoed the default
   // would fail; the empty text is tried with both defaults.
   const FlagCase flags[] = {
      {"1", false, true}, {"0", true, false}, {"true", false, true}, {"", true, true}, {"", false, false},
   };
   for (const FlagCase& c : flags)
   {
      SCOPED_TRACE(std::string("\"") + c.text + "\"");
      Con::setVariable("$pref::HookTest::flag", c.text);
      EXPECT_EQ(ConsoleHook::getBoolVariable("$pref::HookTest::flag", c.defaultValue), c.expected);
   }

   ConsoleHook::setBoolVariable("$pref::HookTest::set", true);
   EXPECT_STREQ(Con::getVariable("$pref::HookTest::set"), "1");
   ConsoleHook::setVariable("$pref::HookTest::set", "text");
   EXPECT_STREQ(Con::getVariable("$pref::HookTest::set"), "text");

   ConsoleHook::evaluate("$pref::HookTest::evaluated = 2 + 3;");
   EXPECT_STREQ(Con::getVariable("$pref::HookTest::evaluated"), "5");
}

TEST(ConsoleHook, WithoutAConsoleMessagesGoToStandardErrorAndPreferencesAreUnset)
{
   startConsoleForTests();
   Con::setVariable("$pref::HookTest::kept", "1");
   // The hook is shared by the whole process, so the console's functions must be put back before
   // the test ends.
   ConsoleHook::install({});
   testing::internal::CaptureStderr();
   ConsoleHook::error("no console: %d", 7);
   // Results are kept in locals and checked only after the console is installed again, so no
   // failing check can leave the hook empty.
   const std::string printed = testing::internal::GetCapturedStderr();
   const bool active = ConsoleHook::isActive();
   const std::string kept = ConsoleHook::getVariable("$pref::HookTest::kept");
   const bool flag = ConsoleHook::getBoolVariable("$pref::HookTest::kept", false);
   ConsoleHook::setVariable("$pref::HookTest::kept", "0");  // goes nowhere
   ConsoleHook::evaluate("$pref::HookTest::kept = 2;");       // runs nothing
   ConsoleHook::install({&Con::isActive, &Con::emit, &Con::getVariable, &Con::setVariable, &Con::evaluate});

   EXPECT_EQ(printed, "no console: 7\n");
   EXPECT_FALSE(active);
   EXPECT_EQ(kept, "");
   EXPECT_FALSE(flag);
   // Still the "1" set at the start: neither the "0" from setVariable nor the 2 from evaluate
   // reached the console.
   EXPECT_STREQ(Con::getVariable("$pref::HookTest::kept"), "1");
}
