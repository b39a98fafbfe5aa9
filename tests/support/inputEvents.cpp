/*
 * Builds input records for tests, with the mouse and key helpers filling in device 0 and the
 * object type.
 */
#include "support/inputEvents.h"

InputEvent inputEvent(U16 deviceType, U32 deviceInst, U16 objType, U16 objInst, U8 action, U8 modifier)
{
   InputEvent event;
   event.deviceType = deviceType;
   event.deviceInst = deviceInst;
   event.objType = objType;
   event.objInst = objInst;
   event.action = action;
   event.modifier = modifier;
   // A press carries 1 and every other action 0, so wheel moves and key repeats must set their
   // value afterwards.
   event.fValue = action == SI_MAKE ? 1.0f : 0.0f;
   return event;
}

InputEvent mouseButtonEvent(U16 button, U8 action, U8 modifier)
{
   return inputEvent(MouseDeviceType, 0, SI_BUTTON, button, action, modifier);
}

InputEvent keyEvent(U16 keyCode, U8 action, U8 modifier)
{
   return inputEvent(KeyboardDeviceType, 0, SI_KEY, keyCode, action, modifier);
}
