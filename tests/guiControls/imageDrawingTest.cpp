// What the image controls draw, read back from the recording GL table: tiling with its offset,
// the outline without an image, the border control's eight pieces, chunk grids that meet without
// seams, the fade's black cover, the border button's outlines and the bitmap button's picture.

#include "gui/controls/guiBitmapBorderCtrl.h"
#include "gui/controls/guiBitmapButtonCtrl.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiBorderButtonCtrl.h"
#include "gui/controls/guiChunkedBitmapCtrl.h"
#include "gui/controls/guiFadeinBitmapCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Each test wakes its control and renders it directly, with no canvas, then compares the decoded
// shapes in drawing order. The controls and profiles are named T0, T1, P0 and P1 because the
// fixture's TearDown deletes them by those names.
class ImageDrawingTest : public GuiControlsTest
{
protected:
   /// Renders a control at an offset with the recorder cleared first.
   void render(const char* name, Point2I offset)
   {
      // Without this, shapes from waking or from an earlier render would be counted with the new
      // ones.
      gl->clear();
      GuiControl* ctrl = control(name);
      // The offset alone decides where the control lands, and the clip rectangle is exactly its
      // area there.
      ctrl->onRender(offset, RectI(offset, ctrl->getExtent()));
   }

   /// A frame's eight 9 x 9 pieces, one band each: piece n in colour (10 n + 5, 0, 0).
   void writeFramePieces(const std::string& file)
   {
      // The reds run from 5 to 75, so no piece has the black of the separators. With one piece per
      // band the picture is 10 x 81.
      std::vector<std::vector<ColorI>> bands;
      for (int n = 0; n < 8; ++n)
         bands.push_back({ColorI(U8(10 * n + 5), 0, 0, 255)});
      std::unique_ptr<GBitmap> image(bitmapArrayImage(bands, 9, 9));
      writeImage(file, *image);
   }
};

TEST_F(ImageDrawingTest, AWrappedImageTilesFromItsOffset)
{
   // The 30-pixel tile divides neither 100 nor 50, so tiles have to stick out over the control's
   // edges.
   writeImage("tile.png", 30, 30, ColorI(10, 20, 30, 255));
   runScript("new GuiBitmapCtrl(T0) { bitmap = \"tile\"; wrap = true; extent = \"100 50\"; };");
   GuiBitmapCtrl* bitmap = control<GuiBitmapCtrl>("T0");
   bitmap->awaken();
   // setValue(-15 + 7, -15 + 40) stores (7, 40): the shifts are 7 and 10.
   runScript("T0.setValue(-8, 25);");
   // The vertical shift is what is left of 40 after one whole tile of 30, that is 10.
   ASSERT_EQ(bitmap->getStartOffset(), Point2I(7, 40));
   render("T0", Point2I(200, 100));
   const std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
   // Columns start at -7, 23, 53, 83 and 113 from the left edge and rows at -10, 20 and 50. The
   // last column and the last row thus begin at or past the control's edge: the count includes one
   // spare tile each way.
   ASSERT_EQ(quads.size(), 15u) << "5 columns and 3 rows";
   std::set<std::pair<S32, S32>> corners;
   for (const DrawOp& quad : quads)
   {
      EXPECT_EQ(quad.area().extent, Point2I(30, 30));
      corners.insert({quad.area().point.x, quad.area().point.y});
   }
   // The texture is bound once for each tile, not once for the whole grid.
   EXPECT_EQ(boundTextures(*gl), std::vector<U32>(15, bitmap->getTexture().getGLName()));
   // Fifteen quads and fifteen different corners found mean that each place holds exactly one
   // tile, whatever the drawing order. The first corner is (200 - 7, 100 - 10) = (193, 90).
   for (S32 j = 0; j < 3; ++j)
      for (S32 i = 0; i < 5; ++i)
         EXPECT_TRUE(corners.count({200 + 30 * i - 7, 100 + 30 * j - 10})) << i << " " << j;
   EXPECT_TRUE(drawnShapes(*gl, DrawOp::Outline).empty()) << "no outline with an image and no border";
}

TEST_F(ImageDrawingTest, TheOutlineShowsWithoutAnImageOrWithABorder)
{
   writeImage("pic.png", 8, 8, ColorI(10, 20, 30, 255));
   runScript("new GuiControlProfile(P0) { borderColor = \"1 2 3 255\"; border = 0; };"
             "new GuiBitmapCtrl(T0) { profile = P0; extent = \"40 20\"; };");
   control("T0")->awaken();
   // The profile's border is 0 here, so the outline can only come from the missing image.
   render("T0", Point2I(5, 6));
   std::vector<DrawOp> shapes = drawnShapes(*gl);
   // Asserted rather than expected, because the lines below index into the list and would read
   // past its end.
   ASSERT_EQ(shapes.size(), 1u);
   EXPECT_EQ(shapes[0].kind, DrawOp::Outline);
   EXPECT_EQ(shapes[0].area(), RectI(5, 6, 40, 20));
   EXPECT_EQ(shapes[0].color, ColorI(1, 2, 3, 255));

   // Both changes are made while the control is awake and must show at the next render, without
   // waking it again.
   runScript("T0.setBitmap(\"pic\"); P0.border = 1;");
   render("T0", Point2I(5, 6));
   shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 2u);
   EXPECT_EQ(shapes[0].kind, DrawOp::Bitmap);
   EXPECT_EQ(shapes[0].area(), RectI(5, 6, 40, 20)) << "stretched over the control";
   // The outline comes after the picture; the other way round, the stretched picture would cover
   // it.
   EXPECT_EQ(shapes[1].kind, DrawOp::Outline);
}

TEST_F(ImageDrawingTest, TheBorderControlPlacesItsEightPiecesInItsOwnOrder)
{
   writeFramePieces("frame.png");
   runScript("new GuiControlProfile(P0) { bitmap = \"frame\"; opaque = true; fillColor = \"7 8 9 255\"; };"
             "new GuiBitmapBorderCtrl(T0) { profile = P0; extent = \"100 60\"; };");
   control("T0")->awaken();
   ASSERT_TRUE(control("T0")->isAwake());
   render("T0", Point2I(10, 20));
   const std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 9u);
   EXPECT_EQ(shapes[0].kind, DrawOp::Fill);
   // The interior is the control less one 9-pixel piece on each side: 82 x 42 at (19, 29).
   EXPECT_EQ(shapes[0].area(), RectI(10 + 9, 20 + 9, 100 - 18, 60 - 18));
   EXPECT_EQ(shapes[0].color, ColorI(7, 8, 9, 255));
   // Corners 0, 1, 5, 7 at their own size; edges 2, 3, 4, 6 stretched.
   const RectI expected[] = {
      RectI(10, 20, 9, 9),           RectI(10 + 91, 20, 9, 9),      RectI(10, 20 + 51, 9, 9),
      RectI(10 + 91, 20 + 51, 9, 9), RectI(10 + 9, 20, 82, 9),      RectI(10, 20 + 9, 9, 42),
      RectI(10 + 91, 20 + 9, 9, 42), RectI(10 + 9, 20 + 51, 82, 9),
   };
   // The index is the drawing order, not the band number: the four corners come first, then the
   // top, left, right and bottom edges. Shape 0 is the interior, hence the 1 added.
   for (int i = 0; i < 8; ++i)
      EXPECT_EQ(shapes[1 + i].area(), expected[i]) << i;
   // The top edge's source is its piece less a pixel at each side: band 2 starts at y 1 + 2 * 10.
   const F32 texWidth = F32(control<GuiControl>("T0")->getControlProfile()->mTextureHandle.getWidth());
   // Texture coordinates are fractions of the width, so multiplying by it gives pixels: columns 1
   // to 8 of the 9-wide piece, 7 source pixels stretched over 82. Shape 5 is the top edge, after
   // the fill and the four corners.
   EXPECT_FLOAT_EQ(shapes[5].u0 * texWidth, 1.0f);
   EXPECT_FLOAT_EQ(shapes[5].u1 * texWidth, 8.0f);
}

TEST_F(ImageDrawingTest, FramesDrawTheirChildrenFirstAndBackgroundsOnlyTheirChildren)
{
   // The child at (20, 20) lies wholly inside the interior, which spans 9 to 91 and 9 to 51, so
   // the two fills overlap and their order matters.
   writeFramePieces("frame.png");
   runScript("new GuiControlProfile(P0) { bitmap = \"frame\"; opaque = true; fillColor = \"7 8 9 255\"; };"
             "new GuiControlProfile(P1) { opaque = true; fillColor = \"1 2 3 255\"; };"
             "new GuiBitmapBorderCtrl(T0) { profile = P0; extent = \"100 60\";"
             "  new GuiControl() { profile = P1; position = \"20 20\"; extent = \"10 10\"; }; };"
             "new GuiBackgroundCtrl(T1) { profile = P0; extent = \"100 60\";"
             "  new GuiControl() { profile = P1; position = \"20 20\"; extent = \"10 10\"; }; };");
   control("T0")->awaken();
   render("T0", Point2I(0, 0));
   std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 2u);
   EXPECT_EQ(fills[0].color, ColorI(1, 2, 3, 255)) << "the child first";
   EXPECT_EQ(fills[0].area(), RectI(20, 20, 10, 10));
   EXPECT_EQ(fills[1].color, ColorI(7, 8, 9, 255)) << "then the interior over it";

   // The background control's own opaque profile and pieces are not drawn: only the child.
   control("T1")->awaken();
   render("T1", Point2I(0, 0));
   // All kinds are read this time, not just fills, so a border piece drawn by the background
   // control would be counted too.
   const std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 1u);
   EXPECT_EQ(shapes[0].color, ColorI(1, 2, 3, 255));
}

TEST_F(ImageDrawingTest, ChunksMeetWithoutSeamsAtAnyScale)
{
   // The picture is cut into chunks of at most 256 pixels: 256, 256 and 128 across, 256 and 224
   // down. At half size they become 128, 128 and 64 by 128 and 112.
   writeImage("huge.png", 640, 480, ColorI(50, 60, 70, 255));
   runScript("new GuiChunkedBitmapCtrl(T0) { bitmap = \"huge\"; extent = \"320 240\"; };");
   GuiChunkedBitmapCtrl* chunked = control<GuiChunkedBitmapCtrl>("T0");
   chunked->awaken();
   render("T0", Point2I(0, 0));
   std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(quads.size(), 6u) << "3 x 2 chunks";
   // Pairs of start and size: the six quads shrink to three and two entries only if both rows
   // agree on the columns and all three columns on the rows.
   std::set<std::pair<S32, S32>> widths, heights;
   for (const DrawOp& quad : quads)
   {
      widths.insert({quad.area().point.x, quad.area().extent.x});
      heights.insert({quad.area().point.y, quad.area().extent.y});
   }
   EXPECT_EQ(widths, (std::set<std::pair<S32, S32>>{{0, 128}, {128, 128}, {256, 64}})) << "128 image pixels at half size";
   EXPECT_EQ(heights, (std::set<std::pair<S32, S32>>{{0, 128}, {128, 112}}));

   // Scales that are not halves: every column starts where the previous one ended.
   for (Point2I extent : {Point2I(334, 250), Point2I(333, 251), Point2I(1001, 777)})
   {
      // At 334 wide the first chunk would end at 256 x 334 / 640 = 133.6, between two pixels. The
      // test leaves the rounding open and asks only that neighbours round alike.
      chunked->resize(Point2I(0, 0), extent);
      render("T0", Point2I(3, 4));
      quads = drawnShapes(*gl, DrawOp::Bitmap);
      ASSERT_EQ(quads.size(), 6u);
      std::set<S32> lefts, rights, tops, bottoms;
      for (const DrawOp& quad : quads)
      {
         lefts.insert(quad.area().point.x);
         rights.insert(quad.area().point.x + quad.area().extent.x);
         tops.insert(quad.area().point.y);
         bottoms.insert(quad.area().point.y + quad.area().extent.y);
      }
      // The outermost edges must meet the control's own, so rounding may neither leave a strip
      // bare nor run over.
      EXPECT_EQ(*lefts.begin(), 3);
      EXPECT_EQ(*rights.rbegin(), 3 + extent.x);
      EXPECT_EQ(*tops.begin(), 4);
      EXPECT_EQ(*bottoms.rbegin(), 4 + extent.y);
      // The first left edge and the last right edge have no neighbour. Every other boundary must
      // be in both sets: at 320 wide, lefts 0, 128, 256 and rights 128, 256, 320 both come down to
      // 128, 256. A one-pixel gap or overlap would make them differ.
      lefts.erase(lefts.begin());
      rights.erase(std::prev(rights.end()));
      EXPECT_EQ(lefts, rights) << extent.x << ": no gap column";
      tops.erase(tops.begin());
      bottoms.erase(std::prev(bottoms.end()));
      EXPECT_EQ(tops, bottoms) << extent.y << ": no gap row";
   }
}

TEST_F(ImageDrawingTest, TilingRepeatsTheImageAtItsOwnSize)
{
   // The picture is wider than one chunk, so the test also shows that the step between copies is
   // the image's 300 pixels and not the chunk's 256.
   writeImage("wide.png", 300, 200, ColorI(1, 2, 3, 255));
   runScript("new GuiChunkedBitmapCtrl(T0) { bitmap = \"wide\"; tile = true; extent = \"700 450\"; };");
   control("T0")->awaken();
   render("T0", Point2I(0, 0));
   // Each copy is 2 x 1 chunks (256 + 44 wide); 3 x 3 copies.
   const std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
   // Copies start at 0, 300 and 600 across and at 0, 200 and 400 down, which covers 700 x 450;
   // nine copies of two chunks make 18.
   ASSERT_EQ(quads.size(), 18u);
   std::set<std::pair<S32, S32>> origins;
   for (const DrawOp& quad : quads)
      if (quad.area().extent.x == 256)
         origins.insert({quad.area().point.x, quad.area().point.y});
   // Only the 256-wide left chunk of a copy is collected, as its corner is the copy's origin.
   // Those at x 600 keep their full width although they reach 856, past the control's edge at 700.
   EXPECT_EQ(origins, (std::set<std::pair<S32, S32>>{{0, 0}, {300, 0}, {600, 0}, {0, 200}, {300, 200}, {600, 200},
                                                     {0, 400}, {300, 400}, {600, 400}}));
}

TEST_F(ImageDrawingTest, TheFadeDrawsTheBlackCoverOverThePicture)
{
   // The clock is set before waking and moved before rendering, so the fade sees exactly 500 ms
   // pass.
   host->realMs = 100;
   writeImage("splash.png", 16, 16, ColorI(255, 255, 255, 255));
   runScript("new GuiFadeinBitmapCtrl(T0) { bitmap = \"splash\"; extent = \"64 32\"; };");
   control("T0")->awaken();
   host->realMs = 600;
   render("T0", Point2I(1, 2));
   std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 2u);
   EXPECT_EQ(shapes[0].kind, DrawOp::Bitmap);
   EXPECT_EQ(shapes[1].kind, DrawOp::Fill);
   EXPECT_EQ(shapes[1].area(), RectI(1, 2, 64, 32));
   // An alpha of 127 is about half of 255: the cover is midway through clearing.
   EXPECT_EQ(shapes[1].color, ColorI(0, 0, 0, 127));
}

TEST_F(ImageDrawingTest, BorderButtonsOutlineOnlyWhileActive)
{
   runScript("new GuiControlProfile(P0) { fontColorHL = \"200 100 0 255\"; };"
             "new GuiBorderButtonCtrl(T0) { profile = P0; extent = \"30 20\"; };");
   GuiBorderButtonCtrl* button = control<GuiBorderButtonCtrl>("T0");
   button->awaken();
   render("T0", Point2I(0, 0));
   EXPECT_TRUE(drawnShapes(*gl).empty());
   button->onMouseEnter(mouse());
   render("T0", Point2I(0, 0));
   std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 1u);
   // Under the pointer the outline sits 2 pixels inside the control, so 30 x 20 shrinks to 26 x
   // 16.
   EXPECT_EQ(shapes[0].area(), RectI(2, 2, 26, 16));
   EXPECT_EQ(shapes[0].color, ColorI(200, 100, 0, 255));
   button->onMouseDown(mouse());
   render("T0", Point2I(0, 0));
   shapes = drawnShapes(*gl);
   // Pressing adds two outlines, at the edge and one pixel inside it, which with the one 2 pixels
   // in form a solid 3-pixel frame.
   ASSERT_EQ(shapes.size(), 3u);
   EXPECT_EQ(shapes[1].area(), RectI(0, 0, 30, 20));
   EXPECT_EQ(shapes[2].area(), RectI(1, 1, 28, 18));
   // The pointer has not left and the button was not released, so only the inactive state can
   // account for the empty drawing.
   button->setActive(false);
   render("T0", Point2I(0, 0));
   EXPECT_TRUE(drawnShapes(*gl).empty());
}

TEST_F(ImageDrawingTest, BitmapButtonsStretchTheirStatePicture)
{
   writeImage("ok_n.png", 10, 10, ColorI(1, 1, 1, 255));
   writeImage("ok_d.png", 10, 10, ColorI(2, 2, 2, 255));
   runScript("new GuiBitmapButtonCtrl(T0) { bitmap = \"ok\"; extent = \"50 25\"; };");
   GuiBitmapButtonCtrl* button = control<GuiBitmapButtonCtrl>("T0");
   button->awaken();
   render("T0", Point2I(4, 4));
   std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(quads.size(), 1u);
   EXPECT_EQ(quads[0].area(), RectI(4, 4, 50, 25));
   // The recorder sees no pixels, so the bound texture's name is what tells which state's picture
   // was drawn.
   EXPECT_EQ(boundTextures(*gl), std::vector<U32>{button->getNormalTexture().getGLName()});
   button->onMouseDown(mouse());
   render("T0", Point2I(4, 4));
   quads = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(quads.size(), 1u);
   EXPECT_EQ(boundTextures(*gl), std::vector<U32>{button->getDepressedTexture().getGLName()});
}
TEST_F(ImageDrawingTest, ABitmapButtonWithoutAPictureDrawsAsAPushButton)
{
   runScript("new GuiControlProfile(P0) { border = 1; borderColor = \"1 1 1 255\"; fillColor = \"2 2 2 255\"; };"
             "new GuiBitmapButtonCtrl(T0) { profile = P0; bitmap = \"nowhere/none\"; extent = \"50 25\"; };");
   GuiBitmapButtonCtrl* button = control<GuiBitmapButtonCtrl>("T0");
   {
      // The capture lasts only for the waking, where the picture that doesn't exist is looked for;
      // rendering runs with the console as usual.
      ConsoleCapture quiet;
      button->awaken();
   }
   render("T0", Point2I(4, 4));
   const std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 2u) << "the push button's filled frame";
   // The fill has to come first, or it would cover the outline drawn around the same area.
   EXPECT_EQ(shapes[0].kind, DrawOp::Fill);
   EXPECT_EQ(shapes[0].color, ColorI(2, 2, 2, 255));
   EXPECT_EQ(shapes[1].kind, DrawOp::Outline);
   EXPECT_EQ(shapes[1].area(), RectI(4, 4, 50, 25));
}
} // namespace
