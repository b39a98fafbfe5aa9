#pragma once
// MessageForwarder: a script listener that first passes every message on to another queue
// (`toQueue`), then answers with its own callback.

#include "util/messaging/scriptMsgListener.h"

class MessageForwarder : public ScriptMsgListener
{
   typedef ScriptMsgListener Parent;

public:
   MessageForwarder() = default;
   DECLARE_CONOBJECT(MessageForwarder);
   static void registerPersistentFields();

   bool onMessageReceived(InternedString queue, const char* event, const char* data) override;
   bool onMessageObjectReceived(InternedString queue, Message* message) override;

private:
   const char* mToQueue = "";
};
