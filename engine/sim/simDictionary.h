#pragma once
// The dictionaries of the simulation: objects by id and objects by name. Chains run through link
// members of the objects themselves (a named object's in the part it keeps its name in), so filing
// an object allocates nothing. Each dictionary has its own lock, so other threads may look objects up while the main thread registers them.

#include "sim/simLock.h"
#include "sim/simObject.h"

#include <mutex>
#include <vector>

/// Objects by id: an open table of object pointers, each at the slot of its id's low bits or the
/// next free one after it (a slot never emptied out of turn: a removal moves the objects behind it
/// back). Ids are handed out in sequence, so nearly every object sits at its own slot and a look-up
/// (every method call on an object makes one) reads one slot and the object's id. The objects
/// themselves carry no link: a scene of tens of thousands pays eight bytes an object less.
class SimObjectIdDictionary
{
public:
   enum { TableSize = 4096 };

   SimObjectIdDictionary();
   void insert(SimObject* object);
   void remove(SimObject* object);
   SimObject* find(SimObjectId id);
   /// How many objects have left the id dictionary so far (main thread only, like every insert
   /// and remove): an object found by id is still filed under it while the count is unchanged.
   static U64 getRemovals() { return smRemovals; }
   /// The same without the lock: only for the main thread, the one thread that inserts and
   /// removes, whose own reads cannot race with its writes (the interpreter's look-ups).
   SimObject* findOnMainThread(SimObjectId id) const
   {
      // No object sits further than mMaxDistance from its own slot.
      SimObjectId slot = id & mMask;
      for (U32 distance = 0; distance <= mMaxDistance; distance++, slot = (slot + 1) & mMask)
      {
         SimObject* const object = mTable[slot];
         if (!object || object->getId() == id)
            return object;
      }
      return nullptr;
   }

private:
   void grow();
   /// Puts an object in the first free slot from its own on.
   void file(SimObject* object);

   SimLock mMutex;
   std::vector<SimObject*> mTable;
   SimObjectId mMask = TableSize - 1;
   U32 mCount = 0;
   /// The farthest any object was filed from its own slot since the table was last filled anew.
   /// Sequential ids keep it small, which bounds a look-up.
   U32 mMaxDistance = 0;
   /// 64 bits: a count that wrapped could meet a remembered value again and vouch for a gone object.
   static inline U64 smRemovals = 0;
};

/// Objects by interned name, chained through one link member of SimObject. The table starts with
/// 29 buckets and grows to twice plus one whenever it holds more entries than buckets.
class SimNameDictionary
{
public:
   typedef SimObject* SimObject::SeldomUsed::*Link;

   /// eagerTable: make the bucket array now (the global dictionary) or on the first insert (groups).
   SimNameDictionary(Link link, bool eagerTable);
   void insert(SimObject* object);
   void remove(SimObject* object);
   SimObject* find(const char* internedName);
   U32 getBucketCount() const { return U32(mTable.size()); }
   U32 getCount() const { return mCount; }

private:
   void grow();
   /// The object's link in this dictionary's chain; only a named object, which has its seldom-used
   /// part, is ever filed.
   SimObject*& link(SimObject* object) const { return object->seldomPart()->*mLink; }
   static SimObject* const NotFiled;

   Link mLink;
   SimRecursiveLock mMutex;
   std::vector<SimObject*> mTable;
   U32 mCount = 0;
};

/// The global name dictionary (through SeldomUsed::nextManagerNameObject).
class SimManagerNameDictionary : public SimNameDictionary
{
public:
   SimManagerNameDictionary() : SimNameDictionary(&SimObject::SeldomUsed::nextManagerNameObject, true) {}
};

/// The name dictionary of one group (through SeldomUsed::nextNameObject).
class SimGroupNameDictionary : public SimNameDictionary
{
public:
   SimGroupNameDictionary() : SimNameDictionary(&SimObject::SeldomUsed::nextNameObject, false) {}
};
