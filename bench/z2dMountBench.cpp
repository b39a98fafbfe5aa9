// Mounting 10,000 scene objects one by one, as fans (1,000 parents with 9 children each) and as
// chains 100 deep (each object on the one before), then ticking them. Mounting moves the child's
// whole mounted subtree to just after its parent in the processing ring; the chain built from its
// far end moves ever larger subtrees, so its time per mount shows whether that move stays linear
// in the subtree's size. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dMountBench --benchmark_repetitions=5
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

   struct Scene
   {
      z2dSceneGraph* graph = nullptr;
      std::vector<z2dSceneObject*> objects;

      Scene()
      {
         graph = new z2dSceneGraph;
         graph->registerObject();
         for (int i = 0; i < kObjects; ++i)
         {
            z2dSceneObject* object = new z2dSceneObject;
            object->registerObject();
            graph->addToScene(object, false);
            objects.push_back(object);
         }
      }
      ~Scene() { graph->deleteObject(); }

      /// Fans: the first object of each block of 10 is the parent of the other 9. Chains: within
      /// each run of 100, the top of the chain built so far mounts to the next object in the
      /// ring, so each mount moves the whole chain (1, 2, ... 99 objects) to after its parent.
      void mountAll(bool chains)
      {
         if (!chains)
         {
            for (int i = 0; i < kObjects; ++i)
               if (i % 10 != 0)
                  objects[i]->mount(objects[i - i % 10], Point2F(0.5f, 0.0f), 0.0f, true, true, true, true);
            return;
         }
         for (int run = 0; run < kObjects; run += 100)
            for (int i = run; i <= run + 98; ++i)
               objects[i]->mount(objects[i + 1], Point2F(0.5f, 0.0f), 0.0f, true, true, true, true);
      }
   };

   void mountObjects(benchmark::State& state)
   {
      startSim();
      const bool chains = state.range(0) != 0;
      for (auto _ : state)
      {
         state.PauseTiming();
         Scene* scene = new Scene;
         state.ResumeTiming();
         scene->mountAll(chains);
         state.PauseTiming();
         delete scene;
         state.ResumeTiming();
      }
      state.counters["ns/mount"] = benchmark::Counter(F64(chains ? 9900 : 9000),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
      state.SetLabel(chains ? "chains of 100" : "fans of 10");
   }

   void tickMounted(benchmark::State& state)
   {
      startSim();
      const bool chains = state.range(0) != 0;
      Scene scene;
      scene.mountAll(chains);
      for (auto _ : state)
         scene.graph->processTick();
      state.counters["ns/child"] = benchmark::Counter(F64(chains ? 9900 : 9000),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
      state.SetLabel(chains ? "chains of 100" : "fans of 10");
   }
}

// Building and deleting the scene around each round costs far more than the mounts: one round a
// repetition keeps a run short.
BENCHMARK(mountObjects)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(tickMounted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
