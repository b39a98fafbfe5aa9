// The painters and the default drawing of a control, read back from the recording GL table as
// primitives: the exact lines of the bevelled boxes and border kinds, where bitmap-array pieces
// land and which texels they take, justified text placement, and how children are clipped.

#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiPainters.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "core/frameAllocator.h"
#include "support/drawRecorder.h"
#include "support/simTestSupport.h"
#include "support/textureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
const ColorI kFill(1, 2, 3, 255);
const ColorI kBorder(10, 11, 12, 255);
const ColorI kBorderNA(20, 21, 22, 255);
const ColorI kBevelHL(30, 31, 32, 255);
const ColorI kBevelLL(40, 41, 42, 255);

class GuiPainterTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      // Text drawing gathers its glyph quads in the frame allocator, as in the running engine.
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   void SetUp() override
   {
      textures.reset(new TestTextureManager);
      Platform::setWindowSize(640, 480);
      runScript("new GuiControlProfile(PainterProfile) { fillColor = \"1 2 3 255\"; borderColor = \"10 11 12 255\";"
                " borderColorNA = \"20 21 22 255\"; bevelColorHL = \"30 31 32 255\";"
                " bevelColorLL = \"40 41 42 255\"; };");
      profile = dynamic_cast<GuiControlProfile*>(scriptObject("PainterProfile"));
      ASSERT_NE(profile, nullptr);
      gl.reset(new GLRecorder);
   }

   void TearDown() override
   {
      gl.reset();
      runScript("if (isObject(PainterProfile)) PainterProfile.delete();"
                "if (isObject(PainterRoot)) PainterRoot.delete();");
      textures.reset();
   }

   /// Gives the profile a bitmap cut from bands of pieces: each band has a height and the widths
   /// of its pieces; bands and pieces are divided by one-pixel separator rows and columns.
   void giveBitmap(const std::vector<std::pair<U32, std::vector<U32>>>& bands)
   {
      U32 width = 0, height = 1;
      for (const auto& band : bands)
      {
         U32 bandWidth = 0;
         for (U32 w : band.second)
            bandWidth += w + 1;
         width = std::max(width, bandWidth);
         height += band.first + 1;
      }
      GBitmap* bitmap = new GBitmap(width, height, false, RGBA);
      const ColorI separator(255, 0, 255, 255), inside(90, 90, 90, 255);
      auto set = [&](U32 x, U32 y, const ColorI& c) {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = c.alpha;
      };
      for (U32 y = 0; y < height; ++y)
         for (U32 x = 0; x < width; ++x)
            set(x, y, separator);
      U32 top = 1;
      for (const auto& band : bands)
      {
         U32 left = 0;
         for (U32 w : band.second)
         {
            for (U32 y = top; y < top + band.first; ++y)
               for (U32 x = left; x < left + w; ++x)
                  set(x, y, inside);
            left += w + 1;
         }
         top += band.first + 1;
      }
      profile->mTextureHandle = TextureHandle(nullptr, bitmap, KeepBitmapTexture, true);
      ASSERT_TRUE(profile->mTextureHandle);
      profile->createBitmapArray();
   }

   /// Every textured piece drawn: destination and source in texels.
   std::vector<std::pair<RectI, RectI>> pieces() const
   {
      std::vector<std::pair<RectI, RectI>> out;
      const TextureHandle& texture = profile->mTextureHandle;
      for (const DrawOp& op : decodeDrawing(*gl, {DrawOp::Bitmap}))
         out.push_back({op.rect, bitmapSource(op, S32(texture.getWidth()), S32(texture.getHeight()))});
      return out;
   }

   GuiControlProfile* profile = nullptr;
   std::unique_ptr<TestTextureManager> textures;
   std::unique_ptr<GLRecorder> gl;
};

typedef DrawOp D;
} // namespace

TEST_F(GuiPainterTest, BoxesAndBorderKindsDrawExactlyTheLinesOfTheirTables)
{
   // L 10, T 20, R 39, B 35.
   const RectI r(10, 20, 30, 16);
   const S32 L = 10, T = 20, R = 39, B = 35;
   struct Case
   {
      const char* name;
      std::function<void()> paint;
      std::vector<DrawOp> expected;
   };
   auto border = [&](S32 kind) {
      return [this, kind, r] {
         profile->mBorder = kind;
         renderBorder(r, profile);
      };
   };
   const Case cases[] = {
      {"raised box",
       [&] { renderRaisedBox(r, profile); },
       {D::fill(r, kFill), D::line(L, T, L, B - 1, kBevelHL), D::line(L, T, R - 1, T, kBevelHL),
        D::line(L, B, R, B, kBevelLL), D::line(R, B - 1, R, T, kBevelLL), D::line(L + 1, B - 1, R - 1, B - 1, kBorder),
        D::line(R - 1, B - 2, R - 1, T + 1, kBorder)}},
      {"lowered box",
       [&] { renderLoweredBox(r, profile); },
       {D::fill(r, kFill), D::line(L, B, R, B, kBevelHL), D::line(R, B - 1, R, T, kBevelHL),
        D::line(L, T, R - 1, T, kBevelLL), D::line(L, T + 1, L, B - 1, kBevelLL),
        D::line(L + 1, T + 1, R - 2, T + 1, kBorder), D::line(L + 1, T + 2, L + 1, B - 2, kBorder)}},
      {"slightly raised box",
       [&] { renderSlightlyRaisedBox(r, profile); },
       {D::fill(r, kFill), D::line(L, B, R, B, kBevelHL), D::line(R, T, R, B - 1, kBevelHL),
        D::line(L, T, L, B - 1, kBorder), D::line(L + 1, T, R - 1, T, kBorder)}},
      {"filled border",
       [&] { renderFilledBorder(r, kBevelHL, kBevelLL); },
       {D::fill(RectI(L + 1, T + 1, 28, 14), kBevelLL), D::outline(r, kBevelHL)}},
      {"border 0", border(0), {}},
      {"border 6 (unknown)", border(6), {}},
      {"border 1", border(1), {D::outline(r, kBorder)}},
      {"border 2",
       border(2),
       {D::line(L + 1, T + 1, L + 1, B - 2, kBevelHL), D::line(L + 2, T + 1, R - 2, T + 1, kBevelHL),
        D::line(R, T, R, B, kBevelHL), D::line(L, B, R - 1, B, kBevelHL), D::line(L, T, R - 1, T, kBorderNA),
        D::line(L, T + 1, L, B - 1, kBorderNA), D::line(L + 1, B - 1, R - 1, B - 1, kBorderNA),
        D::line(R - 1, T + 1, R - 1, B - 2, kBorderNA)}},
      {"border 3",
       border(3),
       {D::line(L, B, R, B, kBevelHL), D::line(R, T, R, B - 1, kBevelHL), D::line(L + 1, B - 1, R - 1, B - 1, kFill),
        D::line(R - 1, T + 1, R - 1, B - 2, kFill), D::line(L, T, L, B - 1, kBorderNA),
        D::line(L + 1, T, R - 1, T, kBorderNA), D::line(L + 1, T + 1, L + 1, B - 2, kBevelLL),
        D::line(L + 2, T + 1, R - 2, T + 1, kBevelLL)}},
      {"border 4",
       border(4),
       {D::line(L, T, L, B - 1, kBevelHL), D::line(L + 1, T, R, T, kBevelHL), D::line(L, B, R, B, kBevelLL),
        D::line(R, T + 1, R, B - 1, kBevelLL), D::line(L + 1, B - 1, R - 1, B - 1, kBorder),
        D::line(R - 1, T + 1, R - 1, B - 2, kBorder)}},
      {"border 5", border(5), {D::fill(RectI(L + 1, T + 1, 28, 14), kFill), D::outline(r, kBorder)}},
      // Without a bitmap the bitmap-array kinds draw nothing.
      {"border -1 without bitmap", border(-1), {}},
      {"border -2 without bitmap", border(-2), {}},
      {"border -3 without bitmap", border(-3), {}},
   };
   for (const Case& c : cases)
   {
      gl->clear();
      c.paint();
      EXPECT_EQ(decodeDrawing(*gl), c.expected) << c.name;
   }
}

TEST_F(GuiPainterTest, NinePieceBoxPlacesCornersAndStretchesEdgesWithInsetSources)
{
   // Bands of heights 3, 7, 2; columns of widths 4, 6, 5 (the bitmap is 18 x 16).
   giveBitmap({{3, {4, 6, 5}}, {7, {4, 6, 5}}, {2, {4, 6, 5}}});
   ASSERT_EQ(profile->getBitmapArrayRects().size(), 9u);
   profile->mBorder = -2;
   renderBorder(RectI(100, 50, 40, 30), profile);

   // Pieces: TL (0,1,4,3) T (5,1,6,3) TR (12,1,5,3); L (0,5,4,7) C (5,5,6,7) R (12,5,5,7);
   // BL (0,13,4,2) B (5,13,6,2) BR (12,13,5,2).
   const std::vector<std::pair<RectI, RectI>> expected = {
      {RectI(100, 50, 4, 3), RectI(0, 1, 4, 3)},    // top-left, as it is
      {RectI(135, 50, 5, 3), RectI(12, 1, 5, 3)},   // top-right at L + W - its width
      {RectI(100, 78, 4, 2), RectI(0, 13, 4, 2)},   // bottom-left at T + H - its height
      {RectI(135, 78, 5, 2), RectI(12, 13, 5, 2)},  // bottom-right
      {RectI(104, 50, 31, 3), RectI(6, 1, 4, 3)},   // top edge: source inset along x
      {RectI(104, 78, 31, 2), RectI(6, 13, 4, 2)},  // bottom edge
      {RectI(100, 53, 4, 25), RectI(0, 6, 4, 5)},   // left edge: source inset along y
      {RectI(135, 53, 5, 25), RectI(12, 6, 5, 5)},  // right edge
      {RectI(104, 53, 31, 25), RectI(6, 6, 4, 5)},  // centre: inset on all four sides
   };
   EXPECT_EQ(pieces(), expected);

   // Set 2 needs 18 rectangles: nothing is drawn.
   gl->clear();
   renderBitmapArrayBorder(RectI(0, 0, 40, 30), 2, profile);
   EXPECT_TRUE(pieces().empty());
   // From rectangle 1 on there are only eight.
   renderBitmapArrayBorderAt(RectI(0, 0, 40, 30), 1, profile);
   EXPECT_TRUE(pieces().empty());
}

TEST_F(GuiPainterTest, EightPieceFrameHasNoCentreAndFallsBackBelowEightRectangles)
{
   // Bands: top-left, top, top-right (height 3); left, right (height 6); bottom three (height 2).
   giveBitmap({{3, {4, 6, 5}}, {6, {4, 5}}, {2, {4, 6, 5}}});
   ASSERT_EQ(profile->getBitmapArrayRects().size(), 8u);
   profile->mBorder = -1;
   renderBorder(RectI(0, 0, 40, 30), profile);
   const std::vector<std::pair<RectI, RectI>> expected = {
      {RectI(0, 0, 4, 3), RectI(0, 1, 4, 3)},    {RectI(35, 0, 5, 3), RectI(12, 1, 5, 3)},
      {RectI(0, 28, 4, 2), RectI(0, 12, 4, 2)},  {RectI(35, 28, 5, 2), RectI(12, 12, 5, 2)},
      {RectI(4, 0, 31, 3), RectI(6, 1, 4, 3)},   {RectI(4, 28, 31, 2), RectI(6, 12, 4, 2)},
      {RectI(0, 3, 4, 25), RectI(0, 6, 4, 4)},   {RectI(35, 3, 5, 25), RectI(5, 6, 5, 4)},
   };
   EXPECT_EQ(pieces(), expected);

   // Seven rectangles: as border -2, which needs nine, so nothing at all.
   runScript("PainterProfile.delete(); new GuiControlProfile(PainterProfile);");
   profile = dynamic_cast<GuiControlProfile*>(scriptObject("PainterProfile"));
   giveBitmap({{3, {4, 6, 5}}, {6, {4, 5}}, {2, {4, 6}}});
   ASSERT_EQ(profile->getBitmapArrayRects().size(), 7u);
   gl->clear();
   profile->mBorder = -1;
   renderBorder(RectI(0, 0, 40, 30), profile);
   EXPECT_TRUE(pieces().empty());
}

TEST_F(GuiPainterTest, BarCapsItsEndsAndStretchesTheMiddle)
{
   giveBitmap({{5, {3, 8, 4}}, {5, {2, 2, 2}}});
   profile->mBorder = -3;
   renderBorder(RectI(10, 10, 50, 20), profile);
   const std::vector<std::pair<RectI, RectI>> expected = {
      {RectI(10, 10, 3, 5), RectI(0, 1, 3, 5)},
      {RectI(56, 10, 4, 5), RectI(13, 1, 4, 5)},
      {RectI(13, 10, 43, 5), RectI(5, 1, 6, 5)},
   };
   EXPECT_EQ(pieces(), expected);

   // Every bitmap-array painter starts from an untinted bitmap.
   gl->clear();
   dglSetBitmapTint(ColorF(1, 0, 0, 1));
   renderBitmapArrayBar(RectI(0, 0, 50, 20), 2, profile);
   EXPECT_EQ(pieces().size(), 3u) << "set 2 is the second band";
   for (const GLCall& call : gl->callsNamed("glColor4ub"))
      EXPECT_EQ(call.args, (std::vector<std::string>{"255", "255", "255", "255"}));
   gl->clear();
   renderBitmapArrayBar(RectI(0, 0, 50, 20), 3, profile);
   EXPECT_TRUE(pieces().empty()) << "set 3 needs nine rectangles";
}

TEST(GuiJustifiedText, OffsetsFollowJustificationAndCentreVertically)
{
   struct Case
   {
      S32 justify, textWidth, fontHeight;
      Point2I box;
      Point2I expected;
   };
   const Case cases[] = {
      {0, 30, 10, {100, 20}, {0, 5}},
      {1, 30, 10, {100, 20}, {70, 5}},
      {2, 30, 10, {100, 20}, {35, 5}},
      {2, 31, 11, {100, 20}, {34, 4}},     // (100 - 31) / 2 and (20 - 11) >> 1
      {1, 120, 10, {100, 20}, {0, 5}},     // wider than the box: from the left
      {2, 120, 10, {100, 20}, {0, 5}},
      {0, 10, 25, {100, 20}, {0, -2}},     // taller font: -((25 - 20) >> 1)
      {2, 10, 10, {-5, 20}, {0, 5}},       // no room at all
   };
   for (const Case& c : cases)
      EXPECT_EQ(justifiedTextOffset(c.justify, c.textWidth, c.fontHeight, c.box), c.expected)
         << c.justify << " " << c.textWidth << " " << c.fontHeight;
}

TEST_F(GuiPainterTest, DefaultRenderFillsFramesAndClipsEachVisibleChildToItsRectangle)
{
   runScript("new GuiControlProfile(PainterOpaque) { opaque = true; fillColor = \"5 6 7 255\"; border = 1;"
             " borderColor = \"8 9 10 255\"; };"
             "new GuiControl(PainterRoot) { profile = PainterOpaque; extent = \"200 100\";"
             "  new GuiControl() { profile = PainterOpaque; position = \"10 10\"; extent = \"50 40\"; };"
             "  new GuiControl() { profile = PainterOpaque; position = \"30 20\"; extent = \"50 40\"; visible = false; };"
             "  new GuiControl() { profile = PainterOpaque; position = \"150 60\"; extent = \"100 100\"; };"
             "  new GuiControl() { profile = PainterOpaque; position = \"500 10\"; extent = \"10 10\"; };"
             "};");
   GuiControl* root = dynamic_cast<GuiControl*>(scriptObject("PainterRoot"));
   ASSERT_NE(root, nullptr);
   root->awaken();
   gl->clear();
   root->onRender(Point2I(5, 7), RectI(5, 7, 200, 100));
   const ColorI fill(5, 6, 7, 255), frame(8, 9, 10, 255);
   const std::vector<DrawOp> expected = {
      D::fill(RectI(5, 7, 200, 100), fill),
      D::outline(RectI(5, 7, 200, 100), frame),
      // The first child at (15, 17); the hidden one is skipped.
      D::clip(RectI(15, 17, 50, 40)),
      D::fill(RectI(15, 17, 50, 40), fill),
      D::outline(RectI(15, 17, 50, 40), frame),
      // The third child's clip is cut to the update rectangle; it still draws its whole frame.
      D::clip(RectI(155, 67, 50, 40)),
      D::fill(RectI(155, 67, 100, 100), fill),
      D::outline(RectI(155, 67, 100, 100), frame),
      // The fourth lies outside the update rectangle: nothing.
   };
   EXPECT_EQ(decodeDrawing(*gl), expected);
   // Culling is turned off for each child drawn.
   size_t cullingOff = 0;
   for (const GLCall& call : gl->callsNamed("glDisable"))
      cullingOff += call.arg(0) == GL_CULL_FACE;
   EXPECT_EQ(cullingOff, 2u);
   runScript("PainterOpaque.delete();");
}

TEST_F(GuiPainterTest, ExtremePositionsAndExtentsAreClampedWhereTheyEnterAndDrawWithoutOverflow)
{
   // Placements at the ends of the 32-bit range, from fields (as a .gui file sets them) and from
   // the script methods; every border kind then draws the tree. The sums drawing makes of such
   // values once overflowed.
   runScript("new GuiControlProfile(PainterExtreme) { opaque = true; border = 1; };"
             "new GuiControl(PainterRoot) { profile = PainterExtreme; position = \"-2147483648 2147483647\";"
             "  extent = \"2147483647 2147483647\"; minExtent = \"-2147483648 2147483647\";"
             "  new GuiControl(PainterFieldChild) { profile = PainterExtreme; position = \"2147483647 -2147483648\";"
             "    extent = \"2147483647 -2147483648\"; };"
             "  new GuiControl(PainterMethodChild) { profile = PainterExtreme; };"
             "};"
             "PainterMethodChild.resize(-2147483648, 2147483647, 2147483647, 2147483647);"
             "PainterMethodChild.setCenter(2147483647, -2147483648);"
             "PainterMethodChild.setExtent(99999999999, -99999999999);"
             "PainterMethodChild.setPositionGlobal(-2147483648, -2147483648);");
   GuiControl* root = dynamic_cast<GuiControl*>(scriptObject("PainterRoot"));
   ASSERT_NE(root, nullptr);
   const std::string max = std::to_string(GuiMaxCoordinate), min = std::to_string(-GuiMaxCoordinate);
   EXPECT_EQ(runScript("return PainterRoot.getPosition();"), min + " " + max);
   EXPECT_EQ(runScript("return PainterRoot.getExtent();"), max + " " + max);
   EXPECT_EQ(runScript("return PainterRoot.getMinExtent();"), min + " " + max);
   EXPECT_EQ(runScript("return PainterFieldChild.getPosition();"), max + " " + min);
   // The minimum extent (8 2) still holds.
   EXPECT_EQ(runScript("return PainterFieldChild.getExtent();"), max + " 2");
   EXPECT_EQ(runScript("return PainterMethodChild.getExtent();"), max + " 2");
   EXPECT_EQ(runScript("return PainterRoot.pointInControl(-2147483648, -2147483648);"), "0");
   runScript("PainterRoot.findHitControl(2147483647, 2147483647); PainterRoot.getGlobalCenter();"
             "PainterMethodChild.getGlobalCenter();");

   root->awaken();
   for (S32 kind : {1, 2, 3, 4, 5})
   {
      dynamic_cast<GuiControlProfile*>(scriptObject("PainterExtreme"))->mBorder = kind;
      gl->clear();
      root->onRender(root->getPosition(), RectI(-GuiMaxCoordinate, -GuiMaxCoordinate, 2 * GuiMaxCoordinate,
                                                2 * GuiMaxCoordinate));
      EXPECT_FALSE(decodeDrawing(*gl).empty()) << kind;
   }
   root->sleep();
   runScript("PainterExtreme.delete();");
}
