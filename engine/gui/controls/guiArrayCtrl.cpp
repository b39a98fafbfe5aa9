/*
 * Maps canvas points and keys to cells of an equal-sized grid, runs script when one is picked, and
 * paints the cells that meet the update rectangle. Handlers that need the cell under the mouse ask
 * cellAt, whose answer may lie outside the grid, and test it with isInsideGrid; left presses and
 * navigation keys end in setSelectedCell. Script run from there may delete the grid, so code that
 * touches members afterwards checks a CheckedObjectPtr first. The hovered cell is tracked apart
 * from the selected one, and (-1, -1) stands for none in both.
 */
#include "gui/controls/guiArrayCtrl.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(GuiArrayCtrl);

namespace
{
/// The first of count equal spans of size `size` starting at `origin` that reaches `edge` (a span
/// ending before it is skipped); 0 when the size is not positive.
S32 firstSpanReaching(S64 origin, S64 size, S64 edge, S32 count)
{
   if (size <= 0 || edge <= origin)
      return 0;
   // (j + 1) size + origin < edge skips span j.
   const S64 first = (edge - origin) / size - 1;
   // Division rounds down, so the answer can be one span early and the caller's loop must still
   // test it: with origin 0 and size 30, edge 95 gives 3 - 1 = 2, whose end at 90 falls short,
   // while edge 90 gives 2 exactly. An edge of 10 gives -1, clamped to 0.
   return S32(std::clamp<S64>(first, 0, std::max(count, 0)));
}
} // namespace

GuiArrayCtrl::GuiArrayCtrl()
{
   mActive = true;
   mIsContainer = true;
}

bool GuiArrayCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (mProfile)
      mFont = mProfile->mFont;
   return true;
}

void GuiArrayCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   mFont = nullptr;
}

void GuiArrayCtrl::setSize(Point2I size)
{
   // Stored before the resize, so the grid already has its new counts when the extent changes. The
   // default 5 by 30 grid of 80 by 30 cells without headers becomes 400 by 900.
   mSize = size;
   const Point2I extent(size.x * mCellSize.x + mHeaderDim.x, size.y * mCellSize.y + mHeaderDim.y);
   resize(mPosition, extent);
}

// ---- selection ----------------------------------------------------------------------------------

bool GuiArrayCtrl::isInsideGrid(const Point2I& cell) const
{
   return cell.x >= 0 && cell.y >= 0 && cell.x < mSize.x && cell.y < mSize.y;
}

bool GuiArrayCtrl::setSelectedCell(Point2I cell)
{
   if (!isInsideGrid(cell))
   {
      mSelectedCell.set(-1, -1);
      return false;
   }
   // Stored before any script runs, so a callback that reads the selection sees the new cell.
   mSelectedCell = cell;
   scrollSelectionVisible();
   // The selection's callbacks may delete the grid; its callers check it again before going on.
   const CheckedObjectPtr self(this);
   onCellSelected(cell);
   if (self)
      setDirty();
   return true;
}

void GuiArrayCtrl::onCellSelected(Point2I cell)
{
   char column[32], row[32];
   std::snprintf(column, sizeof(column), "%g", F64(cell.x));
   std::snprintf(row, sizeof(row), "%g", F64(cell.y));
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 3, "onSelect", column, row);
   if (self)
      evalCommand();
}

void GuiArrayCtrl::scrollCellVisible(Point2I cell)
{
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   if (!scroll || cell.x < 0 || cell.y < 0)
      return;
   // The grid is the scrolled child, so its own coordinates are the ones the scroll control takes.
   auto clampS32 = [](S64 value) { return S32(std::clamp<S64>(value, INT32_MIN, INT32_MAX)); };
   // Products are taken in 64 bits and clamped, since a far row can pass the 32-bit range: row
   // 100000000 at height 30 is 3000000000, which becomes 2147483647.
   scroll->scrollRectVisible(clampS32(S64(cell.x) * mCellSize.x), clampS32(S64(cell.y) * mCellSize.y), mCellSize.x,
                             mCellSize.y);
}

// ---- mouse --------------------------------------------------------------------------------------

Point2I GuiArrayCtrl::cellAt(const Point2I& canvasPoint)
{
   if (mCellSize.x < 1 || mCellSize.y < 1)
      return Point2I(-1, -1);
   const Point2I point = globalToLocalCoord(canvasPoint) - mHeaderDim;
   // The sign is tested before dividing because integer division rounds toward zero: x = -5 with
   // width 80 would give column 0 instead of -1. Points over a header come out negative here and
   // so miss the grid.
   return Point2I(point.x < 0 ? -1 : point.x / mCellSize.x, point.y < 0 ? -1 : point.y / mCellSize.y);
}

void GuiArrayCtrl::setCellDirty(const Point2I& cell)
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return;
   const Point2I corner(mHeaderDim.x + cell.x * mCellSize.x, mHeaderDim.y + cell.y * mCellSize.y);
   canvas->addDirtyRect(RectI(localToGlobalCoord(corner), mCellSize));
}

void GuiArrayCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
      return;
   const Point2I cell = cellAt(event.mousePoint);
   if (!isInsideGrid(cell))
      return;
   // Read before the selection changes, so the double-click test compares the cell from before
   // this press. If the second press lands on another cell, or onSelect moves the selection
   // elsewhere, the command does not run.
   const Point2I previous = mSelectedCell;
   const CheckedObjectPtr self(this);
   setSelectedCell(cell);
   if (!self)
      return;
   // The first click of a pair selects; the second, on the cell it selected, runs AltCommand.
   if (event.mouseClickCount >= 2 && mSelectedCell == previous && mAltConsoleCommand && mAltConsoleCommand[0])
      Con::evaluate(mAltConsoleCommand, false);
}

void GuiArrayCtrl::onMouseMove(const GuiEvent& event)
{
   const Point2I cell = cellAt(event.mousePoint);
   if (cell != mMouseOverCell)
   {
      // Testing x is enough, as the handlers here store either a cell inside the grid or (-1, -1).
      if (mMouseOverCell.x != -1)
         setCellDirty(mMouseOverCell);
      if (!isInsideGrid(cell))
         mMouseOverCell.set(-1, -1);
      else
      {
         setCellDirty(cell);
         mMouseOverCell = cell;
      }
   }
   // Reported on every move, even within one cell; only a change of cell asks for a redraw.
   onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onMouseDragged(const GuiEvent& event)
{
   onMouseMove(event);
}

void GuiArrayCtrl::onMouseEnter(const GuiEvent& event)
{
   const Point2I cell = cellAt(event.mousePoint);
   if (!isInsideGrid(cell))
      return;
   mMouseOverCell = cell;
   setCellDirty(cell);
   onCellHighlighted(cell);
}

void GuiArrayCtrl::onMouseLeave(const GuiEvent& event)
{
   // Must come before the reset, which forgets which cell to redraw.
   setCellDirty(mMouseOverCell);
   mMouseOverCell.set(-1, -1);
   onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
      return;
   const Point2I cell = cellAt(event.mousePoint);
   if (!isInsideGrid(cell))
      return;
   char column[16], row[16], point[32];
   std::snprintf(column, sizeof(column), "%d", cell.x);
   std::snprintf(row, sizeof(row), "%d", cell.y);
   std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   Con::executeArgs(this, 4, "onRightMouseDown", column, row, point);
}

// ---- keys ---------------------------------------------------------------------------------------

bool GuiArrayCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return true;

   S32 page = 1;
   GuiControl* parent = getParent();
   // A page is one row less than fits in the parent, so a row stays in common: 300 / 30 - 1 = 9.
   // The floor of 1 keeps the keys working in a very short parent.
   if (parent && mCellSize.y >= 1)
      page = std::max(parent->getExtent().y / mCellSize.y - 1, 1);

   Point2I move(0, 0);
   switch (event.keyCode)
   {
   case KeyCode::KeyPageDown: move.y = page; break;
   case KeyCode::KeyPageUp: move.y = -page; break;
   // On a grid without rows this asks for row -1, which clears the selection.
   case KeyCode::KeyEnd: setSelectedCell(Point2I(0, mSize.y - 1)); return true;
   case KeyCode::KeyHome: setSelectedCell(Point2I(0, 0)); return true;
   case KeyCode::KeyLeft: move.x = -1; break;
   case KeyCode::KeyUp: move.y = -1; break;
   case KeyCode::KeyRight: move.x = 1; break;
   case KeyCode::KeyDown: move.y = 1; break;
   default: return Parent::onKeyDown(event);
   }

   // The clamps below need an upper bound of at least 0.
   if (mSize.x < 1 || mSize.y < 1)
      return true;
   // Without a selection the first key picks (0, 0) and its direction is ignored. Otherwise the
   // move stops at the edges: from row 25 of 30, a page of 9 gives 34, clamped to 29.
   Point2I cell(0, 0);
   if (mSelectedCell.x != -1 && mSelectedCell.y != -1)
      cell.set(std::clamp(mSelectedCell.x + move.x, 0, mSize.x - 1), std::clamp(mSelectedCell.y + move.y, 0, mSize.y - 1));
   setSelectedCell(cell);
   return true;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiArrayCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   const Point2I parentOffset = parent->localToGlobalCoord(Point2I(0, 0));
   RectI clip = updateRect;

   if (mHeaderDim.y > 0)
   {
      const RectI headerClip(parentOffset.x + mHeaderDim.x, parentOffset.y, updateRect.extent.x, mHeaderDim.y);
      RectI visible = headerClip;
      if (intersectRects(visible, clip))
      {
         dglSetClipRect(visible);
         onRenderColumnHeaders(offset, parentOffset, mHeaderDim);
         clip.point.y = headerClip.point.y + headerClip.extent.y - 1;
      }
      offset.y += mHeaderDim.y;
   }
   if (mHeaderDim.x > 0)
   {
      const S32 left = parentOffset.x + mHeaderDim.x;
      // Cuts the row header column off the left while keeping the right edge: a clip from 0 to 200
      // with a 40 wide header becomes 40 to 200.
      if (clip.point.x < left)
      {
         clip.extent.x -= left - clip.point.x;
         clip.point.x = left;
      }
      offset.x += mHeaderDim.x;
   }
   const RectI rowHeaderClip = clip;

   const S64 top = updateRect.point.y, bottom = S64(updateRect.point.y) + updateRect.extent.y;
   const S64 left = updateRect.point.x, right = S64(updateRect.point.x) + updateRect.extent.x;
   const S64 cellW = mCellSize.x, cellH = mCellSize.y;
   // Rows wholly above the update rectangle are skipped without a visit: a long list costs only
   // its visible rows.
   for (S32 j = firstSpanReaching(offset.y, cellH, top, mSize.y); j < mSize.y; ++j)
   {
      if ((j + 1) * cellH + offset.y < top)
         continue;
      if (j * cellH + offset.y >= bottom)
         break;
      const S32 rowY = S32(offset.y + j * cellH);

      if (mHeaderDim.x > 0)
      {
         RectI headerClip(parentOffset.x, rowY, mHeaderDim.x, mCellSize.y);
         if (intersectRects(headerClip, rowHeaderClip))
         {
            dglSetClipRect(headerClip);
            onRenderRowHeader(Point2I(0, rowY), Point2I(parentOffset.x, rowY), mHeaderDim, Point2I(0, j));
         }
      }

      for (S32 i = firstSpanReaching(offset.x, cellW, left, mSize.x); i < mSize.x; ++i)
      {
         if ((i + 1) * cellW + offset.x < left)
            continue;
         if (i * cellW + offset.x >= right)
            break;
         const S32 cellX = S32(offset.x + i * cellW);
         RectI cellClip(cellX, rowY, mCellSize.x, mCellSize.y);
         if (!intersectRects(cellClip, clip))
            continue;
         // Clipped to its own rectangle, so a cell that draws too much does not paint over its
         // neighbours.
         dglSetClipRect(cellClip);
         onRenderCell(Point2I(cellX, rowY), Point2I(i, j), i == mSelectedCell.x && j == mSelectedCell.y,
                      i == mMouseOverCell.x && j == mMouseOverCell.y);
      }
   }
}

void GuiArrayCtrl::onRenderColumnHeaders(Point2I offset, Point2I parentOffset, Point2I headerDim)
{
   // The offset arrives before onRender moves it past the row header column, so that width is
   // added here.
   if (mProfile && mProfile->mBorder)
      dglFillRect(RectI(offset.x + headerDim.x, parentOffset.y, mExtent.x - headerDim.x, headerDim.y),
                  mProfile->mBorderColor);
}

void GuiArrayCtrl::onRenderRowHeader(Point2I offset, Point2I parentOffset, Point2I headerDim, Point2I cell)
{
   const ColorI color = (cell.x & 1) ? ColorI(255, 0, 0, 255) : ColorI(0, 255, 0, 255);
   dglFillRect(RectI(parentOffset.x, offset.y, headerDim.x, mCellSize.y), color);
}

void GuiArrayCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   // Each channel follows a parity: cell (1, 2) gives red 255, green 0, blue 255. Selection
   // overrides hover.
   ColorI color((cell.x & 1) ? 255 : 0, (cell.y & 1) ? 255 : 0, ((cell.x + cell.y) & 1) ? 255 : 0, 255);
   if (selected)
      color.set(255, 0, 0, 255);
   else if (mouseOver)
      color.set(0, 0, 255, 255);
   dglFillRect(RectI(offset, mCellSize), color);
}
