#include "sim/simDictionary.h"

#include "console/consoleInternal.h"

SimObject* const SimNameDictionary::NotFiled = reinterpret_cast<SimObject*>(-1);

SimObjectIdDictionary::SimObjectIdDictionary() : mTable(TableSize, nullptr) {}

void SimObjectIdDictionary::insert(SimObject* object)
{
   std::lock_guard<std::mutex> lock(mMutex);
   // Up to four objects a bucket on average: lookups stay short, and the table costs a
   // couple of bytes per object rather than eight to sixteen.
   if (++mCount > mTable.size() * 4)
      grow();
   SimObject*& head = mTable[object->getId() & mMask];
   object->nextIdObject = head;
   head = object;
}

void SimObjectIdDictionary::grow()
{
   std::vector<SimObject*> old(mTable.size() * 2, nullptr);
   old.swap(mTable);
   mMask = SimObjectId(mTable.size() - 1);
   // Each chain is newest first; refiling a chain from its oldest keeps that order in the new
   // chains, which matters only for ids filed twice (never, but the order costs nothing).
   std::vector<SimObject*> chain;
   for (SimObject* head : old)
   {
      chain.clear();
      for (SimObject* walk = head; walk; walk = walk->nextIdObject)
         chain.push_back(walk);
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      {
         SimObject*& bucket = mTable[(*it)->getId() & mMask];
         (*it)->nextIdObject = bucket;
         bucket = *it;
      }
   }
}

void SimObjectIdDictionary::remove(SimObject* object)
{
   std::lock_guard<std::mutex> lock(mMutex);
   for (SimObject** walk = &mTable[object->getId() & mMask]; *walk; walk = &(*walk)->nextIdObject)
   {
      if (*walk == object)
      {
         *walk = object->nextIdObject;
         object->nextIdObject = nullptr;
         mCount--;
         smRemovals++;
         return;
      }
   }
}

SimObject* SimObjectIdDictionary::find(SimObjectId id)
{
   std::lock_guard<std::mutex> lock(mMutex);
   for (SimObject* walk = mTable[id & mMask]; walk; walk = walk->nextIdObject)
      if (walk->getId() == id)
         return walk;
   return nullptr;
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
