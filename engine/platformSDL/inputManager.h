#pragma once
// The input manager: the keyboard, the mouse and every joystick or game pad attached when it is
// enabled (listed once; devices plugged in later are not seen), and which kinds are active. The
// window activates and deactivates it; while active it reads the joysticks once per pass.

#include "input/inputDevices.h"
#include "platform/platformInput.h"

#include <string>
#include <vector>

class DInputDevice;

class DInputManager : public InputManager
{
   typedef InputManager Parent;

public:
   DInputManager() = default;
   ~DInputManager() override;

   bool enable() override;
   void disable() override;
   void process() override;

   bool activateKeyboard();
   void deactivateKeyboard();
   bool activateMouse();
   void deactivateMouse();
   bool activateJoystick();
   void deactivateJoystick();

   bool isKeyboardActive() const { return mKeyboardActive; }
   bool isMouseActive() const { return mMouseActive; }
   bool isJoystickActive() const { return mJoystickActive; }

   /// The axes text of the joystick with that instance; "" when there is none.
   std::string getJoystickAxesString(U32 instance) const;
   bool isJoystickDetected() const;

   const std::vector<DInputDevice*>& getDevices() const { return mDevices; }

   /// The preferences that allow each kind to be activated.
   static bool smKeyboardEnabled;
   static bool smMouseEnabled;
   static bool smJoystickEnabled;

private:
   void enumerateDevices();
   /// Acquires (or releases) every device of a type, or only instance 0 when firstOnly is set;
   /// true when any device was acquired.
   bool acquireDevices(U8 deviceType, bool acquire, bool firstOnly = false);

   std::vector<DInputDevice*> mDevices;
   bool mKeyboardActive = false;
   bool mMouseActive = false;
   bool mJoystickActive = false;
};
