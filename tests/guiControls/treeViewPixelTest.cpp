// What the tree view leaves on screen, on Mesa under a virtual X server: the line art of each row
// from a bitmap array and the item icons, both made by Pillow as solid pieces of distinct colours.
// The rows are drawn with a black font on black, so the window holds nothing but the art and the
// icons; the test paints what the drawing rules put where (ancestor lines in their columns, the
// art piece each item's place selects, icons shifted by their own width and centred in the row,
// the highlight under the expand image of a parent under the mouse) and compares every pixel.
//
// What it costs besides its own process (an X server and a GL context): two processors.
// ctest: PROCESSORS 2

#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "guiControlsFixture.h"
#include "platform/platformWindow.h"
#include "support/glTestContext.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr S32 Row = 14;   // itemHeight
constexpr S32 Tab = 20;   // tabSize
constexpr S32 Piece = 8;  // the width and height of the art pieces
constexpr S32 HotWidth = 12;
const ColorI kBlack(0, 0, 0, 255);
const ColorI kIconA(250, 200, 0, 255); // 6 x 6
const ColorI kIconB(0, 200, 250, 255); // 6 x 4

/// The colour of bitmap-array piece i: no two alike, none black or the magenta separator.
ColorI pieceColour(int i)
{
   return ColorI(U8(30 + 17 * i), U8(240 - 13 * i), U8(60 + 11 * i), 255);
}

/// Writes with Pillow the bitmap array (13 pieces in one band, piece 12 wider) and the two icons.
void writeFixtures(const std::string& folder)
{
   std::string colours;
   for (int i = 0; i < 13; ++i)
   {
      const ColorI c = pieceColour(i);
      colours += "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "),";
   }
   const std::string program = "from PIL import Image, ImageDraw\n"
                               "colours = [" + colours + "]\n"
                               "widths = [" + std::to_string(Piece) + "] * 12 + [" + std::to_string(HotWidth) + "]\n"
                               "s = " + std::to_string(Piece) + "\n"
                               "image = Image.new('RGB', (sum(widths) + len(widths), s + 2), (255, 0, 255))\n"
                               "draw = ImageDraw.Draw(image)\n"
                               "x = 0\n"
                               "for w, c in zip(widths, colours):\n"
                               "    draw.rectangle([x, 1, x + w - 1, s], fill=c)\n"
                               "    x += w + 1\n"
                               "image.save('treePixels.png')\n"
                               "Image.new('RGB', (6, 6), (250, 200, 0)).save('iconA.png')\n"
                               "Image.new('RGB', (6, 4), (0, 200, 250)).save('iconB.png')\n";
   std::string output;
   ASSERT_EQ(runCommand("cd " + shellQuoted(folder) + " && " + pythonWithPillow() + " -c " + shellQuoted(program), &output),
             0)
      << output;
}

class TreeViewPixelTest : public GuiControlsPixelTest
{
protected:
   TreeViewPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}
   void SetUp() override
   {
      GuiControlsPixelTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      if (pythonWithPillow().empty())
         ZEMORA_MISSING_TOOL("Pillow is not installed");
      writeFixtures(dir.path().string());
      ResourceManager::addPath(dir.path().c_str());
   }
   void TearDown() override
   {
      runScript("if (isObject(T1)) T1.delete(); if (isObject(TreePixels)) TreePixels.delete();");
      GuiControlsPixelTest::TearDown();
   }

   /// Draws the tree alone on black at an offset and reads the window back.
   void render(GuiControl* ctrl, Point2I offset)
   {
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(offset, ctrl->getExtent()));
      ctrl->onRender(offset, RectI(offset, ctrl->getExtent()));
      pixels = context->readBack(0, 0, kWidth, kHeight);
   }
   ColorI pixelAt(int x, int y) const
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }

   /// The expected window: black, with rectangles painted over each other in drawing order.
   struct Painting
   {
      std::vector<ColorI> at = std::vector<ColorI>(size_t(kWidth) * kHeight, kBlack);
      void paint(Point2I corner, Point2I extent, const ColorI& colour)
      {
         for (int y = corner.y; y < corner.y + extent.y; ++y)
            for (int x = corner.x; x < corner.x + extent.x; ++x)
               at[size_t(y) * kWidth + size_t(x)] = colour;
      }
   };
   /// How many pixels differ from the painting; the first few described in `first`.
   int differences(const Painting& expected, std::string& first) const
   {
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y)
         for (int x = 0; x < kWidth; ++x)
         {
            const ColorI& want = expected.at[size_t(y) * kWidth + size_t(x)];
            if (pixelAt(x, y) == want)
               continue;
            if (wrong++ < 5)
               first += describeColor(pixelAt(x, y)) + " for " + describeColor(want) + " at " + std::to_string(x) + ", " +
                        std::to_string(y) + "; ";
         }
      return wrong;
   }

   std::vector<U8> pixels;
};
} // namespace

TEST_F(TreeViewPixelTest, RowsShowTheirLineArtAndIconsWhereTheRulesPutThem)
{
   // parent { c1 c2 } quiet: the parent shows icon B expanded and icon A collapsed, quiet icon A.
   runScript("new GuiControlProfile(TreePixels) { bitmap = \"treePixels\"; fontType = \"DejaVu Sans\"; fontSize = 10;"
             "  fontColor = \"0 0 0 255\"; fontColorHL = \"0 0 0 255\"; };"
             "new GuiControl(T1) { extent = \"300 200\";"
             "  new GuiTreeViewCtrl(T0) { profile = TreePixels; itemHeight = 14; tabSize = 20; }; };"
             "function T0::onDefineIcons(%this) { %this.buildIconTable(\":iconA:iconB\"); return true; }");
   control("T1")->awaken();
   GuiTreeViewCtrl* tree = control<GuiTreeViewCtrl>("T0");
   ASSERT_NE(tree, nullptr) << "the tree woke with its bitmap array";
   runScript("$p = T0.insertItem(0, \"parent\", \"\", \"\", 1, 2); T0.insertItem($p, \"c1\"); T0.insertItem($p, \"c2\");"
             "T0.insertItem(0, \"quiet\", \"\", \"\", 1, 1); T0.expandItem($p); T0.buildVisibleTree(false);");
   ASSERT_EQ(tree->getVisibleList().size(), 4u);
   ASSERT_TRUE(tree->getIcon(1) && tree->getIcon(2)) << "icons loaded";

   const Point2I o(23, 31); // drawn away from the window's corner
   auto piece = [&](Painting& p, Point2I at, int index) {
      p.paint(at, Point2I(index == 12 ? HotWidth : Piece, Piece), pieceColour(index));
   };
   // An icon is drawn its own width right of the pen, centred in the row.
   auto icon = [&](Painting& p, Point2I pen, const ColorI& colour, S32 height) {
      p.paint(Point2I(pen.x + 6, pen.y + (Row - height) / 2), Point2I(6, height), colour);
   };
   // What one row shows: its level, its art piece, whether the ancestor line (piece 11) shows in
   // the parent's column, and its icon (0 none, 1 A, 2 B).
   struct RowArt
   {
      S32 level;
      int piece;
      bool ancestorLine;
      int icon;
   };
   struct Case
   {
      const char* name;
      const char* script; // run before the drawing
      bool hotParent;     // the mouse over the parent's expand image
      std::vector<RowArt> rows;
   };
   const Case cases[] = {
      // The expanded parent with a next sibling: 3 + 1; c1 has a next sibling: 2; c2 is last: 1;
      // quiet, a last leaf: 1. The children draw the ancestor line in the parent's column, since
      // the parent has a next sibling.
      {"expanded", "", false, {{0, 4, false, 2}, {1, 2, true, 0}, {1, 1, true, 0}, {0, 1, false, 1}}},
      // Collapsed with a next sibling: 7 + 1, and its normal image.
      {"collapsed", "T0.expandItem($p, false); T0.buildVisibleTree(false);", false,
       {{0, 8, false, 1}, {0, 1, false, 1}}},
      // quiet gone: an expanded parent alone is 3 + 0, and no ancestor line is drawn.
      {"alone", "T0.expandItem($p); T0.removeItem(4); T0.buildVisibleTree(false);", false,
       {{0, 3, false, 2}, {1, 2, false, 0}, {1, 1, false, 0}}},
      // The highlight (piece 12, wider than the art) first, then the art and the icon over it.
      {"hot", "", true, {{0, 3, false, 2}, {1, 2, false, 0}, {1, 1, false, 0}}},
   };
   for (const Case& c : cases)
   {
      runScript(c.script);
      if (c.hotParent)
         tree->onMouseMove(mouse(Piece / 2, Row / 2));
      ASSERT_EQ(tree->getVisibleList().size(), c.rows.size()) << c.name;
      render(tree, o);

      Painting expected;
      for (size_t r = 0; r < c.rows.size(); ++r)
      {
         const RowArt& row = c.rows[r];
         const S32 top = o.y + S32(r) * Row;
         if (row.ancestorLine)
            piece(expected, Point2I(o.x, top), 11);
         const Point2I pen(o.x + row.level * Tab, top);
         if (c.hotParent && r == 0)
            piece(expected, pen, 12);
         piece(expected, pen, row.piece);
         if (row.icon == 1)
            icon(expected, pen, kIconA, 6);
         else if (row.icon == 2)
            icon(expected, pen, kIconB, 4);
      }
      std::string first;
      EXPECT_EQ(differences(expected, first), 0) << c.name << ": " << first;
   }
}
