// Packing image-map frames onto texture pages beside stb_rect_pack packing the same rectangles in
// the same run: 100, 1,000, 4,096, 5,000 and 16,384 frames of 8 to 128 texels (filter-padded, one fixed seed)
// under a 2,048 limit. stb is given the very page sizes the engine's search chose, in order (more
// of the last one if it needs them), so both fit percentages are measured on the same pages.
// Counters: "fit" (placed texels over page texels, in percent) and "pages".

#include "scene/imagemaps/imageMapPacking.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace
{
   constexpr U32 Limit = 2048;

   std::vector<cFrameIn> makeFrames(int count)
   {
      std::mt19937 random(77);
      std::uniform_int_distribution<int> side(8, 128);
      std::vector<cFrameIn> frames(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i)
      {
         cFrameIn& frame = frames[static_cast<size_t>(i)];
         frame.frameIndex = i;
         frame.srcWidth = side(random);
         frame.srcHeight = side(random);
         frame.paddedWidth = frame.srcWidth + 2;
         frame.paddedHeight = frame.srcHeight + 2;
      }
      return frames;
   }

   U64 paddedArea(const std::vector<cFrameIn>& frames)
   {
      U64 area = 0;
      for (const cFrameIn& frame : frames)
         area += U64(frame.paddedWidth) * U64(frame.paddedHeight);
      return area;
   }

   void EnginePacking(benchmark::State& state)
   {
      const std::vector<cFrameIn> frames = makeFrames(int(state.range(0)));
      z2dPackingResult result;
      for (auto _ : state)
      {
         std::vector<cFrameIn> work = frames;
         packImageMapFrames(work, Limit, true, true, result);
         benchmark::DoNotOptimize(result.frames.data());
      }
      state.counters["fit"] = 100.0 - 100.0 * double(result.unusedTexels) / double(result.totalTexels);
      state.counters["pages"] = double(result.pages.size());
   }

   void StbRectPack(benchmark::State& state)
   {
      const std::vector<cFrameIn> frames = makeFrames(int(state.range(0)));
      // The page sizes the engine chose for the same frames.
      std::vector<cFrameIn> work = frames;
      z2dPackingResult engine;
      packImageMapFrames(work, Limit, true, true, engine);

      std::vector<stbrp_rect> rects(frames.size());
      std::vector<stbrp_node> nodes(Limit);
      U64 pageTexels = 0;
      size_t pages = 0;
      for (auto _ : state)
      {
         for (size_t i = 0; i < frames.size(); ++i)
         {
            rects[i].id = int(i);
            rects[i].w = frames[i].paddedWidth;
            rects[i].h = frames[i].paddedHeight;
            rects[i].was_packed = 0;
         }
         std::vector<stbrp_rect> pending = rects;
         pageTexels = 0;
         pages = 0;
         while (!pending.empty())
         {
            const z2dPackedPage& size = engine.pages[std::min(pages, engine.pages.size() - 1)];
            stbrp_context context;
            stbrp_init_target(&context, int(size.width), int(size.height), nodes.data(), int(nodes.size()));
            stbrp_pack_rects(&context, pending.data(), int(pending.size()));
            std::vector<stbrp_rect> left;
            for (const stbrp_rect& rect : pending)
               if (!rect.was_packed)
                  left.push_back(rect);
            pageTexels += U64(size.width) * size.height;
            ++pages;
            if (left.size() == pending.size())
               break; // nothing fits a page of this size: never for validated frames
            pending.swap(left);
         }
         benchmark::DoNotOptimize(rects.data());
      }
      state.counters["fit"] = 100.0 * double(paddedArea(frames)) / double(pageTexels);
      state.counters["pages"] = double(pages);
   }
}

BENCHMARK(EnginePacking)->Arg(100)->Arg(1000)->Arg(4096)->Arg(5000)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(StbRectPack)->Arg(100)->Arg(1000)->Arg(4096)->Arg(5000)->Arg(16384)->Unit(benchmark::kMillisecond);
