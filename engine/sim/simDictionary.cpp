#include "sim/simDictionary.h"

#include "console/consoleInternal.h"

SimObject* const SimNameDictionary::NotFiled = reinterpret_cast<SimObject*>(-1);

SimObjectIdDictionary::SimObjectIdDictionary() : mTable(TableSize, nullptr) {}

void SimObjectIdDictionary::insert(SimObject* object)
{
   std::lock_guard<std::mutex> lock(mMutex);
   // At most seven eighths full: a look-up of a gone id stops at an empty slot soon, and the
   // table costs nine to eighteen bytes an object.
   if ((mCount + 1) * 8 > mTable.size() * 7)
      grow();
   file(object);
   mCount++;
}

void SimObjectIdDictionary::file(SimObject* object)
{
   const SimObjectId home = object->getId() & mMask;
   SimObjectId slot = home;
   while (mTable[slot])
      slot = (slot + 1) & mMask;
   mTable[slot] = object;
   const U32 distance = (slot - home) & mMask;
   if (distance > mMaxDistance)
      mMaxDistance = distance;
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
   std::lock_guard<std::mutex> lock(mMutex);
   SimObjectId slot = object->getId() & mMask;
   for (U32 distance = 0; mTable[slot] != object; distance++, slot = (slot + 1) & mMask)
      if (!mTable[slot] || distance >= mMaxDistance)
         return; // not filed
   // Every object after the emptied slot must stay reachable from its own slot: one whose slot
   // does not lie between the hole and itself moves back into the hole. Only objects within
   // mMaxDistance of the hole can have their slot at or before it, so a removal in a long run of
   // neighbouring ids (objects made one after another) looks at a few slots, not the whole run.
   SimObjectId hole = slot;
   for (SimObjectId next = (hole + 1) & mMask; mTable[next] && ((next - hole) & mMask) <= mMaxDistance;
        next = (next + 1) & mMask)
   {
      const SimObjectId home = mTable[next]->getId() & mMask;
      const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (!homeBetween)
      {
         mTable[hole] = mTable[next];
         hole = next;
      }
   }
   mTable[hole] = nullptr;
   mCount--;
   smRemovals++;
}

SimObject* SimObjectIdDictionary::find(SimObjectId id)
{
   std::lock_guard<std::mutex> lock(mMutex);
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
   std::lock_guard<std::recursive_mutex> lock(mMutex);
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
   std::lock_guard<std::recursive_mutex> lock(mMutex);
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
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   if (mTable.empty())
      return nullptr;
   for (SimObject* walk = mTable[hashInternedPointer(internedName) % mTable.size()]; walk; walk = link(walk))
      if (walk->getName() == internedName)
         return walk;
   return nullptr;
}
