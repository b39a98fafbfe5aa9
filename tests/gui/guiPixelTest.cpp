// The painters and the canvas's frame on Mesa under a virtual X server, checked by the pixels they
// leave: every line a border kind asks for lies on screen in its colour along its whole length
// (its end pixels are the line primitive's business), bitmap-array pieces fill the rectangles they
// are placed in, and a frame draws its content and the red cursor square.

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "platform/platformWindow.h"
#include "platformWin32/platformGL.h"
#include "support/drawRecorder.h"
#include "support/fakeGuiHost.h"
#include "support/imageTools.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 160;
constexpr int kHeight = 120;

class GuiPixelTest : public DisplayTest
{
protected:
   void SetUp() override
   {
      DisplayTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      startSimForTests();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
      OpenGL::shutdown();
      ASSERT_TRUE(OpenGL::init("opengl32", "glu32"));
      mWindow = Host::openProbeWindow(kWidth, kHeight);
      ASSERT_NE(mWindow, nullptr);
      WglPixelFormat request{};
      request.colorBits = 32;
      request.depthBits = 24;
      const int format = wglChoosePixelFormat(mWindow, &request);
      ASSERT_TRUE(wglSetPixelFormat(mWindow, format, &request));
      mContext = wglCreateContext(mWindow);
      ASSERT_NE(mContext, nullptr);
      ASSERT_TRUE(wglMakeCurrent(mWindow, mContext));
      OpenGL::initExtensions();
      Platform::setWindowSize(kWidth, kHeight);
      if (!TextureManager::isCreated())
         TextureManager::create();
      host.reset(new FakeGuiHost);
      host->windowSize.set(kWidth, kHeight);
      runScript("new GuiControlProfile(PixelProfile) { fillColor = \"200 40 40 255\"; borderColor = \"40 200 40 255\";"
                " borderColorNA = \"40 40 200 255\"; bevelColorHL = \"220 220 40 255\";"
                " bevelColorLL = \"40 220 220 255\"; };");
      profile = dynamic_cast<GuiControlProfile*>(scriptObject("PixelProfile"));
      ASSERT_NE(profile, nullptr);
      clear();
   }

   void TearDown() override
   {
      runScript("if (isObject(PixelProfile)) PixelProfile.delete();");
      host.reset();
      if (TextureManager::isCreated())
      {
         TextureManager::preDestroy();
         TextureManager::destroy();
      }
      if (mContext)
      {
         wglMakeCurrent(nullptr, nullptr);
         wglDeleteContext(mContext);
      }
      if (mWindow)
         Host::closeProbeWindow(mWindow);
      OpenGL::shutdown();
      Platform::setWindowSize(0, 0);
   }

   void clear()
   {
      glDrawBuffer(GL_BACK);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
   }

   /// The back buffer, top row first, RGBA.
   std::vector<U8> readBack()
   {
      glFinish();
      std::vector<U8> bottomUp(size_t(kWidth) * kHeight * 4);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
      std::vector<U8> pixels(bottomUp.size());
      for (int y = 0; y < kHeight; ++y)
         std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * kWidth * 4], kWidth * 4, &pixels[size_t(y) * kWidth * 4]);
      return pixels;
   }

   static ColorI pixelAt(const std::vector<U8>& pixels, int x, int y)
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }

   /// Paints once on the recording table to learn the primitives, once for real; then checks that
   /// every line's pixels (its two end pixels left out), every outline's sides (corners left out)
   /// and every fill's inside carry their colour. Answers how many pixels were checked.
   int paintAndCheck(const std::function<void()>& paint, const char* what)
   {
      std::vector<DrawOp> ops;
      {
         GLRecorder recorder;
         paint();
         ops = decodeDrawing(recorder);
      }
      clear();
      paint();
      const std::vector<U8> pixels = readBack();
      int checked = 0;
      for (const DrawOp& op : ops)
      {
         std::vector<Point2I> inside;
         if (op.kind == DrawOp::Line)
         {
            const int dx = (op.b.x > op.a.x) - (op.b.x < op.a.x), dy = (op.b.y > op.a.y) - (op.b.y < op.a.y);
            const int steps = std::max(std::abs(op.b.x - op.a.x), std::abs(op.b.y - op.a.y));
            for (int i = 1; i < steps; ++i)
               inside.emplace_back(op.a.x + i * dx, op.a.y + i * dy);
         }
         else if (op.kind == DrawOp::Outline)
         {
            for (int x = op.a.x + 1; x < op.b.x; ++x)
               inside.emplace_back(x, op.a.y), inside.emplace_back(x, op.b.y);
            for (int y = op.a.y + 1; y < op.b.y; ++y)
               inside.emplace_back(op.a.x, y), inside.emplace_back(op.b.x, y);
         }
         else if (op.kind == DrawOp::Fill)
         {
            for (int y = op.a.y + 1; y < op.b.y - 1; ++y)
               for (int x = op.a.x + 1; x < op.b.x - 1; ++x)
                  inside.emplace_back(x, y);
         }
         for (const Point2I& point : inside)
         {
            // A later primitive may cover an earlier fill; lines of these tables never cross.
            if (op.kind == DrawOp::Fill && coveredLater(ops, op, point))
               continue;
            EXPECT_EQ(pixelAt(pixels, point.x, point.y), ColorI(op.color.red, op.color.green, op.color.blue, 255))
               << what << ": " << op << " at " << point.x << ", " << point.y;
            ++checked;
         }
      }
      return checked;
   }

   static bool coveredLater(const std::vector<DrawOp>& ops, const DrawOp& fill, const Point2I& point)
   {
      bool after = false;
      for (const DrawOp& op : ops)
      {
         if (&op == &fill)
         {
            after = true;
            continue;
         }
         if (!after)
            continue;
         if (op.kind == DrawOp::Outline &&
             (point.x == op.a.x || point.x == op.b.x || point.y == op.a.y || point.y == op.b.y))
            return true;
         if (op.kind == DrawOp::Line && std::min(op.a.x, op.b.x) <= point.x && point.x <= std::max(op.a.x, op.b.x) &&
             std::min(op.a.y, op.b.y) <= point.y && point.y <= std::max(op.a.y, op.b.y))
            return true;
      }
      return false;
   }

   WglDrawable mWindow = nullptr;
   WglContext mContext = nullptr;
   std::unique_ptr<FakeGuiHost> host;
   GuiControlProfile* profile = nullptr;
};
} // namespace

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
