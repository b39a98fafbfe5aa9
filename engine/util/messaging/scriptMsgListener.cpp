#include "util/messaging/scriptMsgListener.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "util/messaging/message.h"

IMPLEMENT_CONOBJECT(ScriptMsgListener);

bool ScriptMsgListener::onAdd()
{
   if (!Parent::onAdd())
      return false;
   Con::executeArgs(this, 1, "onAdd");
   return true;
}

void ScriptMsgListener::onRemove()
{
   Con::executeArgs(this, 1, "onRemove");
   // A removed object never hears from a queue again, even while it waits to be freed.
   mLeaving = true;
   leaveAllQueues();
   Parent::onRemove();
}

bool ScriptMsgListener::onMessageReceived(InternedString queue, const char* event, const char* data)
{
   return Str::toBool(Con::executeArgs(this, 4, "onMessageReceived", queue, event, data));
}

bool ScriptMsgListener::onMessageObjectReceived(InternedString queue, Message* message)
{
   return Str::toBool(Con::executeArgs(this, 3, "onMessageObjectReceived", queue, message->getIdString()));
}

// The script may delete the listener in either callback; then there is no list left to update.

void ScriptMsgListener::onAddToQueue(InternedString queue)
{
   const std::shared_ptr<const bool> alive = lifeWatch();
   Con::executeArgs(this, 2, "onAddToQueue", queue);
   if (*alive)
      IMessageListener::onAddToQueue(queue);
}

void ScriptMsgListener::onRemoveFromQueue(InternedString queue)
{
   const std::shared_ptr<const bool> alive = lifeWatch();
   if (!mLeaving)
      Con::executeArgs(this, 2, "onRemoveFromQueue", queue);
   if (*alive)
      IMessageListener::onRemoveFromQueue(queue);
}
