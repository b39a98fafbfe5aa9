#pragma once
// A pointer to an object that becomes null once the object is deleted, as a watched pointer
// does, without filing itself with the object. The interpreter's current object is switched to
// the receiver of every method call and back after it, and a routed method call asks after each
// of its parts whether the object still lives: a watched pointer pays for each of them twice
// (filing with one object, leaving another's list), although nearly no call deletes anything.
//
// An object filed under its id is checked by it: the id dictionary counts the objects that leave
// it, and only once that count has moved is the object looked for by its id again (not found, it
// is gone; an object whose id is changed meanwhile counts as gone too, as it does for the
// interpreter's object registers). Any other object is watched. Main thread only, as the
// dictionary's unlocked look-up.

#include "sim/simDictionary.h"
#include "sim/simManager.h"
#include "sim/simObject.h"

class CheckedObjectPtr
{
public:
   CheckedObjectPtr() = default;
   /// object may be null, which never lives.
   explicit CheckedObjectPtr(SimObject* object) { *this = object; }
   CheckedObjectPtr(const CheckedObjectPtr& other) { *this = other; }
   /// A copy checks the same object the same way; the watch is copied only where one is held.
   CheckedObjectPtr& operator=(const CheckedObjectPtr& other)
   {
      if (mWatched || other.mWatched) [[unlikely]]
         mWatch = other.mWatch;
      mObject = other.mObject;
      mId = other.mId;
      mRemovals = other.mRemovals;
      mWatched = other.mWatched;
      return *this;
   }

   /// Holds object (or none): checked by its id when it is filed under it, watched otherwise.
   CheckedObjectPtr& operator=(SimObject* object)
   {
      if (object && Sim::findObjectByIdOnMainThread(object->getId()) == object) [[likely]]
         setFiled(object);
      else
      {
         mObject = nullptr;
         mWatched = object != nullptr;
         mWatch = object;
      }
      return *this;
   }

   /// Holds an object just found by its id (so filed under it), without looking for it again.
   void setFiled(SimObject* object)
   {
      if (mWatched) [[unlikely]]
      {
         mWatch = static_cast<SimObject*>(nullptr);
         mWatched = false;
      }
      mObject = object;
      mId = object->getId();
      mRemovals = SimObjectIdDictionary::getRemovals();
   }

   /// Holds none.
   void clear()
   {
      if (mWatched) [[unlikely]]
      {
         mWatch = static_cast<SimObject*>(nullptr);
         mWatched = false;
      }
      mObject = nullptr;
   }

   /// The object while it lives, else null.
   SimObject* get() const
   {
      if (mWatched) [[unlikely]]
         return mWatch.get();
      if (mObject && mRemovals != SimObjectIdDictionary::getRemovals()) [[unlikely]]
      {
         // Found again, it is good until the next removal; not found, it is gone for good.
         if (Sim::findObjectByIdOnMainThread(mId) != mObject)
            mObject = nullptr;
         mRemovals = SimObjectIdDictionary::getRemovals();
      }
      return mObject;
   }
   operator SimObject*() const { return get(); }
   bool isAlive() const { return get() != nullptr; }

private:
   mutable SimObject* mObject = nullptr;
   SimObjectId mId = 0;
   mutable U64 mRemovals = 0;
   bool mWatched = false;
   SimObjectPtr mWatch;
};
