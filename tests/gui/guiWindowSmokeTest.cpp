// The canvas behind the real main window on a virtual X server: xdotool's mouse and keyboard go
// through the window's event pump and the game's dispatch into the canvas, as a player's would.
//
// What it costs besides its own process (an X server, a window and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "gui/core/guiCanvas.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Notes presses with their click counts.
class SmokeCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(SmokeCtrl);
   static std::vector<int> clickCounts;
   void onMouseDown(const GuiEvent& event) override { clickCounts.push_back(event.mouseClickCount); }
};
IMPLEMENT_CONOBJECT(SmokeCtrl);
std::vector<int> SmokeCtrl::clickCounts;

namespace
{
class GuiWindowSmokeTest : public MainWindowTest
{
protected:
   GuiWindowSmokeTest() : MainWindowTest("Zemora Canvas Smoke Test") {}
};
} // namespace

TEST_F(GuiWindowSmokeTest, ARealDoubleClickCountsTwoAndShiftTabMovesFocusBack)
{
   runScript("new GuiControlProfile(SmokeProfile) { modal = true; };"
             "new GuiControlProfile(SmokeTabProfile) { modal = true; tab = true; canKeyFocus = true; };"
             "new SmokeCtrl(SmokeContent) { profile = SmokeProfile;"
             "  new GuiControl(SmokeFirst) { profile = SmokeTabProfile; position = \"400 10\"; extent = \"50 20\"; };"
             "  new GuiControl(SmokeSecond) { profile = SmokeTabProfile; position = \"400 40\"; extent = \"50 20\"; };"
             "};");
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("SmokeContent")));
   auto* first = dynamic_cast<GuiControl*>(scriptObject("SmokeFirst"));
   auto* second = dynamic_cast<GuiControl*>(scriptObject("SmokeSecond"));
   first->setActive(true);
   second->setActive(true);

   run("xdotool mousemove --window " + windowId + " 100 120");
   ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(100, 120); }))
      << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;

   SmokeCtrl::clickCounts.clear();
   run("xdotool click --repeat 2 --delay 60 1");
   EXPECT_TRUE(pumpUntil([] { return SmokeCtrl::clickCounts.size() >= 2; }));
   EXPECT_EQ(SmokeCtrl::clickCounts, (std::vector<int>{1, 2}));

   second->setFirstResponder();
   ASSERT_EQ(canvas->getFirstResponder(), second);
   ASSERT_TRUE(focusWindow());
   run("xdotool key --window " + windowId + " shift+Tab");
   EXPECT_TRUE(pumpUntil([&] { return canvas->getFirstResponder() == first; }));
   runScript("SmokeProfile.delete(); SmokeTabProfile.delete();");
}
