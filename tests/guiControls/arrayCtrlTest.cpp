// The cell grid on the fake GUI host: its default geometry, selection by mouse, double click and
// keys (the key table, paging by the parent's height, the swallowed keys of a hidden, inactive or
// sleeping grid), the mouse-over cell, the callbacks and the cells drawn for an update rectangle.

#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiArrayCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/// A grid that notes every highlighted cell it is told about.
class HighlightNoteGrid : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   DECLARE_CONOBJECT(HighlightNoteGrid);
   void onCellHighlighted(Point2I cell) override { heard.push_back(cell); }
   /// What a subclass's script surface may set (the text list's cell size, say).
   void setCellSize(Point2I size) { mCellSize = size; }
   std::vector<Point2I> heard;
};
IMPLEMENT_CONOBJECT(HighlightNoteGrid);

class ArrayCtrlTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      // Named objects outlive the test otherwise, and the next test's names would find them.
      for (const char* name : {"Holder", "S"})
         runScript(std::string("if (isObject(") + name + ")) " + name + ".delete();");
      GuiControlsTest::TearDown();
   }

   /// A grid "G" of 5 x 30 cells at (10, 20) in a 95-pixel-high parent at (100, 50), awake, whose
   /// callbacks write $select, $command, $alt and $right.
   GuiArrayCtrl* makeGrid(const char* className = "GuiArrayCtrl")
   {
      runScript(std::string("new GuiControl(Holder) { position = \"100 50\"; extent = \"500 95\";"
                            "  new ") + className + "(G) { position = \"10 20\"; command = \"$command = $ThisControl;\";"
                            "    altCommand = \"$alt = $alt + 1;\"; }; };"
                            "function G::onSelect(%this, %column, %row) { $select = $select @ \"(\" @ %column SPC %row @ \")\"; }"
                            "function G::onRightMouseDown(%this, %column, %row, %point) { $right = %column @ \",\" @ %row @ \",\" @ %point; }"
                            "$select = \"\"; $command = \"\"; $alt = 0; $right = \"\";");
      control("Holder")->awaken();
      GuiArrayCtrl* grid = control<GuiArrayCtrl>("G");
      grid->setSize(grid->getGridSize());
      return grid;
   }
   /// The canvas point inside a cell of G.
   static GuiEvent at(S32 column, S32 row, U8 clicks = 1) { return mouse(110 + 80 * column + 5, 70 + 30 * row + 5, clicks); }
};

TEST_F(ArrayCtrlTest, ANewGridIsFiveByThirtyCellsOfEightyByThirty)
{
   GuiArrayCtrl* grid = makeGrid();
   EXPECT_EQ(grid->getGridSize(), Point2I(5, 30));
   EXPECT_EQ(grid->getCellSize(), Point2I(80, 30));
   EXPECT_EQ(grid->getExtent(), Point2I(400, 900));
   EXPECT_EQ(grid->getSelectedCell(), Point2I(-1, -1));
   EXPECT_TRUE(grid->isActive());
   EXPECT_TRUE(grid->getIsContainer());
}

TEST_F(ArrayCtrlTest, SelectionReportsTheCellThenRunsTheCommand)
{
   GuiArrayCtrl* grid = makeGrid();
   EXPECT_TRUE(grid->setSelectedCell(Point2I(3, 4)));
   EXPECT_EQ(runScript("return $select;"), "(3 4)");
   EXPECT_EQ(runScript("return $command;"), grid->getIdString());

   // Outside the grid: cleared, silently.
   runScript("$select = \"\"; $command = \"\";");
   EXPECT_FALSE(grid->setSelectedCell(Point2I(5, 0)));
   EXPECT_EQ(grid->getSelectedCell(), Point2I(-1, -1));
   EXPECT_EQ(runScript("return $select @ $command;"), "");

   // A click selects; a second click of a double click on that cell runs AltCommand, and one on
   // another cell does not.
   grid->onMouseDown(at(1, 2));
   EXPECT_EQ(grid->getSelectedCell(), Point2I(1, 2));
   EXPECT_EQ(runScript("return $alt;"), "0");
   grid->onMouseDown(at(1, 2, 2));
   EXPECT_EQ(runScript("return $select SPC $alt;"), "(1 2)(1 2) 1");
   grid->onMouseDown(at(2, 2, 2));
   EXPECT_EQ(runScript("return $alt;"), "1");
   grid->onMouseDown(mouse(105, 75)); // left of the grid
   EXPECT_EQ(grid->getSelectedCell(), Point2I(2, 2));

   grid->onRightMouseDown(at(4, 1));
   EXPECT_EQ(runScript("return $right;"), "4,1,435 105");
   runScript("$right = \"\";");
   grid->onRightMouseDown(mouse(600, 75));
   EXPECT_EQ(runScript("return $right;"), "");
}

TEST_F(ArrayCtrlTest, KeysMoveTheSelectionByTheTable)
{
   GuiArrayCtrl* grid = makeGrid();
   struct Case
   {
      Point2I from;
      U8 keyCode;
      Point2I to;
      bool reported;
   };
   const Case cases[] = {
      {{-1, -1}, 18, {0, 0}, true},  // Down with nothing selected
      {{0, 0}, 16, {0, 0}, true},    // Up on row 0 reports again
      {{2, 5}, 11, {2, 7}, true},    // Page Down: 95 / 30 - 1 rows
      {{2, 5}, 12, {2, 3}, true},    // Page Up
      {{2, 1}, 12, {2, 0}, true},    // clamped at the top
      {{4, 29}, 17, {4, 29}, true},  // Right at the last column
      {{4, 29}, 18, {4, 29}, true},  // Down at the last row
      {{2, 5}, 15, {1, 5}, true},    // Left
      {{2, 5}, 13, {0, 29}, true},   // End
      {{2, 5}, 14, {0, 0}, true},    // Home
   };
   for (const Case& c : cases)
   {
      grid->setSelectedCell(c.from);
      runScript("$select = \"\";");
      EXPECT_TRUE(grid->onKeyDown(key(c.keyCode))) << int(c.keyCode);
      EXPECT_EQ(grid->getSelectedCell(), c.to) << int(c.keyCode);
      EXPECT_EQ(runScript("return $select;") != "", c.reported) << int(c.keyCode);
   }

   // Another key goes to the parent (which has nobody to pass it to).
   EXPECT_FALSE(grid->onKeyDown(key(50)));

   // End on an empty grid clears the selection.
   grid->setSize(Point2I(5, 0));
   runScript("$select = \"\";");
   EXPECT_TRUE(grid->onKeyDown(key(13)));
   EXPECT_EQ(grid->getSelectedCell(), Point2I(-1, -1));
   EXPECT_EQ(runScript("return $select;"), "");
   grid->setSize(Point2I(5, 30));

   // Hidden, inactive or asleep: every key is swallowed and nothing moves.
   const std::pair<const char*, std::function<void(GuiArrayCtrl*)>> states[] = {
      {"hidden", [](GuiArrayCtrl* g) { g->setVisible(false); }},
      {"inactive", [](GuiArrayCtrl* g) { g->setActive(false); }},
      {"asleep", [](GuiArrayCtrl* g) { g->getParent()->sleep(); }},
   };
   for (const auto& [state, apply] : states)
   {
      runScript("Holder.delete();");
      grid = makeGrid();
      grid->setSelectedCell(Point2I(1, 1));
      apply(grid);
      EXPECT_TRUE(grid->onKeyDown(key(18))) << state;
      EXPECT_TRUE(grid->onKeyDown(key(50))) << state;
      EXPECT_EQ(grid->getSelectedCell(), Point2I(1, 1)) << state;
   }
}

TEST_F(ArrayCtrlTest, TheMouseOverCellIsReportedOnEveryMove)
{
   HighlightNoteGrid* grid = static_cast<HighlightNoteGrid*>(makeGrid("HighlightNoteGrid"));
   grid->onMouseMove(at(1, 1));
   grid->onMouseMove(mouse(110 + 80 + 70, 70 + 30 + 20)); // the same cell
   grid->onMouseDragged(at(2, 1));
   grid->onMouseMove(mouse(50, 50)); // outside
   grid->onMouseEnter(at(0, 3));
   grid->onMouseLeave(at(0, 3));
   const std::vector<Point2I> expected = {{1, 1}, {1, 1}, {2, 1}, {-1, -1}, {0, 3}, {-1, -1}};
   EXPECT_EQ(grid->heard, expected);
}

TEST_F(ArrayCtrlTest, CellsBelowOnePixelAreNeverHit)
{
   HighlightNoteGrid* grid = static_cast<HighlightNoteGrid*>(makeGrid("HighlightNoteGrid"));
   for (Point2I size : {Point2I(0, 10), Point2I(10, 0), Point2I(-5, -5)})
   {
      grid->setCellSize(size);
      grid->onMouseDown(at(0, 0));
      grid->onMouseMove(at(0, 0));
      grid->onRightMouseDown(at(0, 0));
      EXPECT_EQ(grid->getSelectedCell(), Point2I(-1, -1));
      EXPECT_EQ(grid->getMouseOverCell(), Point2I(-1, -1));
      EXPECT_EQ(runScript("return $right;"), "");
      EXPECT_TRUE(grid->onKeyDown(key(11))) << "paging with no row height still moves one row";
      EXPECT_EQ(grid->getSelectedCell(), Point2I(0, 0));
      grid->setSelectedCell(Point2I(-1, -1));
   }
}

TEST_F(ArrayCtrlTest, OnlyTheCellsInTheUpdateRectangleAreDrawn)
{
   GuiArrayCtrl* grid = makeGrid();
   grid->setSelectedCell(Point2I(1, 0));
   grid->onMouseMove(at(0, 1));
   gl->clear();
   // The grid at (110, 70); draw the band of rows 0 and 1 and columns 0 and 1 only.
   grid->onRender(Point2I(110, 70), RectI(110, 70, 160, 60));
   const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 4u);
   EXPECT_EQ(fills[0], DrawOp::fill(RectI(110, 70, 80, 30), ColorI(0, 0, 0, 255)));
   EXPECT_EQ(fills[1], DrawOp::fill(RectI(190, 70, 80, 30), ColorI(255, 0, 0, 255))) << "selected";
   EXPECT_EQ(fills[2], DrawOp::fill(RectI(110, 100, 80, 30), ColorI(0, 0, 255, 255))) << "under the mouse";
   EXPECT_EQ(fills[3], DrawOp::fill(RectI(190, 100, 80, 30), ColorI(255, 255, 0, 255)));

   // A band far down the grid visits only its own rows.
   gl->clear();
   grid->onRender(Point2I(110, 70), RectI(110, 70 + 30 * 25, 80, 30));
   ASSERT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 1u);
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill)[0].area(), RectI(110, 70 + 750, 80, 30));
}

TEST_F(ArrayCtrlTest, SelectingScrollsTheCellIntoTheParentScrollControl)
{
   runScript("new GuiScrollCtrl(S) { extent = \"200 200\"; new GuiArrayCtrl(G) {}; };");
   control("S")->awaken();
   GuiArrayCtrl* grid = control<GuiArrayCtrl>("G");
   grid->setSize(grid->getGridSize());
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
   const S32 visible = scroll->getContentExtent().y;
   grid->setSelectedCell(Point2I(0, 20));
   EXPECT_EQ(scroll->getScrollPosition().y, 21 * 30 - visible);
   grid->onKeyDown(key(14)); // Home
   EXPECT_EQ(scroll->getScrollPosition().y, 0);
}
} // namespace
