// The raw mouse control: every mouse operation becomes a script callback with the modifier bits,
// the canvas point and the click count; the modifier constants scripts test them with.

#include "gui/controls/guiMouseEventCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
// Feeds one event through the control's mouse handlers and compares the log its script callbacks
// write, then checks the modifier constants that scripts use to test the callback's first
// argument.
class MouseEventCtrlTest : public GuiControlsTest
{
};

TEST_F(MouseEventCtrlTest, EveryMouseOperationReachesScriptWithItsDetails)
{
   // This order serves twice: the handlers below are called in it and the expected log is built
   // from it, so a new callback needs its call at the matching place.
   const char* callbacks[] = {"onMouseDown",      "onMouseUp",       "onMouseMove",
                              "onMouseDragged",   "onMouseEnter",    "onMouseLeave",
                              "onRightMouseDown", "onRightMouseUp",  "onRightMouseDragged"};
   std::string script = "$T::log = \"\"; new GuiMouseEventCtrl(T0);";
   for (const char* name : callbacks)
      script += std::string("function T0::") + name + "(%this, %mod, %point, %count) { $T::log = $T::log @ \"" + name +
                "(\" @ %mod @ \",\" @ %point @ \",\" @ %count @ \") \"; }";
   runScript(script);
   GuiMouseEventCtrl* ctrl = control<GuiMouseEventCtrl>("T0");
   ctrl->awaken();

   // The modifier 0x11 is left shift (1) plus left alt (16), which script sees as decimal 17. The
   // point has a negative coordinate to show that it arrives unchanged.
   const GuiEvent event = mouse(-5, 700, 2, 0x11);
   ctrl->onMouseDown(event);
   ctrl->onMouseUp(event);
   ctrl->onMouseMove(event);
   ctrl->onMouseDragged(event);
   ctrl->onMouseEnter(event);
   ctrl->onMouseLeave(event);
   ctrl->onRightMouseDown(event);
   ctrl->onRightMouseUp(event);
   ctrl->onRightMouseDragged(event);
   // Middle buttons keep the plain control's behaviour.
   ctrl->onMiddleMouseDown(event);
   // The middle button adds nothing to this text, so a callback for it would break the comparison.
   std::string expected;
   for (const char* name : callbacks)
      expected += std::string(name) + "(17,-5 700,2) ";
   EXPECT_EQ(runScript("return $T::log;"), expected);
}

TEST_F(MouseEventCtrlTest, ModifierConstantsMatchTheEventBits)
{
   struct Case
   {
      const char* name;
      int value;
   } cases[] = {{"LSHIFT", 1}, {"RSHIFT", 2}, {"SHIFT", 3},  {"LCTRL", 4}, {"RCTRL", 8},
                {"CTRL", 12},  {"LALT", 16},  {"RALT", 32},  {"ALT", 48}};
   for (const Case& c : cases)
      EXPECT_EQ(runScript(std::string("return $EventModifier::") + c.name + ";"), std::to_string(c.value)) << c.name;
}
} // namespace
