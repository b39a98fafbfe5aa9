// One 32 ms tick of a scene graph holding 10,000 idle scene objects: the safe-delete check, the
// three passes and one interpolation, no script callbacks and no motion. The floor under the tick
// cost that motion and collisions add to. A second case ticks the sprite benchmark's scene without
// its drawing: 10,000 objects of 32 x 32 moving at their own velocities inside a BOUNCE world
// limit, so integration, the wall tests and the container's re-binning are what it measures.
// Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dSceneTickBench --benchmark_repetitions=5
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#include <random>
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

   void movingSpriteTick(benchmark::State& state)
   {
      startSim();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      std::mt19937 random(12345);
      std::uniform_int_distribution<int> x(-496, 480), y(-368, 352), velocity(-100, 99);
      for (int i = 0; i < kObjects; ++i)
      {
         z2dSceneObject* object = new z2dSceneObject;
         object->registerObject();
         object->setSize(Point2F(32.0f, 32.0f));
         object->setPosition(Point2F(F32(x(random)), F32(y(random))));
         object->getPhysics().setGrossLinearVelocity(Point2F(F32(velocity(random)), F32(velocity(random))));
         object->setWorldLimit(z2dWorldLimit::BOUNCE, Point2F(-512.0f, -384.0f), Point2F(512.0f, 384.0f), false);
         graph->addToScene(object, false);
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
BENCHMARK(movingSpriteTick)->Unit(benchmark::kMicrosecond);
