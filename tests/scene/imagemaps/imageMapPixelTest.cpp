// Image map page textures in a real OpenGL context (Mesa under a virtual X server): every frame's
// texels, with the one-texel edge ring and its corners, read back from the uploaded pages.
// ctest: PROCESSORS 2

#include "scene/imagemaps/imageMapTestDevice.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "sim/simSet.h"
#include "support/gameTreeSupport.h"
#include "support/glTestContext.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class ImageMapPixels : public GameTreeTest
{
};

TEST_F(ImageMapPixels, UploadedPagesHoldEveryFrameWithItsEdgeRing)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("no Python with Pillow");
   // The allocator may already be set up by another test in the same process, so it is initialised
   // only when it has no buffer.
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   registerBitmapResourceLoaders();
   std::string output;
   ASSERT_EQ(runCommand(pythonWithPillow() + " " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/imagemaps/imageMapSheets.py") + " " +
                           shellQuoted(dir.path().string()),
                        &output),
             0)
      << output;
   ResourceManager::addPath(dir.path().c_str());
   {
      // The inner block keeps the context alive until the textures have been destroyed at its end.
      GLTestContext context(64, 64);
      ASSERT_TRUE(context.ok()) << context.error();
      TextureManager::create();
      Video::installDevice(new ImageMapTestDevice);
      ASSERT_TRUE(Video::setDevice("ImageMapTestDevice", 640, 480, 32, false));
      // With a limit of 64 the 100 by 64 sheet cannot stay on one page, so the test covers
      // several. The limit must be set before the declaration that compiles the map, and it is put
      // back to 0 right after.
      Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 64);
      runScript("datablock z2dImageMapDatablock(PixelSheet) { imageName = \"cells100x64\"; cellWidth = 30; cellHeight = 20;"
                " cellStrideX = 23; cellStrideY = 21; };");
      Con::setIntVariable("$pref::Z2D::imageMapFixedMaxTextureSize", 0);
      auto* map = dynamic_cast<z2dImageMapDatablock*>(scriptObject("PixelSheet"));
      ASSERT_NE(map, nullptr);
      ASSERT_TRUE(map->getIsValid());
      ASSERT_GT(map->getPages().size(), 1u);
      std::unique_ptr<GBitmap> source(TextureManager::loadBitmapInstance("cells100x64"));
      ASSERT_TRUE(source);
      // The comparison below reads four bytes per texel from the source, so any other format would
      // make it meaningless.
      ASSERT_EQ(source->getFormat(), RGBA);

      for (size_t page = 0; page < map->getPages().size(); ++page)
      {
         const TextureHandle& texture = map->getPages()[page].texture;
         ASSERT_NE(texture.getGLName(), 0u);
         const U32 width = texture.getWidth(), height = texture.getHeight();
         // Four bytes per texel make each row a multiple of four, so OpenGL's default row
         // alignment adds no gaps to the data read back.
         std::vector<U8> texels(size_t(width) * height * 4);
         glBindTexture(GL_TEXTURE_2D, texture.getGLName());
         glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
         for (const cFrameOut& frame : map->getFrames())
         {
            if (frame.page != S32(page))
               continue;
            // Both loops run one texel past the frame on each side, which takes in the ring and
            // its corners.
            for (S32 dy = -1; dy <= frame.pageHeight; ++dy)
               for (S32 dx = -1; dx <= frame.pageWidth; ++dx)
               {
                  // Clamping makes the ring repeat the nearest edge texel: (-1, -1) is compared
                  // with the source texel at (0, 0) of the frame.
                  const S32 cx = std::clamp(dx, 0, frame.srcWidth - 1), cy = std::clamp(dy, 0, frame.srcHeight - 1);
                  const U8* want = source->getAddress(frame.srcX + cx, frame.srcY + cy);
                  const U8* got = &texels[(size_t(frame.pageY + dy) * width + size_t(frame.pageX + dx)) * 4];
                  ASSERT_TRUE(std::equal(want, want + 4, got))
                     << "frame " << frame.frameIndex << " texel (" << dx << "," << dy << ") on page " << page;
               }
         }
      }
      // The image map goes first while the texture manager it uses still exists, and the manager
      // is shut down before the context closes.
      scriptObject("PixelSheet")->deleteObject();
      TextureManager::preDestroy();
      TextureManager::destroy();
      Video::resetForTests();
   }
}
