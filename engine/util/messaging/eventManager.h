#pragma once
// EventManager: named events on a message queue. Scripts register events, subscribe objects with a
// callback method, and post events with a data text; each subscriber's method receives the data.
// The manager listens on its queue, so posting goes through the dispatcher and also reaches the
// queue's other listeners (another manager on the same queue included).

#include "sim/simBase.h"
#include "core/nameHashMap.h"
#include "core/tVector.h"
#include "util/messaging/dispatcher.h"

#include <memory>
#include <string>
#include <vector>

class EventManager;

class EventManagerListener : public Dispatcher::IMessageListener
{
public:
   struct Subscriber
   {
      SimObjectPtr listener; ///< null once the object is deleted
      InternedString callback;
      InternedString event;
      U32 serial;
   };
   typedef std::vector<std::unique_ptr<Subscriber>> SubscriberList;

   EventManagerListener();
   ~EventManagerListener() override;

   bool onMessageReceived(InternedString queue, const char* event, const char* data) override;
   bool onMessageObjectReceived(InternedString queue, Message* message) override { return true; }

   /// Subscribers by event name as written (letter case counts).
   NameHashMap<SubscriberList> mSubscriptions{64};
   U32 mNextSerial = 1;
};

class EventManager : public SimObject
{
   typedef SimObject Parent;

public:
   EventManager() = default;
   ~EventManager() override;
   DECLARE_CONOBJECT(EventManager);
   static void registerPersistentFields();

   void onRemove() override;

   bool isRegisteredEvent(const char* event) const;
   bool registerEvent(const char* event);
   void unregisterEvent(const char* event);
   /// callback null or empty: "on" followed by the event name.
   bool subscribe(SimObject* listener, const char* event, const char* callback = nullptr);
   void remove(SimObject* listener, const char* event);
   bool postEvent(const char* event, const char* data);

   /// Moves the manager to a queue, dropping its events and leaving (and unregistering) the old one.
   void setQueue(const char* name);
   const char* getQueue() const { return mQueue; }

   void dumpEvents() const;
   void dumpSubscriber(const char* event) const;
   void dumpSubscribers() const;

private:
   static bool setQueueField(void* object, const char* data);
   void forgetEvents();

   InternedString mQueue = nullptr;
   Vector<InternedString> mEvents;
   /// Each event's name as registered: the key of its subscriber list.
   std::vector<std::string> mEventKeys;
   EventManagerListener mListener;
};
