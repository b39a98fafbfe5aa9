// Named objects made and deleted over and over, as a game that names its spawned objects does.
// Every name an object takes gets a namespace (for methods written for that one object), and those
// stay; the figures show whether making the next object slows down as their number grows. The
// counters give the processor time per object (creation, registration, naming and deletion) over
// the first and the last 10,000 cycles of the run, and their ratio.

#include "console/console.h"
#include "sim/scriptObject.h"
#include "sim/simBase.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace
{
   void startEngine()
   {
      static bool started = false;
      if (started)
         return;
      started = true;
      if (!StringTable)
         _StringTable::create();
      Con::init();
      Sim::init();
   }

   constexpr S64 WindowSize = 10000;

   /// Processor time of this thread: on a shared machine the wall clock mostly measures the others.
   double threadSeconds()
   {
      timespec now;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
   }

   void namedCreateDelete(benchmark::State& state)
   {
      startEngine();
      const S64 cycles = state.range(0);
      static S64 runs = 0;
      const S64 run = runs++;
      double firstWindow = 0, lastWindow = 0;
      for (auto _ : state)
      {
         double windowStart = threadSeconds();
         for (S64 i = 0; i < cycles; i++)
         {
            char name[48];
            std::snprintf(name, sizeof(name), "Spawned_%lld_%lld", (long long)run, (long long)i);
            ScriptObject* object = new ScriptObject;
            object->assignName(name);
            object->registerObject();
            object->deleteObject();
            if ((i + 1) % WindowSize == 0)
            {
               const double now = threadSeconds();
               const double seconds = now - windowStart;
               if (i + 1 == WindowSize)
                  firstWindow = seconds;
               if (i + 1 == cycles)
                  lastWindow = seconds;
               windowStart = now;
            }
         }
      }
      state.counters["firstUsPerObject"] = firstWindow * 1e6 / WindowSize;
      state.counters["lastUsPerObject"] = lastWindow * 1e6 / WindowSize;
      state.counters["lastOverFirst"] = firstWindow > 0 ? lastWindow / firstWindow : 0;
   }
   BENCHMARK(namedCreateDelete)->Arg(200000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
}
