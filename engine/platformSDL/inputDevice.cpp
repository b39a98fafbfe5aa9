/*
 * Describes one input device as a list of axes, buttons and hats, and turns polled joystick
 * readings into engine events. create builds the list from the host's counts, acquire opens the
 * gate, and each process pass walks the list, comparing buttons and hats with the values of the
 * pass before. The object list and the previous values run in parallel by index, so they must be
 * rebuilt together.
 */
#include "platformSDL/inputDevice.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/joystick.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platformSDL/window.h"

namespace
{
   constexpr U16 FirstAxisCode = 0x20B; // x, y, z, x rotation, y rotation, z rotation
   // Directly follows the six axis codes 0x20B to 0x210; getAxesString relies on the seven being
   // contiguous.
   constexpr U16 SliderCode = 0x211;
   constexpr S32 HostAxisMin = -32768;
   constexpr S32 HostAxisMax = 32767;

   /// Direction codes in the order up, right, down, left: the first hat, then any further hat.
   constexpr U16 kFirstHatCodes[4] = {0x206, 0x209, 0x207, 0x208};
   constexpr U16 kOtherHatCodes[4] = {0x214, 0x217, 0x215, 0x216};
   // Shares its index with both code tables: entry 3 is left, 0x208 on the first hat and 0x215's
   // neighbour 0x216 on the others.
   constexpr U8 kHatBits[4] = {Host::HatUp, Host::HatRight, Host::HatDown, Host::HatLeft};
}

// Takes over the joystick handle, which the destructor closes; a null handle marks a device that
// is never polled.
DInputDevice::DInputDevice(U8 deviceType, U8 instance, Host::Joystick* joystick)
   : mDeviceType(deviceType), mDeviceInstance(instance), mJoystick(joystick)
{
   const char* kind = deviceType == MouseDeviceType      ? "mouse"
                      : deviceType == KeyboardDeviceType ? "keyboard"
                      : deviceType == JoystickDeviceType ? "joystick"
                                                         : "unknown";
   Str::format(mName, sizeof(mName), "%s%d", kind, S32(instance));
}

DInputDevice::~DInputDevice()
{
   if (mJoystick)
      Host::closeJoystick(mJoystick);
}

bool DInputDevice::create()
{
   mObjects.clear();
   // A keyboard or mouse needs no objects. A joystick type without a handle fails here.
   if (!mJoystick)
      return mDeviceType == KeyboardDeviceType || mDeviceType == MouseDeviceType;

   const S32 axes = Host::joystickAxisCount(mJoystick);
   const S32 buttons = Host::joystickButtonCount(mJoystick);
   const S32 hats = Host::joystickHatCount(mJoystick);
   U16 sliders = 0;
   for (S32 i = 0; i < axes; ++i)
   {
      Object axis;
      // Axes beyond the six of a stick are sliders, each counted among the sliders.
      axis.type = i < 6 ? U16(FirstAxisCode + i) : SliderCode;
      // With eight axes, index 5 becomes code 0x210 instance 0, and indexes 6 and 7 become sliders
      // 0 and 1.
      axis.instance = i < 6 ? 0 : sliders++;
      axis.rangeMin = HostAxisMin;
      axis.rangeMax = HostAxisMax;
      axis.hostIndex = i;
      mObjects.push_back(axis);
   }
   for (S32 i = 0; i < buttons; ++i)
   {
      Object button;
      button.type = ButtonObject;
      button.instance = U16(0x100 + i);
      button.hostIndex = i;
      mObjects.push_back(button);
   }
   for (S32 i = 0; i < hats; ++i)
   {
      Object hat;
      hat.type = HatObject;
      hat.instance = U16(i);
      hat.hostIndex = i;
      mObjects.push_back(hat);
   }
   // Zero means button up or hat centred, so a button already held on the first pass posts a make.
   // Axis slots stay unused but keep the indexes aligned.
   mPreviousState.assign(mObjects.size(), 0);
   return true;
}

bool DInputDevice::acquire()
{
   if (mAcquired)
      return true;
   mAcquired = true;
   return true;
}

bool DInputDevice::unacquire()
{
   // The previous values are kept, so a change made while released is posted on the first pass
   // after the next acquire.
   mAcquired = false;
   return true;
}

void DInputDevice::postEvent(U16 objType, U16 objInst, U8 action, F32 value) const
{
   InputEvent event;
   event.deviceType = mDeviceType;
   event.deviceInst = mDeviceInstance;
   event.objType = objType;
   event.objInst = objInst;
   event.action = action;
   event.fValue = value;
   event.modifier = U8(winState.modifierState);
   if (Game)
      Game->postEvent(event);
}

// Each direction is its own button. Moving from up to up-right posts only a make of right; moving
// from up to right posts a break of up, then a make of right.
void DInputDevice::postHatChange(const Object& hat, U8 oldBits, U8 newBits) const
{
   // Every hat after the first shares the second set of codes, so those hats cannot be told apart
   // by the event.
   const U16* codes = hat.instance == 0 ? kFirstHatCodes : kOtherHatCodes;
   for (U32 i = 0; i < 4; ++i)
   {
      const bool was = (oldBits & kHatBits[i]) != 0;
      const bool is = (newBits & kHatBits[i]) != 0;
      if (was && !is)
         postEvent(HatObject, codes[i], SI_BREAK, 0.0f);
      else if (is && !was)
         postEvent(HatObject, codes[i], SI_MAKE, 1.0f);
   }
}

bool DInputDevice::process()
{
   // The window's events carry the keyboard and the mouse.
   if (!mAcquired || !mJoystick)
      return true;

   for (size_t i = 0; i < mObjects.size(); ++i)
   {
      const Object& object = mObjects[i];
      if (object.type == ButtonObject)
      {
         const U8 value = Host::joystickButton(mJoystick, object.hostIndex) ? 0x80 : 0;
         if (value != mPreviousState[i])
            postEvent(ButtonObject, object.instance, value ? SI_MAKE : SI_BREAK, value ? 1.0f : 0.0f);
         mPreviousState[i] = value;
      }
      else if (object.type == HatObject)
      {
         const U8 bits = Host::joystickHat(mJoystick, object.hostIndex);
         if (bits != mPreviousState[i])
            postHatChange(object, mPreviousState[i], bits);
         mPreviousState[i] = bits;
      }
      else
      {
         // A polled axis reports where it is on every pass, moved or not.
         const F32 raw = F32(Host::joystickAxis(mJoystick, object.hostIndex));
         // Maps the range onto -1 to 1: -32768 gives -65535/65535 = -1 and 32767 gives 1. The
         // range has no exact middle, so a raw 0 gives 1/65535, slightly above zero.
         const F32 value = (2.0f * raw - F32(object.rangeMin) - F32(object.rangeMax)) /
                           F32(object.rangeMax - object.rangeMin);
         postEvent(object.type, object.instance, SI_MOVE, value);
      }
   }
   return true;
}

std::string DInputDevice::getAxesString() const
{
   // Indexed by code minus 0x20B, so the order must follow the axis codes, with the slider's S
   // last.
   static const char kLetters[] = "XYZRUVS";
   std::string letters;
   for (const Object& object : mObjects)
      if (object.type >= FirstAxisCode && object.type <= SliderCode)
         letters += kLetters[object.type - FirstAxisCode];
   // Buttons (2) and hats (3) fall below the axis codes and are left out. Two axes give "2", a tab
   // and "XY"; eight end in "SS".
   return std::to_string(letters.size()) + "\t" + letters;
}
