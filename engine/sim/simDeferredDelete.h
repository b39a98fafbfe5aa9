#pragma once
// Deleting an object once the work in progress has returned: a control that must go while an
// input event or a callback is still being dispatched through it (or through its parents) is
// deleted at the next pass of the simulation's event queue instead.

class SimObject;

namespace Sim
{
/// Queues the object's deletion for the next event pass; nothing for null. Deleting it sooner
/// cancels the queued deletion with the object's other events.
void deleteObjectLater(SimObject* object);
}
