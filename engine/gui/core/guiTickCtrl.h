#pragma once
// A control that also takes the engine's fixed 32 ms steps: the base of controls that animate or
// act on time rather than on input or drawing. It does nothing on a step itself; subclasses
// override the step operations they need. Steps arrive whether the control is awake or not, so a
// subclass that must stay still while asleep checks that itself.

#include "core/iTickable.h"
#include "gui/core/guiControl.h"

class GuiTickCtrl : public GuiControl, public virtual ITickable
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiTickCtrl);

   void interpolateTick(F32 delta) override {}
   void processTick() override {}
   void advanceTime(F32 timeDelta) override {}
};
