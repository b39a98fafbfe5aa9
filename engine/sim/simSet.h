#pragma once
// SimSet: an ordered, non-owning collection of objects (it watches its members and drops those that
// are deleted). SimGroup: a set that owns its members; an object is in at most one group, its group
// deletes it, and the group files its members by name so slash paths can walk down the group tree.

#include "sim/simMemberList.h"
#include "sim/simLock.h"
#include "sim/simObject.h"

#include <mutex>
#include <vector>

class SimGroupNameDictionary;

class SimSet : public SimObject
{
   typedef SimObject Parent;

public:
   typedef SimMemberList ObjectList;
   typedef ObjectList::const_iterator iterator;
   typedef ObjectList::const_iterator const_iterator;

   explicit SimSet(U32 namespaceLinkMask = 0) : SimObject(namespaceLinkMask) {}
   ~SimSet() override;

   DECLARE_CONOBJECT(SimSet);

   const_iterator begin() const { return mObjectList.begin(); }
   const_iterator end() const { return mObjectList.end(); }
   U32 size() const { return mObjectList.size(); }
   bool empty() const { return mObjectList.empty(); }
   SimObject* at(U32 index) const { return mObjectList.at(index); }
   SimObject* first() const { return mObjectList.first(); }
   SimObject* last() const { return mObjectList.last(); }
   bool isMember(SimObject* object);
   /// isMember without the lock, for a set that no thread but the main one ever changes (a
   /// component's own list of parts), asked on the main thread: a walk over such a set asks once
   /// per member whether it is still one.
   bool isMemberOnMainThread(const SimObject* object) const { return mObjectList.contains(object); }
   /// Removes every member from the last to the first through removeObject.
   void clear();
   /// Whether object may join: none, a deleted object and any object once this set's removal has
   /// begun are refused (addObject and pushObject do nothing with them).
   bool acceptsMember(const SimObject* object) const;

   /// The guard of the member list (recursive: callbacks run while it is held).
   SimRecursiveLock& mutex() { return mMutex; }

   /// The member whose internal name is that interned pointer; depth first into nested sets when
   /// searchChildren is set.
   SimObject* findObjectByInternalName(const char* internalName, bool searchChildren = false);

   virtual bool reorderObject(SimObject* object, SimObject* target = nullptr);
   virtual void addObject(SimObject* object);
   virtual void removeObject(SimObject* object);
   /// Moves a member to the end; a non-member is added.
   virtual void pushObject(SimObject* object);
   /// Removes the last member.
   virtual void popObject();

   void onRemove() override;
   void onWatchedObjectDeleted(SimObject* object) override;
   SimObject* findObject(const char* path) override;
   void write(Stream& stream, U32 depth, U32 flags = 0) override;
   bool writeObject(Stream* stream) override;
   bool readObject(Stream* stream) override;

protected:
   ObjectList mObjectList;
   SimRecursiveLock mMutex;
};

class SimGroup : public SimSet
{
   typedef SimSet Parent;

public:
   explicit SimGroup(U32 namespaceLinkMask = 0);
   ~SimGroup() override;

   DECLARE_CONOBJECT(SimGroup);

   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   void pushObject(SimObject* object) override;
   void popObject() override;
   bool processArguments(S32 argc, const char** argv) override { return true; }
   void onRemove() override;
   SimObject* findObject(const char* path) override;

   /// The member filed under that interned name in this group, or null.
   SimObject* findMemberByName(const char* internedName);

   /// Adds object and gives it a name (by id or by name) in one step.
   void addObject(SimObject* object, const char* name);

private:
   friend class SimObject;
   SimGroupNameDictionary* mNameDictionary;
};

/// Depth-first walk over a set and every set nested in it.
class SimSetIterator
{
public:
   explicit SimSetIterator(SimSet* set);
   SimObject* operator*() const;
   SimObject* operator->() const { return **this; }
   SimSetIterator& operator++();
   explicit operator bool() const { return !mStack.empty(); }

private:
   struct Level
   {
      SimSet* set;
      U32 index;
   };
   void skipFinished();
   std::vector<Level> mStack;
};
