/*
 * Keeps a grid as two lists of left and top edges, and turns them into positions and sizes for
 * child controls. Scripts, a resize of the control and a divider drag all change the edges first
 * and then call layoutFrames, which corrects or spreads them and resizes the children. A drag
 * lives in mHit: the press fills it, each movement checks and may narrow it, and endDrag clears
 * it. Settings of single frames are kept per child and consulted for minimum sizes and for
 * permission to drag. Child resizing can run script that deletes this control, so callers of
 * layoutFrames either finish with it or check a CheckedObjectPtr afterwards.
 */
#include "gui/containers/guiFrameSetCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiFrameSetCtrl);

namespace
{
// These labels serve both the enum fields and the script methods, so the two accept the same
// words.
const FieldEnumTable::Entry gFrameStateEntries[] = {
   {GuiFrameSetCtrl::FrameStateOn, "alwaysOn"},
   {GuiFrameSetCtrl::FrameStateOff, "alwaysOff"},
   {GuiFrameSetCtrl::FrameStateAuto, "dynamic"},
};
// The 3 is the number of entries above and has to change with them; frameStateFromLabel walks the
// array itself and would not notice a difference.
const FieldEnumTable gFrameStateTable = {3, gFrameStateEntries};

/// The state whose label is exactly the text (case matters); false for any other text.
bool frameStateFromLabel(const char* label, S32& state)
{
   // On a mismatch state keeps its former value, so a caller has to test the result before using
   // it.
   for (const FieldEnumTable::Entry& entry : gFrameStateEntries)
      if (std::strcmp(entry.label, label) == 0)
      {
         state = entry.value;
         return true;
      }
   return false;
}

// The divider cursor shares the one pushed-shape slot with the window's resize strips, so at most
// one shape of theirs is ever on the platform's stack.
void pushDividerCursor(S32 shape)
{
   // The cursor is asked for repeatedly while the pointer stays on one divider, and the same shape
   // must not be pushed again each time.
   if (GuiControl::smCursorShapePushed == shape)
      return;
   // -1 means that no shape is pushed. Another shape is popped before the new one goes on, which
   // keeps pushes and pops paired.
   if (GuiControl::smCursorShapePushed != -1)
      GuiHost::get().popCursor();
   GuiHost::get().pushCursor(shape);
   GuiControl::smCursorShapePushed = shape;
}

void popDividerCursor()
{
   // Called whenever the pointer is off the dividers, mostly with nothing pushed; popping then
   // would remove a shape that was not put there through this slot.
   if (GuiControl::smCursorShapePushed == -1)
      return;
   GuiHost::get().popCursor();
   GuiControl::smCursorShapePushed = -1;
}
} // namespace

GuiFrameSetCtrl::GuiFrameSetCtrl()
{
   // One column and one row, both starting at 0, make a single cell that fills the control.
   mColumnOffsets.push_back(0);
   mRowOffsets.push_back(0);
   mIsContainer = true;
}

void GuiFrameSetCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   // Both fields are bound to the offset vectors themselves, so they do not pass through the
   // neighbour checks of setColumnOffset and setRowOffset.
   addField("columns", TypeS32Vector, Offset(mColumnOffsets, GuiFrameSetCtrl));
   addField("rows", TypeS32Vector, Offset(mRowOffsets, GuiFrameSetCtrl));
   addField("borderWidth", TypeS32, Offset(mBorderWidth, GuiFrameSetCtrl));
   addField("borderColor", TypeColorI, Offset(mBorderColor, GuiFrameSetCtrl));
   addField("borderEnable", TypeEnum, Offset(mBorderEnable, GuiFrameSetCtrl), 1, &gFrameStateTable);
   addField("borderMovable", TypeEnum, Offset(mBorderMovable, GuiFrameSetCtrl), 1, &gFrameStateTable);
   addField("autoBalance", TypeBool, Offset(mAutoBalance, GuiFrameSetCtrl));
   addField("fudgeFactor", TypeS32, Offset(mFudgeFactor, GuiFrameSetCtrl));
}

// ---- children -----------------------------------------------------------------------------------

GuiFrameSetCtrl::FrameSettings& GuiFrameSetCtrl::settingsOf(SimObject* child)
{
   // Settings are created on first use, so callers need not know whether a child was registered.
   // The reference stays valid while other children are added, as an unordered_map does not move
   // its elements, and ends when removeObject erases the entry.
   auto found = mFrames.find(child);
   if (found == mFrames.end())
   {
      FrameSettings settings;
      // The control's minimum extent is copied once, here; a later change to the control's own
      // value does not reach the frame. A child that is no control keeps 0 0.
      if (GuiControl* control = dynamic_cast<GuiControl*>(child))
         settings.minExtent = control->getMinExtent();
      found = mFrames.emplace(child, settings).first;
   }
   return found->second;
}

void GuiFrameSetCtrl::addObject(SimObject* object)
{
   Parent::addObject(object);
   // The group is checked after the parent's call, so only an object that really became a child
   // gets an entry.
   if (object && object->getGroup() == this)
      settingsOf(object);
   // While asleep nothing is laid out; onWake makes up for it.
   if (mAwake)
      layoutFrames(false);
}

void GuiFrameSetCtrl::removeObject(SimObject* object)
{
   // The key is a bare pointer, so an entry left behind could be taken for the settings of a later
   // object at the same address.
   mFrames.erase(object);
   Parent::removeObject(object);
}

// The index counts every child, including those that are no controls and take no cell. Both
// outputs are null when it returns false.
bool GuiFrameSetCtrl::frameAt(S32 index, GuiControl*& control, FrameSettings*& settings)
{
   control = nullptr;
   settings = nullptr;
   // The range is tested while the index is still signed, as -1 cast to U32 would become
   // 4294967295.
   if (index < 0 || index >= S32(size()))
      return false;
   control = dynamic_cast<GuiControl*>(at(U32(index)));
   if (!control)
      return false;
   settings = &settingsOf(control);
   return true;
}

Point2I GuiFrameSetCtrl::frameMinExtent(S32 index)
{
   GuiControl* control;
   FrameSettings* settings;
   // A missing frame yields zero, which puts no limit on the offsets that layoutFrames and
   // dividerRange work out.
   return frameAt(index, control, settings) ? settings->minExtent : Point2I(0, 0);
}

bool GuiFrameSetCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // A child's resize callback may delete the frame set.
   const CheckedObjectPtr self(this);
   layoutFrames(false);
   return self.isAlive();
}

// ---- layout -------------------------------------------------------------------------------------

void GuiFrameSetCtrl::layoutFrames(bool balance)
{
   // Works in two passes: the offsets are settled first, then the children are resized to them.
   // Sums are made in 64 bits and clamped when stored, so large offsets and extents cannot
   // overflow on the way.
   const S32 n = getColumnCount();
   const S32 m = getRowCount();
   const S64 width = mExtent.x;
   const S64 height = mExtent.y;
   const S64 bw = mBorderWidth;

   if (!balance)
   {
      // The last column (row) is pushed back until its frame fits, and each one before it as far
      // as its own frame then needs. Only when every cell has a frame: the minimum sizes are read
      // by frame number.
      if (n > 0 && m > 0 && S64(size()) == S64(n) * S64(m))
      {
         // With width 300, offsets 0, 200, 250 and minimum widths of 80, the last frame overflows
         // by 80 + 250 - 300 = 30 and moves to 220. The middle one then has 20 and lacks 60, so it
         // moves to 140. The first has 140, and the loop stops. Column minimums are read from the
         // first row's frames.
         S64 overflow = S64(frameMinExtent(n - 1).x) + mColumnOffsets[n - 1] - width;
         for (S32 i = n - 1; overflow > 0 && i >= 0;)
         {
            mColumnOffsets[i] = clampToGuiCoordinate(S64(mColumnOffsets[i]) - overflow);
            // Leaves before an offset at index -1 would be read below.
            if (--i < 0)
               break;
            overflow = S64(frameMinExtent(i).x) - (S64(mColumnOffsets[i + 1]) - mColumnOffsets[i]);
         }
         // The same for rows, with minimums from the first column: with 2 columns and 3 rows the
         // last row starts at child (3 - 1) * 2 = 4.
         overflow = S64(frameMinExtent((m - 1) * n).y) + mRowOffsets[m - 1] - height;
         for (S32 j = m - 1; overflow > 0 && j >= 0;)
         {
            mRowOffsets[j] = clampToGuiCoordinate(S64(mRowOffsets[j]) - overflow);
            if (--j < 0)
               break;
            overflow = S64(frameMinExtent(j * n).y) - (S64(mRowOffsets[j + 1]) - mRowOffsets[j]);
         }
      }
   }
   else if (n > 0 && m > 0)
   {
      // When the dividers alone take more room than there is, the frames are 0 wide and only the
      // dividers are spread: the offsets still grow from left to right.
      const F64 columnWidth = std::max(0.0, F64(width - bw * (n - 1)) / n);
      const F64 rowHeight = std::max(0.0, F64(height - bw * (m - 1)) / m);
      // Width 308 with 3 columns and borders of 4 gives frames of (308 - 8) / 3 = 100 and offsets
      // 0, 104, 208. Multiplying the unrounded step each time keeps rounding errors from adding
      // up.
      for (S32 i = 0; i < n; ++i)
         mColumnOffsets[i] = clampRealToGuiCoordinate(i * (columnWidth + F64(bw)));
      for (S32 j = 0; j < m; ++j)
         mRowOffsets[j] = clampRealToGuiCoordinate(j * (rowHeight + F64(bw)));
   }

   // Without a column or a row there is no cell: every child is parked outside, as the children
   // beyond the last cell are.
   S32 column = 0;
   // Column and row advance only for controls, so they name the next free cell and not the child's
   // index.
   S32 row = 0;
   // Resizing a child raises its script callbacks, which may delete any child or this frame set:
   // a child deleted before its turn takes no cell, and the walk stops once the set is gone.
   const CheckedObjectPtr self(this);
   // The walk uses a copy of the list, as a callback that adds or removes children would
   // invalidate iterators into the set itself.
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(held.get());
      if (!child)
         continue;
      if (column >= n)
      {
         row += 1;
         column = 0;
      }
      if (n == 0 || row >= m)
      {
         // The position is the bottom right corner of the control, so nothing of the child lies
         // inside. The cell does not advance, and all later controls end up here too.
         child->resize(Point2I(mExtent.x, mExtent.y), Point2I(64, 64));
         if (!self)
            return;
         continue;
      }
      const S64 left = mColumnOffsets[column];
      const S64 top = mRowOffsets[row];
      // An offset is the left edge of its frame, and the divider takes the border width just
      // before it. With offsets 0 and 104 and a border of 4, the first frame ends at 100. The last
      // column has no divider after it and runs to the control's edge.
      const S64 right = column == n - 1 ? width : S64(mColumnOffsets[column + 1]) - bw;
      const S64 bottom = row == m - 1 ? height : S64(mRowOffsets[row + 1]) - bw;
      child->resize(Point2I(clampToGuiCoordinate(left), clampToGuiCoordinate(top)),
                    Point2I(clampToGuiCoordinate(right - left), clampToGuiCoordinate(bottom - top)));
      if (!self)
         return;
      column += 1;
   }
}

void GuiFrameSetCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Scaling has to come before the parent's resize, while mExtent still holds the old size.
   if (mAutoBalance)
   {
      const Point2I wanted = clampGuiPoint(newExtent);
      // The ratio is taken from the size after clamping and the minimum extent, not from the raw
      // request, which may be smaller than the control can become.
      const Point2I extent(std::max(wanted.x, mMinExtent.x), std::max(wanted.y, mMinExtent.y));
      // A control of no width (its MinExtent allowed it) has nothing to scale from.
      if (mExtent.x != 0)
      {
         // Going from width 400 to 600 gives 1.5, so an offset of 104 becomes 156. The first
         // offset is left out of the scaling.
         const F64 ratio = F64(extent.x) / F64(mExtent.x);
         for (U32 i = 1; i < mColumnOffsets.size(); ++i)
            mColumnOffsets[i] = clampRealToGuiCoordinate(mColumnOffsets[i] * ratio);
      }
      if (mExtent.y != 0)
      {
         const F64 ratio = F64(extent.y) / F64(mExtent.y);
         for (U32 j = 1; j < mRowOffsets.size(); ++j)
            mRowOffsets[j] = clampRealToGuiCoordinate(mRowOffsets[j] * ratio);
      }
   }
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   // Scaled offsets must not be spread evenly again, so they only get the minimum size correction.
   // Without auto balance every resize spreads the frames evenly and gives up dragged positions.
   if (self)
      layoutFrames(!mAutoBalance);
}

// ---- the grid from script -----------------------------------------------------------------------

void GuiFrameSetCtrl::addColumn()
{
   // The 0 is a placeholder that the even spread replaces when there is at least one row. As cells
   // fill row by row, children change cells too: going from 2 to 3 columns moves child 2 from the
   // second row to the end of the first.
   mColumnOffsets.push_back(0);
   layoutFrames(true);
}

void GuiFrameSetCtrl::addRow()
{
   mRowOffsets.push_back(0);
   layoutFrames(true);
}

void GuiFrameSetCtrl::removeColumn()
{
   // The last remaining column may be removed as well; layoutFrames then parks the children
   // outside.
   if (mColumnOffsets.empty())
   {
      Con::error("No columns exist to remove");
      return;
   }
   mColumnOffsets.decrement();
   // A running drag may hold the index of the column just removed, so it ends before the layout
   // can run any script.
   endDrag();
   layoutFrames(true);
}

void GuiFrameSetCtrl::removeRow()
{
   if (mRowOffsets.empty())
   {
      Con::error("No rows exist to remove");
      return;
   }
   mRowOffsets.decrement();
   // As in removeColumn, the drag must not keep an index past the last row.
   endDrag();
   layoutFrames(true);
}

S32 GuiFrameSetCtrl::getColumnOffset(S32 column)
{
   // The 0 returned on an error is also a valid offset, so only the console message tells the two
   // apart.
   if (column < 0 || column >= getColumnCount())
   {
      Con::error("Column index out of range");
      return 0;
   }
   return mColumnOffsets[column];
}

S32 GuiFrameSetCtrl::getRowOffset(S32 row)
{
   if (row < 0 || row >= getRowCount())
   {
      Con::error("Row index out of range");
      return 0;
   }
   return mRowOffsets[row];
}

void GuiFrameSetCtrl::setColumnOffset(S32 column, S32 offset)
{
   const S32 count = getColumnCount();
   if (column < 0 || column >= count)
   {
      Con::error("Column index out of range");
      return;
   }
   // The offset must stay between its neighbours, equal values included: with 0, 104, 208 column 1
   // accepts 0 to 208. A refused value leaves the grid untouched.
   if ((column > 0 && offset < mColumnOffsets[column - 1]) || (column < count - 1 && offset > mColumnOffsets[column + 1]))
   {
      Con::error("Invalid column offset");
      return;
   }
   mColumnOffsets[column] = offset;
   // The layout may move the offset back again to make room for minimum sizes, so reading it
   // afterwards can give another value.
   layoutFrames(false);
}

void GuiFrameSetCtrl::setRowOffset(S32 row, S32 offset)
{
   const S32 count = getRowCount();
   if (row < 0 || row >= count)
   {
      Con::error("Row index out of range");
      return;
   }
   // The same neighbour rule as for columns; it keeps the row offsets in rising order.
   if ((row > 0 && offset < mRowOffsets[row - 1]) || (row < count - 1 && offset > mRowOffsets[row + 1]))
   {
      Con::error("Invalid row offset");
      return;
   }
   mRowOffsets[row] = offset;
   layoutFrames(false);
}

void GuiFrameSetCtrl::setFrameBorder(S32 index, const char* state)
{
   GuiControl* control;
   FrameSettings* settings;
   if (!frameAt(index, control, settings))
      return;
   // A null state, from a script that left the argument out, means dynamic. An unknown label
   // changes nothing, and neither does an index without a control.
   S32 value = FrameStateAuto;
   if (!state || frameStateFromLabel(state, value))
      settings->borderEnable = value;
}

void GuiFrameSetCtrl::setFrameMovable(S32 index, const char* state)
{
   GuiControl* control;
   FrameSettings* settings;
   if (!frameAt(index, control, settings))
      return;
   S32 value = FrameStateAuto;
   // checkMovability tests for alwaysOff alone, so alwaysOn and dynamic have the same effect on a
   // drag.
   if (!state || frameStateFromLabel(state, value))
      settings->borderMovable = value;
}

void GuiFrameSetCtrl::setFrameMinExtent(S32 index, const Point2I& extent)
{
   GuiControl* control;
   FrameSettings* settings;
   if (!frameAt(index, control, settings))
      return;
   // Negative sizes become 0. Nothing is laid out here; the new minimum counts from the next
   // layout or drag.
   const Point2I clamped = clampGuiPoint(extent);
   settings->minExtent.set(std::max(0, clamped.x), std::max(0, clamped.y));
}

// ---- dividers and the mouse ---------------------------------------------------------------------

GuiFrameSetCtrl::DividerHit GuiFrameSetCtrl::findDivider(const Point2I& point) const
{
   DividerHit hit;
   const S64 bw = mBorderWidth;
   // The search starts at 1 because the first column has no divider before it. A divider covers
   // the border width up to, but not including, its offset: offset 104 and border 4 give x from
   // 100 to 103.
   if (point.y >= 0 && point.y < mExtent.y)
      for (S32 c = 1; c < getColumnCount(); ++c)
         if (point.x >= S64(mColumnOffsets[c]) - bw && point.x < mColumnOffsets[c])
         {
            hit.column = c;
            // Negative within a divider: a press at 101 on offset 104 stores -3. onMouseDragged
            // subtracts it so that the divider does not jump to the pointer.
            hit.grabOffset.x = clampToGuiCoordinate(S64(point.x) - mColumnOffsets[c]);
            break;
         }
   if (point.x >= 0 && point.x < mExtent.x)
      for (S32 r = 1; r < getRowCount(); ++r)
         if (point.y >= S64(mRowOffsets[r]) - bw && point.y < mRowOffsets[r])
         {
            hit.row = r;
            hit.grabOffset.y = clampToGuiCoordinate(S64(point.y) - mRowOffsets[r]);
            break;
         }
   // Columns and rows are searched independently, so a point on a crossing has both indices set.
   if (hit.column >= 0 && hit.row >= 0)
      hit.region = BothDividers;
   else if (hit.column >= 0)
      hit.region = VerticalDivider;
   else if (hit.row >= 0)
      hit.region = HorizontalDivider;
   return hit;
}

void GuiFrameSetCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   // The cursor and showCursor arguments are left as they came; the shape goes to the platform's
   // cursor stack instead.
   switch (findDivider(globalToLocalCoord(event.mousePoint)).region)
   {
   case VerticalDivider:
      pushDividerCursor(CursorEastWest);
      break;
   case HorizontalDivider:
      pushDividerCursor(CursorNorthSouth);
      break;
   case BothDividers:
      pushDividerCursor(CursorAllWays);
      break;
   default:
      popDividerCursor();
      break;
   }
}

void GuiFrameSetCtrl::onMouseDown(const GuiEvent& event)
{
   // These are the control's own states, and alwaysOff in either one refuses the press. The
   // settings of single frames are looked at later, when the pointer is dragged.
   if (mBorderEnable == FrameStateOff || mBorderMovable == FrameStateOff)
      return;
   mHit = findDivider(globalToLocalCoord(event.mousePoint));
   if (mHit.region == NoDivider)
      return;
   // The lock keeps the drag with this control when the pointer leaves the narrow divider; endDrag
   // releases it.
   mouseLock();
   setFirstResponder();
   setDirty();
}

void GuiFrameSetCtrl::endDrag()
{
   // removeColumn and removeRow call this without knowing whether a drag is on, and without one
   // there is no lock of this control to release.
   if (mHit.region == NoDivider && mHit.column < 0 && mHit.row < 0)
      return;
   mHit = DividerHit();
   mouseUnlock();
   setDirty();
}

void GuiFrameSetCtrl::onMouseUp(const GuiEvent& event)
{
   endDrag();
}

// Does more than answer: it narrows mHit to what may still move, and ends the drag when nothing
// may. A direction dropped from a crossing stays dropped until the next press.
bool GuiFrameSetCtrl::checkMovability()
{
   // A script may have removed columns or rows since the press: a hit past the grid is dropped.
   if (mHit.column >= getColumnCount())
      mHit.column = -1;
   if (mHit.row >= getRowCount())
      mHit.row = -1;

   // Each frame that may not move blocks the divider it borders: a frame beside both dividers of
   // a crossing blocks both, one beside only one of them blocks that one.
   bool bothBlocked = false;
   bool columnBlocked = false;
   bool rowBlocked = false;
   const S32 n = getColumnCount();
   const S32 m = getRowCount();
   S32 column = 0;
   S32 row = 0;
   for (SimObject* object : *this)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (!child)
         continue;
      if (column >= n)
      {
         row += 1;
         column = 0;
      }
      // Children past the last cell are parked and border no divider, so their settings do not
      // count.
      if (n == 0 || row >= m)
         break;
      if (settingsOf(child).borderMovable == FrameStateOff)
      {
         // Divider c lies between columns c - 1 and c, so for divider 1 the frames in columns 0
         // and 1 count. It runs the full height, which is why a frame in any row can block it.
         const bool besideColumn = mHit.column >= 0 && (column == mHit.column - 1 || column == mHit.column);
         const bool besideRow = mHit.row >= 0 && (row == mHit.row - 1 || row == mHit.row);
         bothBlocked |= besideColumn && besideRow;
         columnBlocked |= besideColumn;
         rowBlocked |= besideRow;
      }
      column += 1;
   }

   bool canMove = true;
   switch (mHit.region)
   {
   case VerticalDivider:
      canMove = mHit.column >= 0 && !columnBlocked;
      break;
   case HorizontalDivider:
      canMove = mHit.row >= 0 && !rowBlocked;
      break;
   case BothDividers:
      if (bothBlocked || (columnBlocked && rowBlocked))
         canMove = false;
      else if (columnBlocked || mHit.column < 0)
      {
         // Only the column is held, so the crossing turns into a plain row drag, provided the row
         // was not dropped above.
         mHit.column = -1;
         mHit.region = HorizontalDivider;
         canMove = mHit.row >= 0;
      }
      else if (rowBlocked || mHit.row < 0)
      {
         // The branch before has already ruled out a missing column, so canMove can stay true.
         mHit.row = -1;
         mHit.region = VerticalDivider;
      }
      break;
   default:
      canMove = false;
      break;
   }
   // Ending the drag also unlocks the mouse, and onMouseDragged then ignores movement until a new
   // press.
   if (!canMove)
      endDrag();
   return canMove;
}

// Returns limits for the divider's offset, which is the left or top edge of the frame after it.
// With offsets 0, 104, 208, border 4 and minimums of 50, column 1 may go from 0 + 4 + 50 = 54 to
// 208 - 4 - 50 = 154.
void GuiFrameSetCtrl::dividerRange(bool vertical, S32 index, S32& low, S32& high)
{
   const Vector<S32>& offsets = vertical ? mColumnOffsets : mRowOffsets;
   const S32 count = S32(offsets.size());
   const S64 bw = mBorderWidth;
   const S64 firstLow = index > 1 ? offsets[index - 1] + bw : bw;
   // The last divider is limited by the control's edge, where no further border has to be left
   // free.
   const S64 firstHigh = index < count - 1 ? offsets[index + 1] - bw : (vertical ? mExtent.x : mExtent.y);
   S64 lowest = firstLow;
   S64 highest = firstHigh;

   const S32 n = getColumnCount();
   const S32 m = getRowCount();
   S32 column = 0;
   S32 row = 0;
   S32 childIndex = -1;
   for (SimObject* object : *this)
   {
      // Counted for every child, controls or not, because frameMinExtent takes a child index while
      // column and row count cells.
      ++childIndex;
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (!child)
         continue;
      if (column >= n)
      {
         row += 1;
         column = 0;
      }
      if (row >= m)
         break;
      const S32 place = vertical ? column : row;
      const Point2I minimum = frameMinExtent(childIndex);
      const S64 size = vertical ? minimum.x : minimum.y;
      // All frames along both sides of the divider are considered, so the largest minimum on each
      // side decides.
      if (place == index - 1)
         lowest = std::max(lowest, firstLow + size);
      if (place == index)
         highest = std::min(highest, firstHigh - size);
      column += 1;
   }
   low = clampToGuiCoordinate(lowest);
   high = clampToGuiCoordinate(highest);
}

void GuiFrameSetCtrl::onMouseDragged(const GuiEvent& event)
{
   // Permission is checked again on every movement, as scripts can change frames during a drag. It
   // comes before the region is used because it may change the region.
   if (mHit.region == NoDivider || !checkMovability())
      return;
   const Point2I p = globalToLocalCoord(event.mousePoint);
   // A range squeezed shut (the minimum sizes ask for more room than there is) holds the divider
   // at its low end, as the first clamp bound wins.
   if (mHit.region == VerticalDivider || mHit.region == BothDividers)
   {
      S32 low, high;
      dividerRange(true, mHit.column, low, high);
      // With a grab offset of -3, a pointer at 121 asks for offset 124, keeping the divider under
      // the same spot of the pointer.
      const S64 wanted = S64(p.x) - mHit.grabOffset.x;
      mColumnOffsets[mHit.column] = clampToGuiCoordinate(std::max<S64>(low, std::min<S64>(wanted, high)));
   }
   if (mHit.region == HorizontalDivider || mHit.region == BothDividers)
   {
      S32 low, high;
      dividerRange(false, mHit.row, low, high);
      const S64 wanted = S64(p.y) - mHit.grabOffset.y;
      mRowOffsets[mHit.row] = clampToGuiCoordinate(std::max<S64>(low, std::min<S64>(wanted, high)));
   }
   // Passing true here would spread the frames evenly and undo the drag.
   layoutFrames(false);
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiFrameSetCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Painting goes from back to front: background, dividers, outer border, then the children.
   if (mProfile && mProfile->mOpaque)
      dglFillRect(RectI(offset, mExtent), mProfile->mFillColor);

   if (mBorderEnable != FrameStateOff)
   {
      const S32 bw = mBorderWidth;
      const S32 fudge = mFudgeFactor;
      // Each strip covers the same pixels that findDivider tests, apart from its ends. The fudge
      // factor shortens both: with height 300 and a factor of 5 it starts at 5 and is 290 long.
      for (S32 c = 1; c < getColumnCount(); ++c)
         dglFillRect(RectI(clampToGuiCoordinate(S64(offset.x) + mColumnOffsets[c] - bw), clampToGuiCoordinate(S64(offset.y) + fudge), bw,
                           clampToGuiCoordinate(S64(mExtent.y) - 2 * S64(fudge))),
                     mBorderColor);
      for (S32 r = 1; r < getRowCount(); ++r)
         dglFillRect(RectI(clampToGuiCoordinate(S64(offset.x) + fudge), clampToGuiCoordinate(S64(offset.y) + mRowOffsets[r] - bw),
                           clampToGuiCoordinate(S64(mExtent.x) - 2 * S64(fudge)), bw),
                     mBorderColor);
   }

   if (mProfile && mProfile->mBorder)
      dglDrawRect(RectI(offset, mExtent), mProfile->mBorderColor);

   renderChildren(offset, updateRect);
}

// ---- script methods -----------------------------------------------------------------------------

CONSOLE_METHOD(GuiFrameSetCtrl, frameBorder, void, 3, 4,
               "(index, [\"alwaysOn\"|\"alwaysOff\"|\"dynamic\"]) Stores a frame's border state.")
{
   // The argument counts include the method name and the object, so the index is argv[2] and the
   // optional state argv[3].
   object->setFrameBorder(Str::toInt(argv[2]), argc > 3 ? argv[3] : nullptr);
}

CONSOLE_METHOD(GuiFrameSetCtrl, frameMovable, void, 3, 4,
               "(index, [\"alwaysOn\"|\"alwaysOff\"|\"dynamic\"]) Whether a frame's dividers may move.")
{
   object->setFrameMovable(Str::toInt(argv[2]), argc > 3 ? argv[3] : nullptr);
}

CONSOLE_METHOD(GuiFrameSetCtrl, frameMinExtent, void, 5, 5, "(index, w, h) The smallest size a frame is dragged to.")
{
   // The index is the child's place in the child list, as for frameBorder and frameMovable.
   object->setFrameMinExtent(Str::toInt(argv[2]), Point2I(Str::toInt(argv[3]), Str::toInt(argv[4])));
}

CONSOLE_METHOD(GuiFrameSetCtrl, addColumn, void, 2, 2, "() Appends a column and spreads the columns evenly.")
{
   object->addColumn();
}

CONSOLE_METHOD(GuiFrameSetCtrl, addRow, void, 2, 2, "() Appends a row and spreads the rows evenly.")
{
   object->addRow();
}

CONSOLE_METHOD(GuiFrameSetCtrl, removeColumn, void, 2, 2, "() Removes the last column.")
{
   object->removeColumn();
}

CONSOLE_METHOD(GuiFrameSetCtrl, removeRow, void, 2, 2, "() Removes the last row.")
{
   object->removeRow();
}

CONSOLE_METHOD(GuiFrameSetCtrl, getColumnCount, S32, 2, 2, "() The number of columns.")
{
   return object->getColumnCount();
}

CONSOLE_METHOD(GuiFrameSetCtrl, getRowCount, S32, 2, 2, "() The number of rows.")
{
   return object->getRowCount();
}

CONSOLE_METHOD(GuiFrameSetCtrl, getColumnOffset, S32, 3, 3, "(column) The left edge of a column.")
{
   return object->getColumnOffset(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiFrameSetCtrl, getRowOffset, S32, 3, 3, "(row) The top edge of a row.")
{
   return object->getRowOffset(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiFrameSetCtrl, setColumnOffset, void, 4, 4, "(column, offset) Moves a column's left edge.")
{
   object->setColumnOffset(Str::toInt(argv[2]), Str::toInt(argv[3]));
}

CONSOLE_METHOD(GuiFrameSetCtrl, setRowOffset, void, 4, 4, "(row, offset) Moves a row's top edge.")
{
   object->setRowOffset(Str::toInt(argv[2]), Str::toInt(argv[3]));
}
