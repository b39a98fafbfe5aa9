// What the scroll control leaves on screen, on Mesa under a virtual X server: bars drawn from a
// 37-picture bitmap array made by Pillow (each picture its own colour) put every picture where
// its part of the bar is, and the child shows only inside the content area.
// ctest: PROCESSORS 2

#include "core/resManager.h"
#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/containers/guiScrollCtrl.h"
#include "guiControlsFixture.h"
#include "platform/platformWindow.h"
#include "support/glTestContext.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;

/// Entry n of the array: red 20 + 6n, green 250 - 5n, blue 40 or 90 by parity (never black).
ColorI entryColor(int n)
{
   return ColorI(U8(20 + 6 * n), U8(250 - 5 * n), U8(n & 1 ? 40 : 90), 255);
}

class ScrollPixelTest : public GuiControlsPixelTest
{
protected:
   ScrollPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}
   void TearDown() override
   {
      runScript("if (isObject(S)) S.delete(); if (isObject(BarsProfile)) BarsProfile.delete();"
                "if (isObject(PageProfile)) PageProfile.delete();");
      GuiControlsPixelTest::TearDown();
   }

   /// Pillow draws the array: black separators, pictures 12 wide and 10 high, three to a band.
   void writeBarsWithPillow(const std::string& name)
   {
      const std::string program = "import sys\n"
                                  "from PIL import Image\n"
                                  "w, h, per = 12, 10, 3\n"
                                  "bands = (37 + per - 1) // per\n"
                                  "image = Image.new('RGB', (per * (w + 1), 1 + bands * (h + 1)), (0, 0, 0))\n"
                                  "for n in range(37):\n"
                                  "    color = (20 + 6 * n, 250 - 5 * n, 40 if n % 2 else 90)\n"
                                  "    left, top = (n % per) * (w + 1), 1 + (n // per) * (h + 1)\n"
                                  "    image.paste(color, (left, top, left + w, top + h))\n"
                                  "image.save(sys.argv[1])\n";
      std::string output;
      ASSERT_EQ(runCommand("cd " + shellQuoted(dir.path().string()) + " && " + pythonWithPillow() + " -c " +
                              shellQuoted(program) + " " + name,
                           &output),
                0)
         << output;
   }

   void render(GuiControl* ctrl, Point2I offset)
   {
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(offset, ctrl->getExtent()));
      ctrl->onRender(offset, RectI(offset, ctrl->getExtent()));
      pixels = context->readBack(0, 0, kWidth, kHeight);
   }

   ColorI pixelAt(int x, int y) const
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }

   /// Pixels of an area that are not of the colour.
   int wrongPixels(const RectI& area, const ColorI& expected, std::string& first) const
   {
      int wrong = 0;
      for (int y = area.point.y; y < area.point.y + area.extent.y; ++y)
         for (int x = area.point.x; x < area.point.x + area.extent.x; ++x)
            if (!(pixelAt(x, y) == expected) && wrong++ == 0)
               first = describeColor(pixelAt(x, y)) + " at " + std::to_string(x) + ", " + std::to_string(y);
      return wrong;
   }

   std::vector<U8> pixels;
};

TEST_F(ScrollPixelTest, EveryPartOfTheBarsShowsItsPictureAndTheChildStaysInside)
{
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("Pillow is not installed");
   writeBarsWithPillow("bars.png");
   ResourceManager::addPath(dir.path().c_str());
   runScript("new GuiControlProfile(BarsProfile) { bitmap = \"bars\"; };"
             "new GuiControlProfile(PageProfile) { opaque = true; fillColor = \"200 30 200 255\"; };"
             "new GuiScrollCtrl(S) { profile = BarsProfile; extent = \"200 200\";"
             "  new GuiControl(Page) { profile = PageProfile; position = \"1 1\"; extent = \"400 1000\"; }; };");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
   scroll->awaken();
   ASSERT_EQ(scroll->getBarThickness(), 12);
   scroll->scrollTo(100, 407); // vertical thumb 78 to 107, horizontal thumb 52 to 128
   ASSERT_EQ(scroll->getVThumbPos(), 78);
   ASSERT_EQ(scroll->getHThumbPos(), 52);

   const Point2I at(50, 40);
   render(scroll, at);
   struct Part
   {
      const char* what;
      RectI area; // in control coordinates
      int entry;
   };
   const Part parts[] = {
      {"up arrow", RectI(187, 1, 12, 10), 0},
      {"track above the thumb", RectI(187, 11, 12, 67), 15},
      {"thumb top cap", RectI(187, 78, 12, 10), 6},
      {"thumb middle", RectI(187, 88, 12, 10), 9},
      {"thumb bottom cap", RectI(187, 98, 12, 10), 12},
      {"track below the thumb", RectI(187, 108, 12, 67), 15},
      {"down arrow", RectI(187, 177, 12, 8), 3},
      // The horizontal bar starts on the content's last row, which the child covers; its
      // pictures are as high as they are (10 here), and each part is drawn over the end of the
      // one before.
      {"left arrow", RectI(1, 187, 10, 9), 18},
      {"track left of the thumb", RectI(11, 187, 41, 9), 33},
      {"thumb left cap", RectI(52, 187, 12, 9), 24},
      {"thumb middle", RectI(64, 187, 53, 9), 27},
      {"thumb right cap", RectI(117, 187, 12, 9), 30},
      {"track right of the thumb", RectI(129, 187, 47, 9), 33},
      {"right arrow", RectI(177, 187, 10, 9), 21},
      {"corner", RectI(187, 186, 12, 10), 36},
   };
   for (const Part& part : parts)
   {
      std::string first;
      const RectI screen(at + part.area.point, part.area.extent);
      EXPECT_EQ(wrongPixels(screen, entryColor(part.entry), first), 0)
         << part.what << ": expected " << describeColor(entryColor(part.entry)) << ", first " << first;
   }

   // The child fills the content area and nothing beyond it.
   std::string first;
   EXPECT_EQ(wrongPixels(RectI(at + Point2I(1, 1), Point2I(186, 185)), ColorI(200, 30, 200, 255), first), 0) << first;
   EXPECT_EQ(wrongPixels(RectI(at.x + 200, at.y, 20, 200), ColorI(0, 0, 0, 255), first), 0)
      << "the child's overhang is clipped: " << first;
}
} // namespace
