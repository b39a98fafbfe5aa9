/*
 * Keeps the one input manager alive and switches its devices on and off, and turns the window's
 * mouse input into engine events. Input::init builds the manager, Input::activate acquires the
 * devices the preferences allow, Input::process polls them, and Input::deactivate releases them
 * while noting which were in use. The mouse converters at the end share the manager and the active
 * flag, but post straight to Game without going through a device.
 */
#include "platform/platformInput.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/platformVideo.h"
#include "platformSDL/inputManager.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platformSDL/inputConverters.h"
#include "platformSDL/window.h"

namespace
{
   // Owned here: made by Input::init, deleted by Input::destroy, and null whenever no manager
   // could be enabled.
   DInputManager* gManager = nullptr;
   // The manager reads this back through Input::isActive() before it acquires anything.
   bool gDirectInputActive = false;
   // Which kinds were active when the window last lost the focus: they come back with it.
   bool gKeyboardWasActive = true;
   bool gMouseWasActive = true;
   bool gJoystickWasActive = true;

   void bindPreferences()
   {
      static bool bound = false;
      if (bound)
         return;
      bound = true;
      Con::bindVariable("$pref::Input::KeyboardEnabled", TypeBool, &DInputManager::smKeyboardEnabled);
      Con::bindVariable("$pref::Input::MouseEnabled", TypeBool, &DInputManager::smMouseEnabled);
      Con::bindVariable("$pref::Input::JoystickEnabled", TypeBool, &DInputManager::smJoystickEnabled);
   }

   // Folds "no manager" and "manager disabled" into one null, so callers need a single test.
   DInputManager* enabledManager()
   {
      return gManager && gManager->isEnabled() ? gManager : nullptr;
   }
}

void Input::init()
{
   // A second init would otherwise leak the earlier manager and its open devices.
   destroy();
   Con::print("Input Init:");
   gDirectInputActive = false;
   // All true, so the first activation is limited by the preferences alone.
   gKeyboardWasActive = gMouseWasActive = gJoystickWasActive = true;
   gManager = new DInputManager;
   if (gManager->enable())
   {
      bindPreferences();
      Con::print("   DirectInput enabled.");
   }
   else
   {
      Con::print("   DirectInput not enabled.");
      delete gManager;
      gManager = nullptr;
   }
   // Done whether or not the manager came up, because window events need neither a manager nor a
   // device.
   createCursorManager();
   buildCharacterTable();
   Con::print("%s", "");
}

void Input::destroy()
{
   gDirectInputActive = false;
   delete gManager;
   gManager = nullptr;
}

// True only when this call did the enabling; an already enabled manager gives false.
bool Input::enable()
{
   return gManager && !gManager->isEnabled() && gManager->enable();
}

void Input::disable()
{
   if (DInputManager* manager = enabledManager())
      manager->disable();
}

void Input::activate()
{
   DInputManager* manager = enabledManager();
   if (!Con::getBoolVariable("$enableDirectInput") || !manager || gDirectInputActive)
      return;
   Con::print("Activating DirectInput...");
   // Must be set before the calls below: the manager's activate methods test Input::isActive() and
   // would acquire nothing.
   gDirectInputActive = true;
   if (DInputManager::smKeyboardEnabled && gKeyboardWasActive)
      manager->activateKeyboard();
   // In a window the window's own mouse events serve; in full screen the device reports motion.
   if (Video::isFullScreen())
   {
      if (DInputManager::smMouseEnabled && gMouseWasActive)
         manager->activateMouse();
   }
   else
      manager->deactivateMouse();
   if (DInputManager::smJoystickEnabled && gJoystickWasActive)
      manager->activateJoystick();
}

void Input::deactivate()
{
   DInputManager* manager = enabledManager();
   if (!manager || !gDirectInputActive)
      return;
   // Read before the deactivate calls, which clear these same flags in the manager.
   gKeyboardWasActive = manager->isKeyboardActive();
   gMouseWasActive = manager->isMouseActive();
   gJoystickWasActive = manager->isJoystickActive();
   manager->deactivateKeyboard();
   manager->deactivateMouse();
   manager->deactivateJoystick();
   gDirectInputActive = false;
   Con::print("DirectInput deactivated.");
}

bool Input::isEnabled()
{
   return enabledManager() != nullptr;
}

bool Input::isActive()
{
   return gDirectInputActive;
}

void Input::process()
{
   if (DInputManager* manager = enabledManager(); manager && gDirectInputActive)
      manager->process();
}

// May return null or a disabled manager, so the caller has to check both. Ownership stays here.
InputManager* Input::getManager()
{
   return gManager;
}

// ---- converters ---------------------------------------------------------------------------------

void postMouseButtonEvent(U8 action, U16 button)
{
   // The unsigned result lets one comparison reject both ends: 0x102 gives 2, while 0xFF wraps to
   // 4294967295 and touches no state.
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
   // The value stays in wheel units, so two notches away from the user post 240.
   event.fValue = F32(delta);
   event.deviceType = MouseDeviceType;
   event.objType = SI_ZAXIS;
   event.objInst = 0;
   event.action = SI_MOVE;
   event.modifier = U8(winState.modifierState);
   if (Game)
      Game->postEvent(event);
}

bool postRelativeMouseMotion(const Host::Event& motion)
{
   // A locked mouse in the active window, or the mouse device in full screen, reports amounts
   // moved as axis events instead of positions.
   const bool locked = winState.mouseLocked && winState.windowActive;
   // The manager pointer is tested before use, since motion can arrive when no manager exists.
   const bool device = gDirectInputActive && gManager && gManager->isMouseActive() && Video::isFullScreen();
   if (!locked && !device)
      return false;
   InputEvent event;
   event.deviceType = MouseDeviceType;
   event.objInst = 0;
   event.action = SI_MOVE;
   event.modifier = U8(winState.modifierState);
   // One record serves both axes, and an axis that did not move posts nothing: relX 5 with relY -3
   // posts x 5.0, then y -3.0.
   if (motion.relX)
   {
      event.objType = SI_XAXIS;
      event.fValue = F32(motion.relX);
      if (Game)
         Game->postEvent(event);
   }
   if (motion.relY)
   {
      event.objType = SI_YAXIS;
      event.fValue = F32(motion.relY);
      if (Game)
         Game->postEvent(event);
   }
   // The motion counts as handled even when both amounts were zero.
   return true;
}
