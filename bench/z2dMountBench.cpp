// Mounting 10,000 scene objects one by one, as fans (1,000 parents with 9 children each) and as
// chains 100 deep (each object on the one before), then ticking them; and single chains of 2,500
// to 20,000 links, built and moved by their root. Mounting moves the child's
// whole mounted subtree to just after its parent in the processing ring; the chain built from its
// far end moves ever larger subtrees, so its time per mount shows whether that move stays linear
// in the subtree's size. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dMountBench --benchmark_repetitions=5
#include "scene/sceneGraph.h"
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

namespace
{
   /// One rigid chain of n links, each mounted on the one before it (the way a script builds one),
   /// then its root moved, which moves every link. Per link, both stay flat as n grows: building
   /// never walks the chain again, and the move walks it once, level by level.
   void longChain(benchmark::State& state)
   {
      startSim();
      const int links = int(state.range(0));
      // 0: each new link mounts on the last; 1: the same, then the root moves; 2: built from its
      // far end, each new link becoming the parent of the chain so far.
      const int mode = int(state.range(1));
      const bool move = mode == 1;
      for (auto _ : state)
      {
         state.PauseTiming();
         z2dSceneGraph* graph = new z2dSceneGraph;
         graph->registerObject();
         std::vector<z2dSceneObject*> chain;
         for (int i = 0; i < links; ++i)
         {
            z2dSceneObject* object = new z2dSceneObject;
            object->registerObject();
            graph->addToScene(object, false);
            chain.push_back(object);
         }
         if (!move)
            state.ResumeTiming();
         for (int i = 1; i < links; ++i)
            // Not sent to the mount: that would move every link of the chain so far, which is the
            // chain's own size of work whatever the ring does.
            if (mode == 2)
               chain[i - 1]->mount(chain[i], Point2F(0.5f, 0.0f), 0.0f, true, false, true, true);
            else
               chain[i]->mount(chain[i - 1], Point2F(0.5f, 0.0f), 0.0f, true, true, true, true);
         if (move)
         {
            state.ResumeTiming();
            chain.front()->setPosition(Point2F(10.0f, 20.0f));
         }
         state.PauseTiming();
         graph->deleteObject();
         state.ResumeTiming();
      }
      state.counters["ns/link"] = benchmark::Counter(F64(links), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
      state.SetLabel(mode == 2 ? "build from the far end" : move ? "move the root" : "build");
   }
}

BENCHMARK(longChain)->ArgsProduct({{2500, 5000, 10000, 20000}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

// Building and deleting the scene around each round costs far more than the mounts: one round a
// repetition keeps a run short.
BENCHMARK(mountObjects)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(tickMounted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
