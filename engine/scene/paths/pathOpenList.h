#pragma once
// The A* search's open list: a binary min-heap on f, slots numbered from 1, that grows as
// entries are pushed. An improved cell is pushed again rather than moved, so a long search on a
// large grid can hold many more entries than cells; the reserved room is only a starting size.
//
// The order among equal f values follows from the two rules below and is part of which of
// several equally good paths a search returns: an equal f stops a rising entry, and a sinking
// entry stops at a child of equal f.

#include "platform/types.h"

#include <vector>

class pathOpenList
{
public:
   struct Entry
   {
      F32 x, y, f;
   };

   explicit pathOpenList(U32 reserved = 1025) { mSlots.reserve(reserved + 1); mSlots.push_back(Entry{0, 0, 0}); }

   bool empty() const { return mSlots.size() <= 1; }
   U32 size() const { return U32(mSlots.size() - 1); }
   void clear() { mSlots.resize(1); }
   const Entry& top() const { return mSlots[1]; }

   void push(const Entry& entry)
   {
      mSlots.push_back(entry);
      size_t k = mSlots.size() - 1;
      while (k > 1 && mSlots[k / 2].f > entry.f)
      {
         mSlots[k] = mSlots[k / 2];
         k /= 2;
      }
      mSlots[k] = entry;
   }

   void pop()
   {
      if (empty())
         return;
      const Entry last = mSlots.back();
      mSlots.pop_back();
      const size_t count = mSlots.size() - 1;
      if (count == 0)
         return;
      size_t k = 1;
      while (2 * k <= count)
      {
         size_t child = 2 * k;
         if (child + 1 <= count && mSlots[child + 1].f < mSlots[child].f)
            ++child;
         if (!(mSlots[child].f < last.f))
            break;
         mSlots[k] = mSlots[child];
         k = child;
      }
      mSlots[k] = last;
   }

private:
   std::vector<Entry> mSlots;
};
