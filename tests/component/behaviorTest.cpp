// Behaviours: templates and their fields, instances and their namespace, the component's list
// operations, routed calls (order, callFirst, the callEvery aggregation table, "delete"), scripts
// that change the list or delete the object during a call, watched templates and owners, and
// saving and loading "_behavior" fields, escaped values included.

#include "component/behaviors/behaviorComponent.h"
#include "component/behaviors/behaviorTemplate.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "support/gameTreeSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   // Script text passed to runScript drives the behaviour classes, and the answers come back as
   // strings to compare; Con::execute is called directly where the path of native code matters.
   // The fixture builds the templates and Holder before each test and deletes what is left
   // afterwards. Test methods append a mark to $calls when they run, so one string comparison
   // checks both who ran and in what order. Tests therefore empty $calls before a second call, and
   // redefine functions whose earlier bodies would disturb the next step.
   bool printed(const ConsoleCapture& capture, const std::string& part)
   {
      // A substring match, for messages of which the test knows only a fragment, such as "Unknown
      // command".
      for (const std::string& line : capture.texts())
         if (line.find(part) != std::string::npos)
            return true;
      return false;
   }

   /// Three templates (TplA, TplB, TplC) whose methods note their calls in $calls, and an object
   /// Holder carrying one instance of each, in that order.
   class BehaviorTest : public GameTreeTest
   {
   protected:
      // The base fixture comes first and the script last, since the script needs both the running
      // engine and the frame allocator.
      void SetUp() override
      {
         GameTreeTest::SetUp();
         // The allocator's buffer outlives a test: TearDown does not release it, so it is set up
         // only when no earlier test has done so.
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         // The adjacent literals form one script. The order of the addBehavior calls fixes the
         // indices the tests rely on: $instA at 0, $instB at 1, $instC at 2. TplA alone has
         // fields, speed with default 5 and label with an empty default.
         runScript("new BehaviorTemplate(TplA) { friendlyName = \"First\"; };"
                   "new BehaviorTemplate(TplB);"
                   "new BehaviorTemplate(TplC);"
                   "TplA.addBehaviorField(speed, \"how fast\", float, 5, \"0 10\");"
                   "TplA.addBehaviorField(label, \"a name\", string, \"\");"
                   "new BehaviorComponent(Holder);"
                   "$instA = TplA.createInstance(); $instB = TplB.createInstance(); $instC = TplC.createInstance();"
                   "Holder.addBehavior($instA); Holder.addBehavior($instB); Holder.addBehavior($instC);"
                   "$calls = \"\";"
                   // Script functions outlive a test: callbacks one test defines are reset here.
                   "function TplA::onBehaviorRemove(%this) {}");
      }
      // Each deletion is guarded because tests may already have deleted Holder or a template, and
      // few of them create Loaded. Deleting Holder takes the instances in its list along; an
      // instance a test removed with false is that test's own to delete.
      void TearDown() override
      {
         runScript("if (isObject(Holder)) Holder.delete(); if (isObject(Loaded)) Loaded.delete();"
                   "if (isObject(TplA)) TplA.delete(); if (isObject(TplB)) TplB.delete();"
                   "if (isObject(TplC)) TplC.delete();");
         GameTreeTest::TearDown();
      }
      std::string calls() { return Con::getVariable("$calls"); }
   };

   TEST_F(BehaviorTest, TemplatesDeclareFieldsOnce)
   {
      EXPECT_TRUE(Sim::getBehaviorSet()->isMember(scriptObject("TplA")));
      // Redeclaring speed changes nothing: the count stays at the two fields from SetUp, and the
      // next check finds the first type and default still in place.
      EXPECT_EQ(runScript("TplA.addBehaviorField(speed, \"again\", int, 9); return TplA.getBehaviorFieldCount();"), "2");
      // A field reads as name, type and default, separated by tabs.
      EXPECT_EQ(runScript("return TplA.getBehaviorField(0);"), "speed\tfloat\t5");
      EXPECT_EQ(runScript("return TplA.getBehaviorFieldUserData(0) @ \"|\" @ TplA.getBehaviorFieldDescription(0);"),
                "0 10|how fast");
      // Index 2 is one past the last field, -1 is below the first and 7 is far outside. Each
      // answers an empty string, so the joined text is empty only if all three do.
      EXPECT_EQ(runScript("return TplA.getBehaviorField(2) @ TplA.getBehaviorField(-1) @ TplA.getBehaviorFieldUserData(7);"), "");

      // A description naming a file of the game's tree holds the file's text.
      dir.writeFile("docs/speed.txt", "Moves the object.\nQuickly.");
      // The file is written and its directory made known before a description names it; text that
      // matches no file, as in "plain words", is kept as it is.
      ResourceManager::addPath("docs");
      EXPECT_EQ(runScript("TplB.description = \"docs/speed.txt\"; return TplB.description;"), "Moves the object.\nQuickly.");
      EXPECT_EQ(runScript("TplB.description = \"plain words\"; return TplB.description;"), "plain words");
      EXPECT_EQ(runScript("TplB.addBehaviorField(f, \"docs/speed.txt\", string); return TplB.getBehaviorFieldDescription(0);"),
                "Moves the object.\nQuickly.");
   }

   TEST_F(BehaviorTest, InstancesTakeTheirMethodsFromTheTemplate)
   {
      // The function is defined on the template's name but runs with %this as the instance, so
      // %this.speed reads the instance's value, here the template's default of 5.
      runScript("function TplA::whoAmI(%this) { return %this.getTemplateName() @ \":\" @ %this.speed; }");
      EXPECT_EQ(runScript("return $instA.whoAmI();"), "TplA:5");
      EXPECT_EQ(runScript("return $instA.template @ \" \" @ $instA.Owner;"), "TplA Holder");
      // The answers in order: three behaviours, two look-ups that find the right instance, then 0
      // for index -1, for index 3 (one past the end) and for a template name nobody has.
      EXPECT_EQ(runScript("return Holder.getBehaviorCount() SPC (Holder.getBehavior(TplB) == $instB)"
                          " SPC (Holder.getBehaviorByIndex(2) == $instC) SPC Holder.getBehaviorByIndex(-1)"
                          " SPC Holder.getBehaviorByIndex(3) SPC Holder.getBehavior(Nothing);"),
                "3 1 1 0 0 0");
   }

   TEST_F(BehaviorTest, ListOperations)
   {
      // Each step runs on the list the previous one left, so the rows cannot be reordered or
      // dropped singly.
      struct Step
      {
         const char* script;
         const char* answer;
         const char* order; ///< the templates in list order afterwards
      };
      // reOrder counts its index in the list before the move and puts the instance in front of
      // what stands there: in A B C, moving A to 2 puts it before C and gives B A C. An index
      // equal to the count means the end; -1 and 4 are refused and change nothing. The
      // template-less instance has an empty name, hence the trailing blank in its row. Passing
      // false to removeBehavior keeps $instB alive, which is what lets a later row add it again.
      const Step steps[] = {
         {"Holder.reOrder($instC, 0)", "1", "TplC TplA TplB"},
         {"Holder.reOrder($instC, 3)", "1", "TplA TplB TplC"},
         {"Holder.reOrder($instA, 2)", "1", "TplB TplA TplC"},
         {"Holder.reOrder($instA, -1)", "0", "TplB TplA TplC"},
         {"Holder.reOrder($instA, 4)", "0", "TplB TplA TplC"},
         {"Holder.reOrder(TplA)", "0", "TplB TplA TplC"},
         {"Holder.addBehavior(new BehaviorInstance())", "1", "TplB TplA TplC "},
         {"Holder.removeBehavior(Holder.getBehaviorByIndex(3))", "1", "TplB TplA TplC"},
         {"Holder.removeBehavior($instB, false)", "1", "TplA TplC"},
         {"Holder.removeBehavior($instB)", "0", "TplA TplC"},
         {"Holder.addBehavior($instB)", "1", "TplA TplC TplB"},
         {"Holder.addBehavior(0)", "0", "TplA TplC TplB"},
      };
      for (const Step& step : steps)
      {
         SCOPED_TRACE(step.script);
         EXPECT_EQ(runScript(std::string("return ") + step.script + ";"), step.answer);
         // Builds the order string from the live list, with a blank before every name but the
         // first, so an empty name still shows as a blank.
         EXPECT_EQ(runScript("%s = \"\"; for (%i = 0; %i < Holder.getBehaviorCount(); %i++)"
                             "  %s = %s @ (%i ? \" \" : \"\") @ Holder.getBehaviorByIndex(%i).getTemplateName();"
                             "return %s;"),
                   step.order);
      }
      // An instance that was never registered cannot be added.
      BehaviorInstance loose(static_cast<BehaviorTemplate*>(scriptObject("TplA")));
      // The instance has a template but lives on the stack. Were it accepted, the clearBehaviors
      // call below would delete an object that was not made with new.
      EXPECT_FALSE(static_cast<BehaviorComponent*>(scriptObject("Holder"))->addBehavior(&loose));
      // Clearing deletes every instance and tells each.
      runScript("function TplA::onBehaviorRemove(%this) { $calls = $calls @ \"removedA \"; }");
      runScript("Holder.clearBehaviors();");
      // Two answers joined: a count of 0, and 0 for isObject, so the instance is deleted and not
      // merely taken off the list.
      EXPECT_EQ(runScript("return Holder.getBehaviorCount() @ isObject($instA);"), "00");
      // Only TplA has a callback that leaves a mark, so one mark is expected although three
      // instances were cleared.
      EXPECT_EQ(calls(), "removedA ");
   }

   TEST_F(BehaviorTest, RoutedCallsReachBehavioursThenChildrenThenTheObject)
   {
      // TplB has no ping, so the walk has to pass over it. TplA::delete exists only to leave a
      // mark if the deletion at the end were routed.
      runScript("function TplA::ping(%this, %x) { $calls = $calls @ \"A\" @ %x @ \" \"; return \"a\"; }"
                "function TplC::ping(%this, %x) { $calls = $calls @ \"C\" @ %x @ \" \"; return \"c\"; }"
                "function Holder::ping(%this, %x) { $calls = $calls @ \"H\" @ %x @ \" \"; return \"h\"; }"
                "new DynamicConsoleMethodComponent(HolderChild); Holder.addComponents(HolderChild);"
                "function HolderChild::ping(%this, %x) { $calls = $calls @ \"K\" @ %x @ \" \"; }"
                "function TplB::onlyHere(%this) { $calls = $calls @ \"B \"; return \"b\"; }"
                "function TplA::delete(%this) { $calls = $calls @ \"deleteRouted \"; }");
      // Slot 0 is the method name, slot 1 is the place of %this and script parameters start at
      // slot 2, so "1" arrives as %x. The count passed to Con::execute includes all three.
      const char* argv[] = {"ping", "", "1"};
      // The behaviours answer "a" and "c", but a routed call gives back the object's own answer.
      EXPECT_STREQ(Con::execute(scriptObject("Holder"), 3, argv), "h");
      EXPECT_EQ(calls(), "A1 C1 K1 H1 ");

      runScript("$calls = \"\";");
      ConsoleCapture capture;
      // Holder has no such method, so the behaviour's "b" is dropped and the answer stays empty;
      // that the behaviour ran is enough to keep the call from being reported as unknown.
      EXPECT_EQ(runScript("return Holder.onlyHere();"), "") << "a method only a behaviour has";
      EXPECT_EQ(calls(), "B ");
      EXPECT_FALSE(printed(capture, "Unknown command"));

      runScript("$calls = \"\";");
      // Unlike a routed call, callFirst hands back the behaviour's answer and does not go on to
      // Holder::ping.
      EXPECT_EQ(runScript("return Holder.callFirst(ping, 2);"), "a");
      EXPECT_EQ(calls(), "A2 ") << "callFirst calls the first behaviour only";
      runScript("$calls = \"\"; Holder.reOrder($instC, 0);");
      // $instC now stands first, so its "c" is the answer; the method nobody has adds an empty
      // string to it.
      EXPECT_EQ(runScript("return Holder.callFirst(ping, 3) @ Holder.callFirst(nobodyHasThis);"), "c");

      // "delete" goes to the object alone.
      runScript("$calls = \"\"; Holder.delete();");
      EXPECT_EQ(calls(), "");
      // Deleting the owner takes both its behaviour instances and its child components with it.
      EXPECT_EQ(runScript("return isObject(Holder) @ isObject($instA) @ isObject(HolderChild);"), "000");
   }

   TEST_F(BehaviorTest, CallEveryFoldsTheAnswers)
   {
      // The answers are those of TplA, TplB and TplC, in list order.
      struct Case
      {
         const char* answers[3];
         const char* aggregation;
         const char* result;
      };
      // "+" joins the answers with single blanks and skips empty ones: "a", "", "b" gives "a b",
      // not two blanks. "&" gives 1 only if all are true, "|" gives 1 if one is, with an empty
      // answer counting as false. "-" calls the behaviours and drops their answers.
      const Case cases[] = {
         {{"a", "", "b"}, "+", "a b"},
         {{"Mixed", "Case", "x"}, "+", "Mixed Case x"},
         {{"1", "1", "0"}, "&", "0"},
         {{"1", "1", "1"}, "&", "1"},
         {{"0", "0", "1"}, "|", "1"},
         {{"0", "", "0"}, "|", "0"},
         {{"a", "b", "c"}, "-", ""},
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(std::string(c.aggregation) + " " + c.result);
         runScript(std::string("function TplA::answer(%this) { return \"") + c.answers[0] + "\"; }"
                   "function TplB::answer(%this) { return \"" + c.answers[1] + "\"; }"
                   "function TplC::answer(%this) { return \"" + c.answers[2] + "\"; }");
         EXPECT_EQ(runScript(std::string("return Holder.callEvery(answer, \"") + c.aggregation + "\");"), c.result);
      }
      // The case the behaviours gave survives even when an equal text of other case is interned.
      runScript("$someText = \"MIXED CASE X\";");
      // The last row of the table left the answers a, b and c behind, so the mixed-case ones have
      // to be defined again.
      runScript("function TplA::answer(%this) { return \"Mixed\"; } function TplB::answer(%this) { return \"Case\"; }"
                "function TplC::answer(%this) { return \"x\"; }");
      EXPECT_EQ(runScript("return Holder.callEvery(answer, \"+\");"), "Mixed Case x");

      ConsoleCapture capture;
      EXPECT_EQ(runScript("return Holder.callEvery(answer, \"*\");"), "");
      EXPECT_TRUE(capture.contains("BehaviorComponent::callEvery - Invalid aggregation type: *"));
      // Answers that would pass the buffer are left out with a warning.
      runScript("function TplB::answer(%this) { %s = \"\"; for (%i = 0; %i < 1100; %i++) %s = %s @ \"z\"; return %s; }");
      // TplB's 1100 characters are dropped whole, not cut short, and the fold goes on: TplC's "x"
      // is still joined, with one blank.
      EXPECT_EQ(runScript("return Holder.callEvery(answer, \"+\");"), "Mixed x");
      EXPECT_TRUE(capture.contains("callEveryAggHelper - Return value exceeds maximum length"));
   }

   TEST_F(BehaviorTest, ScriptsChangingTheListDuringACallAreSafe)
   {
      // TplA removes (and deletes) TplB's instance: TplB is not called; TplC still is.
      runScript("function TplA::step(%this) { $calls = $calls @ \"A \"; Holder.removeBehavior($instB); }"
                "function TplB::step(%this) { $calls = $calls @ \"B \"; }"
                "function TplC::step(%this) { $calls = $calls @ \"C \"; }");
      // The answers do not matter here, only who runs, hence "-".
      runScript("Holder.callEvery(step, \"-\");");
      EXPECT_EQ(calls(), "A C ");
      // "20" is two values: two behaviours left, and $instB no longer an object, because
      // removeBehavior deletes the instance unless told false.
      EXPECT_EQ(runScript("return Holder.getBehaviorCount() @ isObject($instB);"), "20");

      // A behaviour that deletes its own object ends the walk (AddressSanitizer watches this).
      runScript("$calls = \"\";"
                "function TplA::boom(%this) { $calls = $calls @ \"A \"; Holder.delete(); }"
                "function TplC::boom(%this) { $calls = $calls @ \"C \"; }"
                "function Holder::boom(%this) { $calls = $calls @ \"H \"; }");
      const char* argv[] = {"boom", ""};
      // With the object gone, Holder::boom cannot run, so there is no answer to hand back.
      EXPECT_STREQ(Con::execute(scriptObject("Holder"), 2, argv), "");
      EXPECT_EQ(calls(), "A ");
      EXPECT_EQ(runScript("return isObject(Holder) @ isObject($instA) @ isObject($instC);"), "000");
   }

   TEST_F(BehaviorTest, RoutedCallsWalkTheListAsItStood)
   {
      // Each case defines TplA/TplB/TplC::step (bodies get the mark to append already) and may
      // change the list first; then Holder.step() runs, and $calls holds who ran, in order.
      struct Case
      {
         const char* what;
         const char* before; ///< run before the call
         const char* bodyA;  ///< extra statements of TplA::step after its mark
         // TplC::step has no extra statements, so its mark shows plainly whether the walk got past
         // the change.
         const char* bodyB;
         const char* expected;
      };
      // A walk by index over the live list would fail here. If A removes itself, B slides to index
      // 0 and the next index, 1, would skip it. If A moves B to the end, the list becomes A C B
      // and the order would be A C B, where A B C is expected. The walk thus follows the list as
      // it stood at the start and skips those removed since.
      const Case cases[] = {
         {"all three, then the object", "", "", "", "A B C H "},
         {"a behaviour left out of the middle leaves no gap", "Holder.removeBehavior($instB);", "", "", "A C H "},
         {"a behaviour moved to the middle runs where it stands", "Holder.reOrder($instC, 1);", "", "", "A C B H "},
         {"one removed by an earlier one is skipped", "", "Holder.removeBehavior($instB);", "", "A C H "},
         {"one removed and one added in its place: the new one waits for the next call", "",
          "Holder.removeBehavior($instB); $instB = TplB.createInstance(); Holder.addBehavior($instB);", "",
          "A C H "},
         {"one moved to the end runs once, where it stood", "", "Holder.reOrder($instB, 3);", "", "A B C H "},
         {"one that removes itself runs to its end; the rest follow", "", "Holder.removeBehavior(%this);", "",
          "A B C H "},
         {"one that deletes a later one", "", "", "$instC.delete();", "A B H "},
         {"one that deletes the object ends the walk", "", "", "Holder.delete();", "A B "},
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.what);
         // Rows delete instances or Holder itself, so each starts from a fresh object with A, B
         // and C in that order.
         runScript("if (isObject(Holder)) Holder.delete(); new BehaviorComponent(Holder);"
                   "$instA = TplA.createInstance(); $instB = TplB.createInstance(); $instC = TplC.createInstance();"
                   "Holder.addBehavior($instA); Holder.addBehavior($instB); Holder.addBehavior($instC);");
         // All four functions are redefined for each row, or the extra statements of the row
         // before would still run. The row's own change comes after them, and $calls is emptied
         // last.
         runScript(std::string("function TplA::step(%this) { $calls = $calls @ \"A \"; ") + c.bodyA + " }"
                   "function TplB::step(%this) { $calls = $calls @ \"B \"; " + c.bodyB + " }"
                   "function TplC::step(%this) { $calls = $calls @ \"C \"; }"
                   "function Holder::step(%this) { $calls = $calls @ \"H \"; }" + c.before + "$calls = \"\";");
         // Called from script, so this exercises the interpreter's routing, where the neighbouring
         // tests use Con::execute.
         runScript("if (isObject(Holder)) Holder.step();");
         EXPECT_EQ(calls(), c.expected);
      }
   }

   TEST_F(BehaviorTest, ScriptCallsOfRoutedMethodsPassTheirArgumentsAndTheObjectsAnswer)
   {
      // The parts run first with the call's arguments (each with its own id as %this); then the
      // object's own method, if it has one, answers with the same arguments.
      runScript("function TplA::take(%this, %a, %b) { $calls = $calls @ \"A\" @ (%this == $instA) @ %a @ %b @ \" \"; }"
                "function TplC::take(%this, %a, %b) { $calls = $calls @ \"C\" @ (%this == $instC) @ %a @ %b @ \" \"; return \"c\"; }"
                "function Holder::take(%this, %a, %b) { $calls = $calls @ \"H\" @ (%this.getId() == Holder.getId()) @ %a @ %b; return \"h\" @ %a; }"
                "function TplB::partsOnly(%this, %a) { $calls = $calls @ \"B\" @ (%this == $instB) @ %a; return \"b\"; }");
      struct Case
      {
         const char* call;
         const char* answer;
         const char* calls;
      };
      // A mark is the letter, then 1 if %this was the right object, then both arguments: take(1 +
      // 2, 4 * 2) leaves A138, from 1, 3 and 8. Arguments left out arrive empty, giving A1.
      // partsOnly answers nothing because Holder has no such method, and it routes alike whether
      // the object is given by name or by id.
      const Case cases[] = {
         {"Holder.take()", "h", "A1 C1 H1"},
         {"Holder.take(7)", "h7", "A17 C17 H17"},
         {"Holder.take(7, \"x y\")", "h7", "A17x y C17x y H17x y"},
         {"Holder.take(1 + 2, 4 * 2)", "h3", "A138 C138 H138"},
         {"Holder.partsOnly()", "", "B1"},
         {"Holder.partsOnly(5)", "", "B15"},
         {"Holder.getId().partsOnly(6)", "", "B16"},
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.call);
         runScript("$calls = \"\";");
         EXPECT_EQ(runScript(std::string("return ") + c.call + ";"), c.answer);
         EXPECT_EQ(calls(), c.calls);
      }
   }

   TEST_F(BehaviorTest, RoutedCallsGiveTheCallersObjectBack)
   {
      // Natives see the current object; a routed call run from native code hands back the one it
      // found, or none when a behaviour deleted it.
      runScript("new ScriptObject(Caller);"
                "function TplA::step(%this) { $calls = $calls @ \"A \"; }"
                "function TplB::step(%this) { $calls = $calls @ \"B \"; if ($deleteCaller) Caller.delete(); }"
                "function TplC::step(%this) {} function Holder::step(%this) {}");
      SimObject* caller = scriptObject("Caller");
      const char* argv[] = {"step", ""};
      // Set by hand to stand for native code that is working on Caller when it makes the routed
      // call.
      Interpreter::running().frames.currentObject = caller;
      Con::execute(scriptObject("Holder"), 2, argv);
      EXPECT_EQ(Interpreter::running().frames.currentObject.get(), caller);
      EXPECT_EQ(calls(), "A B ");

      // Switches on the deletion in TplB::step, so Caller goes away in the middle of the walk.
      runScript("$deleteCaller = true;");
      Con::execute(scriptObject("Holder"), 2, argv);
      // The current object must read as none here; restoring the old address would leave a pointer
      // to a deleted object. The local caller pointer is not used after this point either.
      EXPECT_EQ(Interpreter::running().frames.currentObject.get(), nullptr);
      EXPECT_EQ(runScript("return isObject(Caller);"), "0");
      runScript("$deleteCaller = false;");

      // A caller that was never registered has no id to be found by: it is given back as well.
      SimObject unregistered;
      Interpreter::running().frames.currentObject = &unregistered;
      Con::execute(scriptObject("Holder"), 2, argv);
      EXPECT_EQ(Interpreter::running().frames.currentObject.get(), &unregistered);
      // Cleared before unregistered goes out of scope, or the interpreter would keep the address
      // of a dead stack object.
      Interpreter::running().frames.currentObject = static_cast<SimObject*>(nullptr);
   }

   TEST_F(BehaviorTest, SavedBehavioursLoadBackInOrderWithTheirValues)
   {
      runScript("$instA.label = \"say \\\"hi\\\" \\\\ then\\nbreak\";"   // a quote, a backslash, a line break
                "$instA.speed = \"\";"                                   // emptied: saved as 0
                "TplC.addBehaviorField(mode, \"\", string, calm);"
                "$instC.mode = calm;");                                  // equal to its default: not saved
      BehaviorComponent* holder = static_cast<BehaviorComponent*>(scriptObject("Holder"));
      const std::string path = dir / "holder.cs";
      ASSERT_TRUE(holder->save(path.c_str()));
      const std::string saved = TempDirectory::readFile(path);
      // An entry is the template's name followed by pairs of field and value. In the file the
      // separators are a backslash and a t, and the line break in the label is likewise escaped,
      // so the whole entry stays on one line.
      EXPECT_NE(saved.find("   _behavior0 = \"TplA\\tspeed\\t0\\tlabel\\tsay \\\"hi\\\" \\\\ then\\nbreak\";\r\n"),
                std::string::npos)
         << saved;
      EXPECT_NE(saved.find("   _behavior1 = \"TplB\";\r\n"), std::string::npos) << saved;
      EXPECT_NE(saved.find("   _behavior2 = \"TplC\";\r\n"), std::string::npos) << saved;

      // The old object has to go first, so that the name Holder can only mean the one the file
      // creates.
      runScript("Holder.delete();");
      runScript(TempDirectory::readFile(path));
      ASSERT_NE(scriptObject("Holder"), nullptr);
      EXPECT_EQ(runScript("return Holder.getBehaviorCount() SPC Holder.getBehaviorByIndex(0).getTemplateName()"
                          " SPC Holder.getBehaviorByIndex(1).getTemplateName() SPC Holder.getBehaviorByIndex(2).getTemplateName();"),
                "3 TplA TplB TplC");
      EXPECT_EQ(runScript("return Holder.getBehaviorByIndex(0).label;"), "say \"hi\" \\ then\nbreak");
      // The default of speed is 5. Had the emptied value been left out of the file, it would have
      // come back as 5 instead of 0.
      EXPECT_EQ(runScript("return Holder.getBehaviorByIndex(0).speed;"), "0");
      // Loading uses the _behavior fields up: they do not stay on the object as ordinary fields.
      EXPECT_EQ(runScript("return Holder._behavior0 @ Holder._behavior1 @ Holder._behavior2;"), "");
   }

   TEST_F(BehaviorTest, LoadingCopesWithMissingTemplatesAndOldFiles)
   {
      ConsoleCapture capture;
      // An unescaped file (real tabs inside the quotes) with a template that no longer exists.
      runScript("new BehaviorComponent(Loaded) { _behavior0 = \"Gone\"; _behavior1 = \"TplA\tspeed\t7\"; };");
      EXPECT_TRUE(capture.contains("BehaviorComponent::addBehaviors - Missing Behavior Gone"));
      // The missing template leaves no gap, so TplA's instance is at index 0, and 7 instead of the
      // default 5 shows that the saved value was applied.
      EXPECT_EQ(runScript("return Loaded.getBehaviorCount() SPC Loaded.getBehaviorByIndex(0).speed;"), "1 7");
      runScript("Loaded.delete();");

      // Once the object has this callback, it is told the missing name and the console warning is
      // not printed. The capture is cleared so that the warning from the first load does not
      // count.
      runScript("function Loaded::onBehaviorMissing(%this, %name) { $calls = $calls @ %name; }");
      capture.clear();
      runScript("new BehaviorComponent(Loaded) { _behavior0 = \"AlsoGone\"; };");
      EXPECT_EQ(calls(), "AlsoGone");
      EXPECT_FALSE(printed(capture, "Missing Behavior"));

      // A tab inside a value cannot be kept apart from the separator: saved as a blank, with a warning.
      runScript("$instA.label = \"a\tb\";");
      capture.clear();
      const std::string path = dir / "tab.cs";
      ASSERT_TRUE(scriptObject("Holder")->save(path.c_str()));
      // The separator before the value is still an escaped tab; only the tab inside the value has
      // become a blank.
      EXPECT_NE(TempDirectory::readFile(path).find("label\\ta b\""), std::string::npos);
      EXPECT_TRUE(printed(capture, "field \"label\""));
   }

   TEST_F(BehaviorTest, DeletedTemplateOrOwnerReadsAsNone)
   {
      // Passing false leaves $instB alive outside any list, so it can outlast Holder; the test
      // deletes it itself at the end.
      runScript("Holder.removeBehavior($instB, false);");
      runScript("TplA.delete();");
      // Both reads are empty, leaving only the bar, although $instA is still in Holder's list.
      EXPECT_EQ(runScript("return $instA.getTemplateName() @ \"|\" @ $instA.template;"), "|");
      const std::string path = dir / "orphan.cs";
      ASSERT_TRUE(scriptObject("Holder")->save(path.c_str()));
      // An instance without a template is still written, with an empty name, and so keeps its
      // number in the saved list.
      EXPECT_NE(TempDirectory::readFile(path).find("_behavior0 = \"\";"), std::string::npos);

      // The owner of a removed instance is remembered until the owner goes.
      EXPECT_EQ(runScript("return $instB.Owner;"), "Holder");
      runScript("Holder.delete();");
      EXPECT_EQ(runScript("return $instB.Owner;"), "");
      runScript("$instB.delete();");
   }
}
