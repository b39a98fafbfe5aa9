#pragma once
// The devices the input layer polls, as objects: the platform's input manager is a group of them,
// so scripts can list and inspect them as they do any other object. Only the platform's own
// input code derives from these; the platform interface itself names the manager without its
// object model.

#include "sim/simSet.h"
#include "platform/types.h"

/// A device the input layer reads once per pass.
class InputDevice : public SimObject
{
   typedef SimObject Parent;

public:
   /// Reads the device and posts what changed; false when it could not be read.
   virtual bool process() = 0;
};

/// The devices of an input system, as members of a group.
class InputManager : public SimGroup
{
   typedef SimGroup Parent;

public:
   bool isEnabled() const { return mEnabled; }
   virtual bool enable() = 0;
   virtual void disable() = 0;
   virtual void process() = 0;

protected:
   bool mEnabled = false;
};
