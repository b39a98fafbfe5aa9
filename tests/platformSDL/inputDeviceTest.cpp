// The input manager and its devices: a virtual joystick (no hardware) read through the host
// layer, the events its axes, buttons and hats post, activation with the window, the joystick
// script functions, and a locked mouse's relative moves.

#include "host/events.h"
#include "host/joystick.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platformSDL/inputDevice.h"
#include "platformSDL/inputManager.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
   /// "device instance objType objInst action value" of every input event posted.
   class DeviceRecordingGame : public GameInterface
   {
   public:
      std::vector<std::string> log;
      bool movesToo = true;
      void processInputEvent(InputEvent* event) override
      {
         if (event->action == SI_MOVE && !movesToo)
            return;
         char line[96];
         // The object type and instance are printed in hex, the rest in decimal. %g keeps six
         // significant digits, so 1/65535 reads 1.5259e-05 in the expected lists.
         std::snprintf(line, sizeof(line), "%u %u %x %x %u %g", unsigned(event->deviceType), unsigned(event->deviceInst),
                       unsigned(event->objType), unsigned(event->objInst), unsigned(event->action), double(event->fValue));
         log.push_back(line);
      }
   };

   // Runs the platform without a display and lets each test feed it through virtual devices or
   // pushed events. The display variable, the script preferences and the global window state
   // outlive a test, so TearDown puts them back.
   class InputDeviceTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         if (const char* display = std::getenv("DISPLAY"))
            mSavedDisplay = display;
         // Must come before Platform::init, which would otherwise start with the display of
         // whoever runs the test.
         unsetenv("DISPLAY");
         Platform::init();
      }
      void TearDown() override
      {
         Con::setBoolVariable("$enableDirectInput", false);
         Con::setBoolVariable("$pref::Input::JoystickEnabled", false);
         Platform::shutdown();
         // Virtual sticks are detached after the platform has shut down, so the next test starts
         // without one.
         Host::detachVirtualJoysticks();
         // The window state is global; a lock or active flag left set by one test would otherwise
         // reach the next.
         winState = WindowsPlatformState();
         if (!mSavedDisplay.empty())
            setenv("DISPLAY", mSavedDisplay.c_str(), 1);
      }

      /// Attaches a virtual stick, lists the devices again and activates the joysticks.
      Host::Joystick* attachStick(int axes, int buttons, int hats)
      {
         // A negative result means no stick could be attached; callers see that as a null pointer.
         if (Host::attachVirtualJoystick(axes, buttons, hats) < 0)
            return nullptr;
         // The stick has to be attached before this call, or the new device list would not contain
         // it.
         manager()->enable();
         // Both variables are set before Input::activate, so that the joystick is allowed by the
         // time activation happens.
         Con::setBoolVariable("$enableDirectInput", true);
         Con::setBoolVariable("$pref::Input::JoystickEnabled", true);
         Input::activate();
         // Keyboard and mouse are in the same list, so the search goes by type and returns the
         // host handle of the first joystick.
         for (DInputDevice* device : manager()->getDevices())
            if (device->getDeviceType() == JoystickDeviceType)
               return device->getHostJoystick();
         return nullptr;
      }
      static DInputManager* manager() { return dynamic_cast<DInputManager*>(Input::getManager()); }

      // Runs one pass: Platform::process turns the waiting host input into posted events, then
      // processEvents hands them to the game, which logs them. The log is cleared after copying,
      // so each call returns the events of its own pass only.
      std::vector<std::string> pump()
      {
         Platform::process();
         game.processEvents();
         std::vector<std::string> log = game.log;
         game.log.clear();
         return log;
      }

      DeviceRecordingGame game;
      std::string mSavedDisplay;
   };
}

TEST_F(InputDeviceTest, JoystickAxesMapOntoMinusOneToOneOnEveryPass)
{
   Host::Joystick* stick = attachStick(2, 0, 0);
   ASSERT_NE(stick, nullptr);
   struct Case
   {
      int16_t x, y;
      std::vector<std::string> events;
   };
   // Read "3 0 20b 0 3 -1" as device type 3, instance 0, object type 20b (x; 20c is y), object 0,
   // action 3 and value -1. The values fit (2 * raw + 1) / 65535: -32768 gives -1, 32767 gives 1,
   // 0 gives 1/65535 and -1 gives -1/65535. No raw value therefore maps to exactly zero.
   const Case cases[] = {
      {-32768, 32767, {"3 0 20b 0 3 -1", "3 0 20c 0 3 1"}},
      // Unmoved axes still report.
      {-32768, 32767, {"3 0 20b 0 3 -1", "3 0 20c 0 3 1"}},
      {0, -1, {"3 0 20b 0 3 1.5259e-05", "3 0 20c 0 3 -1.5259e-05"}},
   };
   for (const Case& c : cases)
   {
      ASSERT_TRUE(Host::setVirtualJoystickAxis(stick, 0, c.x));
      ASSERT_TRUE(Host::setVirtualJoystickAxis(stick, 1, c.y));
      EXPECT_EQ(pump(), c.events) << c.x << " " << c.y;
   }

   // Inactive joysticks post nothing.
   Input::deactivate();
   // An active stick reports its axes on every pass even when unmoved, so an empty log shows that
   // deactivation took effect.
   EXPECT_TRUE(pump().empty());
}

TEST_F(InputDeviceTest, ButtonsAndHatsPostTheirChanges)
{
   // The stick has no axes, because their report on every pass would mix into the lists of button
   // and hat events.
   Host::Joystick* stick = attachStick(0, 4, 2);
   ASSERT_NE(stick, nullptr);
   using namespace Host;
   // One change to the stick and the events it must cause. A row may change a button, a hat or
   // nothing at all.
   struct Case
   {
      const char* what;
      int button;     ///< -1: none
      bool down;
      int hat;        ///< -1: none
      uint8_t bits;
      std::vector<std::string> events;
   };
   // Each row starts from the state the previous one left, so the order matters. Object 103 is
   // button 3; on the first hat 206 is up, 208 left and 209 right, and on the second 215 is down.
   // Going from up-right to left releases 206 and 209, then presses 208. Going from right to
   // up-right posts only the press of 206, since right stays held.
   const Case cases[] = {
      {"button 3 down", 3, true, -1, 0, {"3 0 2 103 1 1"}},
      {"held: nothing new", -1, false, -1, 0, {}},
      {"button 3 up", 3, false, -1, 0, {"3 0 2 103 2 0"}},
      {"hat up", -1, false, 0, HatUp, {"3 0 3 206 1 1"}},
      {"up to right", -1, false, 0, HatRight, {"3 0 3 206 2 0", "3 0 3 209 1 1"}},
      {"right to up-right", -1, false, 0, HatUp | HatRight, {"3 0 3 206 1 1"}},
      {"to left", -1, false, 0, HatLeft, {"3 0 3 206 2 0", "3 0 3 209 2 0", "3 0 3 208 1 1"}},
      {"left to centred", -1, false, 0, 0, {"3 0 3 208 2 0"}},
      {"second hat down", -1, false, 1, HatDown, {"3 0 3 215 1 1"}},
      {"second hat centred", -1, false, 1, 0, {"3 0 3 215 2 0"}},
   };
   for (const Case& c : cases)
   {
      if (c.button >= 0)
         ASSERT_TRUE(setVirtualJoystickButton(stick, c.button, c.down));
      if (c.hat >= 0)
         ASSERT_TRUE(setVirtualJoystickHat(stick, c.hat, c.bits));
      // Pumped even when the row changes nothing: a held button must not be posted again.
      EXPECT_EQ(pump(), c.events) << c.what;
   }
}

TEST_F(InputDeviceTest, ScriptFunctionsDescribeTheDevices)
{
   // At start, without a joystick or a window.
   {
      // The inner scope ends this capture before the second one below begins.
      ConsoleCapture console;
      Con::evaluate("echoInputState();");
      EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                    "DirectInput is enabled but inactive.", "- Keyboard is enabled and inactive.",
                                    "- Mouse is disabled and inactive.", "- Joystick is disabled and inactive."}));
   }
   EXPECT_STREQ(Con::evaluate("return isJoystickDetected();"), "0");
   // Asking for a stick that is not there gives an empty string rather than a count of zero.
   EXPECT_STREQ(Con::evaluate("return getJoystickAxes(0);"), "");

   ASSERT_NE(attachStick(2, 1, 0), nullptr);
   // An assertion rather than an expectation, because the next lines index the list up to 2.
   ASSERT_EQ(manager()->getDevices().size(), 3u);
   EXPECT_STREQ(manager()->getDevices()[0]->getDeviceName(), "keyboard0");
   EXPECT_STREQ(manager()->getDevices()[1]->getDeviceName(), "mouse0");
   EXPECT_STREQ(manager()->getDevices()[2]->getDeviceName(), "joystick0") << "a game controller is a joystick";
   EXPECT_STREQ(Con::evaluate("return isJoystickDetected();"), "1");
   // The answer is the number of axes, a tab and then one letter for each axis.
   EXPECT_STREQ(Con::evaluate("return getJoystickAxes(0);"), "2\tXY");
   EXPECT_STREQ(Con::evaluate("return getJoystickAxes(1);"), "");
   EXPECT_STREQ(Con::evaluate("return getJoystickAxes(-1);"), "");

   ConsoleCapture console;
   // Five calls but four messages: the mouse is already disabled at the start, so the first
   // disableMouse prints nothing.
   Con::evaluate("disableJoystick(); enableJoystick(); disableMouse(); enableMouse(); disableMouse();");
   EXPECT_EQ(console.texts(), (std::vector<std::string>{"DirectInput joystick disabled.", "DirectInput joystick enabled.",
                                                         "DirectInput mouse enabled.", "DirectInput mouse disabled."}));
   // The states follow the last call for each device: the joystick was enabled again and the mouse
   // ended disabled.
   EXPECT_TRUE(manager()->isJoystickActive());
   EXPECT_FALSE(manager()->isMouseActive());
}

TEST_F(InputDeviceTest, ALockedMousePostsRelativeAxisMoves)
{
   winState.mouseLocked = true;
   winState.windowActive = true;
   // The event carries a position (400, 300) and a movement (7, -3) with different numbers, so the
   // log shows which pair was used. Locked, the movement arrives unscaled as one event per axis.
   Host::Event motion;
   motion.kind = Host::EventKind::MouseMotion;
   motion.x = 400;
   motion.y = 300;
   motion.relX = 7;
   motion.relY = -3;
   ASSERT_TRUE(Host::pushEvent(motion));
   EXPECT_EQ(pump(), (std::vector<std::string>{"1 0 20b 0 3 7", "1 0 20c 0 3 -3"}));

   // Unlocked, the same motion is a position for the canvas, not an input event.
   winState.mouseLocked = false;
   // Only the lock has changed and the window still counts as active, so the lock alone decides
   // between the two outcomes.
   ASSERT_TRUE(Host::pushEvent(motion));
   EXPECT_TRUE(pump().empty());
}
