#include "sim/simDictionary.h"

#include "console/consoleInternal.h"

SimObject* const SimNameDictionary::NotFiled = reinterpret_cast<SimObject*>(-1);

SimObjectIdDictionary::SimObjectIdDictionary() : mTable(TableSize, nullptr) {}

void SimObjectIdDictionary::insert(SimObject* object)
{
   std::lock_guard<SimLock> lock(mMutex);
   // At most seven eighths full: a look-up of a gone id stops at an empty slot soon, and the
   // table costs nine to eighteen bytes an object.
   if ((mCount + 1) * 8 > mTable.size() * 7)
      grow();
   file(object);
   mCount++;
}

void SimObjectIdDictionary::file(SimObject* object)
{
   // Along a run of taken slots the objects keep the order of their own slots: one farther from
   // its own slot than the object met there takes that slot, and the other moves on (it is then
   // the nearer of the two to its own). A removal relies on that order (see remove).
   SimObject* carried = object;
   SimObjectId slot = carried->getId() & mMask;
   for (U32 distance = 0;; slot = (slot + 1) & mMask, distance++)
   {
      SimObject* const sitting = mTable[slot];
      const U32 sittingDistance = sitting ? (slot - sitting->getId()) & mMask : 0;
      if (!sitting || sittingDistance < distance)
      {
         mTable[slot] = carried;
         if (distance > mMaxDistance)
            mMaxDistance = distance;
         if (!sitting)
            return;
         carried = sitting;
         distance = sittingDistance;
      }
   }
}

void SimObjectIdDictionary::grow()
{
   std::vector<SimObject*> old(mTable.size() * 2, nullptr);
   old.swap(mTable);
   mMask = SimObjectId(mTable.size() - 1);
   mMaxDistance = 0;
   for (SimObject* object : old)
      if (object)
         file(object);
}

void SimObjectIdDictionary::remove(SimObject* object)
{
   std::lock_guard<SimLock> lock(mMutex);
   SimObjectId slot = object->getId() & mMask;
   for (U32 distance = 0; mTable[slot] != object; distance++, slot = (slot + 1) & mMask)
      if (!mTable[slot] || distance >= mMaxDistance)
         return; // not filed
   // The objects after the emptied slot that are not at their own slot move back by one, up to
   // the first that is (or an empty slot): the objects keep the order of their own slots (see
   // file), so none after that one has its own slot at or before the hole. Objects made one
   // after another each sit at their own slot, so a removal among them moves none.
   SimObjectId hole = slot;
   for (;;)
   {
      const SimObjectId next = (hole + 1) & mMask;
      SimObject* const following = mTable[next];
      if (!following || ((next - following->getId()) & mMask) == 0)
         break;
      mTable[hole] = following;
      hole = next;
   }
   mTable[hole] = nullptr;
   mCount--;
   smRemovals++;
}

SimObject* SimObjectIdDictionary::find(SimObjectId id)
{
   std::lock_guard<SimLock> lock(mMutex);
   return findOnMainThread(id);
}

//------------------------------------------------------------------------------------------------

SimNameDictionary::SimNameDictionary(Link link, bool eagerTable) : mLink(link)
{
   if (eagerTable)
      mTable.assign(29, nullptr);
}

void SimNameDictionary::insert(SimObject* object)
{
   if (!object->getName())
      return;
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (link(object) != NotFiled)
      return; // filed already
   if (mTable.empty())
      mTable.assign(29, nullptr);
   SimObject*& head = mTable[hashInternedPointer(object->getName()) % mTable.size()];
   link(object) = head;
   head = object;
   if (++mCount > mTable.size())
      grow();
}

void SimNameDictionary::grow()
{
   std::vector<SimObject*> old;
   old.swap(mTable);
   mTable.assign(old.size() * 2 + 1, nullptr);
   for (SimObject* walk : old)
   {
      while (walk)
      {
         SimObject* next = link(walk);
         SimObject*& head = mTable[hashInternedPointer(walk->getName()) % mTable.size()];
         link(walk) = head;
         head = walk;
         walk = next;
      }
   }
}

void SimNameDictionary::remove(SimObject* object)
{
   if (!object->getName())
      return;
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (link(object) == NotFiled || mTable.empty())
      return;
   for (SimObject** walk = &mTable[hashInternedPointer(object->getName()) % mTable.size()]; *walk;
        walk = &(link(*walk)))
   {
      if (*walk == object)
      {
         *walk = link(object);
         link(object) = NotFiled;
         mCount--;
         return;
      }
   }
}

SimObject* SimNameDictionary::find(const char* internedName)
{
   if (!internedName)
      return nullptr;
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (mTable.empty())
      return nullptr;
   for (SimObject* walk = mTable[hashInternedPointer(internedName) % mTable.size()]; walk; walk = link(walk))
      if (walk->getName() == internedName)
         return walk;
   return nullptr;
}
