// What buttons draw, read back from the recording GL table: the state sets of a push button's
// bitmap array, its filled frame without one, the check box's pictures, the icon button's icon
// places and the separator's lines.

#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiCheckBoxCtrl.h"
#include "gui/controls/guiIconButtonCtrl.h"
#include "gui/controls/guiSeparatorCtrl.h"
#include "gui/controls/guiToolboxButtonCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// Draws real controls into a GL table that records the calls, then compares the recorded shapes
// with expected rectangles, colours and source pieces. Each test builds its objects by script,
// fetches the control by name, awakens it, and only then renders it. The render helper empties the
// recording first, so what is read back belongs to the latest render alone. Input goes straight to
// the control's mouse handlers or through script, and a new render shows its effect. Pictures and
// frames are read as shapes, while caption glyphs are looked for in the array draws.
class ButtonDrawingTest : public GuiControlsTest
{
protected:
   // The clip rectangle is the control's own extent moved to the offset, so expected positions are
   // the offset plus a place inside the control.
   void render(GuiControl* ctrl, Point2I offset = Point2I(0, 0))
   {
      gl->clear();
      ctrl->onRender(offset, RectI(offset, ctrl->getExtent()));
   }

   /// The bitmap-array bands (rows of pieces) the drawn pieces came from, by their source's top.
   std::set<S32> bandsDrawn(GuiControlProfile* profile, U32 pieceHeight)
   {
      // The quads carry texture coordinates from 0 to 1, so the texture's height is needed to turn
      // v0 back into a pixel row.
      const F32 height = F32(profile->mTextureHandle.getHeight());
      std::set<S32> bands;
      for (const DrawOp& quad : drawnShapes(*gl, DrawOp::Bitmap))
      {
         // The 0.01 keeps a product such as 5.9999 from being floored to the row above.
         const S32 top = S32(std::floor(quad.v0 * height + 0.01f));
         // Bands repeat every piece height plus one separating row, after a first row of one
         // pixel. With pieces 4 high, tops 1, 6, 11 and 16 give bands 0, 1, 2 and 3. The set folds
         // the pieces of one band into one entry, so a button that mixed two sets would show two
         // entries.
         bands.insert((top - 1) / S32(pieceHeight + 1));
      }
      return bands;
   }

   /// A profile whose bitmap array has `sets` nine-piece sets (one band each, distinct colours).
   GuiControlProfile* themedProfile(const char* name, int sets, int border = -2)
   {
      // Each set becomes a band of nine 4 x 4 pieces whose red is 40 * s + 20: 20, 60, 100, 140
      // for four sets. The value goes through U8, so from a seventh set on (260) it would wrap.
      std::vector<std::vector<ColorI>> bands;
      for (int s = 0; s < sets; ++s)
         bands.push_back(std::vector<ColorI>(9, ColorI(U8(40 * s + 20), 100, 100, 255)));
      std::unique_ptr<GBitmap> image(bitmapArrayImage(bands, 4, 4));
      writeImage(std::string(name) + ".png", *image);
      // The bitmap is named without its extension, and the image has to be on disk before the
      // profile that refers to it is created.
      runScript(std::string("new GuiControlProfile(") + name + ") { bitmap = \"" + name + "\"; border = " +
                std::to_string(border) + "; };");
      return dynamic_cast<GuiControlProfile*>(scriptObject(name));
   }
};

TEST_F(ButtonDrawingTest, PushButtonStatesPickTheirSetOfTheBitmapArray)
{
   struct Case
   {
      int sets;
      S32 normal, pressed, highlighted, inactive; // bands (set - 1)
   } cases[] = {
      {2, 0, 0, 0, 0}, // 18 pieces: every state draws set 1
      {4, 0, 1, 2, 3}, // 36 pieces: a set per state
   };
   // The steps build on each other: every render shows the state left by the handlers called
   // before it, so moving one changes what the later expectations mean.
   for (const Case& c : cases)
   {
      GuiControlProfile* profile = themedProfile("P0", c.sets);
      runScript("new GuiButtonCtrl(T0) { profile = P0; extent = \"60 20\"; };");
      GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
      button->awaken();
      ASSERT_TRUE(button->hasBitmapArray());
      render(button);
      EXPECT_EQ(drawnShapes(*gl, DrawOp::Bitmap).size(), 9u) << "nine pieces";
      // Comparing with a set of one element checks two things at once: the right band was used,
      // and no piece came from another.
      EXPECT_EQ(bandsDrawn(profile, 4), std::set<S32>{c.normal}) << c.sets;
      button->onMouseDown(mouse());
      render(button);
      EXPECT_EQ(bandsDrawn(profile, 4), std::set<S32>{c.pressed}) << c.sets;
      // The release comes before the enter, so that the next render shows a button that is hovered
      // and no longer held.
      button->onMouseUp(mouse());
      button->onMouseEnter(mouse());
      render(button);
      EXPECT_EQ(bandsDrawn(profile, 4), std::set<S32>{c.highlighted}) << c.sets;
      // The mouse leaves first, so the inactive picture is not measured on a button that is still
      // hovered.
      button->onMouseLeave(mouse());
      button->setActive(false);
      render(button);
      EXPECT_EQ(bandsDrawn(profile, 4), std::set<S32>{c.inactive}) << c.sets;
      // A toggle that is on draws as pressed.
      runScript("T0.setActive(true); T0.buttonType = \"ToggleButton\"; T0.setStateOn(true);");
      render(button);
      EXPECT_EQ(bandsDrawn(profile, 4), std::set<S32>{c.pressed}) << c.sets;
      // The next case creates objects with the same names, so both go here, the button before the
      // profile it uses.
      runScript("T0.delete(); P0.delete();");
   }
}

TEST_F(ButtonDrawingTest, WithoutAnArrayABorderedButtonDrawsAFilledFrame)
{
   runScript("new GuiControlProfile(P0) { border = 1; borderColor = \"1 1 1 255\"; fillColor = \"2 2 2 255\";"
             "  borderColorHL = \"3 3 3 255\"; fillColorHL = \"4 4 4 255\"; };"
             "new GuiButtonCtrl(T0) { profile = P0; extent = \"60 20\"; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   EXPECT_FALSE(button->hasBitmapArray());
   render(button, Point2I(5, 5));
   std::vector<DrawOp> shapes = drawnShapes(*gl);
   // The order counts as well: the fill is recorded first and the outline after it. This has to be
   // an ASSERT, since the lines below index both shapes.
   ASSERT_EQ(shapes.size(), 2u);
   EXPECT_EQ(shapes[0].kind, DrawOp::Fill);
   // The fill lies inside the one-pixel frame: 5 + 1 = 6 for the corner, 60 - 2 = 58 and 20 - 2 =
   // 18 for the size. The outline keeps the full extent.
   EXPECT_EQ(shapes[0].area(), RectI(6, 6, 58, 18));
   EXPECT_EQ(shapes[0].color, ColorI(2, 2, 2, 255));
   EXPECT_EQ(shapes[1].kind, DrawOp::Outline);
   EXPECT_EQ(shapes[1].area(), RectI(5, 5, 60, 20));
   EXPECT_EQ(shapes[1].color, ColorI(1, 1, 1, 255));

   button->onMouseDown(mouse());
   render(button, Point2I(5, 5));
   shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 2u);
   // The button is still held here, and a held button takes the HL colours for both fill and
   // frame.
   EXPECT_EQ(shapes[0].color, ColorI(4, 4, 4, 255));
   EXPECT_EQ(shapes[1].color, ColorI(3, 3, 3, 255));

   // No border and no array: nothing but the caption.
   runScript("P0.border = 0;");
   // The profile is changed while the button is awake and still pressed; the next render already
   // follows the new border.
   render(button, Point2I(5, 5));
   EXPECT_TRUE(drawnShapes(*gl).empty());
}

TEST_F(ButtonDrawingTest, APressedButtonsCaptionSinksByAPixel)
{
   runScript("new GuiButtonCtrl(T0) { extent = \"80 20\"; text = \"Go\"; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   // Where the caption's first glyph lands.
   auto captionAt = [&]() {
      render(button, Point2I(10, 10));
      EXPECT_FALSE(gl->arrayDraws().empty());
      // The lambda returns a value, so gtest's ASSERT macros can't be used in it. The expectation
      // records the failure, and the test below it returns a dummy point instead of indexing an
      // empty list. The || stops before [0] when there are no draws.
      EXPECT_FALSE(gl->arrayDraws().empty() || gl->arrayDraws()[0].vertices.empty());
      if (gl->arrayDraws().empty() || gl->arrayDraws()[0].vertices.empty())
         return Point2F(0, 0);
      return Point2F(gl->arrayDraws()[0].vertices[0].x, gl->arrayDraws()[0].vertices[0].y);
   };
   const Point2F normal = captionAt();
   button->onMouseDown(mouse());
   const Point2F pressed = captionAt();
   // The shift is one pixel right and one down, measured against the unpressed caption, so the
   // test doesn't depend on the font's metrics.
   EXPECT_FLOAT_EQ(pressed.x, normal.x + 1);
   EXPECT_FLOAT_EQ(pressed.y, normal.y + 1);
   button->onMouseUp(mouse());
   EXPECT_FLOAT_EQ(captionAt().x, normal.x) << "back after the release";
}

TEST_F(ButtonDrawingTest, CheckBoxPicturesFollowStateAndPress)
{
   // Four box pictures of 6 x 8 on one band.
   const ColorI colors[] = {ColorI(10, 0, 0, 255), ColorI(20, 0, 0, 255), ColorI(30, 0, 0, 255), ColorI(40, 0, 0, 255)};
   std::unique_ptr<GBitmap> image(bitmapArrayImage({{colors[0], colors[1], colors[2], colors[3]}}, 6, 8));
   writeImage("boxes.png", *image);
   runScript("new GuiControlProfile(P0) { bitmap = \"boxes\"; };"
             "new GuiCheckBoxCtrl(T0) { profile = P0; extent = \"100 20\"; };");
   GuiCheckBoxCtrl* box = control<GuiCheckBoxCtrl>("T0");
   box->awaken();
   const F32 width = F32(box->getControlProfile()->mTextureHandle.getWidth());
   // Gives the index of the box picture used, or -1 when nothing was drawn. Pictures are 6 wide
   // plus one separating column, so dividing the rounded source x by 7 gives the index: 14 or 15
   // both give picture 2.
   auto pictureDrawn = [&]() {
      const std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
      EXPECT_EQ(quads.size(), 1u);
      if (quads.empty())
         return -1;
      // Piece n starts at x = 7 n.
      return S32(std::lround(quads[0].u0 * width)) / 7;
   };
   render(box, Point2I(10, 10));
   EXPECT_EQ(pictureDrawn(), 0);
   // Unscaled, centred vertically: (20 - 8) / 2 = 6 down.
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Bitmap)[0].area(), RectI(10, 16, 6, 8));
   box->onMouseDown(mouse());
   render(box);
   EXPECT_EQ(pictureDrawn(), 2) << "off and pressed";
   box->onMouseUp(mouse());
   render(box);
   EXPECT_EQ(pictureDrawn(), 1) << "on";
   box->onMouseDown(mouse());
   render(box);
   EXPECT_EQ(pictureDrawn(), 3) << "on and pressed";
   // This second release switches the box off again, so the inactive picture below is that of an
   // unchecked box. It is the same picture 2 as for off and pressed.
   box->onMouseUp(mouse());
   box->setActive(false);
   render(box);
   EXPECT_EQ(pictureDrawn(), 2) << "inactive";

   // The inspector's rows draw the box a few pixels in.
   box->setActive(true);
   box->setBoxIndent(4);
   render(box, Point2I(10, 10));
   // The indent moves the box sideways only: 10 + 4 = 14, while y stays at the centred 16.
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Bitmap)[0].area().point, Point2I(14, 16));
}

TEST_F(ButtonDrawingTest, IconButtonsPlaceTheirIcon)
{
   writeImage("icons/star.png", 10, 6, ColorI(9, 9, 9, 255));
   runScript("new GuiControlProfile(P0);"
             "new GuiIconButtonCtrl(T0) { profile = P0; extent = \"80 40\"; iconBitmap = \"icons/star\"; buttonMargin = \"3 5\"; };");
   GuiIconButtonCtrl* icon = control<GuiIconButtonCtrl>("T0");
   icon->awaken();
   // Checked before any drawing, so that an icon that failed to load is reported with its name and
   // not as a missing quad.
   ASSERT_FALSE(icon->getIconTexture().isNull()) << icon->getIconBitmapName();
   struct Case
   {
      const char* location;
      bool fit;
      RectI expected;
   } cases[] = {
      {"Left", false, RectI(100 + 3, 50 + 5, 10, 6)},
      {"Right", false, RectI(100 + 80 - 10 - 3, 50 + 40 - 6 - 5, 10, 6)},
      {"Left", true, RectI(100 + 3, 50 + 5, 80 - 6, 40 - 10)},
   };
   // The margin "3 5" is 3 across and 5 down. "Left" puts the icon at the top left, (103, 55);
   // "Right" puts it at the bottom right, x = 100 + 80 - 10 - 3 = 167 and y = 50 + 40 - 6 - 5 =
   // 79. Fitted to the button, the icon loses the margin on both sides and is stretched to 74 x
   // 30.
   for (const Case& c : cases)
   {
      runScript(std::string("T0.iconLocation = ") + c.location + "; T0.sizeIconToButton = " + (c.fit ? "1" : "0") + ";");
      render(icon, Point2I(100, 50));
      const std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
      ASSERT_EQ(quads.size(), 1u) << c.location;
      EXPECT_EQ(quads[0].area(), c.expected) << c.location << c.fit;
   }
   runScript("T0.iconLocation = None;");
   render(icon, Point2I(100, 50));
   EXPECT_TRUE(drawnShapes(*gl, DrawOp::Bitmap).empty());
   // Without a bitmap array the idle background is the inactive fill and frame.
   const std::vector<DrawOp> shapes = drawnShapes(*gl);
   ASSERT_EQ(shapes.size(), 2u);
   EXPECT_EQ(shapes[0].kind, DrawOp::Fill);
   EXPECT_EQ(shapes[1].kind, DrawOp::Outline);
}

TEST_F(ButtonDrawingTest, IconButtonCaptionsShowOnlyRightOrCentred)
{
   // The caption's glyphs are drawn from arrays; "Left", the default, and "None" place none.
   runScript("new GuiIconButtonCtrl(T0) { extent = \"120 30\"; text = \"Caption\"; };");
   GuiIconButtonCtrl* icon = control<GuiIconButtonCtrl>("T0");
   icon->awaken();
   EXPECT_EQ(runScript("return T0.textLocation;"), "Left");
   for (const char* location : {"Left", "None", "Bottom", "Top", "Right", "Center"})
   {
      runScript(std::string("T0.textLocation = ") + location + ";");
      render(icon);
      const bool placed = std::string(location) == "Right" || std::string(location) == "Center";
      // Empty must equal not placed, so the line fails both for a caption that is missing and for
      // one that shouldn't be there.
      EXPECT_EQ(gl->arrayDraws().empty(), !placed) << location;
   }
}

TEST_F(ButtonDrawingTest, ToolboxButtonsCentreTheirIconOverTheirBackground)
{
   writeImage("tools/brush.png", 16, 12, ColorI(1, 2, 3, 255));
   writeImage("tools/down.png", 8, 8, ColorI(4, 5, 6, 255));
   runScript("new GuiToolboxButtonCtrl(T0) { normalBitmap = \"tools/brush\"; loweredBitmap = \"tools/down\"; hoverBitmap = \"\"; };");
   GuiToolboxButtonCtrl* tool = control<GuiToolboxButtonCtrl>("T0");
   tool->awaken();
   render(tool, Point2I(0, 0));
   std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(quads.size(), 1u);
   // The script sets no extent, so the button has its default 48 x 48 with its centre at 24. A 16
   // x 12 icon then starts at (16, 18).
   EXPECT_EQ(quads[0].area(), RectI(24 - 8, 24 - 6, 16, 12));
   runScript("T0.performClick();");
   render(tool, Point2I(0, 0));
   quads = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(quads.size(), 2u);
   // The 8 x 8 lowered picture is stretched over the whole button. It is the first quad, so the
   // second one is drawn on top of it.
   EXPECT_EQ(quads[0].area(), RectI(0, 0, 48, 48)) << "the lowered picture while on";
}

TEST_F(ButtonDrawingTest, SeparatorLines)
{
   runScript("new GuiControlProfile(P0) { fillColor = \"5 5 5 255\"; };"
             "new GuiSeparatorCtrl(T0) { profile = P0; };"
             "new GuiSeparatorCtrl(T1) { profile = P0; type = \"Horizontal\"; extent = \"100 20\"; };");
   GuiSeparatorCtrl* vertical = control<GuiSeparatorCtrl>("T0");
   vertical->awaken();
   render(vertical, Point2I(0, 0));
   std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 1u);
   EXPECT_EQ(fills[0].area(), RectI(6, 2, 2, 31)) << "a 2 x 31 line at x 6";

   GuiSeparatorCtrl* horizontal = control<GuiSeparatorCtrl>("T1");
   horizontal->awaken();
   render(horizontal, Point2I(0, 0));
   fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 1u);
   // The line stops 2 pixels short of either end: it starts at x 2 and is 100 - 4 = 96 wide.
   EXPECT_EQ(fills[0].area(), RectI(2, 10, 96, 2));

   // With a caption: a left piece, then the rest of the line after the caption's width.
   runScript("T1.caption = \"Options\"; T1.leftMargin = 10;");
   render(horizontal, Point2I(0, 0));
   fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 2u);
   GFont* font = horizontal->getControlProfile()->mFont;
   ASSERT_NE(font, nullptr);
   // With a caption the 2-pixel line is centred on the font's height and no longer on the
   // control's: a font 14 high would give y = 6.
   const S32 y = (S32(font->getHeight()) - 2) / 2;
   EXPECT_EQ(fills[0].area(), RectI(2, y, 10, 2));
   // The 12 is the line's start at 2 plus the left margin of 10. A caption 40 wide would put the
   // second piece at x 52 with a width of 48, reaching the control's right edge.
   const S32 after = 12 + S32(font->getStrWidth("Options"));
   EXPECT_EQ(fills[1].area(), RectI(after, y, 100 - after, 2));

   // The caption is still set at this point, so this shows that neither piece of the split line is
   // drawn.
   runScript("T1.invisible = true;");
   render(horizontal, Point2I(0, 0));
   EXPECT_TRUE(drawnShapes(*gl, DrawOp::Fill).empty());
}
} // namespace
