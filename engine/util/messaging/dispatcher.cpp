#include "util/messaging/dispatcher.h"

#include "console/console.h"
#include "sim/simManager.h"
#include "core/nameHashMap.h"
#include "platform/platformMutex.h"
#include "util/messaging/message.h"

#include <algorithm>
#include <vector>

namespace Dispatcher
{
namespace
{
   /// One listener's place on a queue. The serial tells a registration apart from a later one of
   /// a listener at the same address; the watch tells whether the listener still exists.
   struct ListenerEntry
   {
      IMessageListener* listener;
      U32 serial;
      std::shared_ptr<const bool> alive;
   };

   struct QueueRecord
   {
      InternedString name;
      std::vector<ListenerEntry> listeners; ///< newest first
   };

   struct State
   {
      Mutex mutex;
      NameHashMap<QueueRecord> queues{64};
      U32 nextSerial = 1;
      U32 depth = 0;
      /// Set when a dispatch went too deep; every dispatch is refused until the outermost ends.
      bool unwinding = false;

      State() { queues.setCaseSensitive(true); }
      ~State() { queues.clear(true); }
   };

   /// Built on first use and torn down after the program (listeners are not told then).
   struct StateHolder
   {
      State* state = nullptr;
      ~StateHolder()
      {
         delete state;
         state = nullptr;
      }
   } gHolder;
   bool gTornDown = false;

   struct TearDownMark
   {
      ~TearDownMark() { gTornDown = true; }
   } gTearDownMark;

   State* state()
   {
      if (!gHolder.state && !gTornDown)
         gHolder.state = new State;
      return gHolder.state;
   }

   QueueRecord* findQueue(State* s, const char* name)
   {
      return s->queues.find(name ? name : "");
   }

   bool isListening(const QueueRecord* queue, const ListenerEntry& entry)
   {
      return std::any_of(queue->listeners.begin(), queue->listeners.end(), [&](const ListenerEntry& e) {
         return e.listener == entry.listener && e.serial == entry.serial;
      });
   }

   /// Counts one level of nesting for the life of a dispatch; refuses beyond the limit.
   class DepthGuard
   {
   public:
      DepthGuard(State* s, InternedString queue) : mState(s)
      {
         if (s->unwinding)
            return;
         if (s->depth >= MaxDispatchDepth)
         {
            Con::error("Dispatcher::dispatchMessage - Messages to queue '%s' are nested too deeply (a forwarding "
                       "loop?); the message stops here",
                       queue);
            s->unwinding = true;
            return;
         }
         s->depth++;
         mEntered = true;
      }
      ~DepthGuard()
      {
         if (mEntered && --mState->depth == 0)
            mState->unwinding = false;
      }
      bool entered() const { return mEntered; }

   private:
      State* mState;
      bool mEntered = false;
   };

   /// Hands the message to every listener of the queue as it stood when the dispatch began,
   /// skipping those that left (or were deleted) meanwhile; false as soon as one refuses.
   template <typename Deliver>
   bool deliver(State* s, QueueRecord* queue, Deliver&& receive)
   {
      const InternedString name = queue->name;
      const std::vector<ListenerEntry> snapshot = queue->listeners;
      for (const ListenerEntry& entry : snapshot)
      {
         // Looked up again each time: a listener may have unregistered the queue itself.
         QueueRecord* current = findQueue(s, name);
         if (!current)
            break;
         if (!isListening(current, entry))
            continue;
         if (!receive(entry.listener, name))
            return false;
      }
      return true;
   }

   void reportUnknownQueue(const char* queue)
   {
      Con::error("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue '%s'", queue ? queue : "");
   }
}

// ---- listeners ------------------------------------------------------------------------------------

IMessageListener::~IMessageListener()
{
   leaveAllQueues();
   *mAlive = false;
}

void IMessageListener::leaveAllQueues()
{
   // Each call drops the name from the list, so this ends when the list is empty.
   while (!mQueues.empty())
   {
      const U32 before = mQueues.size();
      unregisterMessageListener(mQueues[0], this);
      if (mQueues.size() == before)
         mQueues.erase(U32(0));
   }
}

void IMessageListener::onAddToQueue(InternedString queue)
{
   mQueues.push_back(queue);
}

void IMessageListener::onRemoveFromQueue(InternedString queue)
{
   for (U32 i = 0; i < mQueues.size(); i++)
      if (mQueues[i] == queue)
      {
         mQueues.erase(i);
         return;
      }
}

// ---- queues -------------------------------------------------------------------------------------------

bool isQueueRegistered(const char* name)
{
   State* s = state();
   if (!s)
      return false;
   MutexHandle lock(s->mutex);
   return findQueue(s, name) != nullptr;
}

void registerMessageQueue(const char* name)
{
   State* s = state();
   if (!s || !name)
      return;
   MutexHandle lock(s->mutex);
   if (findQueue(s, name))
      return;
   QueueRecord* queue = new QueueRecord;
   queue->name = StringTable->insert(name, false);
   s->queues.insert(queue, name);
}

void unregisterMessageQueue(const char* name)
{
   State* s = state();
   if (!s)
      return;
   MutexHandle lock(s->mutex);
   QueueRecord* queue = s->queues.remove(name ? name : "");
   if (!queue)
      return;
   // The record is out of the table, so nothing a callback does changes its list; but a callback
   // may delete its own listener or another one still waiting to be told.
   for (const ListenerEntry& entry : queue->listeners)
      if (*entry.alive)
         entry.listener->onRemoveFromQueue(queue->name);
   delete queue;
}

bool registerMessageListener(const char* queueName, IMessageListener* listener)
{
   State* s = state();
   if (!s || !listener)
      return false;
   MutexHandle lock(s->mutex);
   registerMessageQueue(queueName);
   QueueRecord* queue = findQueue(s, queueName);
   if (!queue)
      return false;
   for (const ListenerEntry& entry : queue->listeners)
      if (entry.listener == listener)
         return false;
   // A script listener's "onAddToQueue" runs before the list changes, as the callback promises.
   const InternedString name = queue->name;
   const std::shared_ptr<const bool> alive = listener->lifeWatch();
   listener->onAddToQueue(name);
   // A listener that deleted itself in its callback joins nothing.
   if (!*alive)
      return false;
   // The callback may have removed the queue, or registered this listener itself (through a
   // dispatch that came back here): then this registration is not made twice.
   queue = findQueue(s, queueName);
   if (!queue || std::any_of(queue->listeners.begin(), queue->listeners.end(),
                             [&](const ListenerEntry& entry) { return entry.listener == listener; }))
   {
      listener->IMessageListener::onRemoveFromQueue(name);
      return false;
   }
   queue->listeners.insert(queue->listeners.begin(), ListenerEntry{listener, s->nextSerial++, alive});
   return true;
}

void unregisterMessageListener(const char* queueName, IMessageListener* listener)
{
   State* s = state();
   if (!s)
      return;
   MutexHandle lock(s->mutex);
   QueueRecord* queue = findQueue(s, queueName);
   if (!queue)
      return;
   auto isThis = [&](const ListenerEntry& entry) { return entry.listener == listener; };
   const auto found = std::find_if(queue->listeners.begin(), queue->listeners.end(), isThis);
   if (found == queue->listeners.end())
      return;
   const U32 serial = found->serial;
   const InternedString name = queue->name;
   const std::shared_ptr<const bool> alive = listener->lifeWatch();
   listener->onRemoveFromQueue(name);
   if ((queue = findQueue(s, queueName)) == nullptr)
      return;
   // A listener deleted by its callback has left already; only its own registration may still be
   // there, never that of a newer listener that took over its address.
   auto isThisRegistration = [&](const ListenerEntry& entry) { return *alive ? isThis(entry) : entry.serial == serial; };
   queue->listeners.erase(std::remove_if(queue->listeners.begin(), queue->listeners.end(), isThisRegistration),
                          queue->listeners.end());
}

// ---- dispatching ----------------------------------------------------------------------------------------

bool dispatchMessage(const char* queueName, const char* event, const char* data)
{
   State* s = state();
   if (!s)
      return true;
   MutexHandle lock(s->mutex);
   QueueRecord* queue = findQueue(s, queueName);
   if (!queue)
   {
      reportUnknownQueue(queueName);
      return true;
   }
   DepthGuard depth(s, queue->name);
   if (!depth.entered())
      return true;
   return deliver(s, queue, [&](IMessageListener* listener, InternedString name) {
      return listener->onMessageReceived(name, event ? event : "", data ? data : "");
   });
}

bool dispatchMessageObject(const char* queueName, Message* message)
{
   State* s = state();
   if (!message || !s)
      return true;
   message->addReference();
   // A listener may delete the message outright; then nobody may touch it again.
   WatchedObjectPtr<Message> watched(message);
   auto release = [&] {
      if (Message* alive = watched.get())
         alive->freeReference();
   };

   MutexHandle lock(s->mutex);
   QueueRecord* queue = findQueue(s, queueName);
   if (!queue)
   {
      reportUnknownQueue(queueName);
      release();
      return true;
   }
   if (!message->isProperlyAdded())
   {
      SimObjectId id = Message::FirstReservedId;
      while (id <= Message::LastReservedId && Sim::findObject(id))
         id++;
      if (id > Message::LastReservedId || !message->registerObject(id))
      {
         if (id > Message::LastReservedId)
            Con::error("dispatchMessageObject: Message was not registered and no more object IDs are available "
                       "for messages");
         release();
         return false;
      }
   }

   bool result = true;
   {
      DepthGuard depth(s, queue->name);
      if (depth.entered())
         result = deliver(s, queue, [&](IMessageListener* listener, InternedString name) {
            Message* alive = watched.get();
            return alive ? listener->onMessageObjectReceived(name, alive) : true;
         });
   }
   release();
   return result;
}
}

// ---- script functions -------------------------------------------------------------------------------------

namespace
{
   Dispatcher::IMessageListener* findListener(const char* name)
   {
      return dynamic_cast<Dispatcher::IMessageListener*>(Sim::findObject(name));
   }
}

CONSOLE_FUNCTION(isQueueRegistered, bool, 2, 2, "(queueName) Returns true if the queue is registered.")
{
   return Dispatcher::isQueueRegistered(argv[1]);
}

CONSOLE_FUNCTION(registerMessageQueue, void, 2, 2, "(queueName) Registers a message queue.")
{
   Dispatcher::registerMessageQueue(argv[1]);
}

CONSOLE_FUNCTION(unregisterMessageQueue, void, 2, 2, "(queueName) Unregisters a message queue.")
{
   Dispatcher::unregisterMessageQueue(argv[1]);
}

CONSOLE_FUNCTION(registerMessageListener, bool, 3, 3, "(queueName, listener) Registers an event listener on a queue.")
{
   Dispatcher::IMessageListener* listener = findListener(argv[2]);
   if (!listener)
   {
      Con::error("registerMessageListener - Unable to find listener object, not an IMessageListener ?!");
      return false;
   }
   return Dispatcher::registerMessageListener(argv[1], listener);
}

CONSOLE_FUNCTION(unregisterMessageListener, void, 3, 3, "(queueName, listener) Unregisters an event listener from a queue.")
{
   Dispatcher::IMessageListener* listener = findListener(argv[2]);
   if (!listener)
   {
      Con::error("unregisterMessageListener - Unable to find listener object, not an IMessageListener ?!");
      return;
   }
   Dispatcher::unregisterMessageListener(argv[1], listener);
}

CONSOLE_FUNCTION(dispatchMessage, bool, 3, 4, "(queueName, event, data) Dispatches a message to a queue.")
{
   return Dispatcher::dispatchMessage(argv[1], argv[2], argc > 3 ? argv[3] : "");
}

CONSOLE_FUNCTION(dispatchMessageObject, bool, 3, 3, "(queueName, message) Dispatches a message object to a queue.")
{
   Message* message = dynamic_cast<Message*>(Sim::findObject(argv[2]));
   if (!message)
   {
      Con::error("dispatchMessageObject - Unable to find message object");
      return false;
   }
   return Dispatcher::dispatchMessageObject(argv[1], message);
}
