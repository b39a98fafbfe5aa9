// Call frames are recycled between calls (with their variables and text buffers): a reused frame
// must start as empty as a new one, whatever its previous call left in it.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "script/stringStack.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class InterpreterFrameTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startConsoleForTests();
      run(
         // Reads a local before setting it: a reused frame must not hand over the last call's.
         "function interpFrameLeftover(%x) { %r = %leftover; %leftover = \"from call \" @ %x; return %r; }"
         // Enough locals to grow the frame's table, then a small function in the same frame.
         "function interpFrameMany() { for (%i = 0; %i < 200; %i++) %v[%i] = %i @ \"-text\"; return %v199; }"
         "function interpFrameFew() { return \"[\" @ %v5 @ %i @ \"]\"; }"
         "function interpFrameEcho(%a, %b) { return \"[\" @ %a @ \"|\" @ %b @ \"]\"; }"
         "function interpFrameDepth(%n) { %mine = %n @ \"-\" @ %n; if (%n > 0) interpFrameDepth(%n - 1); return %mine; }"
         "function interpFrameEval() { %a = 5; eval(\"%a = %a + 1; %b = 2;\"); return %a + %b; }");
   }

   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterFrameTest.cs");
   }
};

TEST_F(InterpreterFrameTest, ReusedFramesStartEmpty)
{
   struct Case
   {
      const char* script;
      const char* expected;
   };
   const std::string longText(600, 'x');
   const Case cases[] = {
      { "interpFrameLeftover(1); return interpFrameLeftover(2);", "" },
      { "interpFrameMany(); return interpFrameFew();", "[]" },
      { "return interpFrameMany();", "199-text" },
      // Arguments: a long text, then a shorter one and a missing one in the recycled variables.
      { "interpFrameEcho(\"a much longer argument text than the next\", 12345); return interpFrameEcho(\"ab\");",
        "[ab|]" },
      { "interpFrameEcho(7.5, -0); return interpFrameEcho(\"\", 3) @ interpFrameEcho(4);", "[|3][4|]" },
      // Each level of a recursion keeps its own locals.
      { "return interpFrameDepth(60);", "60-60" },
      // Evaluated text shares the caller's frame; the next call still starts empty.
      { "return interpFrameEval() SPC interpFrameFew();", "8 []" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
   EXPECT_EQ(run("interpFrameEcho(\"" + longText + "\"); return interpFrameEcho(\"short\", \"\");"), "[short|]");
}

// Argument texts are read as numbers when they are stored; the short integer shape takes a quicker
// path that must give what the general conversions give.
TEST_F(InterpreterFrameTest, StoredTextsReadAsTheGeneralConversionsDo)
{
   const char* texts[] = { "0",   "-0",  "7",    "-7",         "007",        "123456789", "-123456789", "1234567890",
                           "-",   "5-",  "1.5",  "-2147483648", "2147483647", "99999999999", " 3", "3 ", "+3", "0x10",
                           // Words are not read (0 under both); these begin numbers all the same.
                           "apple", "", "x12", "e5", ".5", "-.5", "\t4", "\n5", "inf", "-INF", "Infinity", "nan",
                           "NaN", "nine" };
   Interpreter::running().frames.pushFrame(StringTable->insert("numbers"), nullptr);
   Variable* v = Interpreter::running().frames.stack.last()->add(StringTable->insert("%interpFrameNumber"));
   for (const char* text : texts)
   {
      v->assignText(text);
      EXPECT_EQ(v->asInt(), textToS32(text)) << '"' << text << '"';
      const F32 expected = F32(textToF64(text));
      if (std::isnan(expected))
         EXPECT_TRUE(std::isnan(v->asFloat())) << '"' << text << '"';
      else
         EXPECT_EQ(v->asFloat(), expected) << '"' << text << '"';
      EXPECT_EQ(std::signbit(v->asFloat()), std::signbit(expected)) << '"' << text << '"';
      EXPECT_STREQ(v->asText(), text);
   }
   Interpreter::running().frames.popFrame();
}

TEST_F(InterpreterFrameTest, PoppedFramesForgetTheirVariables)
{
   const char* name = StringTable->insert("%interpFrameLocal");
   Interpreter::running().frames.pushFrame(StringTable->insert("outer"), nullptr);
   Interpreter::running().frames.stack.last()->setVariable(name, "outer value");

   // A frame sharing the outer one's variables sees and changes them, and leaves them when popped.
   Interpreter::running().frames.pushSharedFrame(Interpreter::running().frames.stack.size() - 1);
   EXPECT_STREQ(Interpreter::running().frames.stack.last()->getVariable(name), "outer value");
   Interpreter::running().frames.selectOrCreateVariable(StringTable->insert("%interpFrameShared"));
   Interpreter::running().frames.setStringVariable("shared");
   Interpreter::running().frames.popFrame();
   EXPECT_STREQ(Interpreter::running().frames.stack.last()->getVariable(StringTable->insert("%interpFrameShared")), "shared");
   EXPECT_NE(Interpreter::running().frames.currentVariable, nullptr) << "the shared frame's pop leaves the owner's variable selected";

   // Popping the owner drops the selected variable and empties the frame for its next use.
   Interpreter::running().frames.selectVariable(name);
   Interpreter::running().frames.popFrame();
   EXPECT_EQ(Interpreter::running().frames.currentVariable, nullptr);
   Interpreter::running().frames.pushFrame(StringTable->insert("next"), nullptr);
   VariableTable* reused = Interpreter::running().frames.stack.last();
   EXPECT_EQ(reused->getCount(), 0);
   EXPECT_EQ(reused->lookup(name), nullptr);
   EXPECT_STREQ(reused->functionName, "next");
   EXPECT_EQ(reused->code, nullptr);
   Interpreter::running().frames.popFrame();
}

// Compiled code finds each variable once and keeps it (locals per frame, globals per block): what
// it keeps must stay the variable the name names, whichever way the variable was reached, changed
// or removed meanwhile.
TEST_F(InterpreterFrameTest, VariablesFoundOnceStayTheOnesTheirNamesName)
{
   run(
      // An element name and a plain name are one variable.
      "function interpSlotAlias() { %a0 = 5; %a[0] = %a0 + 2; %b[1] = 3; %r = %a0 @ %b1; %b1 = 4; return %r @ %b[1]; }"
      // A global removed in the middle of a function reads as unset, even when the freed variable
      // is reused by another global at once.
      "function interpSlotGlobal() { %r = \"\";"
      "  for (%i = 0; %i < 3; %i++) { $interpSlotG = %i; %r = %r @ $interpSlotG; deleteVariables(\"$interpSlotG\");"
      "  $interpSlotOther[%i] = \"wrong\"; %r = %r @ \"[\" @ $interpSlotG @ \"]\"; } return %r; }"
      // A local created by evaluated text after the function has looked for it in vain.
      "function interpSlotLate() { %r = %late; eval(\"%late = 9;\"); return %r @ \"/\" @ %late; }"
      // Several frames of one function at once each keep their own.
      "function interpSlotNest(%n) { %x = %n; if (%n > 0) %y = interpSlotNest(%n - 1); return %x @ %y; }"
      // Native code sets a local by its name; the function's code reads it.
      "function interpSlotNative(%s) { %rest = nextToken(%s, \"tok\", \" \"); return %tok @ \"/\" @ %rest; }"
      // Evaluated text sees the arguments, and removes nothing it cannot see.
      "function interpSlotEvalArgs(%a, %b) { return eval(\"return %a @ %b @ %c;\"); }");
   const struct
   {
      const char* script;
      const char* expected;
   } cases[] = {
      { "return interpSlotAlias();", "734" },
      { "return interpSlotGlobal();", "0[]1[]2[]" },
      { "return interpSlotLate() @ interpSlotLate();", "/9/9" },
      { "return interpSlotNest(4);", "43210" },
      { "return interpSlotNative(\"a b c\") @ interpSlotNative(\"d\");", "a/b cd/" },
      { "return interpSlotEvalArgs(1, \"x\");", "1x" },
   };
   for (const auto& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
}
} // namespace
