#pragma once
// Message: an object sent through the dispatcher's queues. It counts references: a dispatch holds
// one while it runs, so a message nobody else holds is deleted when its dispatch ends, and a
// sender that needs it afterwards takes a reference of its own.

#include "sim/simBase.h"

class Message : public SimObject
{
   typedef SimObject Parent;

public:
   /// Ids handed to messages that native code dispatches without registering them: between the
   /// datablock ids and the first ordinary id.
   static constexpr SimObjectId FirstReservedId = 1027;
   static constexpr SimObjectId LastReservedId = 1089;

   Message() : SimObject(LinkClassName | LinkSuperClassName) {}
   DECLARE_CONOBJECT(Message);

   bool onAdd() override;
   void onRemove() override;

   void addReference() { mRefCount++; }
   /// Drops a reference; the last one deletes the message.
   void freeReference();
   S32 getRefCount() const { return mRefCount; }

   /// The script class (`class` field) when set, else the native class name.
   const char* getType();

private:
   S32 mRefCount = 0;
};
