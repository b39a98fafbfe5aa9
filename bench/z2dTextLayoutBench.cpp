// A text object's layout of 10,000 characters of prose in DejaVu Sans at 32 pixels, with word
// wrap off and on, for each alignment; reported per character (the "per char" counter is
// characters a second, its inverse the time a character takes). Every glyph is cached before the
// timing starts, so only the layout is measured.
//
// Run: taskset -c 2 ./bench_z2dTextLayoutBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "scene/kinds/textLayout.h"
#include "core/frameAllocator.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"
#include "platform/platformFont.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
   constexpr U32 TextLength = 10000;

   GFont& benchFont()
   {
      static GFont* font = [] {
         if (!StringTable)
            _StringTable::create();
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init();
         return GFont::makeFont(createPlatformFont("DejaVu Sans", 32, 0), "DejaVu Sans", 32, 0);
      }();
      return *font;
   }

   /// Words of 1 to 9 letters separated by spaces, a new line every 400 characters or so.
   std::vector<UTF16> prose()
   {
      std::vector<UTF16> text;
      U32 seed = 12345;
      while (text.size() < TextLength)
      {
         seed = seed * 1103515245u + 12345u;
         const U32 letters = 1 + (seed >> 16) % 9;
         for (U32 i = 0; i < letters && text.size() < TextLength; ++i)
            text.push_back(UTF16('a' + (seed >> (i % 16)) % 26));
         if (text.size() < TextLength)
            text.push_back(text.size() % 400 < 10 ? u'\n' : u' ');
      }
      return text;
   }

   void BM_TextLayout(benchmark::State& state)
   {
      GFont& font = benchFont();
      const std::vector<UTF16> text = prose();
      for (UTF16 unit : text)
         font.getCharInfo(unit);
      z2dTextLayoutParams params;
      params.objectSize = Point2F(400, 300);
      params.lineHeight = 2;
      params.align = S32(state.range(0));
      params.wordWrap = state.range(1) != 0;
      std::vector<z2dTextCharRecord> records;
      for (auto _ : state)
      {
         z2dTextLayout::layout(text.data(), U32(text.size()), font, params, records);
         benchmark::DoNotOptimize(records.data());
      }
      state.counters["per char"] =
         benchmark::Counter(F64(state.iterations()) * F64(text.size()), benchmark::Counter::kIsRate);
   }
}

BENCHMARK(BM_TextLayout)
   ->ArgNames({"align", "wrap"})
   ->ArgsProduct({{z2dTextAlignLeft, z2dTextAlignCenter, z2dTextAlignRight, z2dTextAlignJustify}, {0, 1}})
   ->Unit(benchmark::kMicrosecond);
