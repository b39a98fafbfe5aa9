#pragma once
// The simulation manager: the registry of live objects (by id and by name), the simulation clock
// with its timed event queue, the root group and the engine's standard sets and groups.
//
// Any thread may post, cancel and query events and look objects up; processing, registration and
// deletion happen on the main thread.

#include "sim/simObject.h"

class SimEvent;
class SimSet;
class SimGroup;
class SimDataBlockGroup;
class Stream;

namespace Sim
{
/// First id given to objects that are neither datablocks nor messages.
constexpr SimObjectId DynamicObjectIdFirst = 1091;
constexpr SimObjectId RootGroupId = 0xFFFFFFFFu;

/// Registers an object native code made, which is the caller's until then. False when it did not
/// register, and then the object is gone either way: deleted here when its onAdd refused it, or
/// already deleted by a script during its onAdd.
bool registerOrDelete(SimObject* object);

/// Keeps deleted objects' memory while native code that may have raised a script callback still
/// runs: every object deleted while a scope is open is removed at once but destroyed only when the
/// outermost scope of its thread ends (oldest first, until none is left, as destructors may delete
/// more). Opened by each main-loop pass, each entry into the interpreter, registration and removal;
/// a delete with no scope open destroys at once. Costs one counter; nothing is allocated per scope.
class ReclamationScope
{
public:
   ReclamationScope() noexcept { ++smDepth; }
   ~ReclamationScope()
   {
      if (--smDepth == 0 && smPending) [[unlikely]]
         reclaim();
   }
   ReclamationScope(const ReclamationScope&) = delete;
   ReclamationScope& operator=(const ReclamationScope&) = delete;

   static bool isOpen() { return smDepth != 0; }
   /// Objects retired and not yet destroyed on this thread.
   static U32 pendingCount();
   /// Puts a removed object on this thread's list: destroyed when the outermost scope ends.
   static void retire(SimObject* object);

private:
   /// Destroys every object on the list, the ones destructors retire on the way included.
   static void reclaim();
   static inline thread_local U32 smDepth = 0;
   static inline thread_local bool smPending = false;
};

void init();
void shutdown();
bool isInitialized();

void initEventQueue();
void shutdownEventQueue();
void initObjects();
void shutdownObjects();
/// True while `shutdownObjects` deletes the root group and everything under it, when objects go
/// in id order whatever still uses them.
bool isShuttingDownObjects();

// Look-up.
SimObject* findObject(SimObjectId id);
SimObject* findObjectById(SimObjectId id);
SimObject* findObject(const char* text);
/// Look-ups for the main thread only, without taking the dictionary's lock (see
/// SimObjectIdDictionary::findOnMainThread); the text form takes the lock only for names and paths.
SimObject* findObjectByIdOnMainThread(SimObjectId id);
SimObject* findObjectOnMainThread(const char* text);
template <class T>
inline bool findObject(const char* text, T*& out)
{
   out = dynamic_cast<T*>(findObject(text));
   return out != nullptr;
}
template <class T>
inline bool findObject(SimObjectId id, T*& out)
{
   out = dynamic_cast<T*>(findObjectById(id));
   return out != nullptr;
}

/// Takes the next dynamic object id.
SimObjectId getNextObjectId();
void setNextObjectId(SimObjectId id);

// Dictionaries (used by SimObject registration).
void insertObject(SimObject* object);           ///< id dictionary
void removeObject(SimObject* object);           ///< id dictionary
void insertObjectName(SimObject* object);       ///< global name dictionary
void removeObjectName(SimObject* object);       ///< global name dictionary
/// The bucket count of the global name dictionary (grows as named objects are added).
U32 getNameDictionaryBucketCount();

// Events.
/// Posts event for object, due at time (0xFFFFFFFF: now). Answers the event id, or 0 (event deleted)
/// for a null object.
U32 postEvent(SimObject* object, SimEvent* event, U32 time);
inline U32 postEvent(SimObjectId id, SimEvent* event, U32 time)
{
   return postEvent(findObjectById(id), event, time);
}
/// Posts at the current time plus delay.
U32 postCurrentEvent(SimObject* object, SimEvent* event);
void cancelEvent(U32 eventId);
void cancelPendingEvents(SimObject* object);
bool isEventPending(U32 eventId);
U32 getEventTimeLeft(U32 eventId);
U32 getScheduleDuration(U32 eventId);
U32 getTimeSinceStart(U32 eventId);
/// Simulated milliseconds until the earliest queued event is due (0 when one is due now), at most
/// limit (also the answer when nothing is queued): how long a loop with nothing else to do may
/// wait.
U32 getTimeToNextEvent(U32 limit);
/// Runs every event due up to the current time plus delta.
void advanceTime(U32 delta);
void advanceToTime(U32 time);
void runEventsUntil(U32 time);
U32 getCurrentTime();
U32 getRunTarget();
/// Due-time order that survives the 32-bit millisecond clock wrapping (after about 49 days).
inline bool timeBefore(U32 a, U32 b) { return S32(a - b) < 0; }
inline bool timeAtOrBefore(U32 a, U32 b) { return S32(a - b) <= 0; }

// Object streams.
bool saveObjectStream(SimObject* object, Stream* stream);
SimObject* restoreObjectStream(Stream* stream);

// The root group and the standard sets and groups.
SimGroup* getRootGroup();
/// Clears the engine's pointer to one of its own groups or sets that is going away.
void forgetEngineObject(SimObject* object);
SimGroup* getDataBlockGroup();
SimSet* getActiveActionMapSet();
SimSet* getGhostAlwaysSet();
SimSet* getLightSet();
SimSet* getWayPointSet();
SimSet* getfxReplicatorSet();
SimSet* getfxFoliageSet();
SimGroup* getActionMapGroup();
SimGroup* getClientGroup();
SimGroup* getGuiGroup();
SimGroup* getGuiDataGroup();
SimGroup* getTCPGroup();
SimGroup* getClientConnectionGroup();
SimGroup* getChunkFileGroup();
SimSet* getBehaviorSet();
} // namespace Sim
