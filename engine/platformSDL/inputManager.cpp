/*
 * Owns the input devices and decides which kinds are acquired, and offers that control to scripts.
 * enable starts the host's joysticks and lists the devices without acquiring them; the activate
 * methods then acquire a kind, and process polls what is acquired. A kind is acquired only while
 * the manager is enabled, Input is active and the kind's static preference is on. The script
 * functions at the end reach the manager through Input::getManager and, for the mouse and
 * joystick, change the preference as well.
 */
#include "platformSDL/inputManager.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/joystick.h"
#include "platform/event.h"
#include "platformSDL/inputDevice.h"

#include <cstring>

// Static, so the preferences survive the manager being deleted and made again, and console
// variables can stay bound to them.
bool DInputManager::smKeyboardEnabled = true;
bool DInputManager::smMouseEnabled = false;
bool DInputManager::smJoystickEnabled = false;

DInputManager::~DInputManager()
{
   disable();
}

// Starts from an empty list each time, so enabling again finds the joysticks afresh instead of
// adding duplicates. The devices stay unacquired until an activate method runs.
bool DInputManager::enable()
{
   disable();
   // Without joysticks the keyboard and the mouse still make a working manager.
   Host::startJoysticks();
   // Needs the joystick start above, since it counts and opens joysticks through the host.
   enumerateDevices();
   mEnabled = true;
   return true;
}

// Can be called repeatedly, from enable and from the destructor too: with no devices and mEnabled
// false it changes nothing.
void DInputManager::disable()
{
   for (DInputDevice* device : mDevices)
   {
      device->unacquire();
      delete device;
   }
   mDevices.clear();
   mKeyboardActive = mMouseActive = mJoystickActive = false;
   // Comes after the devices are deleted, because their destructors still close joysticks through
   // the host. The test pairs each stop with the start made in enable.
   if (mEnabled)
      Host::stopJoysticks();
   mEnabled = false;
}

void DInputManager::enumerateDevices()
{
   U8 keyboards = 0, mice = 0, joysticks = 0;
   // Takes ownership of the device: it either joins the list or is deleted, which also closes any
   // joystick it holds.
   auto add = [this](DInputDevice* device) {
      if (device->create())
         mDevices.push_back(device);
      else
         delete device;
   };
   add(new DInputDevice(KeyboardDeviceType, keyboards++, nullptr));
   add(new DInputDevice(MouseDeviceType, mice++, nullptr));
   // Game pads count as joysticks.
   const int count = Host::joystickCount();
   for (int i = 0; i < count; ++i)
   {
      Host::Joystick* joystick = Host::openJoystick(i);
      if (!joystick)
         continue;
      // The instance number advances only for joysticks that opened. If host joystick 0 fails to
      // open and 1 succeeds, the latter becomes instance 0, so instances need not match host
      // numbers.
      add(new DInputDevice(JoystickDeviceType, joysticks++, joystick));
   }
}

void DInputManager::process()
{
   // One host update serves all joysticks, and it has to come before the devices read their
   // values.
   if (mJoystickActive)
      Host::updateJoysticks();
   for (DInputDevice* device : mDevices)
      if (device->isAcquired())
         device->process();
}

// Acquires or releases the devices of one kind, or just instance 0 with firstOnly. The result
// tells whether at least one was acquired, so it is false when none of that kind exists and on
// every release.
bool DInputManager::acquireDevices(U8 deviceType, bool acquire, bool firstOnly)
{
   bool any = false;
   for (DInputDevice* device : mDevices)
   {
      if (device->getDeviceType() != deviceType || (firstOnly && device->getDeviceInstance() != 0))
         continue;
      if (acquire)
         any = device->acquire() || any;
      else
         device->unacquire();
   }
   return any;
}

// When a condition fails, nothing changes and the present state is returned, so an already active
// keyboard still reports true. Only the first keyboard is acquired.
bool DInputManager::activateKeyboard()
{
   if (mEnabled && Input::isActive() && smKeyboardEnabled)
      mKeyboardActive = acquireDevices(KeyboardDeviceType, true, true);
   return mKeyboardActive;
}

void DInputManager::deactivateKeyboard()
{
   if (mEnabled && mKeyboardActive)
      acquireDevices(KeyboardDeviceType, false);
   // Cleared outside the test, so the flag ends up false even on a disabled manager.
   mKeyboardActive = false;
}

bool DInputManager::activateMouse()
{
   if (mEnabled && Input::isActive() && smMouseEnabled)
      mMouseActive = acquireDevices(MouseDeviceType, true);
   return mMouseActive;
}

void DInputManager::deactivateMouse()
{
   if (mEnabled && mMouseActive)
      acquireDevices(MouseDeviceType, false);
   mMouseActive = false;
}

// The flag set here also turns on the host's joystick update in process. With no joystick listed
// it becomes false.
bool DInputManager::activateJoystick()
{
   if (mEnabled && Input::isActive() && smJoystickEnabled)
      mJoystickActive = acquireDevices(JoystickDeviceType, true);
   return mJoystickActive;
}

void DInputManager::deactivateJoystick()
{
   if (mEnabled && mJoystickActive)
      acquireDevices(JoystickDeviceType, false);
   mJoystickActive = false;
}

// Looks up by the instance given at enumeration and returns an empty string when there is no
// match. The device's number is widened for the comparison, so 256 does not match instance 0.
std::string DInputManager::getJoystickAxesString(U32 instance) const
{
   for (const DInputDevice* device : mDevices)
      if (device->getDeviceType() == JoystickDeviceType && device->getDeviceInstance() == instance)
         return device->getAxesString();
   return "";
}

// Answers from the list made by enable; a joystick connected later does not show until the manager
// is enabled again. Neither the preference nor the active state matters.
bool DInputManager::isJoystickDetected() const
{
   for (const DInputDevice* device : mDevices)
      if (device->getDeviceType() == JoystickDeviceType)
         return true;
   return false;
}

// ---- script functions ---------------------------------------------------------------------------

namespace
{
   // The cast gives null for a null pointer as well as for another kind of manager, so the script
   // functions treat none, foreign and disabled alike.
   DInputManager* enabledDirectInputManager()
   {
      DInputManager* manager = dynamic_cast<DInputManager*>(Input::getManager());
      return manager && manager->isEnabled() ? manager : nullptr;
   }
}

CONSOLE_FUNCTION(activateKeyboard, bool, 1, 1,
                 "() Use the activateKeyboard function to enable directInput polling of the keyboard.\n"
                 "@return Returns a true if polling was successfully enabled.\n"
                 "@sa deactivateKeyboard")
{
   DInputManager* manager = enabledDirectInputManager();
   // Leaves the keyboard preference alone, unlike the mouse and joystick functions: with the
   // preference off, this call acquires nothing.
   return manager && manager->activateKeyboard();
}

CONSOLE_FUNCTION(deactivateKeyboard, void, 1, 1,
                 "() Use the deactivateKeyboard function to disable directInput polling of the keyboard.\n"
                 "@return No return value.\n"
                 "@sa activateKeyboard")
{
   if (DInputManager* manager = enabledDirectInputManager())
      manager->deactivateKeyboard();
}

CONSOLE_FUNCTION(enableMouse, bool, 1, 1,
                 "() Use the enableMouse function to enable mouse input.\n"
                 "@return Returns true if a mouse is present and it was enabled, false otherwise.\n"
                 "@sa disableMouse")
{
   DInputManager* manager = enabledDirectInputManager();
   if (!manager)
      return false;
   if (DInputManager::smMouseEnabled && manager->isMouseActive())
      return true;
   // Set before activating, because activateMouse refuses while the preference is off.
   DInputManager::smMouseEnabled = true;
   // The outcome is written back, so a failed activation leaves the preference off. While Input is
   // inactive nothing is tried: the preference stays on for a later Input::activate to read, and
   // the function reports success.
   if (Input::isActive())
      DInputManager::smMouseEnabled = manager->activateMouse();
   if (DInputManager::smMouseEnabled)
      Con::print("DirectInput mouse enabled.");
   else
      Con::error("DirectInput mouse failed to enable!");
   return DInputManager::smMouseEnabled;
}

CONSOLE_FUNCTION(disableMouse, void, 1, 1,
                 "() Use the disableMouse function to disable mouse input.\n"
                 "@return No return value.\n"
                 "@sa enableMouse")
{
   DInputManager* manager = enabledDirectInputManager();
   if (!manager || !DInputManager::smMouseEnabled)
      return;
   // Releases the device and then clears the preference, so a later Input::activate does not
   // acquire the mouse again.
   manager->deactivateMouse();
   DInputManager::smMouseEnabled = false;
   Con::print("DirectInput mouse disabled.");
}

CONSOLE_FUNCTION(enableJoystick, bool, 1, 1,
                 "() Use the enableJoystick function to enable joystick input if it is present.\n"
                 "@return Will return true if the joystick is present and was successfully enabled, false otherwise.\n"
                 "@sa disableJoystick, getJoystickAxes, isJoystickDetected")
{
   DInputManager* manager = enabledDirectInputManager();
   if (!manager)
      return false;
   if (DInputManager::smJoystickEnabled && manager->isJoystickActive())
      return true;
   DInputManager::smJoystickEnabled = true;
   // With Input active and no joystick listed, activation returns false, which turns the
   // preference back off and prints the error. With Input inactive, true says only that the
   // preference is on, not that a joystick exists.
   if (Input::isActive())
      DInputManager::smJoystickEnabled = manager->activateJoystick();
   if (DInputManager::smJoystickEnabled)
      Con::print("DirectInput joystick enabled.");
   else
      Con::error("DirectInput joystick failed to enable!");
   return DInputManager::smJoystickEnabled;
}

CONSOLE_FUNCTION(disableJoystick, void, 1, 1,
                 "() Use the disableJoystick function to disable joystick input.\n"
                 "@return No return value.\n"
                 "@sa enableJoystick, getJoystickAxes, isJoystickEnabled")
{
   DInputManager* manager = enabledDirectInputManager();
   // A preference that is already off ends the call without a message.
   if (!manager || !DInputManager::smJoystickEnabled)
      return;
   manager->deactivateJoystick();
   DInputManager::smJoystickEnabled = false;
   Con::print("DirectInput joystick disabled.");
}

CONSOLE_FUNCTION(echoInputState, void, 1, 1,
                 "() Use the echoInputState function to dump the input state of the mouse, keyboard, and joystick to the console.\n"
                 "@return No return value.\n"
                 "@sa activateDirectInput, deactivateDirectInput, activateKeyboard, deactivateKeyboard, disableJoystick, enableJoystick, enableMouse, disableMouse")
{
   DInputManager* manager = enabledDirectInputManager();
   if (!manager)
   {
      Con::print("DirectInput is not enabled.");
      return;
   }
   // "Enabled" in the lines below is the preference and "active" is whether devices were acquired,
   // so a kind can be enabled yet inactive, for instance while Input is inactive.
   Con::print("DirectInput is enabled %s.", Input::isActive() ? "and active" : "but inactive");
   Con::print("- Keyboard is %sabled and %sactive.", DInputManager::smKeyboardEnabled ? "en" : "dis",
              manager->isKeyboardActive() ? "" : "in");
   Con::print("- Mouse is %sabled and %sactive.", DInputManager::smMouseEnabled ? "en" : "dis",
              manager->isMouseActive() ? "" : "in");
   Con::print("- Joystick is %sabled and %sactive.", DInputManager::smJoystickEnabled ? "en" : "dis",
              manager->isJoystickActive() ? "" : "in");
}

CONSOLE_FUNCTION(isJoystickDetected, bool, 1, 1,
                 "() Use the isJoystickDetected function to determine if one or more joysticks are connected to the system.\n"
                 "This doesn't tell us how many joysticks there are, just that there are joysticks. It is our job to find out how many and to attach them.\n"
                 "@return Returns true if one or more joysticks are attached and detected, false otherwise.\n"
                 "@sa disableJoystick, enableJoystick, getJoystickAxes")
{
   DInputManager* manager = enabledDirectInputManager();
   // False also when the manager is missing or disabled, so it does not prove that no joystick is
   // attached.
   return manager && manager->isJoystickDetected();
}

// The result describes which axes the joystick has: the count, a tab and the axis letters, such as
// "2", a tab and "XY". An unknown instance gives an empty string.
CONSOLE_FUNCTION(getJoystickAxes, const char*, 2, 2,
                 "( instance ) Use the getJoystickAxes function to get the current axes position (x and y ) of any intance of a joystick.\n"
                 "@param instance A non-negative number value selecting a specific joystick instance attached to this computer.\n"
                 "@return Returns a string containing the \"x y\" position of the joystick.\n"
                 "@sa disableJoystick, enableJoystick, isJoystickDetected")
{
   DInputManager* manager = enabledDirectInputManager();
   const S32 instance = Str::toInt(argv[1]);
   // Negative numbers are turned away before the cast below, which would make them huge unsigned
   // values.
   if (!manager || instance < 0)
      return "";
   const std::string text = manager->getJoystickAxesString(U32(instance));
   // The text is a local string that dies on return, so it is copied into a console buffer, with
   // one byte more for the terminating zero.
   char* result = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(result, text.c_str(), text.size() + 1);
   return result;
}
