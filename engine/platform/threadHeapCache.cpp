#include "platform/threadHeapCache.h"

#include "host/thread.h"
#include "platform/memoryManager.h"
#include "platform/platformAssert.h"
#include "platform/profiler.h"

#include <atomic>

namespace
{
   constexpr U32 Granule = MemoryManager::Granule;
   constexpr U32 Classes = ThreadHeapCache::MaxCachedSize / Granule; ///< class i: payloads of (i + 1) * 16
   constexpr U32 NoBreak = 0xFFFFFFFFu;

   /// How many blocks of a class a thread keeps: about 32 KB of payload, at least 16 blocks and at
   /// most 1,024, so that a batch of a few hundred live blocks per size is served without a lock.
   constexpr U32 capacityOf(U32 cls)
   {
      const U32 blocks = 32768 / ((cls + 1) * Granule);
      return blocks < 16 ? 16 : (blocks > 1024 ? 1024 : blocks);
   }
   /// How many freed blocks of a class a thread holds before it gives some back: about 512 KB of
   /// payload, at most 16,384 blocks. A script that builds a tree of thousands of objects, cuts
   /// it down and builds the next one frees a whole tree's blocks at once; held, they serve the
   /// next tree without passing through the manager's lock, sort and merges twice.
   constexpr U32 holdLimitOf(U32 cls)
   {
      const U32 blocks = 524288 / ((cls + 1) * Granule);
      return blocks < capacityOf(cls) ? capacityOf(cls) : (blocks > 16384 ? 16384 : blocks);
   }
   /// A refill takes a quarter of the capacity; an overflow gives back half of what is held.
   constexpr U32 refillOf(U32 cls) { return capacityOf(cls) / 4; }
   constexpr U32 releaseOf(U32 cls) { return holdLimitOf(cls) / 2; }
   constexpr U32 MaxBatch = capacityOf(0) / 2;

   enum class CacheState : U8
   {
      Unused, ///< the thread has not allocated yet
      Live,
      Ended,  ///< the thread is ending: its blocks went back, later calls go to the manager
   };

   /// One thread's cache. Trivially constructed and destroyed, so that reaching it costs no more
   /// than a thread-local address; its end is registered separately (CacheReaper).
   struct Cache
   {
      void* heads[Classes];  ///< singly linked through each free block's first word
      U32 counts[Classes];
      /// Allocations handed out by this thread: written by its own thread only, read by any.
      std::atomic<U32> handedOut;
      U32 threadId;
      CacheState state;
      Cache* nextLive;
      Cache* prevLive;
   };
   constinit thread_local Cache tCache{};

   // The list of live caches, for the allocation count. Taken only when a thread starts or ends
   // and when the count is asked for, never per allocation.
   std::atomic<bool> gRegistryBusy{false};
   Cache* gLiveCaches = nullptr;
   std::atomic<U32> gEndedHandedOut{0}; ///< allocations of caches whose threads have ended
   std::atomic<U32> gBreakAlloc{NoBreak};

   class RegistryLock
   {
   public:
      RegistryLock()
      {
         while (gRegistryBusy.exchange(true, std::memory_order_acquire))
            while (gRegistryBusy.load(std::memory_order_relaxed))
               ;
      }
      ~RegistryLock() { gRegistryBusy.store(false, std::memory_order_release); }
   };

   inline void** link(void* block) { return static_cast<void**>(block); }

   void flush(Cache& cache)
   {
      void* batch[MaxBatch];
      for (U32 cls = 0; cls < Classes; cls++)
      {
         while (cache.heads[cls])
         {
            U32 n = 0;
            while (n < MaxBatch && cache.heads[cls])
            {
               batch[n++] = cache.heads[cls];
               cache.heads[cls] = *link(cache.heads[cls]);
            }
            MemoryManager::global().freeBatch(batch, n);
         }
         cache.counts[cls] = 0;
      }
   }

   void endCache()
   {
      Cache& cache = tCache;
      if (cache.state != CacheState::Live)
         return;
      flush(cache);
      RegistryLock hold;
      gEndedHandedOut.fetch_add(cache.handedOut.load(std::memory_order_relaxed), std::memory_order_relaxed);
      if (cache.prevLive)
         cache.prevLive->nextLive = cache.nextLive;
      else
         gLiveCaches = cache.nextLive;
      if (cache.nextLive)
         cache.nextLive->prevLive = cache.prevLive;
      cache.state = CacheState::Ended;
   }

   /// Gives the thread's cache back when the thread ends. Only its destructor matters: declaring
   /// it registers that with the thread's exit.
   struct CacheReaper
   {
      ~CacheReaper() { endCache(); }
   };

   /// The thread's cache, started on first use; null once the thread is ending.
   [[gnu::noinline]] Cache* startCache()
   {
      Cache& cache = tCache;
      if (cache.state == CacheState::Ended)
         return nullptr;
      static thread_local CacheReaper reaper;
      (void)reaper;
      cache.threadId = Host::currentThreadId();
      RegistryLock hold;
      cache.nextLive = gLiveCaches;
      cache.prevLive = nullptr;
      if (gLiveCaches)
         gLiveCaches->prevLive = &cache;
      gLiveCaches = &cache;
      cache.state = CacheState::Live;
      return &cache;
   }

   inline void countHandout(Cache* cache)
   {
      // Only this thread writes its counter: a plain increment, no locked instruction.
      cache->handedOut.store(cache->handedOut.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
   }

   [[gnu::noinline]] void checkBreak()
   {
      // A chosen allocation number to stop at while debugging.
      if (ThreadHeapCache::allocationCount() == gBreakAlloc.load(std::memory_order_relaxed))
         Platform::debugBreak();
   }

   [[gnu::noinline]] void* refill(Cache& cache, U32 cls, bool isArray)
   {
      void* batch[MaxBatch];
      const U32 n = refillOf(cls);
      MemoryManager::global().allocBatch((cls + 1) * Granule, isArray, batch, n);
      // The first block is handed out; the rest wait in the list.
      for (U32 i = n - 1; i >= 1; i--)
      {
         *link(batch[i]) = cache.heads[cls];
         cache.heads[cls] = batch[i];
      }
      cache.counts[cls] += n - 1;
      return batch[0];
   }

   [[gnu::noinline]] void releaseOverflowBatch(Cache& cache, U32 cls)
   {
      void* batch[MaxBatch];
      for (U32 left = releaseOf(cls); left;)
      {
         const U32 n = left < MaxBatch ? left : MaxBatch;
         for (U32 i = 0; i < n; i++)
         {
            batch[i] = cache.heads[cls];
            cache.heads[cls] = *link(batch[i]);
         }
         cache.counts[cls] -= n;
         left -= n;
         MemoryManager::global().freeBatch(batch, n);
      }
   }

   /// Whether a profiler block around this allocation or free would record anything; when not,
   /// the block is left out, as it would change nothing.
   inline bool profiled(const Cache& cache)
   {
      Profiler* profiler = gProfiler;
      return profiler && !profiler->blocksAreIdleOn(cache.threadId);
   }

   inline Cache* liveCache()
   {
      Cache* cache = &tCache;
      if (cache->state != CacheState::Live) [[unlikely]]
         cache = startCache();
      return cache;
   }
}

void* ThreadHeapCache::alloc(std::size_t size, bool isArray)
{
   Cache* cache = liveCache();
   void* block;
   if (size > MaxCachedSize || !cache)
   {
      // The manager counts this one itself.
      block = MemoryManager::global().alloc(size, isArray);
   }
   else
   {
      const bool profile = profiled(*cache);
      if (profile) [[unlikely]]
         ProfilerSites::start(&MemoryManager::allocProfilerRoot());
      const U32 cls = U32(size - 1) / Granule;
      block = cache->heads[cls];
      if (block)
      {
         cache->heads[cls] = *link(block);
         cache->counts[cls]--;
         MemoryManager::setAllocatedFlags(block, isArray);
      }
      else
         block = refill(*cache, cls, isArray);
      if (profile) [[unlikely]]
         ProfilerSites::end();
      countHandout(cache);
   }
   if (gBreakAlloc.load(std::memory_order_relaxed) != NoBreak) [[unlikely]]
      checkBreak();
   return block;
}

void ThreadHeapCache::free(void* ptr)
{
   const U32 size = MemoryManager::payloadSize(ptr);
   Cache* cache = liveCache();
   if (size > MaxCachedSize || !cache)
   {
      MemoryManager::global().free(ptr);
      return;
   }
   const bool profile = profiled(*cache);
   if (profile) [[unlikely]]
      ProfilerSites::start(&MemoryManager::freeProfilerRoot());
   // A block may be larger than its request (the manager hands out a remainder too small to split
   // off); it is filed under its real size, so whoever takes it gets at least that much.
   const U32 cls = size / Granule - 1;
   *link(ptr) = cache->heads[cls];
   cache->heads[cls] = ptr;
   if (++cache->counts[cls] > holdLimitOf(cls)) [[unlikely]]
      releaseOverflowBatch(*cache, cls);
   if (profile) [[unlikely]]
      ProfilerSites::end();
}

void ThreadHeapCache::flushCurrentThread()
{
   Cache& cache = tCache;
   if (cache.state == CacheState::Live)
      flush(cache);
}

U32 ThreadHeapCache::allocationCount()
{
   U32 total = MemoryManager::global().getAllocationCount() + gEndedHandedOut.load(std::memory_order_relaxed);
   RegistryLock hold;
   for (Cache* cache = gLiveCaches; cache; cache = cache->nextLive)
      total += cache->handedOut.load(std::memory_order_relaxed);
   return total;
}

void ThreadHeapCache::setBreakAlloc(U32 allocationNumber)
{
   gBreakAlloc.store(allocationNumber, std::memory_order_relaxed);
}

U32 ThreadHeapCache::cachedBlocksOfCurrentThread()
{
   const Cache& cache = tCache;
   U32 total = 0;
   for (U32 cls = 0; cls < Classes; cls++)
      total += cache.counts[cls];
   return total;
}
