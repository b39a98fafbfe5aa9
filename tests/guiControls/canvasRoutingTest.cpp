// Controls under a real canvas (on the fake host): a pressed button that the mouse drags off and
// back, an inactive focused button that keeps keys from the accelerators and the action maps, a
// Close button that deletes its dialog from the mouse, and the raw mouse control's lock and
// double clicks.

#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiMouseEventCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "support/inputEvents.h"

#include <gtest/gtest.h>

namespace
{
constexpr U16 KeyReturn = 3;
constexpr U16 KeyX = 33 + ('x' - 'a');

class CanvasRoutingTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }"
                "new GuiControlProfile(P0) { modal = true; canKeyFocus = true; tab = true; };");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }

   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }

   void moveTo(S32 x, S32 y)
   {
      MouseMoveEvent move;
      move.xPos = x;
      move.yPos = y;
      canvas->processMouseMoveEvent(&move);
   }
   bool mouseButton(U8 action)
   {
      InputEvent event = mouseButtonEvent(0x100, action);
      return canvas->processInputEvent(&event);
   }
   bool keyEvent(U16 keyCode, U8 action, U8 modifier = 0)
   {
      InputEvent event = ::keyEvent(keyCode, action, modifier);
      return canvas->processInputEvent(&event);
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(CanvasRoutingTest, APressedButtonActsOnlyWhenReleasedOverIt)
{
   runScript("new GuiControl(T0) { extent = \"640 480\";"
             "  new GuiButtonCtrl(T1) { profile = P0; position = \"10 10\"; extent = \"100 30\"; command = \"log(act);\"; }; };");
   canvas->setContent(control("T0"));
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T1");

   // Pressed, dragged off and released outside: no action.
   moveTo(20, 20);
   mouseButton(SI_MAKE);
   EXPECT_TRUE(button->isDepressed());
   moveTo(300, 300);
   EXPECT_FALSE(button->isDepressed()) << "leaving while it holds the mouse lifts it";
   mouseButton(SI_BREAK);
   EXPECT_EQ(log(), "");
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);

   // Pressed, dragged off, back in, released: it acts.
   moveTo(20, 20);
   mouseButton(SI_MAKE);
   moveTo(300, 300);
   moveTo(30, 25);
   EXPECT_TRUE(button->isDepressed()) << "coming back in presses it again";
   mouseButton(SI_BREAK);
   EXPECT_EQ(log(), "act");
   EXPECT_FALSE(button->isDepressed());
}

TEST_F(CanvasRoutingTest, AnInactiveFocusedButtonKeepsKeysFromAcceleratorsAndActionMaps)
{
   runScript("new GuiControl(T0) { extent = \"640 480\";"
             "  new GuiButtonCtrl(T1) { profile = P0; extent = \"100 30\"; command = \"log(act);\"; };"
             "  new GuiButtonCtrl(T2) { profile = P0; position = \"0 50\"; command = \"log(accel);\"; }; };");
   canvas->setContent(control("T0"));
   // The accelerator as the canvas keeps it (its text form is the input bindings' business).
   canvas->addAccelerator(control("T2"), 0, KeyX, 0);
   GuiButtonCtrl* focused = control<GuiButtonCtrl>("T1");
   focused->setFirstResponder();
   ASSERT_EQ(canvas->getFirstResponder(), focused);

   // Active: Return presses it and acts on the release, once; an unused key goes on to the
   // accelerators.
   EXPECT_TRUE(keyEvent(KeyReturn, SI_MAKE));
   EXPECT_TRUE(keyEvent(KeyReturn, SI_BREAK));
   EXPECT_EQ(log(), "act");
   clearLog();
   keyEvent(KeyX, SI_MAKE);
   keyEvent(KeyX, SI_BREAK);
   EXPECT_EQ(log(), "accel");

   // Inactive and still the first responder (a script may deactivate it under the canvas): the
   // canvas hears every key as handled, so neither accelerators nor action maps get it.
   clearLog();
   focused->setActive(false);
   canvas->setFirstResponderControl(focused);
   EXPECT_TRUE(keyEvent(KeyX, SI_MAKE));
   EXPECT_TRUE(keyEvent(KeyX, SI_BREAK));
   EXPECT_TRUE(keyEvent(KeyReturn, SI_MAKE, SI_LSHIFT));
   EXPECT_EQ(log(), "");
}

TEST_F(CanvasRoutingTest, ACloseButtonDeletingItsDialogUnderTheMouse)
{
   runScript("new GuiControl(T0) { extent = \"640 480\"; };"
             "new GuiControl(T1) { profile = P0; extent = \"200 200\";"
             "  new GuiButtonCtrl(T2) { profile = P0; position = \"10 10\"; extent = \"50 20\"; command = \"T1.delete(); log(closed);\"; }; };");
   canvas->setContent(control("T0"));
   canvas->pushDialog(control("T1"));
   moveTo(20, 20);
   mouseButton(SI_MAKE);
   mouseButton(SI_BREAK);
   EXPECT_EQ(log(), "closed");
   EXPECT_EQ(runScript("return isObject(T1) + isObject(T2);"), "0");
   moveTo(25, 25);
   mouseButton(SI_MAKE);
   mouseButton(SI_BREAK);
}

TEST_F(CanvasRoutingTest, TheRawMouseControlHoldsTheMouseAndCountsClicks)
{
   runScript("new GuiControl(T0) { extent = \"640 480\";"
             "  new GuiMouseEventCtrl(T1) { profile = P0; position = \"10 10\"; extent = \"100 100\"; lockMouse = true; }; };"
             "function T1::onMouseDown(%this, %mod, %point, %count) { log(down @ %count); }"
             "function T1::onMouseUp(%this, %mod, %point, %count) { log(up @ \"(\" @ %point @ \")\"); }");
   canvas->setContent(control("T0"));
   moveTo(50, 50);
   mouseButton(SI_MAKE);
   EXPECT_EQ(canvas->getMouseLockedControl(), control("T1"));
   moveTo(400, 300);
   mouseButton(SI_BREAK);
   EXPECT_EQ(log(), "down1 up(400 300)") << "the release outside still arrives, in canvas coordinates";
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);

   clearLog();
   moveTo(50, 50);
   mouseButton(SI_MAKE);
   mouseButton(SI_BREAK);
   mouseButton(SI_MAKE);
   mouseButton(SI_BREAK);
   EXPECT_EQ(log(), "down1 up(50 50) down2 up(50 50)") << "a double click";
}
} // namespace
