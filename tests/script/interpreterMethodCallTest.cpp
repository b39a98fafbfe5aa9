// Method calls that take the short way: a call site keeps the script function it found for its
// receiver's namespace, so whatever may change between two runs of the same site (another class,
// a redefined method, a package, a relinked parent, a receiver deleted or named by text, tracing)
// must still be seen. Also methods that native code runs on behaviours, whose receiver arrives as
// its id without a text.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/frameAllocator.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
/// Whether one of the console lines holds `text`.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& text)
{
   return std::any_of(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class InterpreterMethodCallTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
      run("function ImcA::who(%this, %x) { return \"A\" @ %x; }"
          "function ImcB::who(%this, %x) { return \"B\" @ %x; }"
          "function ImcP::inherited(%this) { return \"P:\" @ %this.tag; }"
          "function ImcP::over(%this) { return \"Pover\"; }"
          "function ImcC::over(%this) { return \"Cover+\" @ Parent::over(%this); }"
          "function ImcQ::inherited(%this) { return \"Q:\" @ %this.tag; }"
          "function ImcK::die(%this) { %this.delete(); return \"gone\"; }"
          // One call site for every receiver of a list.
          "function imcSite(%list) { %s = \"\"; for (%i = 0; %i < getWordCount(%list); %i++) {"
          "   %o = getWord(%list, %i); %s = %s @ %o.who(%i) @ \",\"; } return %s; }"
          "$imcA = new ScriptObject() { class = ImcA; };"
          "$imcB = new ScriptObject() { class = ImcB; };"
          "new ScriptObject(ImcNamed) { class = ImcA; };");
   }

   static std::string run(const std::string& script)
   {
      return Con::evaluate(script.c_str(), false, "interpreterMethodCallTest.cs");
   }
};

TEST_F(InterpreterMethodCallTest, KeptSiteSeesWhatChangedSinceItsLastRun)
{
   struct Case
   {
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      // Receivers of other classes, by id and by name, through the same site.
      { "return imcSite($imcA SPC $imcA SPC $imcB SPC $imcA SPC \"ImcNamed\" SPC $imcB);", "A0,A1,B2,A3,A4,B5," },
      // The method redefined while the loop runs.
      { "function ImcA::re(%this, %x) { return \"r\" @ %x; }"
        "function imcRedef() { %s = \"\"; for (%i = 0; %i < 4; %i++) {"
        "   if (%i == 2) eval(\"function ImcA::re(%this, %x) { return \\\"R\\\" @ %x; }\");"
        "   %s = %s @ $imcA.re(%i) @ \",\"; } return %s; }"
        "return imcRedef();",
        "r0,r1,R2,R3," },
      // A package activated, then deactivated, between calls.
      { "function ImcA::pk(%this, %x) { return \"base\" @ %x; }"
        "package ImcPkg { function ImcA::pk(%this, %x) { return \"pkg\" @ %x; } };"
        "function imcPkg() { %s = \"\"; for (%i = 0; %i < 6; %i++) {"
        "   if (%i == 2) activatePackage(ImcPkg); if (%i == 4) deactivatePackage(ImcPkg);"
        "   %s = %s @ $imcA.pk(%i) @ \",\"; } return %s; }"
        "return imcPkg();",
        "base0,base1,pkg2,pkg3,base4,base5," },
      // Inherited methods and Parent:: calls.
      { "$imcC = new ScriptObject() { class = ImcC; superClass = ImcP; tag = 7; };"
        "function imcChain() { %s = \"\"; for (%i = 0; %i < 3; %i++) %s = %s @ $imcC.inherited() @ \"/\" @ $imcC.over() @ \",\"; return %s; }"
        "%r = imcChain(); $imcC.delete(); return %r;",
        "P:7/Cover+Pover,P:7/Cover+Pover,P:7/Cover+Pover," },
      // The class's parent changes once its objects are gone: the same namespace, another chain.
      { "function imcRelink() { %s = \"\"; for (%i = 0; %i < 4; %i++) {"
        "   %o = new ScriptObject() { class = ImcR; superClass = (%i < 2 ? ImcP : ImcQ); tag = %i; };"
        "   %s = %s @ %o.inherited() @ \",\"; %o.delete(); } return %s; }"
        "return imcRelink();",
        "P:0,P:1,Q:2,Q:3," },
      // The receiver the site found by its id last: another object deleted meanwhile, then the
      // receiver itself, between two calls.
      { "function imcGone() { %o = new ScriptObject() { class = ImcA; }; %s = \"\"; for (%i = 0; %i < 4; %i++) {"
        "   if (%i == 1) { %d = new ScriptObject(); %d.delete(); } if (%i == 3) %o.delete();"
        "   %s = %s @ %o.who(%i) @ \",\"; } return %s; }"
        "return imcGone();",
        "A0,A1,A2,," },
      // The receiver deleted by the method it runs.
      { "function imcDie() { %s = \"\"; for (%i = 0; %i < 3; %i++) {"
        "   %o = new ScriptObject() { class = ImcK; }; %s = %s @ %o.die() @ \":\" @ isObject(%o) @ \",\"; } return %s; }"
        "return imcDie();",
        "gone:0,gone:0,gone:0," },
   };
   for (const Case& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(InterpreterMethodCallTest, KeptSiteReportsReceiversThatNameNoObject)
{
   // Between good receivers, numbers and texts that name nothing: each is skipped with the same
   // warning as on a site never run, and the good ones after them still go the short way.
   const std::string list = "$imcA SPC \"999999\" SPC \"-3\" SPC $imcA SPC \"\" SPC \"imcNobody\" SPC $imcA";
   ConsoleCapture capture;
   EXPECT_EQ(run("return imcSite(" + list + ");"), "A0,,,A3,,,A6,");
   int warnings = 0;
   for (const std::string& line : capture.texts())
      warnings += line.find("Unable to find object") != std::string::npos;
   EXPECT_EQ(warnings, 4);
   bool namedTheNumber = false;
   for (const std::string& line : capture.texts())
      namedTheNumber = namedTheNumber || line.find("'999999' attempting to call function 'who'") != std::string::npos;
   EXPECT_TRUE(namedTheNumber);
}

TEST_F(InterpreterMethodCallTest, KeptSiteIsTracedOnceTracingIsOn)
{
   run("function ImcA::traced(%this, %i) { if (%i == 1) trace(1); return %i; }"
       "function imcTraceLoop() { %t = \"\"; for (%i = 0; %i < 3; %i++) %t = %t @ $imcA.traced(%i); return %t; }");
   const std::string id = run("return $imcA.getId();");
   std::vector<std::string> lines;
   {
      ConsoleCapture capture;
      EXPECT_EQ(run("%r = imcTraceLoop(); trace(0); return %r;"), "012");
      lines = capture.texts();
   }
   EXPECT_TRUE(anyLineHas(lines, "Entering ImcA::traced(" + id + ", 2)"));
   EXPECT_FALSE(anyLineHas(lines, "Entering ImcA::traced(" + id + ", 0)"));
   EXPECT_FALSE(Interpreter::running().frames.tracing);
}

TEST_F(InterpreterMethodCallTest, BehaviourMethodsRunFromNativeCode)
{
   // The behaviours' methods run from the component's routed call: %this is the instance's id
   // (as a number and as text), the other arguments come as they were given, and a behaviour may
   // delete itself or the owner during the walk.
   run("new BehaviorTemplate(ImcBa); new BehaviorTemplate(ImcBb);"
       "function ImcBa::onPing(%this, %x, %y) { $imcPings = $imcPings @ \"a(\" @ (%this $= %this.getId())"
       "   @ (%this + 0 == %this.getId()) @ %x @ %y @ %this.tag @ \")\"; return \"ra\"; }"
       "function ImcBb::onPing(%this, %x, %y) { $imcPings = $imcPings @ \"b(\" @ %x @ %y @ \")\"; return \"rb\"; }"
       "function ImcBa::onSelf(%this) { $imcPings = $imcPings @ \"self\"; %this.delete(); }"
       "function ImcBb::onSelf(%this) { $imcPings = $imcPings @ \"b\"; }"
       "function ImcBa::onKill(%this) { $imcPings = $imcPings @ \"kill\"; %this.owner.delete(); }"
       "function ImcBb::onKill(%this) { $imcPings = $imcPings @ \"never\"; }"
       "function imcHolder() { %h = new BehaviorComponent(); %a = ImcBa.createInstance(); %a.tag = 3; %a.owner = %h;"
       "   %h.addBehavior(%a); %h.addBehavior(ImcBb.createInstance()); return %h; }");
   struct Case
   {
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      { "%h = imcHolder(); $imcPings = \"\"; %r = %h.onPing(1, \"two\"); %h.delete(); return $imcPings @ \"|\" @ %r;",
        "a(111two3)b(1two)|" },
      { "%h = imcHolder(); $imcPings = \"\"; %r = %h.callFirst(onPing, 5); %h.delete(); return $imcPings @ \"|\" @ %r;",
        "a(1153)|ra" },
      { "%h = imcHolder(); $imcPings = \"\"; %r = %h.getId() == %h; %h.delete(); return $imcPings @ \"|\" @ %r;", "|1" },
      { "%h = imcHolder(); $imcPings = \"\"; %h.onSelf(); %r = %h.getBehaviorCount(); %h.delete(); return $imcPings @ \"|\" @ %r;",
        "selfb|1" },
      { "%h = imcHolder(); $imcPings = \"\"; %h.onKill(); return $imcPings @ \"|\" @ isObject(%h);", "kill|0" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(run(c.script), c.expected) << c.script;

   // Traced, the behaviours' entries show the instances' ids.
   const std::string script = "%h = imcHolder(); $imcIds = %h.getBehaviorByIndex(0).getId() SPC %h.getBehaviorByIndex(1).getId();"
                              "trace(1); %h.onPing(8); trace(0); %h.delete();";
   std::vector<std::string> lines;
   {
      ConsoleCapture capture;
      run(script);
      lines = capture.texts();
   }
   const std::string ids = Con::getVariable("$imcIds");
   const std::string first = ids.substr(0, ids.find(' ')), second = ids.substr(ids.find(' ') + 1);
   EXPECT_TRUE(anyLineHas(lines, "Entering ImcBa::onPing(" + first + ", 8)"));
   EXPECT_TRUE(anyLineHas(lines, "Entering ImcBb::onPing(" + second + ", 8)"));
}
} // namespace
