#pragma once
// A container that sets its children out in a fixed grid: `colCount` columns of individual widths
// (`colSizes`, where -1 makes a column take the rest of the width) and rows of one height. It has
// no input or drawing of its own; the grid is laid out again on every resize and after the
// inspector changed its fields.

#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiControlArrayControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiControlArrayControl();
   DECLARE_CONOBJECT(GuiControlArrayControl);
   static void registerPersistentFields();

   void inspectPostApply() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;

   /// Where column `column` starts and how wide it is, for a control `width` wide. A column
   /// without an entry in `colSizes`, or after a -1 entry, starts at the right edge of the last
   /// column that has one and is 0 wide.
   void columnSpan(S32 column, S32 width, S32& start, S32& columnWidth) const;

private:
   S32 mColCount = 0;
   Vector<S32> mColumnSizes;
   S32 mRowSize = 30;
   S32 mRowSpacing = 2;
   S32 mColSpacing = 0;
};
