// The call path of the interpreter: a call site once resolved goes straight to its function's
// activation, so whatever may change between two runs of the same site (a package, tracing
// switched on by the callee, a body-less declaration) must still be seen; method receivers named
// by text; and call frames, emptied inline when they hold only their slot variables.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class InterpreterCallTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startSimForTests(); }

   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterCallTest.cs");
   }

   static std::vector<std::string> trimmedLines(const ConsoleCapture& capture)
   {
      std::vector<std::string> lines;
      for (std::string line : capture.texts())
         lines.push_back(line.erase(0, line.find_first_not_of(' ')));
      return lines;
   }

   static bool contains(const std::vector<std::string>& lines, const std::string& text)
   {
      return std::find(lines.begin(), lines.end(), text) != lines.end();
   }
};

TEST_F(InterpreterCallTest, ResolvedSiteSeesWhatChangedSinceItsLastRun)
{
   // One loop, one call site: a package activated during the loop overrides the callee, so the
   // resolved site must take the package's function on its very next run, and the base one again
   // once the package is gone.
   run("function interpCallTarget(%i) { return \"base\" @ %i; }"
       "package InterpCallPkg { function interpCallTarget(%i) { return \"pkg\" @ %i; } };"
       "function interpCallLoop() {"
       "   %s = \"\";"
       "   for (%i = 0; %i < 6; %i++) {"
       "      if (%i == 2) activatePackage(InterpCallPkg);"
       "      if (%i == 4) deactivatePackage(InterpCallPkg);"
       "      %s = %s @ interpCallTarget(%i) @ \",\"; }"
       "   return %s; }");
   EXPECT_EQ(run("return interpCallLoop();"), "base0,base1,pkg2,pkg3,base4,base5,");

   // Tracing that the callee switches on shows every later call from the same site.
   run("function interpCallTraced(%i) { if (%i == 1) trace(1); return %i * 10; }"
       "function interpCallTraceLoop() { %t = 0; for (%i = 0; %i < 3; %i++) %t += interpCallTraced(%i); return %t; }");
   std::vector<std::string> lines;
   {
      ConsoleCapture capture;
      EXPECT_EQ(run("%r = interpCallTraceLoop(); trace(0); return %r;"), "30");
      lines = trimmedLines(capture);
   }
   EXPECT_FALSE(contains(lines, "Entering interpCallTraced(0)")) << ::testing::PrintToString(lines);
   EXPECT_FALSE(contains(lines, "Entering interpCallTraced(1)")) << ::testing::PrintToString(lines);
   EXPECT_TRUE(contains(lines, "Entering interpCallTraced(2)")) << ::testing::PrintToString(lines);
   EXPECT_TRUE(contains(lines, "Leaving interpCallTraced() - return 20")) << ::testing::PrintToString(lines);
   EXPECT_FALSE(Interpreter::running().frames.tracing);

   // A function defined natively without a body, called from a site resolved to a scripted body
   // before: the site answers the empty text, whatever the caller does with the result.
   run("function interpCallEmptied() { return 7; }"
       "function interpCallEmptiedUser() { %x = interpCallEmptied(); return \"[\" @ %x @ \"|\" @ (interpCallEmptied() + 1) @ \"]\"; }");
   EXPECT_EQ(run("return interpCallEmptiedUser();"), "[7|8]");
   Namespace::global()->defineScriptFunction(StringTable->insert("interpCallEmptied"), nullptr, 0);
   EXPECT_EQ(run("return interpCallEmptiedUser();"), "[|1]");
   EXPECT_EQ(Interpreter::running().frames.stack.size(), 0u);
}

TEST_F(InterpreterCallTest, MethodReceiverNamedByText)
{
   run("function InterpCallWho::who(%this) { return %this.getName() @ \"#\" @ %this.tag; }");
   ASSERT_EQ(run("%o = new ScriptObject(InterpCallNamed) { class = InterpCallWho; tag = 5; };"
                 "$interpCallHolder = new ScriptObject() { target = %o; }; return %o.getName();"),
             "InterpCallNamed");

   struct Case
   {
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      // An id read from a field is text when pushed; so is a name, quoted or not.
      { "return $interpCallHolder.target.who();", "InterpCallNamed#5" },
      { "return InterpCallNamed.who();", "InterpCallNamed#5" },
      { "%n = \"InterpCallNamed\"; return %n.who();", "InterpCallNamed#5" },
      { "%n = InterpCallNamed.getId(); return (%n @ \"\").who();", "InterpCallNamed#5" },
      // A receiver that names nothing: the call is skipped with a warning, the result empty.
      { "%n = -5; return %n.who() @ \"|\";", "|" },
      { "%n = \"\"; return %n.who() @ \"|\";", "|" },
      { "return \"interpCallNobody\".who() @ \"|\";", "|" },
   };
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      EXPECT_EQ(run(c.script), c.expected) << c.script;
      if (c.expected[0] == '|')
      {
         bool warned = false;
         for (const std::string& line : capture.texts())
            warned = warned || line.find("Unable to find object") != std::string::npos;
         EXPECT_TRUE(warned) << c.script;
      }
   }
   run("InterpCallNamed.delete(); $interpCallHolder.delete();");
}

TEST_F(InterpreterCallTest, MethodReceiverKeepsTheTextItWasNamedBy)
{
   // A receiver pushed as exactly its id's "%d" reaches the callee as that number; any other text
   // that finds the object (leading zeros, a name) must stay the text it was, and all of them must
   // read the object's fields alike.
   run("function InterpCallSelf::self(%this) { return %this @ \"|\" @ (%this + 1) @ \"|\" @ %this.tag; }");
   const std::string id = run("%o = new ScriptObject(InterpCallSelfNamed) { class = InterpCallSelf; tag = 7; };"
                              "$interpCallSelfHolder = new ScriptObject() { target = %o; }; return %o.getId();");
   const std::string next = std::to_string(std::stoi(id) + 1);

   struct Case
   {
      std::string script;
      std::string expected;
   };
   const Case cases[] = {
      { "return $interpCallSelfHolder.target.self();", id + "|" + next + "|7" },
      { "%t = $interpCallSelfHolder.target; return %t.self();", id + "|" + next + "|7" },
      { "return " + id + ".self();", id + "|" + next + "|7" },
      { "return (\"0\" @ " + id + ").self();", "0" + id + "|" + next + "|7" },
      { "return (\"000000000\" @ " + id + ").self();", "000000000" + id + "|" + next + "|7" },
      { "return InterpCallSelfNamed.self();", "InterpCallSelfNamed|1|7" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
   run("InterpCallSelfNamed.delete(); $interpCallSelfHolder.delete();");
}

TEST_F(InterpreterCallTest, ArgumentsStoredIntoTheirSlotsAsTheyArrive)
{
   // A script call stores an integer argument straight into its parameter's slot; every other
   // argument, a parameter named twice, missing and extra arguments, and a slot whose last
   // call left a text must give what storing the argument's text gives.
   run("function interpArgPair(%a, %b) { return %a @ \"|\" @ %b; }"
       "function interpArgSame(%a, %a) { return %a; }"
       "function interpArgSum(%a, %b) { return %a + %b; }"
       "function interpArgText(%a) { %a = %a @ \"!\"; return %a; }"
       "function interpArgLong(%a) {"
       "   if (%a > 0) { %a = \"\"; for (%k = 0; %k < 300; %k++) %a = %a @ \"y\"; }"
       "   return strlen(%a) @ \":\" @ getSubStr(%a, 0, 2); }"
       "function interpArgLocal(%set) { if (%set) %v = 7; return \"[\" @ %v @ \"]\"; }"
       "function interpArgFib(%n) { if (%n < 2) return %n; return interpArgFib(%n - 1) + interpArgFib(%n - 2); }");
   struct Case
   {
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      { "return interpArgPair(1, 2);", "1|2" },
      { "return interpArgPair(-7, 2147483647);", "-7|2147483647" },
      { "return interpArgPair(1.5, \"x\");", "1.5|x" },
      { "return interpArgPair(\"07\", 3 * 2);", "07|6" },
      { "return interpArgPair(4);", "4|" },
      { "return interpArgPair();", "|" },
      { "return interpArgPair(1, 2, 3);", "1|2" },
      { "%i = 5; return interpArgPair(%i, %i + 0.25);", "5|5.25" },
      { "return interpArgSame(1, 2);", "2" },
      { "return interpArgSame(\"a\", 2);", "2" },
      { "return interpArgSame(1, \"b\");", "b" },
      { "return interpArgSum(40, 2) @ interpArgSum(\"40\", 2);", "4242" },
      { "return interpArgText(\"abc\") @ interpArgText(5) @ interpArgText(6);", "abc!5!6!" },
      { "return interpArgLong(1) @ \",\" @ interpArgLong(0) @ \",\" @ interpArgLong(-2);", "300:yy,1:0,2:-2" },
      { "return interpArgLocal(1) @ interpArgLocal(0) @ interpArgLocal(1);", "[7][][7]" },
      { "return interpArgFib(15);", "610" },
      // From native code the arguments arrive as texts, counted by the caller, not the call site.
      { "return call(\"interpArgPair\", 3, \"t\");", "3|t" },
      { "return call(\"interpArgPair\", 3);", "3|" },
      { "return call(\"interpArgPair\", 1, 2, 3);", "1|2" },
      { "return call(\"interpArgSame\", 1, \"b\") @ call(\"interpArgSum\", \"40\", 2);", "b42" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(InterpreterCallTest, CallsWithinTheirBlockAnswerAsCallsFromAnother)
{
   // A call of a function of the caller's own block whose arguments are all numbers puts them
   // straight into the callee's slots; any other takes the general way. Each expression runs
   // in a function of the callees' block and from a block of its own, and must answer the same
   // both ways: numbers and texts as arguments, too few and too many, results read as numbers,
   // as texts, stored or dropped, callees that fail or replace themselves, and methods.
   const std::string callees =
      "function interpNearPair(%a, %b) { return %a @ \"|\" @ %b; }"
      "function interpNearSum(%a, %b) { return %a + %b; }"
      "function interpNearHalf(%a) { return %a / 2; }"
      "function interpNearNone(%a) { %t = \"t\" @ %a; }"
      "function interpNearSame(%a, %a) { return %a; }"
      "function interpNearLocal(%a) { if (%a) %v = %a; return \"[\" @ %v @ \"]\"; }"
      "function interpNearFib(%n) { if (%n < 2) return %n; return interpNearFib(%n - 1) + interpNearFib(%n - 2); }"
      "function interpNearFails(%a) { interpNearMissing(%a); return \"after\" @ %a; }"
      "function interpNearReplaced(%i) {"
      "   if (%i == 1) eval(\"function interpNearReplaced(%i) { return \\\"new\\\" @ %i; }\");"
      "   return \"old\" @ %i; }"
      "function interpNearLoop() { %s = \"\"; for (%i = 0; %i < 4; %i++) %s = %s @ interpNearReplaced(%i); return %s; }"
      // Methods of the block, called again from sites that found them before.
      "function InterpNearThing::plus(%this, %a) { return %this.base + %a; }"
      "function InterpNearThing::twice(%this, %a) { return %this.plus(%a) + %this.plus(1); }"
      "function interpNearObject() {"
      "   %o = new ScriptObject() { class = InterpNearThing; base = 10; }; %r = \"\";"
      "   for (%i = 0; %i < 3; %i++) %r = %r @ %o.twice(%i) @ \",\";"
      "   %r = %r @ \"|\" @ %o.plus(\"x\") @ \"|\" @ %o.plus(2.5); %o.delete(); return %r; }";
   struct Case
   {
      const char* expression;
      const char* expected;
   };
   const Case cases[] = {
      { "interpNearPair(1, 2)", "1|2" },
      { "interpNearPair(-7, 2147483647)", "-7|2147483647" },
      { "interpNearPair(4)", "4|" },
      { "interpNearPair()", "|" },
      { "interpNearPair(1, 2, 3)", "1|2" },
      { "interpNearPair(1, 2, \"x\")", "1|2" },
      { "interpNearPair(1.5, \"x\")", "1.5|x" },
      { "interpNearPair(\"07\", 3 * 2)", "07|6" },
      { "interpNearPair(2.0, -0)", "2|-0" },
      { "interpNearSum(40, 2) + 1", "43" },
      { "interpNearSum(40, 2) @ \"x\"", "42x" },
      { "interpNearSum(\"40\", 2) * 2", "84" },
      { "interpNearHalf(3) * 2", "3" },
      { "interpNearHalf(3) @ \"\"", "1.5" },
      { "interpNearHalf(4) - 1", "1" },
      { "interpNearNone(5) @ \"|\"", "t5|" },
      { "interpNearSame(1, 2) @ interpNearSame(\"a\", 3)", "23" },
      { "interpNearLocal(7) @ interpNearLocal(0) @ interpNearLocal(8)", "[7][][8]" },
      { "interpNearFib(15)", "610" },
      { "interpNearFails(3)", "after3" },
      { "interpNearObject()", "21,22,23,|10|12.5" },
   };
   for (const Case& c : cases)
   {
      run(callees + "function interpNearCase() { return " + c.expression + "; }");
      EXPECT_EQ(run("return interpNearCase();"), c.expected) << c.expression;
      EXPECT_EQ(run(std::string("return ") + c.expression + ";"), c.expected) << c.expression;
   }

   // Results stored into a variable or dropped, then read.
   run(callees + "function interpNearStored() { %x = interpNearSum(40, 2); %y = interpNearHalf(5); return %x + 1 @ \",\" @ %y; }"
                 "function interpNearDropped() { interpNearSum(3, 4); }");
   EXPECT_EQ(run("return interpNearStored();"), "43,2.5");
   EXPECT_EQ(run("return interpNearDropped();"), "7");

   // A callee that replaces itself: the site's next run takes the new function.
   run(callees);
   EXPECT_EQ(run("return interpNearLoop();"), "old0old1new2new3");
   EXPECT_EQ(Interpreter::running().frames.stack.size(), 0u);
   EXPECT_EQ(Interpreter::running().execDepth, 0u);
}

TEST_F(InterpreterCallTest, CallsWithinABlockKeepItWhileItIsReplaced)
{
   // Calls within one block lean on the hold of the call that entered it: a callee that
   // replaces every function of its block, which is then held by the running calls alone, still
   // finishes its own code and its callers' in it. Each case enters the block another way.
   const char* const block =
      "function interpHoldOuter(%n) { return interpHoldInner(%n) @ \"|outer\" @ %n; }"
      "function interpHoldInner(%n) {"
      "   if (%n > 0) return interpHoldInner(%n - 1) @ \",\" @ %n;"
      "   eval(\"function interpHoldOuter(%n) { return \\\"new\\\"; }"
      "          function interpHoldInner(%n) { return \\\"new\\\"; }\");"
      "   return \"replaced\"; }";
   struct Case
   {
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      { "return interpHoldOuter(3);", "replaced,1,2,3|outer3" },
      { "return call(\"interpHoldOuter\", 2);", "replaced,1,2|outer2" },
      { "return interpHoldInner(0) @ interpHoldInner(1);", "replacednew" },
   };
   for (const Case& c : cases)
   {
      run(block);
      EXPECT_EQ(run(c.script), c.expected) << c.script;
      EXPECT_EQ(run("return interpHoldOuter(1);"), "new") << c.script;
   }
}

TEST_F(InterpreterCallTest, DroppedResultStaysTheTopTextWhereAWordReadsIt)
{
   // A call whose statement drops its result leaves it the top text, which a function without
   // `return` answers; only where every way on writes a new text first may it go. Each function
   // drops interpDropValue's result, then takes another way to its end or to a new text.
   run("function interpDropValue(%v) { %t = \"v\" @ %v; }"
       "function interpDropAtEnd() { interpDropValue(1); }"
       "function interpDropThenNumbers() { interpDropValue(2); %i = 1 + 2; %j = %i * 2; }"
       "function interpDropThenEmptyReturn(%c) { interpDropValue(3); if (%c) return; %k = \"late\"; }"
       "function interpDropThenText(%c) { interpDropValue(4); if (%c) %x = \"k\"; }"
       "function interpDropInLoop(%n) { for (%i = 0; %i < %n; %i++) interpDropValue(%i); }"
       "function interpDropThenCall() { interpDropValue(5); interpDropValue(6); }"
       "function interpDropThenNative() { interpDropValue(7); strlen(\"abc\"); }"
       "function interpDropTwoWays(%c) { interpDropValue(8); if (%c) { %y = 1; } else { %y = 2; } }");
   struct Case
   {
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      { "return interpDropAtEnd();", "v1" },
      { "return interpDropThenNumbers();", "v2" },
      { "return interpDropThenEmptyReturn(1);", "v3" },
      { "return interpDropThenEmptyReturn(0);", "late" },
      { "return interpDropThenText(1);", "k" },
      { "return interpDropThenText(0);", "v4" },
      { "return interpDropInLoop(3);", "v2" },
      { "return interpDropInLoop(0);", "" },
      { "return interpDropThenCall();", "v6" },
      // The native call's arguments went over the text, and its dropped number leaves none.
      { "return interpDropThenNative();", "" },
      { "return interpDropTwoWays(1) @ interpDropTwoWays(0);", "v8v8" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(InterpreterCallTest, FrameOfSlotsForgetsItsSelectedVariableAndTexts)
{
   // A frame holding only slot variables, one with a text too long to keep, one selected.
   static const InternedString names[] = { StringTable->insert("%interpCallSlotA"),
                                           StringTable->insert("%interpCallSlotB") };
   Interpreter::running().frames.pushFrame(StringTable->insert("interpCallSlots"), nullptr);
   VariableTable* frame = Interpreter::running().frames.stack.last();
   frame->prepareSlots(2, names);
   frame->defineSlot(0)->assignText(std::string(2 * Variable::KeptTextBufferSize, 'x').c_str());
   Variable* selected = frame->defineSlot(1);
   selected->assignText("short");
   Interpreter::running().frames.currentVariable = selected;
   EXPECT_EQ(frame->getCount(), 2);
   Interpreter::running().frames.popFrame();
   EXPECT_EQ(Interpreter::running().frames.currentVariable, nullptr);

   // The same record serves the next call: nothing of the last one shows.
   Interpreter::running().frames.pushFrame(StringTable->insert("interpCallNext"), nullptr);
   VariableTable* reused = Interpreter::running().frames.stack.last();
   EXPECT_EQ(reused->getCount(), 0);
   Variable* const slots = reused->prepareSlots(2, names);
   EXPECT_EQ(slots[0].name, nullptr);
   EXPECT_STREQ(reused->defineSlot(0)->asText(), "");
   EXPECT_STREQ(reused->defineSlot(1)->asText(), "");
   EXPECT_EQ(reused->lookup(names[1]), &slots[1]);
   Interpreter::running().frames.popFrame();
   EXPECT_EQ(Interpreter::running().frames.stack.size(), 0u);

   // A function whose code files a named variable (evaluated text) takes the other way out.
   run("function interpCallNamedLocal(%i) { if (%i) eval(\"%made = 5;\"); return %made; }");
   EXPECT_EQ(run("return interpCallNamedLocal(1) @ \"|\" @ interpCallNamedLocal(0);"), "5|");
}
} // namespace
