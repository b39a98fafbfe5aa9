// One laid-out page on screen (Mesa under a virtual X server): the page's bitmap and atoms are
// drawn where the layout put them, and what reaches the screen shows the layout is sound: the
// bitmap's rectangle is all bitmap, every atom with letters leaves ink in its own box, and no ink
// falls outside the atoms' boxes or on the bitmap, so text flowed around it without overlap.
// ctest: PROCESSORS 2

#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gl/platformGL.h"
#include "gui/controls/guiMLTextCtrl.h"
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
} // namespace
