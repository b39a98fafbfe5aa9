#include "support/mainWindowTest.h"

#include "gui/core/guiCanvas.h"
#include "host/video.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/imageTools.h"
#include "support/simTestSupport.h"
#include "support/xWindowTools.h"

std::string MainWindowTest::run(const std::string& command)
{
   return XTools::output(command);
}

void MainWindowTest::SetUp()
{
   DisplayTest::SetUp();
   if (IsSkipped() || HasFatalFailure())
      return;
   if (runCommand("xdotool version") != 0)
      GTEST_SKIP() << "xdotool is not installed";
   startSimForTests();
   Platform::init();
   ASSERT_FALSE(Host::isVideoHeadless());
   {
      ConsoleCapture quiet;
      Platform::initWindow(Point2I(640, 480), mTitle);
   }
   ASSERT_NE(createMainWindow(640, 480, false), nullptr);
   // xdotool may act on the window only once it is viewable (mapped).
   windowId = XTools::waitForViewableWindow(mTitle);
   ASSERT_FALSE(windowId.empty()) << "the window never became viewable";
   canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   pumpFor(std::chrono::milliseconds(100));
}

void MainWindowTest::TearDown()
{
   if (IsSkipped())
      return;
   if (GuiCanvas::getCanvas())
      GuiCanvas::getCanvas()->deleteObject();
   Platform::shutdown();
   winState = WindowsPlatformState();
}

bool MainWindowTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
   return waitUntil(
      [&]
      {
         Platform::process();
         game.processEvents();
         return done();
      },
      deadline);
}

void MainWindowTest::pumpFor(std::chrono::milliseconds duration)
{
   keepPumping(
      [&]
      {
         Platform::process();
         game.processEvents();
      },
      duration);
}

bool MainWindowTest::focusWindow()
{
   // Asking again paces the request; the verdict is the focus the server reports.
   return waitUntil(
      [&]
      {
         run("timeout 10 xdotool windowfocus --sync " + windowId);
         return run("xdotool getwindowfocus") == windowId;
      },
      TestSupport::kWaitDeadline, std::chrono::milliseconds(100));
}
