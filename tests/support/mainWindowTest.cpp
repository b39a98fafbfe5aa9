#include "support/mainWindowTest.h"

#include "gui/core/guiCanvas.h"
#include "host/video.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/simTestSupport.h"
#include "support/xWindowTools.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

std::string MainWindowTest::run(const std::string& command)
{
   return XTools::output(command);
}

void MainWindowTest::typeText(const std::string& utf8)
{
   // Two things stand between xdotool and a character beyond ASCII. It reads its text through the
   // locale, and under "C" it stops at the first such byte. And it types a character the keymap
   // lacks by mapping a spare key to it for a moment and back: a window that reads the key only
   // after the mapping went back (a busy process, or one not pumping while xdotool runs) finds
   // no character on it. So each such character gets a spare key of its own for good before
   // typing, and every key means the same thing whenever the window reads it.
   std::set<U32> missing;
   // Decoded here: the engine's own decoder turns what lies beyond 16 bits into U+FFFD.
   for (size_t i = 0; i < utf8.size();)
   {
      const U8 lead = U8(utf8[i]);
      const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      U32 c = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
         c = (c << 6) | (U8(utf8[i + k]) & 0x3F);
      i += length;
      if (c >= 0x80)
         missing.insert(c);
   }
   if (!missing.empty())
   {
      // The keys with no symbol at all ("keycode  93 =") are spare.
      std::istringstream keymap(run("xmodmap -pke"));
      std::vector<int> spare;
      for (std::string line; std::getline(keymap, line);)
      {
         int keycode = 0;
         char rest[8] = {};
         if (std::sscanf(line.c_str(), "keycode %d =%7s", &keycode, rest) == 1)
            spare.push_back(keycode);
      }
      // The lowest keycode is left to xdotool, which takes a spare key for itself when it must.
      std::string command = "xmodmap";
      size_t next = spare.empty() ? 0 : 1;
      for (const U32 c : missing)
      {
         if (next >= spare.size())
            break;
         char expression[64];
         std::snprintf(expression, sizeof(expression), " -e 'keycode %d = U%04X'", spare[next++], unsigned(c));
         command += expression;
      }
      run(command);
   }
   std::string quoted;
   for (const char c : utf8)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
   run("LC_ALL=C.UTF-8 xdotool type --delay 30 -- '" + quoted + "'");
}

void MainWindowTest::SetUp()
{
   DisplayTest::SetUp();
   if (IsSkipped() || HasFatalFailure())
      return;
   if (runCommand("xdotool version") != 0)
      ZEMORA_MISSING_TOOL("xdotool is not installed");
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
   XTools::putPointerBack();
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
