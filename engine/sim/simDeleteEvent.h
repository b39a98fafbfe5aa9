#pragma once
// Deleting an object once the work in hand is done: a control that ends its own life from inside
// an input handler (a closed pop-up list, a dropped drag control) would otherwise be freed while
// its caller, often the canvas, still walks through it. The event runs with the simulation's next
// pass over due events; an object deleted before then drops it unrun.

#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simObject.h"

/// Deletes its object when the simulation runs it.
class SimDeleteObjectEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};

namespace Sim
{
/// Deletes the object at the simulation's next pass over due events.
inline void deleteObjectLater(SimObject* object)
{
   if (object)
      postCurrentEvent(object, new SimDeleteObjectEvent);
}
} // namespace Sim
