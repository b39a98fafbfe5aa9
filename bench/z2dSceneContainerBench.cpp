// The scene container beside Chipmunk2D's spatial hash (libchipmunk-dev, linked by this benchmark
// only), on the same 10,000 boxes and the same moves and query rectangles, with a plain scan of
// every box as the floor:
//  - re-binning: each box moves once per pass, either inside its bins (the bin range stays, which
//    the container answers with four comparisons) or by one bin (every box changes bins);
//    Chipmunk moves either re-index shape by shape or re-hash the whole index once per pass;
//  - rectangle queries: 1,000 rectangles of 40 x 40 over the populated area.
// Bin sizes 5, 20 and 80 (256 bins per axis; Chipmunk's hash gets cells of the same size and as
// many cells). Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dSceneContainerBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#if ZEMORA_BENCH_CHIPMUNK
#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>
#endif

#include <random>
#include <vector>

namespace
{
   constexpr int kObjects = 10000;
   constexpr int kQueries = 1000;
   constexpr F32 kWorld = 2000.0f;
   constexpr F32 kBoxSize = 4.0f;
   constexpr F32 kBinSizes[] = {5.0f, 20.0f, 80.0f};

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

   /// The shared object set: box centres, the two moves of each box and the query rectangles.
   struct Workload
   {
      std::vector<Point2F> centres;
      std::vector<Point2F> insideMoves;  // a hundredth of a unit: the bins stay
      std::vector<Point2F> acrossMoves;  // one bin
      std::vector<RectF> queries;

      explicit Workload(F32 binSize)
      {
         std::mt19937 random(7);
         std::uniform_real_distribution<F32> where(0.0f, kWorld);
         for (int i = 0; i < kObjects; ++i)
         {
            centres.emplace_back(where(random), where(random));
            insideMoves.emplace_back(i % 2 ? 0.01f : -0.01f, 0.0f);
            acrossMoves.emplace_back(i % 2 ? binSize : -binSize, 0.0f);
         }
         for (int i = 0; i < kQueries; ++i)
         {
            const Point2F corner(where(random), where(random));
            queries.emplace_back(corner.x, corner.y, 40.0f, 40.0f);
         }
      }
   };

   const std::vector<Point2F>& movesOf(const Workload& work, bool across)
   {
      return across ? work.acrossMoves : work.insideMoves;
   }

   void countObject(z2dSceneObject*, void* count) { ++*static_cast<int*>(count); }

   /// The engine: a scene graph whose container holds the boxes as scene objects.
   struct EngineScene
   {
      z2dSceneGraph* graph;
      std::vector<z2dSceneObject*> objects;

      EngineScene(const Workload& work, F32 binSize)
      {
         startSim();
         graph = new z2dSceneGraph;
         graph->registerObject();
         graph->initialise(binSize, 256, true, true);
         for (const Point2F& centre : work.centres)
         {
            z2dSceneObject* object = new z2dSceneObject;
            object->registerObject();
            graph->addToScene(object, false);
            object->setSize(Point2F(kBoxSize, kBoxSize));
            object->setPosition(centre);
            object->updateSpatialConfig(false);
            objects.push_back(object);
         }
      }
      ~EngineScene() { graph->deleteObject(); }
   };

   void containerRebin(benchmark::State& state)
   {
      const F32 binSize = kBinSizes[state.range(0)];
      const bool across = state.range(1) != 0;
      Workload work(binSize);
      EngineScene scene(work, binSize);
      const std::vector<Point2F>& moves = movesOf(work, across);
      F32 sign = 1.0f;
      for (auto _ : state)
      {
         for (int i = 0; i < kObjects; ++i)
         {
            z2dSceneObject* object = scene.objects[size_t(i)];
            object->setPosition(object->getPhysics().getPosition() + moves[size_t(i)] * sign);
            object->updateSpatialConfig(false);
         }
         sign = -sign;
      }
      state.counters["ns/move"] =
         benchmark::Counter(F64(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   void containerQuery(benchmark::State& state)
   {
      const F32 binSize = kBinSizes[state.range(0)];
      Workload work(binSize);
      EngineScene scene(work, binSize);
      z2dSceneContainer& container = scene.graph->getContainer();
      int found = 0;
      for (auto _ : state)
         for (const RectF& area : work.queries)
            container.findObjects(area, ~0u, ~0u, true, false, countObject, &found);
      benchmark::DoNotOptimize(found);
      state.counters["ns/query"] =
         benchmark::Counter(F64(kQueries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
      state.counters["hits/query"] = F64(found) / F64(state.iterations()) / F64(kQueries);
   }

   /// The floor: bounds kept in an array, moves only rewrite them, queries scan them all.
   void scanRebin(benchmark::State& state)
   {
      const F32 binSize = kBinSizes[state.range(0)];
      const bool across = state.range(1) != 0;
      Workload work(binSize);
      std::vector<RectF> bounds;
      for (const Point2F& centre : work.centres)
         bounds.emplace_back(centre.x - kBoxSize * 0.5f, centre.y - kBoxSize * 0.5f, kBoxSize, kBoxSize);
      const std::vector<Point2F>& moves = movesOf(work, across);
      F32 sign = 1.0f;
      for (auto _ : state)
      {
         for (int i = 0; i < kObjects; ++i)
            bounds[size_t(i)].point += moves[size_t(i)] * sign;
         benchmark::ClobberMemory();
         sign = -sign;
      }
      state.counters["ns/move"] =
         benchmark::Counter(F64(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   void scanQuery(benchmark::State& state)
   {
      Workload work(kBinSizes[state.range(0)]);
      std::vector<RectF> bounds;
      for (const Point2F& centre : work.centres)
         bounds.emplace_back(centre.x - kBoxSize * 0.5f, centre.y - kBoxSize * 0.5f, kBoxSize, kBoxSize);
      int found = 0;
      for (auto _ : state)
         for (const RectF& area : work.queries)
            for (const RectF& box : bounds)
               if (std::min(area.point.x + area.extent.x, box.point.x + box.extent.x) > std::max(area.point.x, box.point.x) &&
                   std::min(area.point.y + area.extent.y, box.point.y + box.extent.y) > std::max(area.point.y, box.point.y))
                  ++found;
      benchmark::DoNotOptimize(found);
      state.counters["ns/query"] =
         benchmark::Counter(F64(kQueries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
      state.counters["hits/query"] = F64(found) / F64(state.iterations()) / F64(kQueries);
   }

#if ZEMORA_BENCH_CHIPMUNK
   /// Chipmunk: kinematic bodies with box shapes in a space whose moving shapes live in the
   /// spatial hash.
   struct ChipmunkScene
   {
      cpSpace* space;
      std::vector<cpBody*> bodies;
      std::vector<cpShape*> shapes;

      ChipmunkScene(const Workload& work, F32 binSize)
      {
         space = cpSpaceNew();
         cpSpaceUseSpatialHash(space, binSize, 256 * 256);
         for (const Point2F& centre : work.centres)
         {
            cpBody* body = cpSpaceAddBody(space, cpBodyNewKinematic());
            cpBodySetPosition(body, cpv(centre.x, centre.y));
            cpShape* shape = cpSpaceAddShape(space, cpBoxShapeNew(body, kBoxSize, kBoxSize, 0.0));
            bodies.push_back(body);
            shapes.push_back(shape);
         }
      }
      ~ChipmunkScene()
      {
         for (cpShape* shape : shapes)
         {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
         }
         for (cpBody* body : bodies)
         {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
         }
         cpSpaceFree(space);
      }
   };

   void chipmunkRebin(benchmark::State& state)
   {
      const F32 binSize = kBinSizes[state.range(0)];
      const bool across = state.range(1) != 0;
      Workload work(binSize);
      ChipmunkScene scene(work, binSize);
      const std::vector<Point2F>& moves = movesOf(work, across);
      F32 sign = 1.0f;
      for (auto _ : state)
      {
         for (int i = 0; i < kObjects; ++i)
         {
            cpBody* body = scene.bodies[size_t(i)];
            const cpVect at = cpBodyGetPosition(body);
            cpBodySetPosition(body, cpv(at.x + moves[size_t(i)].x * sign, at.y + moves[size_t(i)].y * sign));
            cpSpaceReindexShape(scene.space, scene.shapes[size_t(i)]);
         }
         sign = -sign;
      }
      state.counters["ns/move"] =
         benchmark::Counter(F64(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   /// Chipmunk's own road for many moving shapes: the step re-hashes the whole index once (its
   /// per-shape re-index leaves stale cell entries behind until a query or a re-hash clears them).
   void chipmunkRehashAll(benchmark::State& state)
   {
      const F32 binSize = kBinSizes[state.range(0)];
      const bool across = state.range(1) != 0;
      Workload work(binSize);
      ChipmunkScene scene(work, binSize);
      const std::vector<Point2F>& moves = movesOf(work, across);
      F32 sign = 1.0f;
      for (auto _ : state)
      {
         for (int i = 0; i < kObjects; ++i)
         {
            cpBody* body = scene.bodies[size_t(i)];
            const cpVect at = cpBodyGetPosition(body);
            cpBodySetPosition(body, cpv(at.x + moves[size_t(i)].x * sign, at.y + moves[size_t(i)].y * sign));
            cpShapeCacheBB(scene.shapes[size_t(i)]);
         }
         cpSpatialIndexReindex(scene.space->dynamicShapes);
         sign = -sign;
      }
      state.counters["ns/move"] =
         benchmark::Counter(F64(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   void countShape(cpShape*, void* count) { ++*static_cast<int*>(count); }

   void chipmunkQuery(benchmark::State& state)
   {
      const F32 binSize = kBinSizes[state.range(0)];
      Workload work(binSize);
      ChipmunkScene scene(work, binSize);
      int found = 0;
      for (auto _ : state)
         for (const RectF& area : work.queries)
            cpSpaceBBQuery(scene.space,
                           cpBBNew(area.point.x, area.point.y, area.point.x + area.extent.x, area.point.y + area.extent.y),
                           CP_SHAPE_FILTER_ALL, countShape, &found);
      benchmark::DoNotOptimize(found);
      state.counters["ns/query"] =
         benchmark::Counter(F64(kQueries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
      state.counters["hits/query"] = F64(found) / F64(state.iterations()) / F64(kQueries);
   }
#endif
}

// Arguments: bin size index (5, 20, 80), and for moves 0 inside the bins or 1 across them.
#define REBIN_ARGS ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond)
#define QUERY_ARGS DenseRange(0, 2)->Unit(benchmark::kMicrosecond)
BENCHMARK(containerRebin)->REBIN_ARGS;
BENCHMARK(scanRebin)->REBIN_ARGS;
BENCHMARK(containerQuery)->QUERY_ARGS;
BENCHMARK(scanQuery)->QUERY_ARGS;
#if ZEMORA_BENCH_CHIPMUNK
BENCHMARK(chipmunkRebin)->REBIN_ARGS;
BENCHMARK(chipmunkRehashAll)->REBIN_ARGS;
BENCHMARK(chipmunkQuery)->QUERY_ARGS;
#endif
