// The sound layer on the installed OpenAL Soft: its null output for start and shutdown, and its
// wave-file output (in a child process, since the library reads its configuration once) to hear
// what actually plays.
//
// What it costs besides its own process (a child run): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "audio/audio.h"
#include "audio/openALBinding.h"
#include "audio/vorbisStream.h"
#include "core/memStream.h"
#include "platform/platformFile.h"
#include "audioTestSupport.h"
#include "soundFixtures.h"
#include "support/gameTreeSupport.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace SoundFixtures;

namespace
{
   /// A ramp that no mixer produces by chance: 16-bit samples stepping by 37.
   std::vector<int16_t> ramp(size_t count)
   {
      std::vector<int16_t> samples(count);
      for (size_t i = 0; i < count; i++)
         samples[i] = int16_t(S32(i * 37 % 4000) - 2000);
      return samples;
   }

   /// The 16-bit samples of a captured WAV file (after its "data" chunk header).
   std::vector<int16_t> capturedSamples(const std::string& file)
   {
      const std::string bytes = TempDirectory::readFile(file);
      const size_t data = bytes.find("data");
      std::vector<int16_t> samples;
      if (data == std::string::npos)
         return samples;
      for (size_t i = data + 8; i + 1 < bytes.size(); i += 2)
         samples.push_back(int16_t(U8(bytes[i]) | (U8(bytes[i + 1]) << 8)));
      return samples;
   }

   /// Whether expected appears in captured, every sample within tolerance.
   bool containsRun(const std::vector<int16_t>& captured, const std::vector<int16_t>& expected, int tolerance)
   {
      for (size_t start = 0; start + expected.size() <= captured.size(); start++)
      {
         size_t i = 0;
         while (i < expected.size() && std::abs(captured[start + i] - expected[i]) <= tolerance)
            i++;
         if (i == expected.size())
            return true;
      }
      return false;
   }

   class SoundOutputTest : public AudioTreeTest
   {
   protected:
      void TearDown() override
      {
         OpenALShutdown();
         AudioTreeTest::TearDown();
      }
      /// Runs the sound layer's update until the sound has played out (waitUntil); false if it never did.
      static bool waitUntilQuiet(U32 handle)
      {
         return waitUntil(
            [&]
            {
               alxUpdate();
               return !alxIsPlaying(handle);
            },
            TestSupport::kWaitDeadline, std::chrono::milliseconds(10));
      }
   };

   TEST_F(SoundOutputTest, NullOutputStartsAndShutsDown)
   {
      setenv("ALSOFT_DRIVERS", "null", 1);
      dir.writeFile("sounds/beep.wav", wav16(1, 8000, ramp(800)));
      ResourceManager::addPath("sounds");
      ASSERT_TRUE(OpenALInit());
      EXPECT_EQ(Audio::getSourceCount(), 16u);
      AudioDescription::Description d;
      const U32 handle = alxPlayHandle(alxCreateSourceCore(&d, "sounds/beep.wav"));
      ASSERT_NE(handle, 0u);
      EXPECT_TRUE(alxIsPlaying(handle));
      ASSERT_NE(ResourceManager::find("sounds/beep.wav")->mInstance, nullptr);

      ASSERT_TRUE(OpenALInit()) << "a second start shuts the first down";
      EXPECT_FALSE(alxIsPlaying(handle));
      OpenALShutdown();
      EXPECT_EQ(Audio::getSourceCount(), 0u);
      EXPECT_EQ(ResourceManager::find("sounds/beep.wav")->mInstance, nullptr) << "the buffer is unloaded at once";
      EXPECT_EQ(gOpenAL.alGetError(), 0xA003) << "the fallbacks are back";
      EXPECT_EQ(alxCreateSourceCore(&d, "sounds/beep.wav"), 0u) << "nothing plays without a device";
   }

   TEST_F(SoundOutputTest, WaveOutputHearsWhatPlays)
   {
      const std::string conf = dir / "alsoft.conf";
      dir.writeFile("alsoft.conf", "[general]\nchannels=mono\nsample-type=int16\nfrequency=8000\ndither=false\n[wave]\nfile=" +
                                      (dir / "out.wav") + "\n");
      std::string output;
      const int status = runTestInChild("SoundOutputTest.DISABLED_PlayIntoTheWaveFile",
                                  "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + conf + "' ZEMORA_SOUND_OUTPUT_DIR='" +
                                     dir.path().string() + "'",
                                  output);
      ASSERT_EQ(status, 0) << output;
      const std::vector<int16_t> captured = capturedSamples(dir / "out.wav");
      ASSERT_FALSE(captured.empty());
      EXPECT_TRUE(containsRun(captured, ramp(800), 1)) << "the loaded sound";
      std::vector<int16_t> streamed = ramp(3000);
      streamed.erase(streamed.begin(), streamed.begin() + 1000);
      EXPECT_TRUE(containsRun(captured, std::vector<int16_t>(streamed.begin(), streamed.begin() + 1000), 1))
         << "the streamed sound with a LIST chunk";

      // The streamed Vorbis file against libvorbis's own decode of it.
      const std::string ogg = TempDirectory::readFile(dir / "sounds/tone.ogg");
      std::string copy = ogg;
      MemStream stream(U32(copy.size()), copy.data());
      OggVorbis_File file;
      ASSERT_GE(VorbisStream::open(stream, file), 0);
      std::vector<int16_t> decoded(4000);
      int section = 0;
      long got = 0;
      while (got < long(decoded.size() * 2))
      {
         const long piece = ov_read(&file, reinterpret_cast<char*>(decoded.data()) + got, int(decoded.size() * 2 - got), 0, 2, 1, &section);
         if (piece <= 0)
            break;
         got += piece;
      }
      ov_clear(&file);
      EXPECT_TRUE(containsRun(captured, std::vector<int16_t>(decoded.begin() + 1000, decoded.begin() + 2000), 1))
         << "the streamed Vorbis sound";
   }

   // Run by WaveOutputHearsWhatPlays in a child whose OpenAL writes a wave file.
   TEST_F(SoundOutputTest, DISABLED_PlayIntoTheWaveFile)
   {
      const char* folder = std::getenv("ZEMORA_SOUND_OUTPUT_DIR");
      ASSERT_NE(folder, nullptr);
      const std::string sounds = std::string(folder) + "/sounds";
      std::filesystem::create_directories(sounds);
      std::ofstream(sounds + "/beep.wav", std::ios::binary) << wav16(1, 8000, ramp(800));
      std::vector<int16_t> streamedSamples = ramp(3000);
      std::string data(reinterpret_cast<const char*>(streamedSamples.data()), streamedSamples.size() * 2);
      std::ofstream(sounds + "/music.wav", std::ios::binary)
         << riff(fmt(1, 1, 8000, 16) + chunk("LIST", "INFOtag") + chunk("data", data));
      std::ofstream(sounds + "/tone.ogg", std::ios::binary) << vorbis(1, 8000, 4000);
      Platform::setCurrentDirectory(folder);
      ResourceManager::addPath("sounds");

      ASSERT_TRUE(OpenALInit());
      AudioDescription::Description d;
      U32 handle = alxPlayHandle(alxCreateSourceCore(&d, "sounds/beep.wav"));
      ASSERT_NE(handle, 0u);
      ASSERT_TRUE(waitUntilQuiet(handle));
      d.mIsStreaming = true;
      handle = alxPlayHandle(alxCreateSourceCore(&d, "sounds/music.wav"));
      ASSERT_NE(handle, 0u);
      ASSERT_TRUE(waitUntilQuiet(handle));
      handle = alxPlayHandle(alxCreateSourceCore(&d, "sounds/tone.ogg"));
      ASSERT_NE(handle, 0u);
      ASSERT_TRUE(waitUntilQuiet(handle));
      // A source counts as stopped in the mixing pass that rendered its last samples, and the wave
      // device writes each pass before it looks for the stop; shutting down joins its thread.
      OpenALShutdown();
   }
}
