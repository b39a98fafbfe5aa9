#include "platform/memoryManager.h"
#include "platform/platformMemory.h"
#include "platform/platformThread.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
   constexpr U32 Header = MemoryManager::BlockHeaderSize;

   // A manager of its own, so that the layout starts from a known empty state.
   class MemoryManagerTest : public testing::Test
   {
   protected:
      MemoryManager mm;

      void expectValid()
      {
         const char* error = mm.validate();
         EXPECT_EQ(error, nullptr) << error;
      }
      U8* alloc(std::size_t size) { return static_cast<U8*>(mm.alloc(size, false)); }
   };
}

TEST_F(MemoryManagerTest, RequestsRoundToSixteenOnOnePage)
{
   struct Case
   {
      std::size_t request;
      U32 payload;
   };
   const Case cases[] = {{1, 16}, {15, 16}, {16, 16}, {17, 32}, {100, 112}, {4096, 4096}};
   for (const Case& c : cases)
   {
      void* p = mm.alloc(c.request, false);
      EXPECT_EQ(MemoryManager::payloadSize(p), c.payload) << c.request;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
   }
   EXPECT_EQ(mm.alloc(0, false), nullptr);
   const MemoryManager::Stats s = mm.stats();
   EXPECT_EQ(s.pages, 1u);
   EXPECT_EQ(s.pageBytes, U64(MemoryManager::MinPageSize));
   expectValid();
}

// Fresh page memory is touched block by block as objects are made; on large pages that faults a
// few times per page instead of thousands. Where the system offers large pages only on request,
// the page's memory must have asked for them.
TEST_F(MemoryManagerTest, PagesAskForLargePages)
{
   std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
   std::string modes;
   std::getline(mode, modes);
   if (modes.find("[madvise]") == std::string::npos)
      GTEST_SKIP() << "large pages are not given on request here: " << modes;

   // Well inside the page, past its first large-page boundary.
   const auto inside = reinterpret_cast<std::uintptr_t>(alloc(16)) + (4u << 20);
   std::ifstream maps("/proc/self/smaps");
   std::string line;
   bool inRange = false;
   std::string eligible;
   while (std::getline(maps, line))
   {
      std::uintptr_t from = 0, to = 0;
      char dash = 0;
      std::istringstream range(line);
      if (range >> std::hex >> from >> dash >> to && dash == '-')
         inRange = from <= inside && inside < to;
      else if (inRange && line.rfind("THPeligible:", 0) == 0)
         eligible = line;
   }
   EXPECT_NE(eligible.find('1'), std::string::npos) << eligible;
}

TEST_F(MemoryManagerTest, OversizeRequestGetsAPageOfItsOwn)
{
   alloc(16);
   const std::size_t big = MemoryManager::MinPageSize; // more than the page minus a header
   void* p = alloc(big + 5);
   EXPECT_EQ(MemoryManager::payloadSize(p), big + 16);
   const MemoryManager::Stats s = mm.stats();
   EXPECT_EQ(s.pages, 2u);
   EXPECT_EQ(s.pageBytes, U64(MemoryManager::MinPageSize) + big + 16 + Header);
   expectValid();
}

TEST_F(MemoryManagerTest, SplitsOnlyWhenTheRestCanHoldABlock)
{
   // A free block of `freeSize` between two allocated guards, then one request from it.
   struct Case
   {
      U32 freeSize;
      std::size_t request;
      U32 expectedPayload;
   };
   const Case cases[] = {
      {64, 48, 64},                   // rest 16 cannot hold a header and a granule: the whole block goes
      {64 + Header, 64, 64 + Header}, // rest of a header alone: still too small
      {64 + Header, 48, 48},          // rest of a header and a granule: a 16-byte free block is split off
      {64, 16, 16},                   // rest 48: split
      {96, 48, 48},                   // rest 48: split
   };
   for (const Case& c : cases)
   {
      MemoryManager local;
      local.alloc(16, false);
      void* hole = local.alloc(c.freeSize, false);
      local.alloc(16, false);
      local.free(hole);
      void* p = local.alloc(c.request, false);
      EXPECT_EQ(p, hole) << "best fit takes the hole";
      EXPECT_EQ(MemoryManager::payloadSize(p), c.expectedPayload) << c.freeSize << " " << c.request;
      EXPECT_EQ(local.validate(), nullptr);
   }
}

TEST_F(MemoryManagerTest, BestFitTakesTheSmallestBlockThatFits)
{
   U8* holes[3];
   const U32 sizes[] = {128, 32, 64};
   for (int i = 0; i < 3; i++)
   {
      holes[i] = alloc(sizes[i]);
      alloc(16); // guard
   }
   for (U8* h : holes)
      mm.free(h);
   EXPECT_EQ(alloc(40), holes[2]);
   EXPECT_EQ(alloc(20), holes[1]);
   EXPECT_EQ(alloc(100), holes[0]);
   expectValid();
}

TEST_F(MemoryManagerTest, AdjacentFreesMergeInAnyOrder)
{
   const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
   for (const auto& order : orders)
   {
      MemoryManager local;
      local.alloc(16, false);
      void* blocks[3] = {local.alloc(32, false), local.alloc(48, false), local.alloc(64, false)};
      local.alloc(16, false);
      const U32 before = local.stats().freeBlocks;
      for (int i : order)
      {
         local.free(blocks[i]);
         ASSERT_EQ(local.validate(), nullptr);
      }
      EXPECT_EQ(local.stats().freeBlocks, before + 1);
      // The merged block is exactly the three payloads plus the two headers between them.
      void* whole = local.alloc(32 + 48 + 64 + 2 * Header, false);
      EXPECT_EQ(whole, blocks[0]);
      EXPECT_EQ(MemoryManager::payloadSize(whole), 32 + 48 + 64 + 2 * Header);
   }
}

TEST_F(MemoryManagerTest, ThePagesLastBlockSplitsAndMergesAtThePagesEnd)
{
   // A block knows its page's end only by its mark: splitting the last block moves the mark to
   // the rest, merging into it takes the mark over, and the walks must stop exactly there.
   const U32 space = MemoryManager::MinPageSize;
   U8* first = alloc(64);
   U8* last = alloc(space - 64 - 2 * Header);
   EXPECT_EQ(last + MemoryManager::payloadSize(last), first - Header + space) << "the two fill the page";
   EXPECT_EQ(mm.stats().freeBlocks, 0u);
   expectValid();

   EXPECT_EQ(mm.realloc(last, 1024), last) << "shrinks in place, a free rest at the page's end";
   EXPECT_EQ(mm.stats().freeBlocks, 1u);
   expectValid();
   mm.free(first);
   EXPECT_EQ(mm.stats().freeBlocks, 2u);
   expectValid();
   mm.free(last);
   const MemoryManager::Stats s = mm.stats();
   EXPECT_EQ(s.freeBlocks, 1u);
   EXPECT_EQ(s.freeBytes, U64(space - Header)) << "one free block spans the page again";
   expectValid();
   EXPECT_EQ(alloc(space - Header), first) << "the whole page in one request";
   EXPECT_EQ(mm.stats().pages, 1u);
   expectValid();
}

TEST_F(MemoryManagerTest, EqualSizesAreReusedOldestFirst)
{
   U8* a = alloc(64);
   alloc(16);
   U8* b = alloc(64);
   alloc(16);
   U8* c = alloc(64);
   alloc(16);
   mm.free(b);
   mm.free(c);
   mm.free(a);
   EXPECT_EQ(alloc(64), b);
   EXPECT_EQ(alloc(64), c);
   EXPECT_EQ(alloc(64), a);
   expectValid();
}

TEST_F(MemoryManagerTest, ReallocInPlaceAndMoving)
{
   U8* p = alloc(40); // 48
   std::memset(p, 0x5a, 40);
   EXPECT_EQ(mm.realloc(p, 33), p) << "same rounded size";
   EXPECT_EQ(mm.realloc(p, 200), p) << "grows into the free rest of the page";
   EXPECT_EQ(MemoryManager::payloadSize(p), 208u);
   EXPECT_EQ(mm.realloc(p, 20), p) << "shrinks in place";
   EXPECT_EQ(MemoryManager::payloadSize(p), 32u);
   expectValid();

   U8* fence = alloc(16); // next neighbour now allocated
   (void)fence;
   U8* moved = static_cast<U8*>(mm.realloc(p, 500));
   EXPECT_NE(moved, p);
   EXPECT_EQ(MemoryManager::blockFlags(moved), U32(MemoryManager::FlagAllocated | MemoryManager::FlagMovedByRealloc));
   for (int i = 0; i < 32; i++)
      ASSERT_EQ(moved[i], 0x5a);
   EXPECT_EQ(mm.realloc(moved, 0), nullptr);
   void* fresh = mm.realloc(nullptr, 10);
   EXPECT_EQ(MemoryManager::blockFlags(fresh), U32(MemoryManager::FlagAllocated));
   EXPECT_EQ(MemoryManager::blockFlags(mm.alloc(1, true)), U32(MemoryManager::FlagArray));
   expectValid();
}

TEST_F(MemoryManagerTest, RandomSequenceMatchesShadowModel)
{
   // Every live block is filled with a byte derived from its id; after each step the manager's
   // structure is checked and, every so often, every live block's bytes.
   struct Live
   {
      U8* ptr;
      std::size_t size;
      U8 fill;
   };
   std::vector<Live> live;
   std::mt19937 rng(1234);
   auto randomSize = [&]() -> std::size_t {
      const U32 r = rng() % 100;
      if (r < 70)
         return 1 + rng() % 256;
      if (r < 99)
         return 1 + rng() % 8192;
      return 1 + rng() % (MemoryManager::MinPageSize + 4096); // sometimes a page of its own
   };
   auto checkContents = [&](const Live& l) {
      const std::size_t n = std::min<std::size_t>(l.size, 64);
      for (std::size_t i = 0; i < n; i++)
         if (l.ptr[i] != l.fill || l.ptr[l.size - 1 - i] != l.fill)
            return false;
      return true;
   };
   auto fillBlock = [](Live& l) {
      std::memset(l.ptr, l.fill, std::min<std::size_t>(l.size, 64));
      if (l.size > 64)
         std::memset(l.ptr + l.size - 64, l.fill, 64);
   };

   for (int step = 0; step < 20000; step++)
   {
      const U32 op = rng() % 10;
      if (op < 5 || live.empty())
      {
         Live l{nullptr, randomSize(), U8(step)};
         l.ptr = alloc(l.size);
         ASSERT_GE(MemoryManager::payloadSize(l.ptr), l.size);
         ASSERT_LT(MemoryManager::payloadSize(l.ptr), l.size + 16 + Header + 16);
         fillBlock(l);
         live.push_back(l);
      }
      else if (op < 8)
      {
         const std::size_t i = rng() % live.size();
         ASSERT_TRUE(checkContents(live[i])) << "step " << step;
         mm.free(live[i].ptr);
         live[i] = live.back();
         live.pop_back();
      }
      else
      {
         Live& l = live[rng() % live.size()];
         ASSERT_TRUE(checkContents(l)) << "step " << step;
         const std::size_t newSize = randomSize();
         l.ptr = static_cast<U8*>(mm.realloc(l.ptr, newSize));
         // The kept prefix survives; re-fill the whole block with the new size.
         const std::size_t kept = std::min<std::size_t>({l.size, newSize, 64});
         for (std::size_t k = 0; k < kept; k++)
            ASSERT_EQ(l.ptr[k], l.fill) << "step " << step;
         l.size = newSize;
         fillBlock(l);
      }
      const char* error = mm.validate();
      ASSERT_EQ(error, nullptr) << "step " << step << ": " << error;
   }
   for (const Live& l : live)
      ASSERT_TRUE(checkContents(l));
   const MemoryManager::Stats s = mm.stats();
   EXPECT_EQ(s.usedBlocks, live.size());
   for (const Live& l : live)
      mm.free(l.ptr);
   expectValid();
   // Everything merged back: one free block per page.
   EXPECT_EQ(mm.stats().freeBlocks, mm.stats().pages);
}

// The per-thread caches take and give back blocks in batches: a batch fills holes of its size
// first, cuts the rest one after another from one free block, and a batch given back in any order
// merges as single frees would.
TEST_F(MemoryManagerTest, BatchesFillHolesThenCutRunsAndMergeBackInAnyOrder)
{
   U8* before = alloc(48);
   U8* hole = alloc(48);
   U8* after = alloc(48);
   mm.free(hole);
   void* batch[6];
   mm.allocBatch(40, false, batch, 6);
   expectValid();
   EXPECT_EQ(batch[0], hole);
   for (U32 i = 0; i < 6; i++)
      EXPECT_EQ(MemoryManager::payloadSize(batch[i]), 48u);
   for (U32 i = 2; i < 6; i++)
      EXPECT_EQ(static_cast<U8*>(batch[i]), static_cast<U8*>(batch[i - 1]) + 48 + Header) << i;
   mm.free(before);
   mm.free(after);
   mm.freeBatch(batch, 6);
   expectValid();
   EXPECT_EQ(mm.stats().freeBlocks, 1u);

   // Random batches of random sizes and orders among single requests, the contents of every live
   // block checked, the structure after every step.
   struct Live
   {
      U8* ptr;
      U32 size;
      U8 fill;
   };
   std::vector<Live> live;
   std::mt19937 rng(99);
   auto keep = [&](void* ptr, U32 size, U8 fill) {
      std::memset(ptr, fill, size);
      live.push_back({static_cast<U8*>(ptr), size, fill});
   };
   for (int step = 0; step < 3000; step++)
   {
      const U32 op = rng() % 4;
      if (op == 0)
      {
         void* taken[64];
         const U32 count = 1 + rng() % 64;
         const U32 size = 1 + rng() % 512;
         mm.allocBatch(size, step % 2 != 0, taken, count);
         for (U32 i = 0; i < count; i++)
         {
            ASSERT_GE(MemoryManager::payloadSize(taken[i]), size);
            keep(taken[i], size, U8(step + i));
         }
      }
      else if (op == 1)
      {
         U8* single = alloc(1 + rng() % 2048);
         keep(single, MemoryManager::payloadSize(single), U8(step));
      }
      else if (!live.empty())
      {
         std::shuffle(live.begin(), live.end(), rng);
         const U32 count = std::min<U32>(U32(live.size()), 1 + rng() % 80);
         void* given[80];
         for (U32 i = 0; i < count; i++)
         {
            const Live& l = live[live.size() - 1 - i];
            ASSERT_TRUE(std::all_of(l.ptr, l.ptr + l.size, [&](U8 b) { return b == l.fill; })) << "step " << step;
            given[i] = l.ptr;
         }
         live.resize(live.size() - count);
         if (op == 2)
            mm.freeBatch(given, count);
         else
            for (U32 i = 0; i < count; i++)
               mm.free(given[i]);
      }
      const char* error = mm.validate();
      ASSERT_EQ(error, nullptr) << "step " << step << ": " << error;
   }
   std::vector<void*> rest;
   for (const Live& l : live)
      rest.push_back(l.ptr);
   mm.freeBatch(rest.data(), U32(rest.size()));
   expectValid();
   EXPECT_EQ(mm.stats().usedBlocks, 0u);
   EXPECT_EQ(mm.stats().freeBlocks, mm.stats().pages);
}

TEST_F(MemoryManagerTest, TwoThreadsShareOneManager)
{
   struct Worker
   {
      MemoryManager* mm;
      U32 seed;
      bool ok = true;
      static void run(void* arg)
      {
         auto* w = static_cast<Worker*>(arg);
         std::mt19937 rng(w->seed);
         struct Block
         {
            U8* ptr;
            std::size_t size;
            U8 fill;
         };
         std::vector<Block> mine;
         for (int i = 0; i < 40000; i++)
         {
            if (mine.size() < 200 && (rng() % 3 != 0 || mine.empty()))
            {
               const std::size_t size = 1 + rng() % 512;
               U8* p = static_cast<U8*>(w->mm->alloc(size, false));
               const U8 fill = U8(rng());
               std::memset(p, fill, size);
               mine.push_back({p, size, fill});
            }
            else
            {
               const std::size_t k = rng() % mine.size();
               auto [p, size, fill] = mine[k];
               if (p[0] != fill || p[size - 1] != fill)
                  w->ok = false;
               if (rng() % 2)
               {
                  const std::size_t newSize = 1 + rng() % 1024;
                  p = static_cast<U8*>(w->mm->realloc(p, newSize));
                  if (p[0] != fill)
                     w->ok = false;
                  std::memset(p, fill, newSize);
                  mine[k] = {p, newSize, fill};
               }
               else
               {
                  w->mm->free(p);
                  mine[k] = mine.back();
                  mine.pop_back();
               }
            }
         }
         for (const Block& b : mine)
            w->mm->free(b.ptr);
      }
   };
   Worker a{&mm, 1}, b{&mm, 2};
   {
      Thread ta(&Worker::run, &a), tb(&Worker::run, &b);
   }
   EXPECT_TRUE(a.ok);
   EXPECT_TRUE(b.ok);
   expectValid();
   EXPECT_EQ(mm.stats().usedBlocks, 0u);
}

TEST_F(MemoryManagerTest, FreeStatisticsBySizeClass)
{
   std::vector<std::string> lines;
   static std::vector<std::string>* sink;
   sink = &lines;
   auto print = [](const char* line) { sink->push_back(line); };

   alloc(16);
   mm.dumpFreeStatistics(print);
   // The page's single free block lies above the largest printed class.
   ASSERT_EQ(lines.size(), 1u);
   EXPECT_EQ(lines[0], "Total free blocks: 0  Max Depth: 0  Min Depth: 1000  Average Depth: 0");

   U8* small[2] = {alloc(16), nullptr};
   alloc(16);
   small[1] = alloc(16);
   alloc(16);
   U8* mid = alloc(100);
   alloc(16);
   mm.free(small[0]);
   mm.free(small[1]);
   mm.free(mid);
   lines.clear();
   mm.dumpFreeStatistics(print);
   ASSERT_EQ(lines.size(), 3u);
   EXPECT_EQ(lines[0].rfind("Size: 16 - Free blocks: 2  Max Depth: ", 0), 0u) << lines[0];
   EXPECT_EQ(lines[1].rfind("Size: 128 - Free blocks: 1  Max Depth: ", 0), 0u) << lines[1];
   EXPECT_EQ(lines[2].rfind("Total free blocks: 3  Max Depth: ", 0), 0u) << lines[2];
}

TEST(Memory, FreeMemoryDumpFromScript)
{
   startConsoleForTests();
   ConsoleCapture capture;
   Con::evaluate("FreeMemoryDump();");
   ASSERT_FALSE(capture.lines().empty());
   const std::string& total = capture.lines().back().text;
   EXPECT_EQ(total.rfind("Total free blocks: ", 0), 0u) << total;
   for (const ConsoleCapture::Line& line : capture.lines())
      EXPECT_EQ(line.text.find("nan"), std::string::npos) << line.text;
}

TEST(Memory, ZeroSizeNewGivesUniqueBlocks)
{
   void* a = ::operator new(0);
   void* b = ::operator new(0);
   EXPECT_NE(a, nullptr);
   EXPECT_NE(a, b);
   ::operator delete(a);
   ::operator delete(b);
   EXPECT_EQ(Memory::alloc(0), nullptr);
   EXPECT_EQ(Memory::realloc(nullptr, 0), nullptr);
}

TEST(Memory, OverAlignedNewHonoursAlignment)
{
   struct alignas(64) Line
   {
      U8 bytes[64];
   };
   Line* lines[5];
   for (Line*& l : lines)
   {
      l = new Line;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(l) % 64, 0u);
   }
   for (Line* l : lines)
      delete l;
   Line* array = new Line[3];
   EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % 64, 0u);
   delete[] array;
}

// The sanitizer builds keep their runtime's own global new.
#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
TEST(Memory, GlobalNewGoesThroughTheManager)
{
   int* one = new int(3);
   int* many = new int[4];
   EXPECT_EQ(MemoryManager::blockFlags(one), U32(MemoryManager::FlagAllocated));
   EXPECT_EQ(MemoryManager::blockFlags(many), U32(MemoryManager::FlagArray));
   delete one;
   delete[] many;
   EXPECT_EQ(MemoryManager::global().validate(), nullptr);
}

TEST(Memory, RequestsThatWouldWrapAreOutOfMemory)
{
   // Rounding such a size up would wrap to a tiny block; the manager ends the process instead.
   EXPECT_EXIT(Memory::alloc(~std::size_t(0) - 3), testing::ExitedWithCode(255), "Error allocating memory");
   EXPECT_EXIT(Memory::realloc(Memory::alloc(16), ~std::size_t(0)), testing::ExitedWithCode(255),
               "Error allocating memory");
}
#endif
