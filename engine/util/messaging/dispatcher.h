#pragma once
// The message dispatcher: any code or script sends a text message (an event and its data) or a
// Message object to a named queue, and every listener of that queue receives it at once, newest
// listener first, until one answers false. Queues appear on first use. Every operation holds one
// re-entrant mutex, so listeners may dispatch, register and unregister from inside a callback.

#include "core/stringTable.h"
#include "core/tVector.h"
#include "platform/types.h"

#include <memory>

class Message;

namespace Dispatcher
{
   /// Anything that receives messages from queues. The destructor leaves every queue.
   class IMessageListener
   {
   public:
      IMessageListener() = default;
      virtual ~IMessageListener();
      IMessageListener(const IMessageListener&) = delete;
      IMessageListener& operator=(const IMessageListener&) = delete;

      /// False stops the dispatch: older listeners of the queue do not receive the message.
      virtual bool onMessageReceived(InternedString queue, const char* event, const char* data) = 0;
      virtual bool onMessageObjectReceived(InternedString queue, Message* message) = 0;
      /// Told with the queue's interned name when the listener joins or leaves a queue.
      virtual void onAddToQueue(InternedString queue);
      virtual void onRemoveFromQueue(InternedString queue);

      /// The queues the listener is on, in the order it joined them.
      const Vector<InternedString>& getQueues() const { return mQueues; }

      /// Reads false once the listener is destroyed. A callback may delete the very listener it
      /// runs on (a script's "%this.delete()"), so code that goes on after calling one holds a
      /// copy and asks it before touching the listener again.
      std::shared_ptr<const bool> lifeWatch() const { return mAlive; }

   protected:
      /// Leaves every queue it is on.
      void leaveAllQueues();

   private:
      Vector<InternedString> mQueues;
      std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
   };

   bool isQueueRegistered(const char* name);
   /// Creates the queue (its name interned without case) unless it exists.
   void registerMessageQueue(const char* name);
   /// Removes the queue, telling each of its listeners, newest first.
   void unregisterMessageQueue(const char* name);
   /// Joins the listener to the queue (created when missing), at the front; false when it is
   /// already on it.
   bool registerMessageListener(const char* queue, IMessageListener* listener);
   void unregisterMessageListener(const char* queue, IMessageListener* listener);

   /// True when every listener took the message (and for an unknown queue, which is reported).
   bool dispatchMessage(const char* queue, const char* event, const char* data);
   /// The same for a Message. A message nobody holds a reference to is deleted when the dispatch
   /// ends; an unregistered one is registered first with a free id from 1027 to 1089.
   bool dispatchMessageObject(const char* queue, Message* message);

   /// How deeply dispatches may nest (a listener that dispatches again): deeper ones are refused
   /// with one error, which ends forwarding loops between queues.
   constexpr U32 MaxDispatchDepth = 32;
}
