// The batcher draws some runs more cheaply than it was asked to (an alpha-blended run without the
// alpha test that drops only clear fragments, texels under opaque white replacing the colour rather
// than modulated by it, bitmaps and text in one colour without their colour array, a window-wide
// opaque fill as a clear), and only where that gives the same pixels. Against Mesa's software renderer under a virtual X server, each case is drawn batched and
// immediately, and the two back buffers must match; the states the shortcuts touch (the alpha
// test, the texture environment, the clear colour) are handed back as they were found.
// ctest: PROCESSORS 2

#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "platform/platformWindow.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glTestContext.h"
#include "support/xvfbDisplay.h"
#include "fontTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
   class DglBatchShortcutsPixelTest : public GameTreeTest
   {
   protected:
      static constexpr int Width = 160, Height = 120;

      void SetUp() override
      {
         GameTreeTest::SetUp();
         ZEMORA_REQUIRE_DISPLAY();
         startConsoleForTests();
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         context.reset(new GLTestContext(Width, Height));
         ASSERT_TRUE(context->ok()) << context->error();
         TextureManager::create();
         Platform::setWindowSize(Width, Height);
      }
      void TearDown() override
      {
         if (TextureManager::isCreated())
         {
            TextureManager::preDestroy();
            TextureManager::destroy();
         }
         context.reset();
         dglSetBatching(true);
         GameTreeTest::TearDown();
      }

      /// The frame drawn once batched and once immediately, from the same cleared start; each
      /// differing byte counts. `after` runs batched, once the queue has been handed over.
      size_t differingBytes(const std::function<void()>& draw, const std::function<void()>& after = {})
      {
         auto frame = [&](bool batched) {
            dglSetBatching(batched);
            dglSetClipRect(RectI(0, 0, Width, Height));
            glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            draw();
            dglFlush();
            if (batched && after)
               after();
            std::vector<uint8_t> pixels = context->readBack(0, 0, Width, Height);
            resetStates();
            return pixels;
         };
         const std::vector<uint8_t> batched = frame(true);
         const std::vector<uint8_t> immediate = frame(false);
         dglSetBatching(true);
         size_t differing = 0;
         for (size_t i = 0; i < batched.size(); ++i)
            differing += batched[i] != immediate[i];
         return differing;
      }

      /// What the cases change, back to OpenGL's defaults.
      static void resetStates()
      {
         glDisable(GL_ALPHA_TEST);
         glAlphaFunc(GL_ALWAYS, 0.0f);
         glDisable(GL_DEPTH_TEST);
         glDepthFunc(GL_LESS);
         glDepthMask(GL_TRUE);
         glDisable(GL_LIGHTING);
         glDisable(GL_BLEND);
      }

      std::unique_ptr<GLTestContext> context;
   };

   /// 16 x 16 texels: an opaque cross on clear texels that still carry a bright colour, so any
   /// clear texel that reaches a pixel shows.
   GBitmap* crossOnClearBitmap()
   {
      GBitmap* bitmap = new GBitmap(16, 16, false, RGBA);
      for (S32 y = 0; y < 16; ++y)
         for (S32 x = 0; x < 16; ++x)
         {
            const bool cross = (x >= 6 && x < 10) || (y >= 6 && y < 10);
            U8* texel = bitmap->getAddress(x, y);
            texel[0] = cross ? 20 : 250, texel[1] = cross ? 200 : 40, texel[2] = cross ? 60 : 220;
            texel[3] = cross ? 180 : 0;
         }
      return bitmap;
   }
}

TEST_F(DglBatchShortcutsPixelTest, TexturedQuadsUnderTheAlphaTestShowTheSamePixelsBatched)
{
   TextureHandle texture(nullptr, crossOnClearBitmap(), KeepBitmapTexture, true);
   texture.setFilterNearest();
   struct Case
   {
      const char* name;
      bool blend;
      U32 source, destination;
      /// The depth test with writes on: a dropped fragment must write no depth either.
      bool depthWrites;
      /// Lighting on: the texels are modulated by the light's colour, not the white one.
      bool lit;
      ColorF color;
   };
   const ColorF white(1.0f, 1.0f, 1.0f, 1.0f);
   const Case cases[] = {
      {"alpha blending", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, false, white},
      {"alpha blending, depth written", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, false, white},
      {"premultiplied", true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, false, false, white},
      {"additive", true, GL_SRC_ALPHA, GL_ONE, false, false, white},
      {"no blending", false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, false, white},
      {"lit", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, true, white},
      {"tinted", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, false, ColorF(0.5f, 1.0f, 0.25f, 0.75f)},
   };
   for (const Case& c : cases)
   {
      auto draw = [&] {
         glEnable(GL_ALPHA_TEST);
         glAlphaFunc(GL_GREATER, 0.0f);
         if (c.lit)
            glEnable(GL_LIGHTING);
         if (c.depthWrites)
         {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDepthMask(GL_TRUE);
         }
         DglQuadBlend blend;
         blend.enabled = c.blend;
         blend.sourceFactor = c.source;
         blend.destinationFactor = c.destination;
         blend.color = c.color;
         const Point2F coordinates[4] = {Point2F(0, 0), Point2F(1, 0), Point2F(1, 1), Point2F(0, 1)};
         // Overlapping quads at one depth: where an earlier one wrote depth, a later one fails.
         for (S32 i = 0; i < 6; ++i)
         {
            const F32 x = F32(10 + i * 17), y = F32(8 + i * 11);
            const Point2F corners[4] = {Point2F(x, y), Point2F(x + 48, y), Point2F(x + 48, y + 48), Point2F(x, y + 48)};
            dglDrawTexturedQuad(texture.getGLName(), corners, coordinates, blend);
         }
      };
      bool alphaTestHandedBack = false;
      GLint environment = 0;
      auto handedBack = [&] {
         alphaTestHandedBack = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
         glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
      };
      EXPECT_EQ(differingBytes(draw, handedBack), 0u) << c.name;
      EXPECT_TRUE(alphaTestHandedBack) << c.name;
      EXPECT_EQ(environment, GLint(GL_MODULATE)) << c.name;
   }
}

TEST_F(DglBatchShortcutsPixelTest, OpaqueFillsShowTheSamePixelsBatchedWhereverTheyAreCleared)
{
   struct Case
   {
      const char* name;
      RectI fill;
      ColorI color;
      RectI clip;
      std::function<void()> state;
   };
   const RectI window(0, 0, Width, Height);
   const std::function<void()> none = [] {};
   const Case cases[] = {
      {"the whole window", window, ColorI(200, 30, 90, 255), window, none},
      {"past the window's edges", RectI(-20, -10, Width + 50, Height + 40), ColorI(17, 250, 3, 255), window, none},
      {"translucent", window, ColorI(200, 30, 90, 120), window, none},
      {"part of the window", RectI(0, 0, Width, Height - 1), ColorI(200, 30, 90, 255), window, none},
      {"cut by a smaller clip", window, ColorI(9, 80, 160, 255), RectI(10, 20, 100, 60), none},
      {"lit", window, ColorI(200, 30, 90, 255), window, [] { glEnable(GL_LIGHTING); }},
      {"dropped by the alpha test", window, ColorI(200, 30, 90, 255), window,
       [] {
          glEnable(GL_ALPHA_TEST);
          glAlphaFunc(GL_LESS, 0.5f);
       }},
      {"kept by the alpha test", window, ColorI(200, 30, 90, 255), window,
       [] {
          glEnable(GL_ALPHA_TEST);
          glAlphaFunc(GL_GREATER, 0.0f);
       }},
      {"dropped by the depth test", window, ColorI(200, 30, 90, 255), window,
       [] {
          glEnable(GL_DEPTH_TEST);
          glDepthFunc(GL_NEVER);
       }},
   };
   for (const Case& c : cases)
   {
      auto draw = [&] {
         c.state();
         // Something under the fill, so that a fill that should not cover it shows.
         dglFillRect(RectI(30, 30, 40, 40), ColorI(255, 255, 0, 255));
         dglFlush();
         dglSetClipRect(c.clip);
         dglFillRect(c.fill, c.color);
      };
      GLfloat clearColor[4] = {0, 0, 0, 0};
      EXPECT_EQ(differingBytes(draw, [&] { glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor); }), 0u) << c.name;
      EXPECT_FLOAT_EQ(clearColor[0], 0.1f) << c.name << ": the clear colour is left as it was";
      EXPECT_FLOAT_EQ(clearColor[2], 0.3f) << c.name;
   }
}

TEST_F(DglBatchShortcutsPixelTest, BitmapsAndTextInOneColourShowTheSamePixelsBatched)
{
   // A run whose corners all have one colour draws without its colour array, and in opaque white
   // with the texels replacing the colour: both an RGBA bitmap and a glyph sheet of coverage alone
   // (whose colour is the fragment's) must come out as immediate drawing makes them, and a run of
   // several colours must keep each. The fixed font's glyphs cover by their code unit: partly.
   TextureHandle texture(nullptr, crossOnClearBitmap(), KeepBitmapTexture, true);
   std::unique_ptr<GFont> font(makeFixedFont());
   const ColorI table[2] = {ColorI(255, 255, 255, 255), ColorI(30, 200, 90, 160)};
   struct Case
   {
      const char* name;
      ColorF tint;
      const char* text;
      std::function<void()> state;
   };
   const ColorF white(1.0f, 1.0f, 1.0f, 1.0f);
   const std::function<void()> none = [] {};
   const Case cases[] = {
      {"white", white, "Zemora draws", none},
      {"white with lighting on", white, "Zemora draws", [] { glEnable(GL_LIGHTING); }},
      {"translucent white", ColorF(1.0f, 1.0f, 1.0f, 0.5f), "Zemora draws", none},
      {"tinted", ColorF(0.5f, 1.0f, 0.25f, 1.0f), "Zemora draws", none},
      {"grey, translucent", ColorF(0.3f, 0.3f, 0.3f, 0.7f), "Zemora draws", none},
      {"white, then a colour code", white, "Zemora\x02 draws", none},
      {"a colour code, then white", ColorF(0.2f, 0.4f, 1.0f, 1.0f), "Zemora\x01 draws", none},
   };
   for (const Case& c : cases)
   {
      auto draw = [&] {
         c.state();
         dglSetBitmapTint(c.tint);
         for (S32 i = 0; i < 5; ++i)
            dglDrawBitmap(texture, Point2I(6 + i * 23, 4 + i * 11));
         dglDrawBitmapStretched(texture, RectI(110, 50, 40, 30));
         dglDrawText(font.get(), Point2I(4, 70), c.text, table, 1);
         dglDrawText(font.get(), Point2I(20, 90), "the second line", table, 1);
         dglClearBitmapTint();
      };
      bool colorArrayHandedBack = true;
      GLint environment = 0;
      auto handedBack = [&] {
         colorArrayHandedBack = glIsEnabled(GL_COLOR_ARRAY) == GL_TRUE;
         glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
      };
      EXPECT_EQ(differingBytes(draw, handedBack), 0u) << c.name;
      EXPECT_FALSE(colorArrayHandedBack) << c.name;
      EXPECT_EQ(environment, GLint(GL_MODULATE)) << c.name;
   }
}
