// A 256 x 256 tile layer: setting every cell to a static tile, to a shared animated tile and to an
// active tile, saving the layer and loading it back (time per cell each), and one tick of a map holding 1,000 shared animations
// and 1,000 active tiles. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dTileLayerBench --benchmark_repetitions=5
#include "scene/tiles/activeTile.h"
#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "sim/simManager.h"
#include "benchTileSheet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace
{
   constexpr U32 kSide = 256;

   /// The simulation, an image map of eight frames and an animation over four of them.
   void startTiles()
   {
      if (startSimWithTileSheet("zemoraTileBench"))
         Con::evaluate("datablock z2dAnimationDatablock(BenchWave) { imageMap = BenchSheet; animationFrames = \"0 1 2 3\"; "
                       "animationTime = 1; };");
   }

   struct Scene
   {
      Scene()
      {
         startTiles();
         graph = new z2dSceneGraph;
         graph->registerObject();
         map = dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap());
         layer = dynamic_cast<z2dTileLayer*>(Sim::findObject(map->createTileLayer(kSide, kSide, 1.0f, 1.0f)));
         // The first fill of a process interns every cell's body name ("x y"); runs after it do
         // not, so it is left out of every timing.
         static bool warmed = false;
         if (!warmed)
         {
            warmed = true;
            for (U32 x = 0; x < kSide; ++x)
               for (U32 y = 0; y < kSide; ++y)
                  layer->setStaticTile(S32(x), S32(y), "BenchSheet", 0);
            layer->clearLayer();
         }
      }
      ~Scene() { graph->deleteObject(); }
      z2dSceneGraph* graph;
      z2dTileMap* map;
      z2dTileLayer* layer;
   };

   enum Kind
   {
      Static,
      Animated,
      Active,
   };

   void setCell(z2dTileLayer* layer, Kind kind, S32 x, S32 y)
   {
      if (kind == Static)
         layer->setStaticTile(x, y, "BenchSheet", U32(x + y) % 8);
      else if (kind == Animated)
         layer->setAnimatedTile(x, y, "BenchWave", false);
      else
         layer->setActiveTile(x, y, "z2dActiveTile", "");
   }

   void setEveryCell(benchmark::State& state)
   {
      const Kind kind = Kind(state.range(0));
      Scene scene;
      for (auto _ : state)
      {
         for (U32 x = 0; x < kSide; ++x)
            for (U32 y = 0; y < kSide; ++y)
               setCell(scene.layer, kind, S32(x), S32(y));
         state.PauseTiming();
         scene.layer->clearLayer();
         state.ResumeTiming();
      }
      state.counters["perCell"] = benchmark::Counter(F64(kSide) * kSide,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   void fill(z2dTileLayer* layer, Kind kind)
   {
      for (U32 x = 0; x < kSide; ++x)
         for (U32 y = 0; y < kSide; ++y)
            setCell(layer, kind, S32(x), S32(y));
   }

   /// Writing the whole layer to its file.
   void saveLayer(benchmark::State& state)
   {
      const Kind kind = Kind(state.range(0));
      Scene scene;
      fill(scene.layer, kind);
      for (auto _ : state)
         benchmark::DoNotOptimize(scene.layer->saveTileLayer("bench.lyr"));
      state.counters["perCell"] =
         benchmark::Counter(F64(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   /// Reading it back into a layer, every cell placed again.
   void loadLayer(benchmark::State& state)
   {
      const Kind kind = Kind(state.range(0));
      Scene scene;
      fill(scene.layer, kind);
      scene.layer->saveTileLayer("bench.lyr");
      for (auto _ : state)
         benchmark::DoNotOptimize(scene.layer->loadTileLayer("bench.lyr"));
      state.counters["perCell"] =
         benchmark::Counter(F64(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   void tickSharedAnimationsAndActiveTiles(benchmark::State& state)
   {
      Scene scene;
      // 1,000 animated definitions (each forced unique, so 1,000 controllers) and 1,000 active tiles.
      for (S32 i = 0; i < 1000; ++i)
      {
         scene.layer->setAnimatedTile(i % kSide, i / kSide, "BenchWave", true);
         scene.layer->setActiveTile(i % kSide, 100 + i / kSide, "z2dActiveTile", "");
      }
      state.counters["animations"] = F64(scene.map->getAnimationControllerCount());
      state.counters["activeTiles"] = F64(scene.map->getActiveTileCount());
      for (auto _ : state)
         scene.graph->processTick();
   }
}

BENCHMARK(setEveryCell)->Arg(Static)->Arg(Animated)->Arg(Active)->Unit(benchmark::kMillisecond);
BENCHMARK(saveLayer)->Arg(Static)->Arg(Animated)->Arg(Active)->Unit(benchmark::kMillisecond);
BENCHMARK(loadLayer)->Arg(Static)->Arg(Animated)->Arg(Active)->Unit(benchmark::kMillisecond);
BENCHMARK(tickSharedAnimationsAndActiveTiles)->Unit(benchmark::kMicrosecond);
