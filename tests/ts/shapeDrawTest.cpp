// Shapes drawn by Mesa under a virtual X server, read back pixel by pixel: a textured quad, the
// additive and subtractive blends over a known background, and a billboard snapshot's colour and
// alpha recovered from its black and white reads.

#include "shapeFixtures.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "host/glContext.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "support/gameTreeSupport.h"
#include "support/xvfbDisplay.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

namespace
{
   constexpr int Width = 64, Height = 64;

   // Draws on a real GL context rather than the recording table, so the tests can check pixels.
   // SetUp builds the layers in order of need, and TearDown takes them down in reverse, with
   // checks for a SetUp that stopped early.
   class ShapeDrawTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         ZEMORA_REQUIRE_DISPLAY();
         // TearDown leaves the frame buffer allocated, so a second test in the same process would
         // find it already there.
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         registerBitmapResourceLoaders();
         registerShapeResourceLoader();
         OpenGL::shutdown();
         ASSERT_TRUE(OpenGL::init("opengl32", "glu32"));
         mWindow = Host::openProbeWindow(Width, Height);
         ASSERT_NE(mWindow, nullptr);
         WglPixelFormat request{};
         request.colorBits = 32;
         request.depthBits = 24;
         const int format = wglChoosePixelFormat(mWindow, &request);
         // A window needs its pixel format before wglCreateContext can make a context for it.
         ASSERT_TRUE(wglSetPixelFormat(mWindow, format, &request));
         mContext = wglCreateContext(mWindow);
         ASSERT_NE(mContext, nullptr);
         // The context must be current before the extension query and the texture manager, since
         // both work on the current context.
         ASSERT_TRUE(wglMakeCurrent(mWindow, mContext));
         OpenGL::initExtensions();
         Platform::setWindowSize(Width, Height);
         TextureManager::create();
         ResourceManager::addPath(dir.path().c_str());
      }
      void TearDown() override
      {
         // GoogleTest calls TearDown even after a fatal assertion in SetUp, so the texture manager
         // may not exist yet. It goes first, while the context that holds its textures is still
         // current.
         if (TextureManager::isCreated())
         {
            TextureManager::preDestroy();
            TextureManager::destroy();
         }
         if (mContext)
         {
            // The context is released from this thread before it is deleted.
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(mContext);
         }
         Host::closeProbeWindow(mWindow);
         OpenGL::shutdown();
         Platform::setWindowSize(0, 0);
         GameTreeTest::TearDown();
      }

      // Writes a 4 by 4 picture of a single colour, so the texel that a test pixel samples does
      // not matter.
      void writeImage(const std::string& name, std::array<U8, 4> rgba)
      {
         GBitmap bitmap(4, 4, false, RGBA);
         for (U32 i = 0; i < 16; i++)
            std::copy(rgba.begin(), rgba.end(), bitmap.getBits() + 4 * i);
         std::filesystem::create_directories((dir.path() / name).parent_path());
         FileStream file;
         ASSERT_TRUE(file.open((dir / name).c_str(), FileStream::Write));
         ASSERT_TRUE(bitmap.writePNG(file));
      }

      /// Draws detail 0 of a fixture, textured with a picture of one colour, over a background.
      std::array<U8, 4> drawQuad(const std::string& fixture, std::array<U8, 4> texture, F32 background)
      {
         writeImage("quad/tex.png", texture);
         dir.writeFile("quad/" + fixture, shapeFixtureBytes(fixture));
         // SetUp added this path before the test's files were written. It is added again now that
         // they exist, ahead of the lookup by name.
         ResourceManager::addPath(dir.path().c_str());
         Resource<TSShape> shape(("quad/" + fixture).c_str());
         // ASSERT_TRUE needs a function returning void, so a failed load is reported here and a
         // zero pixel is returned below.
         EXPECT_TRUE(shape);
         std::array<U8, 4> pixel{};
         if (!shape)
            return pixel;
         TSShapeInstance instance(shape, true);
         glViewport(0, 0, Width, Height);
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         // Four units across 64 pixels make 16 pixels per unit. The centre read at pixel 32 lies
         // just beside the origin, and the corner read at pixel 1 lies near -1.9, so the quad must
         // not reach that far.
         glOrtho(-2, 2, -2, 2, -10, 10);
         glMatrixMode(GL_MODELVIEW);
         glLoadIdentity();
         glClearColor(background, background, background, 1);
         glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
         instance.setCurrentDetail(0, 1.0f);
         instance.render(nullptr);
         glFinish();
         glReadPixels(Width / 2, Height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
         // Outside the quad the background stays.
         std::array<U8, 4> corner{};
         glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
         EXPECT_NEAR(corner[0], background * 255, 1);
         return pixel;
      }

      WglDrawable mWindow = nullptr;
      // Null until SetUp gets this far, which TearDown relies on.
      WglContext mContext = nullptr;
   };
}

TEST_F(ShapeDrawTest, TexturedQuadFillsItsPixelsWithTheTexture)
{
   // 255 and 0 convert exactly through every step, so this comparison needs no tolerance.
   const std::array<U8, 4> pixel = drawQuad("quad_plain.dts", {255, 0, 0, 255}, 0.0f);
   EXPECT_EQ(pixel[0], 255);
   EXPECT_EQ(pixel[1], 0);
   EXPECT_EQ(pixel[2], 0);
}

TEST_F(ShapeDrawTest, AdditiveAndSubtractiveMaterialsBlendWithTheBackground)
{
   // Additive: background + source: 64 + 128.
   std::array<U8, 4> pixel = drawQuad("quad_additive.dts", {128, 128, 128, 255}, 0.25f);
   // A background of 0.25 is stored as 63.75 rounded to 64. The sum of 192 stays below 255, so
   // clamping cannot hide a wrong blend.
   EXPECT_NEAR(pixel[0], 64 + 128, 2);
   // Subtractive: background times one minus the source: 64 * (1 - 128/255).
   pixel = drawQuad("quad_subtractive.dts", {128, 128, 128, 255}, 0.25f);
   // About 31.9. The tolerance covers rounding of the background and of the product.
   EXPECT_NEAR(pixel[0], 64.0 * (1.0 - 128.0 / 255.0), 2);
}

TEST_F(ShapeDrawTest, SnapshotRecoversColourAndAlpha)
{
   // Four different values, so swapped channels would show.
   writeImage("quad/tex.png", {200, 100, 50, 128});
   dir.writeFile("quad/upright.dts", shapeFixtureBytes("quad_upright.dts"));
   ResourceManager::addPath(dir.path().c_str());
   Resource<TSShape> shape("quad/upright.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, true);
   // Red as an example: 200 at alpha 128 reads about 100 over black and 227 over white. Alpha is
   // then 255 - (227 - 100) = 128, and the colour 100 * 255 / 128, about 199, within the tolerance
   // of 2. The unique_ptr takes ownership of the returned bitmap.
   std::unique_ptr<GBitmap> picture(instance.snapshot(16, 16, false, MatrixF(true), 0, 1.0f, true));
   ASSERT_NE(picture, nullptr);
   EXPECT_EQ(picture->getWidth(), 16u);
   const U8* centre = picture->getAddress(8, 8);
   EXPECT_NEAR(centre[0], 200, 2);
   EXPECT_NEAR(centre[1], 100, 2);
   EXPECT_NEAR(centre[2], 50, 2);
   EXPECT_NEAR(centre[3], 128, 2);
   // The quad's radius is 1.5 in a picture 3 wide: the corner is empty.
   const U8* corner = picture->getAddress(0, 0);
   EXPECT_EQ(corner[3], 0);

   // A window with no width gives no picture.
   Platform::setWindowSize(0, Height);
   // This comes last because it changes the window size that the snapshot above needed.
   EXPECT_EQ(instance.snapshot(16, 16, false, MatrixF(true), 0, 1.0f, true), nullptr);
}
