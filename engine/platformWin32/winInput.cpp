/*
 * Keeps the enabled and active state of input and turns mouse buttons and wheel movement into
 * InputEvents for the game. Activation copies the enabled flag, so input that is disabled can't
 * become active. The two post functions don't consult these flags; they stamp the modifier state
 * from winState on the event and post it when Game exists.
 */
#include "platform/platformInput.h"

#include "console/console.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platformWin32/winInputConverters.h"
#include "platformWin32/winWindow.h"

namespace
{
   bool gEnabled = false;
   bool gActive = false;
}

void Input::init()
{
   Con::print("Input Init:");
   gEnabled = true;
   gActive = false;
   createCursorManager();
   buildCharacterTable();
   Con::print("%s", "");
}

void Input::destroy()
{
   gActive = false;
   gEnabled = false;
}

bool Input::enable()
{
   gEnabled = true;
   return true;
}

void Input::disable()
{
   gEnabled = false;
}

void Input::activate()
{
   gActive = gEnabled;
}

void Input::deactivate()
{
   gActive = false;
}

bool Input::isEnabled()
{
   return gEnabled;
}

bool Input::isActive()
{
   return gActive;
}

void Input::process()
{
}

// ---- converters ---------------------------------------------------------------------------------

void postMouseButtonEvent(U8 action, U16 button)
{
   // A button below KEY_BUTTON0 becomes a huge unsigned index, so the one test below rejects both
   // ends.
   const U32 index = U32(button - KEY_BUTTON0);
   if (index < 3)
      winState.mouseButtonState[index] = action == SI_MAKE ? 1 : 0;
   InputEvent event;
   event.deviceInst = 0;
   event.fValue = action == SI_MAKE ? 1.0f : 0.0f;
   event.deviceType = MouseDeviceType;
   event.objType = SI_BUTTON;
   event.objInst = button;
   event.action = action;
   event.modifier = U8(winState.modifierState);
   if (Game)
      Game->postEvent(event);
}

void postMouseWheelEvent(S32 delta)
{
   // Fine-step wheels report less than a notch: nothing to post.
   if (delta > -120 && delta < 120)
      return;
   InputEvent event;
   event.deviceInst = 0;
   // The whole delta goes out in one event: 240 is posted as 240.0, not as two notches.
   event.fValue = F32(delta);
   event.deviceType = MouseDeviceType;
   event.objType = SI_ZAXIS;
   event.objInst = 0;
   event.action = SI_MOVE;
   event.modifier = U8(winState.modifierState);
   if (Game)
      Game->postEvent(event);
}
