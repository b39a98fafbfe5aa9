// The video preferences a game must set before it creates its canvas: without the OpenGL device
// allowed no window is made, and the console says which preference to set instead of leaving a
// first game to fail in silence.
//
// What it costs besides its own process (an X server and a window): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "platform/gameInterface.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

TEST(VideoPreference, AWindowNeedsTheOpenGLDeviceAllowedAndTheConsoleSaysSo)
{
   ZEMORA_REQUIRE_DISPLAY();
   startConsoleForTests();
   GameInterface::initPreferences();
   struct Case
   {
      const char* allowOpenGL;
      bool windowMade;
   };
   const Case cases[] = {{"", false}, {"0", false}, {"1", true}};
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(std::string("$pref::Video::allowOpenGL = \"") + entry.allowOpenGL + "\"");
      Platform::init();
      Con::setVariable("$pref::Video::allowOpenGL", entry.allowOpenGL);
      Con::setVariable("$pref::Video::displayDevice", "OpenGL");
      Con::setVariable("$pref::Video::windowedRes", "640 480 32");
      ConsoleCapture capture;
      Platform::initWindow(Point2I(640, 480), "Zemora Video Preference Test");
      EXPECT_EQ(winState.window != nullptr, entry.windowMade);
      EXPECT_EQ(Video::getResolutionList() != nullptr, entry.windowMade);
      bool named = false;
      for (const ConsoleCapture::Line& line : capture.lines())
         if (line.text.find("Set $pref::Video::allowOpenGL = true;") != std::string::npos)
         {
            named = true;
            EXPECT_EQ(line.level, 2u) << "the reason is an error: " << line.text;
         }
      EXPECT_EQ(named, !entry.windowMade);
      Platform::shutdown();
      winState = WindowsPlatformState();
   }
}
