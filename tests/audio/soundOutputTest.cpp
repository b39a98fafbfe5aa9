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
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

   // Files as sox writes them: floating-point samples get format tag 3, and more than 16 bits or
   // two channels the extensible tag 0xFFFE (with the PCM sub-format). Neither plays, whole or
   // streamed, and neither may hand out a handle that never sounds; the PCM layouts OpenAL has
   // formats for play either way.
   TEST_F(SoundOutputTest, FormatsThatCannotPlayGiveNoHandleAndSayWhich)
   {
      if (runCommand("sox --version") != 0)
         ZEMORA_MISSING_TOOL("sox is not installed");
      setenv("ALSOFT_DRIVERS", "null", 1);
      const struct
      {
         const char* name;
         const char* soxFormat;
         const char* refusal; ///< nullptr: plays
      } cases[] = {
         {"float.wav", "-c 1 -b 32 -e floating-point", "floating-point samples (format tag 0x0003, 1 channel of 32 bits)"},
         {"deep.wav", "-c 2 -b 24", "has 2 channels of 24 bits;"},
         {"surround.wav", "-c 6 -b 16", "has 6 channels of 16 bits;"},
         {"mono16.wav", "-c 1 -b 16", nullptr},
         {"stereo16.wav", "-c 2 -b 16", nullptr},
         {"mono8.wav", "-c 1 -b 8", nullptr},
         {"stereo8.wav", "-c 2 -b 8", nullptr},
      };
      std::filesystem::create_directories(dir / "sounds");
      for (const auto& c : cases)
         ASSERT_EQ(runCommand("sox -n -r 8000 " + std::string(c.soxFormat) + " " + shellQuoted(dir / (std::string("sounds/") + c.name)) +
                              " synth 0.5 sine 440"),
                   0)
            << c.name;
      ResourceManager::addPath("sounds");
      ASSERT_TRUE(OpenALInit());

      for (const bool streaming : {false, true})
         for (const auto& c : cases)
         {
            SCOPED_TRACE(std::string(c.name) + (streaming ? " streamed" : " whole"));
            const std::string file = std::string("sounds/") + c.name;
            AudioDescription::Description d;
            d.mIsStreaming = streaming;
            ConsoleCapture capture;
            const U32 handle = alxCreateSourceCore(&d, file.c_str());
            if (c.refusal)
            {
               EXPECT_EQ(handle, 0u);
               bool said = false;
               for (const std::string& line : capture.texts())
                  said = said || (line.find("'" + file + "'") != std::string::npos && line.find(c.refusal) != std::string::npos);
               EXPECT_TRUE(said) << ::testing::PrintToString(capture.texts());
               continue;
            }
            ASSERT_NE(handle, 0u);
            EXPECT_EQ(alxPlayHandle(handle), handle);
            EXPECT_TRUE(alxIsPlaying(handle));
            EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.texts());
            alxStopHandle(handle);
         }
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
