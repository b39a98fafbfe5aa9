// Cost of one profiler block (start and end) on the main thread, with profiling on and off. The
// memory manager wraps every allocation in one, so this is paid on every allocation.
#include "platform/profiler.h"

#include <benchmark/benchmark.h>

namespace
{
   ProfilerRoot sOuter("BenchOuter");
   ProfilerRoot sBlock("BenchBlock");

   void profilerBlock(benchmark::State& state, bool enabled)
   {
      Profiler profiler; // built on this thread, so this thread profiles
      profiler.enableProfiling(enabled);
      profiler.startBlock(&sOuter); // the switch takes effect at the end of an outermost block
      profiler.endBlock();
      profiler.startBlock(&sOuter);
      for (auto _ : state)
      {
         profiler.startBlock(&sBlock);
         profiler.endBlock();
      }
      profiler.endBlock();
      profiler.reset();
   }

   void otherThreadBlock(benchmark::State& state)
   {
      // Blocks entered off the main thread return at once (gProfiler belongs to the main thread).
      for (auto _ : state)
      {
         PROFILE_START(BenchOffThread);
         PROFILE_END();
      }
   }
}

BENCHMARK_CAPTURE(profilerBlock, enabled, true);
BENCHMARK_CAPTURE(profilerBlock, disabled, false);
BENCHMARK(otherThreadBlock)->Threads(2);
