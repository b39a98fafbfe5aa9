#include "gui/controls/guiInputCtrl.h"

#include "console/console.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "core/stringFunctions.h"
#include "platform/event.h"
#include "input/actionMap.h"

IMPLEMENT_CONOBJECT(GuiInputCtrl);

namespace
{
/// Left and right control, alt and shift: alone they bind nothing, so only their release counts.
bool isModifierKey(U16 keyCode)
{
   return keyCode >= 113 && keyCode <= 118;
}
} // namespace

bool GuiInputCtrl::onWake()
{
   // Its own profile comes before the class-name rule's "GuiInputProfile".
   if (!mProfile)
   {
      GuiControlProfile* profile = nullptr;
      if (Sim::findObject("GuiInputCtrlProfile", profile))
         setHeldProfile(&mProfile, profile);
   }
   if (!Parent::onWake())
      return false;
   mouseLock();
   setFirstResponder();
   return true;
}

void GuiInputCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   mouseUnlock();
   clearFirstResponderChain();
}

bool GuiInputCtrl::onInputEvent(const InputEvent& event)
{
   if (event.action == SI_MAKE)
   {
      const bool named = event.objType == SI_BUTTON || event.objType == SI_POV ||
                         (event.objType == SI_KEY && !isModifierKey(event.objInst));
      if (!named)
         return false;
      char device[32];
      if (!ActionMap::getDeviceName(event.deviceType, event.deviceInst, device, sizeof(device)))
         return false;
      // The text lives in the console's return buffer, which the callback reuses: copy it first.
      char text[ActionMap::MaxBindingText];
      Str::format(text, sizeof(text), "%s", ActionMap::buildEventString(&event));
      Con::executeArgs(this, 4, "onInputEvent", device, text, "1");
      return true;
   }
   if (event.action == SI_BREAK && event.objType == SI_KEY && isModifierKey(event.objInst))
   {
      char name[ActionMap::MaxNameLength];
      if (!ActionMap::getKeyString(event.objInst, name, sizeof(name)))
         return false;
      Con::executeArgs(this, 4, "onInputEvent", "keyboard", name, "0");
      return true;
   }
   return false;
}
