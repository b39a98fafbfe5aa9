// Cost per tickable of one advanceTickables pass (one tick, interpolation and elapsed time).
#include "core/iTickable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
   // The overrides do almost nothing, so the pass mostly measures the cost of reaching each object
   // and making its virtual calls.
   class Counter : public ITickable
   {
   public:
      U32 ticks = 0;
      F32 lastDelta = 0;
      F32 elapsed = 0;
      void interpolateTick(F32 delta) override { lastDelta = delta; }
      void processTick() override { ticks++; }
      void advanceTime(F32 seconds) override { elapsed += seconds; }
   };

   void tickablesPass(benchmark::State& state)
   {
      std::vector<std::unique_ptr<Counter>> tickables;
      for (int i = 0; i < state.range(0); i++)
         tickables.push_back(std::make_unique<Counter>());
      for (auto _ : state)
         ITickable::advanceTickables(ITickable::TickMs);
      // The inverted rate is time divided by passes times tickables, in seconds: 1000 tickables in
      // a 5 microsecond pass give 5e-9, or 5 nanoseconds each.
      state.counters["ns_per_tickable"] = benchmark::Counter(
         double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }
}

BENCHMARK(tickablesPass)->Arg(1000)->Arg(10000);
