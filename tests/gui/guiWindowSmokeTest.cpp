// The canvas behind the real main window on a virtual X server: xdotool's mouse and keyboard go
// through the window's event pump and the game's dispatch into the canvas, as a player's would.

#include "game/demoGame.h"
#include "gui/core/guiCanvas.h"
#include "host/video.h"
#include "platform/platformWindow.h"
#include "platformWin32/winWindow.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

/// Notes presses with their click counts.
class SmokeCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(SmokeCtrl);
   static std::vector<int> clickCounts;
   void onMouseDown(const GuiEvent& event) override { clickCounts.push_back(event.mouseClickCount); }
};
IMPLEMENT_CONOBJECT(SmokeCtrl);
std::vector<int> SmokeCtrl::clickCounts;

namespace
{
constexpr const char* kTitle = "Zemora Canvas Smoke Test";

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

class GuiWindowSmokeTest : public DisplayTest
{
protected:
   void SetUp() override
   {
      DisplayTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      startSimForTests();
      Platform::init();
      ASSERT_FALSE(Host::isVideoHeadless());
      {
         ConsoleCapture quiet;
         Platform::initWindow(Point2I(640, 480), kTitle);
      }
      ASSERT_NE(createMainWindow(640, 480, false), nullptr);
      mId = run(std::string("xdotool search --sync --name '^") + kTitle + "$' | head -n 1");
      ASSERT_FALSE(mId.empty());
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      pumpUntil([] { return false; }, 100);
   }

   void TearDown() override
   {
      if (IsSkipped())
         return;
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      Platform::shutdown();
      winState = WindowsPlatformState();
   }

   bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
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

   DemoGame game;
   GuiCanvas* canvas = nullptr;
   std::string mId;
};
} // namespace

TEST_F(GuiWindowSmokeTest, ARealDoubleClickCountsTwoAndShiftTabMovesFocusBack)
{
   runScript("new GuiControlProfile(SmokeProfile) { modal = true; };"
             "new GuiControlProfile(SmokeTabProfile) { modal = true; tab = true; canKeyFocus = true; };"
             "new SmokeCtrl(SmokeContent) { profile = SmokeProfile;"
             "  new GuiControl(SmokeFirst) { profile = SmokeTabProfile; position = \"400 10\"; extent = \"50 20\"; };"
             "  new GuiControl(SmokeSecond) { profile = SmokeTabProfile; position = \"400 40\"; extent = \"50 20\"; };"
             "};");
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("SmokeContent")));
   auto* first = dynamic_cast<GuiControl*>(scriptObject("SmokeFirst"));
   auto* second = dynamic_cast<GuiControl*>(scriptObject("SmokeSecond"));
   first->setActive(true);
   second->setActive(true);

   run("xdotool mousemove --window " + mId + " 100 120");
   ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(100, 120); }))
      << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;

   SmokeCtrl::clickCounts.clear();
   run("xdotool click --repeat 2 --delay 60 1");
   EXPECT_TRUE(pumpUntil([] { return SmokeCtrl::clickCounts.size() >= 2; }));
   EXPECT_EQ(SmokeCtrl::clickCounts, (std::vector<int>{1, 2}));

   second->setFirstResponder();
   ASSERT_EQ(canvas->getFirstResponder(), second);
   run("xdotool windowfocus --sync " + mId);
   run("xdotool key --window " + mId + " shift+Tab");
   EXPECT_TRUE(pumpUntil([&] { return canvas->getFirstResponder() == first; }));
   runScript("SmokeProfile.delete(); SmokeTabProfile.delete();");
}
