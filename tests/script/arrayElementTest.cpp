// Elements of global arrays: kept in their own table by array name and index, without interning
// their names, yet still the very variables that every other spelling of their names reaches; and
// the interpreter's cache of the elements found before, which answers none that has gone.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "script/instructionRewrite.h"
#include "support/consoleTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{
   std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "arrayElementTest.cs");
   }

   /// A script body and the text it must answer, run as a function of its own.
   struct BodyCase
   {
      const char* what;
      const char* body;
      const char* result;
   };

   /// Runs every case with the rewrite and without, each body as a new function named by `prefix`
   /// and a number, deleting the test's globals after each; `afterEachForm` then checks what else
   /// a form must do.
   void expectAnswersInBothForms(std::span<const BodyCase> cases, const std::string& prefix,
                                 const std::function<void(bool rewrite)>& afterEachForm = nullptr)
   {
      const bool wasEnabled = instructionRewriteEnabled();
      S32 function = 0;
      for (const bool rewrite : { true, false })
      {
         setInstructionRewriteEnabled(rewrite);
         for (const BodyCase& c : cases)
         {
            SCOPED_TRACE(std::string(c.what) + (rewrite ? " (rewritten)" : " (plain)"));
            const std::string name = prefix + std::to_string(function++);
            EXPECT_EQ(run("function " + name + "() { " + c.body + " } return " + name + "();"), c.result);
            run("deleteVariables(\"$ae*\");");
         }
         if (afterEachForm)
            afterEachForm(rewrite);
      }
      setInstructionRewriteEnabled(wasEnabled);
   }
}

class ArrayElementTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }
   void TearDown() override { run("deleteVariables(\"$ae*\");"); }
};

TEST_F(ArrayElementTest, EverySpellingOfANameReachesOneVariable)
{
   struct Case
   {
      const char* what;
      const char* script;
      const char* result;
   };
   const Case cases[] = {
      { "two indexes, then the joined name", "$aeA[1, 2] = 5; return $aeA1_2;", "5" },
      { "the joined name, then two indexes", "$aeB1_2 = 7; return $aeB[1, 2];", "7" },
      { "one index split another way", "$aeC[12] = 4; return $aeC1[2] @ $aeC[1, 2] @ \"|\" @ $aeC12;", "4|4" },
      { "names differ only in case", "$aeD[\"Key\"] = \"x\"; return $AED[\"kEY\"] @ $aedkey;", "xx" },
      { "negative and float indexes", "$aeE[-3] = 1; $aeE[1.5] = 2; %i = -3; %f = 1.5; return $aeE[%i] @ $aeE[%f];",
        "12" },
      { "an index expression", "for (%i = 0; %i < 5; %i++) $aeF[%i * 2] = %i; return $aeF8 @ $aeF[%i + 3];", "44" },
      { "the empty index is the array's own name", "$aeG = 9; $aeH[\"\"] = 3; return $aeG[\"\"] @ $aeH;", "93" },
      { "an index too long to keep in the record", "$aeI[\"a long index\"] = 6; return $aeI[\"a long\" SPC \"index\"];",
        "6" },
      { "eight and nine index characters", "$aeJ[-1234567] = 1; $aeJ[123456789] = 2; return $aeJ[-1234567] @ $aeJ[123456789];",
        "12" },
      { "three indexes", "%x = 1; $aeK[%x, 22, 333] = 8; return $aeK1_22_333;", "8" },
      { "an array name of 63 bytes and more split another way",
        "$aeLongArrayNameOfSixtyThreeBytesOrMoreGoesIntoTheLastLengthMark[12] = 5;"
        "$aeLongArrayNameOfSixtyThreeBytesOrMoreGoesIntoTheLastLengthMarks[3] = 6;"
        "return $aeLongArrayNameOfSixtyThreeBytesOrMoreGoesIntoTheLastLengthMark1[2] @"
        " $aeLongArrayNameOfSixtyThreeBytesOrMoreGoesIntoTheLastLengthMark[\"s3\"];",
        "56" },
      { "a local array is not the global one",
        "function aeLocal() { %aeL[1] = \"local\"; $aeL[1] = \"global\"; return %aeL[1] @ %aeL1 @ $aeL1; } return aeLocal();",
        "locallocalglobal" },
      { "deleted, then made again",
        "$aeM[5] = 1; deleteVariables(\"$aeM*\"); %gone = $aeM[5]; $aeM[5] = 2; return %gone @ \"|\" @ $aeM5;", "|2" },
      { "one array read after another's elements took the same cache places",
        "for (%i = 0; %i < 64; %i++) { $aeN[%i] = %i; $aeO[%i] = -%i; $aeP[%i, %i] = %i * 2; }"
        "%s = 0; for (%i = 0; %i < 64; %i++) %s += $aeN[%i] - $aeO[%i] + $aeP[%i, %i] - $aeN[%i] - $aeP[%i @ \"_\" @ %i];"
        "return %s @ \"/\" @ $aeO63 @ \"/\" @ $aeP7_7;",
        "2016/-63/14" },
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(run(c.script), c.result);
   }
}

TEST_F(ArrayElementTest, NativeCodeAndTheDictionaryToolsSeeWholeNames)
{
   run("$aeQ[3] = \"three\"; $aeQ[-1] = 2.5; $aeQ[\"x\", 2] = 7;");
   // Reached by the names the console helpers intern.
   EXPECT_STREQ(Con::getVariable("$aeQ3"), "three");
   EXPECT_STREQ(Con::getVariable("aeQ-1"), "2.5");
   Con::setVariable("$aeQx_2", "8");
   EXPECT_EQ(run("return $aeQ[\"x\", 2];"), "8");

   ConsoleCapture capture;
   run("export(\"$aeQ*\");");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "$aeQ-1 = 2.5;", "$aeQ3 = \"three\";", "$aeQx_2 = \"8\";" }));

   EXPECT_STREQ(Interpreter::running().frames.globals.tabComplete("$aeQ", 4, true), "$aeQ-1");
   run("deleteVariables(\"$aeQ3\");");
   EXPECT_EQ(run("return $aeQ[3] @ \"|\" @ $aeQ[-1];"), "|2.5");
}

TEST_F(ArrayElementTest, BoundVariablesAndElementsAreOneVariable)
{
   static S32 boundFirst = 0;
   static S32 boundAfter = 0;
   // Bound first, written through the array.
   Con::bindVariable("$aeBound4", TypeS32, &boundFirst);
   run("$aeBound[4] = 11;");
   EXPECT_EQ(boundFirst, 11);
   // An element made first, bound later: the binding takes over the one variable.
   run("$aeLate[2] = 5;");
   Con::bindVariable("$aeLate2", TypeS32, &boundAfter);
   run("$aeLate[2] = 12;");
   EXPECT_EQ(boundAfter, 12);
   EXPECT_EQ(run("return $aeLate[2] @ $aeLate2;"), "1212");
   // The test's variables go; the storage outlives them.
   run("deleteVariables(\"$aeBound4\"); deleteVariables(\"$aeLate2\");");
}

TEST_F(ArrayElementTest, MakingAnElementInternsNothing)
{
   run("for (%i = 0; %i < 100; %i++) { $aeInterned[%i] = %i; $aeInterned[%i, 7] = %i; }");
   EXPECT_EQ(run("return $aeInterned[99] + $aeInterned[99, 7];"), "198");
   EXPECT_EQ(StringTable->lookup("$aeInterned42"), nullptr);
   EXPECT_EQ(StringTable->lookup("$aeInterned42_7"), nullptr);
}

// Inside a function, where its indexes are locals, an element named by numbers is found from the
// numbers themselves, without its name written out; each case runs in both instruction forms and
// must reach the one variable the plain words reach.
TEST_F(ArrayElementTest, ElementsNamedByNumbersAreTheVariablesTheirNamesName)
{
   const BodyCase cases[] = {
      { "two integer locals", "%x = 1; %y = 2; $aeNa[%x, %y] = 5; return $aeNa1_2 @ $aeNa[%x, %y];", "55" },
      { "a name made whole first", "$aeNb3_4 = 7; %x = 3; %y = 4; return $aeNb[%x, %y];", "7" },
      { "a float local holding an integer", "%x = 4 / 2; $aeNc[%x] = 9; return $aeNc2;", "9" },
      { "a float local holding a fraction", "%x = 1.5; $aeNd[%x] = 3; return $aeNd[\"1.5\"];", "3" },
      { "text locals differing in case", "%k = \"Key\"; $aeNe[%k] = \"x\"; %k = \"kEY\"; return $aeNe[%k] @ $aenekey;",
        "xx" },
      { "a local plus or minus a constant", "%i = 3; $aeNf[%i - 1] = \"a\"; $aeNf[%i + 1] = \"b\"; return $aeNf2 @ $aeNf4;",
        "ab" },
      { "constant indexes", "$aeNg[0] = 1; $aeNg[\"7\", 8] = 2; return $aeNg0 @ $aeNg7_8;", "12" },
      { "an index too long to keep in the record", "%x = 1234567; %y = 89; $aeNh[%x, %y] = 6; return $aeNh1234567_89;",
        "6" },
      { "a negative index", "%x = -5; %z = 0; $aeNi[%x, %z] = 4; return $aeNi[\"-5_0\"];", "4" },
      { "large indexes",
        "%x = 12345; $aeNj[%x] = 1; %x = 999; $aeNj[%x] = 2; %x = 1000; $aeNj[%x] = 3; %x = 100007; $aeNj[%x] = 4;"
        "%x = 1000000; $aeNj[%x] = 5; %x = 20050; $aeNj[%x] = 6;"
        "return $aeNj12345 @ $aeNj999 @ $aeNj1000 @ $aeNj100007 @ $aeNj1000000 @ $aeNj20050;",
        "123456" },
      { "a global index", "$aeIndex = 2; $aeNl[$aeIndex] = 3; return $aeNl2;", "3" },
      { "deleted, then made again",
        "%x = 5; $aeNm[%x] = 1; deleteVariables(\"$aeNm*\"); %gone = $aeNm[%x]; $aeNm[%x] = 2; return %gone @ \"|\" @ $aeNm5;",
        "|2" },
      { "two indexes deleted, then made again",
        "%x = 5; %y = 6; $aeNv[%x, %y] = 1; deleteVariables(\"$aeNv*\"); %gone = $aeNv[%x, %y]; $aeNv[%x, %y] = 2;"
        "return %gone @ \"|\" @ $aeNv5_6;",
        "|2" },
      { "an index read from another element",
        "%x = 2; $aeNy[%x] = 4; $aeNx[5] = 7; $aeNxy4 = 9; $aeNx[\"y4\", 1] = 6;"
        "return $aeNx[$aeNy[%x] + 1] @ \"|\" @ $aeNx[\"y\" @ $aeNy[%x]] @ \"|\" @ $aeNx[\"y\" @ $aeNy[%x], 1];",
        "7|9|6" },
      // Elements found before are remembered by their integers: one index and two never meet.
      { "one index and two alike",
        "%x = 5; %y = 0; %z = 261; %w = 1; $aeNw[%x] = 1; $aeNw[%x, %y] = 2; $aeNw[%z] = 3; $aeNw[%x, %w] = 4;"
        "return $aeNw[%x] @ $aeNw[%x, %y] @ $aeNw[%z] @ $aeNw[%x, %w] @ $aeNw[%x] @ $aeNw5_0 @ $aeNw261 @ $aeNw5_1;",
        "12341234" },
      // A function without `return` answers the top text: the element's name after a number
      // is stored or loaded, the value after a text is stored.
      { "the name left after a number stored", "%x = 3; $aeNp[%x] = %x + 1;", "$aeNp3" },
      { "the name left after a number loaded", "%x = 3; $aeNp[%x] = 2; %y = $aeNp[%x] * 2;", "$aeNp3" },
      { "the value left after a text stored", "%x = 3; $aeNp[%x] = \"v\" @ %x;", "v3" },
      // The rewrite leaves the name unwritten only where nothing reads it before it is written
      // over: a branch or a loop that reaches the end still answers it.
      { "the name left where a branch reaches the end", "%x = 3; $aeNq[%x] = 2; %y = $aeNq[%x] + 1; if (%y > 100) %z = \"w\";",
        "$aeNq3" },
      { "the name left after a loop over an element",
        "%x = 3; $aeNr[%x] = 2; for (%i = 0; %i < 3; %i++) %y = $aeNr[%x] * 2;", "$aeNr3" },
      { "the name of the element read last",
        "%x = 3; $aeNs[%x] = 2; $aeNt[%x + 1] = 5; %y = $aeNs[%x] * 2 + $aeNt[%x + 1];", "$aeNs3" },
      { "the name left after a number stored in a loop",
        "for (%i = 0; %i < 4; %i++) $aeNu[%i] = %i * 2; %y = $aeNu[2] + 1;", "$aeNu2" },
      { "an undefined index local", "$aeNn[\"\"] = 8; return $aeNn[%never];", "8" },
      { "a grid summed by neighbours",
        "for (%y = 0; %y < 20; %y++) for (%x = 0; %x < 20; %x++) $aeNo[%x, %y] = %x * 20 + %y;"
        "%s = 0; for (%y = 1; %y < 19; %y++) for (%x = 1; %x < 19; %x++)"
        " %s += $aeNo[%x - 1, %y] + $aeNo[%x + 1, %y] + $aeNo[%x, %y - 1] + $aeNo[%x, %y + 1];"
        "return %s @ \"/\" @ $aeNo19_19;",
        "258552/399" },
   };
   expectAnswersInBothForms(cases, "aeNumbers", [](bool) {
      // A read of a missing element makes none.
      const U32 elements = Interpreter::running().frames.globals.getElementCount();
      EXPECT_EQ(run("function aeMissing() { %x = 1; return $aeNk[%x] @ \"|\"; } return aeMissing();"), "|");
      EXPECT_EQ(Interpreter::running().frames.globals.getElementCount(), elements);
   });
}

// A value copied out of an element into another variable or element: a number whose text reads
// back as itself goes as that number, anything else as its text; each case runs in both
// instruction forms and must leave what the plain words leave, the text at the top included.
TEST_F(ArrayElementTest, ElementValuesCopyAsTheirTexts)
{
   const BodyCase cases[] = {
      { "an integer into another element", "%i = 1; %j = 2; $aeCa[%i] = 5; $aeCa[%j] = $aeCa[%i]; return $aeCa2 + 1;",
        "6" },
      { "an integer into a local", "%i = 1; $aeCb[%i] = 7; %v = $aeCb[%i]; return %v @ \"|\" @ (%v + 1);", "7|8" },
      { "numbers of every size",
        "%s = \"\"; for (%k = 0; %k < 9; %k++) { $aeCc[%k] = getWord(\"0 9 10 999 1000 65535 999999 1000000 -12\", %k) + 0;"
        " %n = %k + 20; $aeCc[%n] = $aeCc[%k]; %s = %s @ $aeCc[%n] @ \",\"; } return %s;",
        "0,9,10,999,1000,65535,999999,1e+06,-12," },
      { "a float holding an integer and a fraction",
        "%i = 1; %j = 2; $aeCd[%i] = 8 / 2; $aeCd[%j] = 1 / 4; $aeCd[%i + 2] = $aeCd[%i]; $aeCd[%j + 2] = $aeCd[%j];"
        "return $aeCd3 @ \"|\" @ $aeCd4;",
        "4|0.25" },
      { "minus zero keeps its sign", "%i = 0; $aeCe[%i] = -0.0 * 1; %v = $aeCe[%i]; $aeCe[%i + 1] = $aeCe[%i]; return %v @ $aeCe1;",
        "-0-0" },
      { "texts, numeric or not",
        "%i = 1; $aeCf[%i] = \"007\"; $aeCf[%i + 1] = \"word\"; $aeCf[%i + 2] = \" 3\";"
        "$aeCg[%i] = $aeCf[%i]; $aeCg[%i + 1] = $aeCf[%i + 1]; %v = $aeCf[%i + 2];"
        "return $aeCg1 @ \"|\" @ $aeCg2 @ \"|\" @ %v @ \"|\" @ ($aeCg1 + 1);",
        "007|word| 3|8" },
      { "a missing element", "%i = 4; $aeCh[%i] = $aeCnone[%i]; %v = $aeCnone[%i]; return \"[\" @ $aeCh4 @ %v @ \"]\";",
        "[]" },
      { "deleted, then copied and made again",
        "%i = 1; $aeCi[%i] = 3; %v = $aeCi[%i]; deleteVariables(\"$aeCi*\"); %w = $aeCi[%i]; $aeCj[%i] = $aeCi[%i];"
        "$aeCi[%i] = 4; $aeCj[%i + 1] = $aeCi[%i]; return %v @ \"|\" @ %w @ \"|\" @ $aeCj1 @ \"|\" @ $aeCj2;",
        "3|||4" },
      { "indexes that are not numbers", "%k = \"key\"; %f = 1.5; $aeCk[%k] = 6; $aeCk[%f] = $aeCk[%k]; return $aeCk[\"1.5\"];",
        "6" },
      { "negative and huge indexes",
        "%n = -7; %h = 123456789; $aeCl[%n] = 2; $aeCl[%h] = $aeCl[%n]; %v = $aeCl[%h]; return $aeCl123456789 @ %v;", "22" },
      { "an element copied into itself", "%i = 1; $aeCm[%i] = 9; $aeCm[%i] = $aeCm[%i]; return $aeCm1;", "9" },
      { "two indexes", "%x = 1; %y = 2; $aeCn[%x, %y] = 12; $aeCn[%y, %x] = $aeCn[%x, %y]; return $aeCn2_1;", "12" },
      { "a global target", "%i = 1; $aeCo[%i] = 13; $aeCp = $aeCo[%i]; return $aeCp;", "13" },
      // A function without `return` answers the top text: the value copied.
      { "the value left after a copy into an element", "%i = 1; $aeCq[%i] = 14; $aeCq[%i + 1] = $aeCq[%i];", "14" },
      { "the value left after a copy into a local", "%i = 1; $aeCr[%i] = 15; %v = $aeCr[%i];", "15" },
   };
   expectAnswersInBothForms(cases, "aeCopies");
}

// Elements named by an integer expression (`%a[%i % 5]`), of local and global arrays: each case
// runs in both instruction forms and must reach the variable the plain words reach, and leave
// the element's name at the top where they leave it.
TEST_F(ArrayElementTest, ElementsNamedByIntegerExpressionsAreTheVariablesTheirNamesName)
{
   const BodyCase cases[] = {
      { "a local array written and read",
        "for (%i = 0; %i < 12; %i++) %a[%i % 5] = %i; %s = \"\"; for (%i = 0; %i < 5; %i++) %s = %s @ %a[%i % 5] @ \",\";"
        "return %s @ %a3;",
        "10,11,7,8,9,8" },
      { "a global array", "for (%i = 0; %i < 6; %i++) $aeIa[%i & 3] = %i; return $aeIa0 @ $aeIa1 @ $aeIa[2 & 3] @ $aeIa3;",
        "4523" },
      { "negative and huge indexes",
        "%i = 1; %a[~%i] = \"m\"; %a[%i << 24] = \"h\"; $aeIb[~%i] = 1; $aeIb[%i << 24] = 2;"
        "return %a[\"-2\"] @ %a16777216 @ $aeIb[-2] @ $aeIb16777216;",
        "mh12" },
      { "deleted, then made again",
        "%i = 5; $aeIc[%i % 3] = 1; deleteVariables(\"$aeIc*\"); %gone = $aeIc[%i % 3]; $aeIc[%i % 3] = 2;"
        "return %gone @ \"|\" @ $aeIc2;",
        "|2" },
      { "a missing element read", "%i = 7; return \"[\" @ %none[%i % 4] @ $aeInone[%i % 4] @ \"]\";", "[]" },
      { "each call its own array",
        "return aeIntegerRecursion(3);", "3" },
      { "the name spelt another way", "%i = 7; %a[%i % 4] = 4; $aeId[%i % 4] = 5; return %a3 @ $AEID3 @ %A[3];", "454" },
      // A function without `return` answers the top text: the element's name after a number
      // is stored or loaded.
      { "the name left after a number stored", "%i = 7; %a[%i % 4] = 2;", "%a3" },
      { "the name left after a number loaded", "%i = 7; %a[%i % 4] = 2; %v = %a[%i % 4] + 1;", "%a3" },
      { "the global name left after a number stored", "%i = 7; $aeIe[%i % 4] = 2;", "$aeIe3" },
   };
   run("function aeIntegerRecursion(%n) { %a[%n % 2] = %n; if (%n > 0) aeIntegerRecursion(%n - 1); return %a[%n % 2]; }");
   expectAnswersInBothForms(cases, "aeIntegers", [](bool rewrite) {
      // Top-level code, whose locals may have no frame of the function's kind.
      SCOPED_TRACE(rewrite ? "top level (rewritten)" : "top level (plain)");
      EXPECT_EQ(run("%i = 3; %aeTop[%i % 2] = 4; return %aeTop[%i % 2] @ \"|\";"), "4|");
   });
}

// An element's name stays at the top wherever a later word may read it: after a number read at
// the end, past a branch or a loop that reaches the end, as an object's name, before a call.
// Each case runs in both instruction forms and must answer what the plain words answer.
TEST_F(ArrayElementTest, AnElementsNameIsThereForEveryWordThatReadsIt)
{
   run("function aeCallWith(%v) { return %v + 0; }");
   const char* const set = "%i = 2; %s = \"q\"; $aeLa[0] = 1; $aeLa[1] = 3; $aeLa[2] = 5; $aeLb[2] = 7; "
                           "$aeLc[2] = \"aeNoObject\"; ";
   const std::string bodies[] = {
      std::string(set) + "%v = $aeLa[%i] + 1; %w = $aeLb[%i] * 2; return %v;",
      std::string(set) + "%v = $aeLa[%i] + 1;",
      std::string(set) + "%v = $aeLa[%i] + 1; if (%v > 100) %w = \"x\";",
      std::string(set) + "%v = $aeLa[%i] + 1; if (%v > 100) %w = \"x\"; return %w;",
      std::string(set) + "%v = $aeLa[%i] + 1; if (%v > 2) %w = \"x\"; else %w = \"y\"; return %w;",
      std::string(set) + "for (%j = 0; %j < 3; %j++) %v = $aeLa[%j] * 2;",
      std::string(set) + "for (%j = 0; %j < 3; %j++) %v += $aeLa[%j]; return %v;",
      std::string(set) + "%v = $aeLc[%i].f + 1; return %v;",
      std::string(set) + "%v = $aeLa[%i] + 1; if (%s $= \"k\") %v = 0; return %v;",
      std::string(set) + "%v = $aeLa[%i] + 1; aeCallWith(%v);",
      std::string(set) + "%v = $aeLa[%i] + 1; %w = %v @ \"x\"; return %w;",
   };
   const BodyCase cases[] = {
      { "read into a number, then written over", bodies[0].c_str(), "6" },
      { "the last number before the end", bodies[1].c_str(), "$aeLa2" },
      { "a branch that skips the next text", bodies[2].c_str(), "$aeLa2" },
      { "a branch to a text read", bodies[3].c_str(), "" },
      { "a text on both branches", bodies[4].c_str(), "x" },
      { "a loop that ends the function", bodies[5].c_str(), "$aeLa2" },
      { "a loop followed by a text", bodies[6].c_str(), "9" },
      { "an object named by the element", bodies[7].c_str(), "1" },
      { "a text compared", bodies[8].c_str(), "6" },
      { "an argument", bodies[9].c_str(), "6" },
      { "a text joined", bodies[10].c_str(), "6x" },
   };
   expectAnswersInBothForms(cases, "aeLeaves");
}

// Elements named every way an index can be written: by numbers, by expressions of integers, by
// calls and joined texts, read as each kind of value and stored from each, in globals and locals.
TEST_F(ArrayElementTest, ElementsOfEveryIndexShapeAnswerAlike)
{
   run("function aeCall(%v) { return %v + 0; }");
   const BodyCase cases[] = {
      { "indexes of numbers, constants and texts",
        "%x = 1; %y = 2; $aeH[2] = 10; $aeC[3] = 100; $aeT[\"k\", 2] = 1000;"
        "$aeG[%x, %y] = $aeH[%x + 1] + $aeC[3] + $aeT[\"k\", 2]; return $aeG1_2;",
        "1110" },
      { "a local array, a product and a joined text",
        "%x = 3; %y = 4; $aeN[6] = \"n\"; $aeS[34] = \"s\"; %l[%x] = $aeN[%x * 2] @ $aeS[%x @ %y]; return %l3;",
        "ns" },
      { "integer expressions, a call and a text between name and index",
        "%i = 7; %a[2] = \"a\"; $aeB[7] = \"b\"; %d[3] = \"d\"; %e[2] = \"e\";"
        "%v = %a[%i % 5]; %w = $aeB[(%i & 3) | 4] @ \"x\"; %u = %d[aeCall(8) % 5]; %t = %e[%i % 5 @ \"\"];"
        "%c[%i % 2] = 1; return %v @ %w @ %u @ %t @ %c1;",
        "abxde1" },
      { "each kind of load after an element",
        "%i = 2; $aeB[2] = 4; $aeC[2] = 5; $aeD[2] = \"t\"; $aeE[2] = 6; $aeF[2] = 1.5; $aeH[2] = 7; $aeK[2] = 8;"
        "$aeA[%i] = $aeB[%i]; %v = $aeC[%i]; $aeG = $aeD[%i]; %w = $aeE[%i] @ \"x\"; %n = $aeF[%i] + 1;"
        "%m = $aeH[%i] % 3; return $aeA2 SPC %v SPC $aeG SPC %w SPC %n SPC %m SPC aeCall($aeK[%i]);",
        "4 5 t 6x 2.5 1 8" },
      { "elements not there yet, read and written in a loop",
        "for (%i = 0; %i < 4; %i++) { $aeL[%i] = $aeL[%i - 1] + %i; %s = %s @ $aeL[%i]; } return %s;",
        "0136" },
   };
   expectAnswersInBothForms(cases, "aeShapes");
}

// The cache of elements found before keeps a global array's elements by index only while the
// array stays dense and while no variable has been removed, and leaves a place that another array
// holds to the hashed entries: a huge or negative index costs no memory in proportion to it, two
// arrays of one place do not clear each other, and no removed variable is answered.
TEST(ArrayElementCacheTest, NumberedArraysStayDenseAndForgetEveryElementWhenAVariableGoes)
{
   using Interp::ArrayElementCache;
   const auto cache = std::make_unique<ArrayElementCache>();
   // The cache never reads the variables it keeps: distinct addresses stand for them.
   const auto element = [](U32 n) { return reinterpret_cast<Variable*>(uintptr_t(0x10000) + 64 * uintptr_t(n)); };
   static char names[64 * 1024];
   const char* const heap = names;
   const char* other = nullptr;
   for (size_t at = 16; at < sizeof(names) && !other; at += 16)
      if (ArrayElementCache::numberedSlotOf(names + at) == ArrayElementCache::numberedSlotOf(heap))
         other = names + at;
   ASSERT_NE(other, nullptr);
   const ArrayElementCache::NumberedArray& kept = cache->numbered[ArrayElementCache::numberedSlotOf(heap)];

   for (U32 i = 0; i < 5000; i++)
      cache->remember(heap, 5, 0, S32(i), element(i));
   EXPECT_EQ(cache->findNumbered(heap, 0), element(0));
   EXPECT_EQ(cache->findNumbered(heap, 4999), element(4999));
   EXPECT_EQ(kept.size, 8192u);
   EXPECT_EQ(kept.filled, 5000u);

   const struct
   {
      S32 index;
      U32 n;
   } apart[] = { { 1 << 20, 5001 }, { (1 << 24) - 1, 5002 }, { -1, 5003 }, { 0x7FFFFFFF, 5004 } };
   for (const auto& c : apart)
   {
      cache->remember(heap, 5, 0, c.index, element(c.n));
      EXPECT_EQ(cache->findNumbered(heap, c.index), nullptr) << c.index;
      EXPECT_EQ(cache->find(heap, 0, c.index), element(c.n)) << c.index;
   }
   EXPECT_EQ(kept.size, 8192u);

   cache->remember(other, 5, 0, 3, element(6000));
   EXPECT_EQ(cache->findNumbered(other, 3), nullptr);
   EXPECT_EQ(cache->find(other, 0, 3), element(6000));
   EXPECT_EQ(cache->find(heap, 0, 3), element(3));

   gVariableRemovals++;
   for (const S32 index : { 0, 3, 4999, 1 << 20, -1 })
      EXPECT_EQ(cache->find(heap, 0, index), nullptr) << index;
   EXPECT_EQ(cache->find(other, 0, 3), nullptr);
   // The big array is let go; it grows again from the first element found.
   cache->remember(heap, 5, 0, 7, element(7));
   EXPECT_EQ(cache->findNumbered(heap, 7), element(7));
   EXPECT_EQ(cache->findNumbered(heap, 6), nullptr);
   EXPECT_EQ(kept.size, 1024u);
   EXPECT_EQ(kept.filled, 1u);
}
