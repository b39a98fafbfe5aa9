#include "support/mainWindowTest.h"

#include "gui/core/guiCanvas.h"
#include "host/video.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/imageTools.h"
#include "support/simTestSupport.h"
#include "support/xWindowTools.h"

#include <chrono>
#include <thread>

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
   windowId = run(std::string("timeout 60 xdotool search --sync --onlyvisible --name '^") + mTitle + "$' | head -n 1");
   ASSERT_FALSE(windowId.empty()) << "the window never became viewable";
   canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   pumpUntil([] { return false; }, 100);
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

bool MainWindowTest::pumpUntil(const std::function<bool()>& done, int milliseconds)
{
   const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
   while (std::chrono::steady_clock::now() < end)
   {
      Platform::process();
      game.processEvents();
      if (done())
         return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
   return false;
}

bool MainWindowTest::focusWindow()
{
   for (int attempt = 0; attempt < 20; ++attempt)
   {
      run("timeout 10 xdotool windowfocus --sync " + windowId);
      if (run("xdotool getwindowfocus") == windowId)
         return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
   }
   return false;
}
