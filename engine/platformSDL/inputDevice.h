#pragma once
// One input device of the input manager: the keyboard, the mouse, or a joystick or game pad read
// through the host layer. Joysticks are polled: every pass posts a move for each axis, and buttons
// and hats post when they change. The keyboard and the mouse come from the window's events; their
// devices only carry the acquired state the manager switches.

#include "input/inputDevices.h"
#include "platform/platformInput.h"

#include <string>
#include <vector>

namespace Host
{
   struct Joystick;
}

class DInputDevice : public InputDevice
{
   typedef InputDevice Parent;

public:
   /// Engine object types of a device's objects.
   enum ObjectKind : U16
   {
      ButtonObject = 2,
      HatObject = 3,
   };

   /// A keyboard or mouse (no joystick), or a joystick the device now owns.
   DInputDevice(U8 deviceType, U8 instance, Host::Joystick* joystick);
   ~DInputDevice() override;

   /// Describes the device's objects; false when the device cannot be read.
   bool create();
   bool acquire();
   bool unacquire();
   bool process() override;

   U8 getDeviceType() const { return mDeviceType; }
   U8 getDeviceInstance() const { return mDeviceInstance; }
   bool isAcquired() const { return mAcquired; }
   /// "keyboard%d", "mouse%d", "joystick%d" or "unknown%d".
   const char* getDeviceName() const { return mName; }
   Host::Joystick* getHostJoystick() const { return mJoystick; }
   /// The axis count, a tab, and a letter per axis (X Y Z R U V S) in object order.
   std::string getAxesString() const;

private:
   struct Object
   {
      U16 type = 0;      ///< 2 button, 3 hat, or the axis code
      U16 instance = 0;  ///< 0x100 + button number, hat number, or the axis number of its kind
      S32 rangeMin = 0;
      S32 rangeMax = 0;
      S32 hostIndex = 0; ///< the axis, button or hat number on the host's device
   };

   void postEvent(U16 objType, U16 objInst, U8 action, F32 value) const;
   void postHatChange(const Object& hat, U8 oldBits, U8 newBits) const;

   U8 mDeviceType;
   U8 mDeviceInstance;
   char mName[30];
   Host::Joystick* mJoystick;
   bool mAcquired = false;
   std::vector<Object> mObjects;
   /// The previous pass's button (0x80 down) and hat (direction bits) values, by object.
   std::vector<U8> mPreviousState;
};
