#pragma once
// Captures the next key or button for a key binding: while awake it holds the mouse and the key
// focus and reports each press (and the release of a modifier key) as a device name and the event
// text the binding code reads, through "onInputEvent".

#include "gui/core/guiControl.h"

class GuiInputCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiInputCtrl);

   bool onWake() override;
   void onSleep() override;
   bool onInputEvent(const InputEvent& event) override;
};
