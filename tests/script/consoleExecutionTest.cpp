// The roads from native code into script: evaluate, calls on objects, calls from other threads,
// dotted variable paths and word completion at the console prompt.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "sim/scriptObject.h"
#include "sim/simManager.h"
#include "core/stringTable.h"
#include "platform/platformTime.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"
#include "support/waitUntil.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace
{
   std::atomic<int> gMainThreadCalls{ 0 };
}

CONSOLE_FUNCTION(execTestOnMainThread, const char*, 2, 2, "(text) Answers whether it ran on the main thread.")
{
   gMainThreadCalls++;
   char* result = Con::allocReturnBuffer(64);
   std::snprintf(result, 64, "%s:%s", argv[1], Con::isMainThread() ? "main" : "other");
   return result;
}

class ConsoleExecutionTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startSimForTests(); }
};

TEST_F(ConsoleExecutionTest, EvaluateEchoesAndChoosesItsFrame)
{
   ConsoleCapture capture;
   EXPECT_STREQ(Con::evaluate("return 1 + 2;", true), "3");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "% return 1 + 2;" }));

   // Without a file name the text runs in the innermost frame and sees its locals; with one, in
   // a fresh frame.
   Interpreter::running().frames.pushFrame(StringTable->insert("debugged"), nullptr);
   Con::setLocalVariable("seen", "local value");
   EXPECT_STREQ(Con::evaluate("return %seen;"), "local value");
   EXPECT_STREQ(Con::evaluate("return %seen;", false, "execTest.cs"), "");
   Con::evaluate("%made = 4;");
   EXPECT_STREQ(Interpreter::running().frames.innermostFrame()->getVariable(StringTable->insert("%made")), "4");
   Interpreter::running().frames.popFrame();

   EXPECT_STREQ(Con::evaluateFormatted("return %d * %d;", 6, 7), "42");
}

TEST_F(ConsoleExecutionTest, MethodsRunOnTheirObjectWithItsIdAsFirstArgument)
{
   Con::evaluate("function ExecTestClass::describe(%this, %a) { return %this.getId() @ \"/\" @ %a; }");
   ScriptObject* object = new ScriptObject();
   object->setFieldValue(StringTable->insert("class"), "ExecTestClass");
   ASSERT_TRUE(object->registerObject());

   std::string expected = std::to_string(object->getId()) + "/x";
   EXPECT_EQ(std::string(Con::executeArgs(object, 2, "describe", "x")), expected);
   const char* argv[] = { "describe", "placeholder", "y" };
   EXPECT_EQ(std::string(Con::execute(object, 3, argv)), std::to_string(object->getId()) + "/y");
   EXPECT_STREQ(argv[1], "placeholder");  // the caller's vector is given back unchanged
   EXPECT_EQ(Interpreter::running().frames.currentObject, nullptr);

   // A method the namespace chain lacks answers "" and prints nothing.
   ConsoleCapture capture;
   EXPECT_STREQ(Con::executeArgs(object, 1, "execTestNoSuchMethod"), "");
   EXPECT_TRUE(capture.lines().empty());
   object->deleteObject();
}

TEST_F(ConsoleExecutionTest, CallsFromAnotherThreadRunOnTheMainThread)
{
   std::atomic<bool> done{ false };
   std::string result;
   std::thread caller([&] {
      result = Con::executeFunctionArgs(2, "execTestOnMainThread", "hello");
      done = true;
   });
   // The main loop's part: run due events until the call has been answered.
   waitUntil(
      [&]
      {
         Sim::advanceTime(0);
         return done.load();
      },
      TestSupport::kWaitDeadline, std::chrono::milliseconds(1));
   caller.join();
   EXPECT_EQ(result, "hello:main");
   EXPECT_EQ(gMainThreadCalls, 1);
}

TEST_F(ConsoleExecutionTest, DottedNamesReadObjectFields)
{
   Con::evaluate("new ScriptObject(ExecTestOwner) { pet = \"ExecTestPet\"; weight = 12; };"
                 "new ScriptObject(ExecTestPet) { sound = \"meow\"; };");
   Con::setVariable("$ExecTestOwner.weight", "global");
   struct Case
   {
      const char* name;
      const char* value;
   };
   const Case cases[] = {
      { "ExecTestOwner.weight", "12" },
      { "ExecTestOwner.pet.sound", "meow" },   // the field's value names the next object
      { "$ExecTestOwner.weight", "global" },   // '$': a global variable of that name
      { "ExecTestOwner.missing", "" },
      { "ExecTestOwner.missing.sound", "" },
      { "ExecTestNobody.weight", "" },
   };
   for (const Case& c : cases)
      EXPECT_STREQ(Con::getVariable(c.name), c.value) << c.name;
   Con::evaluate("ExecTestOwner.delete(); ExecTestPet.delete();");
}

TEST_F(ConsoleExecutionTest, TabCompletionReplacesTheWordAtTheCursor)
{
   Con::evaluate("function execTabAlpha() {} function execTabBeta() {}");
   Con::setVariable("$execTabVariable", "1");
   Con::evaluate("function ExecTabClass::execTabMethod(%this) {}"
                 "new ScriptObject(ExecTabObject) { class = \"ExecTabClass\"; };");

   struct Case
   {
      const char* line;
      S32 cursor;
      bool forward;
      const char* expectedLine;
      S32 expectedCursor;
   };
   const Case cases[] = {
      { "execTab", 7, true, "execTabAlpha", 12 },
      { "echo(execTabA", 13, true, "echo(execTabAlpha", 17 },
      { "$execTabV", 9, true, "$execTabVariable", 16 },
      { "ExecTabObject.execTabM", 22, true, "ExecTabObject.execTabMethod", 27 },
      // An unknown object completes nothing, also when asked again on the same line.
      { "NoSuchObject.e", 14, true, "NoSuchObject.e", 14 },
      { "NoSuchObject.e", 14, true, "NoSuchObject.e", 14 },
      { "execTab rest", 7, true, "execTabAlpha", 12 },  // the line is cut at the cursor
      { "execTabZ", 8, true, "execTabZ", 8 },           // nothing matches: unchanged
      { "", 0, true, "", 0 },
   };
   for (const Case& c : cases)
   {
      char line[Con::PrintBufferSize];
      std::strcpy(line, c.line);
      S32 cursor = Con::tabComplete(line, c.cursor, sizeof(line), c.forward);
      EXPECT_STREQ(line, c.expectedLine) << c.line;
      EXPECT_EQ(cursor, c.expectedCursor) << c.line;
   }

   // Pressing again on the completed line continues the cycle with the typed prefix.
   char line[Con::PrintBufferSize] = "execTab";
   S32 cursor = Con::tabComplete(line, 7, sizeof(line), true);
   cursor = Con::tabComplete(line, cursor, sizeof(line), true);
   EXPECT_STREQ(line, "execTabBeta");
   cursor = Con::tabComplete(line, cursor, sizeof(line), false);
   EXPECT_STREQ(line, "execTabAlpha");

   // The result never grows past the caller's limit.
   char shortLine[Con::PrintBufferSize] = "execTab";
   Con::tabComplete(shortLine, 7, 10, true);
   EXPECT_STREQ(shortLine, "execTabAl");
   Con::evaluate("ExecTabObject.delete();");
}

TEST_F(ConsoleExecutionTest, ModNamesAreTheFirstDirectoryOfAPath)
{
   struct Case
   {
      const char* path;
      const char* mod;  // null: no mod name
   };
   const Case cases[] = {
      { "game/scripts/main.cs", "game" },
      { "tools/x.cs", "tools" },
      { "main.cs", nullptr },
      { "", nullptr },
      { nullptr, nullptr },
      { "/somewhere/else/entirely/x.cs", nullptr },  // absolute but outside the game
   };
   for (const Case& c : cases)
   {
      const char* mod = Con::getModNameFromPath(c.path);
      if (c.mod)
         EXPECT_EQ(mod, StringTable->insert(c.mod)) << c.path;
      else
         EXPECT_EQ(mod, nullptr) << (c.path ? c.path : "(null)");
   }
}
