#pragma once
// A grid of equal cells the user picks one of: the base of text lists, pop-up lists, the console
// view and tree views. It owns the grid geometry (columns, rows, one cell size, an optional row
// header column and column header row), the selected cell and the cell under the mouse, turns
// mouse and keys into selection, and draws the visible cells one by one through `onRenderCell`.
// Inside a scroll control it asks its parent to bring the selected cell into view.

#include "core/resManager.h"
#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

class GuiArrayCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiArrayCtrl();
   DECLARE_CONOBJECT(GuiArrayCtrl);

   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   /// A cell was selected: raises "onSelect" (column, row), then runs `Command`.
   virtual void onCellSelected(Point2I cell);
   /// The cell under the mouse changed or was reported again.
   virtual void onCellHighlighted(Point2I cell) {}
   /// Stores the grid size and sizes the control to it.
   virtual void setSize(Point2I size);
   virtual void onRenderColumnHeaders(Point2I offset, Point2I parentOffset, Point2I headerDim);
   virtual void onRenderRowHeader(Point2I offset, Point2I parentOffset, Point2I headerDim, Point2I cell);
   virtual void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver);

   /// Selects a cell inside the grid (scrolled into view, reported, redrawn) and answers true; a
   /// cell outside clears the selection silently and answers false.
   bool setSelectedCell(Point2I cell);
   bool selectCell(Point2I cell) { return setSelectedCell(cell); }
   Point2I getSelectedCell() const { return mSelectedCell; }
   /// Asks a scroll control parent to show the cell.
   void scrollCellVisible(Point2I cell);
   void scrollSelectionVisible() { scrollCellVisible(mSelectedCell); }

   const Point2I& getGridSize() const { return mSize; }
   const Point2I& getCellSize() const { return mCellSize; }
   const Point2I& getHeaderSize() const { return mHeaderDim; }
   const Point2I& getMouseOverCell() const { return mMouseOverCell; }
   void setHeaderSize(const Point2I& size) { mHeaderDim = size; }

protected:
   /// The cell under a canvas point; may lie outside the grid. (-1, -1) while a cell dimension is
   /// below 1, so such a grid is never hit.
   Point2I cellAt(const Point2I& canvasPoint);
   bool isInsideGrid(const Point2I& cell) const;
   /// Adds the cell's rectangle to the canvas's update region.
   void setCellDirty(const Point2I& cell);

   Point2I mHeaderDim{0, 0};
   Point2I mSize{5, 30};
   Point2I mCellSize{80, 30};
   Point2I mSelectedCell{-1, -1};
   Point2I mMouseOverCell{-1, -1};
   Resource<GFont> mFont;
};
