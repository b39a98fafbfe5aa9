// One laid-out page on screen (Mesa under a virtual X server): the page's bitmap and atoms are
// drawn where the layout put them, and what reaches the screen shows the layout is sound: the
// bitmap's rectangle is all bitmap, every atom with letters leaves ink in its own box, and no ink
// falls outside the atoms' boxes or on the bitmap, so text flowed around it without overlap.
//
// Then the control's own drawing, colour by colour: a selection's highlight one pixel wider and
// higher than its characters, shadows, alpha scaled as a byte, links underlined unless they are
// game links, division bands, clipped text followed by dots, the colour table of in-text codes,
// placed bitmaps and the edit control's caret.
// ctest: PROCESSORS 2

#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gl/platformGL.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/platformWindow.h"
#include "support/glTestContext.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class MLTextPixelTest : public GuiControlsPixelTest
{
protected:
   MLTextPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}

   bool inked(int x, int y) const
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return p[0] > 40 || p[1] > 40 || p[2] > 40;
   }

   std::vector<U8> pixels;
};

TEST_F(MLTextPixelTest, APageDrawnWhereItWasLaidOut)
{
   writeImage("pics/block.png", 100, 60, ColorI(255, 0, 0, 255));
   runScript("new GuiControlProfile(P0) { fontType = \"DejaVu Sans\"; fontSize = 16; fontColor = \"255 255 255\"; };"
             "new GuiMLTextCtrl(T0) { profile = P0; position = \"0 0\"; extent = \"300 10\"; };");
   GuiMLTextCtrl* ml = control<GuiMLTextCtrl>("T0");
   const std::string page =
      "<bitmap:pics/block>The quick brown fox jumps over the lazy dog while the <color:00ff00>green "
      "words<color:ffffff> wrap around the picture and then run on below it, <font:DejaVu Sans:24>bigger"
      "<font:DejaVu Sans:16> and smaller.\n<just:center>centred line\n<tab:40,200>a\tb\tc";
   ml->setText(page.c_str(), U32(page.size()));
   ml->reflow();
   const MLTextLayout& layout = ml->getLayout();
   ASSERT_NE(layout.getBitmaps(), nullptr);

   dglSetClipRect(RectI(0, 0, kWidth, kHeight));
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   const UTF16* text = ml->getTextBuffer().utf16();
   const FlowBlocker& picture = layout.getBitmaps()->blocker;
   dglClearBitmapTint();
   dglDrawBitmap(layout.getBitmaps()->bitmap->texture, Point2I(picture.x, picture.y));
   struct Box
   {
      RectI rect;
      bool letters;
   };
   std::vector<Box> boxes;
   for (const LayoutLine* line = layout.getLines(); line; line = line->next)
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
      {
         dglSetBitmapTint(atom->style->color.toColorF());
         dglDrawTextCount(atom->style->font->font.operator->(), Point2I(atom->x, atom->y), text + atom->textStart,
                          U32(atom->length));
         bool letters = false;
         for (S32 i = 0; i < atom->length; ++i)
            letters = letters || text[atom->textStart + i] > ' ';
         // Glyphs may overhang their advance by a pixel on either side.
         boxes.push_back({RectI(atom->x - 1, line->y, atom->width + 2, line->height), letters});
      }
   pixels = context->readBack(0, 0, kWidth, kHeight);

   // The picture is whole: no text was drawn over it (but for the pixel a glyph beside it may
   // overhang, as it may overhang any neighbour).
   for (int y = picture.y; y < picture.y + picture.height; ++y)
      for (int x = picture.x; x < picture.x + picture.width - 1; ++x)
      {
         const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
         ASSERT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0) << "picture pixel " << x << ", " << y;
      }

   // Every atom with letters leaves ink in its box; no ink outside the boxes and the picture.
   for (const Box& box : boxes)
   {
      if (!box.letters)
         continue;
      bool any = false;
      for (int y = box.rect.point.y; y < box.rect.point.y + box.rect.extent.y && !any; ++y)
         for (int x = std::max(box.rect.point.x, 0); x < box.rect.point.x + box.rect.extent.x && !any; ++x)
            any = inked(x, y);
      EXPECT_TRUE(any) << "atom at " << box.rect.point.x << ", " << box.rect.point.y;
   }
   int stray = 0;
   for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
      {
         if (!inked(x, y) || (x >= picture.x && x < picture.x + picture.width && y >= picture.y && y < picture.y + picture.height))
            continue;
         bool inside = false;
         for (const Box& box : boxes)
            inside = inside || (x >= box.rect.point.x && x < box.rect.point.x + box.rect.extent.x &&
                                y >= box.rect.point.y && y < box.rect.point.y + box.rect.extent.y);
         if (!inside && stray++ == 0)
            ADD_FAILURE() << "ink outside every atom at " << x << ", " << y;
      }
   EXPECT_EQ(stray, 0);

   // The text beside the picture starts right of it; the lines below it start at the left edge.
   const LayoutLine* first = layout.getLines();
   EXPECT_EQ(first->atoms->x, picture.x + picture.width);
   const LayoutLine* below = first;
   while (below && below->y < picture.y + picture.height)
      below = below->next;
   ASSERT_NE(below, nullptr);
   EXPECT_EQ(below->atoms->x, 0);
}

/// The control drawn on black, its colours all distinct: text white, highlight fill blue and
/// highlighted text yellow, links green (red while pressed), the code-3 colour magenta, the caret
/// cyan.
class MLTextDrawingTest : public GuiControlsPixelTest
{
protected:
   MLTextDrawingTest() : GuiControlsPixelTest(kWidth, kHeight) {}

   void SetUp() override
   {
      GuiControlsPixelTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      runScript("new GuiControlProfile(P0) { fontType = \"DejaVu Sans Mono\"; fontSize = 16; canKeyFocus = true;"
                "   modal = true; fontColor = \"255 255 255\"; fontColorHL = \"255 255 0\"; fontColorNA = \"255 0 255\";"
                "   fontColorLink = \"0 255 0\"; fontColorLinkHL = \"255 0 0\"; fillColorHL = \"0 0 255\";"
                "   cursorColor = \"0 255 255\"; };");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsPixelTest::TearDown();
   }

   GuiMLTextCtrl* show(const std::string& text, const char* className = "GuiMLTextCtrl")
   {
      runScript("if (isObject(Page)) Page.delete();"
                "new GuiControl(Page) { extent = \"400 300\"; new " + std::string(className) +
                "(T0) { profile = P0; position = \"0 0\"; extent = \"400 20\"; }; };");
      canvas->setContent(control("Page"));
      GuiMLTextCtrl* ml = control<GuiMLTextCtrl>("T0");
      ml->setText(text.c_str(), U32(text.size()));
      ml->reflow();
      return ml;
   }
   void draw(GuiMLTextCtrl* ml)
   {
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ml->onRender(Point2I(0, 0), RectI(0, 0, kWidth, kHeight));
      pixels = context->readBack(0, 0, kWidth, kHeight);
   }
   ColorI pixel(int x, int y) const
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }
   /// Pixels of a colour (each channel within 40) in a rectangle.
   int count(const RectI& area, const ColorI& color) const
   {
      int found = 0;
      for (int y = std::max(area.point.y, 0); y < std::min(area.point.y + area.extent.y, kHeight); ++y)
         for (int x = std::max(area.point.x, 0); x < std::min(area.point.x + area.extent.x, kWidth); ++x)
         {
            const ColorI p = pixel(x, y);
            found += std::abs(p.red - color.red) < 40 && std::abs(p.green - color.green) < 40 &&
                     std::abs(p.blue - color.blue) < 40;
         }
      return found;
   }
   /// The brightest channel of any pixel in the rectangle.
   int brightest(const RectI& area) const
   {
      int most = 0;
      for (int y = area.point.y; y < area.point.y + area.extent.y; ++y)
         for (int x = area.point.x; x < area.point.x + area.extent.x; ++x)
         {
            const ColorI p = pixel(x, y);
            most = std::max({most, int(p.red), int(p.green), int(p.blue)});
         }
      return most;
   }
   void selectWithTheMouse(GuiMLTextCtrl* ml, S32 advance, S32 first, S32 last)
   {
      ml->onMouseDown(mouse(first * advance + 1, 5));
      ml->onMouseDragged(mouse((last + 1) * advance + 1, 5));
      ml->onMouseUp(mouse((last + 1) * advance + 1, 5));
   }

   const ColorI white{255, 255, 255}, yellow{255, 255, 0}, blue{0, 0, 255}, green{0, 255, 0}, red{255, 0, 0},
      magenta{255, 0, 255}, cyan{0, 255, 255};
   GuiCanvas* canvas = nullptr;
   std::vector<U8> pixels;
};

TEST_F(MLTextDrawingTest, ASelectionIsHighlightedOneCharacterRangeWide)
{
   GuiMLTextCtrl* ml = show("MMMMMMMM");
   const LayoutLine* line = ml->getLayout().getLines();
   const S32 advance = line->atoms->width / 8;
   selectWithTheMouse(ml, advance, 2, 4);
   ASSERT_TRUE(ml->isSelectionActive());
   // The drag laid the text out again: the lines are new records.
   line = ml->getLayout().getLines();
   draw(ml);
   // The fill covers characters 2 to 4 and one pixel more each way down and right.
   const RectI highlight(2 * advance, line->y, 3 * advance + 1, line->height + 1);
   EXPECT_EQ(count(highlight, white), 0) << "no normal text inside";
   EXPECT_GT(count(highlight, yellow), 20) << "the selected letters";
   EXPECT_GT(count(highlight, blue), 20);
   EXPECT_EQ(pixel(highlight.point.x + highlight.extent.x - 1, line->y + line->height), blue);
   EXPECT_EQ(pixel(highlight.point.x + highlight.extent.x, line->y + line->height + 1), ColorI(0, 0, 0));
   EXPECT_EQ(count(RectI(0, 0, 2 * advance, 40), blue), 0);
   EXPECT_GT(count(RectI(0, 0, 2 * advance, 40), white), 20) << "the letters before, as they are";
   EXPECT_GT(count(RectI(5 * advance + 1, 0, 3 * advance, 40), white), 20) << "and after";
}

TEST_F(MLTextDrawingTest, ShadowsAlphaAndColourCodes)
{
   GuiMLTextCtrl* ml = show("<shadowcolor:ff0000><shadow:3:3>MMMM");
   draw(ml);
   EXPECT_GT(count(RectI(0, 0, 100, 40), red), 10) << "the shadow";
   EXPECT_GT(count(RectI(0, 0, 100, 40), white), 10) << "the text over it";

   // The alpha is the colour's alpha times the control's, kept to its low eight bits: 0.5 halves,
   // 2 makes 510, which leaves 254.
   struct
   {
      const char* alpha;
      int low, high;
   } cases[] = {{"0.5", 110, 145}, {"2", 245, 255}, {"0", 0, 0}};
   ml = show("MMMM");
   for (const auto& c : cases)
   {
      runScript(std::string("T0.setAlpha(") + c.alpha + ");");
      draw(ml);
      const int most = brightest(RectI(0, 0, 100, 40));
      EXPECT_GE(most, c.low) << c.alpha;
      EXPECT_LE(most, c.high) << c.alpha;
   }

   // Code 3 names the table's third colour, only with allowColorChars.
   ml = show("MM\x03MM");
   draw(ml);
   EXPECT_EQ(count(RectI(0, 0, 200, 40), magenta), 0);
   runScript("T0.allowColorChars = true;");
   draw(ml);
   EXPECT_GT(count(RectI(0, 0, 200, 40), magenta), 10);
}

TEST_F(MLTextDrawingTest, LinksDivisionsClipsAndBitmaps)
{
   writeImage("pics/square.png", 20, 20, ColorI(255, 0, 0, 255));
   GuiMLTextCtrl* ml = show("<a:here>MMM</a> <a:GameLink 3>MMM</a>\n<div:1>band\n<clip:40>MMMMMMMMMMMM</clip>\n"
                            "<bitmap:pics/square>");
   const LayoutLine* first = ml->getLayout().getLines();
   const LayoutAtom* link = first->atoms;
   const LayoutAtom* gameLink = link->next->next;
   ASSERT_TRUE(link->link && gameLink && gameLink->link);
   draw(ml);
   const S32 underline = link->y + link->baseline + 2;
   EXPECT_GE(count(RectI(link->x, underline, link->width, 1), green), link->width - 1) << "underlined";
   EXPECT_EQ(count(RectI(gameLink->x, underline, gameLink->width, 1), green), 0) << "a game link is not";
   EXPECT_GT(count(RectI(gameLink->x, 0, gameLink->width, first->height), green), 10) << "but drawn in the link colour";

   // Pressed, the link and its underline light up in the highlight colour.
   ml->onMouseDown(mouse(link->x + 2, link->y + 2));
   draw(ml);
   EXPECT_GE(count(RectI(link->x, underline, link->width, 1), red), link->width - 1);
   ml->onMouseUp(mouse(300, 250));

   const LayoutLine* band = first->next;
   EXPECT_EQ(pixel(390, band->y + 1), blue) << "the band runs the control's width";
   EXPECT_EQ(pixel(390, first->y + 1), ColorI(0, 0, 0));

   // The clipped atom keeps what fits with room for the dots, which follow it.
   const LayoutLine* clipped = band->next;
   const LayoutAtom* cut = clipped->atoms;
   ASSERT_TRUE(cut && cut->clipped);
   const S32 advance = link->width / 3;
   const S32 kept = cut->x + cut->length * advance;
   EXPECT_GT(count(RectI(kept, clipped->y, 40 - cut->length * advance, clipped->height), white), 2) << "...";
   EXPECT_EQ(count(RectI(41, clipped->y, 200, clipped->height), white), 0);

   const PlacedBitmap* square = ml->getLayout().getBitmaps();
   ASSERT_NE(square, nullptr);
   EXPECT_EQ(count(RectI(square->blocker.x, square->blocker.y, 20, 20), red), 400);
}

TEST_F(MLTextDrawingTest, TheCaretShowsOnlyInTheFirstResponder)
{
   GuiMLTextEditCtrl* edit = static_cast<GuiMLTextEditCtrl*>(show("MMMM", "GuiMLTextEditCtrl"));
   edit->setCursorPosition(2);
   draw(edit);
   EXPECT_EQ(count(RectI(0, 0, 200, 40), cyan), 0);
   edit->setFirstResponder();
   ASSERT_TRUE(edit->isFirstResponder());
   draw(edit);
   Point2I top, bottom;
   edit->getCaretRect(top, bottom);
   EXPECT_GE(count(RectI(top.x - 1, top.y, 3, bottom.y - top.y), cyan), bottom.y - top.y - 1);
}
} // namespace
