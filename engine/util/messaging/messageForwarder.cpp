#include "util/messaging/messageForwarder.h"

#include "console/consoleTypes.h"
#include "util/messaging/message.h"

IMPLEMENT_CONOBJECT(MessageForwarder);

void MessageForwarder::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("toQueue", TypeCaseString, Offset(mToQueue, MessageForwarder), "Queue to forward to");
}

bool MessageForwarder::onMessageReceived(InternedString queue, const char* event, const char* data)
{
   // The relay's own answer is not used; a loop back to this queue ends at the dispatcher's depth limit.
   if (mToQueue && *mToQueue)
      Dispatcher::dispatchMessage(mToQueue, event, data);
   return Parent::onMessageReceived(queue, event, data);
}

bool MessageForwarder::onMessageObjectReceived(InternedString queue, Message* message)
{
   WatchedObjectPtr<Message> watched(message);
   if (mToQueue && *mToQueue)
      Dispatcher::dispatchMessageObject(mToQueue, message);
   // The relay may have ended the message's life.
   return watched ? Parent::onMessageObjectReceived(queue, watched) : true;
}
