/*
 * These tests pin down two bump allocators by measuring the distance between the pointers they
 * return. The DataChunker tests use 64-byte blocks, so the points where a block fills up can be
 * worked out by hand. The FrameAllocator tests work on one static buffer shared by the whole
 * process, so their fixture notes the water mark before each test and puts it back afterwards.
 */
#include "core/dataChunker.h"
#include "core/frameAllocator.h"
#include "platform/platformAssert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
   // Counts in bytes and keeps the sign: the result is negative when b lies below a, as can happen
   // with two separate blocks.
   std::ptrdiff_t distance(const void* a, const void* b)
   {
      return static_cast<const U8*>(b) - static_cast<const U8*>(a);
   }
}

TEST(DataChunker, BumpsWithinABlockAndRollsOver)
{
   DataChunker chunker(64);
   U8* a = static_cast<U8*>(chunker.alloc(1));
   U8* b = static_cast<U8*>(chunker.alloc(1));
   EXPECT_EQ(distance(a, b), std::ptrdiff_t(DataChunker::Alignment));
   EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % DataChunker::Alignment, 0u);

   U8* c = static_cast<U8*>(chunker.alloc(40)); // 16 + 40 = 56 still fits
   EXPECT_EQ(distance(a, c), 16);
   U8* d = static_cast<U8*>(chunker.alloc(16)); // 56 + 16 > 64: a new block
   // The new block may lie on either side of the old one, so the check only demands that d is
   // outside the 64 bytes starting at a.
   EXPECT_TRUE(distance(a, d) < 0 || distance(a, d) >= 64);
   U8* e = static_cast<U8*>(chunker.alloc(4)); // would have fitted the old block, goes to the new one
   EXPECT_EQ(distance(d, e), 16);

   // Everything handed out is usable at once.
   std::memset(a, 1, 1);
   std::memset(c, 2, 40);
   std::memset(d, 3, 16);
   EXPECT_EQ(a[0], 1);
   EXPECT_EQ(c[39], 2);
}

TEST(DataChunker, LargeRequestGetsItsOwnBlock)
{
   DataChunker chunker(64);
   U8* small = static_cast<U8*>(chunker.alloc(8));
   U8* large = static_cast<U8*>(chunker.alloc(1000));
   std::memset(large, 0xab, 1000);
   U8* next = static_cast<U8*>(chunker.alloc(8));
   EXPECT_EQ(distance(small, next), 8) << "the current block stays in use after a large request";

   chunker.releaseAll();
   U8* fresh = static_cast<U8*>(chunker.alloc(8));
   ASSERT_NE(fresh, nullptr);
   std::memset(fresh, 0, 8);
}

class FrameAllocatorTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Only a buffer created here may be destroyed in TearDown; one that already existed belongs
      // to someone else and just gets its mark back.
      mHadBuffer = FrameAllocator::getBuffer() != nullptr;
      if (!mHadBuffer)
         FrameAllocator::init(4096);
      mMark = FrameAllocator::getWaterMark();
   }
   void TearDown() override
   {
      FrameAllocator::setWaterMark(mMark);
      if (!mHadBuffer)
         FrameAllocator::destroy();
   }
   bool mHadBuffer = false;
   U32 mMark = 0;
};

TEST_F(FrameAllocatorTest, MarksNestLikeAStack)
{
   const U32 base = FrameAllocator::getWaterMark();
   U8* first = static_cast<U8*>(FrameAllocator::alloc(1));
   U8* second = static_cast<U8*>(FrameAllocator::alloc(1));
   EXPECT_EQ(distance(first, second), std::ptrdiff_t(FrameAllocator::Alignment));
   {
      FrameAllocator::ScopedBuffer<UTF16> text(100);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(text.get()) % FrameAllocator::Alignment, 0u);
      {
         FrameAllocatorMarker inner;
         inner.alloc(500);
         EXPECT_GE(FrameAllocator::getWaterMark(), base + 16 + 200 + 500);
      }
      EXPECT_EQ(FrameAllocator::getWaterMark(), base + 16 + 200);
   }
   // With base a multiple of 8, first takes byte 0 and second byte 8, so the mark stands at 9.
   // Rounding up to 16 happens only when the next request comes, and leaving the scope takes it
   // back.
   EXPECT_EQ(FrameAllocator::getWaterMark(), base + 9);
}

TEST_F(FrameAllocatorTest, RequestPastTheEndIsFatal)
{
   // The death test runs its statement in a child process, so the mark in this process does not
   // move.
   const U32 room = FrameAllocator::getSize() - FrameAllocator::getWaterMark();
   // The assertion box's text goes to stderr (no one to click in tests) and the process ends.
   EXPECT_EXIT(
      {
         PlatformAssert::create();
         FrameAllocator::alloc(room + 1);
      },
      testing::ExitedWithCode(1), "passes the end");
   // Exactly the rest of the buffer is still fine.
   const U32 aligned = (FrameAllocator::getWaterMark() + 7) & ~7u;
   EXPECT_NE(FrameAllocator::alloc(FrameAllocator::getSize() - aligned), nullptr);
   EXPECT_EQ(FrameAllocator::getWaterMark(), FrameAllocator::getSize());
}
