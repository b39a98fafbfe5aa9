// One 32 ms tick of a scene graph holding 10,000 idle scene objects: the safe-delete check, the
// three passes and one interpolation, no script callbacks and no motion. The floor under the tick
// cost that motion and collisions add to. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dSceneTickBench --benchmark_repetitions=5
#include "Z2D/z2dSceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
   constexpr int kObjects = 10000;

   void startSim()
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

   void idleSceneTick(benchmark::State& state)
   {
      startSim();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      std::vector<z2dSceneObject*> objects;
      for (int i = 0; i < kObjects; ++i)
      {
         z2dSceneObject* object = new z2dSceneObject;
         object->registerObject();
         graph->addToScene(object, false);
         objects.push_back(object);
      }
      for (auto _ : state)
      {
         graph->processTick();
         graph->interpolateTick(0.5f);
      }
      state.counters["ns/object"] =
         benchmark::Counter(F64(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
      graph->deleteObject();
   }
}

BENCHMARK(idleSceneTick)->Unit(benchmark::kMicrosecond);
