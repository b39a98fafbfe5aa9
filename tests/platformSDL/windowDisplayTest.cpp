// The main window on a real X server (Xvfb): its title and place as other programs see them,
// and what the window manager's requests (resize, focus, close) do to the game.
//
// What it costs besides its own process (an X server, a window, xdotool and Python): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "host/video.h"
#include "platform/gameInterface.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/waitUntil.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
   constexpr const char* kTitle = "Zemora Window Test";

   /// The standard output of a command, trailing newlines removed.
   std::string run(const std::string& command)
   {
      std::string output;
      if (FILE* pipe = popen(command.c_str(), "r"))
      {
         char buffer[512];
         size_t got;
         while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, got);
         pclose(pipe);
      }
      while (!output.empty() && output.back() == '\n')
         output.pop_back();
      return output;
   }

   /// One number of xwininfo's report ("Width", "Absolute upper-left X", ...).
   int windowInfo(const std::string& id, const std::string& field)
   {
      const std::string text = run("xwininfo -id " + id + " | grep '" + field + ":' | sed 's/.*: *//'");
      return text.empty() ? -1 : std::stoi(text);
   }

   class QuitRecordingGame : public GameInterface
   {
   public:
      int quits = 0;
      std::vector<std::string> keys; ///< "key action modifiers character"
      void processQuitEvent() override { ++quits; }
      void processInputEvent(InputEvent* event) override
      {
         if (event->deviceType == KeyboardDeviceType)
            keys.push_back(std::to_string(event->objInst) + " " + std::to_string(event->action) + " " +
                           std::to_string(event->modifier) + " " + std::to_string(event->ascii));
      }
   };

   class WindowDisplayTest : public DisplayTest
   {
   protected:
      void SetUp() override
      {
         DisplayTest::SetUp();
         if (IsSkipped() || HasFatalFailure())
            return;
         startConsoleForTests();
         GameInterface::initPreferences();
         Con::evaluate("package DisplayFocusLog { function onWindowFocusChange(%active, %minimised)"
                       "{ $focusLog = $focusLog @ %active @ %minimised @ \" \"; } };"
                       "package DisplayCloseHandler { function onClosePressed() { $closeCount++; } };"
                       "activatePackage(DisplayFocusLog);");
         Con::setVariable("$focusLog", "");
         Con::setVariable("$closeCount", "0");
         Con::setVariable("$pref::Video::windowedRes", "");
         Platform::init();
         ASSERT_FALSE(Host::isVideoHeadless());
      }

      void TearDown() override
      {
         if (IsSkipped())
            return;
         Con::evaluate("deactivatePackage(DisplayFocusLog); deactivatePackage(DisplayCloseHandler);");
         Host::destroyWindow(mSecondWindow);
         Platform::shutdown();
         winState = WindowsPlatformState();
      }

      /// Opens the main window as the canvas does (the OpenGL device makes it), and finds it on the
      /// server.
      void openWindow()
      {
         ConsoleCapture capture;
         Con::setBoolVariable("$pref::Video::allowOpenGL", true);
         Con::setBoolVariable("$DisableSystemProfiling", true);
         Platform::initWindow(Point2I(800, 600), kTitle);
         Con::setVariable("$DisableSystemProfiling", "");
         const std::vector<std::string> expected = {"Video Init:", "   Accelerated OpenGL display device detected.",
                                                    "   Accelerated D3D device not detected.",
                                                    "   Voodoo 2 display device not detected.", ""};
         std::vector<std::string> start = capture.texts();
         start.resize(std::min(start.size(), expected.size()));
         EXPECT_EQ(start, expected);
         ASSERT_NE(winState.window, nullptr);
         // Viewable: xdotool may act on the window only once it is mapped.
         mId = XTools::waitForViewableWindow(kTitle, [this] { pass(); });
         ASSERT_FALSE(mId.empty()) << "the window never became viewable";
         XTools::pumpFor([this] { pass(); }, 100);
      }

      /// One loop pass, as the game's main loop runs it.
      void pass()
      {
         Platform::process();
         game.processEvents();
      }

      /// Runs loop passes until done() or the time is up (waitUntil); false on time-out.
      bool pumpUntil(const std::function<bool()>& done)
      {
         return waitUntil(
            [&]
            {
               pass();
               return done();
            });
      }

      std::string focusLog() { return Con::getVariable("$focusLog"); }

      QuitRecordingGame game;
      std::string mId;
      Host::Window* mSecondWindow = nullptr;
   };
}

TEST_F(WindowDisplayTest, WindowHasItsTitleSizeAndPlaceInTheWorkArea)
{
   // A 24-bit visual in 32-bit pixels counts as 32 bits.
   EXPECT_EQ(Platform::getDesktopResolution(), Point2I(1280, 1024));
   EXPECT_EQ(Platform::getDesktopBitsPerPixel(), 32);

   openWindow();
   EXPECT_EQ(windowInfo(mId, "Width"), 800);
   EXPECT_EQ(windowInfo(mId, "Height"), 600);
   EXPECT_TRUE(pumpUntil([&] { return windowInfo(mId, "Absolute upper-left X") == (1280 - 800) / 2; }));
   EXPECT_EQ(windowInfo(mId, "Absolute upper-left Y"), (1024 - 600) / 2);

   Platform::setWindowTitle("Renamed");
   Platform::setWindowTitle("");
   EXPECT_TRUE(pumpUntil([&] { return run("xdotool getwindowname " + mId) == "Renamed"; }));
}

TEST_F(WindowDisplayTest, ResizeByAnotherProgramIsFollowedAndRemembered)
{
   openWindow();
   run("xdotool windowsize " + mId + " 900 700");
   EXPECT_TRUE(pumpUntil([] { return Platform::getWindowSize() == Point2I(900, 700); }));
   EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "900 700 16");
}

TEST_F(WindowDisplayTest, FocusMovesToAnotherWindowAndBack)
{
   openWindow();
   run("timeout 30 xdotool windowfocus --sync " + mId);
   ASSERT_TRUE(pumpUntil([&] { return focusLog().find("10") != std::string::npos; }));

   // Without a window manager the display library gives a window it shows the focus itself, so
   // the main window may lose it as soon as the other one is there (and the loop runs while the
   // test looks for it): the log starts before, and the focus request below may change nothing.
   Con::setVariable("$focusLog", "");
   mSecondWindow = Host::createWindow("Zemora Other Window", 200, 200, false, 0, 0);
   ASSERT_NE(mSecondWindow, nullptr);
   const std::string other = XTools::waitForViewableWindow("Zemora Other Window", [this] { pass(); });
   ASSERT_FALSE(other.empty()) << "the second window never became viewable";
   run("timeout 30 xdotool windowfocus --sync " + other);
   EXPECT_TRUE(pumpUntil([&] { return focusLog() == "00 "; })) << focusLog();
   EXPECT_TRUE(winState.inBackground);

   run("timeout 30 xdotool windowfocus --sync " + mId);
   EXPECT_TRUE(pumpUntil([&] { return focusLog() == "00 10 "; })) << focusLog();
   EXPECT_FALSE(winState.inBackground);
}

TEST_F(WindowDisplayTest, CloseButtonRunsTheHandlerOrQuits)
{
   openWindow();
   const std::string sendClose = std::string("/usr/bin/python3 ") + ZEMORA_TEST_SOURCE_DIR + "/tools/sendWindowClose.py " + mId;

   Con::evaluate("activatePackage(DisplayCloseHandler);");
   run(sendClose);
   EXPECT_TRUE(pumpUntil([] { return Con::getIntVariable("$closeCount") == 1; }));
   EXPECT_EQ(game.quits, 0);
   EXPECT_NE(run("xdotool search --name '^" + std::string(kTitle) + "$'"), "") << "the window stays";

   Con::evaluate("deactivatePackage(DisplayCloseHandler);");
   run(sendClose);
   EXPECT_TRUE(pumpUntil([&] { return game.quits == 1; }));
   EXPECT_EQ(Con::getIntVariable("$closeCount"), 1);
}

TEST_F(WindowDisplayTest, LockedMouseIsHiddenAndHeldOnlyWhileActive)
{
   openWindow();
   run("timeout 30 xdotool windowfocus --sync " + mId);
   ASSERT_TRUE(pumpUntil([] { return Host::windowHasInputFocus(winState.window) && !winState.windowWithoutFocus; }));

   Con::evaluate("lockMouse(true);");
   EXPECT_FALSE(Host::isCursorVisible());
   EXPECT_TRUE(Host::isMouseConfined(winState.window));

   Con::evaluate("lockMouse(false);");
   EXPECT_TRUE(Host::isCursorVisible());
   EXPECT_FALSE(Host::isMouseConfined(winState.window));

   // Shutting down lets a locked mouse go.
   Con::evaluate("lockMouse(true);");
   Platform::shutdown();
   EXPECT_FALSE(Platform::isMouseLocked());
}

TEST_F(WindowDisplayTest, TypedKeysArriveWithTheirCharacters)
{
   openWindow();
   run("timeout 30 xdotool windowfocus --sync " + mId);
   ASSERT_TRUE(pumpUntil([] { return !winState.windowWithoutFocus && Host::windowHasInputFocus(winState.window); }));
   run("xdotool type --delay 20 aB");
   EXPECT_TRUE(pumpUntil([&] { return game.keys.size() >= 6; })) << game.keys.size();
   // xdotool lets go of shift before B: B's release carries no shift and types "b".
   const std::vector<std::string> expected = {"33 1 0 97", "33 2 0 97", "117 1 0 0",
                                              "34 1 1 66", "117 2 0 0", "34 2 0 98"};
   EXPECT_EQ(game.keys, expected);
}
