// The Theora player on files encoded at test time: what setFile reports and refuses, playing on
// the tick clock and on a sound track (the audio tests' fake OpenAL, and OpenAL Soft's null
// output), frames against a reference decode, kept textures, and stopping and restarting.

#include "audio/audio.h"
#include "audio/audioLock.h"
#include "core/resManager.h"
#include "video/theoraPlayer.h"
#include "dgl/gTexManager.h"
#include "fakeOpenAL.h"
#include "platform/profiler.h"
#include "soundFixtures.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "support/requiredTool.h"
#include "support/waitUntil.h"
#include "videoFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace VideoFixtures;

namespace
{
   using Clock = std::chrono::steady_clock;

   double secondsSince(Clock::time_point start)
   {
      return std::chrono::duration<double>(Clock::now() - start).count();
   }

   class TheoraPlayerTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         ResourceManager::destroy();
         ResourceManager::create();
         TextureManager::create();
         gl.reset(new GLRecorder);
      }
      void TearDown() override
      {
         TextureManager::preDestroy();
         TextureManager::destroy();
         gl.reset();
         ResourceManager::destroy();
         ResourceManager::create();
         GameTreeTest::TearDown();
      }
      std::string writeVideo(const std::string& name, const Options& options)
      {
         const std::string bytes = encode(options);
         dir.writeFile("video/" + name, bytes);
         ResourceManager::addPath("video");
         return bytes;
      }
      /// Refreshes the texture as a GUI control would until the video ends; the seconds it took.
      double playToEnd(TheoraTexture& player, double timeout = 40.0)
      {
         const Clock::time_point start = Clock::now();
         waitUntil(
            [&]
            {
               player.refreshTexture();
               return !player.isPlaying();
            },
            std::chrono::milliseconds(int(timeout * 1000)));
         const double elapsed = secondsSince(start);
         player.refreshTexture();
         return elapsed;
      }
      /// The best PSNR of the player's shown frame against any reference frame.
      double bestPsnr(TheoraTexture& player, const std::vector<Picture>& reference)
      {
         GBitmap* bitmap = player.getBitmap();
         double best = 0.0;
         for (const Picture& picture : reference)
            best = std::max(best, psnr(picture, bitmap->getBits(), S32(bitmap->getWidth() * 3)));
         return best;
      }
      std::unique_ptr<GLRecorder> gl;
   };

   TEST_F(TheoraPlayerTest, FilesWithoutVideoLeaveThePlayerEmpty)
   {
      dir.writeFile("video/sound.ogg", SoundFixtures::vorbis(1, 8000, 4000));
      dir.writeFile("video/junk.ogv", std::string(10000, 'x'));
      dir.writeFile("video/empty.ogv", "");
      ResourceManager::addPath("video");
      TheoraTexture player;
      ConsoleCapture capture;
      EXPECT_FALSE(player.setFile("video/missing.ogv", true, false));
      EXPECT_TRUE(capture.contains("TheoraTexture::setFile - Theora file 'video/missing.ogv' not found."));
      for (const char* name : {"video/sound.ogg", "video/junk.ogv", "video/empty.ogv"})
      {
         capture.clear();
         EXPECT_FALSE(player.setFile(name, true, false)) << name;
         EXPECT_TRUE(capture.contains("TheoraTexture::parseHeaders - No theora stream headers found.")) << name;
         EXPECT_TRUE(capture.contains("TheoraTexture::setFile - Failed to parse Ogg headers")) << name;
         EXPECT_FALSE(player.isLoaded());
         EXPECT_FALSE(player.isPlaying());
         EXPECT_EQ(player.getTexture(), nullptr);
      }
   }

   // The decoder's library is loaded when the first video opens: a machine without it, or with a
   // library that lacks a function, refuses every video with an error instead of calling through
   // a null entry; the usual library then plays the same file.
   TEST_F(TheoraPlayerTest, AMissingDecoderLibraryRefusesVideos)
   {
      Options o;
      o.frames = 2;
      writeVideo("clip.ogv", o);
      struct RestoreLibrary
      {
         ~RestoreLibrary() { TheoraTexture::setDecoderLibrary(nullptr); }
      } restore;
      const struct
      {
         const char* library;
         const char* error;
      } cases[] = {
         {"libzemoraNoSuchCodec.so.0",
          "TheoraTexture::setFile - Cannot decode Theora video: libzemoraNoSuchCodec.so.0 could not be loaded."},
         // A library that loads but exports none of the decoder's functions.
         {"libogg.so.0", "TheoraTexture::setFile - Cannot decode Theora video: libogg.so.0 has no theora_clear."},
      };
      for (const auto& c : cases)
      {
         TheoraTexture::setDecoderLibrary(c.library);
         TheoraTexture player;
         ConsoleCapture capture;
         for (int attempt = 0; attempt < 2; attempt++)
         {
            EXPECT_FALSE(player.setFile("video/clip.ogv", true, false)) << c.library;
            EXPECT_TRUE(capture.contains(c.error)) << c.library;
            EXPECT_FALSE(player.isLoaded());
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(player.getTexture(), nullptr);
            capture.clear();
         }
      }
      TheoraTexture::setDecoderLibrary(nullptr);
      TheoraTexture player;
      EXPECT_TRUE(player.setFile("video/clip.ogv", false, false));
      EXPECT_TRUE(player.isLoaded());
   }

   TEST_F(TheoraPlayerTest, PrintsTheStreamsItFound)
   {
      Options o;
      o.pictureWidth = 322;
      o.pictureHeight = 242;
      o.pictureX = 3;
      o.pictureY = 5;
      o.fpsNumerator = 30000;
      o.fpsDenominator = 1001;
      o.frames = 2;
      o.audioChannels = 2;
      o.theoraSerial = 0x1a2b;
      o.vorbisSerial = 0x3c4d;
      writeVideo("odd.ogv", o);
      TheoraTexture player;
      ConsoleCapture capture;
      ASSERT_TRUE(player.setFile("video/odd.ogv", false, false));
      EXPECT_TRUE(capture.contains("TheoraTexture - Loading file 'video/odd.ogv'"));
      EXPECT_TRUE(capture.contains("   Ogg logical stream 1a2b is Theora 336x256 29.97 fps video"));
      EXPECT_TRUE(capture.contains("      - Frame content is 322x242 with offset (3,5)."));
      EXPECT_TRUE(capture.contains("   Ogg logical stream 3c4d is Vorbis 2 channel 22050 Hz audio."));
      // No sound device: the video plays silently, and says so without an error.
      EXPECT_TRUE(capture.contains("   No sound device: the video plays without its sound track."));
      EXPECT_FALSE(capture.contains("Could not alxCreateSource for oggMixedStream.\n"));
      EXPECT_FALSE(player.hasAudio());
      EXPECT_TRUE(player.isLoaded());
      ASSERT_NE(player.getTexture(), nullptr);
      EXPECT_EQ(player.getTexture()->getBitmapWidth(), 336u);
      EXPECT_EQ(player.getTexture()->getBitmapHeight(), 256u);
   }

   TEST_F(TheoraPlayerTest, RefusesSizesNoBitmapMayHave)
   {
      struct Case
      {
         const char* what;
         U16 macroblocksWide, macroblocksHigh;
         U32 pictureWidth, pictureHeight;
      };
      const Case cases[] = {
         {"a side above 16,384", 1025, 1, 16400, 16},
         {"more than 256 MiB", 1024, 1024, 16384, 16384},
      };
      for (const Case& c : cases)
      {
         Options o;
         o.frames = 1;
         // The identification header: frame size in macroblocks at bytes 10-13, picture size in
         // 24-bit fields at 14-19, its offsets at 20-21 (zero: the picture fills the frame).
         o.patchIdentification = [&](std::vector<unsigned char>& id) {
            id[10] = U8(c.macroblocksWide >> 8), id[11] = U8(c.macroblocksWide);
            id[12] = U8(c.macroblocksHigh >> 8), id[13] = U8(c.macroblocksHigh);
            for (int i = 0; i < 3; i++)
            {
               id[14 + i] = U8(c.pictureWidth >> (16 - 8 * i));
               id[17 + i] = U8(c.pictureHeight >> (16 - 8 * i));
            }
            id[20] = id[21] = 0;
         };
         writeVideo("huge.ogv", o);
         TheoraTexture player;
         ConsoleCapture capture;
         EXPECT_FALSE(player.setFile("video/huge.ogv", true, false)) << c.what;
         EXPECT_FALSE(player.isLoaded()) << c.what;
         bool reported = false;
         for (const std::string& line : capture.texts())
            reported |= line.find("is too large") != std::string::npos;
         EXPECT_TRUE(reported) << c.what;
         ResourceManager::destroy();
         ResourceManager::create();
      }
   }

   TEST_F(TheoraPlayerTest, PlaysOnTheTickClockFrameByFrame)
   {
      Options o;
      o.frames = 10;
      const std::vector<Picture> reference = referenceDecode(writeVideo("clip.ogv", o));
      ASSERT_EQ(reference.size(), 10u);
      TheoraTexture player;
      ASSERT_TRUE(player.setFile("video/clip.ogv", true, false));
      EXPECT_TRUE(player.isPlaying());
      gl->clear();
      const double elapsed = playToEnd(player);
      // Each frame waits for its time: the last is due at 10 / 25 s.
      EXPECT_GE(elapsed, 0.35);
      EXPECT_LT(elapsed, 5.0);
      EXPECT_FALSE(player.isPlaying());
      EXPECT_TRUE(player.isLoaded()) << "an ended video stays loaded with its last frame";
      EXPECT_GE(player.getDecodedFrameCount(), 1u);
      EXPECT_LE(player.getDecodedFrameCount(), 10u);
      EXPECT_GE(gl->count("glTexSubImage2D") + gl->count("glTexImage2D"), 1u);
      EXPECT_GE(bestPsnr(player, reference), 35.0);

      // Nothing new was handed over: a refresh uploads nothing.
      gl->clear();
      player.refreshTexture();
      EXPECT_EQ(gl->count("glTexSubImage2D") + gl->count("glTexImage2D"), 0u);
   }

   TEST_F(TheoraPlayerTest, OddPictureOffsetsConvertTheWholePicture)
   {
      Options o;
      o.pictureWidth = 322;
      o.pictureHeight = 242;
      o.pictureX = 7;
      o.pictureY = 3;
      o.frames = 3;
      const std::vector<Picture> reference = referenceDecode(writeVideo("odd.ogv", o));
      ASSERT_EQ(reference.size(), 3u);
      TheoraTexture player;
      ASSERT_TRUE(player.setFile("video/odd.ogv", true, false));
      playToEnd(player);
      EXPECT_GE(bestPsnr(player, reference), 35.0);
   }

   TEST_F(TheoraPlayerTest, KeptTextureIsReusedOnlyForTheSameSize)
   {
      Options small;
      small.frames = 2;
      writeVideo("a.ogv", small);
      small.fpsNumerator = 50;
      writeVideo("b.ogv", small);
      Options large;
      large.pictureWidth = 322;
      large.pictureHeight = 242;
      large.pictureX = 1;
      large.pictureY = 1;
      large.frames = 2;
      const std::vector<Picture> reference = referenceDecode(writeVideo("large.ogv", large));

      TheoraTexture player;
      ASSERT_TRUE(player.setFile("video/a.ogv", true, false));
      playToEnd(player);
      TextureObject* first = player.getTexture()->getObject();
      ASSERT_TRUE(player.setFile("video/b.ogv", true, true));
      EXPECT_EQ(player.getTexture()->getObject(), first) << "the same size keeps the texture";
      playToEnd(player);

      ASSERT_TRUE(player.setFile("video/large.ogv", true, true));
      EXPECT_EQ(player.getBitmap()->getWidth(), 336u);
      EXPECT_EQ(player.getBitmap()->getHeight(), 256u);
      EXPECT_EQ(player.getTexture()->getBitmapWidth(), 336u);
      playToEnd(player);
      EXPECT_GE(bestPsnr(player, reference), 35.0);

      // A failed load keeps a kept texture but leaves the player unloaded.
      EXPECT_FALSE(player.setFile("video/none.ogv", true, true));
      EXPECT_FALSE(player.isLoaded());
      EXPECT_NE(player.getTexture(), nullptr);
      EXPECT_FALSE(player.setFile("video/none.ogv", true, false));
      EXPECT_EQ(player.getTexture(), nullptr) << "dropping the texture releases it";
   }

   TEST_F(TheoraPlayerTest, StopsWithinASecondAndRestarts)
   {
      Options o;
      o.frames = 100;
      writeVideo("long.ogv", o);
      TheoraTexture player;
      EXPECT_FALSE(player.stopDecodeThread()) << "nothing runs yet";
      for (int round = 0; round < 3; round++)
      {
         ASSERT_TRUE(player.setFile("video/long.ogv", true, false));
         // Stopped while it decodes: once it has handed a frame over.
         ASSERT_TRUE(waitUntil([&] { return player.getDecodedFrameCount() > 0; }));
         player.refreshTexture();
         EXPECT_TRUE(player.isPlaying());
         // A new setFile on a playing player stops it first.
         ASSERT_TRUE(player.setFile("video/long.ogv", true, round % 2 == 0));
         EXPECT_TRUE(player.isPlaying());
         const Clock::time_point start = Clock::now();
         EXPECT_TRUE(player.stopDecodeThread());
         EXPECT_LT(secondsSince(start), 1.2);
         EXPECT_FALSE(player.isPlaying());
      }
      // The destructor of a playing player stops its thread too.
      auto playing = std::make_unique<TheoraTexture>();
      ASSERT_TRUE(playing->setFile("video/long.ogv", true, false));
      playing.reset();
   }

   TEST_F(TheoraPlayerTest, ProfilerSitesOfTheDecodeThreadExist)
   {
      bool audio = false, video = false;
      for (ProfilerRoot* root = ProfilerRoot::sRootList; root; root = root->mNextRoot)
      {
         audio |= std::string(root->mName) == "TheoraTexture_readyAudio";
         video |= std::string(root->mName) == "TheoraTexture_readyVideo";
      }
      EXPECT_TRUE(audio);
      EXPECT_TRUE(video);
   }

   /// The sound track on the fake OpenAL table, whose sources never move on by themselves.
   class TheoraSoundTrackTest : public TheoraPlayerTest
   {
   protected:
      void SetUp() override
      {
         TheoraPlayerTest::SetUp();
         ASSERT_TRUE(Audio::openDevice());
      }
      void TearDown() override
      {
         Audio::closeDevice();
         TheoraPlayerTest::TearDown();
      }
      FakeOpenAL al;
   };

   TEST_F(TheoraSoundTrackTest, FillsBuffersAndWaitsAtMostASecondForAStalledSound)
   {
      Options o;
      o.frames = 3;
      o.audioChannels = 2;
      writeVideo("stereo.ogv", o);
      TheoraTexture player;
      ConsoleCapture capture;
      ASSERT_TRUE(player.setFile("video/stereo.ogv", true, false));
      EXPECT_TRUE(player.hasAudio());
      const double elapsed = playToEnd(player);
      // The fake source never finishes a buffer, so the clock stands at the length of the first
      // one (the decoder's first, short block): each of the three frames waits its 500 x 2 ms
      // and is then shown anyway (the steps take longer on a busy machine, hence the loose bound).
      EXPECT_GE(elapsed, 2.5);
      EXPECT_LT(elapsed, 30.0);
      EXPECT_EQ(player.getDecodedFrameCount(), 3u);

      AudioLock lock;
      ASSERT_FALSE(al.uploads.empty());
      size_t bytes = 0;
      for (const FakeOpenAL::Upload& upload : al.uploads)
      {
         EXPECT_EQ(upload.format, AL_FORMAT_STEREO16);
         EXPECT_EQ(upload.frequency, 22050);
         EXPECT_LE(upload.size, 16384);
         EXPECT_EQ(upload.size % 4, 0);
         bytes += size_t(upload.size);
      }
      // Every sample of the track was handed over: 3 frames at 25 fps of 22,050 Hz stereo.
      EXPECT_NEAR(double(bytes), 3.0 / 25.0 * 22050 * 4, 22050 * 4 * 0.05);
      bool played = false, stopped = false;
      for (auto& [name, source] : al.sources)
      {
         played |= source.plays > 0;
         stopped |= source.stops > 0 && source.plays > 0;
      }
      EXPECT_TRUE(played) << "the sound starts with the first frame";
      EXPECT_TRUE(stopped) << "and is stopped when the loop ends";
   }

   TEST_F(TheoraSoundTrackTest, ClockFollowsTheBufferThatPlays)
   {
      Options o;
      o.frames = 50;
      o.audioChannels = 1;
      writeVideo("mono.ogv", o);
      TheoraTexture player;
      ASSERT_TRUE(player.setFile("video/mono.ogv", true, false));
      waitUntil(
         [&]
         {
            AudioLock lock;
            return al.uploads.size() >= 3;
         },
         TestSupport::kWaitDeadline, std::chrono::milliseconds(1));
      ALuint source = 0;
      double lengths[3];
      ALuint third = 0;
      {
         AudioLock lock;
         ASSERT_GE(al.uploads.size(), 3u);
         for (int i = 0; i < 3; i++)
         {
            EXPECT_EQ(al.uploads[i].format, AL_FORMAT_MONO16);
            lengths[i] = double(al.uploads[i].size) / 2 / 22050;
         }
         third = al.uploads[2].buffer;
         for (auto& [name, s] : al.sources)
            if (!s.queue.empty())
               source = name;
         ASSERT_NE(source, 0u);
      }
      // Before anything has played the first queued buffer counts as playing.
      EXPECT_NEAR(player.getPlaybackTime(), lengths[0], 1e-4);
      EXPECT_NEAR(player.getPlaybackTime(), lengths[0], 1e-4) << "the same buffer adds nothing";
      {
         // The first buffer is done: the second plays (found from the queue, as OpenAL Soft
         // 1.19 names no buffer for a streaming source).
         AudioLock lock;
         al.process(source, 1);
      }
      EXPECT_NEAR(player.getPlaybackTime(), lengths[0] + lengths[1], 1e-4);
      {
         // A library that names the buffer playing is believed.
         AudioLock lock;
         al.sources[source].ints[AL_BUFFER] = ALint(third);
      }
      EXPECT_NEAR(player.getPlaybackTime(), lengths[0] + lengths[1] + lengths[2], 1e-4);
      player.stopDecodeThread();
   }

   TEST_F(TheoraSoundTrackTest, ASoundTrackTheDeviceRefusesIsAnErrorAndTheVideoPlaysSilently)
   {
      Options o;
      o.frames = 2;
      o.audioChannels = 1;
      writeVideo("muted.ogv", o);
      // A device is open, but the sound track's channel (1, the default sound track's) is
      // silenced, so no source is made for it.
      const F32 volume = alxGetChannelVolume(1);
      ASSERT_TRUE(alxSetChannelVolume(1, 0.0f));
      TheoraTexture player;
      ConsoleCapture capture;
      const bool loaded = player.setFile("video/muted.ogv", false, false);
      alxSetChannelVolume(1, volume);
      ASSERT_TRUE(loaded);
      EXPECT_TRUE(capture.contains("Could not alxCreateSource for oggMixedStream.\n"));
      EXPECT_FALSE(capture.contains("   No sound device: the video plays without its sound track."));
      EXPECT_FALSE(player.hasAudio());
   }

   TEST_F(TheoraSoundTrackTest, WideSoundTracksAreDroppedForTheTickClock)
   {
      Options o;
      o.frames = 5;
      o.audioChannels = 6;
      writeVideo("six.ogv", o);
      TheoraTexture player;
      ConsoleCapture capture;
      ASSERT_TRUE(player.setFile("video/six.ogv", true, false));
      EXPECT_TRUE(capture.contains("   Ogg logical stream 5678 is Vorbis 6 channel 22050 Hz audio."));
      EXPECT_FALSE(player.hasAudio());
      const double elapsed = playToEnd(player);
      EXPECT_LT(elapsed, 2.0) << "on the tick clock, not a stalled sound";
      AudioLock lock;
      EXPECT_TRUE(al.uploads.empty());
   }

   /// OpenAL Soft's null output: the buffer it reports playing moves on in real time.
   TEST_F(TheoraPlayerTest, SoundTrackPlaysThroughOpenALSoft)
   {
      setenv("ALSOFT_DRIVERS", "null", 1);
      if (!OpenALInit())
         ZEMORA_MISSING_TOOL("OpenAL Soft is not installed");
      Options o;
      o.frames = 15;
      o.audioChannels = 2;
      o.audioTail = 0.2;
      writeVideo("stereo.ogv", o);
      {
         TheoraTexture player;
         ASSERT_TRUE(player.setFile("video/stereo.ogv", true, false));
         ASSERT_TRUE(player.hasAudio());
         F32 last = 0.0f;
         bool monotonic = true;
         const Clock::time_point start = Clock::now();
         EXPECT_TRUE(waitUntil([&] {
            const F32 now = player.getPlaybackTime();
            monotonic &= now >= last;
            last = now;
            player.refreshTexture();
            alxUpdate();
            return !player.isPlaying();
         }));
         const double elapsed = secondsSince(start);
         EXPECT_TRUE(monotonic);
         // 0.6 s of video and 0.8 s of sound: the sound clock keeps pace with real time.
         EXPECT_GE(elapsed, 0.4);
         EXPECT_LT(elapsed, 4.0);
         // The clock moves in whole buffers (0.19 s here), so frames inside a jump may be dropped.
         EXPECT_GE(player.getDecodedFrameCount(), 2u);
      }
      OpenALShutdown();
   }
}
