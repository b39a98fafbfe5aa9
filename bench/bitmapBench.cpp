// Image decoding and mip chains: the engine's loaders beside stb_image decoding the same files in
// the same run, and the RGBA chain of a 2,048 x 2,048 bitmap beside stbir_resize halving it level
// by level. Without stb (ZEMORA_BENCH_STB unset) only the engine's side runs.

#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "console/console.h"
#include "benchImages.h"
#include "dgl/gBitmap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef ZEMORA_BENCH_STB
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#endif

namespace
{
   constexpr U32 Side = 512;
   constexpr int Files = 100;

   void startEngine()
   {
      if (!StringTable)
         _StringTable::create();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   // Encodes one picture per seed, from 0 to 99, into memory, so the decoding runs touch no disk.
   std::vector<std::vector<U8>> encodeAll(bool png)
   {
      startEngine();
      std::vector<std::vector<U8>> files;
      // Reused for each picture. The 4 MiB compare with 512 x 512 x 3 = 786,432 bytes of raw
      // pixels.
      std::vector<U8> buffer(4 << 20);
      for (int i = 0; i < Files; ++i)
      {
         GBitmap* image = makePhotoLikeImage(Side, i);
         MemStream out(U32(buffer.size()), buffer.data());
         if (png)
            image->writePNG(out);
         else
            image->writeJPEG(out);
         // Only the bytes up to the stream's position belong to this picture; what follows may be
         // left from an earlier, longer one.
         files.emplace_back(buffer.begin(), buffer.begin() + out.getPosition());
         delete image;
      }
      return files;
   }

   // Encoded on the first call and then kept. The call is an argument of the decoding functions,
   // so it finishes before their timed loops begin.
   const std::vector<std::vector<U8>>& pngFiles()
   {
      static const std::vector<std::vector<U8>> files = encodeAll(true);
      return files;
   }
   const std::vector<std::vector<U8>>& jpegFiles()
   {
      static const std::vector<std::vector<U8>> files = encodeAll(false);
      return files;
   }

   // One iteration decodes all the files, so the reported time is for 100 pictures, not one.
   void decodeWithLoader(benchmark::State& state, const std::vector<std::vector<U8>>& files,
                         ResourceInstance* (*loader)(Stream&))
   {
      for (auto _ : state)
         for (const std::vector<U8>& file : files)
         {
            MemStream stream(U32(file.size()), const_cast<U8*>(file.data()), true, false);
            ResourceInstance* bitmap = loader(stream);
            benchmark::DoNotOptimize(bitmap);
            // Freed inside the timed loop, as the stb side frees its pixels, so both pay for
            // allocation and release.
            delete bitmap;
         }
   }
}

static void PngLoader100(benchmark::State& state) { decodeWithLoader(state, pngFiles(), loadBitmapPNG); }
static void JpegLoader100(benchmark::State& state) { decodeWithLoader(state, jpegFiles(), loadBitmapJPEG); }
BENCHMARK(PngLoader100)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLoader100)->Unit(benchmark::kMillisecond);

static void MipChainRGBA2048(benchmark::State& state)
{
   startEngine();
   GBitmap source(2048, 2048, false, RGBA);
   // The product stays within 32 bits: 16,777,216 bytes x 31 is about 520 million. Byte 100 gets
   // 3100 >> 3 = 387, stored as 131.
   for (U32 i = 0; i < source.getByteSize(); ++i)
      source.getBits()[i] = U8(i * 31 >> 3);
   for (auto _ : state)
   {
      // Each iteration starts from a fresh bitmap, so its allocation and the copy of the top level
      // are part of the time.
      GBitmap bitmap(2048, 2048, true, RGBA);
      std::memcpy(bitmap.getBits(), source.getBits(), source.getByteSize());
      bitmap.extrudeMipLevels();
      // Level 11 is the last, 1 x 1, since 2048 is 2 to the 11th.
      benchmark::DoNotOptimize(bitmap.getBits(11));
   }
}
BENCHMARK(MipChainRGBA2048)->Unit(benchmark::kMillisecond);

#ifdef ZEMORA_BENCH_STB
static void decodeWithStb(benchmark::State& state, const std::vector<std::vector<U8>>& files)
{
   for (auto _ : state)
      for (const std::vector<U8>& file : files)
      {
         int w, h, n;
         // The final 0 keeps the channel count the file has, with no conversion.
         unsigned char* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 0);
         benchmark::DoNotOptimize(pixels);
         stbi_image_free(pixels);
      }
}
static void PngStb100(benchmark::State& state) { decodeWithStb(state, pngFiles()); }
static void JpegStb100(benchmark::State& state) { decodeWithStb(state, jpegFiles()); }
BENCHMARK(PngStb100)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegStb100)->Unit(benchmark::kMillisecond);

static void MipChainStbResize2048(benchmark::State& state)
{
   // Holds the whole chain: the levels add up to under 4/3 of the first, and there is room for
   // twice it.
   std::vector<U8> levels(2048 * 2048 * 4 * 2);
   for (size_t i = 0; i < 2048 * 2048 * 4; ++i)
      levels[i] = U8(i * 31 >> 3);
   for (auto _ : state)
   {
      U8* source = levels.data();
      int side = 2048;
      while (side > 1)
      {
         // Each level is written straight after the one it is made from, so the top level stays
         // intact for the next iteration. Eleven halvings lead from 2048 to 1.
         U8* destination = source + size_t(side) * side * 4;
         // Strides of 0 mean rows packed without gaps, which the address of the next level relies
         // on.
         stbir_resize_uint8(source, side, side, 0, destination, side / 2, side / 2, 0, 4);
         source = destination;
         side /= 2;
      }
      benchmark::DoNotOptimize(source);
   }
}
BENCHMARK(MipChainStbResize2048)->Unit(benchmark::kMillisecond);
#endif
