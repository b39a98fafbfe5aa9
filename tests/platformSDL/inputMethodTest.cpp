// The input method follows the text fields: switched on and off through the platform, and with it
// off the keyboard's plain keys still type their characters. Real keys from another program
// (xdotool) through the X server into the window.
//
// What it costs besides its own process (an X server, a window and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "host/textInput.h"
#include "host/video.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/requiredTool.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   constexpr const char* kTitle = "Zemora Input Method Test";

   /// The characters the key presses carried, in order.
   class TypingGame : public GameInterface
   {
   public:
      std::string typed;
      void processInputEvent(InputEvent* event) override
      {
         if (event->deviceType == KeyboardDeviceType && event->action == SI_MAKE && event->ascii >= 32 &&
             event->ascii < 127)
            typed += char(event->ascii);
      }
   };
}

TEST(InputMethod, SwitchesWithTheTextFieldsAndPlainKeysTypeEitherWay)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (XTools::output("command -v xdotool").empty())
      ZEMORA_MISSING_TOOL("xdotool is not installed");
   startConsoleForTests();
   GameInterface::initPreferences();
   TypingGame game;
   Platform::init();
   {
      ConsoleCapture quiet;
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
      Platform::initWindow(Point2I(640, 480), kTitle);
   }
   ASSERT_NE(winState.window, nullptr);
   const auto pump = [&] {
      Platform::process();
      game.processEvents();
   };
   const std::string id = XTools::waitForViewableWindow(kTitle, pump);
   ASSERT_FALSE(id.empty()) << "the window never became viewable";
   XTools::output("timeout 30 xdotool windowfocus --sync " + id);
   ASSERT_TRUE(XTools::waitFor([] { return Host::windowHasInputFocus(winState.window); }, pump))
      << "the window never got the keyboard";

   struct Step
   {
      bool imeOn;
      const char* keys;
   };
   const Step steps[] = {{true, "a"}, {false, "b"}, {true, "c"}, {false, "d"}};
   std::string expected;
   for (const Step& step : steps)
   {
      SCOPED_TRACE(step.keys);
      if (step.imeOn)
         Platform::enableIme();
      else
         Platform::disableIme();
      Platform::setImeCompositionArea(RectI(10, 20, 1, 16));
      EXPECT_EQ(Host::isInputMethodEnabled(), step.imeOn);
      XTools::output(std::string("xdotool key ") + step.keys);
      expected += step.keys;
      EXPECT_TRUE(XTools::waitFor([&] { return game.typed == expected; }, pump)) << "typed: " << game.typed;
   }

   Platform::shutdown();
   winState = WindowsPlatformState();
}
