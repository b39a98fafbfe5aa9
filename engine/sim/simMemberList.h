#pragma once
// SimMemberList: the ordered members of a set or group.
//
// Sets grow to tens of thousands of members (every object a script creates lands in the root
// group), and scripts delete them in any order. Finding a member by a walk and closing the gap by
// shifting every later member made each removal linear, and deleting a big tree of objects
// quadratic. Here a removal empties the member's slot and leaves it: the order of the others is
// untouched and nothing moves. The empty slots are closed up only when a position is read
// (`at`), so a loop reading by position always sees the members packed, and reading every
// position in turn costs O(1) per read. Lists past a handful of members keep a hash from member
// to slot, so finding one does not walk; small lists (a control's children) just walk, which is
// cheaper at their size and costs no memory.

#include "platform/types.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class SimObject;

class SimMemberList
{
public:
   /// Walks the members in order, stepping over emptied slots. A member removed while a walk is
   /// under way is not visited (its slot reads empty); nothing else shifts under the walk.
   class const_iterator
   {
   public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = SimObject*;
      using difference_type = std::ptrdiff_t;
      using pointer = SimObject* const*;
      using reference = SimObject* const&;

      const_iterator() = default;
      const_iterator(SimObject* const* slot, SimObject* const* end) : mSlot(slot), mEnd(end) { skipEmpty(); }
      reference operator*() const { return *mSlot; }
      const_iterator& operator++()
      {
         ++mSlot;
         skipEmpty();
         return *this;
      }
      const_iterator operator++(int)
      {
         const_iterator before = *this;
         ++*this;
         return before;
      }
      bool operator==(const const_iterator& other) const { return mSlot == other.mSlot; }
      bool operator!=(const const_iterator& other) const { return mSlot != other.mSlot; }

   private:
      void skipEmpty()
      {
         while (mSlot != mEnd && !*mSlot)
            ++mSlot;
      }
      SimObject* const* mSlot = nullptr;
      SimObject* const* mEnd = nullptr;
   };

   SimMemberList() = default;
   SimMemberList(const SimMemberList&) = delete;
   SimMemberList& operator=(const SimMemberList&) = delete;

   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   /// The member at that position (below size()).
   SimObject* at(U32 index) const
   {
      if (mSlots.size() - mHead != mCount)
         closeGaps();
      return mSlots[mHead + index];
   }
   SimObject* first() const { return mCount ? mSlots[mHead] : nullptr; }
   SimObject* last() const { return mCount ? mSlots.back() : nullptr; }
   bool contains(const SimObject* object) const { return object && slotOf(object) != NotFound; }

   const_iterator begin() const { return {mSlots.data() + mHead, mSlots.data() + mSlots.size()}; }
   const_iterator end() const
   {
      SimObject* const* stop = mSlots.data() + mSlots.size();
      return {stop, stop};
   }

   /// Appends an object that is not a member yet.
   void pushBack(SimObject* object);
   /// Takes a member out; false when it is not one.
   bool remove(SimObject* object);
   /// Takes out and returns the last member (null when empty).
   SimObject* popBack();
   /// Moves a member to just before another member, or to the end when target is null. Both
   /// must be members; a member moved before itself stays.
   void moveBefore(SimObject* object, SimObject* target);
   /// Orders the members by ascending id (the order in which groups unregister and delete them).
   void sortById();
   void clear();

private:
   static constexpr std::size_t NotFound = ~std::size_t(0);
   /// From this many slots on, members are found through the hash instead of a walk.
   static constexpr std::size_t HashFrom = 16;

   std::size_t slotOf(const SimObject* object) const;
   /// Packs the members to the front of the slots, in order.
   void closeGaps() const;
   /// Files every member from that slot on under its slot again.
   void rehashFrom(std::size_t slot) const;

   /// The members in order, with emptied slots (null) left by removals. Slots before mHead are
   /// all empty, the last slot is never empty; gaps may sit in between.
   mutable std::vector<SimObject*> mSlots;
   mutable std::size_t mHead = 0;
   U32 mCount = 0;
   /// Member to slot, kept once the list has grown past HashFrom slots.
   class SlotIndex;
   struct SlotIndexDeleter
   {
      void operator()(SlotIndex* index) const;
   };
   mutable std::unique_ptr<SlotIndex, SlotIndexDeleter> mSlotOf;
};
