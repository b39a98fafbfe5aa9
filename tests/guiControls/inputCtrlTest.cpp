// The key-capture control: its own profile first, what a press or a modifier's release reports
// (device name, event text, state), and what it leaves to others.

#include "gui/controls/guiInputCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "input/actionMap.h"
#include "support/inputEvents.h"

#include <gtest/gtest.h>

namespace
{
constexpr U16 KeyLeftShift = 117;
constexpr U16 KeyRightControl = 114;
// Letters are engine key codes 33 ('a') to 58 ('z').
constexpr U16 KeyA = 33;
constexpr U16 KeyB = 34;

class InputCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // The profiles are created before T0, so both names exist when the control picks one, and
      // the first test can tell which of the two it prefers. The callback appends one record per
      // call, "device|text|state" and a space, so a test can check how many events were reported
      // and in what order.
      runScript("$T::log = \"\"; new GuiControlProfile(GuiInputCtrlProfile) { canKeyFocus = true; };"
                "new GuiControlProfile(GuiInputProfile);"
                "new GuiInputCtrl(T0);"
                "function T0::onInputEvent(%this, %device, %text, %state) {"
                "  $T::log = $T::log @ %device @ \"|\" @ %text @ \"|\" @ %state @ \" \"; }");
      input = control<GuiInputCtrl>("T0");
      input->awaken();
   }
   void TearDown() override
   {
      runScript("GuiInputCtrlProfile.delete(); GuiInputProfile.delete();");
      GuiControlsTest::TearDown();
   }

   // Each record ends with a space. Trimming it lets a single record be compared without that
   // tail, while the spaces between records stay.
   std::string log() { return runScript("return trim($T::log);"); }

   GuiInputCtrl* input = nullptr;
};

TEST_F(InputCtrlTest, ItLooksForItsOwnProfileFirst)
{
   ASSERT_NE(input->getControlProfile(), nullptr);
   EXPECT_STREQ(input->getControlProfile()->getName(), "GuiInputCtrlProfile");
}

TEST_F(InputCtrlTest, ModifiersReportOnlyTheirReleaseAndShiftedKeysTheirPress)
{
   const U16 keyA = KeyA;
   EXPECT_FALSE(input->onInputEvent(inputEvent(KeyboardDeviceType, 0, SI_KEY, KeyLeftShift, SI_MAKE, SI_LSHIFT)));
   EXPECT_EQ(log(), "") << "Shift alone raises nothing on the press";

   const InputEvent shiftA = inputEvent(KeyboardDeviceType, 0, SI_KEY, keyA, SI_MAKE, SI_LSHIFT);
   EXPECT_TRUE(input->onInputEvent(shiftA));
   // The expected text comes from the same function the bindings use, not from a literal. The test
   // itself asks just for a space in it, so the exact modifier word may change without breaking
   // this check.
   const std::string text = ActionMap::buildEventString(&shiftA);
   EXPECT_NE(text.find(' '), std::string::npos) << "a modifier word before the key: " << text;
   EXPECT_EQ(log(), "keyboard|" + text + "|1");

   // Emptied here so that the comparison at the end of the test sees the releases alone.
   runScript("$T::log = \"\";");
   EXPECT_FALSE(input->onInputEvent(inputEvent(KeyboardDeviceType, 0, SI_KEY, keyA, SI_BREAK)))
      << "the release of an ordinary key is not handled";
   EXPECT_TRUE(input->onInputEvent(inputEvent(KeyboardDeviceType, 0, SI_KEY, KeyLeftShift, SI_BREAK)));
   EXPECT_TRUE(input->onInputEvent(inputEvent(KeyboardDeviceType, 0, SI_KEY, KeyRightControl, SI_BREAK)));
   // Two records for three releases: the ordinary key left none, and the state field is 0 for a
   // release where a press gives 1.
   EXPECT_EQ(log(), "keyboard|lshift|0 keyboard|rcontrol|0");
}

TEST_F(InputCtrlTest, MouseButtonsNameTheirDeviceAndMovesAndRepeatsPassBy)
{
   // The device name carries the instance number, so mouse 0 becomes "mouse0", and object 0x101
   // becomes "button1".
   EXPECT_TRUE(input->onInputEvent(inputEvent(MouseDeviceType, 0, SI_BUTTON, 0x101, SI_MAKE)));
   EXPECT_EQ(log(), "mouse0|button1|1");
   runScript("$T::log = \"\";");
   EXPECT_FALSE(input->onInputEvent(inputEvent(MouseDeviceType, 0, 0x20B, 0, SI_MOVE)));
   EXPECT_FALSE(input->onInputEvent(inputEvent(KeyboardDeviceType, 0, SI_KEY, KeyB, SI_REPEAT)));
   EXPECT_FALSE(input->onInputEvent(inputEvent(MouseDeviceType, 0, SI_BUTTON, 0x100, SI_BREAK)));
   // A device type the binding code cannot name is not handled.
   ConsoleCapture capture;
   EXPECT_FALSE(input->onInputEvent(inputEvent(9, 0, SI_BUTTON, 0x100, SI_MAKE)));
   // The log was last emptied before the mouse move, so this one check covers the four refused
   // events together: returning false must also mean that no callback ran.
   EXPECT_EQ(log(), "");
}

TEST_F(InputCtrlTest, AwakeInACanvasItTakesTheMouseAndTheKeysUntilItSleeps)
{
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   // T2 sits inside T1, so making T1 the content is what wakes it. The test never calls awaken()
   // on either.
   runScript("new GuiControl(T1) { extent = \"640 480\"; new GuiInputCtrl(T2) { extent = \"10 10\"; }; };"
             "function T2::onInputEvent(%this, %device, %text, %state) {"
             "  $T::log = $T::log @ %device @ \"|\" @ %text @ \"|\" @ %state @ \" \"; }");
   canvas->setContent(control("T1"));
   GuiControl* capture = control("T2");
   EXPECT_EQ(canvas->getMouseLockedControl(), capture);
   EXPECT_EQ(canvas->getFirstResponder(), capture);

   // The canvas offers raw input to its first responder before anything else.
   InputEvent press = keyEvent(KeyB, SI_MAKE);
   EXPECT_TRUE(canvas->processInputEvent(&press));
   EXPECT_EQ(log(), "keyboard|" + std::string(ActionMap::buildEventString(&press)) + "|1");

   // Taking the control out of its awake parent must give up both the mouse lock and the keyboard
   // focus. The checks come before deleteObject(), so it is the removal that is tested and not the
   // deletion.
   control("T1")->removeObject(capture);
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
   // The lock must be gone altogether, but another control may become first responder, so this
   // rules out nothing but the old one.
   EXPECT_NE(canvas->getFirstResponder(), capture);
   capture->deleteObject();
   canvas->deleteObject();
}
} // namespace
