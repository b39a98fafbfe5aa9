// The painters and the canvas's frame on Mesa under a virtual X server, checked by the pixels they
// leave: every line a border kind asks for lies on screen in its colour along its whole length
// (its end pixels are the line primitive's business), bitmap-array pieces fill the rectangles they
// are placed in, and a frame draws its content and the red cursor square.

#include "guiPixelFixture.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "support/imageTools.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

TEST_F(GuiPixelTest, LineBorderKindsLeaveTheirLinesOnScreen)
{
   const RectI rect(12, 9, 61, 37);
   for (S32 kind = 1; kind <= 5; ++kind)
   {
      profile->mBorder = kind;
      const std::string what = "border " + std::to_string(kind);
      EXPECT_GT(paintAndCheck([&] { renderBorder(rect, profile); }, what.c_str()), 50) << what;
   }
   EXPECT_GT(paintAndCheck([&] { renderRaisedBox(rect, profile); }, "raised"), 1000);
   EXPECT_GT(paintAndCheck([&] { renderLoweredBox(rect, profile); }, "lowered"), 1000);

   // Outside the rectangle nothing was touched.
   clear();
   profile->mBorder = 5;
   renderBorder(rect, profile);
   const std::vector<U8> pixels = readBack();
   EXPECT_EQ(pixelAt(pixels, rect.point.x - 1, rect.point.y + 5), ColorI(0, 0, 0, 255));
   EXPECT_EQ(pixelAt(pixels, rect.point.x + rect.extent.x, rect.point.y + 5), ColorI(0, 0, 0, 255));
   EXPECT_EQ(pixelAt(pixels, rect.point.x + 5, rect.point.y + rect.extent.y), ColorI(0, 0, 0, 255));
}

namespace
{
/// The solid colours of fixture pieces, in piece order.
const ColorI kPieceColours[9] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 128, 0, 255},
                                 {128, 0, 255, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}};

struct Band
{
   int height;
   std::vector<int> widths;
};
} // namespace

/// Gives the profile a bitmap made by ImageMagick: magenta separators around solid pieces, each
/// its own colour, in bands of the given heights and widths.
static void giveFixture(GuiControlProfile* profile, const std::vector<Band>& bands)
{
   TempDirectory folder;
   const std::string file = (folder.path() / "frame.png").string();
   int width = 0, height = 1;
   for (const Band& band : bands)
   {
      int bandWidth = 0;
      for (int w : band.widths)
         bandWidth += w + 1;
      width = std::max(width, bandWidth);
      height += band.height + 1;
   }
   std::string command =
      "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:'#ff00ff'";
   int top = 1, piece = 0;
   for (const Band& band : bands)
   {
      int left = 0;
      for (int w : band.widths)
      {
         const ColorI& c = kPieceColours[piece++];
         char fill[32];
         std::snprintf(fill, sizeof(fill), "#%02x%02x%02x", c.red, c.green, c.blue);
         command += " -fill '" + std::string(fill) + "' -draw 'rectangle " + std::to_string(left) + "," +
                    std::to_string(top) + " " + std::to_string(left + w - 1) + "," +
                    std::to_string(top + band.height - 1) + "'";
         left += w + 1;
      }
      top += band.height + 1;
   }
   command += " PNG32:" + shellQuoted(file);
   std::string output;
   ASSERT_EQ(runCommand(command, &output), 0) << output;

   GBitmap* bitmap = new GBitmap;
   FileStream stream;
   ASSERT_TRUE(stream.open(file.c_str(), FileStream::Read));
   ASSERT_TRUE(bitmap->readPNG(stream));
   profile->mTextureHandle = TextureHandle(nullptr, bitmap, KeepBitmapTexture, true);
   profile->mTextureHandle.setFilterNearest();
   ASSERT_EQ(profile->createBitmapArray(), piece);
}

TEST_F(GuiPixelTest, BitmapArrayKindsFillTheRectanglesOfTheirPieces)
{
   const RectI rect(20, 15, 90, 70);
   const S32 L = 20, T = 15, R = L + 90, B = T + 70; // R and B one past the last pixel
   struct Region
   {
      RectI area;
      int piece; ///< -1: nothing drawn there
   };
   auto expectRegions = [&](const char* what, const std::vector<Region>& regions) {
      const std::vector<U8> pixels = readBack();
      for (const Region& region : regions)
      {
         const ColorI expected = region.piece < 0 ? ColorI(0, 0, 0, 255) : kPieceColours[region.piece];
         int wrong = 0;
         for (int y = region.area.point.y; y < region.area.point.y + region.area.extent.y; ++y)
            for (int x = region.area.point.x; x < region.area.point.x + region.area.extent.x; ++x)
               wrong += !(pixelAt(pixels, x, y) == expected);
         EXPECT_EQ(wrong, 0) << what << ": piece " << region.piece;
      }
   };

   // Nine pieces in bands of heights 3, 7, 2 and widths 4, 6, 5: corners as they are, edges and
   // the centre stretched between them.
   giveFixture(profile, {{3, {4, 6, 5}}, {7, {4, 6, 5}}, {2, {4, 6, 5}}});
   profile->mBorder = -2;
   clear();
   renderBorder(rect, profile);
   expectRegions("nine pieces", {{RectI(L, T, 4, 3), 0},
                                 {RectI(L + 4, T, 81, 3), 1},
                                 {RectI(R - 5, T, 5, 3), 2},
                                 {RectI(L, T + 3, 4, 65), 3},
                                 {RectI(L + 4, T + 3, 81, 65), 4},
                                 {RectI(R - 5, T + 3, 5, 65), 5},
                                 {RectI(L, B - 2, 4, 2), 6},
                                 {RectI(L + 4, B - 2, 81, 2), 7},
                                 {RectI(R - 5, B - 2, 5, 2), 8}});

   // The bar: the first band as left cap, middle and right cap, only as high as the pieces.
   profile->mBorder = -3;
   clear();
   renderBorder(rect, profile);
   expectRegions("bar", {{RectI(L, T, 4, 3), 0}, {RectI(L + 4, T, 81, 3), 1}, {RectI(R - 5, T, 5, 3), 2},
                         {RectI(L, T + 3, 90, 5), -1}});

   // Eight pieces: the middle band holds only the two sides, and the frame has no centre.
   runScript("PixelProfile.delete(); new GuiControlProfile(PixelProfile);");
   profile = dynamic_cast<GuiControlProfile*>(scriptObject("PixelProfile"));
   giveFixture(profile, {{3, {4, 6, 5}}, {7, {4, 5}}, {2, {4, 6, 5}}});
   profile->mBorder = -1;
   clear();
   renderBorder(rect, profile);
   expectRegions("eight pieces", {{RectI(L, T, 4, 3), 0},
                                  {RectI(L + 4, T, 81, 3), 1},
                                  {RectI(R - 5, T, 5, 3), 2},
                                  {RectI(L, T + 3, 4, 65), 3},
                                  {RectI(L + 4, T + 3, 81, 65), -1},
                                  {RectI(R - 5, T + 3, 5, 65), 4},
                                  {RectI(L, B - 2, 4, 2), 5},
                                  {RectI(L + 4, B - 2, 81, 2), 6},
                                  {RectI(R - 5, B - 2, 5, 2), 7}});
}

TEST_F(GuiPixelTest, AFrameDrawsTheContentAndTheRedCursorSquare)
{
   runScript("new GuiControlProfile(PixelContent) { opaque = true; fillColor = \"0 0 160 255\"; };"
             "new GuiControl(PixelRoot) { profile = PixelContent; };");
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("PixelRoot")));
   canvas->setCursorPos(Point2I(70, 50));
   clear();
   canvas->renderFrame(false, false);
   const std::vector<U8> pixels = readBack();
   EXPECT_EQ(pixelAt(pixels, 5, 5), ColorI(0, 0, 160, 255));
   EXPECT_EQ(pixelAt(pixels, kWidth - 1, kHeight - 1), ColorI(0, 0, 160, 255)) << "the content fills the window";
   for (int y = 50; y < 52; ++y)
      for (int x = 70; x < 72; ++x)
         EXPECT_EQ(pixelAt(pixels, x, y), ColorI(255, 0, 0, 255)) << x << ", " << y;
   EXPECT_EQ(pixelAt(pixels, 72, 50), ColorI(0, 0, 160, 255));
   EXPECT_EQ(pixelAt(pixels, 70, 52), ColorI(0, 0, 160, 255));
   canvas->deleteObject();
   runScript("PixelContent.delete();");
}
