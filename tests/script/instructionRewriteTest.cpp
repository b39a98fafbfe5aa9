// The rewrite of a block's words into superinstructions: the common shapes answer and print as
// the plain words, also in programs that scramble what follows each shape, a breakpoint word turns
// its shape back into plain steps and a cleared one fuses it again, and a block loaded with the
// rewrite switched off runs the plain words.

#include "script/codeBlock.h"
#include "script/instructionRewrite.h"
#include "console/console.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{
using namespace Compiler;

class InstructionRewriteTest : public ::testing::Test
{
protected:
   // The object model too: the field reads run on script objects.
   static void SetUpTestSuite() { startSimForTests(); }

   void SetUp() override { wasEnabled = instructionRewriteEnabled(); }
   void TearDown() override { setInstructionRewriteEnabled(wasEnabled); }

   /// Compiles script into a block read back from its compiled bytes, as a file is loaded.
   static std::unique_ptr<CodeBlock> load(const char* script)
   {
      CodeBlock compiler;
      U8* bytes = nullptr;
      U32 size = 0;
      if (!compiler.compileToBuffer("instructionRewriteTest.cs", script, bytes, size))
         return nullptr;
      auto block = std::make_unique<CodeBlock>();
      const bool read = block->readFromMemory(nullptr, bytes + 4, size - 4);
      delete[] bytes;
      return read ? std::move(block) : nullptr;
   }

   /// A call and what the plain words answer for it.
   struct Answer
   {
      const char* call;
      const char* expected;
   };
   /// What one call answered and printed.
   struct Outcome
   {
      std::string answer;
      std::vector<std::string> printed;
   };
   /// Defines script in one form and runs every call.
   static std::vector<Outcome> runInForm(bool rewrite, const char* script, std::span<const char* const> calls)
   {
      setInstructionRewriteEnabled(rewrite);
      Con::evaluate(script, false, "instructionRewriteTest.cs");
      std::vector<Outcome> outcomes;
      for (const char* call : calls)
      {
         ConsoleCapture capture;
         const std::string answer = Con::evaluate(call, false, "instructionRewriteTest.cs");
         outcomes.push_back({ answer, capture.texts() });
      }
      return outcomes;
   }
   /// Defines script in each form in turn and runs every call: the plain form must answer what
   /// the case expects, the rewritten form what the plain form answered and print what it printed.
   static void expectPlainAnswersInBothForms(const char* script, std::span<const Answer> cases)
   {
      std::vector<const char*> calls;
      for (const Answer& c : cases)
         calls.push_back(c.call);
      const std::vector<Outcome> plain = runInForm(false, script, calls);
      const std::vector<Outcome> rewritten = runInForm(true, script, calls);
      for (size_t i = 0; i < calls.size(); i++)
      {
         EXPECT_EQ(plain[i].answer, cases[i].expected) << calls[i];
         EXPECT_EQ(rewritten[i].answer, plain[i].answer) << calls[i];
         EXPECT_EQ(rewritten[i].printed, plain[i].printed) << calls[i];
      }
   }

   bool wasEnabled = true;
};

// Line 3 begins with a step of a local (a shape's first word); line 5 holds a call with a
// constant argument.
const char* const LoopScript = "function rwLoop(%n) {\n"
                               "   for (%i = 0; %i < 10; %i++) {\n"
                               "      %s += 2.5;\n"
                               "      %b = %i % 4; }\n"
                               "   %t = rwAdd(%s, 7);\n"
                               "   return %t; }\n";

// The loop, its counter, its arithmetic, a constant argument, a variable's result and a stored
// call result answer in the rewritten form as in the plain words.
TEST_F(InstructionRewriteTest, TheCommonShapesAnswerAsThePlainWords)
{
   const std::string script = std::string("function rwAdd(%a, %b) { return %a + %b; }\n") + LoopScript +
                              "function rwShapes(%n) { %r = rwLoop(%n); %k = %r - 7; if (%k $= \"25\") %r++;\n"
                              "   for (%j = %n; %j > 0; %j -= 2) %q = %q @ %j % 3; return %r SPC %q SPC rwAdd(%n, 0.5); }\n";
   const Answer cases[] = {
      { "return rwLoop(10);", "32" },
      { "return rwShapes(10);", "33 12012 10.5" },
      { "return rwShapes(3);", "33 01 3.5" },
   };
   expectPlainAnswersInBothForms(script.c_str(), cases);
}

TEST_F(InstructionRewriteTest, ABreakpointTurnsItsLineBackIntoPlainStepsUntilCleared)
{
   setInstructionRewriteEnabled(true);
   auto block = load(LoopScript);
   ASSERT_TRUE(block);
   const std::vector<CodeWord> fused = block->rewritten.words;
   ASSERT_NE(fused, std::vector<CodeWord>(block->code, block->code + block->codeSize));

   ASSERT_TRUE(block->setBreakAtLine(3));
   // The breakpoint word stands at the line's first instruction, where its shape began: the
   // rewritten words hold the breakpoint word there, so it runs in either form.
   U32 breaks = 0;
   for (U32 ip = 0; ip < block->codeSize; ip++)
      if (U32(block->code[ip]) == Breakpoint)
      {
         breaks++;
         EXPECT_EQ(block->rewritten.words[ip], block->code[ip]);
      }
   EXPECT_EQ(breaks, 1u);

   // Cleared, the line is fused as before; breakpoints everywhere leave every breakpoint word in
   // place, and restored, the words are those of the first rewrite again.
   block->clearBreakAtLine(3);
   EXPECT_EQ(block->rewritten.words, fused);
   block->breakEverywhere();
   breaks = 0;
   for (U32 ip = 0; ip < block->codeSize; ip++)
      if (U32(block->code[ip]) == Breakpoint)
      {
         breaks++;
         EXPECT_EQ(block->rewritten.words[ip], block->code[ip]);
      }
   EXPECT_GT(breaks, 1u);
   block->restoreAllBreaks();
   EXPECT_EQ(block->rewritten.words, fused);
}

TEST_F(InstructionRewriteTest, TheSwitchLoadsPlainCodeThatGivesTheSameAnswers)
{
   const char* const script = "function rwAdd(%a, %b) { return %a + %b; }\n"
                              "function rwTwice(%n) { for (%i = 0; %i < %n; %i++) { %s += 2.5; %m = %m ^ (%i | 6); }\n"
                              "   $rwStore = %s; return %s SPC %m SPC rwAdd(%i, 1); }\n";
   setInstructionRewriteEnabled(false);
   auto plain = load(script);
   ASSERT_TRUE(plain);
   EXPECT_TRUE(plain->rewritten.empty());

   std::string answers[2];
   for (int rewrite = 0; rewrite < 2; rewrite++)
   {
      setInstructionRewriteEnabled(rewrite == 1);
      Con::evaluate(script, false, "instructionRewriteTest.cs");
      answers[rewrite] = Con::evaluate("return rwTwice(5) SPC $rwStore;", false, "instructionRewriteTest.cs");
   }
   EXPECT_EQ(answers[0], "12.5 6 6 12.5");
   EXPECT_EQ(answers[1], answers[0]);
}

// Text tests against a constant and field reads of a variable's object give the same answers
// as the plain words for every kind of value they may meet (a number
// where a text was compared, texts equal but for case, first bytes one case bit apart that are no
// letters, an undefined variable, an object by name or deleted, a field holding a text, an
// indexed field, a class field).
TEST_F(InstructionRewriteTest, TextTestsAndFieldReadsAnswerAsThePlainWordsForEveryValue)
{
   const char* const script =
      "function rwKind(%s) { switch$ (%s) { case \"apple\": return 1; case \"@\": return 2;\n"
      "   case \"7\": return 3; default: if (%s $= \"\") return 4; return 5; } }\n"
      "function rwKinds() { %t = \"\"; %n = 7; %u = \"\"; %list = \"apple APPLE Apple apples ` @ 7 x\";\n"
      "   for (%k = 0; %k < 8; %k++) %t = %t @ rwKind(getWord(%list, %k));\n"
      "   if (%none $= \"\") %t = %t @ \"E\";\n"
      "   return %t @ rwKind(%n) @ rwKind(%u) @ rwKind(7.0) @ rwKind(%n + 0.5); }\n"
      "function rwFields() { %o = new ScriptObject(rwNamed) { f = 3; }; %t = \"\";\n"
      "   for (%i = 0; %i < 3; %i++) { %o.f = %o.f + 1; %t = %t SPC %o.f * 2; }\n"
      "   %o.g = \"text\"; %o.h[2] = 9; %t = %t SPC %o.g SPC %o.g + 1 SPC %o.h[2] SPC %o.h2 + 0;\n"
      "   %o.f = \"2.5\"; %t = %t SPC %o.f + 1 SPC %o.canSaveDynamicFields + 0;\n"
      "   %p = \"rwNamed\"; %t = %t SPC %p.f + 1; %id = %o; %o.delete();\n"
      "   return %t SPC %id.f + 1 SPC %q.f + 1; }\n";
   const Answer cases[] = {
      { "return rwKinds() SPC rwFields();", "11155235E3435  8 10 12 text 1 9 9 3.5 1 3.5 1 1" },
   };
   expectPlainAnswersInBothForms(script, cases);
}

// Operations and tests of a variable against a value computed before it, remainders of float
// expressions, results stored into variables, variables copied into variables and elements,
// constant texts stored into variables and numbers stored into object fields: each gives what
// the plain words give for every value it may meet (texts,
// undefined variables, fractions, -0, values out of the integer range, NaN, division by zero,
// objects deleted or never found, class fields, indexed fields, a field met the first time).
TEST_F(InstructionRewriteTest, OperandsTestsTextsAndFieldStoresAnswerAsThePlainWords)
{
   const char* const script =
      "function rwOps(%a, %b) { %r = (%a - %b * 2) SPC (%a / (%b + 1)) SPC (%a * (%b - 1)) SPC (%a + %b * 0.5);\n"
      "   return %r SPC (%u + %b * 1); }\n"
      "function rwTests(%a, %b) { %r = \"\"; for (%i = 0; %i < %b; %i++) %r = %r @ %i;\n"
      "   while (%a != %b) { %r = %r @ \"w\"; %a = %b; }\n"
      "   %r = %r SPC (%a < %b) @ (%a == %b) @ (%a >= %b * 2) @ (%u < %b);\n"
      "   if (%a < 0 || %a >= 100) %r = %r @ \"out\"; if (!(%b > 3)) %r = %r @ \"small\";\n"
      "   return %r SPC (%a > 3) @ (%a <= 3.5) @ (%u == 0) @ (%b != 2.5); }\n"
      "function rwRemainders(%a, %b) { %z = 0;\n"
      "   return ((%a + %b) % 7) SPC ((%a - 10) % 3) SPC ((%a * 1) % 0) SPC ((%a * 1e30) % 5) SPC\n"
      "      ((%z / %z) % 5) SPC ((%a + 0.5) | 0) SPC ((%b * 2) & 255) SPC ((%a + 1) ^ 3) SPC ((%a * 1) % -1); }\n"
      "function rwMod(%a) { return (%a % 3) SPC (-%a % 3) SPC (%a % -3) SPC ((%a * 4294967296) % 5) SPC\n"
      "   (7 % (%a * 4294967296)) SPC ((%a * -4294967296) % 5) SPC ((%a * 4294967296 + 1) % (%a * 2147483648)); }\n"
      "function rwTexts() { %s = \"abc\"; $rwText = \"k\"; %e = \"\"; %l = \"a longer text than a record keeps\";\n"
      "   %a = %b = \"t\"; %n = 5; %n = \"n\"; return %s @ $rwText @ %e @ %l @ %a @ %b @ %n; }\n"
      "function rwLastText() { %s = \"xyz\"; }\n"
      "function rwResults(%a, %b) { %s = %a * %b; %t = %u = %a - %b; %m = %a % 3; %n = (%a + %b) % 4; %k = %a * 0.5;\n"
      "   %j = (%w = %a + 1) SPC %w; $rwSum = %a + %b; return %s SPC %t SPC %u SPC %m SPC %n SPC %k SPC %j SPC $rwSum; }\n"
      "function rwCopies(%x) { %y = %x; %z = %w = %x; $rwCopy = %x; %x = %x; %n = %m;\n"
      "   return %y @ \"|\" @ %z @ \"|\" @ %w @ \"|\" @ $rwCopy @ \"|\" @ %x @ \"|\" @ %n @ \"|\" @ (%y $= %x) @ (%y + 1); }\n"
      "function rwElements(%x) { for (%i = 0; %i < 4; %i++) { %v = %i % 2 ? %x : %i; $rwE[%i] = %v; $rwE[%i, 1] = %v; }\n"
      "   return $rwE0 @ $rwE1 @ $rwE2 @ $rwE3 @ \"|\" @ $rwE3_1 @ \"|\" @ ($rwE[3] $= %x) @ ($rwE[2] + 1) @ \"|\" @ rwLastElement(%x); }\n"
      "function rwLastElement(%x) { $rwF[1] = %x; }\n"
      "function rwBump(%o) { %o.f = %o.f + 2; }\n"
      "function rwStores() { %o = new ScriptObject(); %p = new ScriptObject(); %t = \"\";\n"
      "   for (%i = 0; %i < 3; %i++) { %o.f = %o.f + 1; %o.g = %i * 2; %t = %t @ %o.f @ %o.g; }\n"
      "   %o.h = 2.5 * 1; %o.k = -1 * 0; %o.m = 1000000 * 3; %o.n[1] = 3 + 0; %o.canSaveDynamicFields = %o.f * 0;\n"
      "   %t = %t SPC %o.h SPC %o.k SPC %o.m SPC %o.n1 SPC %o.canSaveDynamicFields SPC rwBump(%o) SPC %o.f;\n"
      "   for (%i = 0; %i < 2; %i++) { %q = %i ? %p : %o; %q.f = %q.f + 10; %t = %t SPC %o.f SPC %p.f; }\n"
      "   $rwO = %p; $rwO.f = $rwO.f + 1; $rwO.f = $rwO.f + 1; %t = %t SPC %p.f;\n"
      "   %id = %o; %o.delete(); %id.f = 5 + 0; %w = 0; %w.f = 1 + 0; %x = \"rwNoSuch\"; %x.f = 2 + 0;\n"
      "   %p.delete(); return %t SPC %id.f; }\n";
   const Answer cases[] = {
      { "return rwOps(7, 2);", "3 2.33333 7 8 2" },
      { "return rwOps(\"12abc\", \"x\");", "12 12 -12 12 0" },
      { "return rwOps(1, -1) SPC rwOps(%undefined, 0);", "3 inf -2 0.5 -1 0 0 -0 0 0" },
      { "return rwTests(1, 3);", "012w 0101small 0111" },
      { "return rwTests(150, 5.5);", "012345w 0101 1011" },
      { "return rwTests(\"abc\", \"\");", " 0110small 0111" },
      { "return rwRemainders(9, 4);", "6 -1 0 2 0 9 8 9 0" },
      { "return rwRemainders(-9.75, 0.5);", "-2 -1 0 -3 0 -9 1 -5 0" },
      { "return rwMod(7) SPC rwMod(-7);", "1 -1 1 2 7 -2 1 -1 1 -1 -2 7 2 -2147483647" },
      { "return rwResults(7, 2) SPC rwResults(\"x\", 1.5);", "14 5 5 1 1 3.5 8 8 9 0 -1.5 -1.5 0 1 0 1 1 1.5" },
      { "return rwCopies(5) SPC rwCopies(2.5) SPC rwCopies(\"txt\");", "5|5|5|5|5||16 2.5|2.5|2.5|2.5|2.5||13.5 txt|txt|txt|txt|txt||11" },
      { "return rwCopies(-1 * 0) SPC rwCopies(1000000 * 1) SPC rwCopies(\"a longer text than a record keeps\");",
        "-0|-0|-0|-0|-0||11 1e+06|1e+06|1e+06|1e+06|1e+06||11e+06 "
        "a longer text than a record keeps|a longer text than a record keeps|a longer text than a record keeps|"
        "a longer text than a record keeps|a longer text than a record keeps||11" },
      { "return rwElements(7) SPC rwElements(0.5) SPC rwElements(\"k\") SPC rwElements(\"\");",
        "0727|7|13|7 00.520.5|0.5|13|0.5 0k2k|k|13|k 02||13|" },
      { "return rwTexts() SPC rwLastText();", "abcka longer text than a record keepsttn xyz" },
      { "return rwStores();", "102234 2.5 -0 3e+06 3 0 5 5 15  15 10 12 " },
   };
   expectPlainAnswersInBothForms(script, cases);
}
TEST_F(InstructionRewriteTest, CountersStepAsThePlainWordsAcrossEveryRange)
{
   // A counter holding an integer steps as an integer within six digits; its texts, the element
   // names it makes and its comparisons must read as the plain words' float everywhere, above the
   // limit, for fractions and for counters that hold text or a float.
   const char* const script =
      "function rwCount(%v, %times) { %r = \"\"; for (%k = 0; %k < %times; %k++) { %v++; %r = %r @ %v @ \",\"; } return %r; }\n"
      "function rwDown(%v, %times) { %r = \"\"; for (%k = 0; %k < %times; %k++) { %v--; %r = %r @ %v @ \",\"; } return %r; }\n"
      "function rwSteps(%v) { %a = %v; %a += 2; %b = %v; %b -= 3; %c = %v; %c += 0.5; %d = %v; %d += 1000000;\n"
      "   %e = %v; %e -= 999999; %f = %v; %f += 999999; return %a SPC %b SPC %c SPC %d SPC %e SPC %f; }\n"
      "function rwNames(%from, %to) { for (%i = %from; %i < %to; %i++) $rwN[%i] = %i;\n"
      "   return $rwN999998 @ \"|\" @ $rwN999999 @ \"|\" @ $rwN[\"1e+06\"] @ \"|\" @ $rwN1000000 @ \"|\" @ (%i == 1000001) @ (%i $= \"1e+06\"); }\n";
   const Answer cases[] = {
      { "return rwCount(999997, 4);", "999998,999999,1e+06,1e+06," },
      { "return rwDown(-999997, 4);", "-999998,-999999,-1e+06,-1e+06," },
      { "return rwCount(-2, 4) SPC rwDown(1, 2);", "-1,0,1,2, 0,-1," },
      { "return rwCount(\"5\", 2) SPC rwCount(\"\", 1) SPC rwCount(2.5, 2) SPC rwCount(\"0x10\", 1);", "6,7, 1, 3.5,4.5, 17," },
      { "return rwCount(2147483647, 1) SPC rwCount(16777216, 2);", "2.14748e+09, 1.67772e+07,1.67772e+07," },
      { "return rwSteps(7) SPC rwSteps(-7);", "9 4 7.5 1.00001e+06 -999992 1.00001e+06 -5 -10 -6.5 999993 -1.00001e+06 999992" },
      { "return rwSteps(1) SPC rwSteps(\"3\");", "3 -2 1.5 1e+06 -999998 1e+06 5 0 3.5 1e+06 -999996 1e+06" },
      { "return rwNames(999998, 1000001);", "999998|999999|1e+06||11" },
   };
   expectPlainAnswersInBothForms(script, cases);
}
TEST_F(InstructionRewriteTest, OperationsHandedOnAsArgumentsAndResultsReadAsThePlainWords)
{
   // `f(%n - 1)` and `return %x + 1;` compute an integer variable's sum as integers within six
   // digits: the callee's argument, the caller's number and every text must stay the plain words'
   // float everywhere else (above the limit, -0, fractions, texts, other operations).
   const char* const script =
      "function rwEcho(%x) { return %x; }\n"
      "function rwArgs(%v) { return rwEcho(%v - 1) @ \",\" @ rwEcho(%v + 1) @ \",\" @ rwEcho(%v * 2) @ \",\" @\n"
      "   rwEcho(%v / 4) @ \",\" @ rwEcho(%v + 0.5) @ \",\" @ rwEcho(%v - 999999) @ \",\" @ rwEcho(%v * 0); }\n"
      "function rwNext(%x) { return %x + 1; }\n"
      "function rwPrev(%x) { return %x - 3; }\n"
      "function rwHalf(%x) { return %x * 0.5; }\n"
      "function rwResults(%v) { %n = rwNext(%v); %p = rwPrev(%v) + 0; return %n SPC %p SPC (rwNext(%v) @ \"t\") SPC\n"
      "   rwHalf(%v) SPC (rwNext(%v) + rwPrev(%v)); }\n"
      "function rwDepth(%n) { if (%n < 1) return 0; return rwDepth(%n - 1) + 1; }\n";
   const Answer cases[] = {
      { "return rwArgs(5);", "4,6,10,1.25,5.5,-999994,0" },
      { "return rwArgs(-5);", "-6,-4,-10,-1.25,-4.5,-1e+06,-0" },
      { "return rwArgs(1) SPC rwArgs(0);", "0,2,2,0.25,1.5,-999998,0 -1,1,0,0,0.5,-999999,0" },
      { "return rwArgs(999999) SPC rwArgs(-999998);", "999998,1e+06,2e+06,250000,1e+06,0,0 -999999,-999997,-2e+06,-250000,-999998,-2e+06,-0" },
      { "return rwArgs(\"7\") SPC rwArgs(\"\") SPC rwArgs(2.5);", "6,8,14,1.75,7.5,-999992,0 -1,1,0,0,0.5,-999999,0 1.5,3.5,5,0.625,3,-999996,0" },
      { "return rwArgs(2147483647);", "2.14748e+09,2.14748e+09,4.29497e+09,5.36871e+08,2.14748e+09,2.14648e+09,0" },
      { "return rwResults(5) SPC rwResults(-1) SPC rwResults(999998);", "6 2 6t 2.5 8 0 -4 0t -0.5 -4 999999 999995 999999t 499999 1.99999e+06" },
      { "return rwResults(999999) SPC rwResults(\"x\");", "1e+06 999996 1e+06t 500000 2e+06 1 -3 1t 0 -2" },
      { "return rwDepth(50) SPC rwDepth(\"3\") SPC rwDepth(2.5);", "50 3 2" },
   };
   expectPlainAnswersInBothForms(script, cases);
}
/// Writes programs of the shapes the rewrite fuses, each followed by statements drawn at random
/// (from a fixed seed) that change what the next shapes meet: a variable turned from a number
/// into a text or an empty one, the object variable pointed at another object, a name, nothing
/// or a missing object, fields and elements written, removed or printed. Loop counters are never
/// written outside their own shape and texts grow by short pieces only, so every program ends
/// soon with short texts.
class ScrambledShapesWriter
{
public:
   explicit ScrambledShapesWriter(U32 seed) : mState(seed * 2654435761u + 1) {}

   /// A function `name` running `shapes` shapes with their followers six times over, after the
   /// functions and methods it calls.
   std::string write(const std::string& name, U32 shapes)
   {
      std::string body;
      for (U32 i = 0; i < shapes; i++)
      {
         body += "      " + std::string(pick(Shapes)) + "\n";
         for (U32 n = below(4); n > 0; n--)
            body += "      " + follower() + "\n";
      }
      return "function SgThing::bump(%this, %n) { %this.count = %this.count + %n; return %this.count; }\n"
             "function sgBack(%a, %b) { if (%b $= \"\") return %a @ \"e\"; return %a + 1; }\n"
             "function sgMix(%a, %b) { if (%a > %b) return %a * %b + 1; if (%a $= %b) return %b; return %b % 5; }\n"
             "function " + name + "() {\n"
             "   %oa = new ScriptObject(sgA) { class = \"SgThing\"; f = 1; };\n"
             "   %ob = new ScriptObject(sgB) { class = \"SgThing\"; g = \"b\"; };\n"
             "   %o = %oa; %x = 1; %y = 2; %s = \"k1\"; %t = \"\";\n"
             "   for (%i = 0; %i < 6; %i++) {\n" +
             body +
             "      echo(%i SPC %x SPC %y SPC %s SPC %t);\n"
             "   }\n"
             "   %r = %t SPC %x SPC %y SPC %s SPC sgA.f SPC sgA.g SPC sgA.h1 SPC sgA.count SPC sgB.f SPC sgB.g SPC\n"
             "      sgB.count SPC $sgA[0] SPC $sgA[3] SPC $sgA[\"k\"] SPC $sgB[2, 1] SPC %a0 SPC %a1 SPC %a2;\n"
             "   %oa.delete(); %ob.delete(); deleteVariables(\"$sg*\");\n"
             "   return %r;\n"
             "}\n";
   }

private:
   // Each shape is a statement the rewrite fuses at least in part: field reads and writes,
   // elements of global and local arrays, numeric loops, method and function calls with
   // computed arguments and results, joins, and comparisons that decide a jump.
   static constexpr const char* Shapes[] = {
      "%x = %o.f + 1;",
      "%o.f = %o.f + %i;",
      "%o.g = %i * 2;",
      "%t = %t @ %o.g;",
      "%y = %o.h[%i % 2];",
      "%o.h[%i % 2] = %x;",
      "$sgA[%i] = %x;",
      "%y = $sgA[%i - 1] + 1;",
      "$sgB[%i, 1] = %i * 2;",
      "%s = $sgB[%i, 1] @ $sgA[%i];",
      "%a[%i % 3] = %x; %x = %a[(%i + 1) % 3];",
      "for (%k = 0; %k < %i; %k++) %y += 0.5;",
      "for (%k = 3; %k > 0; %k -= 1) %x = %x * 2 % 97;",
      "%k = 0; while (%k < 3) { %k++; %s = %s + %k; }",
      "%x = %o.bump(%i);",
      "%o.bump(%x - 1);",
      "%y = sgBack(%y + 1, %x);",
      "%t = %t @ %i;",
      "%t = %t SPC %x;",
      "%s = \"k\" @ %i;",
      "%t = %t @ %s @ \"|\";",
      "if (%s $= \"k1\") %t = %t @ \"=\";",
      "if (%x < %i) %t = %t @ \"<\"; else %t = %t @ \">\";",
      "if (%x >= 3 && %y != 0) %t = %t @ \"&\";",
      "switch$ (%s) { case \"k2\": %t = %t @ \"2\"; case \"\": %t = %t @ \"e\"; default: %t = %t @ \"d\"; }",
      "if (!(%y > 2.5)) %t = %t @ \"!\";",
      "%x = %y == %x;",
      "%y = %x;",
      "%s = \"txt\";",
      "%x++;",
      "%y -= 2;",
      "%x = (%x + %y) % 7;",
      "%t = %t @ (%y < %x);",
      "%x = sgBack(%x, 2);",
      "%y = sgBack(%i % 3, %x);",
      "%s = sgMix(%x, %y);",
      "if (%x $= %s) %t = %t @ \"s\";",
      "%y = $sgA[%x | 0];",
      "$sgA[%i * 2] = %y;",
      "%y = $sgB[%i, %x % 4] @ $sgB[%i - 1, 1];",
      "%a[%i] = %y; %y = %a[%i - 1];",
   };
   static constexpr const char* Values[] = {
      "0", "1", "-1", "2.5", "\"7\"", "\"abc\"", "\"\"", "1000000", "999999", "\"0x10\"", "-1 * 0", "16777216",
      "\"4X\"", "\"4x\"", "\"ABC\"", "\"K1\"", "\" 3\"", "%i", "%i + 0.5", "%y", "%x",
   };
   static constexpr const char* Objects[] = { "%oa", "%ob", "\"sgA\"", "\"sgB\"", "\"\"", "0", "\"sgMissing\"" };
   static constexpr const char* Fields[] = { "f", "g", "h0", "h1", "count" };
   static constexpr const char* Indexes[] = { "%i", "0", "%i + 1", "\"k\"", "3" };

   std::string follower()
   {
      const std::string value = pick(Values);
      switch (below(12))
      {
      case 0: return "%x = " + value + ";";
      case 1: return "%y = " + value + ";";
      case 2: return "%s = " + value + ";";
      case 3: return "%o = " + std::string(pick(Objects)) + ";";
      case 4: return "%o." + std::string(pick(Fields)) + " = " + value + ";";
      case 5: return "$sgA[" + std::string(pick(Indexes)) + "] = " + value + ";";
      case 6: return "%a[" + std::to_string(below(3)) + "] = " + value + ";";
      case 7: return below(2) ? "%x++;" : "%y -= 0.25;";
      case 8: return "%t = %t @ \"~\";";
      case 9: return "echo(%x SPC %y SPC %s SPC %o.f SPC $sgA[%i]);";
      case 10: return below(2) ? "deleteVariables(\"$sgB*\");" : "%o.f = \"\";";
      default: return below(2) ? "%s = %x @ \"\";" : "%x = %y;";
      }
   }

   U32 below(U32 count)
   {
      // xorshift32: the same programs on every platform.
      mState ^= mState << 13;
      mState ^= mState >> 17;
      mState ^= mState << 5;
      return mState % count;
   }
   template <size_t N> const char* pick(const char* const (&items)[N]) { return items[below(U32(N))]; }

   U32 mState;
};

TEST_F(InstructionRewriteTest, ScrambledProgramsOfTheFusedShapesAnswerAsThePlainWords)
{
   constexpr U32 Programs = 48;
   size_t fused = 0;
   for (U32 seed = 1; seed <= Programs; seed++)
   {
      const std::string name = "sgProgram" + std::to_string(seed);
      const std::string program = ScrambledShapesWriter(seed).write(name, 10);
      const std::string call = "return " + name + "();";
      const char* const calls[] = { call.c_str() };
      const std::vector<Outcome> plain = runInForm(false, program.c_str(), calls);
      const std::vector<Outcome> rewritten = runInForm(true, program.c_str(), calls);
      EXPECT_EQ(rewritten[0].answer, plain[0].answer) << program;
      EXPECT_EQ(rewritten[0].printed, plain[0].printed) << program;
      setInstructionRewriteEnabled(true);
      auto block = load(program.c_str());
      ASSERT_TRUE(block) << program;
      fused += block->rewritten.steps.size();
   }
   // The programs run the rewritten form at all.
   EXPECT_GT(fused, size_t(Programs));
}

TEST_F(InstructionRewriteTest, VariablesHandedOnWithTheirSelectAndDroppedResultsReadAsThePlainWords)
{
   // `f(%x)` and `return %x;` select their variable in the same step; a call's result or a field
   // store's text that the statement drops stays the top text, which a function without `return`
   // answers, whether the call went to script, to a native text function or to a void one.
   const char* const script =
      "function rwEcho(%x) { return %x; }\n"
      "function rwPass(%a) { return rwEcho(%a) @ \",\" @ rwEcho($rwGlobal) @ \",\" @ rwEcho(%u) @ \",\" @ (rwEcho(%a) + 1); }\n"
      "function rwGive(%v) { return %v; }\n"
      "function rwGiveGlobal() { return $rwGlobal; }\n"
      "function rwFib(%n) { if (%n < 2) return %n; return rwFib(%n - 1) + rwFib(%n - 2); }\n"
      "function rwDropCall(%v) { rwEcho(%v); }\n"
      "function rwDropNative(%t) { strupr(%t); }\n"
      "function rwDropVoid() { echo(\"\"); }\n"
      "function rwBump(%o, %n) { for (%i = 0; %i < %n; %i++) %o.f = %o.f + 1; }\n"
      "function rwBumpThen(%o) { %o.f = %o.f + 2; %o.g = 1 + 0; return %o.f SPC %o.g; }\n"
      "function rwHalf(%o) { %o.f = %o.f + 0.5; }\n";
   const Answer cases[] = {
      { "$rwGlobal = \"g\"; return rwPass(5) SPC rwPass(\"t\") SPC rwPass(2.5);", "5,g,,6 t,g,,1 2.5,g,,3.5" },
      { "return rwGive(7) SPC rwGive(\"txt\") SPC rwGive(-1 * 0) SPC rwGive(1000000 * 1) SPC rwGiveGlobal() @ rwGive();",
        "7 txt -0 1e+06 g" },
      { "return rwFib(15) SPC (rwFib(10) + 1) SPC rwFib(\"3\");", "610 56 2" },
      { "return rwDropCall(3) @ rwDropCall(\"x\") @ rwDropNative(\"ab\") @ \"[\" @ rwDropVoid() @ \"]\";", "3xAB[]" },
      { "%o = new ScriptObject(); %r = rwBump(%o, 3) SPC %o.f SPC rwBumpThen(%o) SPC rwHalf(%o) SPC rwBump(%o, 1);\n"
        "   %o.delete(); return %r SPC rwBump(%o, 1);",
        "3 3 5 1 5.5 6.5 1" },
   };
   expectPlainAnswersInBothForms(script, cases);
}
TEST_F(InstructionRewriteTest, UpdatesLoopStepsCopiesAndJumpsAnswerAsThePlainWords)
{
   // A variable updated with a constant or a value (`%t = %t + 1;`, `%c = %c + %i % 11;`), a loop's
   // step together with its test, a selected element copied into a variable and a shape that goes
   // on at a jump (a case of a switch, `if (...) break;`) must answer and print as the plain words
   // for every value they meet: texts, fractions, -0, undefined variables and elements, globals
   // removed between two runs, results used again, counters that hold texts or pass a million.
   const char* const script =
      "function rwUpdate(%v) { %a = %v; %a = %a + 1; %b = %v; %b = %b - 2.5; %c = %v; %c = %c * 3; %d = %v; %d = %d / 4;\n"
      "   %u = %u + 1; %w = %v; %r = (%w = %w * 2) SPC %w; $rwG = $rwG + %v; $rwG = $rwG * 2;\n"
      "   %p = %v * 3 - 1; %q = %q / 2 + 1; %l = %v; %m = (%l = %l * 0.5 - 2) SPC %l;\n"
      "   return %a SPC %b SPC %c SPC %d SPC %u SPC %r SPC $rwG SPC %p SPC %q SPC %m; }\n"
      "function rwAccumulate(%v, %n) { %s = %v; %c = %v; %f = %v;\n"
      "   for (%i = 0; %i < %n; %i++) { %s = %s + %i % 3; %c = %c - (%i & 6); %f = %f * 0.5 + 0.25; }\n"
      "   %e = %v; %e = %e + $rwE[%n]; %k = %v; %k = %k / (%n - %n); return %s SPC %c SPC %f SPC %e SPC %k; }\n"
      "function rwLoops(%from, %to) { %r = \"\"; for (%i = %from; %i < %to; %i++) { if (%i == 3) continue; %r = %r @ %i @ \",\"; }\n"
      "   for ($rwI = %from; $rwI <= %to; $rwI += 2) %r = %r @ \"g\" @ $rwI; for (%j = %to; %j > %from; %j--) %r = %r @ \"d\";\n"
      "   for (%m = 0; %m != 3; %m++) %r = %r @ \"m\";\n"
      "   for (%k = 0; %k < 1000; %k++) { if (%k >= 2) break; %r = %r @ \"b\"; } return %r SPC %i SPC $rwI SPC %j SPC %k; }\n"
      "function rwCopies(%n) { %a[0] = \"text\"; %a[1] = 7; %a[2] = 2.5; %a[3] = -1 * 0; %a[4] = \"\"; %a[5] = 1000000 * 1;\n"
      "   %r = \"\"; for (%i = 0; %i < %n; %i++) { %s = %a[%i % 7]; %t = %u = %a[(%i + 1) % 7]; %r = %r @ %s @ \"/\" @ %t @ \"/\" @ %u @ \"|\";\n"
      "   %s = %a[%i % 7]; if (%s $= \"TEXT\") %r = %r @ \"T\"; %t = %a[%i % 3]; switch$ (%t) { case \"7\": %r = %r @ \"7\"; } }\n"
      "   return %r; }\n"
      "function rwCases(%n) { %t = 0; %r = \"\"; for (%i = 0; %i < %n; %i++) { %s = %i % 4 == 3 ? \"CHERRY\" : %i % 4;\n"
      "   switch$ (%s) { case \"0\": %t = %t + 1; case \"1\": %t = %t + 2; case \"cherry\": %t = %t + 3; default: %t = %t + 5; }\n"
      "   %r = %r @ %t @ \",\"; } return %r; }\n"
      "function rwElementSums(%v) { deleteVariables(\"$rwS*\"); $rwS[0] = %v; $rwS[1] = 2; $rwS[2] = \"t\"; $rwS[3] = 0.5; %r = \"\";\n"
      "   for (%i = 1; %i < 4; %i++) %r = %r SPC ($rwS[%i - 1] + $rwS[%i]) @ \",\" @ ($rwS[%i] - $rwS[%i - 1]) @ \",\" @\n"
      "      ($rwS[%i] / $rwS[%i - 1]) @ \",\" @ ($rwS[%i] * $rwS[%i + 1]); return %r; }\n"
      "function rwShifts(%v) { %a = %v; return (%a >> 1) SPC (%a << 3) SPC ((%a - 1) >> 1) SPC ((%a * 2) << 40) SPC (%a >> 70) SPC\n"
      "   ((%a + 0.5) >> -1) SPC (%a << 64); }\n"
      "function rwTests(%a, %b, %n) { %r = \"\"; %i = 0; while (1) { %i++; if (%i > %n) break;\n"
      "   if (%a + %i < %b && %b - %i >= %a || %a * %i == %b) %r = %r @ \"x\"; else %r = %r @ \"o\";\n"
      "   if ((%a < %b) == (%i > 2)) %r = %r @ \"=\"; %r = %r @ (%a * 1 != %b * 1 && %i * 1 <= 2);\n"
      "   if (%i + 1 < %b || %a - 0.5 >= %n) %r = %r @ \"+\"; if (%i >= %b) %r = %r @ \">\"; if (%u < %i) %r = %r @ \"u\";\n"
      "   if (%a < 0 || %a >= 3) %r = %r @ \"|\"; if (%b > 1 && %i <= 2) %r = %r @ \"&\"; %r = %r @ (%b < 1 || %i > 1) @ (%i == 2 && %b != 3); }\n"
      "   return %r; }\n";
   const Answer cases[] = {
      { "deleteVariables(\"$rwG\"); return rwUpdate(5);", "6 2.5 15 1.25 1 10 10 10 14 1 0.5 0.5" },
      { "deleteVariables(\"$rwG\"); return rwUpdate(\"abc\") SPC rwUpdate(2.5);",
        "1 -2.5 0 0 1 0 0 0 -1 1 -2 -2 3.5 0 7.5 0.625 1 5 5 5 6.5 1 -0.75 -0.75" },
      { "deleteVariables(\"$rwG\"); return rwUpdate(-1 * 0) SPC rwUpdate(1000000) SPC rwUpdate(\"0x10\");",
        "1 -2.5 -0 -0 1 -0 -0 0 -1 1 -2 -2 1e+06 999998 3e+06 250000 1 2e+06 2e+06 2e+06 3e+06 1 499998 499998 "
        "17 13.5 48 4 1 32 32 4.00003e+06 47 1 6 6" },
      { "deleteVariables(\"$rwE*\"); return rwAccumulate(0, 12) SPC rwAccumulate(\"7\", 3);", "12 -28 0.499878 0 -nan 10 5 1.3125 7 inf" },
      { "$rwE[2] = \"x\"; $rwE[3] = 2.5; return rwAccumulate(0.5, 2) SPC rwAccumulate(999998, 3) SPC rwAccumulate(\"\", 0);",
        "1.5 0.5 0.5 0.5 inf 1e+06 999996 125000 1e+06 inf    0 -nan" },
      { "return rwLoops(0, 6) SPC rwLoops(\"2\", \"5\");", "0,1,2,4,5,g0g2g4g6ddddddmmmbb 6 8 0 2 2,4,g2g4dddmmmbb 5 6 2 2" },
      { "return rwLoops(2.5, 5) SPC rwLoops(999998, 1000001);",
        "2.5,3.5,4.5,g2.5g4.5dddmmmbb 5.5 6.5 2 2 999998,999999,1e+06,g999998g1e+06dddmmmbb 1e+06 1e+06 999998 2" },
      { "return rwCopies(8);", "text/7/7|T7/2.5/2.5|72.5/-0/-0|-0//|/1e+06/1e+06|71e+06//|/text/text|text/7/7|T7" },
      { "return rwCases(9) SPC rwCases(0);", "1,3,8,11,12,14,19,22,23, " },
      { "return rwElementSums(3) SPC rwElementSums(\"x\") SPC rwElementSums(-1 * 0);",
        " 5,-1,0.666667,0 2,-2,0,0 0.5,0.5,inf,0  2,2,inf,0 2,-2,0,0 0.5,0.5,inf,0  2,2,-inf,0 2,-2,0,0 0.5,0.5,inf,0" },
      { "return rwShifts(9) SPC rwShifts(-9) SPC rwShifts(\"7\") SPC rwShifts(2.5) SPC rwShifts(\"\");",
        "4 72 4 0 0 0 0 -5 -72 -5 0 -1 -1 0 3 56 3 0 0 0 0 1 16 0 0 0 0 0 0 0 -1 0 0 0 0" },
      { "return rwTests(1, 5, 4) SPC rwTests(3, 3, 3) SPC rwTests(\"a\", 0.5, 2) SPC rwTests(-1 * 0, 0, 1);",
        "x1+u&00x1+u&11x=0+u10o=0u10 x=0+u|&00o=0u|&10o0>u|10 o1>u10o1>u11 x=0>u10" },
   };
   expectPlainAnswersInBothForms(script, cases);
}

} // namespace

namespace
{
TEST_F(InstructionRewriteTest, HeapElementsAndCopiesOfVariablesAnswerAsThePlainWords)
{
   // A binary heap kept in global array elements: elements compared, copied into one another and
   // stored through integer indexes and an index plus one, for values that are numbers, texts,
   // fractions and -0. Elements reached by negative, six-digit, seven-digit and the largest
   // indexes, elements that do not exist yet, hold texts or are deleted between two runs, and a
   // copy of a variable whose text the function answers (it has no `return`) must answer as the
   // plain words.
   const char* const script =
      "function rwHeapPush(%value) { %i = $rwH::size; $rwH::size = %i + 1;\n"
      "   while (%i > 0) { %parent = (%i - 1) >> 1; if ($rwH::item[%parent] <= %value) break;\n"
      "      $rwH::item[%i] = $rwH::item[%parent]; %i = %parent; }\n"
      "   $rwH::item[%i] = %value; }\n"
      "function rwHeapPop() { %top = $rwH::item[0]; %size = $rwH::size - 1; $rwH::size = %size; %last = $rwH::item[%size];\n"
      "   %i = 0; while (1) { %child = %i * 2 + 1; if (%child >= %size) break;\n"
      "      if (%child + 1 < %size && $rwH::item[%child + 1] < $rwH::item[%child]) %child++;\n"
      "      if (%last <= $rwH::item[%child]) break; $rwH::item[%i] = $rwH::item[%child]; %i = %child; }\n"
      "   $rwH::item[%i] = %last; return %top; }\n"
      "function rwHeap(%values) { $rwH::size = 0; for (%k = 0; %k < getWordCount(%values); %k++) rwHeapPush(getWord(%values, %k));\n"
      "   %r = \"\"; while ($rwH::size > 0) %r = %r SPC rwHeapPop(); return %r; }\n"
      "function rwReach(%i) { $rwR[%i] = %i * 2; $rwR[%i + 1] = $rwR[%i]; %c = $rwR[%i - 1]; %d = %c;\n"
      "   return $rwR[%i + 1] SPC %d SPC $rwR[%i] SPC ($rwR[%i + 1] < $rwR[%i - 1]); }\n"
      "function rwLastCopy(%x) { %y = %x; }\n"
      "function rwLoopCopy(%n) { %i = 0; while (%i < %n) { %j = %i + 1; %i = %j; } }\n";
   const Answer cases[] = {
      { "return rwHeap(\"5 3 9 1 7 2 8 2 0 6\");", " 0 1 2 2 3 5 6 7 8 9" },
      { "return rwHeap(\"x 2.5 -1 1e6 -0 abc 0.5 3\");", " -1 -0 x abc 0.5 2.5 3 1e6" },
      { "return rwHeap(\"4\") @ rwHeap(\"\") @ \"|\" @ $rwH::item[0] @ \"|\" @ $rwH::item[1];", " 4|4|1e6" },
      { "deleteVariables(\"$rwR*\"); return rwReach(3) SPC rwReach(-5) SPC rwReach(0);", "6  6 0 -10  -10 1 0  0 0" },
      { "$rwR[6] = \"t\"; $rwR[999998] = \"big\"; return rwReach(7) SPC rwReach(999999) SPC rwReach(1000000);",
        "14 t 14 0 2e+06 big 2e+06 0 2e+06 2e+06 2e+06 0" },
      { "deleteVariables(\"$rwR*\"); return rwReach(7) SPC rwReach(2147483647) SPC rwReach(\"t\");",
        "14  14 0 4.29497e+09 4.29497e+09 4.29497e+09 0 0  0 0" },
      { "return rwLastCopy(5) SPC rwLastCopy(\"text\") SPC rwLastCopy(2.5) SPC rwLoopCopy(4) SPC rwLoopCopy(0);",
        "5 text 2.5 4 " },
   };
   expectPlainAnswersInBothForms(script, cases);
}

// Elements named by one integer compared where they lie (with the value below, with a variable,
// two elements with each other under `&&`) and copied into one another: each answers as the plain
// words for elements that do not exist yet, hold texts, fractions or -0, are deleted or made by
// another function between two runs of a step, sit at negative, sparse and huge indexes (past
// the largest index kept by number), and for arrays enough to share their places in the cache.
TEST_F(InstructionRewriteTest, ElementsComparedAndCopiedInPlaceAnswerAsThePlainWords)
{
   const char* const script =
      "function rwAbove(%i, %v) { if ($rwN[%i] <= %v) return \"le\"; return \"gt\"; }\n"
      "function rwBelow(%i, %v) { if (%v <= $rwN[%i]) return \"le\"; return \"gt\"; }\n"
      "function rwFalls(%i) { %r = $rwN[%i + 1] < $rwN[%i] && %i >= 0; %s = %i >= 0 && $rwN[%i + 1] < $rwN[%i];\n"
      "   return %r @ %s; }\n"
      "function rwCompares(%i, %v) { return rwAbove(%i, %v) @ rwBelow(%i, %v) @ rwFalls(%i) @ rwFalls(%i - 1); }\n"
      "function rwCopy(%i, %j) { $rwN[%i] = $rwN[%j]; }\n"
      "function rwCopyRead(%i, %j) { $rwN[%i] = $rwN[%j]; %t = \"\"; return $rwN[%i] @ \"|\" @ rwCopy(%j, %i); }\n"
      "function rwSet(%i, %v) { $rwN[%i] = %v; }\n"
      "function rwFill(%n) { for (%i = 0; %i < %n; %i++) $rwN[%i] = %n - %i; }\n"
      "function rwShift(%n) { for (%i = 1; %i < %n; %i++) $rwN[%i - 1] = $rwN[%i]; return $rwN[0] SPC $rwN[%n - 2]; }\n"
      "function rwSums(%n, %m) { %t = 0; %u = 1; $rwT = 2; %w = 3;\n"
      "   for (%i = 0; %i < %n; %i++) { %t = (%t + $rwN[%i]) % 1000003; %u = (%u * $rwN[%i]) % %m; $rwT = ($rwT - $rwN[%i]) | 0;\n"
      "      %w = ((%w + $rwN[%i]) & 255) * 2; }\n"
      "   return %t SPC %u SPC $rwT SPC %w; }\n"
      "function rwMany(%arrays) { %t = \"\";\n"
      "   for (%k = 0; %k < %arrays; %k++) eval(\"function rwM\" @ %k @ \"(%i, %v) { $rwM\" @ %k @ \"[%i] = %v;\"\n"
      "      @ \" if ($rwM\" @ %k @ \"[%i] <= 1) return $rwM\" @ %k @ \"[%i] - 1; return $rwM\" @ %k @ \"[%i] + 10; }\");\n"
      "   for (%k = 0; %k < %arrays; %k++) %t = %t @ call(\"rwM\" @ %k, %k % 5, %k % 4);\n"
      "   return %t; }\n";
   // Each array's function answers -1, 0, 12 and 13 in turn (its value 0 to 3).
   std::string many;
   for (int round = 0; round < 300 / 4; round++)
      many += "-101213";
   const std::string manyTwice = many + " " + many;
   const Answer cases[] = {
      { "deleteVariables(\"$rwN*\"); return rwCompares(0, 0) SPC rwCompares(3, -1) SPC rwCopyRead(1, 2);", "lele0000 gtle0000 |" },
      { "rwFill(6); $rwN[7] = 3000000; return rwSums(8, 11) SPC rwCompares(2, 4) SPC rwCompares(2, 3) SPC rwCompares(5, 0.5) SPC rwShift(6) SPC rwCopyRead(0, 4);", "12 0 -3000019 136 lele1111 gtle1111 gtle1111 5 1 1|1" },
      { "rwSet(2, \"abc\"); rwSet(3, 2.5); rwSet(4, -1 * 0); return rwCompares(3, 2.5) SPC rwCompares(2, 0) SPC rwCompares(4, 0) SPC\n"
        "   rwCopyRead(5, 2) SPC rwCopyRead(6, 3) SPC rwCopyRead(7, 4) SPC rwShift(9) SPC rwSums(9, 7) SPC rwSums(9, 0) SPC rwSums(9, -2.5);", "lele1100 lele0011 lele0011 abc|abc 2.5|2.5 -0|-0 4  8 0 -6 288 8 0 -6 288 8 0 -6 288" },
      { "rwFill(4); $rwA = rwCompares(1, 2); deleteVariables(\"$rwN*\"); $rwB = rwCompares(1, 2); rwSet(1, 1); rwSet(2, 0);\n"
        "   return $rwA SPC $rwB SPC rwCompares(1, 2) SPC rwCopyRead(3, 1) SPC rwCopyRead(1, 9) SPC rwSums(4, 3) SPC rwSums(12, 5);", "gtle1111 legt0000 legt1100 1|1 | 1 0 1 50 1 0 1 0" },
      { "rwSet(-1, 4); rwSet(999999, 3); rwSet(16777215, 2); rwSet(16777216, 1); rwSet(2147483647, 5);\n"
        "   return rwCompares(-1, 3) SPC rwCompares(999999, 3) SPC rwCompares(16777215, 1) SPC rwCompares(16777216, 1) SPC\n"
        "   rwCopyRead(-2, 999999) SPC rwCopyRead(16777216, -1) SPC rwCopyRead(5000, 16777215) SPC rwCompares(2147483646, 5);", "gtle0000 lele1100 gtle1100 lele1100 3|3 4|4 2|2 legt0000" },
      { "rwFill(3000); $rwA = rwShift(3000) SPC rwCompares(1500, 1000); deleteVariables(\"$rwN*\"); rwFill(2500);\n"
        "   return $rwA SPC rwShift(2500) SPC rwCompares(1500, 1000) SPC rwSums(2500, 1000);", "2999 1 gtle1111 2499 1 legt1111 123742 0 -3123749 6" },
      { "return rwMany(300) SPC rwMany(300);", manyTwice.c_str() },
   };
   expectPlainAnswersInBothForms(script, cases);
}
} // namespace

namespace
{
TEST_F(InstructionRewriteTest, GridElementsLocalElementsAndTextSwitchesAnswerAsThePlainWords)
{
   // Two-index global elements read and written by a variable's value or by a variable plus or
   // minus a constant: indexes that are texts, fractions, negative, -0, with spaces or outside a
   // grid's side; `$a[1, 2]` and `$a["1_2"]` are one element; elements missing, deleted one at a
   // time or all at once; more two-dimensional arrays in turn than the interpreter keeps grids
   // for. A local array read by an integer expression and switch$ over its texts, with cases in
   // mixed case, an empty case, `or` and numbers.
   const char* const script =
      "function rwGridGet(%x, %y) { return $rwG[%x, %y]; }\n"
      "function rwGridSet(%x, %y, %v) { $rwG[%x, %y] = %v; return $rwG[%x, %y]; }\n"
      "function rwGridNear(%x, %y) { return $rwG[%x - 1, %y] @ \",\" @ $rwG[%x, %y + 1] @ \",\" @ ($rwG[%x + 1, %y] + $rwG[%x, %y - 1]); }\n"
      "function rwGridPass(%n, %passes) { for (%y = 0; %y < %n; %y++) for (%x = 0; %x < %n; %x++) $rwP[%x, %y] = (%x * 7 + %y * 13) % 10;\n"
      "   %t = 0; for (%p = 0; %p < %passes; %p++) for (%y = 1; %y < %n - 1; %y++) for (%x = 1; %x < %n - 1; %x++) {\n"
      "      %s = $rwP[%x - 1, %y] + $rwP[%x + 1, %y] + $rwP[%x, %y - 1] + $rwP[%x, %y + 1]; $rwP[%x, %y] = %s % 10; %t = (%t + %s) % 1000003; }\n"
      "   return %t SPC $rwP[1, 2] SPC $rwP[%n - 2, %n - 3]; }\n"
      "function rwGridDelete(%x, %y) { $rwG[%x, %y] = 5; %a = $rwG[%x, %y]; deleteVariables(\"$rwG\" @ %x @ \"_\" @ %y); %b = $rwG[%x, %y];\n"
      "   $rwG[%x, %y] = 7; return %a @ \",\" @ %b @ \",\" @ $rwG[%x, %y]; }\n"
      "function rwGrids(%n) { %r = 0; for (%i = 0; %i < %n; %i++) { %x = %i % 37; %y = (%i / 37 | 0) % 41;\n"
      "   $rwA[%x, %y] = %i; $rwB[%y, %x] = %i + 1; $rwC[%x, %y] = $rwA[%x, %y] + 2; $rwD[%x, %x] = %y; $rwE[%y, %y] = %x;\n"
      "   %r = (%r + $rwA[%x, %y] + $rwB[%y, %x] + $rwC[%x, %y] + $rwD[%x, %x] + $rwE[%y, %y]) % 1000003; } return %r; }\n"
      "function rwSwitch(%s) { switch$ (%s) { case \"apple\": return \"a\"; case \"\": return \"empty\"; case \"Banana\": return \"b\";\n"
      "   case \"cherry\" or \"date\": return \"cd\"; case \"7\": return \"seven\"; default: return \"other\"; } }\n"
      "function rwSwitchLoop(%n, %v) { %name[0] = \"Apple\"; %name[1] = \"\"; %name[2] = \"BANANA\"; %name[3] = 7; %name[4] = %v;\n"
      "   %name[-1] = \"neg\"; %t = \"\"; for (%i = 0 - 2; %i < %n; %i++) { %s = %name[%i % 5]; switch$ (%s) { case \"apple\": %t = %t @ \"a\";\n"
      "   case \"\": %t = %t @ \"e\"; case \"banana\": %t = %t @ \"b\"; case \"7\": %t = %t @ \"7\"; default: %t = %t @ \"o\"; } } return %t; }\n";
   const Answer cases[] = {
      { "return rwGridSet(1, 2, 5) SPC $rwG[\"1_2\"] SPC $rwG1_2 SPC rwGridGet(\"1\", \"2\") SPC rwGridGet(1, 2.0);", "5 5 5 5 5" },
      { "$rwG[\"3_4\"] = \"t\"; $rwG[\"3_ 4\"] = \"sp\"; $rwG[\"1.5_2\"] = \"f\"; $rwG[\"-0_0\"] = \"mz\"; $rwG[\"a_B\"] = \"c\";\n"
        "return rwGridGet(3, 4) SPC rwGridGet(\"3\", \" 4\") SPC rwGridGet(1.5, 2) SPC rwGridNear(2.5, 2) SPC rwGridGet(-1 * 0, 0) SPC\n"
        "   rwGridGet(\"A\", \"b\") SPC rwGridGet(3, 5) @ \"|\";",
        "t sp f f,,0 mz c |" },
      { "return rwGridSet(-1, 0, \"n\") SPC rwGridGet(-1, 0) SPC rwGridNear(0, 0) SPC rwGridNear(1, 0) SPC rwGridNear(\"1\", \"x\");",
        "n n n,,0 ,,0 ,,0" },
      { "return rwGridSet(255, 255, \"e\") SPC rwGridSet(256, 3, \"o\") SPC rwGridGet(255, 255) SPC $rwG[\"256_3\"] SPC\n"
        "   rwGridNear(256, 254) SPC rwGridNear(255, 3) SPC rwGridGet(3, 256) @ \"|\";",
        "e o e o ,,0 ,,0 |" },
      { "return rwGridPass(20, 3) SPC rwGridPass(12, 1);", "16240 6 8 1730 2 2" },
      { "return rwGridDelete(4, 4) SPC rwGridDelete(300, 2);", "5,,7 5,,7" },
      { "deleteVariables(\"$rwG*\"); return rwGridGet(1, 2) @ \"|\" @ rwGridSet(1, 2, \"again\") SPC rwGridNear(2, 2);", "|again again,,0" },
      { "return rwGrids(70000);", "739053" },
      { "return rwSwitch(\"APPLE\") SPC rwSwitch(\"\") SPC rwSwitch(\"banana\") SPC rwSwitch(\"DATE\") SPC rwSwitch(\"elder\") SPC\n"
        "   rwSwitch(7) SPC rwSwitch(\"appl\") SPC rwSwitch(\"apples\") SPC rwSwitch(7.0) SPC rwSwitch(\" 7\");",
        "a empty b cd other seven other other seven other" },
      { "return rwSwitchLoop(12, \"x\") SPC rwSwitchLoop(6, \"\") SPC rwSwitchLoop(3, 7.5);", "eoaeb7oaeb7oae eoaeb7ea eoaeb" },
   };
   expectPlainAnswersInBothForms(script, cases);
}
} // namespace
