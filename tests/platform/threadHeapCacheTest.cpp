// The per-thread caches in front of the global heap: blocks that change threads, counts that see
// every allocation, and caches that go back to the manager when their thread ends. The stress case
// is also run under ThreadSanitizer in a build of its own (scripts/test.sh).
#include "platform/memoryManager.h"
#include "platform/platformMemory.h"
#include "platform/platformThread.h"
#include "platform/threadHeapCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace
{
   /// A block with its size and the byte it was filled with, so that whoever frees it can tell
   /// whether anybody else wrote into it meanwhile.
   struct Parcel
   {
      U8* ptr;
      U32 size;
      U8 fill;
   };

   /// A queue by which one thread hands blocks to the next.
   struct Mailbox
   {
      std::mutex lock;
      std::vector<Parcel> parcels;
      void put(const Parcel& p)
      {
         std::lock_guard<std::mutex> hold(lock);
         parcels.push_back(p);
      }
      bool take(Parcel* p)
      {
         std::lock_guard<std::mutex> hold(lock);
         if (parcels.empty())
            return false;
         *p = parcels.back();
         parcels.pop_back();
         return true;
      }
   };

   bool intact(const Parcel& p)
   {
      for (U32 i = 0; i < p.size; i++)
         if (p.ptr[i] != p.fill)
            return false;
      return true;
   }
}

TEST(ThreadHeapCache, FourThreadsPassBlocksBetweenThemselves)
{
   constexpr int Threads = 4;
   constexpr int Steps = 30000;
   struct Worker
   {
      int index;
      Mailbox* boxes;
      std::atomic<int>* finished;
      int damaged = 0;
      static void run(void* arg)
      {
         auto* w = static_cast<Worker*>(arg);
         std::mt19937 rng(U32(w->index) + 11);
         std::vector<Parcel> mine;
         mine.reserve(256);
         auto check = [w](const Parcel& p) {
            if (!intact(p))
               w->damaged++;
         };
         for (int i = 0; i < Steps; i++)
         {
            const U32 action = rng() % 8;
            if (action < 4 || mine.empty())
            {
               // Mostly small blocks (served by the caches), some past the cached sizes.
               const U32 size = rng() % 16 ? 1 + rng() % ThreadHeapCache::MaxCachedSize : 1 + rng() % 4096;
               Parcel p{static_cast<U8*>(Memory::alloc(size, rng() % 2)), size, U8(rng())};
               std::memset(p.ptr, p.fill, size);
               mine.push_back(p);
               if (mine.size() > 200)
               {
                  check(mine.front());
                  Memory::free(mine.front().ptr);
                  mine.erase(mine.begin());
               }
            }
            else if (action < 6)
            {
               // Handed to the next thread, which frees it.
               const std::size_t k = rng() % mine.size();
               w->boxes[(w->index + 1) % Threads].put(mine[k]);
               mine[k] = mine.back();
               mine.pop_back();
            }
            else if (action == 6)
            {
               Parcel p;
               while (w->boxes[w->index].take(&p))
               {
                  check(p);
                  Memory::free(p.ptr);
               }
            }
            else
            {
               const std::size_t k = rng() % mine.size();
               check(mine[k]);
               const U32 size = 1 + rng() % 1024;
               mine[k].ptr = static_cast<U8*>(Memory::realloc(mine[k].ptr, size));
               const U32 kept = std::min(size, mine[k].size);
               for (U32 b = 0; b < kept; b++)
                  if (mine[k].ptr[b] != mine[k].fill)
                     w->damaged++;
               mine[k].size = size;
               std::memset(mine[k].ptr, mine[k].fill, size);
            }
         }
         for (const Parcel& p : mine)
         {
            check(p);
            Memory::free(p.ptr);
         }
         mine.clear();
         // Parcels still on their way to this thread are freed once every thread has stopped
         // sending.
         w->finished->fetch_add(1);
         while (w->finished->load() < Threads)
         {
            Parcel p;
            while (w->boxes[w->index].take(&p))
            {
               check(p);
               Memory::free(p.ptr);
            }
         }
         Parcel p;
         while (w->boxes[w->index].take(&p))
         {
            check(p);
            Memory::free(p.ptr);
         }
      }
   };

   // Two rounds: the first also makes what threads make once per process; after the second, no
   // more blocks may be in use than after the first.
   U32 usedAfter[2] = {};
   for (U32 round = 0; round < 2; ++round)
   {
      Mailbox boxes[Threads];
      std::atomic<int> finished{0};
      std::vector<Worker> workers;
      for (int i = 0; i < Threads; i++)
         workers.push_back({i, boxes, &finished});
      {
         Thread a(&Worker::run, &workers[0]), b(&Worker::run, &workers[1]), c(&Worker::run, &workers[2]),
            d(&Worker::run, &workers[3]);
      }
      for (const Worker& w : workers)
         EXPECT_EQ(w.damaged, 0) << "thread " << w.index;
      workers = {};
#ifndef ZEMORA_SYSTEM_ALLOCATOR
      // Every block came back, those the ended threads still held in their caches included (this
      // thread's own cache holds what it freed of the threads' bookkeeping).
      ThreadHeapCache::flushCurrentThread();
      EXPECT_EQ(MemoryManager::global().validate(), nullptr);
      usedAfter[round] = MemoryManager::global().stats().usedBlocks;
#endif
   }
   EXPECT_EQ(usedAfter[1], usedAfter[0]);
}

#ifndef ZEMORA_SYSTEM_ALLOCATOR
TEST(ThreadHeapCache, AnEndingThreadGivesItsCacheBack)
{
   {
      // The first thread of a process leaves what threads make once (not the heap's concern).
      Thread warmUp([](void*) {}, nullptr);
   }
   ThreadHeapCache::flushCurrentThread();
   const U32 usedBefore = MemoryManager::global().stats().usedBlocks;
   struct Job
   {
      U32 cachedAtEnd = 0;
      static void run(void* arg)
      {
         void* blocks[300];
         for (U32 i = 0; i < 300; i++)
            blocks[i] = Memory::alloc(16 + 16 * (i % 8));
         for (void* b : blocks)
            Memory::free(b);
         static_cast<Job*>(arg)->cachedAtEnd = ThreadHeapCache::cachedBlocksOfCurrentThread();
      }
   } job;
   {
      Thread t(&Job::run, &job);
   }
   EXPECT_GT(job.cachedAtEnd, 0u); // the freed blocks sat in the thread's cache...
   ThreadHeapCache::flushCurrentThread();
   EXPECT_EQ(MemoryManager::global().stats().usedBlocks, usedBefore); // ...and went back with it
   EXPECT_EQ(MemoryManager::global().validate(), nullptr);
}

TEST(ThreadHeapCache, AThreadHoldsABoundedShareOfWhatItFrees)
{
   // A thread that frees a whole tree of blocks keeps them to build the next tree without the
   // manager, but never more than about 512 KB of one size: the rest goes back.
   struct Case
   {
      U32 size;
      U32 blocks;
      bool heldWhole; ///< few enough to be kept, every one
   };
   const Case cases[] = {{16, 8000, true}, {48, 4000, true}, {96, 4000, true},
                         {16, 40000, false}, {48, 30000, false}, {96, 12000, false}, {512, 3000, false}};
   for (const Case& c : cases)
   {
      std::vector<void*> blocks(c.blocks);
      ThreadHeapCache::flushCurrentThread();
      const U32 usedBefore = MemoryManager::global().stats().usedBlocks;
      for (void*& block : blocks)
         block = Memory::alloc(c.size);
      for (void* block : blocks)
         Memory::free(block);
      const U32 held = ThreadHeapCache::cachedBlocksOfCurrentThread();
      EXPECT_LE(U64(held) * c.size, 512u * 1024u + 32u * c.size) << c.size;
      // What it holds is all the manager still counts as used.
      EXPECT_LE(MemoryManager::global().stats().usedBlocks, usedBefore + held) << c.size;
      if (c.heldWhole)
      {
         EXPECT_GE(held, c.blocks) << c.size;
      }
   }
   ThreadHeapCache::flushCurrentThread();
   EXPECT_EQ(MemoryManager::global().validate(), nullptr);
}

TEST(ThreadHeapCache, ReusedBlocksTakeTheFormAndTheCountOfTheirNewRequest)
{
   ThreadHeapCache::flushCurrentThread();
   const U32 before = Memory::getAllocationCount();
   void* asArray = Memory::alloc(40, true);
   EXPECT_EQ(MemoryManager::blockFlags(asArray), U32(MemoryManager::FlagArray));
   Memory::free(asArray);
   // A request of the block's own payload size files it in the same list it went back to.
   void* single = Memory::alloc(MemoryManager::payloadSize(asArray), false);
   EXPECT_EQ(single, asArray); // the cache hands back the block it was just given
   EXPECT_EQ(MemoryManager::blockFlags(single), U32(MemoryManager::FlagAllocated));
   void* large = Memory::alloc(ThreadHeapCache::MaxCachedSize + 1);
   EXPECT_EQ(Memory::getAllocationCount(), before + 3); // cached and direct alike, refills not
   Memory::free(single);
   Memory::free(large);
}
#endif
