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
//
// Walks (the iterators) may be under way while members come and go: a walk's body runs game
// code, which deletes objects, reads members by position and walks the same list again. Packing
// would move members under such a walk, so while any iterator is alive the list counts it as a
// walk and never moves a member: a read by position then counts its way over the gaps (from the
// last position read, so a loop over the positions stays O(1) a read), and the packing waits for
// the next read after the last walk has ended.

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
   /// under way is not visited (its slot reads empty); no removal or read shifts the others under
   /// the walk, since the list packs no slots while an iterator lives (a reorder still moves the
   /// members it passes, as it would in a plain list). A member added during a walk may or may not be
   /// visited. The iterator names its slot by number, so the slots may grow (and move) under it.
   class const_iterator
   {
   public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = SimObject*;
      using difference_type = std::ptrdiff_t;
      using pointer = SimObject* const*;
      using reference = SimObject* const&;

      const_iterator() = default;
      /// An end iterator when list is null.
      const_iterator(const SimMemberList* list, std::size_t slot) : mList(list), mSlot(slot)
      {
         if (mList)
         {
            mList->mWalks++;
            skipEmpty();
         }
      }
      const_iterator(const const_iterator& other) : mList(other.mList), mSlot(other.mSlot)
      {
         if (mList)
            mList->mWalks++;
      }
      const_iterator& operator=(const const_iterator& other)
      {
         if (other.mList)
            other.mList->mWalks++;
         if (mList)
            mList->mWalks--;
         mList = other.mList;
         mSlot = other.mSlot;
         return *this;
      }
      ~const_iterator()
      {
         if (mList)
            mList->mWalks--;
      }
      reference operator*() const { return mList->mSlots[mSlot]; }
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
      /// Every iterator past the last slot is the end, whatever the slots did meanwhile.
      bool operator==(const const_iterator& other) const
      {
         const bool ended = atEnd(), otherEnded = other.atEnd();
         if (ended || otherEnded)
            return ended == otherEnded;
         return mList == other.mList && mSlot == other.mSlot;
      }
      bool operator!=(const const_iterator& other) const { return !(*this == other); }

   private:
      bool atEnd() const { return !mList || mSlot >= mList->mSlots.size(); }
      void skipEmpty()
      {
         while (mSlot < mList->mSlots.size() && !mList->mSlots[mSlot])
            ++mSlot;
      }
      const SimMemberList* mList = nullptr;
      std::size_t mSlot = 0;
   };

   SimMemberList() = default;
   SimMemberList(const SimMemberList&) = delete;
   SimMemberList& operator=(const SimMemberList&) = delete;

   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   /// The member at that position (below size()), as in a plain list of the members in order.
   SimObject* at(U32 index) const
   {
      if (mSlots.size() - mHead == mCount)
         return mSlots[mHead + index];
      if (mWalks)
         return atDuringWalk(index);
      closeGaps();
      return mSlots[index];
   }
   SimObject* first() const { return mCount ? mSlots[mHead] : nullptr; }
   SimObject* last() const { return mCount ? mSlots.back() : nullptr; }
   bool contains(const SimObject* object) const { return object && slotOf(object) != NotFound; }

   const_iterator begin() const { return {this, mHead}; }
   const_iterator end() const { return {}; }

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
   /// `at` while a walk runs: counts over the gaps from the nearest known position.
   SimObject* atDuringWalk(U32 index) const;
   /// Forgets the last position read during a walk (members moved).
   void forgetReadPosition() const { mReadSlot = NotFound; }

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
   /// Iterators alive over this list: while any is, no member moves to another slot.
   mutable U32 mWalks = 0;
   /// The last position read during a walk and its slot (mReadSlot NotFound: none).
   mutable std::size_t mReadSlot = NotFound;
   mutable U32 mReadPosition = 0;
};
