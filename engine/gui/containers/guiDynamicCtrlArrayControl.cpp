#include "gui/containers/guiDynamicCtrlArrayControl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CONOBJECT(GuiDynamicCtrlArrayControl);

GuiDynamicCtrlArrayControl::GuiDynamicCtrlArrayControl()
{
   mIsContainer = true;
}

void GuiDynamicCtrlArrayControl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("colCount", TypeS32, Offset(mColCount, GuiDynamicCtrlArrayControl));
   addField("colSize", TypeS32, Offset(mColSize, GuiDynamicCtrlArrayControl));
   addField("rowSize", TypeS32, Offset(mRowSize, GuiDynamicCtrlArrayControl));
   addField("rowSpacing", TypeS32, Offset(mRowSpacing, GuiDynamicCtrlArrayControl));
   addField("colSpacing", TypeS32, Offset(mColSpacing, GuiDynamicCtrlArrayControl));
}

void GuiDynamicCtrlArrayControl::inspectPostApply()
{
   resize(mPosition, mExtent);
   Parent::inspectPostApply();
}

void GuiDynamicCtrlArrayControl::addObject(SimObject* object)
{
   // The child's "onWake" may delete the array.
   const CheckedObjectPtr self(this);
   Parent::addObject(object);
   if (self)
      refresh();
}

void GuiDynamicCtrlArrayControl::childResized(GuiControl* child)
{
   refresh();
}

void GuiDynamicCtrlArrayControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   if (empty())
   {
      Parent::resize(newPosition, newExtent);
      return;
   }
   // The children are placed by refresh, not by their sizing rules.
   setDirty();
   mPosition = clampGuiPoint(newPosition);
   const Point2I extent = clampGuiPoint(newExtent);
   mExtent.set(std::max(extent.x, mMinExtent.x), std::max(extent.y, mMinExtent.y));
   if (GuiControl* parent = getParent())
   {
      // The parent may lay this array out again, and a resize callback there may delete it.
      const CheckedObjectPtr self(this);
      parent->childResized(this);
      if (!self)
         return;
   }
   setDirty();
   refresh();
}

void GuiDynamicCtrlArrayControl::refresh()
{
   if (mBusy)
      return;
   mBusy = true;

   // A cell of no width (or less) fits any number of times: one column then, rather than a
   // division by zero.
   mColCount = mColSize > 0 ? std::max(1, mExtent.x / mColSize) : 1;

   const S64 colPitch = S64(mColSize) + mColSpacing;
   const S64 rowPitch = S64(mRowSize) + mRowSpacing;
   S64 cell = 0;
   S64 lastRow = 0;
   // Resizing a child may raise its script callbacks, which may delete any child or the array:
   // a child deleted before its turn takes no cell, and the pass stops once the array is gone.
   const CheckedObjectPtr self(this);
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(held.get());
      if (!child || !child->isVisible())
         continue;
      const S64 row = cell / mColCount;
      lastRow = std::max(lastRow, row);
      child->resize(Point2I(clampToGuiCoordinate((cell % mColCount) * colPitch), clampToGuiCoordinate(row * rowPitch)),
                    Point2I(mColSize, mRowSize));
      if (!self)
         return;
      cell += 1;
   }

   mExtent.y = clampToGuiCoordinate(rowPitch * (lastRow + 1));
   mBusy = false;
}

CONSOLE_METHOD(GuiDynamicCtrlArrayControl, refresh, void, 2, 2, "() Lays the children out again.")
{
   object->refresh();
}
