// The drawing primitives against Mesa's software renderer under a virtual X server: the pixels
// each one lights, read back from the back buffer. The recording-table tests say what is asked
// of OpenGL; these say that what is asked lands on the intended pixels.

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/dynamicTexture.h"
#include "dgl/fontTestSupport.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "platform/platformFont.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glTestContext.h"
#include "support/requiredTool.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
   constexpr uint32_t Black = 0x000000ff, Red = 0xff0000ff, Green = 0x00ff00ff, Blue = 0x0000ffff,
                      White = 0xffffffff, Yellow = 0xffff00ff;
   const ColorI RedI(255, 0, 0), GreenI(0, 255, 0), BlueI(0, 0, 255), WhiteI(255, 255, 255), YellowI(255, 255, 0);

   std::string hex(uint32_t color)
   {
      char text[16];
      std::snprintf(text, sizeof(text), "%08x", color);
      return text;
   }

   /// A bitmap of one format filled by a function of the pixel position.
   template <class ColorAt>
   GBitmap* paintedBitmap(U32 width, U32 height, ColorAt colorAt)
   {
      GBitmap* bitmap = new GBitmap(width, height, false, RGBA);
      for (U32 y = 0; y < height; y++)
         for (U32 x = 0; x < width; x++)
         {
            const ColorI color = colorAt(x, y);
            U8* pixel = bitmap->getAddress(S32(x), S32(y));
            pixel[0] = color.red, pixel[1] = color.green, pixel[2] = color.blue, pixel[3] = color.alpha;
         }
      return bitmap;
   }

   /// An 8 x 8 picture of four colours: red top-left, green top-right, blue bottom-left, white
   /// bottom-right, so every flip and turn shows.
   GBitmap* quadrantBitmap()
   {
      return paintedBitmap(8, 8, [](U32 x, U32 y) { return y < 4 ? (x < 4 ? RedI : GreenI) : (x < 4 ? BlueI : WhiteI); });
   }

   class DglPixelTest : public GameTreeTest
   {
   protected:
      static constexpr int Width = 640, Height = 480;

      void SetUp() override
      {
         GameTreeTest::SetUp();
         ZEMORA_REQUIRE_DISPLAY();
         startConsoleForTests();
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         registerBitmapResourceLoaders();
         context.reset(new GLTestContext(Width, Height));
         ASSERT_TRUE(context->ok()) << context->error();
         TextureManager::create();
         Platform::setWindowSize(Width, Height);
         dglClearBitmapTint();
         dglSetTextBaseColor(ColorF(1, 1, 1, 1));
         clear();
      }
      void TearDown() override
      {
         if (TextureManager::isCreated())
         {
            TextureManager::preDestroy();
            TextureManager::destroy();
         }
         context.reset();
         dglClearBitmapTint();
         GameTreeTest::TearDown();
      }

      /// The whole window black, and the clip rectangle over all of it.
      void clear()
      {
         dglSetClipRect(RectI(0, 0, Width, Height));
         glClearColor(0, 0, 0, 1);
         glClear(GL_COLOR_BUFFER_BIT);
      }

      uint32_t pixel(int x, int y) const { return context->pixel(x, y) | 0xff; }

      struct Expected
      {
         int x, y;
         uint32_t color;
      };
      void expectPixels(const std::vector<Expected>& expected) const
      {
         for (const Expected& e : expected)
            EXPECT_EQ(hex(pixel(e.x, e.y)), hex(e.color)) << "at (" << e.x << ", " << e.y << ")";
      }

      std::unique_ptr<GLTestContext> context;
   };
}

TEST_F(DglPixelTest, ClipRectMapsWindowPointsOntoItsViewport)
{
   dglSetClipRect(RectI(10, 20, 100, 50));
   GLint viewport[4];
   glGetIntegerv(GL_VIEWPORT, viewport);
   EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, Height - 70, 100, 50}));

   // A fill over the whole window lights the clip rectangle only.
   dglFillRect(RectI(0, 0, Width, Height), RedI);
   expectPixels({{10, 20, Red}, {109, 20, Red}, {10, 69, Red}, {109, 69, Red},
                 {9, 20, Black}, {10, 19, Black}, {110, 69, Black}, {109, 70, Black}});

   // A single pixel at the rectangle's corner is the viewport's top-left pixel.
   clear();
   dglSetClipRect(RectI(10, 20, 100, 50));
   dglFillRect(RectI(10, 20, 1, 1), GreenI);
   expectPixels({{10, 20, Green}, {11, 20, Black}, {10, 21, Black}, {9, 19, Black}});
}

TEST_F(DglPixelTest, OutlinesFillsAndLinesEndOnTheirPixels)
{
   dglDrawRect(RectI(20, 20, 10, 10), GreenI);
   dglFillRect(RectI(40, 20, 10, 10), BlueI);
   dglDrawLine(60, 20, 69, 20, WhiteI);
   dglDrawLine(Point2I(80, 20), Point2I(80, 29), YellowI);
   expectPixels({
      // The outline covers pixels 20..29 on each side, and leaves the inside alone.
      {20, 20, Green}, {29, 20, Green}, {20, 29, Green}, {29, 29, Green}, {25, 20, Green}, {20, 25, Green},
      {29, 25, Green}, {25, 29, Green}, {25, 25, Black}, {30, 20, Black}, {20, 30, Black}, {19, 20, Black},
      // The fill covers 40..49 by 20..29 and nothing past it.
      {40, 20, Blue}, {49, 29, Blue}, {45, 25, Blue}, {50, 25, Black}, {45, 30, Black}, {39, 25, Black},
      {45, 19, Black},
      // Lines run along pixel centres: one row (or column) wide, from their first pixel.
      {60, 20, White}, {65, 20, White}, {68, 20, White}, {65, 19, Black}, {65, 21, Black}, {59, 20, Black},
      {70, 20, Black},
      {80, 20, Yellow}, {80, 25, Yellow}, {79, 25, Black}, {81, 25, Black}, {80, 19, Black}, {80, 30, Black},
   });
   // A translucent outline lights each pixel once: its corners are no darker than its sides.
   dglDrawRect(RectI(100, 20, 10, 10), ColorI(255, 0, 0, 128));
   const uint32_t side = pixel(105, 20);
   EXPECT_EQ(side >> 24, 128u);
   expectPixels({{100, 20, side}, {109, 20, side}, {109, 29, side}, {100, 29, side}, {100, 25, side},
                 {109, 25, side}, {105, 29, side}, {105, 25, Black}});
   // Lines and rectangles leave blending on and texturing off.
   EXPECT_TRUE(glIsEnabled(GL_BLEND));
   EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(DglPixelTest, ABitmapInItsPaddedTextureDrawsAtItsOwnSize)
{
   // 100 x 50: red, with a green last column and a yellow last row. The texture is 128 x 64, its
   // padding repeating the last column and row; none of the padding may show.
   GBitmap* bitmap = paintedBitmap(100, 50, [](U32 x, U32 y) { return y == 49 ? YellowI : x == 99 ? GreenI : RedI; });
   TextureHandle texture(nullptr, bitmap, KeepBitmapTexture, true);
   ASSERT_EQ(texture.getWidth(), 128u);
   ASSERT_EQ(texture.getHeight(), 64u);
   dglDrawBitmap(texture, Point2I(10, 10));
   expectPixels({{10, 10, Red}, {108, 10, Red}, {109, 10, Green}, {109, 58, Green}, {10, 59, Yellow},
                 {108, 59, Yellow}, {110, 10, Black}, {10, 60, Black}, {9, 10, Black}, {10, 9, Black}});
   // Bitmaps leave blending and texturing off.
   EXPECT_FALSE(glIsEnabled(GL_BLEND));
   EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(DglPixelTest, FlipsMirrorAndTurnAndRotationTurnsAboutTheCentre)
{
   TextureHandle texture(nullptr, quadrantBitmap(), KeepBitmapTexture, true);
   texture.setFilterNearest();
   struct Case
   {
      const char* name;
      U32 flip;
      F32 rotation;
      uint32_t topLeft, topRight, bottomLeft, bottomRight;
   } cases[] = {
      {"no flip", FlipNone, 0, Red, Green, Blue, White},
      {"flip 1 mirrors", FlipX, 0, Green, Red, White, Blue},
      {"flip 2 turns upside down", FlipY, 0, Blue, White, Red, Green},
      {"flip 3 turns half round", FlipXY, 0, White, Blue, Green, Red},
      {"a quarter turn clockwise", FlipNone, 90, Blue, Red, White, Green},
   };
   int x = 20;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // Drawn four times larger, so each quadrant is 16 x 16 pixels.
      dglDrawBitmapStretched(texture, RectI(x, 100, 32, 32), c.flip, c.rotation);
      expectPixels({{x + 8, 108, c.topLeft}, {x + 24, 108, c.topRight}, {x + 8, 124, c.bottomLeft},
                    {x + 24, 124, c.bottomRight}, {x + 32, 116, Black}, {x - 1, 116, Black}});
      x += 50;
   }
}

TEST_F(DglPixelTest, BlendColorDrawsTheTextureShapeInTheTint)
{
   // Opaque red on the left, transparent on the right. Modulated by a blue tint red turns black;
   // with blendColor the texture environment blends towards the tint: the shape comes out blue.
   GBitmap* bitmap = paintedBitmap(8, 8, [](U32 x, U32) { return x < 4 ? ColorI(255, 0, 0, 255) : ColorI(255, 0, 0, 0); });
   TextureHandle texture(nullptr, bitmap, KeepBitmapTexture, true);
   texture.setFilterNearest();
   dglSetBitmapTint(ColorF(0, 0, 1, 1));
   dglDrawBitmapStretched(texture, RectI(20, 20, 32, 32), FlipNone, 0, true);
   dglDrawBitmapStretched(texture, RectI(80, 20, 32, 32), FlipNone, 0, false);
   expectPixels({{28, 36, Blue}, {44, 36, Black}, {88, 36, Black}});
   // The environment colour goes back to nothing afterwards.
   GLfloat environment[4] = {1, 1, 1, 1};
   glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environment);
   EXPECT_EQ(std::vector<GLfloat>(environment, environment + 4), (std::vector<GLfloat>{0, 0, 0, 0}));
}

TEST_F(DglPixelTest, TextRunDrawsInTwoTableColours)
{
   // The fixed font fills each glyph's 10 x 12 box with coverage = its code unit's low byte:
   // U+00FF and U+01FF are fully covered.
   std::unique_ptr<GFont> font(makeFixedFont());
   const ColorI table[10] = {RedI, GreenI};
   const S32 advance = dglDrawText(font.get(), Point2I(20, 100), "\x01\xc3\xbf\x02\xc7\xbf", table, 1);
   EXPECT_EQ(advance, 22);
   // Glyph boxes: x origin 1, top at baseline 16 - y origin 12 = 4 below the origin.
   expectPixels({{21, 104, Red}, {30, 115, Red}, {25, 110, Red}, {32, 104, Green}, {41, 115, Green},
                 {36, 110, Green}, {31, 110, Black}, {20, 110, Black}, {42, 110, Black}, {25, 103, Black},
                 {25, 116, Black}});
   EXPECT_FALSE(glIsEnabled(GL_BLEND));
   EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
   // The colour the run ended in stays.
   ColorI tint;
   dglGetBitmapTint(tint);
   EXPECT_EQ(tint, GreenI);
}

TEST_F(DglPixelTest, TextFromASystemFaceStaysInsideItsAdvanceAndLineHeight)
{
   PlatformFont* platformFont = createPlatformFont("DejaVu Sans", 24, 0);
   if (!platformFont)
      ZEMORA_MISSING_TOOL("DejaVu Sans is not installed");
   std::unique_ptr<GFont> font(GFont::makeFont(platformFont, "DejaVu Sans", 24, 0));
   const Point2I origin(100, 200);
   const S32 advance = dglDrawText(font.get(), origin, "HHHH");
   ASSERT_GT(advance, 40);
   // Every lit pixel lies in the box of the advance and the font's height; the box is well lit.
   const int left = origin.x - 4, top = origin.y - 4, width = advance + 8, height = S32(font->getHeight()) + 8;
   const std::vector<uint8_t> pixels = context->readBack(left, top, width, height);
   int lit = 0, outside = 0;
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
         if (pixels[(size_t(y) * width + x) * 4] > 128)
         {
            lit++;
            const int wx = left + x, wy = top + y;
            if (wx < origin.x || wx >= origin.x + advance || wy < origin.y || wy >= origin.y + S32(font->getHeight()))
               outside++;
         }
   EXPECT_GT(lit, 4 * 30);
   EXPECT_EQ(outside, 0);
   // Capitals stand on the baseline: the lowest lit row is the one just above it.
   int lowest = -1;
   for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
         if (pixels[(size_t(y) * width + x) * 4] > 128)
            lowest = top + y;
   EXPECT_NEAR(lowest, origin.y + S32(font->getBaseline()) - 1, 1);
}

TEST_F(DglPixelTest, ABackBufferCopyRedrawsElsewhere)
{
   TextureHandle pattern(nullptr, quadrantBitmap(), KeepBitmapTexture, true);
   pattern.setFilterNearest();
   dglDrawBitmapStretched(pattern, RectI(200, 100, 40, 20));
   DynamicTexture grab;
   grab.update(RectI(200, 100, 40, 20));
   grab.copyBackBuffer();
   EXPECT_EQ(grab.getTextureWidth(), 40u);
   clear();

   // The copy's rows run bottom-up, as OpenGL reads them: drawn flipped it is the picture again.
   TextureHandle copy = grab.getTextureHandle();
   ASSERT_EQ(copy.getBitmapWidth(), 40u);
   dglDrawBitmap(copy, Point2I(300, 300), FlipY);
   expectPixels({{305, 305, Red}, {335, 305, Green}, {305, 315, Blue}, {335, 315, White}, {340, 310, Black},
                 {305, 320, Black}, {210, 110, Black}});
}

namespace
{
   /// An uncompressed 8-bit BMP file: header, 256-entry palette, bottom-up rows padded to 4 bytes.
   std::string bmp8(U32 width, U32 height, const std::vector<ColorI>& palette, const std::vector<U8>& indices)
   {
      std::string out;
      auto u16 = [&](U32 v) { out += char(v & 0xff), out += char((v >> 8) & 0xff); };
      auto u32 = [&](U32 v) { u16(v & 0xffff), u16(v >> 16); };
      const U32 rowBytes = (width + 3) & ~3u;
      const U32 dataOffset = 54 + 256 * 4;
      out += "BM";
      u32(dataOffset + rowBytes * height), u32(0), u32(dataOffset);
      u32(40), u32(width), u32(height), u16(1), u16(8), u32(0), u32(rowBytes * height), u32(0), u32(0);
      u32(256), u32(0);
      for (U32 i = 0; i < 256; i++)
      {
         const ColorI c = i < palette.size() ? palette[i] : ColorI(0, 0, 0);
         out += char(c.blue), out += char(c.green), out += char(c.red), out += char(0);
      }
      for (U32 row = height; row-- > 0;)
      {
         for (U32 x = 0; x < width; x++)
            out += char(indices[row * width + x]);
         out.append(rowBytes - width, '\0');
      }
      return out;
   }
}

TEST_F(DglPixelTest, TexturesFromFilesDrawAtTheirSizeAndInTheirPaletteColours)
{
   // A 300 x 200 PNG (texture 512 x 256): blue with a white last column and row.
   std::unique_ptr<GBitmap> wide(
      paintedBitmap(300, 200, [](U32 x, U32 y) { return x == 299 || y == 199 ? WhiteI : BlueI; }));
   {
      dir.writeFile("wide.png", "");
      FileStream stream;
      ASSERT_TRUE(stream.open((dir / "wide.png").c_str(), FileStream::Write));
      ASSERT_TRUE(wide->writePNG(stream));
   }
   // An 8-bit BMP: indices 0..3 in four columns, each a palette colour nowhere near grey.
   const std::vector<ColorI> palette = {RedI, GreenI, BlueI, YellowI};
   std::vector<U8> indices(8 * 4);
   for (U32 i = 0; i < indices.size(); i++)
      indices[i] = U8((i % 8) / 2);
   dir.writeFile("swatch.bmp", bmp8(8, 4, palette, indices));
   ResourceManager::addPath(dir.path().c_str());

   TextureHandle wideTexture("wide", PlainTexture, true);
   ASSERT_FALSE(wideTexture.isNull());
   EXPECT_EQ(wideTexture.getWidth(), 512u);
   dglDrawBitmap(wideTexture, Point2I(10, 10));
   expectPixels({{10, 10, Blue}, {308, 10, Blue}, {309, 10, White}, {10, 209, White}, {308, 208, Blue},
                 {310, 100, Black}, {100, 210, Black}});

   TextureHandle swatch("swatch", PlainTexture, true);
   ASSERT_FALSE(swatch.isNull());
   swatch.setFilterNearest();
   dglDrawBitmapStretched(swatch, RectI(400, 10, 32, 16));
   expectPixels({{403, 12, Red}, {411, 12, Green}, {419, 12, Blue}, {427, 12, Yellow}, {427, 25, Yellow},
                 {432, 12, Black}});
}

TEST_F(DglPixelTest, BitmapsAtTheirOwnSizeShowTheSamePixelsBatchedAndImmediate)
{
   // Noise, so that any other filtering or a texel off by one shows; 37 x 23 sits in a padded
   // 64 x 32 texture. Batched, a bitmap copied one to one samples nearest; stretched, turned or
   // tinted with the blend colour it must still read exactly what the immediate path reads.
   U32 seed = 7;
   auto noise = [&seed](U32, U32) {
      seed = seed * 1664525u + 1013904223u;
      return ColorI(U8(seed >> 24), U8(seed >> 16), U8(seed >> 8), U8(seed >> 4 | 0x40));
   };
   TextureHandle texture(nullptr, paintedBitmap(37, 23, noise), KeepBitmapTexture, true);
   ASSERT_EQ(texture.getWidth(), 64u);
   auto drawFrame = [&] {
      clear();
      dglSetClipRect(RectI(13, 7, 600, 420));
      for (int i = 0; i < 60; ++i)
      {
         const Point2I at(i * 53 % 560, i * 31 % 380);
         dglSetBitmapTint(ColorF(F32(i % 4) / 3.0f, 1.0f, F32(i % 5) / 4.0f, i % 3 ? 1.0f : 0.5f));
         if (i % 10 == 7)
            dglDrawBitmapStretched(texture, RectI(at, Point2I(50, 30)));
         else if (i % 10 == 8)
            dglDrawBitmapStretched(texture, RectI(at, Point2I(37, 23)), FlipNone, 30.0f);
         else if (i % 10 == 9)
            dglDrawBitmapStretched(texture, RectI(at, Point2I(37, 23)), FlipNone, 0.0f, true);
         else if (i % 2)
            dglDrawBitmapRegion(texture, at, RectI(3, 2, 20, 15), U32(i % 4));
         else
            dglDrawBitmap(texture, at, U32(i % 4));
      }
      dglClearBitmapTint();
      dglFlush();
      return context->readBack(0, 0, Width, Height);
   };
   dglSetBatching(true);
   const std::vector<uint8_t> batched = drawFrame();
   // The texture is handed back with the linear filter it was made with.
   GLint minFilter = 0, magFilter = 0;
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
   glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
   glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
   EXPECT_EQ(minFilter, GL_LINEAR);
   EXPECT_EQ(magFilter, GL_LINEAR);
   dglSetBatching(false);
   const std::vector<uint8_t> immediate = drawFrame();
   dglSetBatching(true);
   ASSERT_EQ(batched.size(), immediate.size());
   size_t differing = 0;
   for (size_t i = 0; i < batched.size(); ++i)
      differing += batched[i] != immediate[i];
   EXPECT_EQ(differing, 0u);
   size_t lit = 0;
   for (size_t i = 0; i < batched.size(); i += 4)
      lit += batched[i] | batched[i + 1] | batched[i + 2] ? 1 : 0;
   EXPECT_GT(lit, size_t(60 * 300));
}
