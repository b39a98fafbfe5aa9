/*
 * Keeps subscriber lists in a table by event name and runs their script callbacks when an event
 * arrives. A post goes out to the dispatcher, which calls onMessageReceived on the manager's own
 * listener; that finds the event's list and calls its subscribers. Two stores must agree: the
 * manager's paired name arrays, which decide whether an event counts as registered, and the
 * listener's table, which holds the subscribers. An event must be registered before anything can
 * subscribe to it, and leaving a registered queue empties both stores.
 */
#include "util/messaging/eventManager.h"

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "core/stringFunctions.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(EventManager);

namespace
{
   /// Drops the records of subscribers that were deleted without being removed.
   void dropDeleted(EventManagerListener::SubscriberList& list)
   {
      for (size_t i = 0; i < list.size();)
      {
         if (list[i]->listener.isNull())
         {
            // The last record fills the gap and i stays put, so the moved record is checked too:
            // [A, dead, C, D] becomes [A, D, C], with D looked at next. Subscription order is
            // therefore not kept.
            list[i] = std::move(list.back());
            list.pop_back();
         }
         else
            i++;
      }
   }

   // Compares serials because an object that is removed and subscribes again during a delivery
   // gets a new one, and so does not pass for its old record.
   bool contains(const EventManagerListener::SubscriberList& list, U32 serial)
   {
      return std::any_of(list.begin(), list.end(), [&](const auto& s) { return s->serial == serial; });
   }
}

// ---- the listener ---------------------------------------------------------------------------------

EventManagerListener::EventManagerListener()
{
   mSubscriptions.setCaseSensitive(true);
}

EventManagerListener::~EventManagerListener()
{
   mSubscriptions.clear(true);
}

// True lets the dispatch go on to the queue's older listeners. A false from here ends both the
// remaining subscribers and the dispatch.
bool EventManagerListener::onMessageReceived(InternedString queue, const char* event, const char* data)
{
   SubscriberList* list = mSubscriptions.find(event);
   if (!list)
      return true;
   dropDeleted(*list);
   // Subscribers as they stood when the event arrived; a callback may add, remove or delete
   // subscribers, and those removed meanwhile are skipped.
   struct Call
   {
      SimObjectPtr listener;
      InternedString callback;
      U32 serial;
   };
   std::vector<Call> calls;
   calls.reserve(list->size());
   for (const auto& subscriber : *list)
      calls.push_back({subscriber->listener, subscriber->callback, subscriber->serial});
   // Copied because a callback could invalidate the caller's text before the next lookup.
   const std::string eventName(event);
   // A subscriber may delete the manager, and this listener with it: delivery ends there.
   const std::shared_ptr<const bool> alive = lifeWatch();
   for (const Call& call : calls)
   {
      // Looked up again for each call, since a callback may unregister the event and so delete the
      // list. If the event was registered anew meanwhile, the new list holds none of the old
      // serials and the remaining calls are skipped.
      list = mSubscriptions.find(eventName.c_str());
      if (!list)
         break;
      if (call.listener.isNull() || !contains(*list, call.serial))
         continue;
      const char* result = Con::executeArgs(call.listener, 2, call.callback, data);
      // A callback that returns nothing counts as consent; only a non-empty result that reads as
      // false stops the event.
      if (result && *result && !Str::toBool(result))
         return false;
      if (!*alive)
         return true;
   }
   return true;
}

// ---- the manager ----------------------------------------------------------------------------------

void EventManager::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addProtectedField("queue", TypeString, Offset(mQueue, EventManager), &setQueueField);
}

// Answers false because setQueue stores the interned name in mQueue itself, so the raw field write
// is not wanted.
bool EventManager::setQueueField(void* object, const char* data)
{
   static_cast<EventManager*>(object)->setQueue(data);
   return false;
}

EventManager::~EventManager()
{
   // Covers a manager destroyed without being removed first. The destructor body runs while
   // mListener and its table still exist.
   setQueue("");
}

void EventManager::onRemove()
{
   // Leaving now: a deleted manager must not hear its queue while it waits to be freed.
   setQueue("");
   Parent::onRemove();
}

bool EventManager::isRegisteredEvent(const char* event) const
{
   // Interning without case gives "Hit" and "hit" the same pointer, so comparing pointers is
   // enough below. Null is looked up as the empty name.
   const InternedString name = StringTable->insert(event ? event : "", false);
   for (InternedString registered : mEvents)
      if (registered == name)
         return true;
   return false;
}

bool EventManager::registerEvent(const char* event)
{
   if (!event)
      return false;
   if (isRegisteredEvent(event))
   {
      Con::warn("EventManager::registerEvent - event %s already registered", event);
      return false;
   }
   // Entry i of mEvents and entry i of mEventKeys belong together. The key is stored apart because
   // interning may return an earlier spelling: with "hit" already in the table, "Hit" can come
   // back as "hit".
   mEvents.push_back(StringTable->insert(event, false));
   mEventKeys.push_back(event);
   mListener.mSubscriptions.insert(new EventManagerListener::SubscriberList, event);
   return true;
}

void EventManager::unregisterEvent(const char* event)
{
   if (!isRegisteredEvent(event))
      return;
   const InternedString name = StringTable->insert(event, false);
   for (U32 i = 0; i < mEvents.size(); i++)
      if (mEvents[i] == name)
      {
         // Its list is filed under the spelling it was registered with.
         delete mListener.mSubscriptions.remove(mEventKeys[i].c_str());
         // Both arrays fill the gap from their end, which keeps the pairs aligned: removing A from
         // [A, B, C] leaves [C, B] in each.
         mEvents[i] = mEvents.last();
         mEvents.pop_back();
         mEventKeys[i] = std::move(mEventKeys.back());
         mEventKeys.pop_back();
         return;
      }
}

// An object may subscribe to an event more than once: each call adds a record with its own serial,
// and remove takes out one per call.
bool EventManager::subscribe(SimObject* listener, const char* event, const char* callback)
{
   EventManagerListener::SubscriberList* list = event ? mListener.mSubscriptions.find(event) : nullptr;
   // The registered list ignores letter case but the table does not: a name spelt another way
   // than at registration has no list to join.
   if (!list || !isRegisteredEvent(event))
   {
      Con::warn("EventManager::subscribe - %s is not a registered event.", event ? event : "");
      return false;
   }
   char defaultCallback[260];
   if (!callback || !*callback)
   {
      // Event "Hit" gives "onHit". The buffer holds "on", up to 257 characters of the name and the
      // terminator; a longer name is cut.
      std::snprintf(defaultCallback, sizeof(defaultCallback), "on%s", event);
      callback = defaultCallback;
   }
   auto subscriber = std::make_unique<EventManagerListener::Subscriber>();
   subscriber->listener = listener;
   subscriber->callback = StringTable->insert(callback, false);
   subscriber->event = StringTable->insert(event, false);
   subscriber->serial = mListener.mNextSerial++;
   list->push_back(std::move(subscriber));
   return true;
}

void EventManager::remove(SimObject* listener, const char* event)
{
   if (!isRegisteredEvent(event))
      return;
   EventManagerListener::SubscriberList* list = mListener.mSubscriptions.find(event);
   if (!list)
      return;
   for (size_t i = 0; i < list->size(); i++)
      if ((*list)[i]->listener.get() == listener)
      {
         (*list)[i] = std::move(list->back());
         list->pop_back();
         return;
      }
}

// False when a subscriber or another listener on the queue stopped the event.
bool EventManager::postEvent(const char* event, const char* data)
{
   return Dispatcher::dispatchMessage(mQueue ? mQueue : "", event, data);
}

void EventManager::forgetEvents()
{
   // A delivery still running finds no list at its next lookup and ends.
   for (const std::string& key : mEventKeys)
      delete mListener.mSubscriptions.remove(key.c_str());
   mEvents.clear();
   mEventKeys.clear();
}

// An empty name only leaves the current queue. Events registered before the first queue is set are
// kept, since there is no old queue to leave.
void EventManager::setQueue(const char* name)
{
   if (mQueue && Dispatcher::isQueueRegistered(mQueue))
   {
      forgetEvents();
      Dispatcher::unregisterMessageListener(mQueue, &mListener);
      Dispatcher::unregisterMessageQueue(mQueue);
   }
   if (!name || !*name)
      return;
   Dispatcher::registerMessageQueue(name);
   Dispatcher::registerMessageListener(name, &mListener);
   mQueue = StringTable->insert(name, false);
}

void EventManager::dumpEvents() const
{
   Con::print("%s Events", mQueue ? mQueue : "");
   for (InternedString event : mEvents)
      Con::print("   %s", event);
}

void EventManager::dumpSubscriber(const char* event) const
{
   EventManagerListener::SubscriberList* list = mListener.mSubscriptions.find(event ? event : "");
   if (!list)
   {
      Con::warn("EventManager::dumpSubscriber - %s is not a valid event.", event ? event : "");
      return;
   }
   Con::print("%s Subscribers", event);
   for (const auto& subscriber : *list)
   {
      SimObject* object = subscriber->listener.get();
      // Records of deleted objects stay until the event is next delivered, so they are skipped
      // here.
      if (!object)
         continue;
      Namespace* ns = object->getNamespace();
      Con::print("   %s -> %s", ns && ns->name ? ns->name : "", subscriber->callback);
   }
}

void EventManager::dumpSubscribers() const
{
   Con::print("%s Events", mQueue ? mQueue : "");
   for (InternedString event : mEvents)
      dumpSubscriber(event);
}

// ---- script methods ---------------------------------------------------------------------------------

CONSOLE_METHOD(EventManager, registerEvent, bool, 3, 3, "( String event ) Register an event with the event manager.")
{
   return object->registerEvent(argv[2]);
}

CONSOLE_METHOD(EventManager, unregisterEvent, void, 3, 3, "( String event ) Remove an event from the EventManager.")
{
   object->unregisterEvent(argv[2]);
}

CONSOLE_METHOD(EventManager, isRegisteredEvent, bool, 3, 3, "( String event ) Check if an event is registered or not.")
{
   return object->isRegisteredEvent(argv[2]);
}

CONSOLE_METHOD(EventManager, postEvent, bool, 3, 4, "( String event, String data ) Trigger an event.")
{
   return object->postEvent(argv[2], argc > 3 ? argv[3] : "");
}

CONSOLE_METHOD(EventManager, subscribe, bool, 4, 5,
               "( SimObject listener, String event, String callback ) Subscribe a listener to an event.")
{
   SimObject* listener = Sim::findObject(argv[2]);
   if (!listener)
   {
      Con::warn("EventManager::subscribe - Invalid listener.");
      return false;
   }
   // A missing callback is passed as null, which selects the default name.
   return object->subscribe(listener, argv[3], argc > 4 ? argv[4] : nullptr);
}

CONSOLE_METHOD(EventManager, remove, void, 4, 4, "( SimObject listener, String event ) Remove a listener from an event.")
{
   if (SimObject* listener = Sim::findObject(argv[2]))
      object->remove(listener, argv[3]);
}

CONSOLE_METHOD(EventManager, dumpEvents, void, 2, 2, "() Print all registered events to the console.")
{
   object->dumpEvents();
}

CONSOLE_METHOD(EventManager, dumpSubscribers, void, 2, 3,
               "( String event ) Print all subscribers to an event to the console.")
{
   if (argc > 2)
      object->dumpSubscriber(argv[2]);
   else
      object->dumpSubscribers();
}
