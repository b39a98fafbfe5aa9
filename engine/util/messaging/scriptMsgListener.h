#pragma once
// ScriptMsgListener: a queue listener whose answers are script callbacks ("onMessageReceived",
// "onMessageObjectReceived", "onAddToQueue", "onRemoveFromQueue"). A listener without the receive
// callback answers false and so stops every dispatch that reaches it.

#include "sim/simBase.h"
#include "util/messaging/dispatcher.h"

class ScriptMsgListener : public SimObject, public virtual Dispatcher::IMessageListener
{
   typedef SimObject Parent;

public:
   ScriptMsgListener() : SimObject(LinkClassName | LinkSuperClassName) {}
   DECLARE_CONOBJECT(ScriptMsgListener);

   bool onAdd() override;
   void onRemove() override;

   bool onMessageReceived(InternedString queue, const char* event, const char* data) override;
   bool onMessageObjectReceived(InternedString queue, Message* message) override;
   void onAddToQueue(InternedString queue) override;
   void onRemoveFromQueue(InternedString queue) override;

private:
   /// Set while the object leaves its queues on removal: scripts are not told then.
   bool mLeaving = false;
};
