/*
 * Runs a message's script callbacks and ends its life when the last reference is dropped.
 */
#include "util/messaging/message.h"

#include "console/console.h"

IMPLEMENT_CONOBJECT(Message);

bool Message::onAdd()
{
   if (!Parent::onAdd())
      return false;
   Con::executeArgs(this, 1, "onAdd");
   return true;
}

void Message::onRemove()
{
   // Called before the parent's removal, so the script still sees a registered object.
   Con::executeArgs(this, 1, "onRemove");
   Parent::onRemove();
}

void Message::freeReference()
{
   // A message that was never referenced goes from 0 to -1 here and is deleted as well.
   if (--mRefCount > 0)
      return;
   if (isProperlyAdded())
      deleteObject();
   else
      delete this;
}

const char* Message::getType()
{
   const char* className = getClassNamespace();
   return className && *className ? className : getClassName();
}

CONSOLE_METHOD(Message, getType, const char*, 2, 2, "() Get message type (script class name or C++ class name if no script defined class)")
{
   return object->getType();
}

CONSOLE_METHOD(Message, addReference, void, 2, 2, "() Increment the reference count for this message")
{
   object->addReference();
}

CONSOLE_METHOD(Message, freeReference, void, 2, 2, "() Decrement the reference count for this message")
{
   object->freeReference();
}
