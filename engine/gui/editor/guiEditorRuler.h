#pragma once
// GuiEditorRuler: a pixel ruler along the top or left of the GUI editor's work surface. Its ticks
// follow the content of the scroll control named by "refCtrl", so they measure the edited screen
// however far it is scrolled. Horizontal when wider than high, vertical otherwise.

#include "gui/core/guiControl.h"

class GuiEditorRuler : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiEditorRuler);
   static void registerPersistentFields();

   /// Draws only the white ground and the ticks: no border, no children.
   void onRender(Point2I offset, const RectI& updateRect) override;

   bool isHorizontal() const { return mExtent.x > mExtent.y; }
   /// Where the measured content sits: the scroll control's child position, (0, 0) without one.
   Point2I contentOrigin() const;
   /// Where a tick at content coordinate v starts (it ends at 10); -1 for no tick.
   static S32 tickStart(S32 v);

private:
   const char* mRefCtrl = nullptr;
};
