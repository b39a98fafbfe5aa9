// Two interpreters side by side: each keeps its own globals, frames and texts, while the code
// blocks, functions and objects they run are shared. A block remembers the globals and array
// elements it found, so running one function on both in turn is where a kept answer could leak
// from one interpreter into the other.

#include "console/console.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class InterpreterStateTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startConsoleForTests();
      run("function isGlobal() { return $isValue; }"
          "function isElements(%n) { %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ $isList[%i]; return %s; }"
          "function isCount(%n) { %t = 0; for (%i = 1; %i <= %n; %i++) %t = %t + %i; $isTotal = %t; return %t; }"
          "function isDepth(%n) { if (%n <= 0) return \"\"; return %n @ isDepth(%n - 1); }");
   }

   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterStateTest.cs");
   }

   /// Runs script on the given interpreter, then makes the previous one run again.
   static std::string runOn(Interpreter& interpreter, const std::string& script)
   {
      Interpreter& previous = interpreter.makeRunning();
      std::string result = run(script);
      previous.makeRunning();
      return result;
   }
};

TEST_F(InterpreterStateTest, TwoInterpretersKeepTheirOwnGlobalsInTurn)
{
   auto second = std::make_unique<Interpreter>();
   Interpreter& first = Interpreter::running();
   ASSERT_NE(&first, second.get());

   struct Case
   {
      const char* what;
      const char* onFirst;
      const char* onSecond;
      const char* expectedFirst;
      const char* expectedSecond;
   };
   const Case cases[] = {
      { "a global each sets", "$isValue = \"first\"; return isGlobal();", "$isValue = \"second\"; return isGlobal();",
        "first", "second" },
      // The function's block kept the global it found on the last run: the other one's.
      { "a global read by a function again", "return isGlobal();", "return isGlobal();", "first", "second" },
      { "a global one of them never set", "deleteVariables(\"$isOnly*\"); $isOnlyFirst = 1; return $isOnlyFirst;",
        "return \"[\" @ $isOnlyFirst @ \"]\";", "1", "[]" },
      { "array elements by integer index",
        "for (%i = 0; %i < 4; %i++) $isList[%i] = %i; return isElements(4);",
        "for (%i = 0; %i < 4; %i++) $isList[%i] = \"x\"; return isElements(4);", "0123", "xxxx" },
      { "array elements read again", "return isElements(4);", "return isElements(3);", "0123", "xxx" },
      { "a loop storing a global", "return isCount(100) SPC $isTotal;", "return isCount(10) SPC $isTotal;",
        "5050 5050", "55 55" },
      { "recursion", "return isDepth(5);", "return isDepth(3);", "54321", "321" },
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(run(c.onFirst), c.expectedFirst);
      EXPECT_EQ(runOn(*second, c.onSecond), c.expectedSecond);
   }
   // Each kept what it was given to the end.
   EXPECT_EQ(run("return $isValue SPC $isTotal;"), "first 5050");
   EXPECT_EQ(runOn(*second, "return $isValue SPC $isTotal;"), "second 55");
   EXPECT_EQ(&Interpreter::running(), &first);
}

// Native code reaches the running interpreter alone: a variable set and read from native code
// lands in the one that runs, and a native result's buffer lies in its text stack.
TEST_F(InterpreterStateTest, TheBindingInterfaceReachesTheRunningInterpreter)
{
   auto second = std::make_unique<Interpreter>();
   Con::setVariable("$isNative", "on the first");
   Interpreter& first = second->makeRunning();
   EXPECT_STREQ(Con::getVariable("$isNative"), "");
   Con::setVariable("$isNative", "on the second");
   EXPECT_EQ(run("return strupr($isNative) @ \"!\";"), "ON THE SECOND!");
   first.makeRunning();
   EXPECT_STREQ(Con::getVariable("$isNative"), "on the first");
   EXPECT_EQ(run("return strupr($isNative) @ \"!\";"), "ON THE FIRST!");
}
// The compiler's state is a session of its own: a compile in another session, a failed one
// included, leaves nothing behind in the first, whose next compile reads its own text.
TEST_F(InterpreterStateTest, CompilesInAnotherSessionLeaveTheFirstAsItWas)
{
   auto second = std::make_unique<Compiler::Session>();
   EXPECT_EQ(run("return \"first\" @ 1.5;"), "first1.5");
   Compiler::Session& first = second->makeCurrent();
   {
      ConsoleCapture capture;
      EXPECT_EQ(run("return \"unfinished\" @ ;"), "");
      EXPECT_TRUE(Compiler::current().syntaxError);
   }
   EXPECT_EQ(run("function isSecondSession() { return \"second\" @ 2.25; } return isSecondSession();"),
             "second2.25");
   first.makeCurrent();
   EXPECT_EQ(&Compiler::current(), &first);
   EXPECT_EQ(run("return \"first again\" SPC isSecondSession() SPC 0.5;"), "first again second2.25 0.5");
}
} // namespace
