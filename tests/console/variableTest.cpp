// Script variables: typed values and their conversions, bound variables, the console's own
// variables, call frames and the variable helpers of Con.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   // The frame and table calls below take an interned name, while the Con helpers take plain text,
   // so only the former go through this.
   InternedString name(const char* text) { return StringTable->insert(text); }
}

class VariableTest : public ::testing::Test
{
protected:
   // Runs once for the whole suite: the tests share one interpreter, and a global made in one is
   // still there in the next unless deleted. That is why the tests use their own $varTest names.
   static void SetUpTestSuite() { startConsoleForTests(); }
   // Also runs when a failed ASSERT has left a test early, so the warning switch and the frame
   // stack return to a known state even if the test never reached its own popFrame calls.
   void TearDown() override
   {
      Con::setBoolVariable("$Con::warnUndefinedVariables", false);
      while (!Interpreter::running().frames.stack.empty())
         Interpreter::running().frames.popFrame();
   }
};

TEST_F(VariableTest, TypedValuesConvertBetweenIntegerFloatAndText)
{
   enum Assign
   {
      Text,
      Int,
      Float
   };
   struct Case
   {
      // Selects which one of text, intValue and floatValue is assigned; the other two are
      // placeholders in that row.
      Assign kind;
      const char* text;
      S32 intValue;
      F32 floatValue;
      S32 asInt;
      F32 asFloat;
      const char* asText;
   };
   const std::string longNumber(300, '7');
   // The integer and float readings parse the text separately: for "1e3" the integer stops at the
   // 'e' and gives 1, while the float takes the exponent and gives 1000. Text is returned
   // unchanged, even when it is no number.
   const Case cases[] = {
      { Text, "12.5", 0, 0, 12, 12.5f, "12.5" },
      { Text, "-3.75", 0, 0, -3, -3.75f, "-3.75" },
      { Text, "1e3", 0, 0, 1, 1000.0f, "1e3" },
      { Text, "abc", 0, 0, 0, 0.0f, "abc" },
      { Text, " 42x", 0, 0, 42, 42.0f, " 42x" },
      { Text, "", 0, 0, 0, 0.0f, "" },
      { Text, longNumber.c_str(), 0, 0, 0, 0.0f, longNumber.c_str() },  // too long to read as a number
      { Int, nullptr, -17, 0, -17, -17.0f, "-17" },
      { Float, nullptr, 0, 2.75f, 2, 2.75f, "2.75" },
      { Float, nullptr, 0, -2.75f, -2, -2.75f, "-2.75" },  // truncated toward zero
      // Out of the integer range: the integer form is the one the processor's conversion gives.
      { Float, nullptr, 0, 1e10f, S32_MIN, 1e10f, "1e+10" },
   };
   // One variable serves all the rows, so each assignment must also replace whatever form the row
   // before it left behind.
   Variable* v = Interpreter::running().frames.globals.add(name("$varTestTyped"));
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.asText);
      switch (c.kind)
      {
      case Text:
         v->assignText(c.text);
         break;
      case Int:
         v->assignInt(c.intValue);
         break;
      case Float:
         v->assignFloat(c.floatValue);
         break;
      }
      // The three reads follow a single assignment, so reading one form must not disturb the value
      // the next one is made from.
      EXPECT_EQ(v->asInt(), c.asInt);
      EXPECT_FLOAT_EQ(v->asFloat(), c.asFloat);
      EXPECT_STREQ(v->asText(), c.asText);
   }
}

TEST_F(VariableTest, TextBuffersAreReusedAndSurviveSelfAssignment)
{
   Variable* v = Interpreter::running().frames.globals.add(name("$varTestBuffer"));
   v->assignText("a fairly long text of forty characters..");
   // Kept to compare addresses. The text has 40 characters, well past the 7 that fit in the
   // variable's own record, so it needs a separate buffer.
   char* buffer = v->stringValue;
   v->assignText("short");
   EXPECT_EQ(v->stringValue, buffer);  // a shorter text keeps the buffer
   // Source and destination are the same memory here; an assignment that released or cleared the
   // old text before copying would lose it.
   v->assignText(v->stringValue);
   EXPECT_STREQ(v->asText(), "short");
   v->assignInt(3);  // numbers drop the text
   EXPECT_STREQ(v->asText(), "3");
   // The temporary string is gone by the time the next line reads the variable, so the variable
   // must hold its own copy of all 5000 characters.
   v->assignText(std::string(5000, 'x').c_str());
   EXPECT_EQ(std::string(v->asText()), std::string(5000, 'x'));
}

// Short texts (an object's id, a small number read from a file) live in the variable's own
// record. Native code reads variables one after another and keeps the texts: each must stay its
// variable's own, whichever way the variable changes between short, long and number forms.
TEST_F(VariableTest, ShortTextsStayEachVariablesOwnAcrossEveryChange)
{
   Variable* first = Interpreter::running().frames.globals.add(name("$varTestShortA"));
   Variable* second = Interpreter::running().frames.globals.add(name("$varTestShortB"));
   first->assignText("1234");
   second->assignText("5678");
   // Both pointers are taken before either is checked. If asText returned a shared scratch buffer,
   // the second read would turn the first text into "5678".
   const char* firstText = first->asText();
   const char* secondText = second->asText();
   EXPECT_STREQ(firstText, "1234");
   EXPECT_STREQ(secondText, "5678");
   EXPECT_EQ(first->asInt(), 1234);
   EXPECT_FLOAT_EQ(second->asFloat(), 5678.0f);
   EXPECT_EQ(first->asText(), firstText);  // the same place on every read

   // The steps run in order on one variable, each starting from the form the last one left: "7"
   // arrives while the variable still has the buffer made for "12345678".
   struct Step
   {
      const char* what;
      const char* text;  ///< assigned when not null, else the number
      S32 number;
      const char* expected;
   };
   const Step steps[] = {
      { "the longest inline text", "1234567", 0, "1234567" },
      { "one byte more: a buffer", "12345678", 0, "12345678" },
      { "short again, in that buffer", "7", 0, "7" },
      { "a number drops the text", nullptr, 42, "42" },
      { "the empty text", "", 0, "" },
      { "a word", "item", 0, "item" },
   };
   Variable* fresh = Interpreter::running().frames.globals.add(name("$varTestShortC"));
   for (const Step& step : steps)
   {
      SCOPED_TRACE(step.what);
      if (step.text)
         fresh->assignText(step.text);
      else
         fresh->assignInt(step.number);
      EXPECT_STREQ(fresh->asText(), step.expected);
      // Changes to the third variable must not reach the text of the first.
      EXPECT_STREQ(first->asText(), "1234");
   }

   // A variable's text assigned to itself, whole or from inside it.
   first->assignText(first->asText());
   EXPECT_STREQ(first->asText(), "1234");
   // The source starts one byte inside the destination, so the copy overlaps: "1234" read from its
   // second character has to become "234", terminator included.
   first->assignText(first->asText() + 1);
   EXPECT_STREQ(first->asText(), "234");
   EXPECT_EQ(first->asInt(), 234);

   // Removed and made again: the record comes back from the pool empty.
   Con::evaluate("deleteVariables(\"$varTestShort*\");", false, "variableTest.cs");
   // The deletion ended the life of first, second and fresh, so from here the variables are
   // reached by name only. Had it not worked, this would read "234".
   EXPECT_STREQ(Con::getVariable("$varTestShortA"), "");
   Con::setVariable("$varTestShortA", "99");
   EXPECT_STREQ(Con::getVariable("$varTestShortA"), "99");
   Con::evaluate("deleteVariables(\"$varTestShort*\");", false, "variableTest.cs");
}

TEST_F(VariableTest, BoundVariablesStoreThroughTheirType)
{
   // Static because the bindings stay in the global table after the test returns; ordinary locals
   // would leave them pointing at dead stack memory.
   static S32 boundInt = 5;
   static F32 boundFloat = 0.5f;
   static bool boundBool = false;
   ASSERT_TRUE(Con::bindVariable("varTestBoundInt", TypeS32, &boundInt));  // '$' is added
   ASSERT_TRUE(Con::bindVariable("$varTestBoundFloat", TypeF32, &boundFloat));
   ASSERT_TRUE(Con::bindVariable("$varTestBoundBool", TypeBool, &boundBool));

   EXPECT_STREQ(Con::getVariable("$varTestBoundInt"), "5");
   // The text goes through the bound type, which converts it and writes the native integer
   // directly.
   Con::setVariable("$varTestBoundInt", "42");
   EXPECT_EQ(boundInt, 42);

   Variable* v = Interpreter::running().frames.globals.lookup(name("$varTestBoundInt"));
   ASSERT_NE(v, nullptr);
   v->assignFloat(3.9f);  // formatted as a float, read back by the integer type
   EXPECT_EQ(boundInt, 3);
   boundInt = -8;  // native writes are seen at once
   EXPECT_EQ(v->asInt(), -8);
   EXPECT_STREQ(v->asText(), "-8");

   Variable* f = Interpreter::running().frames.globals.lookup(name("$varTestBoundFloat"));
   // The conversion also works from integer to float: the bound type stores 7 as 7.0, which is
   // exact, so a plain comparison will do.
   f->assignInt(7);
   EXPECT_EQ(boundFloat, 7.0f);
   EXPECT_FLOAT_EQ(f->asFloat(), 7.0f);

   // Reading back gives the type's own form of the value, "1", and not the text that was assigned.
   Con::setVariable("$varTestBoundBool", "TRUE");
   EXPECT_TRUE(boundBool);
   EXPECT_STREQ(Con::getVariable("$varTestBoundBool"), "1");
}

// Relies on the other tests leaving these variables alone or restoring them; the warning switch is
// the one that the fixture resets.
TEST_F(VariableTest, TheConsoleVariablesHaveTheirDefaults)
{
   struct Case
   {
      const char* variable;
      const char* value;
   };
   const Case cases[] = {
      { "$Con::prompt", "% " },           { "$Con::Prompt", "% " },  // names compare without case
      { "$Con::logBufferEnabled", "1" },  { "$Con::printLevel", "10" },
      { "$Con::warnUndefinedVariables", "0" },
   };
   for (const Case& c : cases)
      EXPECT_STREQ(Con::getVariable(c.variable), c.value) << c.variable;
}

TEST_F(VariableTest, ConHelpersAddThePrefixAndFallBackToDefaults)
{
   Con::setVariable("varTestPlain", "hello");
   EXPECT_STREQ(Con::getVariable("$varTestPlain"), "hello");
   EXPECT_STREQ(Con::getVariable("VARTESTPLAIN"), "hello");

   Con::setIntVariable("$varTestInt", -12);
   Con::setFloatVariable("$varTestFloat", 0.125f);
   Con::setBoolVariable("$varTestBool", true);
   EXPECT_STREQ(Con::getVariable("$varTestInt"), "-12");
   EXPECT_STREQ(Con::getVariable("$varTestFloat"), "0.125");
   EXPECT_STREQ(Con::getVariable("$varTestBool"), "1");

   struct Case
   {
      const char* text;  // null: the variable is never set
      bool asBool;
      S32 asInt;
      F32 asFloat;
   };
   // A default applies only when there is no text at all. "no" is present, so it gives false
   // although the default is true, and "true" read as an integer gives 0, not 99.
   const Case cases[] = {
      { nullptr, true, 99, 9.5f },  // missing: the defaults
      { "", true, 99, 9.5f },       // empty reads as missing
      { "true", true, 0, 0.0f },    { "TRUE", true, 0, 0.0f },  { "0", false, 0, 0.0f },
      { "2.5", true, 2, 2.5f },     { "no", false, 0, 0.0f },
   };
   int index = 0;
   for (const Case& c : cases)
   {
      // Each row gets a fresh name, so the null row really reads a variable that was never set and
      // no row sees the text of another.
      std::string variable = "$varTestDefault" + std::to_string(index++);
      if (c.text)
         Con::setVariable(variable.c_str(), c.text);
      EXPECT_EQ(Con::getBoolVariable(variable.c_str(), true), c.asBool) << variable;
      EXPECT_EQ(Con::getIntVariable(variable.c_str(), 99), c.asInt) << variable;
      EXPECT_FLOAT_EQ(Con::getFloatVariable(variable.c_str(), 9.5f), c.asFloat) << variable;
   }
}

TEST_F(VariableTest, UndefinedReadsWarnOnlyWhenAskedTo)
{
   ConsoleCapture capture;
   EXPECT_STREQ(Con::getVariable("$varTestUndefined"), "");
   // With the switch off the same read leaves no line, so the list compared at the end holds just
   // the two messages printed after it is turned on.
   EXPECT_TRUE(capture.lines().empty());

   Con::setVariable("$Con::warnUndefinedVariables", "1");
   EXPECT_STREQ(Con::getVariable("$varTestUndefined"), "");
   Interpreter::running().frames.selectVariable(name("%varTestLocalUndefined"));
   EXPECT_EQ(Interpreter::running().frames.currentVariable, nullptr);
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 " *** Accessed undefined variable '$varTestUndefined'",
                                 "Variable referenced before assignment: %varTestLocalUndefined",
                              }));
}

TEST_F(VariableTest, LocalsLiveInTheInnermostFrame)
{
   // No frame: nothing is set, and script access to a local fails with a warning.
   Con::setLocalVariable("varTestLocal", "lost");
   // Starts after setLocalVariable, so only the warning from selectOrCreateVariable is compared.
   ConsoleCapture capture;
   Interpreter::running().frames.selectOrCreateVariable(name("%varTestLocal"));
   EXPECT_EQ(Interpreter::running().frames.currentVariable, nullptr);
   EXPECT_EQ(capture.texts(),
             (std::vector<std::string>{ "Accessing local variable in global scope... failed: %varTestLocal" }));

   // The stack was empty, so this frame has index 0, the index pushSharedFrame is given below.
   Interpreter::running().frames.pushFrame(name("outer"), nullptr);
   Con::setLocalVariable("varTestLocal", "outer value");
   Interpreter::running().frames.pushFrame(name("inner"), nullptr);
   Interpreter::running().frames.selectVariable(name("%varTestLocal"));
   EXPECT_EQ(Interpreter::running().frames.currentVariable, nullptr);  // each call has its own locals

   // A shared frame (console input while debugging) reads and writes the frame it shares.
   Interpreter::running().frames.pushSharedFrame(0);
   Interpreter::running().frames.selectVariable(name("%varTestLocal"));
   ASSERT_NE(Interpreter::running().frames.currentVariable, nullptr);
   EXPECT_STREQ(Interpreter::running().frames.getStringVariable(), "outer value");
   // Created through the shared frame, the variable must land in the locals of "outer" and so
   // outlive the shared frame.
   Interpreter::running().frames.selectOrCreateVariable(name("%varTestShared"));
   Interpreter::running().frames.setIntVariable(5);
   // The two pops remove the shared frame and then "inner", which leaves "outer" innermost for the
   // checks that follow.
   Interpreter::running().frames.popFrame();
   Interpreter::running().frames.popFrame();
   ASSERT_NE(Interpreter::running().frames.innermostFrame()->lookup(name("%varTestShared")), nullptr);
   EXPECT_EQ(Interpreter::running().frames.innermostFrame()->lookup(name("%varTestShared"))->asInt(), 5);
   Interpreter::running().frames.popFrame();
}

TEST_F(VariableTest, TablesGrowAndKeepEveryVariable)
{
   // A table of its own, apart from the globals, so the counts below are exact.
   VariableTable table(&Interpreter::running().frames);
   char text[32];
   for (int i = 0; i < 1000; i++)
   {
      std::snprintf(text, sizeof(text), "$varTestGrow%d", i);
      table.setVariable(name(text), std::to_string(i).c_str());
   }
   EXPECT_EQ(table.getCount(), 1000);
   // Each growth goes from n to 4n - 1 buckets: 15 * 4 - 1 = 59, and so on. At the end 1000
   // variables share 939 buckets, so having more variables than buckets does not by itself force a
   // growth.
   EXPECT_EQ(table.buckets->size, 939);  // 15 -> 59 -> 235 -> 939
   for (int i = 0; i < 1000; i++)
   {
      std::snprintf(text, sizeof(text), "$varTestGrow%d", i);
      Variable* v = table.lookup(name(text));
      ASSERT_NE(v, nullptr) << text;
      EXPECT_EQ(v->asInt(), i);
   }
   table.deleteMatching("$varTestGrow1*");
   // The pattern matches 1, 10 to 19 and 100 to 199, which is 1 + 10 + 100 = 111 names.
   EXPECT_EQ(table.getCount(), 1000 - 111);
   EXPECT_EQ(table.lookup(name("$varTestGrow1")), nullptr);
   EXPECT_NE(table.lookup(name("$varTestGrow2")), nullptr);
}

TEST_F(VariableTest, ExportPrintsMatchingVariablesSortedWithTheirForms)
{
   VariableTable table(&Interpreter::running().frames);
   // Added out of order and with mixed case: the pattern "$exp::*" must still match "$EXP::a", and
   // the name is printed as it was first spelled.
   table.add(name("$exp::b"))->assignInt(3);
   table.add(name("$EXP::a"))->assignText("say \"hi\"");
   table.add(name("$exp::c"))->assignFloat(1.5f);
   table.add(name("$other"))->assignText("x");
   ConsoleCapture capture;
   // With null as the second argument the lines go to the console, where the capture picks them
   // up. Numbers print bare; text is quoted, with its inner quotes escaped.
   table.exportMatching("$exp::*", nullptr, false);
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "$EXP::a = \"say \\\"hi\\\"\";",
                                 "$exp::b = 3;",
                                 "$exp::c = 1.5;",
                              }));
}
