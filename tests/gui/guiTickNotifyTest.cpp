// The two small controls: GuiTickCtrl on the fixed-step scheduler, and the switches of
// GuiScriptNotifyCtrl, one row per callback.

#include "core/iTickable.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTickCtrl.h"
#include "support/fakeGuiHost.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// Counts the steps it takes.
class TestTickCtrl : public GuiTickCtrl
{
   typedef GuiTickCtrl Parent;

public:
   DECLARE_CONOBJECT(TestTickCtrl);
   // Static, so the counts can still be read once the control that made them has been deleted.
   static int ticks, interpolations, advances;
   void processTick() override { ++ticks; }
   void interpolateTick(F32) override { ++interpolations; }
   void advanceTime(F32) override { ++advances; }
};
// Registers the class with the console, which is what lets the scripts below write "new
// TestTickCtrl".
IMPLEMENT_CONOBJECT(TestTickCtrl);
int TestTickCtrl::ticks = 0;
int TestTickCtrl::interpolations = 0;
int TestTickCtrl::advances = 0;

namespace
{
// Nothing else sets the counters back to zero, so this runs before each measured advance;
// otherwise the exact counts would include earlier steps.
void resetCounts()
{
   TestTickCtrl::ticks = TestTickCtrl::interpolations = TestTickCtrl::advances = 0;
}
} // namespace

// Advances the scheduler by the same 64 in three states: processing on, processing off, and
// control deleted. The script calls in between try the forms of argument the switch accepts.
TEST(GuiTickCtrlTest, StepsFollowTheProcessingSwitchAndStopWithTheControl)
{
   startSimForTests();
   runScript("new TestTickCtrl(Ticker);");
   auto* ticker = dynamic_cast<TestTickCtrl*>(scriptObject("Ticker"));
   ASSERT_NE(ticker, nullptr);
   EXPECT_TRUE(ticker->isProcessingTicks()) << "on from construction";

   resetCounts();
   ITickable::advanceTickables(64);
   // Two steps out of 64 means one step for every 32 of elapsed time.
   EXPECT_EQ(TestTickCtrl::ticks, 2);
   // Only a lower bound: how often interpolation runs within one advance is left open, unlike the
   // step count.
   EXPECT_GE(TestTickCtrl::interpolations, 1);
   EXPECT_EQ(TestTickCtrl::advances, 1);

   runScript("Ticker.setProcessTicks(false);");
   EXPECT_FALSE(ticker->isProcessingTicks());
   resetCounts();
   ITickable::advanceTickables(64);
   EXPECT_EQ(TestTickCtrl::ticks, 0);
   EXPECT_EQ(TestTickCtrl::interpolations, 0);
   EXPECT_EQ(TestTickCtrl::advances, 1) << "elapsed time still arrives";

   // Without an argument the call switches processing on; it was off until here, so the change
   // shows.
   runScript("Ticker.setProcessTicks();");
   EXPECT_TRUE(ticker->isProcessingTicks());
   // Processing is already on, so this would fail only if the upper-case string were read as
   // false.
   runScript("Ticker.setProcessTicks(\"TRUE\");");
   EXPECT_TRUE(ticker->isProcessingTicks());
   runScript("Ticker.setProcessTicks(0);");
   EXPECT_FALSE(ticker->isProcessingTicks());

   // Switched on again first: with processing still off, a count of zero steps would prove nothing
   // about the deletion.
   runScript("Ticker.setProcessTicks(1); Ticker.delete();");
   resetCounts();
   ITickable::advanceTickables(64);
   EXPECT_EQ(TestTickCtrl::ticks + TestTickCtrl::advances, 0) << "a deleted control gets no step";

   // The method belongs to the tick control's class, not to every control.
   EXPECT_EQ(runScript("new TestTickCtrl(T2); %r = T2.isMethod(\"setProcessTicks\"); T2.delete(); return %r;"), "1");
   // %r holds the answer because the object is deleted before the script returns.
   EXPECT_EQ(runScript("new GuiControl(T3); %r = T3.isMethod(\"setProcessTicks\"); T3.delete(); return %r;"), "0");
}

// Each handler appends its word to $heard, and each row compares the whole string, so an extra
// callback fails the row just as a missing one does. FocusProfile lets controls take the keyboard
// focus, which the gain and lose rows depend on.
TEST(GuiScriptNotifyCtrlTest, EachSwitchRaisesItsOwnCallbackOnly)
{
   startSimForTests();
   // Declared before the canvas and destroyed at the end of the scope, so it is still there when
   // the canvas is deleted below.
   FakeGuiHost host;
   runScript("new GuiControlProfile(GuiDefaultProfile);"
             "new GuiControlProfile(FocusProfile) { tab = true; canKeyFocus = true; };"
             "function GuiScriptNotifyCtrl::onChildAdded(%this, %child) { $heard = $heard SPC \"childAdded\" @ "
             "  (%child.isAwake() ? \"(awake)\" : \"(asleep)\") @ (%child == %this ? \"(itself)\" : \"\"); }"
             "function GuiScriptNotifyCtrl::onChildRemoved(%this, %child) { $heard = $heard SPC \"childRemoved\"; }"
             "function GuiScriptNotifyCtrl::onChildResized(%this, %child) { $heard = $heard SPC \"childResized\"; }"
             "function GuiScriptNotifyCtrl::onParentResized(%this) { $heard = $heard SPC \"parentResized\"; }"
             "function GuiScriptNotifyCtrl::onResize(%this) { $heard = $heard SPC \"resize\"; }"
             "function GuiScriptNotifyCtrl::onLoseFirstResponder(%this) { $heard = $heard SPC \"lose\"; }"
             "function GuiScriptNotifyCtrl::onGainFirstResponder(%this) { $heard = $heard SPC \"gain\"; }");
   GuiCanvas* canvas = new GuiCanvas();
   // The name is needed by the rows' script, which calls Canvas.setContent.
   ASSERT_TRUE(canvas->registerObject("Canvas"));
   GuiCanvas::setCanvas(canvas);

   // One switch, what is done with it on, and what must be heard. Actions reach the control as $tn
   // and its parent as $tp, globals set again for each row.
   struct Row
   {
      // The one switch to turn on; "" leaves them all as constructed.
      const char* field;
      const char* action; ///< script run on the control %n inside a parent %p
      // The entire $heard afterwards. SPC puts a space before each word even when $heard was
      // empty, hence the leading space.
      const char* heard;
   };
   // The first row adds a child, resizes and takes the focus with no switch set, and must stay
   // silent. Later rows may cause several events too: the onChildRemoved row also adds its child,
   // but only the removal may be heard.
   const Row rows[] = {
      {"", "$tn.addGuiControl(new GuiControl()); $tn.resize(1, 2, 30, 40); $tn.setFirstResponder();", ""},
      {"onChildAdded", "$tn.addGuiControl(new GuiControl());", " childAdded(awake)"},
      {"onChildRemoved", "$tc = new GuiControl(); $tn.addGuiControl($tc); $tc.delete();", " childRemoved"},
      {"onChildResized", "$tc = new GuiControl(); $tn.addGuiControl($tc); $tc.resize(0, 0, 99, 99);", " childResized"},
      {"onResize", "$tn.resize(7, 8, 64, 64);", " resize"}, // only moved: still raised
      {"onParentResized", "$tp.resize(0, 0, 300, 300);", " parentResized"},
      {"onGainFirstResponder", "$tn.setFirstResponder();", " gain"},
      {"onGainFirstResponder", "$tc = new GuiControl() { profile = FocusProfile; }; $tn.addGuiControl($tc);"
                               " $tc.setFirstResponder();", ""}, // the child has the focus, not $tn
      {"onLoseFirstResponder", "$tn.setFirstResponder(); $to = new GuiControl() { profile = FocusProfile; };"
                               " $tp.addGuiControl($to); $to.setFirstResponder();", " lose"},
   };
   for (const Row& row : rows)
   {
      // For "onResize" this gives "onResize = true;", which is spliced into the object's body
      // below.
      const std::string field = row.field[0] ? std::string(row.field) + " = true;" : "";
      // A fresh tree for each row, so no switch or focus carries over. Setting it as the canvas
      // content wakes it, as "childAdded(awake)" requires. Whatever this setup raises is dropped
      // when $heard is emptied before the action.
      runScript("$tp = new GuiControl(NotifyParent) { extent = \"200 200\"; };"
                "$tn = new GuiScriptNotifyCtrl(Notified) { profile = FocusProfile; " + field + " };"
                "$tp.addGuiControl($tn); Canvas.setContent($tp);");
      // Only what the action makes the control say.
      runScript("$heard = \"\"; $tp = NotifyParent; $tn = Notified;" + std::string(row.action));
      EXPECT_EQ(Con::getVariable("$heard"), std::string(row.heard)) << row.field << ": " << row.action;
      // Takes the notified control and any added children with it, freeing both names for the next
      // row.
      runScript("NotifyParent.delete();");
   }
   // The rows have deleted their controls by now; the profiles go last, after everything that
   // could still use them.
   canvas->deleteObject();
   runScript("GuiDefaultProfile.delete(); FocusProfile.delete();");
}
