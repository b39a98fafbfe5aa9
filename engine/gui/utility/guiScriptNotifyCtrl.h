#pragma once
// A control that tells scripts about layout and focus changes of itself and its children. Each
// notification is switched on by a bool field of the callback's name (all off at first) and is
// raised only when the script defines the method.

#include "gui/core/guiControl.h"

class GuiScriptNotifyCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiScriptNotifyCtrl);
   static void registerPersistentFields();

   void onChildAdded(GuiControl* child) override;
   void onChildRemoved(GuiControl* child) override;
   void childResized(GuiControl* child) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onLoseFirstResponder() override;
   bool setFirstResponder() override;
   void setFirstResponderControl(GuiControl* firstResponder) override;

protected:
   bool mOnChildAdded = false;
   bool mOnChildRemoved = false;
   bool mOnResize = false;
   bool mOnChildResized = false;
   bool mOnParentResized = false;
   bool mOnLoseFirstResponder = false;
   bool mOnGainFirstResponder = false;

private:
   /// Raises the callback when switched on and defined, with a control's id when one is given.
   void notify(bool enabled, const char* callback, GuiControl* about = nullptr);
   /// "onGainFirstResponder", when this control ends up holding the canvas's focus.
   void notifyGainedFocus();
};
