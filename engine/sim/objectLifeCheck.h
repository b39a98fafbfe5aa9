#pragma once
// Whether an object seen earlier still lives, known without watching it. A watched pointer files
// itself with the object and takes itself out again, which calls made many times a frame (a
// routed method call, each of its parts, each switch of the current object) would pay for twice
// although nearly none of them deletes anything. The id dictionary counts the objects that leave
// it: while the count stands no object has gone, and once it has moved the object is looked for
// by its id. An object whose id is changed meanwhile therefore counts as gone, as it does for the
// interpreter's object registers.
//
// Main thread only, as the dictionary's unlocked look-up. Only a registered object leaves a mark
// in the count when deleted: one that is not filed under its id is watched instead.

#include "sim/simDictionary.h"
#include "sim/simManager.h"
#include "sim/simObject.h"

class ObjectLifeCheck
{
public:
   /// object may be null, which never lives.
   explicit ObjectLifeCheck(SimObject* object)
      : mObject(object), mId(object ? object->getId() : 0), mRemovals(SimObjectIdDictionary::getRemovals())
   {
      if (object && Sim::findObjectByIdOnMainThread(mId) != object)
      {
         mWatched = true;
         mWatch = object;
      }
   }
   ObjectLifeCheck(const ObjectLifeCheck&) = delete;
   ObjectLifeCheck& operator=(const ObjectLifeCheck&) = delete;

   /// The object while it lives, else null.
   SimObject* get() const
   {
      if (mWatched) [[unlikely]]
         return mWatch.get();
      const U64 removals = SimObjectIdDictionary::getRemovals();
      if (mRemovals != removals && mObject)
      {
         // Found again, it is good until the next removal; not found, it is gone for good.
         if (Sim::findObjectByIdOnMainThread(mId) != mObject)
            mObject = nullptr;
         mRemovals = removals;
      }
      return mObject;
   }
   bool isAlive() const { return get() != nullptr; }

private:
   mutable SimObject* mObject;
   SimObjectId mId;
   mutable U64 mRemovals;
   bool mWatched = false;
   SimObjectPtr mWatch;
};
