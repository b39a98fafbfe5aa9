// Texts compared right after a variable is loaded (`$=`, `!$=`, switch$) are compared where they
// lie instead of being copied onto the string stack first; the answer, the case rule and the
// string stack left behind must be exactly those of the plain instructions.

#include "script/codeBlock.h"
#include "script/compiler.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ScriptCase
{
   const char* script;
   const char* expected;
};

class InterpreterTextTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startConsoleForTests();
      run("function textCmpSwitch(%s)"
          "{"
          "   switch$ (%s)"
          "   {"
          "      case \"apple\": return \"A\";"
          "      case \"Banana\" or \"cherry\": return \"BC\";"
          "      case \"7\": return \"seven\";"
          "      case \"\": return \"empty\";"
          "      default: return \"other\";"
          "   }"
          "}"
          // Each statement ends with the stack's top text, which a function without a return
          // value answers.
          "function textCmpLast(%s) { %r = %s; if (%s $= \"a\") {} }"
          "function textCmpLastRight(%s) { %r = %s; if (\"a\" $= %s) {} }"
          "function textCmpSeries(%n)"
          "{"
          "   %name[0] = \"one\"; %name[1] = \"TWO\"; %name[2] = 7;"
          "   for (%i = 0; %i < %n; %i++)"
          "   {"
          "      %s = %name[%i % 3];"
          "      %out = %out @ textCmpSwitch(%s) @ (%s $= \"two\") @ (\"ONE\" $= %s) @ (%s !$= \"7\") @ \",\";"
          "   }"
          "   return %out;"
          "}");
   }

   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterTextTest.cs");
   }

   static CodeBlock* blockOf(const char* function)
   {
      Namespace::Entry* entry = Namespace::global()->lookup(StringTable->insert(function));
      return entry ? entry->code : nullptr;
   }
};

TEST_F(InterpreterTextTest, ComparisonsOfAVariableWithATextAnswerAsThePlainCompare)
{
   const ScriptCase cases[] = {
      // The variable on the left against a constant, and on the right against a kept text.
      { "%s = \"Apple\"; return %s $= \"apple\";", "1" },
      { "%s = \"apple\"; return \"APPLE\" $= %s;", "1" },
      { "%s = \"apple\"; return %s !$= \"apples\";", "1" },
      { "%s = \"apple\"; %t = \"aPPLE\"; return %s $= %t;", "1" },
      // Prefixes are different texts, on either side.
      { "%s = \"ab\"; return (%s $= \"abc\") @ (\"abc\" $= %s);", "00" },
      { "%s = \"abc\"; return (%s $= \"ab\") @ (\"ab\" $= %s);", "00" },
      // Only ASCII letters fold.
      { "%s = \"caf\xC3\xA9\"; return %s $= \"CAF\xC3\x89\";", "0" },
      { "%s = \"[x]\"; return %s $= \"{X}\";", "0" },
      // Numbers held by the variable compare by their text; an unset variable is the empty text.
      { "%s = 5; return (%s $= \"5\") @ (\"5.0\" $= %s);", "10" },
      { "%s = 0.5; return %s $= \"0.5\";", "1" },
      { "return %unset $= \"\";", "1" },
      { "%s = \"\"; return (%s $= \"\") @ (\"x\" $= %s);", "10" },
      // The comparison inside a joined text: what is kept below it stays as it was.
      { "%s = \"x\"; return \"pre-\" @ (%s $= \"X\") @ \"-post\";", "pre-1-post" },
      { "%s = \"x\"; return \"pre-\" @ (\"X\" $= %s) @ \"-\" @ (%s $= \"y\");", "pre-1-0" },
      { "%s = \"x\"; return strlen(\"abc\" @ (%s $= \"x\")) SPC getWord(\"a b\" SPC (\"y\" $= %s), 2);", "4 0" },
      // A function without a return value answers the last statement's text: empty after a compare.
      { "return \"[\" @ textCmpLast(\"a\") @ textCmpLastRight(\"b\") @ \"]\";", "[]" },
      // switch$ cases, "or" cases and the default.
      { "return textCmpSwitch(\"APPLE\") SPC textCmpSwitch(\"banana\") SPC textCmpSwitch(\"CHERRY\");", "A BC BC" },
      { "return textCmpSwitch(7) SPC textCmpSwitch(\"\") SPC textCmpSwitch(\"apples\") SPC textCmpSwitch(7.5);",
        "seven empty other other" },
      // A variable that changes between text and number from pass to pass.
      { "return textCmpSeries(6);", "other011,other101,seven000,other011,other101,seven000," },
   };
   for (const ScriptCase& c : cases)
      EXPECT_EQ(run("function textCmpCase() {" + std::string(c.script) + "} return textCmpCase();"), c.expected)
         << c.script;
}

TEST_F(InterpreterTextTest, ComparisonsUnderBreakpointsAnswerAlike)
{
   // A breakpoint word on every statement (no debugger is attached, so each runs on at once):
   // the loads that begin them and the comparisons after them must still answer as before.
   const std::string expected = run("return textCmpSeries(6);");
   // Both functions came from one evaluated text with a file name, so they share one block whose
   // line words were packed when it was compiled.
   CodeBlock* block = blockOf("textCmpSeries");
   ASSERT_TRUE(block);
   ASSERT_EQ(blockOf("textCmpSwitch"), block);
   block->breakEverywhere();
   EXPECT_EQ(run("return textCmpSeries(6);"), expected);
   EXPECT_EQ(run("return textCmpSwitch(\"CHERRY\") @ textCmpSwitch(\"x\");"), "BCother");
   block->restoreAllBreaks();
   EXPECT_EQ(run("return textCmpSeries(3);"), "other011,other101,seven000,");
}

TEST_F(InterpreterTextTest, CopiedTextsKeepTheirValueAndNumbers)
{
   const ScriptCase cases[] = {
      // Elements of a built name copied into a local, then read as text and as numbers.
      { "%a[0] = \"12abc\"; %a[1] = \" 3.5\"; %a[2] = \"inf\"; %a[3] = \"word\";"
        "for (%i = 0; %i < 4; %i++) { %s = %a[%i]; %out = %out @ %s @ \"=\" @ (%s + 0) @ \"/\" @ (%s | 0) @ \";\"; }"
        "return %out;",
        "12abc=12/12; 3.5=3.5/3;inf=inf/0;word=0/0;" },
      { "$textCmpCell[\"k\", 2] = \"Value\"; %s = $textCmpCell[\"k\", 2]; return %s @ (%s $= \"VALUE\");", "Value1" },
      // An element name that differs only in case names the same variable.
      { "%b[\"Key\"] = 4; %s = %b[\"KEY\"]; return %s * 2;", "8" },
   };
   for (const ScriptCase& c : cases)
      EXPECT_EQ(run("function textCopyCase() {" + std::string(c.script) + "} return textCopyCase();"), c.expected)
         << c.script;
}
} // namespace
