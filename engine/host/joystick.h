#pragma once
// Joysticks and game pads, read as polled devices: the devices attached when they are listed,
// their axis, button and hat counts, and their state after an update. Game controllers are read
// as the joysticks they are. Virtual joysticks let tests drive the same path without hardware.

#include <cstdint>
#include <string>

namespace Host
{
   /// Hat directions, as bits of a hat's state.
   enum HatBits : uint8_t
   {
      HatUp = 0x01,
      HatRight = 0x02,
      HatDown = 0x04,
      HatLeft = 0x08,
   };

   struct Joystick;

   /// Starts the joystick layer; false when it cannot start.
   bool startJoysticks();
   /// Closes every opened joystick (the layer stays started).
   void stopJoysticks();
   /// The joysticks attached now (0 before startJoysticks).
   int joystickCount();
   /// Opens the joystick at index (0 to joystickCount() - 1); null when it cannot be opened.
   Joystick* openJoystick(int index);
   void closeJoystick(Joystick* joystick);

   std::string joystickName(Joystick* joystick);
   int joystickAxisCount(Joystick* joystick);
   int joystickButtonCount(Joystick* joystick);
   int joystickHatCount(Joystick* joystick);

   /// Reads every opened joystick's current state (once per pass, before the queries below).
   void updateJoysticks();
   /// -32768 to 32767.
   int16_t joystickAxis(Joystick* joystick, int axis);
   bool joystickButton(Joystick* joystick, int button);
   /// HatBits of the directions held.
   uint8_t joystickHat(Joystick* joystick, int hat);

   // ---- virtual joysticks (tests) ----------------------------------------------------------------
   /// Attaches a joystick with the given counts; its index among the attached joysticks, or -1.
   int attachVirtualJoystick(int axes, int buttons, int hats);
   /// Detaches every virtual joystick attached so far.
   void detachVirtualJoysticks();
   /// Sets a control of the opened virtual joystick (false for a joystick that is not virtual).
   bool setVirtualJoystickAxis(Joystick* joystick, int axis, int16_t value);
   bool setVirtualJoystickButton(Joystick* joystick, int button, bool down);
   bool setVirtualJoystickHat(Joystick* joystick, int hat, uint8_t hatBits);
}
