// Texture loading under a virtual X server with Mesa's software renderer: 100 PNG files of
// 512 x 512 found, decoded and uploaded by the texture manager as kind 0 (one level) and kind 4
// (full mip chain), beside stb_image decoding the same files plus glTexImage2D (and
// glGenerateMipmap for the chain) in the same run; and flushTextureCache with 500 live textures
// beside their first load. Every timed step ends with glFinish. Run it with a display, e.g.
// tests/support/withXvfb.sh bench/bench_textureBench.

#include "benchImages.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "gl/platformGL.h"
#include "support/glTestContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef ZEMORA_BENCH_STB
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#endif

namespace
{
   constexpr U32 LargeSide = 512, SmallSide = 128;
   constexpr int LargeFiles = 100, SmallFiles = 500;

   struct Setup
   {
      std::unique_ptr<GLTestContext> context;
      std::string directory;
      std::string error;

      /// The image folder goes with the set-up itself: a clean-up registered with std::atexit
      /// while the set-up is being built would run after it is destroyed and find no name.
      ~Setup()
      {
         if (directory.empty())
            return;
         std::error_code ignored;
         std::filesystem::remove_all(directory, ignored);
      }
   };

   std::string largeName(int i) { return "large" + std::to_string(i); }
   std::string smallName(int i) { return "small" + std::to_string(i); }

   void writeImage(const std::string& path, U32 side, int seed)
   {
      std::unique_ptr<GBitmap> image(makePhotoLikeImage(side, seed));
      FileStream stream;
      if (stream.open(path.c_str(), FileStream::Write))
         image->writePNG(stream);
   }

   Setup& setup()
   {
      // Built in place: the set-up is never copied, so only the static one removes the folder.
      static Setup s;
      static const bool built = [](Setup& s) {
         if (!StringTable)
            _StringTable::create();
         Con::init();
         FrameAllocator::init();
         s.context.reset(new GLTestContext(64, 64));
         if (!s.context->ok())
         {
            s.error = s.context->error();
            return true;
         }
         char pattern[] = "/tmp/zemora-texture-bench-XXXXXX";
         if (!mkdtemp(pattern))
         {
            s.error = "no temporary folder";
            return true;
         }
         s.directory = pattern;
         for (int i = 0; i < LargeFiles; i++)
            writeImage(s.directory + "/" + largeName(i) + ".png", LargeSide, i);
         for (int i = 0; i < SmallFiles; i++)
            writeImage(s.directory + "/" + smallName(i) + ".png", SmallSide, i);
         ResourceManager::create();
         registerBitmapResourceLoaders();
         Platform::setCurrentDirectory(s.directory.c_str());
         Platform::setMainScriptDir(s.directory.c_str());
         ResourceManager::addPath(s.directory.c_str());
         TextureManager::create();
         if (TextureHandle(largeName(0).c_str()).isNull())
            s.error = "the texture manager does not find the files in " + s.directory;
         return true;
      }(s);
      (void)built;
      return s;
   }

   bool ready(benchmark::State& state)
   {
      const Setup& s = setup();
      if (!s.error.empty())
         state.SkipWithError(s.error.c_str());
      return s.error.empty();
   }

   /// The texture manager loading every large file as one kind.
   void ManagerLoad(benchmark::State& state)
   {
      if (!ready(state))
         return;
      const TextureKind kind = TextureKind(state.range(0));
      for (auto _ : state)
      {
         std::vector<TextureHandle> handles;
         handles.reserve(LargeFiles);
         for (int i = 0; i < LargeFiles; i++)
            handles.emplace_back(largeName(i).c_str(), kind);
         glFinish();
         state.PauseTiming();
         handles.clear();
         TextureManager::clearHolds();
         state.ResumeTiming();
      }
      state.SetItemsProcessed(state.iterations() * LargeFiles);
   }
   BENCHMARK(ManagerLoad)->Arg(PlainTexture)->Arg(HeldMipTexture)->ArgName("kind")->Unit(benchmark::kMillisecond);

#ifdef ZEMORA_BENCH_STB
   /// stb_image decoding the same files, uploaded with glTexImage2D (and glGenerateMipmap for a
   /// full chain).
   void StbLoad(benchmark::State& state)
   {
      if (!ready(state))
         return;
      const bool mipmapped = state.range(0) == HeldMipTexture;
      typedef void (*GenerateMipmap)(GLenum);
      const GenerateMipmap generateMipmap =
         mipmapped ? reinterpret_cast<GenerateMipmap>(wglGetProcAddress("glGenerateMipmap")) : nullptr;
      if (mipmapped && !generateMipmap)
      {
         state.SkipWithError("no glGenerateMipmap");
         return;
      }
      const std::string& directory = setup().directory;
      std::vector<GLuint> names(LargeFiles);
      for (auto _ : state)
      {
         glGenTextures(LargeFiles, names.data());
         for (int i = 0; i < LargeFiles; i++)
         {
            int width = 0, height = 0, channels = 0;
            const std::string path = directory + "/" + largeName(i) + ".png";
            stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
            glBindTexture(GL_TEXTURE_2D, names[size_t(i)]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            if (generateMipmap)
            {
               generateMipmap(GL_TEXTURE_2D);
               glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            }
            else
               glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            stbi_image_free(pixels);
         }
         glFinish();
         state.PauseTiming();
         glDeleteTextures(LargeFiles, names.data());
         state.ResumeTiming();
      }
      state.SetItemsProcessed(state.iterations() * LargeFiles);
   }
   BENCHMARK(StbLoad)->Arg(PlainTexture)->Arg(HeldMipTexture)->ArgName("kind")->Unit(benchmark::kMillisecond);
#endif

   /// Finding and decoding alone, without GL: where the loading time goes.
   void ManagerDecode(benchmark::State& state)
   {
      if (!ready(state))
         return;
      for (auto _ : state)
         for (int i = 0; i < LargeFiles; i++)
            delete TextureManager::loadBitmapInstance(largeName(i).c_str());
      state.SetItemsProcessed(state.iterations() * LargeFiles);
   }
   BENCHMARK(ManagerDecode)->Unit(benchmark::kMillisecond);

#ifdef ZEMORA_BENCH_STB
   void StbDecode(benchmark::State& state)
   {
      if (!ready(state))
         return;
      const std::string& directory = setup().directory;
      for (auto _ : state)
         for (int i = 0; i < LargeFiles; i++)
         {
            int width = 0, height = 0, channels = 0;
            stbi_image_free(stbi_load((directory + "/" + largeName(i) + ".png").c_str(), &width, &height, &channels, 3));
         }
      state.SetItemsProcessed(state.iterations() * LargeFiles);
   }
   BENCHMARK(StbDecode)->Unit(benchmark::kMillisecond);
#endif

   /// First load of 500 textures, and a flush (release, then resurrect) with all 500 live: kind 0
   /// reloads its files, kind 1 uploads its kept bitmaps again.
   void FirstLoad500(benchmark::State& state)
   {
      if (!ready(state))
         return;
      const TextureKind kind = TextureKind(state.range(0));
      for (auto _ : state)
      {
         std::vector<TextureHandle> handles;
         handles.reserve(SmallFiles);
         for (int i = 0; i < SmallFiles; i++)
            handles.emplace_back(smallName(i).c_str(), kind);
         glFinish();
         state.PauseTiming();
         handles.clear();
         state.ResumeTiming();
      }
      state.SetItemsProcessed(state.iterations() * SmallFiles);
   }
   BENCHMARK(FirstLoad500)->Arg(PlainTexture)->Arg(KeepBitmapTexture)->ArgName("kind")->Unit(benchmark::kMillisecond);

   void Flush500(benchmark::State& state)
   {
      if (!ready(state))
         return;
      const TextureKind kind = TextureKind(state.range(0));
      std::vector<TextureHandle> handles;
      for (int i = 0; i < SmallFiles; i++)
         handles.emplace_back(smallName(i).c_str(), kind);
      for (auto _ : state)
      {
         TextureManager::flush();
         glFinish();
      }
      state.SetItemsProcessed(state.iterations() * SmallFiles);
   }
   BENCHMARK(Flush500)->Arg(PlainTexture)->Arg(KeepBitmapTexture)->ArgName("kind")->Unit(benchmark::kMillisecond);
}
