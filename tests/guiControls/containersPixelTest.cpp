// What the containers leave on screen, on Mesa under a virtual X server: one screen holding a
// window drawn from a 23-picture array made by Pillow (its title in the active pictures while no
// control outside has the focus, in the inactive ones once one does), a tab book with its active
// and other tabs and the active page, and a stack holding a rollout drawn from a 12-picture array
// above a plain control.
// ctest: PROCESSORS 2

#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/containers/guiWindowCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/platformWindow.h"
#include "support/glTestContext.h"
#include "support/requiredTool.h"
#include "support/xvfbDisplay.h"
#include "windowArrayFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class ContainersPixelTest : public GuiControlsPixelTest
{
protected:
   ContainersPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}

   void render(GuiControl* screen)
   {
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      screen->onRender(Point2I(0, 0), RectI(0, 0, kWidth, kHeight));
      pixels = context->readBack(0, 0, kWidth, kHeight);
   }

   ColorI pixelAt(int x, int y) const
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }

   int wrongPixels(const RectI& area, const ColorI& expected, std::string& first) const
   {
      int wrong = 0;
      for (int y = area.point.y; y < area.point.y + area.extent.y; ++y)
         for (int x = area.point.x; x < area.point.x + area.extent.x; ++x)
            if (!(pixelAt(x, y) == expected) && wrong++ == 0)
               first = describeColor(pixelAt(x, y)) + " at " + std::to_string(x) + ", " + std::to_string(y);
      return wrong;
   }

   struct Part
   {
      const char* what;
      RectI area; ///< screen coordinates
      ColorI color;
   };
   void expectParts(const std::vector<Part>& parts, const char* when)
   {
      for (const Part& part : parts)
      {
         std::string first;
         EXPECT_EQ(wrongPixels(part.area, part.color, first), 0)
            << when << ", " << part.what << ": expected " << describeColor(part.color) << ", first " << first;
      }
   }

   std::vector<U8> pixels;
};

TEST_F(ContainersPixelTest, AScreenOfAllFourContainersShowsEachPartWhereItBelongs)
{
   std::string made;
   if (!writeWindowArrayWithPillow(dir.path().string(), "win.png", made))
   {
      if (pythonWithPillow().empty())
         ZEMORA_MISSING_TOOL(made);
      FAIL() << made;
   }
   ASSERT_TRUE(writeWindowArrayWithPillow(dir.path().string(), "roll.png", made, 12)) << made;
   ResourceManager::addPath(dir.path().c_str());

   runScript("new GuiControlProfile(P0) { bitmap = \"win\"; justify = \"left\"; textOffset = \"4 4\"; fillColor = \"200 30 200\"; };"
             "new GuiControlProfile(P1) { bitmap = \"roll\"; };"
             "new GuiControlProfile(P2) { opaque = true; fillColor = \"250 250 0\"; fillColorNA = \"0 90 250\"; };"
             "new GuiControlProfile(P3) { opaque = true; fillColor = \"0 250 120\"; canKeyFocus = true; };"
             "new GuiControl(T9) { extent = \"400 300\";"
             "  new GuiWindowCtrl(T0) { profile = P0; position = \"10 10\"; extent = \"200 140\"; text = \"\"; };"
             "  new GuiTabBookCtrl(T1) { profile = P2; position = \"220 10\"; extent = \"170 140\";"
             "    new GuiTabPageCtrl(T2) { profile = P3; text = \"a\"; };"
             "    new GuiTabPageCtrl(T3) { profile = P3; text = \"b\"; }; };"
             "  new GuiStackControl(T4) { position = \"10 160\"; extent = \"170 10\";"
             "    new GuiRolloutCtrl(T5) { profile = P1; new GuiControl(T6) { extent = \"40 40\"; }; };"
             "    new GuiControl(T7) { profile = P3; extent = \"10 20\"; }; }; };");
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   GuiControl* screen = control("T9");
   canvas->setContent(screen);
   control<GuiTabBookCtrl>("T1")->onPreRender();
   ASSERT_EQ(control("T5")->getBounds(), RectI(0, 0, 170, 76)) << "header 16, frame 32, content 40 + 4";
   ASSERT_EQ(control("T7")->getPosition(), Point2I(0, 76));

   auto entry = [](int n) { return windowEntryColor(n); };
   // The window at (10, 10), 200 x 140, pictures 16 x 16; buttons at x 154, 172, 190, y 14.
   auto windowParts = [&](int title) {
      return std::vector<Part>{
         {"title left end", RectI(10, 10, 16, 4), entry(title)},
         {"title middle", RectI(26, 10, 128, 16), entry(title + 2)},
         {"title right end", RectI(206, 10, 4, 16), entry(title + 1)},
         {"close button", RectI(190, 14, 16, 16), entry(0)},
         {"maximize button", RectI(172, 14, 16, 16), entry(3)},
         {"minimize button", RectI(154, 14, 16, 16), entry(9)},
         {"left edge", RectI(10, 26, 16, 108), entry(18)},
         {"right edge", RectI(194, 30, 16, 104), entry(19)},
         {"bottom-left corner", RectI(10, 134, 16, 16), entry(20)},
         {"bottom edge", RectI(26, 134, 168, 16), entry(21)},
         {"bottom-right corner", RectI(194, 134, 16, 16), entry(22)},
         {"body", RectI(26, 30, 168, 104), ColorI(200, 30, 200, 255)},
      };
   };
   const std::vector<Part> others = {
      // Tabs of 64 along the book's top: the first (not active) away from its text, the second
      // active; the active page below.
      {"other tab", RectI(220 + 30, 10 + 2, 30, 20), ColorI(0, 90, 250, 255)},
      {"active tab", RectI(220 + 64 + 30, 10 + 2, 30, 20), ColorI(250, 250, 0, 255)},
      {"active page", RectI(220, 10 + 24, 170, 116), ColorI(0, 250, 120, 255)},
      // The rollout's nine-piece frame at (10, 160) around its centre, then the control stacked
      // below it.
      {"rollout top-left", RectI(10, 160, 16, 16), entry(3)},
      {"rollout centre", RectI(26, 176, 138, 44), entry(7)},
      {"rollout bottom-right", RectI(164, 220, 16, 16), entry(11)},
      {"stacked control", RectI(10, 236, 170, 20), ColorI(0, 250, 120, 255)},
   };

   render(screen);
   expectParts(windowParts(GuiWindowCtrl::BmpActiveTitle), "no focus anywhere");
   expectParts(others, "no focus anywhere");

   // Focus outside the window: the inactive title.
   canvas->setFirstResponderControl(control("T7"));
   ASSERT_EQ(canvas->getFirstResponder(), control("T7"));
   render(screen);
   expectParts(windowParts(GuiWindowCtrl::BmpInactiveTitle), "focus outside");
}
} // namespace
