#include "sim/simMemberList.h"

#include "sim/simObject.h"

#include <algorithm>
#include <cstdint>

/// Member to slot in one flat table (open addressing, linear probing): adding and removing a
/// member costs no heap block of its own, which a node-based map would allocate and free for
/// every object a script creates and deletes.
class SimMemberList::SlotIndex
{
public:
   std::size_t find(const SimObject* object) const
   {
      if (mEntries.empty())
         return NotFound;
      for (std::size_t at = home(object);; at = (at + 1) & mask())
      {
         const Entry& entry = mEntries[at];
         if (entry.object == object)
            return entry.slot;
         if (!entry.object)
            return NotFound;
      }
   }

   /// Files object under slot, replacing what it was filed under.
   void set(const SimObject* object, std::size_t slot)
   {
      // Kept at most three quarters full, so a probe ends soon on an empty entry.
      if ((mUsed + 1) * 4 > mEntries.size() * 3)
         grow();
      std::size_t at = home(object);
      while (mEntries[at].object && mEntries[at].object != object)
         at = (at + 1) & mask();
      if (!mEntries[at].object)
         mUsed++;
      mEntries[at] = {object, slot};
   }

   /// Takes object out and answers the slot it was filed under (NotFound when it was not).
   std::size_t take(const SimObject* object)
   {
      if (mEntries.empty())
         return NotFound;
      std::size_t hole = home(object);
      while (mEntries[hole].object != object)
      {
         if (!mEntries[hole].object)
            return NotFound;
         hole = (hole + 1) & mask();
      }
      const std::size_t slot = mEntries[hole].slot;
      // Close the hole by moving back each later entry of the run that may live there, so every
      // entry stays reachable from its home without markers for removed entries.
      for (std::size_t at = (hole + 1) & mask(); mEntries[at].object; at = (at + 1) & mask())
      {
         const std::size_t wanted = home(mEntries[at].object);
         const bool reachesHole = hole <= at ? (wanted <= hole || wanted > at) : (wanted <= hole && wanted > at);
         if (reachesHole)
         {
            mEntries[hole] = mEntries[at];
            hole = at;
         }
      }
      mEntries[hole] = {};
      mUsed--;
      return slot;
   }

private:
   struct Entry
   {
      const SimObject* object = nullptr;
      std::size_t slot = 0;
   };

   std::size_t mask() const { return mEntries.size() - 1; }
   std::size_t home(const SimObject* object) const
   {
      // Fibonacci hashing: heap addresses share their low bits, the product's top bits do not.
      return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull) >>
                         (64 - mBits));
   }

   void grow()
   {
      std::vector<Entry> old;
      old.swap(mEntries);
      mBits = old.empty() ? 6 : mBits + 1;
      mEntries.assign(std::size_t(1) << mBits, Entry{});
      mUsed = 0;
      for (const Entry& entry : old)
         if (entry.object)
            set(entry.object, entry.slot);
   }

   std::vector<Entry> mEntries;
   std::size_t mUsed = 0;
   unsigned mBits = 0;
};

void SimMemberList::SlotIndexDeleter::operator()(SlotIndex* index) const
{
   delete index;
}

std::size_t SimMemberList::slotOf(const SimObject* object) const
{
   if (mSlotOf)
      return mSlotOf->find(object);
   for (std::size_t slot = mHead; slot < mSlots.size(); slot++)
      if (mSlots[slot] == object)
         return slot;
   return NotFound;
}

void SimMemberList::pushBack(SimObject* object)
{
   // Emptied slots are reused only here, once they outnumber the members: a list that only ever
   // loses members never moves them, and one that keeps turning over stays within twice its size.
   if (mSlots.size() - mCount > std::size_t(mCount) + HashFrom)
      closeGaps();
   mSlots.push_back(object);
   mCount++;
   if (mSlotOf)
      mSlotOf->set(object, mSlots.size() - 1);
   else if (mSlots.size() >= HashFrom)
   {
      mSlotOf.reset(new SlotIndex);
      closeGaps();
      rehashFrom(0);
   }
}

bool SimMemberList::remove(SimObject* object)
{
   if (!object)
      return false;
   const std::size_t slot = mSlotOf ? mSlotOf->take(object) : slotOf(object);
   if (slot == NotFound)
      return false;
   mSlots[slot] = nullptr;
   if (--mCount == 0)
   {
      mSlots.clear();
      mHead = 0;
      return true;
   }
   // Keep the ends on members: the first and last members stay O(1) to read, and removing from
   // either end (a queue, a stack, a loop deleting member 0) leaves no gap to close later.
   if (slot == mHead)
      while (!mSlots[mHead])
         mHead++;
   while (!mSlots.back())
      mSlots.pop_back();
   return true;
}

SimObject* SimMemberList::popBack()
{
   SimObject* object = last();
   remove(object);
   return object;
}

void SimMemberList::moveBefore(SimObject* object, SimObject* target)
{
   if (object == target)
      return;
   remove(object);
   if (!target)
   {
      pushBack(object);
      return;
   }
   if (target == mSlots[mHead] && mHead > 0)
   {
      // Bringing a member to the front reuses the emptied slot before the first member.
      mSlots[--mHead] = object;
      mCount++;
      if (mSlotOf)
         mSlotOf->set(object, mHead);
      return;
   }
   closeGaps();
   const std::size_t slot = slotOf(target);
   mSlots.insert(mSlots.begin() + std::ptrdiff_t(slot), object);
   mCount++;
   if (mSlotOf)
      rehashFrom(slot);
}

void SimMemberList::sortById()
{
   closeGaps();
   std::stable_sort(mSlots.begin(), mSlots.end(),
                    [](const SimObject* a, const SimObject* b) { return a->getId() < b->getId(); });
   if (mSlotOf)
      rehashFrom(0);
}

void SimMemberList::clear()
{
   mSlots.clear();
   mHead = 0;
   mCount = 0;
   mSlotOf.reset();
}

void SimMemberList::closeGaps() const
{
   if (mHead == 0 && mSlots.size() == mCount)
      return;
   std::size_t kept = 0;
   std::size_t firstMoved = NotFound;
   for (std::size_t slot = mHead; slot < mSlots.size(); slot++)
   {
      if (!mSlots[slot])
         continue;
      if (slot != kept)
      {
         mSlots[kept] = mSlots[slot];
         if (firstMoved == NotFound)
            firstMoved = kept;
      }
      kept++;
   }
   mSlots.resize(kept);
   mHead = 0;
   if (mSlotOf && firstMoved != NotFound)
      rehashFrom(firstMoved);
}

void SimMemberList::rehashFrom(std::size_t slot) const
{
   for (; slot < mSlots.size(); slot++)
      mSlotOf->set(mSlots[slot], slot);
}
