/*
 * Queues an event, due at the current simulation time, whose processing deletes the object it was
 * posted to.
 */
#include "sim/simDeferredDelete.h"

#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simObject.h"

namespace
{
class SimDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};
} // namespace

void Sim::deleteObjectLater(SimObject* object)
{
   if (object)
      Sim::postEvent(object, new SimDeleteEvent, Sim::getCurrentTime());
}
