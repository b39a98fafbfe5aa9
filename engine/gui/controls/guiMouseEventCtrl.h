#pragma once
// An invisible control that hands every mouse event reaching it to script, with the modifier
// bits, the point in canvas coordinates and the click count; it can hold the mouse from a button
// press to its release.

#include "gui/core/guiControl.h"

class GuiMouseEventCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiMouseEventCtrl);
   static void registerPersistentFields();

   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;

protected:
   /// Raises the callback with "%d" modifiers, "%d %d" point and "%d" click count.
   void sendMouseEvent(const char* callback, const GuiEvent& event);

   bool mLockMouse = false;
};
