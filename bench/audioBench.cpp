// The sound layer on OpenAL Soft's null output: a play that has to cull (with the stop and the
// refill that keep all 16 slots busy) next to OpenAL's own play and stop; an update with 100
// culled looping sounds waiting; and the update that refills a stalled 44.1 kHz stereo Vorbis
// stream's 16 buffers (512 KB) next to vorbisfile decoding the same 512 KB. The Vorbis file is
// made by the audio tests' fixture encoder.

#include "audio/audio.h"
#include "audio/audioStreamSource.h"
#include "audio/openALBinding.h"
#include "audio/vorbisStream.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

#include "audio/soundFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The bare decoder beside the engine's stream: the same library, called directly.
#include <vorbis/vorbisfile.h>

namespace
{
   /// The engine's libraries, a folder of sounds and the sound layer on the null output.
   struct Fixture
   {
      std::string folder;
      std::string song;
      Fixture()
      {
         if (!StringTable)
            _StringTable::create();
         Con::init();
         ResourceManager::create();
         AudioBuffer::registerResourceTypes();
         folder = (std::filesystem::temp_directory_path() / ("zemora-audio-bench-" + std::to_string(std::random_device{}()))).string();
         std::filesystem::create_directories(folder + "/sounds");
         std::string click = "RIFF____WAVEfmt ";
         const uint32_t fmtSize = 16, rate = 22050, bytes = 22050 * 2;
         const uint16_t pcm = 1, mono = 1, align = 2, bits = 16;
         auto put = [&](const void* p, size_t n) { click.append(static_cast<const char*>(p), n); };
         put(&fmtSize, 4), put(&pcm, 2), put(&mono, 2), put(&rate, 4), put(&bytes, 4), put(&align, 2), put(&bits, 2);
         click += "data";
         put(&bytes, 4);
         click += std::string(bytes, '\x10');
         std::ofstream(folder + "/sounds/click.wav", std::ios::binary) << click;
         // 16 chunks of 32 KB and some: a stall empties more than the queue holds.
         song = SoundFixtures::vorbis(2, 44100, 140000);
         std::ofstream(folder + "/sounds/song.ogg", std::ios::binary) << song;
         Platform::setCurrentDirectory(folder.c_str());
         ResourceManager::addPath("sounds");
         setenv("ALSOFT_DRIVERS", "null", 1);
         if (!OpenALInit())
            std::abort();
      }
      ~Fixture()
      {
         OpenALShutdown();
         std::filesystem::remove_all(folder);
      }
   };
   Fixture& fixture()
   {
      static Fixture instance;
      return instance;
   }

   AudioDescription::Description sound(F32 volume, bool looping = false, bool streaming = false)
   {
      AudioDescription::Description d;
      d.mVolume = volume;
      d.mIsLooping = looping;
      d.mIsStreaming = streaming;
      return d;
   }

   void BM_PlayThatCulls(benchmark::State& state)
   {
      fixture();
      const auto quiet = sound(0.5f), loud = sound(1.0f);
      for (int i = 0; i < 16; i++)
         alxPlayHandle(alxCreateSourceCore(&quiet, "sounds/click.wav"));
      for (auto _ : state)
      {
         const U32 handle = alxPlayHandle(alxCreateSourceCore(&loud, "sounds/click.wav"));
         alxStopHandle(handle);
         alxPlayHandle(alxCreateSourceCore(&quiet, "sounds/click.wav"));
         benchmark::DoNotOptimize(handle);
      }
      alxStopAll();
   }
   BENCHMARK(BM_PlayThatCulls);

   void BM_OpenALPlayAndStop(benchmark::State& state)
   {
      fixture();
      const auto quiet = sound(0.5f);
      const U32 handle = alxCreateSourceCore(&quiet, "sounds/click.wav");
      ALint buffer = 0;
      alxGetSourcei(handle, AL_BUFFER, &buffer);
      ALuint source = 0;
      gOpenAL.alGenSources(1, &source);
      gOpenAL.alSourcei(source, AL_BUFFER, buffer);
      for (auto _ : state)
      {
         gOpenAL.alSourcePlay(source);
         gOpenAL.alSourceStop(source);
      }
      gOpenAL.alDeleteSources(1, &source);
      alxStopAll();
   }
   BENCHMARK(BM_OpenALPlayAndStop);

   void BM_UpdateWith100CulledLoops(benchmark::State& state)
   {
      fixture();
      const auto loud = sound(1.0f, true), quiet = sound(0.5f, true);
      for (int i = 0; i < 16; i++)
         alxPlayHandle(alxCreateSourceCore(&loud, "sounds/click.wav"));
      for (int i = 0; i < 100; i++)
         alxPlayHandle(alxCreateSourceCore(&quiet, "sounds/click.wav"));
      for (auto _ : state)
         alxUpdate();
      alxStopAll();
   }
   BENCHMARK(BM_UpdateWith100CulledLoops);

   void BM_UpdateRefillingAStalledStream(benchmark::State& state)
   {
      fixture();
      const auto music = sound(1.0f, true, true);
      const U32 handle = alxPlayHandle(alxCreateSourceCore(&music, "sounds/song.ogg"));
      // The stream's own source, which a stop empties as a stall would.
      AudioStreamSource* stream = alxFindStreamSource(handle);
      const ALuint source = stream ? stream->mSource : 0;
      for (auto _ : state)
      {
         state.PauseTiming();
         gOpenAL.alSourceStop(source);
         state.ResumeTiming();
         alxUpdate();
      }
      alxStopAll();
   }
   BENCHMARK(BM_UpdateRefillingAStalledStream)->Iterations(30);

   void BM_VorbisDecode512K(benchmark::State& state)
   {
      std::string song = fixture().song;
      std::vector<char> pcm(16 * 32768);
      for (auto _ : state)
      {
         MemStream stream(U32(song.size()), song.data());
         OggVorbis_File file;
         VorbisStream::open(stream, file);
         size_t got = 0;
         int section = 0;
         while (got < pcm.size())
         {
            const long n = ov_read(&file, pcm.data() + got, int(std::min<size_t>(4096, pcm.size() - got)), 0, 2, 1, &section);
            if (n <= 0)
               break;
            got += size_t(n);
         }
         ov_clear(&file);
         benchmark::DoNotOptimize(got);
      }
   }
   BENCHMARK(BM_VorbisDecode512K)->Iterations(30);
}
