#pragma once
// A container that flows its visible children into equal cells, as many to a row as fit its
// width, and sets its own height to the rows it used. Hidden children keep their place and take
// no cell. It lays out again when a child is added or resized, when it is resized, and on
// `refresh`.

#include "gui/core/guiControl.h"

class GuiDynamicCtrlArrayControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiDynamicCtrlArrayControl();
   DECLARE_CONOBJECT(GuiDynamicCtrlArrayControl);
   static void registerPersistentFields();

   void inspectPostApply() override;
   void addObject(SimObject* object) override;
   using Parent::addObject;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;

   /// Lays the children out and sets the height directly (the parent is not told).
   void refresh();

   S32 getColCount() const { return mColCount; }

private:
   S32 mColCount = 0;
   S32 mRowSize = 64;
   S32 mColSize = 64;
   S32 mRowSpacing = 0;
   S32 mColSpacing = 0;
   bool mBusy = false;
};
