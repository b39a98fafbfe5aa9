// The raw mouse and key-capture controls behind the real main window on a virtual X server:
// xdotool's double click and Shift+A go through the window's event pump and the game's dispatch
// into the canvas, as a player's would, and reach the script callbacks.
//
// What it costs besides its own process (an X server, a window and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "input/actionMap.h"
#include "support/inputEvents.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class RawControlsWindowTest : public MainWindowTest
{
protected:
   RawControlsWindowTest() : MainWindowTest("Zemora Raw Controls Test") {}

   void SetUp() override
   {
      MainWindowTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }"
                "new GuiControlProfile(RawProfile) { modal = true; canKeyFocus = true; };");
   }
   void TearDown() override
   {
      if (!IsSkipped())
         runScript("if (isObject(RawContent)) RawContent.delete(); if (isObject(RawProfile)) RawProfile.delete();");
      MainWindowTest::TearDown();
   }

   std::string log() { return runScript("return trim($T::log);"); }
};
} // namespace

TEST_F(RawControlsWindowTest, ARealDoubleClickReachesTheMouseEventControlAsTwo)
{
   runScript("new GuiMouseEventCtrl(RawContent) { profile = RawProfile; };"
             "function RawContent::onMouseDown(%this, %mod, %point, %count) { log(down @ %count @ \"(\" @ %point @ \")\"); }"
             "function RawContent::onMouseUp(%this, %mod, %point, %count) { log(up @ %count); }");
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("RawContent")));

   // The clicks are counted when the game reads them, so a loaded machine that stalls between the
   // two can make them single clicks: move away and back (which disarms the count) and try again.
   const std::string doubleClick = "down1(100 120) up1 down2(100 120) up2";
   std::string heard;
   for (int attempt = 0; attempt < 3 && heard != doubleClick; ++attempt)
   {
      run("xdotool mousemove --window " + windowId + " 300 300");
      ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(300, 300); }));
      run("xdotool mousemove --window " + windowId + " 100 120");
      ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(100, 120); }))
         << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;
      runScript("$T::log = \"\";");
      run("xdotool click --repeat 2 --delay 60 1");
      EXPECT_TRUE(pumpUntil([&] {
         heard = log();
         return heard.find("up", heard.find("up") + 1) != std::string::npos;
      })) << heard;
   }
   EXPECT_EQ(heard, doubleClick);
}

TEST_F(RawControlsWindowTest, ShiftAReachesTheKeyCaptureControlAsTheShiftedEventText)
{
   runScript("new GuiControl(RawContent) { profile = RawProfile; new GuiInputCtrl(RawInput) { profile = RawProfile; }; };"
             "function RawInput::onInputEvent(%this, %device, %text, %state) { log(%device @ \"|\" @ %text @ \"|\" @ %state); }");
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("RawContent")));
   ASSERT_EQ(canvas->getFirstResponder(), dynamic_cast<GuiControl*>(scriptObject("RawInput")));

   ASSERT_TRUE(focusWindow());
   run("xdotool key shift+a");

   // Nothing on Shift's press; the shifted A on its press; Shift's own name on its release.
   const InputEvent shiftA = keyEvent(33, SI_MAKE, SI_LSHIFT); // 33: the engine's key code of A
   const std::string expected = "keyboard|" + std::string(ActionMap::buildEventString(&shiftA)) + "|1 keyboard|lshift|0";
   EXPECT_TRUE(pumpUntil([&] { return log() == expected; })) << log() << " instead of " << expected;
}
