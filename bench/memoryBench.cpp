// Alloc/free pairs of 16-256 byte mixes through the engine's memory manager, next to the C
// runtime's malloc in the same run. Each iteration allocates a batch and frees it in LIFO, FIFO or
// random order; the "contended" variants keep a second thread allocating meanwhile.
#include "platform/platformMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace
{
   constexpr int kBatch = 1024;

   enum class Order { Lifo, Fifo, Random };

   struct EngineHeap
   {
      // The path every new and delete of the engine takes: the thread's cache, then the manager.
      static void* alloc(std::size_t n) { return Memory::alloc(n, false); }
      static void release(void* p) { Memory::free(p); }
   };
   struct SystemHeap
   {
      static void* alloc(std::size_t n) { return std::malloc(n); }
      static void release(void* p) { std::free(p); }
   };

   /// A second thread allocating and freeing small blocks until told to stop.
   template <typename Heap>
   class Background
   {
   public:
      explicit Background(bool enabled)
      {
         if (enabled)
            mThread = std::thread([this] {
               std::mt19937 rng(7);
               void* keep[64] = {};
               while (!mStop.load(std::memory_order_relaxed))
               {
                  void*& slot = keep[rng() % 64];
                  Heap::release(slot);
                  slot = Heap::alloc(16 + rng() % 241);
               }
               for (void* p : keep)
                  Heap::release(p);
            });
      }
      ~Background()
      {
         mStop = true;
         if (mThread.joinable())
            mThread.join();
      }

   private:
      std::atomic<bool> mStop{false};
      std::thread mThread;
   };

   template <typename Heap>
   void allocFreePairs(benchmark::State& state, Order order, bool contended)
   {
      std::mt19937 rng(42);
      std::vector<std::size_t> sizes(kBatch);
      for (std::size_t& s : sizes)
         s = 16 + rng() % 241;
      std::vector<int> freeOrder(kBatch);
      for (int i = 0; i < kBatch; i++)
         freeOrder[i] = order == Order::Lifo ? kBatch - 1 - i : i;
      if (order == Order::Random)
         std::shuffle(freeOrder.begin(), freeOrder.end(), rng);
      std::vector<void*> blocks(kBatch);

      Background<Heap> background(contended);
      for (auto _ : state)
      {
         for (int i = 0; i < kBatch; i++)
            blocks[i] = Heap::alloc(sizes[i]);
         benchmark::ClobberMemory();
         for (int i : freeOrder)
            Heap::release(blocks[i]);
      }
      // Shown as seconds per pair (with an SI prefix: "n" is nanoseconds).
      state.counters["per_pair"] =
         benchmark::Counter(double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }


   void engineHeap(benchmark::State& state, Order order, bool contended)
   {
      allocFreePairs<EngineHeap>(state, order, contended);
   }
   void systemMalloc(benchmark::State& state, Order order, bool contended)
   {
      allocFreePairs<SystemHeap>(state, order, contended);
   }
}

#define ZEMORA_PAIR_BENCH(order, contended)                                                           \
   BENCHMARK_CAPTURE(engineHeap, order##_##contended, Order::order, contended);                       \
   BENCHMARK_CAPTURE(systemMalloc, order##_##contended, Order::order, contended)

ZEMORA_PAIR_BENCH(Lifo, false);
ZEMORA_PAIR_BENCH(Fifo, false);
ZEMORA_PAIR_BENCH(Random, false);
ZEMORA_PAIR_BENCH(Lifo, true);
ZEMORA_PAIR_BENCH(Fifo, true);
ZEMORA_PAIR_BENCH(Random, true);
