// The scene object's clocks: the lifetime that ends in a safe deletion, the periodic timer that
// raises "onTimer" from the simulation's event queue, and the per-tick "onUpdate" switch.
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"

#include <cmath>

/// One period of an object's timer. Running it posts the next period before raising "onTimer",
/// so a script may stop the timer from inside the callback.
class z2dSceneObjectTimerEvent : public SimEvent
{
public:
   explicit z2dSceneObjectTimerEvent(U32 periodMs) : mPeriodMs(periodMs) {}

   void process(SimObject* object) override
   {
      z2dSceneObject* sceneObject = static_cast<z2dSceneObject*>(object);
      sceneObject->mTimerEventId =
         Sim::postEvent(sceneObject, new z2dSceneObjectTimerEvent(mPeriodMs), Sim::getCurrentTime() + mPeriodMs);
      Con::executeArgs(sceneObject, 1, "onTimer");
   }

private:
   U32 mPeriodMs;
};

namespace
{
   /// The engine's epsilon: a lifetime this close to zero has run out.
   constexpr F32 kLifetimeEpsilon = 0.0001f;
   /// Due times compare by their signed difference, so a period must stay below half the clock.
   constexpr F32 kMaxTimerPeriodMs = 2147483647.0f;
}

void z2dSceneObject::setLifetime(F32 seconds)
{
   if (seconds > 0.0f)
   {
      mLifetime = seconds;
      mLifetimeActive = true;
   }
   else
   {
      mLifetime = 0.0f;
      mLifetimeActive = false;
   }
}

void z2dSceneObject::updateLifetime(F32 elapsed)
{
   if (!mLifetimeActive)
      return;
   setLifetime(mLifetime - elapsed);
   if (!mLifetimeActive || mLifetime < kLifetimeEpsilon)
   {
      setLifetime(0.0f);
      safeDelete();
   }
}

bool z2dSceneObject::setTimerOn(F32 periodMs)
{
   // A period of no whole millisecond would be due again at once after every run and hold the
   // event loop inside one time step.
   const F32 whole = std::trunc(periodMs);
   if (!(whole >= 1.0f && whole < kMaxTimerPeriodMs))
   {
      Con::warn("z2dSceneObject::setTimerOn() - Invalid timer period (%g); it must be at least 1 millisecond!",
                double(periodMs));
      return false;
   }
   setTimerOff();
   const U32 period = U32(whole);
   mTimerEventId = Sim::postEvent(this, new z2dSceneObjectTimerEvent(period), Sim::getCurrentTime() + period);
   return true;
}

void z2dSceneObject::setTimerOff()
{
   if (mTimerEventId != 0)
      Sim::cancelEvent(mTimerEventId);
   mTimerEventId = 0;
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setLifetime, void, 3, 3, "(seconds) - Deletes the object once they have passed; 0 stops.")
{
   object->setLifetime(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getLifetime, F32, 2, 2, "() - Returns the lifetime left.")
{
   return object->getLifetime();
}

CONSOLE_METHOD(z2dSceneObject, setTimerOn, void, 3, 3, "(periodMs) - Raises onTimer every period.")
{
   object->setTimerOn(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, setTimerOff, void, 2, 2, "() - Stops the timer.")
{
   object->setTimerOff();
}

CONSOLE_METHOD(z2dSceneObject, enableUpdateCallback, void, 2, 2, "() - Raises onUpdate every tick.")
{
   object->setUpdateCallback(true);
}

CONSOLE_METHOD(z2dSceneObject, disableUpdateCallback, void, 2, 2, "() - Stops onUpdate.")
{
   object->setUpdateCallback(false);
}
