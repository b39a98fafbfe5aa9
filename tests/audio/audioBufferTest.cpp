/*
 * Runs WAV and Ogg sounds, built in memory, through the audio buffer and checks what reaches
 * OpenAL. Most tests write a file into a temporary game tree, find it through the resource manager
 * and ask for its AL buffer, which is the step that reads, decodes and uploads. A fake AL table
 * records uploads and live and deleted buffers, and can play a missing context or a failing call.
 * The last test calls the decoders directly on memory streams, with neither tree nor fake.
 */
#include "audio/audioBuffer.h"
#include "audio/vorbisStream.h"
#include "core/memStream.h"
#include "audioTestSupport.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

using namespace SoundFixtures;

namespace
{
   /// A game tree in a temporary folder, the sound extensions registered, and the fake AL table.
   class AudioBufferTest : public AudioTreeTest
   {
   protected:
      /// Writes the file, makes its folder known, finds and loads it.
      ALuint load(const std::string& name, const std::string& bytes)
      {
         // The file is on disk before its folder is made known, and before anything looks it up.
         dir.writeFile(fullName(name), bytes);
         ResourceManager::addPath("sounds");
         Resource<AudioBuffer> buffer = AudioBuffer::find(fullName(name).c_str());
         // Zero stands for both failures: no resource was found, or it was found but could not be
         // loaded.
         return buffer.isNull() ? 0 : buffer->getALBuffer();
      }
      static std::string fullName(const std::string& name) { return "sounds/" + name; }

      // Belongs to the fixture, which GoogleTest builds anew for each test, so every test starts
      // with empty records. Loops inside one test have to clear the uploads themselves.
      FakeOpenAL al;
   };

   /// The number of sample frames vorbisfile reads from an Ogg file.
   long vorbisFrames(const std::string& bytes)
   {
      // The stream works on a writable copy, as the caller's string is const.
      std::string copy = bytes;
      MemStream stream(U32(copy.size()), copy.data());
      OggVorbis_File file;
      if (VorbisStream::open(stream, file) < 0)
         return -1;
      // The argument -1 asks for the total over the whole file. It counts frames, so a stereo file
      // gives the same number as a mono one of equal length.
      const long frames = long(ov_pcm_total(&file, -1));
      // Releases the decoder state that a successful open set up; after a failed open there is
      // none to release.
      ov_clear(&file);
      return frames;
   }

   // One file and the upload it should cause. When loads is false the format, size and frequency
   // are not looked at and stay 0.
   struct WavCase
   {
      const char* what;
      std::string file;
      bool loads;
      ALenum format;
      // Bytes expected in the upload, which are compared with the first bytes of the pattern as
      // well as counted.
      ALsizei size;
      ALsizei frequency;
   };

   TEST_F(AudioBufferTest, WavChunkLayouts)
   {
      // 40 bytes divide evenly into frames of 1, 2 and 4 bytes, so no layout below loses a partial
      // frame by accident.
      const std::string data = pattern(40);
      // Sizes in the chunk headers may claim more than the file holds. The truncated row claims
      // 4000 bytes but has 42; a 16-bit stereo frame takes 4 bytes, so 10 whole frames, 40 bytes,
      // are uploaded. The gigabyte row has 10 bytes in frames of 2 and keeps them all.
      const WavCase cases[] = {
         {"fmt, LIST, data", riff(fmt(1, 1, 11025, 16) + chunk("LIST", "INFOtext") + chunk("data", data)), true,
          AL_FORMAT_MONO16, 40, 11025},
         {"an odd LIST is padded", riff(fmt(1, 1, 8000, 16) + chunk("LIST", "odd") + chunk("data", data)), true,
          AL_FORMAT_MONO16, 40, 8000},
         {"smpl and fact before data",
          riff(fmt(1, 2, 22050, 16) + chunk("smpl", pattern(60)) + chunk("fact", "1234") + chunk("data", data)), true,
          AL_FORMAT_STEREO16, 40, 22050},
         {"8-bit stereo", riff(fmt(1, 2, 44100, 8) + chunk("data", data)), true, AL_FORMAT_STEREO8, 40, 44100},
         {"8-bit mono, odd data", riff(fmt(1, 1, 8000, 8) + chunk("data", pattern(7))), true, AL_FORMAT_MONO8, 7, 8000},
         {"16-bit stereo in the extensible layout with the PCM sub-format",
          riff(fmtExtensible(2, 44100, 16, 1) + chunk("data", data)), true, AL_FORMAT_STEREO16, 40, 44100},
         {"8-bit mono in the extensible layout", riff(fmtExtensible(1, 8000, 8, 1) + chunk("data", data)), true,
          AL_FORMAT_MONO8, 40, 8000},
         {"the extensible layout with floating-point samples loads nothing",
          riff(fmtExtensible(2, 44100, 32, 3) + chunk("data", data)), false, 0, 0, 0},
         {"an extensible chunk cut before its sub-format loads nothing",
          riff(chunk("fmt ", fmt(0xFFFE, 2, 8000, 16).substr(8) + std::string(4, '\0')) + chunk("data", data)), false, 0,
          0, 0},
         {"data before fmt is skipped", riff(chunk("data", data) + fmt(1, 1, 8000, 16)), false, 0, 0, 0},
         {"a compressed format loads nothing", riff(fmt(2, 1, 8000, 4) + chunk("data", data)), false, 0, 0, 0},
         {"truncated data plays what is there (whole frames)",
          riff(fmt(1, 2, 8000, 16) + chunk("data", pattern(42), 4000)), true, AL_FORMAT_STEREO16, 40, 8000},
         {"a data size of gigabytes", riff(fmt(1, 1, 8000, 16) + chunk("data", pattern(10), 0xFFFFFFF0ll)), true,
          AL_FORMAT_MONO16, 10, 8000},
         {"no chunks at all", riff(""), false, 0, 0, 0},
         {"not even a header", "RIF", false, 0, 0, 0},
      };
      int index = 0;
      for (const WavCase& c : cases)
      {
         SCOPED_TRACE(c.what);
         // Forgets the previous case's upload, so that the count of one below belongs to this
         // case.
         al.uploads.clear();
         // Each case gets a new file name, because the resource manager keeps one buffer per file
         // and could answer with an earlier one.
         const ALuint name = load("case" + std::to_string(index++) + ".wav", c.file);
         EXPECT_EQ(name != 0, c.loads);
         if (!c.loads)
         {
            EXPECT_TRUE(al.uploads.empty());
            continue;
         }
         // Must stop the test on failure, since the lines below index the first upload.
         ASSERT_EQ(al.uploads.size(), 1u);
         EXPECT_EQ(al.uploads[0].buffer, name);
         EXPECT_EQ(al.uploads[0].format, c.format);
         EXPECT_EQ(al.uploads[0].size, c.size);
         EXPECT_EQ(al.uploads[0].frequency, c.frequency);
         EXPECT_EQ(std::string(al.uploads[0].bytes.begin(), al.uploads[0].bytes.end()), pattern(size_t(c.size)));
      }
   }

   TEST_F(AudioBufferTest, FormatsOpenALCannotPlayAreRefusedByName)
   {
      // The extension picks the decoder: riff.ogg holds a valid WAV and is still refused as no Ogg
      // file. cutVorbis.ogg keeps 40 bytes, enough for the Ogg page mark but not for the whole
      // first Vorbis header, and so gets a different message.
      const struct
      {
         const char* name;
         std::string file;
         const char* message;
      } cases[] = {
         {"deep.wav", riff(fmt(1, 1, 8000, 24) + chunk("data", pattern(30))), "has 1 channel of 24 bits;"},
         {"wide.wav", riff(fmt(1, 3, 8000, 16) + chunk("data", pattern(30))), "has 3 channels of 16 bits;"},
         {"deepExtensible.wav", riff(fmtExtensible(2, 8000, 24, 1) + chunk("data", pattern(30))),
          "has 2 channels of 24 bits;"},
         {"floatExtensible.wav", riff(fmtExtensible(1, 8000, 32, 3) + chunk("data", pattern(32))),
          "holds floating-point samples (format tag 0xFFFE, sub-format 0x0003, 1 channel of 32 bits)"},
         {"adpcm.wav", riff(fmt(2, 1, 8000, 4) + chunk("data", pattern(32))),
          "holds a compressed or unknown encoding (format tag 0x0002, 1 channel of 4 bits)"},
         {"surround.ogg", vorbis(6, 22050, 2000), "6 channels"},
         {"voice.ogg", opusHeaders(2, 48000), "holds Opus audio; only Ogg Vorbis sound plays"},
         {"riff.ogg", wav16(1, 8000, {1, 2, 3, 4}), "is not an Ogg file"},
         {"cutVorbis.ogg", vorbis(1, 8000, 1000).substr(0, 40), "damaged Vorbis headers"},
      };
      for (const auto& c : cases)
      {
         SCOPED_TRACE(c.name);
         // A capture per case keeps messages of earlier files out of the search.
         ConsoleCapture capture;
         EXPECT_EQ(load(c.name, c.file), 0u);
         EXPECT_TRUE(al.uploads.empty());
         bool named = false;
         // Name and reason must stand in the same line; two separate messages would not do.
         for (const std::string& line : capture.texts())
            named = named || (line.find(fullName(c.name)) != std::string::npos && line.find(c.message) != std::string::npos);
         EXPECT_TRUE(named) << "an error names the file and its format";
      }
   }

   TEST_F(AudioBufferTest, OggDecodesWholeTo16Bit)
   {
      for (int channels : {1, 2})
      {
         SCOPED_TRACE(channels);
         al.uploads.clear();
         const std::string file = vorbis(channels, 22050, 5000);
         // Counts the frames with vorbisfile itself, so the expected size does not rest on the
         // decoder under test.
         const long frames = vorbisFrames(file);
         ASSERT_EQ(frames, 5000);
         ASSERT_NE(load("tone" + std::to_string(channels) + ".ogg", file), 0u);
         ASSERT_EQ(al.uploads.size(), 1u);
         EXPECT_EQ(al.uploads[0].format, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
         // Two bytes a sample: 5000 frames make 10000 bytes in mono and 20000 in stereo.
         EXPECT_EQ(al.uploads[0].size, frames * 2 * channels);
         EXPECT_EQ(al.uploads[0].frequency, 22050);
      }
   }

   TEST_F(AudioBufferTest, WavNameFallsBackToOgg)
   {
      dir.writeFile(fullName("music.ogg"), vorbis(1, 11025, 3000));
      ResourceManager::addPath("sounds");
      Resource<AudioBuffer> buffer = AudioBuffer::find(fullName("music.wav").c_str());
      ASSERT_FALSE(buffer.isNull());
      // The buffer reports the file it really found, not the name that was asked for.
      EXPECT_STREQ(buffer->getFileName(), StringTable->insert(fullName("music.ogg").c_str()));
      EXPECT_NE(buffer->getALBuffer(), 0u);
      ASSERT_EQ(al.uploads.size(), 1u);
      EXPECT_EQ(al.uploads[0].format, AL_FORMAT_MONO16);

      // Neither missing.wav nor missing.ogg exists, so the fallback finds nothing either.
      EXPECT_TRUE(AudioBuffer::find(fullName("missing.wav").c_str()).isNull());
      EXPECT_TRUE(AudioBuffer::find("").isNull());
   }

   TEST_F(AudioBufferTest, LoadsLazilyAndRetriesAfterFailure)
   {
      dir.writeFile(fullName("click.wav"), wav16(1, 8000, {1, 2, 3, 4}));
      ResourceManager::addPath("sounds");
      Resource<AudioBuffer> buffer = AudioBuffer::find(fullName("click.wav").c_str());
      ASSERT_FALSE(buffer.isNull());
      EXPECT_TRUE(al.uploads.empty()) << "finding reads nothing";

      al.hasContext = false;
      EXPECT_EQ(buffer->getALBuffer(), 0u);
      EXPECT_TRUE(al.liveBuffers.empty()) << "no buffer is made without a context";

      al.hasContext = true;
      // The two clean results let the checks before the upload pass, so the error strikes when a
      // buffer already exists and has to be deleted. A change in the number of error checks during
      // loading would shift it.
      al.pendingErrors = {AL_NO_ERROR, AL_NO_ERROR, AL_OUT_OF_MEMORY}; // the upload fails once
      const ALuint failed = buffer->getALBuffer();
      EXPECT_EQ(failed, 0u);
      EXPECT_TRUE(al.liveBuffers.empty()) << "the fresh buffer is deleted";
      ASSERT_EQ(al.deletedBuffers.size(), 1u);

      const ALuint name = buffer->getALBuffer();
      EXPECT_NE(name, 0u) << "the next request reads again";
      EXPECT_NE(name, al.deletedBuffers[0]);
      EXPECT_EQ(buffer->getALBuffer(), name) << "and later ones reuse the buffer";
      // One failed upload and one good one. The request without a context and the repeated request
      // added none.
      EXPECT_EQ(al.uploads.size(), 2u);

      Resource<AudioBuffer> again = AudioBuffer::find(fullName("click.wav").c_str());
      EXPECT_EQ(static_cast<AudioBuffer*>(again), static_cast<AudioBuffer*>(buffer)) << "one buffer per file";
      // Both handles let go before the manager purges, so that nothing holds the resource any
      // longer.
      buffer.purge();
      again.purge();
      ResourceManager::purge();
      EXPECT_EQ(al.liveBuffers.count(name), 0u) << "the purged buffer deletes its AL buffer";
   }

   TEST(AudioDecoders, DamagedInputDecodesNothingLarge)
   {
      // A valid header followed by a data chunk claiming 4 GB, on a memory stream.
      std::string bytes = riff(fmt(1, 1, 8000, 16) + chunk("data", "ab", 0xFFFFFFFFll));
      MemStream stream(U32(bytes.size()), bytes.data());
      AudioBuffer::Pcm pcm;
      EXPECT_TRUE(AudioBuffer::decodeWAV(stream, "claims.wav", pcm));
      // The two bytes present are one 16-bit mono frame; the claimed size neither fails the decode
      // nor sets the size of the result.
      EXPECT_EQ(pcm.data.size(), 2u);

      std::string noise = pattern(500);
      MemStream oggStream(U32(noise.size()), noise.data());
      EXPECT_FALSE(AudioBuffer::decodeOgg(oggStream, "noise.ogg", pcm));
      // The same Pcm still held two bytes from the WAV, so a failed decode has to empty it.
      EXPECT_TRUE(pcm.data.empty());
   }
}
