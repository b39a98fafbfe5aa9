// DynamicTexture on the recording GL table: texture sizes and extents as the grab rectangle
// changes, the copy from the back buffer, the chained copy, and surviving a texture flush.

#include "dgl/dynamicTexture.h"
#include "dgl/recordingDrawTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
   // Drives a DynamicTexture through grab rectangles, back buffer copies and a texture flush, and
   // checks the results on handles, extents and the recorded GL calls. Each test starts from a
   // texture with a null handle, and update() is what gives it a texture object.
   typedef RecordingDrawTest DynamicTextureTest;
}

TEST_F(DynamicTextureTest, GrabRectangleDecidesTheTexture)
{
   DynamicTexture texture;
   EXPECT_TRUE(texture.getTextureHandle().isNull());

   texture.update(RectI(10, 20, 300, 200));
   TextureHandle first = texture.getTextureHandle();
   ASSERT_FALSE(first.isNull());
   EXPECT_EQ(first.getObject()->type, KeepBitmapTexture);
   EXPECT_TRUE(first.getObject()->clamp);
   EXPECT_EQ(first.getWidth(), 512u);
   EXPECT_EQ(first.getHeight(), 256u);
   // The extents are the used share of the power-of-two texture: 300 of 512 across and 200 of 256
   // down.
   EXPECT_FLOAT_EQ(texture.getUExtent(), 300.0f / 512.0f);
   EXPECT_FLOAT_EQ(texture.getVExtent(), 200.0f / 256.0f);
   // GL counts rows from the bottom, so the grab's y is the screen height less the rectangle's
   // bottom edge: 480 - 20 - 200 = 260.
   EXPECT_EQ(texture.getGrabPosition(), Point2I(10, 480 - 20 - 200));

   // 100 x 100 fits the 512 x 256 texture, so the object stays and only its bitmap size shrinks.
   texture.update(RectI(0, 0, 100, 100));
   EXPECT_EQ(texture.getTextureHandle().getObject(), first.getObject());
   EXPECT_EQ(first.getBitmapWidth(), 100u);
   EXPECT_EQ(first.getBitmapHeight(), 100u);

   // A width of 600 exceeds 512, so a new object of the next power of two, 1024, replaces the old
   // one.
   texture.update(RectI(0, 0, 600, 200));
   EXPECT_NE(texture.getTextureHandle().getObject(), first.getObject());
   EXPECT_EQ(texture.getTextureHandle().getWidth(), 1024u);

   gl->clear();
   texture.copyBackBuffer();
   EXPECT_EQ(gl->names(), (std::vector<std::string>{"glReadBuffer", "glBindTexture", "glCopyTexSubImage2D"}));
   EXPECT_EQ(gl->callsNamed("glReadBuffer")[0].arg(0), GL_BACK);
   const GLCall copy = gl->callsNamed("glCopyTexSubImage2D")[0];
   // The copy starts at texel 0, 0 and reads from x 0, y 480 - 0 - 200 = 280, covering the 600 x
   // 200 grab and not the whole texture.
   EXPECT_EQ(copy.args, (std::vector<std::string>{std::to_string(GL_TEXTURE_2D), "0", "0", "0", "0", "280", "600", "200"}));
}

TEST_F(DynamicTextureTest, ChainedCopyFollowsEveryUpdate)
{
   DynamicTexture texture;
   texture.setChained(new DynamicTexture);
   texture.update(RectI(5, 5, 64, 32));
   ASSERT_FALSE(texture.getChained()->getTextureHandle().isNull());
   EXPECT_EQ(texture.getChained()->getGrabExtent(), Point2I(64, 32));
   // The extent is unchanged here, so this shows that a move alone also reaches the chained
   // texture.
   texture.update(RectI(7, 5, 64, 32));
   EXPECT_EQ(texture.getChained()->getGrabPosition().x, 7);
}

TEST_F(DynamicTextureTest, FlushLeavesAnEmptyTextureOfTheStoredSize)
{
   DynamicTexture texture;
   texture.update(RectI(0, 0, 300, 200));
   TextureManager::releaseGLTextures();
   EXPECT_TRUE(texture.getTextureHandle().isNull());
   TextureManager::resurrect();
   // The handle is fetched again with no update() in between, so the size must come from what the
   // texture kept: bitmap width 300, texture height 256.
   TextureHandle after = texture.getTextureHandle();
   ASSERT_FALSE(after.isNull());
   EXPECT_NE(after.getGLName(), 0u);
   EXPECT_EQ(after.getBitmapWidth(), 300u);
   EXPECT_EQ(after.getHeight(), 256u);
}
