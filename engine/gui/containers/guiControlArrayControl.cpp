#include "gui/containers/guiControlArrayControl.h"

#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CONOBJECT(GuiControlArrayControl);

GuiControlArrayControl::GuiControlArrayControl()
{
   mIsContainer = true;
}

void GuiControlArrayControl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("colCount", TypeS32, Offset(mColCount, GuiControlArrayControl));
   addField("colSizes", TypeS32Vector, Offset(mColumnSizes, GuiControlArrayControl));
   addField("rowSize", TypeS32, Offset(mRowSize, GuiControlArrayControl));
   addField("rowSpacing", TypeS32, Offset(mRowSpacing, GuiControlArrayControl));
   addField("colSpacing", TypeS32, Offset(mColSpacing, GuiControlArrayControl));
}

void GuiControlArrayControl::inspectPostApply()
{
   // Only the layout: the array leaves the base class's post-apply handling out.
   resize(mPosition, mExtent);
}

void GuiControlArrayControl::columnSpan(S32 column, S32 width, S32& start, S32& columnWidth) const
{
   // Walked per child rather than kept in a table of colCount entries, so a huge colCount from a
   // script costs nothing.
   S64 offset = 0;
   S64 lastRightEdge = 0;
   const S32 defined = S32(std::min<S64>(mColCount, mColumnSizes.size()));
   for (S32 i = 0; i < defined; ++i)
   {
      const S64 size = mColumnSizes[i] == -1 ? S64(width) - offset : S64(mColumnSizes[i]);
      if (i == column)
      {
         start = clampToGuiCoordinate(offset);
         columnWidth = clampToGuiCoordinate(size);
         return;
      }
      lastRightEdge = offset + size;
      if (mColumnSizes[i] == -1)
         break;
      offset += size + mColSpacing;
   }
   start = clampToGuiCoordinate(lastRightEdge);
   columnWidth = 0;
}

void GuiControlArrayControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Resizing raises script callbacks ("onResize", "onExtentChange") that may delete any child or
   // the array: a child deleted before its turn is passed over, and the pass stops once the array
   // is gone.
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   if (!self || mColCount <= 0 || empty())
      return;

   const S64 rowPitch = S64(mRowSize) + mRowSpacing;
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (size_t i = 0; i < children.size(); ++i)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(children[i].get());
      if (!child)
         continue;
      S32 start, width;
      columnSpan(S32(i % size_t(mColCount)), mExtent.x, start, width);
      const S64 y = S64(i / size_t(mColCount)) * rowPitch;
      child->resize(Point2I(start, clampToGuiCoordinate(y)), Point2I(width, mRowSize));
      if (!self)
         return;
   }
}
