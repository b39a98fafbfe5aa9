// The animation controller's update: 10,000 controllers each playing a cycling animation of a
// 4-frame image map, advanced one 32 ms tick per iteration. Run pinned to one CPU:
//    taskset -c 2 bench/bench_animationControllerBench --benchmark_repetitions=5
// items_per_second is controller updates; ns per update = 1e9 / items_per_second.
#include "scene/imagemaps/animationController.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
   constexpr int kControllers = 10000;

   /// The console, the simulation and an image map cut from a 64 x 16 strip in a scratch folder.
   void startOnce()
   {
      static bool started = false;
      if (started)
         return;
      started = true;
      if (!StringTable)
         _StringTable::create();
      FrameAllocator::init();
      Con::init();
      Sim::init();
      ResourceManager::create();
      registerBitmapResourceLoaders();
      TextureManager::create();
      char folder[] = "/tmp/zemoraAnimationBenchXXXXXX";
      if (!mkdtemp(folder))
         std::abort();
      GBitmap strip(64, 16);
      for (U32 y = 0; y < 16; ++y)
         for (U32 x = 0; x < 64; ++x)
         {
            U8* pixel = strip.getAddress(S32(x), S32(y));
            pixel[0] = U8(x * 4);
            pixel[1] = U8(y * 16);
            pixel[2] = 128;
         }
      FileStream file;
      const std::string path = std::string(folder) + "/strip.png";
      if (!file.open(path.c_str(), FileStream::Write) || !strip.writePNG(file))
         std::abort();
      file.close();
      ResourceManager::addPath(folder);
      Con::evaluate(("datablock z2dImageMapDatablock(BenchStrip) { imageName = \"" + path +
                     "\"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };"
                     "datablock z2dAnimationDatablock(BenchWalk) { imageMap = \"BenchStrip\"; animationTime = 0.5; };")
                       .c_str());
   }

   void ControllerUpdate(benchmark::State& state)
   {
      startOnce();
      std::vector<std::unique_ptr<z2dAnimationController>> controllers;
      for (int i = 0; i < kControllers; ++i)
      {
         controllers.push_back(std::make_unique<z2dAnimationController>());
         if (!controllers.back()->playAnimation("BenchWalk", false, i % 4, false))
         {
            state.SkipWithError("the animation did not play");
            return;
         }
      }
      S64 changes = 0;
      for (auto _ : state)
         for (auto& controller : controllers)
            changes += controller->updateAnimation(0.032f) ? 1 : 0;
      benchmark::DoNotOptimize(changes);
      state.SetItemsProcessed(state.iterations() * kControllers);
   }
   BENCHMARK(ControllerUpdate)->Unit(benchmark::kMicrosecond);
}
