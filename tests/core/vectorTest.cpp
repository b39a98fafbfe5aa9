#include "core/tVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   // One step applied to a Vector<int>, then the count and capacity expected after it.
   enum class Op { PushBack, Resize, SetSize, Reserve, Erase, EraseFast, Compact, Clear };
   struct CapacityStep
   {
      Op op;
      U32 arg;
      U32 count;
      U32 capacity;
   };

   void apply(Vector<int>& v, const CapacityStep& s)
   {
      switch (s.op)
      {
         case Op::PushBack:
            for (U32 i = 0; i < s.arg; i++)
               v.push_back(int(v.size()));
            break;
         case Op::Resize: v.resize(s.arg); break;
         case Op::SetSize: v.setSize(s.arg); break;
         case Op::Reserve: v.reserve(s.arg); break;
         case Op::Erase: v.erase(s.arg); break;
         case Op::EraseFast: v.erase_fast(s.arg); break;
         case Op::Compact: v.compact(); break;
         case Op::Clear: v.clear(); break;
      }
   }
}

TEST(Vector, CapacityFollowsBlocksOfSixteen)
{
   const CapacityStep steps[] = {
      {Op::PushBack, 1, 1, 16},    // first element: one block
      {Op::PushBack, 15, 16, 16},  // the block fills up
      {Op::PushBack, 1, 17, 32},   // the 17th opens a second block
      {Op::SetSize, 3, 3, 32},     // setSize never shrinks storage
      {Op::SetSize, 40, 40, 48},   // ...but grows it
      {Op::Resize, 20, 20, 32},    // resize shrinks to the next multiple of 16
      {Op::Reserve, 10, 20, 32},   // reserve below capacity does nothing
      {Op::Reserve, 100, 20, 112}, // reserve keeps the count
      {Op::Compact, 0, 20, 32},
      {Op::Erase, 19, 19, 32},
      {Op::EraseFast, 0, 18, 32},
      {Op::Clear, 0, 0, 32},       // clear keeps storage
      {Op::Resize, 0, 0, 0},       // resize(0) frees it
      {Op::EraseFast, 0, 0, 0},    // erasing from an empty vector is harmless
   };
   Vector<int> v;
   for (const CapacityStep& s : steps)
   {
      apply(v, s);
      SCOPED_TRACE(testing::Message() << "op " << int(s.op) << " arg " << s.arg);
      EXPECT_EQ(v.size(), s.count);
      EXPECT_EQ(v.capacity(), s.capacity);
   }
   EXPECT_EQ(v.address(), nullptr);
}

TEST(Vector, ConstructionWithSizeReservesOnly)
{
   Vector<int> v(17);
   EXPECT_EQ(v.size(), 0u);
   EXPECT_EQ(v.capacity(), 32u);
}

TEST(Vector, InsertAndEraseKeepOrder)
{
   Vector<int> v;
   for (int i = 0; i < 5; i++)
      v.push_back(i);
   v.insert(2, 42);         // 0 1 42 2 3 4
   v.push_front(-1);        // -1 0 1 42 2 3 4
   v.erase(0);              // 0 1 42 2 3 4
   v.erase(5);              // last: nothing moves
   v.erase_fast(1);         // last (3) takes slot 1: 0 3 42 2
   EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{0, 3, 42, 2}));

   Vector<int> one;
   one.push_back(7);
   one.erase_fast(0);
   EXPECT_EQ(one.size(), 0u);
}

TEST(Vector, CopyingOwnElementSurvivesReallocation)
{
   // push_back/insert of an element of the same vector at the moment the storage moves must copy
   // the value, not read freed memory.
   Vector<U64> v;
   for (U64 i = 0; i < 16; i++)
      v.push_back(i * 1000003);
   v.push_back(v[3]);
   EXPECT_EQ(v[16], 3u * 1000003);
   for (U64 i = 17; i < 32; i++)
      v.push_back(i);
   v.insert(0, v[31]);
   EXPECT_EQ(v[0], 31u);
   v.insert(5, v[10]); // source lies after the insertion point and moves up one place
   EXPECT_EQ(v[5], v[11]);
}

TEST(Vector, CopyAndMove)
{
   Vector<int> a;
   for (int i = 0; i < 20; i++)
      a.push_back(i);
   Vector<int> b(a);
   EXPECT_EQ(b.size(), 20u);
   EXPECT_EQ(b.capacity(), 32u);
   EXPECT_NE(b.address(), a.address());
   EXPECT_EQ(b[19], 19);
   const Vector<int>& itself = b;
   b = itself;
   EXPECT_EQ(b[19], 19);
   Vector<int> c(std::move(b));
   EXPECT_EQ(c.size(), 20u);
   EXPECT_EQ(b.size(), 0u);
   EXPECT_TRUE(c.contains(13));
   EXPECT_TRUE(c.remove(13));
   EXPECT_EQ(c.find_next(13), -1);
   EXPECT_EQ(c.find_next(14), 13);
}

namespace
{
   // Owns heap memory through a pointer: relocatable (its bytes may move) but not trivially
   // copyable. A default one holds three values.
   struct Owner
   {
      Vector<int> values;
      Owner()
      {
         for (int i = 0; i < 3; i++)
            values.push_back(i);
      }
      explicit Owner(int tag) { values.push_back(tag); }
   };
}
DECLARE_RELOCATABLE(Owner);

TEST(Vector, RelocatableOwnersAreConstructedAndDestroyed)
{
   // Sanitizer builds report leaks or double frees if elements are not managed.
   Vector<Owner> v;
   for (int i = 0; i < 40; i++)
      v.push_back(Owner(i));
   v.erase(3);      // 0 1 2 4 ... 39
   v.erase_fast(0); // 39 1 2 4 ... 38
   v.insert(1);     // 39 (default) 1 2 4 ...
   EXPECT_EQ(v[1].values.size(), 3u);
   EXPECT_EQ(v[0].values[0], 39);
   v.setSize(50);
   EXPECT_EQ(v[49].values.size(), 3u);
   Vector<Owner> copy = v;
   v.resize(5);
   EXPECT_EQ(copy.size(), 50u);
   EXPECT_EQ(copy[3].values[0], 2);
   EXPECT_NE(copy[3].values.address(), v[3].values.address());
}

TEST(Vector, AppendingAMillionElementsMovesTheStorageFewTimes)
{
   // Every way of appending one element at a time: the storage grows by a share of itself, so a
   // million appends reallocate a few dozen times (growing by one block of 16 took 62,500).
   struct Way
   {
      const char* name;
      void (*append)(Vector<U32>&, U32);
   };
   const Way ways[] = {
      {"push_back", [](Vector<U32>& v, U32 value) { v.push_back(value); }},
      {"insert at the end", [](Vector<U32>& v, U32 value) { v.insert(v.size(), value); }},
      {"increment", [](Vector<U32>& v, U32 value) { v.increment_back() = value; }},
      {"setSize", [](Vector<U32>& v, U32 value) { v.setSize(v.size() + 1); v.last() = value; }},
   };
   constexpr U32 Count = 1000000;
   for (const Way& way : ways)
   {
      Vector<U32> v;
      U32 reallocations = 0;
      U32 capacity = v.capacity();
      for (U32 i = 0; i < Count; i++)
      {
         way.append(v, i);
         if (v.capacity() != capacity)
         {
            reallocations++;
            capacity = v.capacity();
            ASSERT_EQ(capacity % 16, 0u) << way.name;
         }
      }
      EXPECT_LE(reallocations, 40u) << way.name;
      ASSERT_EQ(v.size(), Count) << way.name;
      // Over-allocation stays within half of what is held.
      EXPECT_LE(v.capacity(), Count + Count / 2 + 16) << way.name;
      bool intact = true;
      for (U32 i = 0; i < Count; i++)
         intact = intact && v[i] == i;
      EXPECT_TRUE(intact) << way.name;
   }
}
