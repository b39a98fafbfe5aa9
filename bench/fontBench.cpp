// Glyphs and fonts: the platform font beside stb_truetype rasterising the same face at 12, 16 and
// 32 pixels; a font's first use of 2,000 glyphs (rasterise and pack, and with its sheets uploaded
// under a display) beside FreeType's own FT_Load_Char with rendering; measuring and breaking 10,000 characters beside summing
// FT_Get_Advance; and the platform mip filters beside the plain ones and stb_image_resize.
// FreeType and stb are used here for comparison only.

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/stringTable.h"
#include "dgl/bitmapRoutines.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "platform/platformFont.h"
#include "gl/platformGL.h"
#include "platformSDL/fastBitmapRoutines.h"
#include "support/glTestContext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef ZEMORA_BENCH_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#endif
#ifdef ZEMORA_BENCH_STB
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include <stb/stb_image_resize.h>
#endif

namespace
{
   // Benchmarks that use engine fonts call this before creating one. The benchmark library may run
   // a function several times, so each part is created only when its test finds it absent.
   void startEngine()
   {
      if (!StringTable)
         _StringTable::create();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   /// 2,000 distinct characters DejaVu Sans has: Latin, Greek, Cyrillic and more.
   std::vector<UTF16> glyphSet()
   {
      std::vector<UTF16> set;
      // The two gaps drop 0x7F to 0xA0 and 0x530 to 0x1CFF. That leaves 94 characters below the
      // first gap and 1,167 between the gaps, so the last 739 come from 0x1D00 up and the set
      // fills at 0x1FE2, just before the 0x2000 bound.
      for (U32 c = 0x21; set.size() < 2000 && c < 0x2000; c++)
         if (!(c >= 0x7F && c < 0xA1) && !(c >= 0x530 && c < 0x1D00))
            set.push_back(UTF16(c));
      return set;
   }

   // Asks fontconfig for the path through the fc-match command. The format string prints no
   // newline, so the output can be opened as it stands. The result is empty if the pipe can't be
   // opened or the command prints nothing, and fc-match names its closest match when the face
   // isn't installed.
   std::string faceFile()
   {
      std::string file;
      if (FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans'", "r"))
      {
         char buffer[1024];
         size_t got;
         while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            file.append(buffer, got);
         pclose(pipe);
      }
      return file;
   }

   void PlatformGlyphs(benchmark::State& state)
   {
      startEngine();
      std::unique_ptr<PlatformFont> font(createPlatformFont("DejaVu Sans", U32(state.range(0)), 0));
      const std::vector<UTF16> set = glyphSet();
      // The font and the character set are made before this loop, so only fetching the glyphs and
      // freeing their bitmaps is timed. The caller frees bitmapData here, once per glyph.
      for (auto _ : state)
         for (UTF16 c : set)
            delete[] font->getCharInfo(c).bitmapData;
      state.SetItemsProcessed(state.iterations() * S64(set.size()));
   }
   BENCHMARK(PlatformGlyphs)->Arg(12)->Arg(16)->Arg(32);

#ifdef ZEMORA_BENCH_STB
   void StbGlyphs(benchmark::State& state)
   {
      std::ifstream in(faceFile(), std::ios::binary);
      // The extra parentheses around the first iterator stop this line from being parsed as a
      // function declaration. The buffer must outlive info, because stb_truetype keeps a pointer
      // into it instead of copying the font.
      std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      stbtt_fontinfo info;
      stbtt_InitFont(&info, data.data(), 0);
      // This scale makes the distance from ascender to descender equal the requested pixels, the
      // same measure that FreeTypeFace requests with REAL_DIM.
      const float scale = stbtt_ScaleForPixelHeight(&info, float(state.range(0)));
      const std::vector<UTF16> set = glyphSet();
      for (auto _ : state)
         for (UTF16 c : set)
         {
            int w, h, x, y, advance, bearing;
            stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
            // A horizontal scale of 0 tells stb to use the vertical one for both axes. The bitmap
            // is allocated by stb, so it goes back through stbtt_FreeBitmap.
            stbtt_FreeBitmap(stbtt_GetCodepointBitmap(&info, 0, scale, c, &w, &h, &x, &y), nullptr);
         }
      state.SetItemsProcessed(state.iterations() * S64(set.size()));
   }
   BENCHMARK(StbGlyphs)->Arg(12)->Arg(16)->Arg(32);
#endif

   void FontFirstUse(benchmark::State& state)
   {
      startEngine();
      const std::vector<UTF16> set = glyphSet();
      for (auto _ : state)
      {
         // A new font in each iteration keeps every pass a first use. Creating and destroying the
         // font are therefore part of the measured time.
         std::unique_ptr<GFont> font(GFont::makeFont(createPlatformFont("DejaVu Sans", 16, 0), "DejaVu Sans", 16, 0));
         for (UTF16 c : set)
            font->getCharInfo(c);
      }
      state.SetItemsProcessed(state.iterations() * S64(set.size()));
   }
   BENCHMARK(FontFirstUse);

   /// The same with every sheet uploaded as a texture, as the first draw does: needs a display
   /// (run under tests/support/withXvfb.sh); skipped without one.
   void FontFirstUseUploaded(benchmark::State& state)
   {
      startEngine();
      // Static, so the context outlives one call and later runs reuse it. A failed context is kept
      // too, so later calls reach the skip below without trying again.
      static std::unique_ptr<GLTestContext> context;
      if (!context)
      {
         Con::init();
         context.reset(new GLTestContext(64, 64));
         if (context->ok())
            TextureManager::create();
      }
      if (!context->ok())
      {
         state.SkipWithError(context->error().c_str());
         return;
      }
      const std::vector<UTF16> set = glyphSet();
      for (auto _ : state)
      {
         std::unique_ptr<GFont> font(GFont::makeFont(createPlatformFont("DejaVu Sans", 16, 0), "DejaVu Sans", 16, 0));
         for (UTF16 c : set)
            font->getCharInfo(c);
         // The sheets are fetched only after all the glyphs have been requested, so the count
         // covers every sheet the set needed.
         for (U32 sheet = 0; sheet < font->getSheetCount(); sheet++)
            font->getTextureHandle(sheet);
         // GL may queue work and return early. Waiting here puts the cost of the uploads inside
         // the iteration that caused them.
         glFinish();
      }
      state.SetItemsProcessed(state.iterations() * S64(set.size()));
   }
   BENCHMARK(FontFirstUseUploaded);

   std::vector<UTF16> sampleText()
   {
      const char* words = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
      std::vector<UTF16> text;
      // The sentence has 86 characters, so 116 whole copies give 9,976 and the inner size test
      // cuts the next copy after 24, at "jump". The terminating zero comes on top, making 10,001
      // elements.
      while (text.size() < 10000)
         for (const char* c = words; *c && text.size() < 10000; c++)
            text.push_back(UTF16(*c));
      text.push_back(0);
      return text;
   }

   void FontWidth(benchmark::State& state)
   {
      startEngine();
      std::unique_ptr<GFont> font(GFont::makeFont(createPlatformFont("DejaVu Sans", 16, 0), "DejaVu Sans", 16, 0));
      const std::vector<UTF16> text = sampleText();
      // Unlike FontFirstUse, all iterations share one font. DoNotOptimize keeps the otherwise
      // unused result alive, so the compiler can't drop the work.
      for (auto _ : state)
         benchmark::DoNotOptimize(font->getStrNWidth(text.data(), 10000));
      state.SetItemsProcessed(state.iterations() * 10000);
   }
   BENCHMARK(FontWidth);

   void FontBreak(benchmark::State& state)
   {
      startEngine();
      std::unique_ptr<GFont> font(GFont::makeFont(createPlatformFont("DejaVu Sans", 16, 0), "DejaVu Sans", 16, 0));
      const std::vector<UTF16> text = sampleText();
      // The limit of 1 << 30 is far wider than 10,000 characters at size 16, so width gives no
      // reason to stop before the end of the text.
      for (auto _ : state)
         benchmark::DoNotOptimize(font->getBreakPos(text.data(), 10000, 1u << 30, true));
      state.SetItemsProcessed(state.iterations() * 10000);
   }
   BENCHMARK(FontBreak);

#ifdef ZEMORA_BENCH_FREETYPE
   struct FreeTypeFace
   {
      FT_Library library = nullptr;
      FT_Face face = nullptr;
      FreeTypeFace()
      {
         FT_Init_FreeType(&library);
         FT_New_Face(library, faceFile().c_str(), 0, &face);
         FT_Size_RequestRec request = {};
         request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
         // Sizes are in 26.6 fixed point, so 16 << 6 is 1,024, or 16 pixels. The zeroed resolution
         // fields mean the value is taken as pixels, and the zero width follows the height.
         request.height = 16 << 6;
         FT_Request_Size(face, &request);
      }
      ~FreeTypeFace()
      {
         // The face goes first, because closing the library also destroys the faces it still holds
         // and would leave this handle dangling.
         FT_Done_Face(face);
         FT_Done_FreeType(library);
      }
   };

   void FreeTypeLoadChar(benchmark::State& state)
   {
      FreeTypeFace ft;
      const std::vector<UTF16> set = glyphSet();
      // Each call renders into the face's single glyph slot and replaces the glyph before it, so
      // there is nothing to free.
      for (auto _ : state)
         for (UTF16 c : set)
            FT_Load_Char(ft.face, c, FT_LOAD_RENDER);
      state.SetItemsProcessed(state.iterations() * S64(set.size()));
   }
   BENCHMARK(FreeTypeLoadChar);

   void FreeTypeAdvances(benchmark::State& state)
   {
      FreeTypeFace ft;
      const std::vector<UTF16> text = sampleText();
      for (auto _ : state)
      {
         FT_Pos total = 0;
         for (size_t i = 0; i < 10000; i++)
         {
            // The advance arrives in 16.16 fixed point, so the total is in 1/65,536 pixel. Only
            // its use as a result matters here.
            FT_Fixed advance = 0;
            FT_Get_Advance(ft.face, FT_Get_Char_Index(ft.face, text[i]), FT_LOAD_DEFAULT, &advance);
            total += advance;
         }
         benchmark::DoNotOptimize(total);
      }
      state.SetItemsProcessed(state.iterations() * 10000);
   }
   BENCHMARK(FreeTypeAdvances);
#endif

   // ---- mip filters: one 1,024 x 1,024 level to 512 x 512 -------------------------------------

   constexpr U32 MipSide = 1024;

   std::vector<U8> mipSource(U32 bytesPerPixel)
   {
      std::vector<U8> data(size_t(MipSide) * MipSide * bytesPerPixel);
      U32 state = 12345;
      // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives every run the same noise.
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      for (U8& b : data)
         b = U8((state = state * 1664525u + 1013904223u) >> 24);
      return data;
   }

   // DestinationSizes tells which size the routine expects: false passes the source's 1,024 x
   // 1,024, true the result's 512 x 512. The work is the same level either way. For 3 bytes per
   // pixel the source is 3,145,728 bytes and the destination a quarter of that, 786,432.
   template <BitmapExtrudeRoutine Routine, U32 BytesPerPixel, bool DestinationSizes>
   void MipFilter(benchmark::State& state)
   {
      const std::vector<U8> source = mipSource(BytesPerPixel);
      std::vector<U8> destination(source.size() / 4);
      for (auto _ : state)
      {
         if (DestinationSizes)
            Routine(source.data(), destination.data(), MipSide / 2, MipSide / 2);
         else
            Routine(source.data(), destination.data(), MipSide, MipSide);
         benchmark::DoNotOptimize(destination.data());
      }
      // Source pixels are counted, 1.048576 million per iteration, and kIsRate divides the sum by
      // the elapsed time. A thousand iterations in one second would show about 1,049.
      state.counters["MPixels/s"] =
         benchmark::Counter(double(MipSide) * MipSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
   }
   BENCHMARK_TEMPLATE(MipFilter, bitmapExtrudeRGB_c, 3, false)->Name("MipRGB/plain");
   BENCHMARK_TEMPLATE(MipFilter, bitmapExtrudeRGB_platform, 3, false)->Name("MipRGB/platform");
   BENCHMARK_TEMPLATE(MipFilter, bitmapExtrude5551_c, 2, true)->Name("Mip5551/plain");
   BENCHMARK_TEMPLATE(MipFilter, bitmapExtrude5551_platform, 2, true)->Name("Mip5551/platform");

#ifdef ZEMORA_BENCH_STB
   void MipRGBStb(benchmark::State& state)
   {
      const std::vector<U8> source = mipSource(3);
      std::vector<U8> destination(source.size() / 4);
      // The zero strides mean tightly packed rows, which matches how mipSource fills its buffer.
      // The final 3 is the channel count.
      for (auto _ : state)
         stbir_resize_uint8(source.data(), MipSide, MipSide, 0, destination.data(), MipSide / 2, MipSide / 2, 0, 3);
      state.counters["MPixels/s"] =
         benchmark::Counter(double(MipSide) * MipSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
   }
   BENCHMARK(MipRGBStb)->Name("MipRGB/stb_image_resize");
#endif
}
