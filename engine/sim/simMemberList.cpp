#include "sim/simMemberList.h"

#include "sim/simObject.h"

#include <algorithm>
#include <cstdint>

/// Member to slot in one flat table (open addressing, linear probing) of slot numbers alone: an
/// entry holds its slot + 1 (0 is empty) and the member is read from the list's slots, so an
/// entry costs four bytes and adding or removing a member allocates nothing. Every entry names a
/// slot that holds a member; moving members means refiling them all.
class SimMemberList::SlotIndex
{
public:
   explicit SlotIndex(const std::vector<SimObject*>& slots) : mSlots(slots) {}

   std::size_t find(const SimObject* object) const
   {
      if (mEntries.empty())
         return NotFound;
      for (std::size_t at = home(object);; at = (at + 1) & mask())
      {
         const U32 entry = mEntries[at];
         if (!entry)
            return NotFound;
         if (mSlots[entry - 1] == object)
            return entry - 1;
      }
   }

   /// Files the member of a slot that is not filed yet.
   void add(std::size_t slot)
   {
      // Kept at most three quarters full, so a probe ends soon on an empty entry.
      if ((mUsed + 1) * 4 > mEntries.size() * 3)
         grow();
      place(slot);
   }

   /// Takes object out and answers the slot it was filed under (NotFound when it was not). The
   /// slot must still hold it.
   std::size_t take(const SimObject* object)
   {
      if (mEntries.empty())
         return NotFound;
      std::size_t hole = home(object);
      for (;; hole = (hole + 1) & mask())
      {
         if (!mEntries[hole])
            return NotFound;
         if (mSlots[mEntries[hole] - 1] == object)
            break;
      }
      const std::size_t slot = mEntries[hole] - 1;
      // Close the hole by moving back each later entry of the run that may live there, so every
      // entry stays reachable from its home without markers for removed entries.
      for (std::size_t at = (hole + 1) & mask(); mEntries[at]; at = (at + 1) & mask())
      {
         const std::size_t wanted = home(mSlots[mEntries[at] - 1]);
         const bool reachesHole = hole <= at ? (wanted <= hole || wanted > at) : (wanted <= hole && wanted > at);
         if (reachesHole)
         {
            mEntries[hole] = mEntries[at];
            hole = at;
         }
      }
      mEntries[hole] = 0;
      mUsed--;
      return slot;
   }

   /// Files every member of the slots afresh (after members moved).
   void refileAll()
   {
      std::fill(mEntries.begin(), mEntries.end(), 0u);
      mUsed = 0;
      for (std::size_t slot = 0; slot < mSlots.size(); slot++)
         if (mSlots[slot])
            add(slot);
   }

private:
   std::size_t mask() const { return mEntries.size() - 1; }
   std::size_t home(const SimObject* object) const
   {
      // Fibonacci hashing: heap addresses share their low bits, the product's top bits do not.
      return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull) >>
                         (64 - mBits));
   }

   void place(std::size_t slot)
   {
      std::size_t at = home(mSlots[slot]);
      while (mEntries[at])
         at = (at + 1) & mask();
      mEntries[at] = U32(slot + 1);
      mUsed++;
   }

   void grow()
   {
      std::vector<U32> old(std::size_t(1) << (mEntries.empty() ? 6 : mBits + 1), 0u);
      old.swap(mEntries);
      mBits = mBits ? mBits + 1 : 6;
      mUsed = 0;
      for (const U32 entry : old)
         if (entry)
            place(entry - 1);
   }

   const std::vector<SimObject*>& mSlots;
   std::vector<U32> mEntries;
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
   // A walk under way holds that off until a later append.
   if (!mWalks && mSlots.size() - mCount > std::size_t(mCount) + HashFrom)
      closeGaps();
   mSlots.push_back(object);
   mCount++;
   if (mSlotOf)
      mSlotOf->add(mSlots.size() - 1);
   else if (mSlots.size() >= HashFrom)
   {
      // The hash files members wherever they sit, gaps or not; packing first only saves room.
      if (!mWalks)
         closeGaps();
      mSlotOf.reset(new SlotIndex(mSlots));
      mSlotOf->refileAll();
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
   if (mReadSlot != NotFound)
   {
      // The positions after the emptied slot move down one; those before keep theirs.
      if (slot < mReadSlot)
         mReadPosition--;
      else if (slot == mReadSlot)
         forgetReadPosition();
   }
   if (--mCount == 0)
   {
      mSlots.clear();
      mHead = 0;
      forgetReadPosition();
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
   forgetReadPosition();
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
         mSlotOf->add(mHead);
      return;
   }
   // Under a walk the gaps stay: the member goes in just before the target's slot all the same.
   if (!mWalks)
      closeGaps();
   const std::size_t slot = slotOf(target);
   mSlots.insert(mSlots.begin() + std::ptrdiff_t(slot), object);
   mCount++;
   if (mSlotOf)
      rehashFrom(0);
}

void SimMemberList::sortById()
{
   closeGaps();
   forgetReadPosition();
   std::stable_sort(mSlots.begin(), mSlots.end(),
                    [](const SimObject* a, const SimObject* b) { return a->getId() < b->getId(); });
   if (mSlotOf)
      rehashFrom(0);
}

void SimMemberList::clear()
{
   forgetReadPosition();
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
   forgetReadPosition();
   if (mSlotOf && firstMoved != NotFound)
      rehashFrom(firstMoved);
}

void SimMemberList::rehashFrom(std::size_t) const
{
   // The table's entries name slots, and a member moved leaves entries of the slots it passed
   // naming other members: every entry is made again, not only those from the first moved slot.
   mSlotOf->refileAll();
}

SimObject* SimMemberList::atDuringWalk(U32 index) const
{
   // Start from whichever known position is nearest: the first member, the last, or the last
   // position read (a loop over the positions reads its neighbour next).
   std::size_t slot = mHead;
   U32 position = 0;
   U32 distance = index;
   if (mCount - 1 - index < distance)
   {
      slot = mSlots.size() - 1;
      position = mCount - 1;
      distance = mCount - 1 - index;
   }
   if (mReadSlot != NotFound)
   {
      const U32 fromRead = index > mReadPosition ? index - mReadPosition : mReadPosition - index;
      if (fromRead < distance)
      {
         slot = mReadSlot;
         position = mReadPosition;
      }
   }
   while (position < index)
   {
      do
         ++slot;
      while (!mSlots[slot]);
      ++position;
   }
   while (position > index)
   {
      do
         --slot;
      while (!mSlots[slot]);
      --position;
   }
   mReadSlot = slot;
   mReadPosition = position;
   return mSlots[slot];
}
