// The video control on Mesa under a virtual X server: while a flat red clip plays its frames fill
// the control on screen, and once the clip has ended the control shows its background colour.

#include "guiPixelFixture.h"

#include "gui/controls/guiTheoraCtrl.h"
#include "support/simTestSupport.h"
#include "support/waitUntil.h"
#include "videoFixtures.h"

#include <gtest/gtest.h>

#include <vector>

TEST_F(GuiPixelTest, AVideoShowsItsFramesThenTheBackground)
{
   // Three seconds of flat red: long enough to still be playing when the first frame is decoded,
   // however slowly a loaded machine gets there.
   tree.writeFile("red.ogv", VideoFixtures::encode(VideoFixtures::flatRed(32, 16, 75)));
   enterGameTree();

   runScript("new GuiTheoraCtrl(PixelVideo) { position = \"20 10\"; extent = \"100 80\"; "
             "theoraFile = \"red.ogv\"; backgroundColor = \"0 0 255 255\"; };");
   GuiTheoraCtrl* video = dynamic_cast<GuiTheoraCtrl*>(scriptObject("PixelVideo"));
   ASSERT_NE(video, nullptr);
   video->awaken();
   ASSERT_TRUE(video->getPlayer().isPlaying());
   ASSERT_TRUE(waitUntil([&] { return video->getPlayer().getDecodedFrameCount() > 0; }));
   ASSERT_TRUE(video->getPlayer().isPlaying());

   const RectI rect(Point2I(20, 10), video->getExtent());
   clear();
   video->onRender(rect.point, rect);
   std::vector<U8> pixels = readBack();
   // The 32 x 16 picture stretched over 100 x 80: its middle and its corners are red on screen.
   for (const Point2I& point : {Point2I(70, 50), Point2I(21, 11), Point2I(118, 88)})
   {
      const ColorI shown = pixelAt(pixels, point.x, point.y);
      EXPECT_GT(shown.red, 200) << point.x << ", " << point.y;
      EXPECT_LT(shown.green, 50) << point.x << ", " << point.y;
      EXPECT_LT(shown.blue, 50) << point.x << ", " << point.y;
   }
   EXPECT_EQ(pixelAt(pixels, 10, 50), ColorI(0, 0, 0, 255)) << "nothing left of the control";
   EXPECT_EQ(pixelAt(pixels, 70, 95), ColorI(0, 0, 0, 255)) << "nothing below the control";
   EXPECT_FALSE(video->isDone());

   ASSERT_TRUE(waitUntil([&] { return !video->getPlayer().isPlaying(); }));
   clear();
   video->onRender(rect.point, rect);
   pixels = readBack();
   EXPECT_TRUE(video->isDone());
   for (const Point2I& point : {Point2I(70, 50), Point2I(20, 10), Point2I(119, 89)})
      EXPECT_EQ(pixelAt(pixels, point.x, point.y), ColorI(0, 0, 255, 255)) << point.x << ", " << point.y;
   EXPECT_EQ(pixelAt(pixels, 120, 50), ColorI(0, 0, 0, 255)) << "nothing right of the control";

   runScript("PixelVideo.delete();");
}
