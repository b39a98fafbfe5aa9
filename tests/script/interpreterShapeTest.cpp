// Short instruction sequences that the interpreter runs as one step (a local stepped by a
// constant, a loop test, a local against a constant) must give exactly what the words give one by
// one: the same float precision, the same reading of texts and unset variables, the same jumps,
// also when a breakpoint word stands at the start of a line.

#include "script/codeBlock.h"
#include "console/console.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const char* const ShapeScriptName = "interpreterShapeTest.cs";

class InterpreterShapeTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startConsoleForTests();
      Con::evaluate(
         "function shStep() { %a = 5; %a++; %b = 5; %b--; %c = 1.5; %c += 2.25; %d = 10; %d -= 0.5; %u++;\n"
         "   %t = \"abc\"; %t++; %n = \"12xy\"; %n += 1;\n"
         "   return %a SPC %b SPC %c SPC %d SPC %u SPC %t SPC %n; }\n"
         "function shPrecision() { %f = 16777216; %f++; %g = 2147483647; %g++; %h = -0.25; %h += 0.25;\n"
         "   return %f SPC %g SPC %h; }\n"
         "function shGlobal() { $shG = 3; $shG++; $shG += 0.5; $shNew = \"\"; $shNew += 2; return $shG SPC $shNew; }\n"
         "function shLoops() { %r = \"\";\n"
         "   for (%i = 0; %i < 3; %i++) %r = %r @ %i;\n"
         "   for (%i = 3; %i > 0; %i--) %r = %r @ %i;\n"
         "   for (%i = 0; %i <= 2; %i += 1) %r = %r @ %i;\n"
         "   for (%i = 2; %i >= 0; %i -= 1) %r = %r @ %i;\n"
         "   %i = 0; while (%i != 3) { %r = %r @ \"w\"; %i++; }\n"
         "   %i = 0; while (%i == 0) { %r = %r @ \"e\"; %i = 1; }\n"
         "   for (%k = 0; %k < 2.5; %k++) %r = %r @ \"k\";\n"
         "   while (%never > 0) %r = %r @ \"n\";\n"
         "   if (%nothing < 1) %r = %r @ \"u\";\n"
         "   return %r; }\n"
         "function shCompare() { %x = 0.1; %y = 16777217;\n"
         "   %r = (%x == 0.1) @ (%x < 0.1) @ (%x != 0.1) @ (%y == 16777217) @ (%y >= 16777217) @ (%y > 16777216);\n"
         "   %s = \"7up\"; %r = %r @ (%s > 6) @ (%s <= 7); if (%s < 8) %r = %r @ \"!\"; return %r; }\n"
         "function shIntegers() { %i = 17; %s = \"7abc\"; %f = 9.75; %n = -7;\n"
         "   return (%i % 5) SPC (%n % 3) SPC (%i % 0) SPC (%u % 3) SPC (%s & 6) SPC (%f | 16) SPC (%i ^ 3) SPC (%n & 255); }\n"
         // Element names built from index variables of every kind, and the name a function without
         // `return` answers (the top text).
         "function shArrays() {\n"
         "   for (%i = 0; %i < 3; %i++) $shA[%i] = %i * 7;\n"
         "   %r = $shA[1] @ \"|\" @ $shA0 @ \"|\" @ $shA2;\n"
         "   %f = 1.5; $shA[%f] = \"half\"; %r = %r SPC $shA[%f] SPC $shA[\"1.5\"];\n"
         "   %t = \"x\"; $shA[%t] = \"ex\"; %r = %r SPC $shAx SPC $shA[%t];\n"
         "   %n = -4; $shA[%n] = \"neg\"; %r = %r SPC $shA[%n] SPC $shA[\"-4\"];\n"
         "   %z = -1 * 0; %z = %z * 1; $shA[%z] = \"mz\"; %r = %r SPC $shA[%z] SPC $shA0 SPC $shA[\"-0\"];\n"
         "   %r = %r SPC \"[\" @ $shA[%undefinedIndex] @ \"]\" SPC \"[\" @ $shA[99] @ \"]\";\n"
         "   %k = 1000000; $shA[%k] = \"big\"; %r = %r SPC $shA[%k] SPC $shA1000000;\n"
         "   %l[2] = \"local\"; %j = 2; %r = %r SPC %l[%j] SPC %l2; %m = 3; %l[%m] = %m; %r = %r SPC %l3;\n"
         "   return %r; }\n"
         "function shElementTopText(%i) { $shB[%i] = 5; }\n"
         // Elements named by integer expressions: each call of a function has its own locals
         // (a recursive call makes the same names), evaluated text shares the caller's, and
         // deleted globals are gone.
         "function shIntIndexes(%depth) {\n"
         "   for (%i = 0; %i < 4; %i++) %a[%i | 8] = %depth @ \":\" @ %i;\n"
         "   %r = %a[9 % 16] SPC %a[%i % 3 | 8];\n"
         "   if (%depth > 0) %r = %r SPC \"(\" @ shIntIndexes(%depth - 1) @ \")\";\n"
         "   %r = %r SPC %a[10 & 15] SPC \"[\" @ %a[%i % 4] @ \"]\";\n"
         "   $shE[%depth % 4] = %depth; %r = %r SPC $shE[%depth % 4] SPC $shE[%depth & 3];\n"
         "   eval(\"%r = %r SPC %a[11 % 16];\");\n"
         "   %m[%depth % 2, %i % 3] = \"m\"; %r = %r SPC %m[%depth % 2, 1] SPC %m[%depth % 2, %i % 3];\n"
         "   return %r; }\n"
         "function shIndexTopText(%i) { %b[%i % 7] = 5; }\n"
         "function shFloatIndexes(%n) {\n"
         "   for (%i = 0; %i < 3; %i++) %f[%i + 1] = %i;\n"
         "   %f[0.5 * 3] = \"h\"; $shH = %f[\"1.5\"]; %z = 0; %f[%z * -1] = \"mz\"; $shG[%n * 2 - 1] = %n;\n"
         "   return %f[1 + 0] @ %f[2 * 1] @ %f[6 / 2] SPC %f[3 / 2] SPC $shH SPC %f[%z * -1] SPC %f0 SPC %f[\"-0\"]\n"
         "      SPC %f[1e6 * 1] SPC $shG[%n * 2 - 1] SPC $shG[%n + %n - 1]; }\n"
         "function shFloatTopText(%i) { %b[%i + 1] = 5; }\n"
         "function shElementsGone() {\n"
         "   for (%i = 0; %i < 3; %i++) $shF[%i % 3] = %i;\n"
         "   %r = $shF[1 % 3]; deleteVariables(\"$shF*\"); %r = %r SPC \"[\" @ $shF[1 % 3] @ \"]\";\n"
         "   $SHF1 = \"up\"; return %r SPC $shF[1 % 3] SPC $shF[4 % 3]; }\n"
         // Elements found before: gone once deleted, found again once made again, whatever the
         // case of the name they were made with.
         "function shElementsAgain() {\n"
         "   for (%i = 0; %i < 3; %i++) $shC[%i] = %i + 1;\n"
         "   %j = 1; %r = $shC[%j] @ $shC[%j]; deleteVariables(\"$shC*\"); %r = %r SPC \"[\" @ $shC[%j] @ \"]\";\n"
         "   $shC1 = \"again\"; %r = %r SPC $shC[%j]; $SHD1 = \"upper\"; %r = %r SPC $shD[%j] SPC $shD[%j];\n"
         "   return %r; }\n"
         "function shArith() { %x = 6; %s = \"12abc\"; %z = 0;\n"
         "   return (%x * 0.5) SPC (%x / 4) SPC (%x - 10) SPC (%x + 0.25) SPC (%s - 3) SPC (%undef * 3) SPC (1 / %z); }\n",
         false, ShapeScriptName);
   }

   static std::string run(const char* script) { return Con::evaluate(script, false, nullptr); }

   static CodeBlock* shapeBlock()
   {
      for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
         if (walk->name && std::strcmp(walk->name, ShapeScriptName) == 0)
            return walk;
      return nullptr;
   }

   /// Each call and the answer it must give.
   void expectAnswers()
   {
      const struct
      {
         const char* call;
         const char* expected;
      } cases[] = {
         { "return shStep();", "6 4 3.75 9.5 1 1 13" },
         // Variables keep single precision: the step is rounded as the store rounds it.
         { "return shPrecision();", "1.67772e+07 2.14748e+09 0" },
         { "return shGlobal();", "4.5 2" },
         { "return shLoops();", "012321012210wwwekkku" },
         { "return shCompare();", "00100011!" },
         { "return shArith();", "3 1.5 -4 6.25 9 0 inf" },
         { "return shIntegers();", "2 -1 0 0 6 25 18 249" },
         { "return shArrays();", "7|0|14 half half ex ex neg neg mz 0 mz [] [] big big local local 3" },
         { "return shElementTopText(4) SPC shElementTopText(4.5) SPC shElementTopText(\"k\");", "$shB4 $shB4.5 $shBk" },
         { "$SHB7 = 1; return shElementTopText(7) SPC shElementTopText(7) SPC shElementTopText(7.0);", "$shB7 $shB7 $shB7" },
         { "return shElementsAgain();", "22 [] again upper upper" },
         { "return shIntIndexes(0);", "0:1 0:1 0:2 [] 0 0 0:3 m m" },
         { "return shIntIndexes(2);",
           "2:1 2:1 (1:1 1:1 (0:1 0:1 0:2 [] 0 0 0:3 m m) 1:2 [] 1 1 1:3 m m) 2:2 [] 2 2 2:3 m m" },
         { "return shIndexTopText(9) SPC shIndexTopText(9) SPC shIndexTopText(-3);", "%b2 %b2 %b-3" },
         { "return shElementsGone() SPC shElementsGone();", "1 [] up up 1 [] up up" },
         { "return shFloatIndexes(3) SPC shFloatIndexes(-2);", "012 h h mz  mz  3 3 012 h h mz  mz  -2 -2" },
         { "return shFloatTopText(9) SPC shFloatTopText(9) SPC shFloatTopText(0.5);", "%b10 %b10 %b1.5" },
      };
      for (const auto& c : cases)
         EXPECT_EQ(run(c.call), c.expected) << c.call;
   }
};

TEST_F(InterpreterShapeTest, StepsTestsAndArithmeticGiveWhatTheWordsGive)
{
   expectAnswers();
}

TEST_F(InterpreterShapeTest, BreakpointWordsAtLineStartsChangeNoAnswer)
{
   CodeBlock* block = shapeBlock();
   ASSERT_NE(block, nullptr);
   // No debugger holds the script: each breakpoint word runs the instruction it hides.
   block->breakEverywhere();
   expectAnswers();
   block->restoreAllBreaks();
   expectAnswers();
}
} // namespace
