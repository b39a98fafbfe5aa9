// Numbers that travel between script functions (arguments and results) or sit in dynamic fields
// skip their text where the text would read back as the same number, and keep the text where it
// would not: either way a script sees exactly what formatting the number ("%d" for integers, "%g"
// for floats) and reading the text again would give.

#include "console/console.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// A script and the text it must answer.
struct ScriptCase
{
   const char* script;
   const char* expected;
};

class InterpreterNumberTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      run(
         // The argument as text, as an integer and as a float, each read in the callee.
         "function numArgForms(%a) { return %a @ \"|\" @ (%a | 0) @ \"|\" @ (%a * 1); }"
         "function numArgText(%a) { return %a; }"
         // The same constants inside a function body (whose texts live in the function's table).
         "function numConstantArgs() { return numArgText(7) @ numArgText(\"12\") @ numArgText(0) @ numArgText(-5)"
         "   @ numArgText(1234567890) SPC numArgText(\"007\") SPC numArgText(\"-0\") SPC numArgForms(\"-123456789\")"
         "   SPC strlen(100) SPC getSubStr(\"abcdef\", 2, 3); }"
         // Arguments handed on from a local, an integer expression and a float expression.
         "function numPassLocal(%a) { return numArgForms(%a); }"
         "function numPassInt(%a) { return numArgForms(%a | 0); }"
         "function numPassFloat(%a) { return numArgForms(%a + 0); }"
         "function numLocalInt() { %x = 41; %x++; return numArgForms(%x); }"
         "function numLocalFloat(%v) { %f = %v; %f = %f * 1; return numArgForms(%f); }"
         // Results of each kind, read by the caller as a number or as text.
         "function numHalf(%a) { return %a / 2; }"
         "function numLocalResult(%a) { %r = %a * 1; return %r; }"
         "function numIntResult(%a) { return %a | 0; }"
         "function numNegativeZero() { return -1 * 0; }"
         // One field site used on objects of different classes: `level` is a class field of the
         // logger and a dynamic field of a script object.
         "function numReadLevel(%o) { return %o.level; }"
         "function numBumpLevel(%o, %v) { %o.level = %v; %o.level += 0; return %o.level; }"
         // Results stored straight into a local, a global and an element.
         "function numStoreLocal(%a) { %y = numIntResult(%a); %y++; return %y; }"
         "function numStoreEach(%a) { %t = numArgText(%a); $numStored = numArgText(%a); %e[1] = numArgText(%a);"
         "  return %t @ \"|\" @ $numStored @ \"|\" @ %e1 @ \"|\" @ (%t + 0.5); }"
         "function ScriptObject::numSum(%this, %a, %b) { return %this.getId() - %this + %a + %b; }");
   }

   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterNumberTest.cs");
   }

   template <size_t N> static void expectEach(const ScriptCase (&cases)[N], std::string (*runCase)(const std::string&))
   {
      for (const ScriptCase& c : cases)
         EXPECT_EQ(runCase(c.script), c.expected) << c.script;
   }

   /// Runs body as a function of %o, a new script object deleted afterwards.
   static std::string runOnNewObject(const std::string& body)
   {
      run("function numFieldCase(%o) {" + body + "}");
      return run("$numCaseObject = new ScriptObject(); $numCaseResult = numFieldCase($numCaseObject);"
                 "$numCaseObject.delete(); return $numCaseResult;");
   }
};

TEST_F(InterpreterNumberTest, ArgumentsReadAsTheirTextWouldRead)
{
   const ScriptCase cases[] = {
      // Plain integers from float and integer expressions.
      { "return numArgForms(5 - 2);", "3|3|3" },
      { "return numArgForms(-7 + 0);", "-7|-7|-7" },
      { "return numArgForms(999999 + 0);", "999999|999999|999999" },
      { "return numArgForms(6 % 4);", "2|2|2" },
      { "return numArgForms(2147483647 | 0);", "2147483647|2147483647|2.14748e+09" },
      { "return numArgForms(-2147483648 | 0);", "-2147483648|-2147483648|-2.14748e+09" },
      // A million and more print in exponent form, whose integer reading stops at the point.
      { "return numArgForms(1000000 + 0);", "1e+06|1|1e+06" },
      { "return numArgForms(1234567 + 0);", "1.23457e+06|1|1.23457e+06" },
      { "return numArgForms(-1234567 * 1);", "-1.23457e+06|-1|-1.23457e+06" },
      // Fractions keep six digits; negative zero keeps its sign as text only.
      { "return numArgForms(0.5 + 0);", "0.5|0|0.5" },
      { "return numArgForms(1 / 3);", "0.333333|0|0.333333" },
      { "return numArgForms(-1 * 0);", "-0|0|-0" },
      { "return numArgForms(-0.25 * 2);", "-0.5|0|-0.5" },
      // Locals handed on: integers, floats that hold integers, and floats that do not.
      { "return numPassLocal(12);", "12|12|12" },
      { "return numLocalInt();", "42|42|42" },
      { "return numLocalFloat(\"3.0\");", "3|3|3" },
      { "return numLocalFloat(\"16777217\");", "1.67772e+07|1|1.67772e+07" },
      { "return numLocalFloat(\"2.5\");", "2.5|2|2.5" },
      { "return numPassInt(-5);", "-5|-5|-5" },
      { "return numPassFloat(\"1e3\");", "1000|1000|1000" },
      { "return numPassFloat(\"2e6\");", "2e+06|2|2e+06" },
      // The same values reach native functions as their texts.
      { "return strlen(1000000 + 0) SPC strlen(-1 * 0) SPC strlen(123456 + 0) SPC strlen(7 | 0);", "5 2 6 1" },
      // Constant arguments: those that are exactly an integer's text go as numbers, the others
      // keep their own text.
      { "return numArgText(7) @ numArgText(\"12\") @ numArgText(0) @ numArgText(-5) @ numArgText(1234567890);",
        "7120-51234567890" },
      { "return numArgText(\"007\") SPC numArgText(\"-0\") SPC numArgText(\"+5\") SPC numArgText(\"5 \") @ \"|\";",
        "007 -0 +5 5 |" },
      { "return numArgForms(100) SPC strlen(100) SPC strlen(\"007\") SPC getSubStr(\"abcdef\", 2, 3);", "100|100|100 3 3 cde" },
      { "return numConstantArgs();", "7120-51234567890 007 -0 -123456789|-123456789|-1.23457e+08 3 cde" },
      // Several arguments, numbers and texts mixed, each in its own place.
      { "return numArgText(1 + 1) @ numArgText(\"a\") @ numArgText(4 | 0);", "2a4" },
   };
   expectEach(cases, run);
}

TEST_F(InterpreterNumberTest, ResultsReadAsTheirTextWouldRead)
{
   const ScriptCase cases[] = {
      // Read as a float, as an integer and as text by the caller.
      { "return numHalf(6) + 0;", "3" },
      { "return numHalf(3) + 0;", "1.5" },
      { "return numHalf(2469134) + 0;", "1.23457e+06" },
      { "return numHalf(2469134) - 1234560;", "10" },
      { "return numHalf(2469134) | 0;", "1" },
      { "return numHalf(-8) | 0;", "-4" },
      { "return numHalf(6) @ \"\";", "3" },
      { "return numLocalResult(-12) + 1;", "-11" },
      { "return numLocalResult(\"1234567\") - 1234560;", "10" },
      { "return numIntResult(77) + 0.5;", "77.5" },
      { "return numIntResult(\"-2147483648\") | 0;", "-2147483648" },
      { "return numNegativeZero() @ \"\";", "-0" },
      { "return numNegativeZero() + 0;", "0" },
      // Recursion through results read as numbers.
      { "return numHalf(numHalf(numHalf(64) + 0) + 0) + 0;", "8" },
   };
   expectEach(cases, run);
}

// A result stored into a variable goes there as a number when it is a plain integer; the
// variable must then read as it would have read the result's text.
TEST_F(InterpreterNumberTest, ResultsStoredIntoVariablesReadAsTheirTextWould)
{
   const ScriptCase cases[] = {
      { "return numStoreLocal(41);", "42" },
      { "return numStoreLocal(\"-2147483648\");", "-2.14748e+09" },
      { "return numStoreEach(5 | 0);", "5|5|5|5.5" },
      { "return numStoreEach(\"007\");", "007|007|007|7.5" },
      { "return numStoreEach(2.5 + 0);", "2.5|2.5|2.5|3" },
      { "return numStoreEach(1234567 + 0);", "1.23457e+06|1.23457e+06|1.23457e+06|1.23457e+06" },
      { "return numStoreEach(-1 * 0);", "-0|-0|-0|0.5" },
      { "return numStoreEach(\"\");", "|||0.5" },
      // At the top level, into a variable that exists and into one that does not yet.
      { "$numTop = \"old\"; $numTop = numIntResult(12); $numNew = numIntResult(13); return $numTop + $numNew;", "25" },
   };
   expectEach(cases, run);
}

// Integer arguments reach a script callee as numbers; whoever else reads them (a native function,
// a method's receiver look-up, a warning, a trace line) gets their "%d" texts.
TEST_F(InterpreterNumberTest, IntegerArgumentsShowTheirTextsWhereverTextsAreRead)
{
   const ScriptCase cases[] = {
      { "%o = new ScriptObject(); %r = %o.numSum(2, -3 | 0); %o.delete(); return %r;", "-1" },
      { "%o = new ScriptObject(); %r = %o.getId() - %o; %o.delete(); return %r;", "0" },
      { "%a = -12; %b = 345; return strlen(%a) SPC getWordCount(%a SPC %b) SPC getSubStr(\"abcdef\", %b - 344, 2 | 0);",
        "3 2 bc" },
   };
   expectEach(cases, run);

   ConsoleCapture console;
   auto printed = [&](const std::string& text) {
      for (const std::string& line : console.texts())
         if (line.find(text) != std::string::npos)
            return true;
      return false;
   };
   run("%missing = -5; %missing.numSum(1, 2); %gone = 999999; %gone.numSum(3, 4);");
   EXPECT_TRUE(printed("Unable to find object: '-5' attempting to call function 'numSum'"));
   EXPECT_TRUE(printed("Unable to find object: '999999' attempting to call function 'numSum'"));

   console.clear();
   run("trace(true); numArgText(7 | 0); numArgForms(-8 + 0); trace(false);");
   EXPECT_TRUE(printed("Entering numArgText(7)"));
   EXPECT_TRUE(printed("Entering numArgForms(-8)"));
}

TEST_F(InterpreterNumberTest, DynamicFieldsReadAsTheirTextWouldRead)
{
   const ScriptCase cases[] = {
      // Stored as text, as a float and as an integer; read as text, integer and float.
      { "%o.n = 5 - 2; return %o.n @ \"|\" @ (%o.n | 0) @ \"|\" @ (%o.n * 1);", "3|3|3" },
      { "%o.n = 41; %o.n++; return %o.n @ \"|\" @ (%o.n | 0) @ \"|\" @ (%o.n * 1);", "42|42|42" },
      { "%o.n = 7; %o.n |= 8; return %o.n @ \"|\" @ (%o.n + 0.5);", "15|15.5" },
      { "%o.n = -3; %o.n -= 4; return %o.n;", "-7" },
      { "%o.n = 2000000; %o.n += 1; return %o.n @ \"|\" @ (%o.n | 0);", "2e+06|2" },
      { "%o.n = 1234567 + 0; return %o.n @ \"|\" @ (%o.n | 0) @ \"|\" @ (%o.n - 1234560);", "1.23457e+06|1|10" },
      { "%o.n = 0.5 + 0; %o.n += 1; return %o.n @ \"|\" @ (%o.n | 0);", "1.5|1" },
      { "%o.n = 5; %o.n += 0.5; return %o.n;", "5.5" },
      { "%o.n = -1 * 0; return %o.n @ \"|\" @ (%o.n + 0);", "-0|0" },
      { "%o.n = 1; %o.n *= -0; return %o.n @ \"|\" @ (%o.n + 0);", "-0|0" },
      // A text of an integer's shape keeps its own text.
      { "%o.n = \"007\"; return %o.n @ \"|\" @ (%o.n + 1);", "007|8" },
      { "%o.n = \"12abc\"; return %o.n @ \"|\" @ (%o.n + 1);", "12abc|13" },
      // A field holding a number gives its text to native code, and to a later text write.
      { "%o.n = 41; %o.n++; return %o.getFieldValue(n) @ \"|\" @ strlen(%o.n);", "42|2" },
      { "%o.n = 41; %o.n++; %o.n = %o.n @ \"x\"; return %o.n @ \"|\" @ (%o.n + 1);", "42x|43" },
      { "%o.n = 41; %o.n++; %o.n = \"text\"; return %o.n + 1;", "1" },
      // Emptied, the field is gone whichever way it was stored.
      { "%o.n = 41; %o.n++; %o.n = \"\"; return %o.getDynamicFieldCount() @ \"|\" @ %o.n @ \"|\";", "0||" },
      // An integer expression stored back into a field (the value's text is made, and the store
      // is told its integer): read as text, number, native argument, and as the statement's value.
      { "%o.n = 41; %o.n = %o.n + 1; return %o.n @ \"|\" @ (%o.n | 0) @ \"|\" @ %o.getFieldValue(n) @ \"|\" @ strlen(%o.n);",
        "42|42|42|2" },
      { "%o.n = 999999; %o.n = %o.n + 1; return %o.n @ \"|\" @ (%o.n | 0);", "1e+06|1" },
      { "%o.n = 5; %x = (%o.n = %o.n * 3); return %x SPC %o.n;", "15 15" },
      { "%o.n = 1; %o.n = %o.n - 1; return %o.n @ \"|\" @ %o.getDynamicFieldCount();", "0|1" },
      { "%o.canSaveDynamicFields = %o.canSaveDynamicFields + 1; return %o.canSaveDynamicFields SPC %o.getDynamicFieldCount();",
        "1 0" },
      // Indexed fields.
      { "for (%i = 0; %i < 3; %i++) %o.v[%i] = %i * 10; %o.v[1] += 5; return %o.v0 SPC %o.v[1] SPC %o.v2;",
        "0 15 20" },
   };
   expectEach(cases, runOnNewObject);
}

TEST_F(InterpreterNumberTest, FieldSitesFollowTheClassAndTheObject)
{
   // The same code reads and writes a dynamic field of one object and a class field of another,
   // in turns, then meets a deleted object.
   run("$numObject = new ScriptObject();"
       "$numLogger = new ConsoleLogger(NumLevelLogger, \"/nonexistent-folder-zemora/x/log.txt\");"
       "$numObject.level = 5 - 2;");
   EXPECT_EQ(run("return numReadLevel($numObject) SPC numReadLevel($numLogger) SPC numReadLevel($numObject);"),
             "3 normal 3");
   EXPECT_EQ(run("return numBumpLevel($numObject, 7) SPC numBumpLevel($numLogger, 2) SPC numBumpLevel($numObject, 8);"),
             "7 normal 8");
   EXPECT_EQ(run("return $numLogger.getDynamicFieldCount() SPC $numObject.getDynamicFieldCount();"), "0 1");
   run("$numObject.delete(); $numLogger.delete();");
   EXPECT_EQ(run("return \"[\" @ numReadLevel($numObject) @ numBumpLevel($numObject, 4) @ \"]\";"), "[]");
}

// One field site meets many objects of a class, as a walk over a tree of nodes does: it looks
// for the field where it found it on the object before, so each case gives objects whose fields
// sit at other places, or are gone, or were never there.
TEST_F(InterpreterNumberTest, FieldSitesReadEachObjectsOwnEntry)
{
   run("function numShapeNew(%g) { %o = new ScriptObject(); %g.add(%o); return %o; }"
       "function numShapeText(%o) { return %o.x; }"
       "function numShapeNumber(%o) { return %o.x + 0; }"
       "function numShapeBump(%o) { %o.x = %o.x + 1; return %o.x; }"
       "function numShapeRead(%a, %b, %c) { return numShapeText(%a) @ \"|\" @ numShapeText(%b) @ \"|\" @ numShapeText(%c)"
       "   SPC numShapeNumber(%a) @ \"|\" @ numShapeNumber(%b) @ \"|\" @ numShapeNumber(%c); }");
   const ScriptCase cases[] = {
      { "%a = numShapeNew(%g); %a.x = 1; %a.y = 2; %b = numShapeNew(%g); %b.x = 3; %b.y = 4;"
        "%c = numShapeNew(%g); %c.x = 5; return numShapeRead(%a, %b, %c);",
        "1|3|5 1|3|5" },
      // The field at another place, at a place past the other object's last field, missing.
      { "%a = numShapeNew(%g); %a.y = 1; %a.x = 2; %b = numShapeNew(%g); %b.x = 3; %b.y = 4;"
        "%c = numShapeNew(%g); %c.y = 5; %c.z = 6; return numShapeRead(%a, %b, %c);",
        "2|3| 2|3|0" },
      { "%a = numShapeNew(%g); %a.w = 1; %a.x = 2; %b = numShapeNew(%g); %b.x = 3;"
        "%c = numShapeNew(%g); return numShapeRead(%a, %b, %c);",
        "2|3| 2|3|0" },
      // Removed from the next object (the ones after it move up), and from the same one.
      { "%a = numShapeNew(%g); %a.w = 1; %a.x = 2; %b = numShapeNew(%g); %b.w = 3; %b.x = 4; %b.w = \"\";"
        "%c = numShapeNew(%g); %c.x = 5; %c.w = 6; return numShapeRead(%a, %b, %c);",
        "2|4|5 2|4|5" },
      { "%a = numShapeNew(%g); %a.x = 1; %a.y = 2; %r = numShapeText(%a); %a.x = \"\";"
        "return %r @ \"|\" @ numShapeText(%a) @ \"|\" @ numShapeNumber(%a);",
        "1||0" },
      // Texts that are no numbers, and an object deleted with its twin made after it.
      { "%a = numShapeNew(%g); %a.x = \"left\"; %b = numShapeNew(%g); %b.x = \"7 8\";"
        "%c = numShapeNew(%g); %c.x = 9; return numShapeRead(%a, %b, %c);",
        "left|7 8|9 0|7|9" },
      { "%a = numShapeNew(%g); %a.x = 1; %r = numShapeText(%a); %a.delete(); %b = numShapeNew(%g); %b.x = 2;"
        "return %r @ \"|\" @ numShapeText(%b) @ \"|\" @ isObject(%a);",
        "1|2|0" },
      // Stores through the site: each object keeps its own value.
      { "%a = numShapeNew(%g); %a.x = 1; %b = numShapeNew(%g); %b.y = 0; %b.x = 10; %c = numShapeNew(%g); %c.x = 20;"
        "return numShapeBump(%a) SPC numShapeBump(%b) SPC numShapeBump(%c) SPC numShapeBump(%a) SPC %b.y;",
        "2 11 21 3 0" },
   };
   for (const ScriptCase& c : cases)
   {
      run(std::string("function numShapeCase(%g) {") + c.script + "}");
      EXPECT_EQ(run("$numShapeGroup = new SimGroup(); $numShapeResult = numShapeCase($numShapeGroup);"
                    "$numShapeGroup.delete(); return $numShapeResult;"),
                c.expected)
         << c.script;
   }
}

TEST_F(InterpreterNumberTest, MethodCallsFollowPackagesActivatedAfterTheirFirstCall)
{
   run("function NumPkgThing::value(%this) { return 1; }"
       "function numCallValue(%o) { return %o.value() + 0; }"
       "package NumPkg { function NumPkgThing::value(%this) { return Parent::value(%this) + 10; } };"
       "$numThing = new ScriptObject() { class = NumPkgThing; };");
   EXPECT_EQ(run("return numCallValue($numThing);"), "1");
   run("activatePackage(NumPkg);");
   EXPECT_EQ(run("return numCallValue($numThing);"), "11");
   run("deactivatePackage(NumPkg);");
   EXPECT_EQ(run("return numCallValue($numThing);"), "1");
   run("$numThing.delete();");
}

// A decimal literal the 32-bit integer cannot hold keeps its magnitude as a float instead of
// wrapping (4294967296 once read as 0, and a random generator built on it stood still); a hex
// literal is a 32-bit word.
TEST_F(InterpreterNumberTest, LiteralsAtAndBeyondTheIntegerLimits)
{
   const ScriptCase cases[] = {
      {"return 2147483647;", "2147483647"},
      {"return 2147483647 | 0;", "2147483647"},
      {"return 4294967296 / 65536;", "65536"},
      {"return 4294967296 - 4294967295;", "1"},
      {"return 4294967296 > 4294967295;", "1"},
      {"return 2147483648 == 2147483647 + 1;", "1"},
      // As text (a return value, a function's argument) the literal keeps its digits.
      {"return 4294967296;", "4294967296"},
      {"return 12345678901;", "12345678901"},
      {"return getWord(\"a b c\", 99999999999);", ""},
      {"return strlen(99999999999);", "11"},
      {"return -2147483648 | 0;", "-2147483648"},
      {"%x = 4294967296; return %x / 4096;", "1.04858e+06"},
      {"return 99999999999999999999 > 1e19;", "1"},
      {"return 0x7FFFFFFF;", "2147483647"},
      {"return 0xFFFFFFFF;", "-1"},
      {"return 0x100000000;", "0"},
      {"return 0xFFFFFFFF + 1;", "0"},
   };
   expectEach(cases, run);
}

} // namespace
