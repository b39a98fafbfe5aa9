// The interpreter, driven through Con::evaluate: expressions and statements, calls, the call-depth
// limit, package changes after a call site was resolved, and tracing.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "script/codeBlock.h"
#include "net/netStringTable.h"
#include "support/consoleTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

CONSOLE_FUNCTION(interpTestArgCount, S32, 0, 0, "(...) Answers its argument count.")
{
   return argc;
}

CONSOLE_FUNCTION(interpTestTwoArgs, const char*, 2, 2, "(a) Answers its argument.")
{
   return argv[1];
}

CONSOLE_FUNCTION(interpTestHalf, F32, 2, 2, "(x) Answers x / 2.")
{
   return F32(std::atof(argv[1]) / 2.0);
}

CONSOLE_FUNCTION(interpTestNothing, void, 1, 1, "() Does nothing.") {}

namespace
{
/// The native frame of the first interpTestStackBelowMark call since the mark was cleared.
uintptr_t gNativeStackMark = 0;
}

CONSOLE_FUNCTION(interpTestStackBelowMark, S32, 1, 1,
                 "() Answers how many bytes of native stack lie between the marked call's frame and this one's.")
{
   // The frame address, not a local's: a sanitizer may keep locals off the native stack.
   const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
   if (!gNativeStackMark)
      gNativeStackMark = here;
   return S32(gNativeStackMark > here ? gNativeStackMark - here : here - gNativeStackMark);
}

namespace
{
class InterpreterTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }

   // Runs script as the top-level code of a file, in a fresh frame of local variables.
   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterTest.cs");
   }
};

struct Case
{
   const char* script;
   const char* expected;
};

// Each script runs as top-level code; its return statement gives the result.
const Case kCases[] = {
   // Integer rules: remainder and shifts are defined for every input.
   { "return 7 % 0;", "0" },
   { "return -7 % 3;", "-1" },
   { "%t = \"-5\"; return %t % 3;", "-2" },
   { "return (1 << 63) % -1;", "0" },
   { "return -8 >> 1;", "-4" },
   { "return -8 >> 64;", "-1" },
   { "return 1 << 64;", "0" },
   { "return 1 << 31;", "-2147483648" },
   { "return 0xFF000000 >> 24;", "255" },
   { "return ~0;", "-1" },
   { "return 6 ^ 3;", "5" },
   { "return (6 & 3) | 8;", "10" },
   // && and || give the deciding operand, ! gives 0 or 1.
   { "return 5 && 3;", "3" },
   { "return 0 || 7;", "7" },
   { "return 0 && 7;", "0" },
   { "return \"abc\" && 1;", "0" },
   { "return !5;", "0" },
   { "return !0.0;", "1" },
   // Floats and conversions.
   { "return 10 / 4;", "2.5" },
   { "return 1 + 2 * 3;", "7" },
   { "return 1 / 3;", "0.333333" },
   { "return 3.7 | 0;", "3" },
   { "return -3.7 | 0;", "-3" },
   { "return \"10\" == 10.0;", "1" },
   { "return 2 < 3;", "1" },
   { "return 1 ? \"yes\" : \"no\";", "yes" },
   // Text operators.
   { "return 1 @ 2;", "12" },
   { "return \"a\" SPC \"b\" TAB \"c\" NL \"d\";", "a b\tc\nd" },
   { "return \"abc\" $= \"ABC\";", "1" },
   { "return \"abc\" !$= \"abd\";", "1" },
   { "%a = \"x\"; %b = %a @ %a @ %a; return %b;", "xxx" },
   // Variables, arrays and vector components.
   { "$interpGlobal = 4; $interpGlobal *= 2.5; return $interpGlobal;", "10" },
   { "%a[1, 2] = 5; return %a1_2;", "5" },
   { "%a[\"k\"] = 3; return %a[k] + %ak;", "6" },
   { "return %neverSet $= \"\";", "1" },
   { "%v = \"1 2 3\"; %v.y = 7; return %v;", "1 7 3" },
   { "%v = \"1 2 3\"; return %v.z @ %v.x;", "31" },
   { "%v = \"1 2 3\"; return %v.w;", "" },
   { "%v = \"1\"; %v.z = 5; return %v;", "1  5" },
   { "%v = 1.5; %v.y = 7; return %v;", "1.5 7" }, // a number variable formats its text on demand
   // Statements.
   { "%s = 0; for (%i = 0; %i < 10; %i++) %s += %i; return %s;", "45" },
   { "%i = 0; while (%i < 5) { %i++; if (%i == 3) break; } return %i;", "3" },
   { "%s = \"\"; for (%i = 0; %i < 5; %i++) { if (%i % 2) continue; %s = %s @ %i; } return %s;", "024" },
   { "switch (2) { case 1: %r = \"a\"; case 2: %r = \"b\"; default: %r = \"c\"; } return %r;", "b" },
   { "switch (9) { case 1 or 2: %r = \"a\"; default: %r = \"c\"; } return %r;", "c" },
   { "switch$ (\"B\") { case \"a\": %r = 1; case \"b\": %r = 2; } return %r;", "2" },
   // Calls: script functions, native results and argument counts.
   { "function interpAdd(%a, %b) { return %a + %b; } return interpAdd(2, 3);", "5" },
   { "function interpFact(%n) { if (%n <= 1) return 1; return %n * interpFact(%n - 1); } return interpFact(10);",
     "3.6288e+06" },
   { "function interpNoReturn() { %x = \"hello\"; } return interpNoReturn();", "hello" },
   { "function interpThree(%a, %b, %c) { return %b @ \"|\" @ %c; } return interpThree(1);", "|" },
   { "return interpTestArgCount(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25);", "26" },
   { "return interpTestHalf(5) + 1;", "3.5" },
   { "return interpTestHalf(7) | 0;", "3" },
   { "return interpTestArgCount() @ \"\";", "1" },
   { "%y = \"stale\"; return interpTestTwoArgs(1, 2, 3);", "" },
   { "return interpNoSuchFunction(1) @ \"x\";", "x" },
   { "return eval(\"return 1 + 1;\");", "2" },
   { "return call(\"interpAdd\", 4, 5);", "9" },
   { "%local = 3; return eval(\"return %local * 2;\");", "6" },
   // A script callee reads its arguments where the call site pushed them: numbers as numbers,
   // texts as written (leading zeros, blanks, fractions), in order, past the declared ones dropped.
   { "function interpArgs(%a, %b, %c, %d) { return %a @ \"|\" @ %b @ \"|\" @ %c @ \"|\" @ %d; }"
     "%w = \"two words\"; return interpArgs(7, \"007\", 1.5, %w, 9);",
     "7|007|1.5|two words" },
   { "%n = 12; %t = \"x\"; return interpArgs(%n + 1, %t @ %n, %n * 0.5, -0);", "13|x12|6|-0" },
   { "function interpArgNs::pair(%a, %b) { return %a - %b @ \"!\"; } return interpArgNs::pair(10, \"4\");", "6!" },
   { "function interpArgDepth(%n, %s) { if (%n == 0) return %s; return interpArgDepth(%n - 1, %s @ %n); }"
     "return interpArgDepth(5, \"<\");", "<54321" },
};

TEST_F(InterpreterTest, ExpressionAndStatementTable)
{
   ConsoleCapture capture;
   for (const Case& c : kCases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(InterpreterTest, RuntimeFaultsAreReportedAndYieldEmptyText)
{
   ConsoleCapture capture;
   EXPECT_EQ(run("return interpTestTwoArgs();"), "");
   auto printed = [&](const std::string& text) {
      for (const std::string& line : capture.texts())
         if (line.find(text) != std::string::npos)
            return true;
      return false;
   };
   EXPECT_TRUE(printed("interpTestTwoArgs - wrong number of arguments.")) << ::testing::PrintToString(capture.texts());

   capture.clear();
   run("%x = interpTestNothing();");
   EXPECT_TRUE(printed("uses result of void function call")) << ::testing::PrintToString(capture.texts());

   capture.clear();
   run("interpMissing();");
   EXPECT_TRUE(printed("Unable to find function interpMissing")) << ::testing::PrintToString(capture.texts());
}

TEST_F(InterpreterTest, DeepRecursionStopsCleanly)
{
   ConsoleCapture capture;
   run("function interpDeep(%n) { if (%n <= 0) return 0; return 1 + interpDeep(%n - 1); }");
   // The whole script stops: the statement after the runaway call never runs.
   EXPECT_EQ(run("$interpAfterDeep = 0; interpDeep(10000); $interpAfterDeep = 1;"), "");
   EXPECT_EQ(std::string(Con::getVariable("$interpAfterDeep")), "0");

   bool limitReported = false, backtracePrinted = false;
   for (const std::string& line : capture.texts())
   {
      limitReported = limitReported || line.find("call depth limit") != std::string::npos;
      backtracePrinted = backtracePrinted || line.rfind("BackTrace: ->", 0) == 0;
   }
   EXPECT_TRUE(limitReported);
   EXPECT_TRUE(backtracePrinted);
   EXPECT_EQ(Interpreter::running().frames.stack.size(), 0u);

   // Stacks and state are intact afterwards.
   EXPECT_EQ(run("return interpDeep(200) @ \"|\" @ (2 + 3);"), "200|5");
}

TEST_F(InterpreterTest, ScriptCallsTakeNoNativeStack)
{
   // A script function calling a script function continues in the caller's dispatch loop, so a
   // deep recursion costs the native stack nothing; a native call from 900 calls down sits where
   // one from the first call does. Methods and parent calls are script calls too.
   run("function interpStackDown(%n) { if (%n <= 0) return interpTestStackBelowMark(); return interpStackDown(%n - 1); }"
       "function InterpStackNode::down(%this, %n) { if (%n <= 0) return interpTestStackBelowMark(); return %this.down(%n - 1); }");
   gNativeStackMark = 0;
   EXPECT_EQ(run("return interpStackDown(0);"), "0");
   const S32 belowByFunctions = std::atoi(run("return interpStackDown(900);").c_str());
   const S32 belowByMethods =
      std::atoi(run("%o = new ScriptObject() { class = InterpStackNode; }; %r = %o.down(900); %o.delete(); return %r;").c_str());
   // Room for the different ways into the dispatch loop; 900 nested activations of the loop
   // would take hundreds of kilobytes.
   EXPECT_LT(belowByFunctions, 4096);
   EXPECT_LT(belowByMethods, 4096);

   // Native code calling back into script (eval here) still enters the interpreter anew, in
   // between script calls made in the loop.
   run("function interpEvalDown(%n) { if (%n <= 0) return 0; return 1 + eval(\"return interpEvalDown(\" @ %n - 1 @ \");\"); }");
   EXPECT_EQ(run("return interpEvalDown(100);"), "100");
   EXPECT_EQ(Interpreter::running().frames.stack.size(), 0u);
}

TEST_F(InterpreterTest, ResolvedCallFollowsPackageChanges)
{
   run("function interpPkgTarget() { return \"base\"; }"
       "function interpPkgCaller() { return interpPkgTarget(); }"
       "function InterpPkgNs::target() { return \"ns base\"; }"
       "function interpPkgNsCaller() { return InterpPkgNs::target(); }"
       "package InterpPkg {"
       "   function interpPkgTarget() { return \"pkg+\" @ Parent::interpPkgTarget(); }"
       "   function InterpPkgNs::target() { return \"ns pkg\"; }"
       "};");
   // The first calls resolve the call sites and patch them.
   EXPECT_EQ(run("return interpPkgCaller() @ \",\" @ interpPkgNsCaller();"), "base,ns base");
   // A listing of patched code names the resolved entry instead of reading its address as a name
   // (the function offset is the declaration's first operand; its opcode is the word before).
   Namespace::Entry* caller = Namespace::global()->lookup(StringTable->insert("interpPkgCaller"));
   ASSERT_NE(caller, nullptr);
   EXPECT_NE(caller->code->disassemble(caller->functionOffset - 1, true).find("<resolved>"), std::string::npos);

   run("activatePackage(InterpPkg);");
   EXPECT_EQ(run("return interpPkgCaller() @ \",\" @ interpPkgNsCaller();"), "pkg+base,ns pkg");

   run("deactivatePackage(InterpPkg);");
   EXPECT_EQ(run("return interpPkgCaller() @ \",\" @ interpPkgNsCaller();"), "base,ns base");
}

TEST_F(InterpreterTest, TaggedTextIsEnteredOnce)
{
   // The constant becomes byte 1 and its tag number; running the code again keeps the same tag.
   run("function interpTagged() { return 'interp tagged text'; }");
   const std::string first = run("return interpTagged();");
   ASSERT_GE(first.size(), 2u);
   EXPECT_EQ(first[0], '\x01');
   const U32 tag = U32(std::strtoul(first.c_str() + 1, nullptr, 10));
   ASSERT_NE(NetStringTable::get(), nullptr);
   EXPECT_STREQ(NetStringTable::get()->lookupString(tag), "interp tagged text");
   EXPECT_EQ(run("return interpTagged();"), first);
}

TEST_F(InterpreterTest, TracePrintsEnteringAndLeaving)
{
   run("function interpTraced(%a, %b) { return %a + %b; }");
   ConsoleCapture capture;
   run("trace(1); interpTraced(1, 2); interpTraced(\"a b\", 2.5); trace(0);");
   std::vector<std::string> trimmed;
   for (std::string line : capture.texts())
      trimmed.push_back(line.erase(0, line.find_first_not_of(' ')));
   auto has = [&](const std::string& text) {
      return std::find(trimmed.begin(), trimmed.end(), text) != trimmed.end();
   };
   EXPECT_TRUE(has("Console trace is on.")) << ::testing::PrintToString(trimmed);
   EXPECT_TRUE(has("Entering interpTraced(1, 2)")) << ::testing::PrintToString(trimmed);
   EXPECT_TRUE(has("Leaving interpTraced() - return 3")) << ::testing::PrintToString(trimmed);
   // Text and fraction arguments read in place show as pushed.
   EXPECT_TRUE(has("Entering interpTraced(a b, 2.5)")) << ::testing::PrintToString(trimmed);
   EXPECT_FALSE(Interpreter::running().frames.tracing);
}
} // namespace
