/*
 * Keeps the simulation's shared state in file-level globals: a clock with a heap of timed events,
 * two dictionaries that find objects by id and by name, and a root group holding the engine's
 * standard sets and groups. Sim::init builds the queue, then the dictionaries and root group, then
 * the standard objects; Sim::shutdown deletes the objects before the queue. Work flows through
 * postEvent, which takes ownership of an event, and runEventsUntil, which moves the clock from one
 * due time to the next and processes each event unlocked. Text lookups split ids, names and slash
 * paths and pass the rest of a path to the object found. Object streams hold a class name followed
 * by the object's own data, and the console functions at the end expose all this to scripts.
 */
#include "sim/simManager.h"

#include "console/console.h"
#include "sim/simBase.h"
#include "sim/simDictionary.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stream.h"
#include "core/stringTable.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{
//------------------------------------------------------------------------------------------------
// The event queue. Its lock is held only while the queue itself changes: an event runs with the
// lock released, so another thread that posts (or hands a console call to the main thread) while
// events are running never waits for the pass to end, and never deadlocks with it.

std::recursive_mutex gEventMutex;
/// The pending events as a binary heap: the next one due (earliest time, then earliest posted)
/// stands at the front, so posting and running cost a logarithm of the queue's length however
/// many events share a time.
std::vector<SimEvent*> gEventQueue;
/// The queue's length, written under the lock whenever it changes and read without it: deleting
/// an object cancels its events, and most objects go while nothing at all is queued, which this
/// tells without taking the lock.
std::atomic<size_t> gQueuedEventCount{0};
// Call with gEventMutex held after each change to the queue's size. A missed call could leave the
// count at 0 while events wait, and cancelPendingEvents would then return early and leave events
// aimed at a deleted object.
void noteQueueLength()
{
   gQueuedEventCount.store(gEventQueue.size(), std::memory_order_release);
}
// Simulated milliseconds, guarded by gEventMutex. While an event runs this is that event's due
// time, not the end of the pass.
U32 gCurrentTime = 0;
// The time the latest pass runs up to; it keeps that value after the pass ends.
U32 gRunTarget = 0;
// Source of event ids as well as the tie-break between equal times. It starts at 1 because
// postEvent answers 0 for an event it did not queue.
U32 gNextSequence = 1;
// While false, postEvent deletes what it is given instead of queueing it.
bool gEventQueueActive = false;

/// The heap's order: true when a falls due after b. Times and sequence numbers are compared
/// relative to each other, so the order survives either of them wrapping.
bool dueLater(const SimEvent* a, const SimEvent* b)
{
   // The signed difference carries the order across the wrap: time 5 against 0xFFFFFFFB gives 10,
   // so a counts as later. This holds while the two times lie less than 2^31 ms apart. The
   // standard heap functions put the greatest element in front, so a "later" test puts the
   // earliest there.
   if (a->time != b->time)
      return S32(a->time - b->time) > 0;
   // Equal times run in posting order: sequence 8 is later than 7, so 7 reaches the front first.
   return S32(a->sequenceCount - b->sequenceCount) > 0;
}

//------------------------------------------------------------------------------------------------
// Objects

SimObjectIdDictionary* gIdDictionary = nullptr;
SimManagerNameDictionary* gNameDictionary = nullptr;
/// Atomic rather than guarded by a lock: every object a script makes takes an id, and one
/// atomic step costs a fraction of a lock and unlock.
std::atomic<SimObjectId> gNextObjectId{Sim::DynamicObjectIdFirst};

// Parent of the standard objects below; deleting it in shutdownObjects takes them along, which is
// why their pointers are cleared together.
SimGroup* gRootGroup = nullptr;
SimGroup* gDataBlockGroup = nullptr;
SimSet* gActiveActionMapSet = nullptr;
SimSet* gGhostAlwaysSet = nullptr;
SimSet* gLightSet = nullptr;
SimSet* gWayPointSet = nullptr;
SimSet* gfxReplicatorSet = nullptr;
SimSet* gfxFoliageSet = nullptr;
SimGroup* gActionMapGroup = nullptr;
SimGroup* gClientGroup = nullptr;
SimGroup* gGuiGroup = nullptr;
SimGroup* gGuiDataGroup = nullptr;
SimGroup* gTCPGroup = nullptr;
SimGroup* gClientConnectionGroup = nullptr;
SimGroup* gChunkFileGroup = nullptr;
SimSet* gBehaviorSet = nullptr;

// Names, registers and files one standard object under the root group, then hands back the same
// pointer for its global. initObjects must have run, since gRootGroup is used without a test.
template <class T>
T* makeStandardObject(T* object, const char* name)
{
   object->assignName(name);
   object->registerObject();
   object->setEngineOwned(true);
   // Membership ties the object's lifetime to the root group, so nothing else here has to delete
   // it.
   gRootGroup->addObject(object);
   return object;
}

/// Nesting of sets inside object streams; deeper streams are refused rather than exhausting the
/// native stack on a hostile file.
constexpr U32 MaxObjectStreamDepth = 256;
// Levels of restoreObjectStream now active. It is a plain counter because objects are registered
// on the main thread alone.
U32 gObjectStreamDepth = 0;
} // namespace

//------------------------------------------------------------------------------------------------
// Start-up and shutdown

void Sim::initEventQueue()
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   gCurrentTime = 0;
   gRunTarget = 0;
   gNextSequence = 1;
   // Drops the pointers without deleting the events, so a queue that was in use has to go through
   // shutdownEventQueue first.
   gEventQueue.clear();
   noteQueueLength();
   gEventQueueActive = true;
}

// Moves the pending events into a local list under the lock and deletes them after releasing it,
// so a destructor that posts again finds an empty, inactive queue and has its event deleted by
// postEvent.
void Sim::shutdownEventQueue()
{
   std::vector<SimEvent*> pending;
   {
      std::lock_guard<std::recursive_mutex> lock(gEventMutex);
      pending.swap(gEventQueue);
      noteQueueLength();
      gEventQueueActive = false;
   }
   for (SimEvent* event : pending)
      delete event;
}

// The dictionaries must exist before the root group registers: insertObject and insertObjectName
// silently do nothing without them, and the root could then not be found by id or name.
void Sim::initObjects()
{
   gIdDictionary = new SimObjectIdDictionary;
   gNameDictionary = new SimManagerNameDictionary;

   gRootGroup = new SimGroup;
   // The root gets its fixed id before registration.
   gRootGroup->setId(RootGroupId);
   gRootGroup->assignName("RootGroup");
   gRootGroup->registerObject();
   gRootGroup->setEngineOwned(true);
   // Dynamic ids start over at 1091, so a second start after a shutdown hands out the same range
   // again.
   setNextObjectId(DynamicObjectIdFirst);
}

namespace
{
   bool gShuttingDownObjects = false;
}

// True just for the span of the root group's deleteObject call, so code run by that deletion can
// tell a full teardown from a single delete.
bool Sim::isShuttingDownObjects()
{
   return gShuttingDownObjects;
}

void Sim::shutdownObjects()
{
   if (gRootGroup)
   {
      gShuttingDownObjects = true;
      gRootGroup->setEngineOwned(false);
      gRootGroup->deleteObject();
      gShuttingDownObjects = false;
   }
   // The standard objects went with the root group, so their pointers are cleared here and the
   // accessors answer null until the next init.
   gRootGroup = nullptr;
   gDataBlockGroup = nullptr;
   gActiveActionMapSet = gGhostAlwaysSet = gLightSet = gWayPointSet = gfxReplicatorSet = gfxFoliageSet = nullptr;
   gActionMapGroup = gClientGroup = gGuiGroup = gGuiDataGroup = gTCPGroup = nullptr;
   gClientConnectionGroup = gChunkFileGroup = nullptr;
   gBehaviorSet = nullptr;
   // The dictionaries go after the objects, whose removal still takes entries out of them. Setting
   // the pointers to null turns later inserts, removals and lookups into no-ops.
   delete gNameDictionary;
   gNameDictionary = nullptr;
   delete gIdDictionary;
   gIdDictionary = nullptr;
   SimDataBlock::resetIds();
}

// The order matters: initObjects supplies the root group that makeStandardObject adds each set and
// group to.
void Sim::init()
{
   initEventQueue();
   initObjects();

   gActiveActionMapSet = makeStandardObject(new SimSet, "ActiveActionMapSet");
   gGhostAlwaysSet = makeStandardObject(new SimSet, "GhostAlwaysSet");
   gLightSet = makeStandardObject(new SimSet, "LightSet");
   gWayPointSet = makeStandardObject(new SimSet, "WayPointSet");
   gfxReplicatorSet = makeStandardObject(new SimSet, "fxReplicatorSet");
   gfxFoliageSet = makeStandardObject(new SimSet, "fxFoliageSet");
   gActionMapGroup = makeStandardObject(new SimGroup, "ActionMapGroup");
   gClientGroup = makeStandardObject(new SimGroup, "ClientGroup");
   gGuiGroup = makeStandardObject(new SimGroup, "GuiGroup");
   gGuiDataGroup = makeStandardObject(new SimGroup, "GuiDataGroup");
   gTCPGroup = makeStandardObject(new SimGroup, "TCPGroup");
   gClientConnectionGroup = makeStandardObject(new SimGroup, "ClientConnectionGroup");
   gChunkFileGroup = makeStandardObject(new SimGroup, "ChunkFileGroup");
   gBehaviorSet = makeStandardObject(new SimSet, "BehaviorSet");
   gDataBlockGroup = makeStandardObject(new SimDataBlockGroup, "DataBlockGroup");
}

// Objects go first, while the queue still works, so that each can cancel its own events; whatever
// is left in the queue is then deleted without being run.
void Sim::shutdown()
{
   shutdownObjects();
   shutdownEventQueue();
}

// The id dictionary stands for the whole object side: it is the first thing initObjects makes and
// the last that shutdownObjects deletes.
bool Sim::isInitialized()
{
   return gIdDictionary != nullptr;
}

//------------------------------------------------------------------------------------------------
// Ids and dictionaries

SimObjectId Sim::getNextObjectId()
{
   // fetch_add answers the value before the step, so the first call after initObjects gives 1091
   // and the next 1092. Relaxed order is enough because callers need a unique number and no other
   // data is published with it.
   return gNextObjectId.fetch_add(1, std::memory_order_relaxed);
}

void Sim::setNextObjectId(SimObjectId id)
{
   gNextObjectId.store(id, std::memory_order_relaxed);
}

void Sim::insertObject(SimObject* object)
{
   // Does nothing before initObjects and after shutdownObjects; the three functions below keep the
   // same rule.
   if (gIdDictionary)
      gIdDictionary->insert(object);
}

void Sim::removeObject(SimObject* object)
{
   if (gIdDictionary)
      gIdDictionary->remove(object);
}

void Sim::insertObjectName(SimObject* object)
{
   if (gNameDictionary)
      gNameDictionary->insert(object);
}

void Sim::removeObjectName(SimObject* object)
{
   if (gNameDictionary)
      gNameDictionary->remove(object);
}

U32 Sim::getNameDictionaryBucketCount()
{
   return gNameDictionary ? gNameDictionary->getBucketCount() : 0;
}

SimObject* Sim::findObjectById(SimObjectId id)
{
   return gIdDictionary ? gIdDictionary->find(id) : nullptr;
}

SimObject* Sim::findObjectByIdOnMainThread(SimObjectId id)
{
   return gIdDictionary ? gIdDictionary->findOnMainThread(id) : nullptr;
}

// Text made up of digits alone is resolved without the dictionary's lock. "1091" builds 1, 10,
// 109, 1091 and ends on the terminator; "1091/child" stops at the slash and goes to findObject, as
// do names and empty text.
SimObject* Sim::findObjectOnMainThread(const char* text)
{
   if (!text || !gIdDictionary)
      return nullptr;
   if (text[0] >= '0' && text[0] <= '9')
   {
      SimObjectId id = 0;
      const char* walk = text;
      for (; *walk >= '0' && *walk <= '9'; walk++)
         id = id * 10 + SimObjectId(*walk - '0');
      if (!*walk)
         return gIdDictionary->findOnMainThread(id);
   }
   return findObject(text);
}

SimObject* Sim::findObject(SimObjectId id)
{
   return findObjectById(id);
}

// Resolves the first part of the text here and leaves the rest to that object's own findObject. A
// leading slash starts at the root group, a leading digit means an id, and anything else is a
// global name.
SimObject* Sim::findObject(const char* text)
{
   // No object is filed under the empty name (an empty $instantGroup, say, names no group).
   if (!text || !text[0] || !gIdDictionary)
      return nullptr;
   if (text[0] == '/')
      return gRootGroup ? gRootGroup->findObject(text + 1) : nullptr;

   // Method calls look their object up by id text on every call: digits are read in one pass.
   if (std::isdigit(static_cast<unsigned char>(text[0])))
   {
      SimObjectId id = 0;
      const char* walk = text;
      for (; std::isdigit(static_cast<unsigned char>(*walk)); walk++)
         id = id * 10 + SimObjectId(*walk - '0');
      // Text that starts with a digit is not tried as a name. "1091/a/b" finds object 1091 and
      // asks it for "a/b"; with no slash after the digits, the object itself is the answer.
      SimObject* object = findObjectById(id);
      const char* slash = *walk ? std::strchr(walk, '/') : nullptr;
      if (!slash || !object)
         return object;
      return object->findObject(slash + 1);
   }

   const char* slash = std::strchr(text, '/');
   SimObject* object;
   {
      // Only the part before the slash is a global name: "Gui/a/b" looks up "Gui" with length 3,
      // then asks that object for "a/b".
      const U32 length = slash ? U32(slash - text) : U32(std::strlen(text));
      const char* name = StringTable->lookupN(text, length);
      // A null from the string table means no lookup is made and the answer is null.
      object = name ? gNameDictionary->find(name) : nullptr;
   }
   if (!slash || !object)
      return object;
   return object->findObject(slash + 1);
}

//------------------------------------------------------------------------------------------------
// Events

U32 Sim::postEvent(SimObject* object, SimEvent* event, U32 time)
{
   // From here on the event belongs to the queue or is already deleted, so the caller must not
   // touch it after the call and should keep only the returned id.
   std::unique_lock<std::recursive_mutex> lock(gEventMutex);
   if (time == 0xFFFFFFFFu)
      time = gCurrentTime;
   // Overwrites whatever due time the event carried.
   event->time = time;
   // A removed object's events were cancelled with its removal; a new one would reach it after
   // its memory is gone.
   if (!object || !gEventQueueActive || object->isRemoved())
   {
      // Released before the delete so that the event's destructor does not run under the queue's
      // lock.
      lock.unlock();
      delete event;
      return 0;
   }
   event->destObject = object;
   // Kept for getScheduleDuration and getTimeSinceStart, which measure from the moment of posting.
   event->startTime = gCurrentTime;
   event->sequenceCount = gNextSequence++;

   gEventQueue.push_back(event);
   // push_heap expects the new element at the back and the rest already in heap order, so it must
   // directly follow push_back.
   std::push_heap(gEventQueue.begin(), gEventQueue.end(), dueLater);
   noteQueueLength();
   return event->sequenceCount;
}

// Makes the event due at once. Posted from inside a running event, it is due at that event's time
// and so still runs in the same pass.
U32 Sim::postCurrentEvent(SimObject* object, SimEvent* event)
{
   return postEvent(object, event, getCurrentTime());
}

// An unknown id changes nothing. An event that is already running has left the queue, so
// cancelling it from its own process call finds nothing and it is not deleted twice.
void Sim::cancelEvent(U32 eventId)
{
   SimEvent* found = nullptr;
   {
      std::lock_guard<std::recursive_mutex> lock(gEventMutex);
      auto at = std::find_if(gEventQueue.begin(), gEventQueue.end(),
                             [eventId](const SimEvent* event) { return event->sequenceCount == eventId; });
      if (at != gEventQueue.end())
      {
         found = *at;
         gEventQueue.erase(at);
         // Erasing from the middle breaks the heap order, so it is rebuilt; without this the front
         // might no longer be the next event due.
         std::make_heap(gEventQueue.begin(), gEventQueue.end(), dueLater);
         noteQueueLength();
      }
   }
   delete found;
}

// Drops every queued event aimed at the object. runEventsUntil relies on this for its
// destinations, so it has to happen before the object's memory goes.
void Sim::cancelPendingEvents(SimObject* object)
{
   if (gQueuedEventCount.load(std::memory_order_acquire) == 0)
      return;
   std::vector<SimEvent*> cancelled;
   {
      std::lock_guard<std::recursive_mutex> lock(gEventMutex);
      // Partition gathers the object's events at the back, where they can be copied out and cut
      // off in one step. It may reorder the others, hence the rebuilt heap.
      auto kept = std::partition(gEventQueue.begin(), gEventQueue.end(),
                                 [object](const SimEvent* event) { return event->destObject != object; });
      if (kept != gEventQueue.end())
      {
         cancelled.assign(kept, gEventQueue.end());
         gEventQueue.erase(kept, gEventQueue.end());
         std::make_heap(gEventQueue.begin(), gEventQueue.end(), dueLater);
         noteQueueLength();
      }
   }
   // Deleted outside the lock: a destructor may wake a thread that then posts again.
   for (SimEvent* event : cancelled)
      delete event;
}

namespace
{
// Call with gEventMutex held and use the answer only while holding it, since another thread may
// cancel the event afterwards. It walks the whole queue because the heap is ordered by time, not
// by id.
SimEvent* findEvent(U32 eventId)
{
   for (SimEvent* event : gEventQueue)
      if (event->sequenceCount == eventId)
         return event;
   return nullptr;
}
} // namespace

// False for an event that is running now, as it left the queue before its process call.
bool Sim::isEventPending(U32 eventId)
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   return findEvent(eventId) != nullptr;
}

// Answers 0 both for an event due right now and for an id that is not queued; isEventPending tells
// the two apart. Unsigned subtraction spans the clock's wrap: due at 5 with the clock at
// 0xFFFFFFFB gives 10.
U32 Sim::getEventTimeLeft(U32 eventId)
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   SimEvent* event = findEvent(eventId);
   return event ? event->time - gCurrentTime : 0;
}

// The full delay, whatever part of it has passed: posted at 1000 and due at 1500 gives 500. An id
// that is not queued gives 0.
U32 Sim::getScheduleDuration(U32 eventId)
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   SimEvent* event = findEvent(eventId);
   return event ? event->time - event->startTime : 0;
}

// For an event posted at 1000, a clock at 1200 gives 200.
U32 Sim::getTimeSinceStart(U32 eventId)
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   SimEvent* event = findEvent(eventId);
   return event ? gCurrentTime - event->startTime : 0;
}

U32 Sim::getTimeToNextEvent(U32 limit)
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   if (gEventQueue.empty())
      return limit;
   const U32 due = gEventQueue.front()->time;
   // Tested before the subtraction, which would wrap to a huge wait for an event already overdue.
   if (timeAtOrBefore(due, gCurrentTime))
      return 0;
   const U32 left = due - gCurrentTime;
   // With the clock at 1000, an event due at 1050 and a limit of 20, the answer is 20; with a
   // limit of 200 it is 50.
   return left < limit ? left : limit;
}

// Looks at the front afresh after each event, so one posted during the pass and due by time runs
// in the same pass. With events at 110 and 120 and a target of 132, the clock reads 110, then 120,
// and ends at 132.
void Sim::runEventsUntil(U32 time)
{
   std::unique_lock<std::recursive_mutex> lock(gEventMutex);
   gRunTarget = time;
   while (!gEventQueue.empty() && timeAtOrBefore(gEventQueue.front()->time, time))
   {
      // pop_heap moves the earliest event to the back and repairs the rest. Once popped, the event
      // belongs to this loop, which deletes it after processing.
      std::pop_heap(gEventQueue.begin(), gEventQueue.end(), dueLater);
      SimEvent* event = gEventQueue.back();
      gEventQueue.pop_back();
      noteQueueLength();
      // Set before process so that a delay counted from getCurrentTime inside the event starts at
      // its due time, not at the end of the pass.
      gCurrentTime = event->time;
      SimObject* destination = event->destObject;

      lock.unlock();
      // The destination is alive: deleting an object cancels its queued events, and this event left
      // the queue only now.
      if (destination && !destination->isDeleted())
         event->process(destination);
      delete event;
      // The loop's test reads the queue again, so the lock must be back by then.
      lock.lock();
   }
   // Moves the clock on to the target even when no event was due.
   gCurrentTime = time;
}

void Sim::advanceTime(U32 delta)
{
   runEventsUntil(getCurrentTime() + delta);
}

void Sim::advanceToTime(U32 time)
{
   runEventsUntil(time);
}

U32 Sim::getCurrentTime()
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   return gCurrentTime;
}

// During a pass this is where the clock will end up, while getCurrentTime gives the time of the
// event being run.
U32 Sim::getRunTarget()
{
   std::lock_guard<std::recursive_mutex> lock(gEventMutex);
   return gRunTarget;
}

//------------------------------------------------------------------------------------------------
// Object streams

bool Sim::saveObjectStream(SimObject* object, Stream* stream)
{
   if (!object || !stream)
      return false;
   // The class name comes first because restoreObjectStream needs it to create the object that
   // then reads the rest.
   stream->writeString(object->getClassName());
   return object->writeObject(stream) && stream->getStatus() != Stream::IOError;
}

// Creates, reads and registers one object, and answers null on any failure after disposing of what
// it had made. An object whose readObject restores further objects comes back through here, which
// the depth counter limits.
SimObject* Sim::restoreObjectStream(Stream* stream)
{
   if (!stream)
      return nullptr;
   if (stream->getPosition() >= stream->getStreamSize())
   {
      Con::error("Sim::restoreObjectStream - Unexpected end of the object stream");
      return nullptr;
   }
   // Depths 0 to 255 pass, so 256 nested levels are read and the next one is refused.
   if (gObjectStreamDepth >= MaxObjectStreamDepth)
   {
      Con::error("Sim::restoreObjectStream - Objects nested more than %u deep", MaxObjectStreamDepth);
      return nullptr;
   }
   const char* className = stream->readSTString(true);
   if (stream->getStatus() == Stream::IOError)
      return nullptr;
   ConsoleObject* created = ConsoleObject::create(className);
   if (!created)
   {
      Con::error("Sim::restoreObjectStream - Could not create object of class \"%s\"", className);
      return nullptr;
   }
   // The class name comes from the stream and may name a console class outside the SimObject
   // family; such an object is deleted directly, as it has no deleteObject to call through.
   SimObject* object = dynamic_cast<SimObject*>(created);
   if (!object)
   {
      Con::error("Sim::restoreObjectStream - Object of class \"%s\" is not a SimObject", className);
      delete created;
      return nullptr;
   }
   gObjectStreamDepth++;
   const bool read = object->readObject(stream);
   // Lowered before the result is looked at, so a failed read cannot leave the depth raised for
   // later streams.
   gObjectStreamDepth--;
   if (!read)
   {
      object->deleteObject();
      return nullptr;
   }
   // A refused object still exists and must be deleted here. After Deleted the pointer is dead and
   // must not be touched.
   switch (object->tryRegisterObject())
   {
   case SimObject::Registration::Added:
      return object;
   case SimObject::Registration::Refused:
      object->deleteObject();
      return nullptr;
   case SimObject::Registration::Deleted:
      break; // its own "onAdd" deleted it
   }
   return nullptr;
}

//------------------------------------------------------------------------------------------------
// Accessors

SimGroup* Sim::getRootGroup() { return gRootGroup; }

// Compares addresses without reading through the object. A new standard set or group must be added
// to these tables and to the clearing in shutdownObjects, or its accessor would go on answering a
// pointer to a deleted object.
void Sim::forgetEngineObject(SimObject* object)
{
   SimSet** const sets[] = { &gActiveActionMapSet, &gGhostAlwaysSet, &gLightSet, &gWayPointSet, &gfxReplicatorSet,
                             &gfxFoliageSet, &gBehaviorSet };
   SimGroup** const groups[] = { &gRootGroup, &gDataBlockGroup, &gActionMapGroup, &gClientGroup, &gGuiGroup,
                                 &gGuiDataGroup, &gTCPGroup, &gClientConnectionGroup, &gChunkFileGroup };
   for (SimSet** set : sets)
      if (*set == object)
         *set = nullptr;
   for (SimGroup** group : groups)
      if (*group == object)
         *group = nullptr;
}
// These accessors answer null before init, after shutdownObjects, and once forgetEngineObject has
// cleared the pointer, so callers have to test for it.
SimGroup* Sim::getDataBlockGroup() { return gDataBlockGroup; }
SimSet* Sim::getActiveActionMapSet() { return gActiveActionMapSet; }
SimSet* Sim::getGhostAlwaysSet() { return gGhostAlwaysSet; }
SimSet* Sim::getLightSet() { return gLightSet; }
SimSet* Sim::getWayPointSet() { return gWayPointSet; }
SimSet* Sim::getfxReplicatorSet() { return gfxReplicatorSet; }
SimSet* Sim::getfxFoliageSet() { return gfxFoliageSet; }
SimGroup* Sim::getActionMapGroup() { return gActionMapGroup; }
SimGroup* Sim::getClientGroup() { return gClientGroup; }
SimGroup* Sim::getGuiGroup() { return gGuiGroup; }
SimGroup* Sim::getGuiDataGroup() { return gGuiDataGroup; }
SimGroup* Sim::getTCPGroup() { return gTCPGroup; }
SimGroup* Sim::getClientConnectionGroup() { return gClientConnectionGroup; }
SimGroup* Sim::getChunkFileGroup() { return gChunkFileGroup; }
SimSet* Sim::getBehaviorSet() { return gBehaviorSet; }

namespace
{
/// A script time in milliseconds: the float value truncated toward zero.
U32 scheduleDelay(const char* text)
{
   return U32(S32(std::atof(text)));
}
} // namespace

//------------------------------------------------------------------------------------------------
// Sim functions

CONSOLE_FUNCTION_GROUP_BEGIN(SimFunctions, "Functions relating to Sim.");

// Takes whatever findObject takes, so ids and paths work as well as names.
CONSOLE_FUNCTION(nameToID, S32, 2, 2,
                 "( objectName ) Use the nameToID function to convert an object name into an object ID.")
{
   SimObject* found = Sim::findObject(argv[1]);
   return found ? S32(found->getId()) : -1;
}

CONSOLE_FUNCTION(isObject, bool, 2, 2,
                 "( handle ) Use the isObject function to check if the name or ID specified in handle is a valid "
                 "object.")
{
   // "0" is the usual script value for no object, so it is answered without a lookup.
   if (!std::strcmp(argv[1], "0") || !std::strcmp(argv[1], ""))
      return false;
   return Sim::findObject(argv[1]) != nullptr;
}

// Text that is not a number reads as 0, which matches no event numbered from 1. An id above the
// signed range reaches scripts as a negative number and converts back to the same id here: -5 is
// 0xFFFFFFFB.
CONSOLE_FUNCTION(cancel, void, 2, 2,
                 "( eventID ) Use the cancel function to cancel a previously scheduled event as specified by eventID.")
{
   Sim::cancelEvent(U32(std::atoi(argv[1])));
}

CONSOLE_FUNCTION(isEventPending, bool, 2, 2,
                 "( eventID ) Use the isEventPending function to see if the event associated with eventID is still "
                 "pending.")
{
   return Sim::isEventPending(U32(std::atoi(argv[1])));
}

CONSOLE_FUNCTION(getEventTimeLeft, S32, 2, 2,
                 "( eventID ) Use the getEventTimeLeft function to determine how much time remains until the event "
                 "specified by eventID occurs.")
{
   return S32(Sim::getEventTimeLeft(U32(std::atoi(argv[1]))));
}

CONSOLE_FUNCTION(getScheduleDuration, S32, 2, 2,
                 " ( eventID ) Use the getScheduleDuration function to determine how long the event associated with "
                 "eventID was scheduled for.")
{
   return S32(Sim::getScheduleDuration(U32(std::atoi(argv[1]))));
}

CONSOLE_FUNCTION(getTimeSinceStart, S32, 2, 2,
                 "( eventID ) Use the getTimeSinceStart function to determine how much time has passed since the "
                 "event specified by eventID was scheduled.")
{
   return S32(Sim::getTimeSinceStart(U32(std::atoi(argv[1]))));
}

CONSOLE_FUNCTION(schedule, S32, 4, 0,
                 "( t , objID || 0 , functionName, arg0, ... , argN ) Use the schedule function to schedule "
                 "functionName to be executed with optional arguments at time t (specified in milliseconds) in the "
                 "future.")
{
   // "33.9" gives 33. The delay is added to the simulated clock, so inside a running event it
   // counts from that event's due time.
   const U32 delay = scheduleDelay(argv[1]);
   SimObject* target = Sim::findObject(argv[2]);
   if (!target)
   {
      // "0" ties the call to the root group: it then dies only with the whole simulation.
      if (argv[2][0] != '0')
         return 0;
      target = Sim::getRootGroup();
   }
   // Skips the function's own name, the delay and the object: schedule(500, 0, foo, 1, 2) has argc
   // 6 and passes on the three words foo, 1 and 2.
   SimConsoleEvent* event = new SimConsoleEvent(argc - 3, argv + 3, false);
   // The target owns the call in effect: if it is deleted first, the event is cancelled with it.
   return S32(Sim::postEvent(target, event, Sim::getCurrentTime() + delay));
}

CONSOLE_FUNCTION_GROUP_END(SimFunctions);

CONSOLE_FUNCTION(deleteDataBlocks, void, 1, 1,
                 "() Use the deleteDataBlocks function to cause a server to delete all datablocks that have thus "
                 "far been loaded and defined.")
{
   if (SimGroup* group = Sim::getDataBlockGroup())
      while (!group->empty())
      {
         // The size is compared after each delete because a delete that removes nothing would
         // otherwise repeat forever on the same last member.
         const U32 before = group->size();
         group->last()->deleteObject();
         if (group->size() == before) // an object already being deleted: leave it to its deleter
            break;
      }
   // Runs even when there is no datablock group.
   SimDataBlock::resetIds();
}

CONSOLE_FUNCTION(saveObject, bool, 3, 3, "(object, filename) Saves the given object to the given filename")
{
   // Looked up before the file is opened, so an unknown object leaves the file alone.
   SimObject* saved = Sim::findObject(argv[1]);
   if (!saved)
      return false;
   // Through the resource manager: a script may write only where the write rules allow, and the
   // new file becomes known so loadObject finds it at once.
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, argv[2]))
      return false;
   // The commit is reached only after the whole object was written without a stream error.
   return Sim::saveObjectStream(saved, &stream) && stream.commit();
}

CONSOLE_FUNCTION(loadObject, S32, 2, 2, "(filename) Loads an object from the specified filename")
{
   // Read like every other game file: from the folders and archives the resource manager knows.
   Stream* stream = ResourceManager::openStream(argv[1]);
   if (!stream)
      return 0;
   SimObject* loaded = Sim::restoreObjectStream(stream);
   // Closed whether or not the restore worked; the object does not need the stream once it has
   // been read.
   ResourceManager::closeStream(stream);
   // 0 stands for both a file that could not be opened and an object that could not be restored.
   return loaded ? S32(loaded->getId()) : 0;
}
