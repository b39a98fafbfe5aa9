/*
 * Checks the sound layer's rules against a fake OpenAL and a clock that moves only when a test
 * moves it, so culling, waiting and stream refills can be stepped through exactly. The fixture
 * writes a few sounds, and each test that needs a device calls start() to open one with a chosen
 * number of sources. Tests then act through the alx calls and compare two views: what the layer
 * reports for a handle, and what reached the fake's sources and buffers. Playback does not advance
 * by itself: a test marks a source stopped or its buffers played, then calls alxUpdate() to let
 * the layer react. The last test adds a second thread that feeds a stream under the layer's lock.
 */
#include "audio/audio.h"
#include "audio/audioLock.h"
#include "audio/audioStreamSource.h"
#include "audioTestSupport.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace SoundFixtures;
using Description = AudioDescription::Description;

namespace
{
   // The time in milliseconds that the layer sees. It outlives a single test, so SetUp puts it
   // back to its starting value.
   U32 gFakeNow = 0;
   U32 fakeNow()
   {
      return gFakeNow;
   }

   // Sets only the four fields these tests vary; the rest keep the defaults of Description. type
   // is the volume channel the sound belongs to.
   Description sound(F32 volume, bool looping = false, bool streaming = false, S32 type = 0)
   {
      Description d;
      d.mVolume = volume;
      d.mIsLooping = looping;
      d.mIsStreaming = streaming;
      d.mType = type;
      return d;
   }

   /// The sound layer on the fake table with a fake clock, over a game tree holding a few sounds.
   class SoundLayerTest : public AudioTreeTest
   {
   protected:
      void SetUp() override
      {
         AudioTreeTest::SetUp();
         // 8,000 samples at 8,000 Hz last exactly one second, which WaveLength relies on.
         dir.writeFile("sounds/click.wav", wav16(1, 8000, std::vector<int16_t>(8000, 100)));
         // The LIST body has five bytes, an odd size, so a pad byte follows it. A reader has to
         // step over both to find the 40,000 bytes of sound.
         dir.writeFile("sounds/long.wav", riff(fmt(1, 1, 8000, 16) + chunk("LIST", "INFOx") + chunk("data", pattern(40000))));
         // 1,000 mono 16-bit frames decode to 2,000 bytes, far less than one 32 KB stream chunk.
         dir.writeFile("sounds/short.ogg", vorbis(1, 8000, 1000));
         // Longer than 16 chunks of 32 KB: 600,000 bytes of mono 16-bit.
         dir.writeFile("sounds/song.ogg", vorbis(1, 8000, 300000));
         // Comes after the files are written; a test that writes more files later calls it again.
         ResourceManager::addPath("sounds");
         gFakeNow = 10000;
         Audio::setTickSource(&fakeNow);
      }
      // The device closes while the fake clock and the fake table are still there: al is a member
      // and outlives TearDown. Closing also has to work with no device open, since one test closes
      // it itself and StreamFactoryNames does not open one.
      void TearDown() override
      {
         Audio::closeDevice();
         Audio::setTickSource(nullptr);
         AudioTreeTest::TearDown();
      }
      // Caps the sources the fake hands out and checks that the layer settled on exactly that many
      // slots. Call it before creating sounds.
      void start(ALsizei sources = 16)
      {
         al.maxSources = sources;
         ASSERT_TRUE(Audio::openDevice());
         ASSERT_EQ(Audio::getSourceCount(), U32(sources));
      }
      // Creates and plays in one step. Returns 0 if the layer refused to create the sound.
      U32 play(const Description& d, const char* file = "sounds/click.wav")
      {
         const U32 handle = alxCreateSourceCore(&d, file);
         return handle ? alxPlayHandle(handle) : 0;
      }
      // Finds the fake source behind a handle that holds a slot. It assumes that the device's
      // sources were the last ones generated and are numbered in slot order: with 16 sources and
      // nextSource at 17, slot 0 is source 1 and slot 3 is source 4.
      FakeOpenAL::Source& sourceOf(U32 handle)
      {
         const S32 slot = Audio::findSlot(handle);
         EXPECT_GE(slot, 0);
         return al.sources[al.nextSource - Audio::getSourceCount() + U32(slot)];
      }
      /// Stops the AL source under a handle, as if it had played to its end.
      void finish(U32 handle) { sourceOf(handle).state = AL_STOPPED; }

      FakeOpenAL al;
   };

   // With every slot taken by sounds of volume 0.8, a newcomer gets in only by being louder than
   // one of them, and it pushes out exactly one.
   TEST_F(SoundLayerTest, CullingWhenEverySlotIsBusy)
   {
      // Two pool sizes show that the limit follows the number of sources the device gave.
      for (ALsizei sources : {16, 5})
      {
         SCOPED_TRACE(sources);
         start(sources);
         std::vector<U32> playing;
         for (ALsizei i = 0; i < sources; i++)
            playing.push_back(play(sound(0.8f)));
         for (U32 handle : playing)
            ASSERT_TRUE(alxIsPlaying(handle));

         EXPECT_EQ(play(sound(0.5f)), 0u) << "a quieter sound gets nothing";
         for (U32 handle : playing)
            EXPECT_TRUE(alxIsPlaying(handle)) << "and stops nothing";

         const U32 loud = play(sound(1.0f));
         ASSERT_NE(loud, 0u);
         EXPECT_TRUE(alxIsPlaying(loud));
         EXPECT_EQ(Audio::findSlot(playing[0]), -1) << "the first of the equally quiet sounds made room";
         for (size_t i = 1; i < playing.size(); i++)
            EXPECT_TRUE(alxIsPlaying(playing[i]));
         // Closed here so that the next round's start() opens a device with the new source count.
         Audio::closeDevice();
      }
   }

   TEST_F(SoundLayerTest, CreationOutcomes)
   {
      start();
      struct Case
      {
         const char* what;
         Description description;
         F32 channelVolume;
         bool handle;
      };
      // One-shots and streams need a gain above 0.05 after channel scaling: 0.08 on a channel at
      // 0.5 gives 0.04 and is refused. Looping sounds skip that test because they may wait for a
      // slot. The two bad channel numbers use full volume, so only the number can be the reason
      // for refusal.
      const Case cases[] = {
         {"gain at the floor", sound(0.05f), 1.0f, false},
         {"just above it", sound(0.0501f), 1.0f, true},
         {"the channel scales the gain", sound(0.08f), 0.5f, false},
         {"a silent channel refuses one-shots", sound(1.0f), 0.0f, false},
         {"but not looping sounds", sound(1.0f, true), 0.0f, true},
         {"nor quiet looping sounds", sound(0.01f, true), 1.0f, true},
         {"a quiet stream gets nothing", sound(0.01f, false, true), 1.0f, false},
         {"channel 32", sound(1.0f, false, false, 32), 1.0f, false},
         {"a negative channel", sound(1.0f, false, false, -1), 1.0f, false},
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.what);
         alxSetChannelVolume(0, c.channelVolume);
         // The streamed case names a file that can be streamed, so its refusal comes from the
         // volume and not from the name.
         const U32 handle = alxCreateSourceCore(&c.description, c.description.mIsStreaming ? "sounds/song.ogg" : "sounds/click.wav");
         EXPECT_EQ(handle != 0, c.handle);
         // Frees the slot before the next case. Refused cases pass 0 here, which the call accepts.
         alxStopHandle(handle);
      }
      alxSetChannelVolume(0, 1.0f);
      const Description oneShot = sound(1.0f);
      EXPECT_EQ(alxCreateSourceCore(&oneShot, "sounds/missing.wav"), 0u);
      EXPECT_EQ(alxCreateSourceCore(&oneShot, ""), 0u);
      EXPECT_EQ(alxCreateSourceCore(nullptr, "sounds/click.wav"), 0u);
      const Description stream = sound(1.0f, false, true);
      EXPECT_EQ(alxCreateSourceCore(&stream, "sounds/song.mp3"), 0u) << "no stream for that name";
   }

   TEST_F(SoundLayerTest, StreamsReadTheExtensibleLayoutAndSayWhyAnOggFileCannotPlay)
   {
      dir.writeFile("sounds/wide.wav", riff(fmtExtensible(2, 22050, 16, 1) + chunk("data", pattern(4000))));
      dir.writeFile("sounds/voice.ogg", opusHeaders(2, 48000));
      // Registers the folder again so that the two files just written are found.
      ResourceManager::addPath("sounds");
      start();
      const Description stream = sound(1.0f, false, true);
      ConsoleCapture capture;
      const U32 wide = alxCreateSourceCore(&stream, "sounds/wide.wav");
      ASSERT_NE(wide, 0u) << ::testing::PrintToString(capture.texts());
      // The stream has not been played yet: creating it already fills and queues its first
      // buffers.
      const FakeOpenAL::Upload* upload = al.uploadOf(sourceOf(wide).queue.at(0));
      ASSERT_NE(upload, nullptr);
      EXPECT_EQ(upload->format, AL_FORMAT_STEREO16);
      EXPECT_EQ(upload->frequency, 22050);
      // Checked before the Opus file is tried, because the same capture also collects that file's
      // message.
      EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.texts());

      EXPECT_EQ(alxCreateSourceCore(&stream, "sounds/voice.ogg"), 0u);
      EXPECT_TRUE(capture.contains("VorbisStreamSource: 'sounds/voice.ogg' holds Opus audio; only Ogg Vorbis sound plays."))
         << ::testing::PrintToString(capture.texts());
   }

   // The top four bits of a handle say what kind of sound it is: 0x80000000 for a looping sound,
   // 0x40000000 for a stream, none for a plain one-shot. The low 28 bits are a running number.
   TEST_F(SoundLayerTest, HandleBits)
   {
      start();
      const Description oneShotDescription = sound(1.0f);
      const U32 oneShot = alxCreateSourceCore(&oneShotDescription, "sounds/click.wav");
      const Description loopingDescription = sound(1.0f, true);
      const U32 looping = alxCreateSourceCore(&loopingDescription, "sounds/click.wav");
      const Description streamDescription = sound(1.0f, true, true);
      const U32 stream = alxCreateSourceCore(&streamDescription, "sounds/song.ogg");
      EXPECT_EQ(oneShot & 0xF0000000u, 0u);
      EXPECT_EQ(looping & 0xF0000000u, 0x80000000u);
      EXPECT_LT(S32(looping), 0) << "scripts see looping handles as negative numbers";
      EXPECT_EQ(stream & 0xF0000000u, 0x40000000u) << "a looping stream loops by itself";
      // The second sound created gets the next number, whatever its kind bits are.
      EXPECT_EQ(looping & 0x0FFFFFFFu, (oneShot & 0x0FFFFFFFu) + 1);

      EXPECT_EQ(alxPlayHandle(0), 0u);
      alxStopHandle(0);
      EXPECT_EQ(alxPlayHandle(looping), looping);
      EXPECT_TRUE(alxIsPlaying(looping));
      EXPECT_FALSE(alxIsPlaying(oneShot)) << "created, not played";
   }

   // An update takes the slot from a one-shot that was created but not played, so create and play
   // belong together without an update in between. A stream may sit idle.
   TEST_F(SoundLayerTest, UnplayedSoundsLoseTheirSlotsButStreamsKeepThem)
   {
      start();
      const Description oneShot = sound(1.0f), streamDescription = sound(1.0f, false, true);
      const U32 idle = alxCreateSourceCore(&oneShot, "sounds/click.wav");
      const U32 stream = alxCreateSourceCore(&streamDescription, "sounds/song.ogg");
      ASSERT_GE(Audio::findSlot(idle), 0);
      alxUpdate();
      EXPECT_EQ(Audio::findSlot(idle), -1);
      // The handle comes back although the sound is gone, so this return value does not prove that
      // anything plays; alxIsPlaying does.
      EXPECT_EQ(alxPlayHandle(idle), idle);
      EXPECT_FALSE(alxIsPlaying(idle)) << "playing it does nothing now";
      EXPECT_GE(Audio::findSlot(stream), 0);
      alxPlayHandle(stream);
      EXPECT_TRUE(alxIsPlaying(stream));
   }

   // A looping sound keeps its handle while it has no slot, and updates give it one when there is
   // room, enough time has passed and it is loud enough.
   TEST_F(SoundLayerTest, LoopingSoundsWaitForRoomAndRestart)
   {
      start();
      std::vector<U32> loud;
      for (int i = 0; i < 16; i++)
         loud.push_back(play(sound(0.9f)));
      const Description quietLoop = sound(0.5f, true);
      const U32 looping = alxCreateSourceCore(&quietLoop, "sounds/click.wav");
      ASSERT_NE(looping, 0u) << "a looping sound always gets a handle";
      EXPECT_EQ(Audio::findSlot(looping), -1);
      // Playing it without a slot is remembered: the update further down starts it with no second
      // play call.
      alxPlayHandle(looping);
      EXPECT_EQ(Audio::findSlot(looping), -1) << "no room yet";

      alxStopHandle(loud[3]);
      alxUpdate();
      ASSERT_GE(Audio::findSlot(looping), 0) << "it starts by itself once a slot is free";
      EXPECT_TRUE(alxIsPlaying(looping));

      // Culled after it played, it waits at least 500 ms before it comes back.
      const U32 louder = play(sound(1.0f));
      // All 16 slots were full again, and the loop at 0.5 was the quietest among sounds at 0.9, so
      // it lost its slot at time 10000.
      ASSERT_NE(louder, 0u);
      EXPECT_EQ(Audio::findSlot(looping), -1) << "the quietest sound made room";
      // Makes room first, so that only the waiting time can keep the loop out. At 10499 it still
      // waits; at 10500 it returns.
      alxStopHandle(loud[5]);
      gFakeNow += 499;
      alxUpdate();
      EXPECT_EQ(Audio::findSlot(looping), -1);
      gFakeNow += 1;
      alxUpdate();
      EXPECT_GE(Audio::findSlot(looping), 0) << "the same handle plays again";
      EXPECT_TRUE(alxIsPlaying(looping));

      // A restart needs a score above 0.1.
      alxSourcef(looping, Audio::AL_GAIN_LINEAR, 0.05f);
      const U32 loudest = play(sound(1.0f));
      ASSERT_NE(loudest, 0u);
      alxStopHandle(loud[6]);
      // Twice the waiting time, with a slot free, so the low volume is the only thing left to hold
      // the loop back.
      gFakeNow += 1000;
      alxUpdate();
      EXPECT_EQ(Audio::findSlot(looping), -1) << "too quiet to come back";
   }

   // A channel's volume reaches sounds that are already playing on it and leaves other channels
   // alone. Values above 1 are accepted but clamped, as 2.5 is to 1.0; a channel number out of
   // range fails and reads as 0.
   TEST_F(SoundLayerTest, ChannelVolumes)
   {
      start();
      const U32 music = play(sound(0.8f, false, false, 3));
      const U32 effect = play(sound(0.8f, false, false, 4));
      ASSERT_TRUE(alxSetChannelVolume(3, 0.0f));
      EXPECT_EQ(sourceOf(music).floats[AL_GAIN], 0.0f) << "silenced at once";
      EXPECT_GT(sourceOf(effect).floats[AL_GAIN], 0.0f);
      EXPECT_TRUE(alxSetChannelVolume(4, 2.5f));
      EXPECT_EQ(alxGetChannelVolume(4), 1.0f);
      EXPECT_FALSE(alxSetChannelVolume(32, 1.0f));
      EXPECT_EQ(alxGetChannelVolume(32), 0.0f);
   }

   // Volume (AL_GAIN_LINEAR) and gain (AL_GAIN) are two scales joined by a table, so a gain reads
   // back as a table entry and not as the number that was set.
   TEST_F(SoundLayerTest, GainsGoThroughTheVolumeTable)
   {
      start();
      const U32 handle = play(sound(1.0f));
      // Gains between two entries drop to the lower one, 0.355 to 0.35 and 0.77 to 0.75, and
      // anything above 1 becomes 1.
      const struct
      {
         F32 gain, readBack;
      } cases[] = {{0.355f, 0.35f}, {0.77f, 0.75f}, {0.3f, 0.3f}, {0.0f, 0.0f}, {1.5f, 1.0f}};
      for (const auto& c : cases)
      {
         SCOPED_TRACE(c.gain);
         alxSourcef(handle, AL_GAIN, c.gain);
         // Starts at a value that no case expects, so an output left unwritten shows up even where
         // 0 is expected.
         ALfloat gain = -1.0f;
         alxGetSourcef(handle, AL_GAIN, &gain);
         EXPECT_FLOAT_EQ(gain, c.readBack);
      }
      // Volume 0.75 and gain 0.25 map onto each other exactly. At the top, gain 0.99 is volume
      // 127/128, and volume 0.999, which lies between that and 1, still gives 0.99.
      EXPECT_EQ(alxVolumeToGain(0.75f), 0.25f);
      EXPECT_EQ(alxVolumeToGain(0.999f), 0.99f);
      EXPECT_EQ(alxVolumeToGain(-1.0f), 0.0f);
      EXPECT_EQ(alxGainToVolume(0.25f), 0.75f);
      EXPECT_EQ(alxGainToVolume(0.99f), 127.0f / 128.0f);

      // The caller sets a volume, but the OpenAL source receives the gain from the table; the
      // listener below works the same way.
      alxSourcef(handle, Audio::AL_GAIN_LINEAR, 0.75f);
      EXPECT_EQ(sourceOf(handle).floats[AL_GAIN], 0.25f);
      alxListenerf(Audio::AL_GAIN_LINEAR, 0.75f);
      EXPECT_EQ(al.listenerGain, 0.25f);
      ALfloat listener = 0.0f;
      alxGetListenerf(Audio::AL_GAIN_LINEAR, &listener);
      EXPECT_EQ(listener, 0.75f);
   }

   // The slots are full of louder sounds, so the loop has a handle but no source. What is set on
   // it must be kept by the layer and read back from there.
   TEST_F(SoundLayerTest, ParametersOfSoundsWithoutASlot)
   {
      start();
      for (int i = 0; i < 16; i++)
         play(sound(0.9f));
      const Description quietLoop = sound(0.5f, true);
      const U32 looping = alxCreateSourceCore(&quietLoop, "sounds/click.wav");
      alxSourcef(looping, AL_PITCH, 2.0f);
      alxSourcef(looping, Audio::AL_GAIN_LINEAR, 0.75f);
      alxSource3f(looping, AL_POSITION, 1.0f, 2.0f, 3.0f);
      alxSourcei(looping, AL_CONE_INNER_ANGLE, 45);
      // The starting values differ from the expected results. The 7 stays in place if a getter
      // leaves its output alone, as it must for an unkept parameter and for an unknown handle.
      ALfloat pitch = 0.0f, gain = 0.0f, x = 0, y = 0, z = 0, untouched = 7.0f;
      ALint looped = 0, cone = 0;
      alxGetSourcef(looping, AL_PITCH, &pitch);
      alxGetSourcef(looping, AL_GAIN, &gain);
      alxGetSource3f(looping, AL_POSITION, &x, &y, &z);
      alxGetSourcei(looping, AL_LOOPING, &looped);
      alxGetSourcei(looping, AL_CONE_INNER_ANGLE, &cone);
      alxGetSourcef(looping, AL_ROLLOFF_FACTOR, &untouched);
      EXPECT_EQ(pitch, 2.0f);
      EXPECT_EQ(gain, 0.25f);
      EXPECT_EQ(z, 3.0f);
      // This was not set by a call; it comes from the looping description.
      EXPECT_EQ(looped, 1);
      EXPECT_EQ(cone, 45);
      EXPECT_EQ(untouched, 7.0f) << "a parameter the sound does not keep";
      alxGetSourcef(0x1234, AL_PITCH, &untouched);
      EXPECT_EQ(untouched, 7.0f);
   }

   TEST_F(SoundLayerTest, WaveLength)
   {
      start();
      const U32 handle = play(sound(1.0f));
      ALint buffer = 0;
      // The length is asked of a buffer and not of a handle, so the buffer name is read from the
      // playing source first.
      alxGetSourcei(handle, AL_BUFFER, &buffer);
      EXPECT_EQ(alxGetWaveLen(ALuint(buffer)), 1000) << "8,000 samples at 8 kHz";
      EXPECT_EQ(alxGetWaveLen(ALuint(-1)), 0);
      // Capturing begins after the call with -1, so the message found can only come from 9999.
      ConsoleCapture capture;
      EXPECT_EQ(alxGetWaveLen(9999), 0);
      EXPECT_TRUE(capture.contains("alxGetWaveLen: invalid buffer"));
   }

   // Creating a stream queues its file in chunks of up to 32,768 bytes; 40,000 bytes give one full
   // chunk and a rest of 7,232.
   TEST_F(SoundLayerTest, FileStreamsQueueChunks)
   {
      start();
      const Description wav = sound(1.0f, false, true);
      const U32 handle = alxCreateSourceCore(&wav, "sounds/long.wav");
      ASSERT_NE(handle, 0u);
      std::vector<ALsizei> sizes;
      for (ALuint buffer : sourceOf(handle).queue)
         sizes.push_back(al.uploadOf(buffer)->size);
      EXPECT_EQ(sizes, (std::vector<ALsizei>{32768, 7232})) << "40,000 bytes after a LIST chunk";
      const std::vector<unsigned char>& first = al.uploadOf(sourceOf(handle).queue[0])->bytes;
      // Each pattern byte depends only on its index, so pattern(8) equals the start of the longer
      // pattern in the file.
      EXPECT_EQ(std::string(first.begin(), first.begin() + 8), pattern(8)) << "the data, not the header";

      ConsoleCapture capture;
      EXPECT_EQ(alxGetStreamPosition(handle), -1.0f);
      EXPECT_EQ(alxGetStreamDuration(handle), -1.0f);
      EXPECT_TRUE(capture.contains("GetElapsedTime not implemented in WaveStreams yet"));
      EXPECT_TRUE(capture.contains("GetTotalTime not implemented in WaveStreams yet"));
      // A sound that is no stream gives the same -1 as a WAV stream, so the value alone does not
      // tell the two apart.
      EXPECT_EQ(alxGetStreamPosition(play(sound(1.0f))), -1.0f) << "no stream";

      // Played to its end, the WAV stream goes with its slot.
      alxPlayHandle(handle);
      finish(handle);
      alxUpdate();
      EXPECT_EQ(Audio::findSlot(handle), -1);
      EXPECT_EQ(alxFindStreamSource(handle), nullptr) << "dropped, so it never drives the slot's next sound";
   }

   // A stream has 16 buffers. A looping one wraps around to fill them all, while a one-time stream
   // is topped up until its file ends and then gives up its slot.
   TEST_F(SoundLayerTest, VorbisStreamsRefillLoopAndRestart)
   {
      start();
      const Description loop = sound(1.0f, true, true);
      const U32 looping = play(loop, "sounds/short.ogg");
      ASSERT_NE(looping, 0u);
      EXPECT_EQ(sourceOf(looping).queue.size(), 16u) << "a loop shorter than a chunk fills every buffer";
      // Each buffer holds one whole pass of the file, 1,000 frames of two bytes.
      for (ALuint buffer : sourceOf(looping).queue)
         EXPECT_EQ(al.uploadOf(buffer)->size, 2000);
      EXPECT_NEAR(alxGetStreamDuration(looping), 1000.0f / 8000.0f, 1e-3);

      const Description once = sound(1.0f, false, true);
      const U32 song = play(once, "sounds/song.ogg");
      ASSERT_NE(song, 0u);
      // The source's name is kept because the song loses its slot later, and sourceOf() would then
      // have nothing to look up.
      const ALuint songSource = al.nextSource - 16 + U32(Audio::findSlot(song));
      const size_t queued = al.sources[songSource].queue.size();
      EXPECT_EQ(queued, 16u);

      // It ran dry before its end: the update refills it and plays the fresh buffers.
      al.process(songSource, 16);
      // Playing all 16 queued buffers stops the source although the file has more: 600,000 bytes
      // need 19 chunks of 32 KB, so three are left. The layer has to tell this stop from the real
      // end.
      ASSERT_EQ(al.sources[songSource].state, AL_STOPPED);
      alxUpdate();
      EXPECT_EQ(al.sources[songSource].state, AL_PLAYING);
      EXPECT_GE(Audio::findSlot(song), 0);

      // At its end it stays stopped and goes with its slot.
      for (int round = 0; round < 8; round++)
      {
         al.process(songSource, 16);
         alxUpdate();
      }
      EXPECT_EQ(Audio::findSlot(song), -1);
      EXPECT_EQ(alxFindStreamSource(song), nullptr);
      EXPECT_GE(Audio::findSlot(looping), 0) << "the loop plays on";
   }

   // The factory goes by name alone, ignoring case: the special name oggMixedStream first, else
   // the ending with its dot. So ".ogg" is enough and "ogg" is not.
   TEST_F(SoundLayerTest, StreamFactoryNames)
   {
      const struct
      {
         const char* name;
         const char* kind;
      } cases[] = {{"oggMixedStream", "mixed"}, {"OGGMIXEDSTREAM", "mixed"}, {"a.wav", "wav"}, {"b.OGG", "ogg"},
                   {".ogg", "ogg"},              {"ogg", nullptr},           {"x.mp3", nullptr}, {"", nullptr}};
      for (const auto& c : cases)
      {
         SCOPED_TRACE(c.name);
         AudioStreamSource* stream = createAudioStreamSource(c.name);
         // The null kind is handled first because a std::string cannot be built from a null
         // pointer.
         if (!c.kind)
            EXPECT_EQ(stream, nullptr);
         else if (std::string(c.kind) == "mixed")
            EXPECT_NE(dynamic_cast<OggMixedStreamSource*>(stream), nullptr);
         else if (std::string(c.kind) == "wav")
            EXPECT_NE(dynamic_cast<WavStreamSource*>(stream), nullptr);
         else
            EXPECT_NE(dynamic_cast<VorbisStreamSource*>(stream), nullptr);
         // The caller owns what the factory returns.
         delete stream;
      }
   }

   // The pool hands out its 128 buffers once each, then only those the source has finished
   // playing, oldest first. Getting 0 means none is free at the moment.
   TEST_F(SoundLayerTest, MixedPoolHandsOutEveryBufferThenPlayedOnes)
   {
      start();
      const Description mixed = sound(1.0f, false, true);
      const U32 handle = alxCreateSourceCore(&mixed, "oggMixedStream");
      ASSERT_NE(handle, 0u);
      auto* pool = dynamic_cast<OggMixedStreamSource*>(alxFindStreamSource(handle));
      ASSERT_NE(pool, nullptr);
      std::set<ALuint> handedOut;
      for (int i = 0; i < 128; i++)
      {
         const ALuint buffer = pool->getFreeBuffer();
         ASSERT_NE(buffer, 0u);
         handedOut.insert(buffer);
         EXPECT_TRUE(pool->queueBuffer(buffer));
      }
      EXPECT_EQ(handedOut.size(), 128u);
      EXPECT_EQ(pool->getFreeBuffer(), 0u) << "none played yet";
      const ALuint source = al.nextSource - 16 + U32(Audio::findSlot(handle));
      // Read before the buffer is processed, while it is still at the front of the queue.
      const ALuint first = al.sources[source].queue.front();
      al.process(source, 1);
      EXPECT_EQ(pool->getFreeBuffer(), first);
      // Stopping frees the stream, so pool must not be used after this.
      alxStopHandle(handle);
      EXPECT_EQ(alxFindStreamSource(handle), nullptr);
   }
}

namespace
{
   // Runs the pool from two threads at once: one finds the stream, takes a buffer and queues it,
   // while the other updates the layer and finally stops the sound.
   TEST_F(SoundLayerTest, AProducerThreadFillsTheMixedPoolWhileTheLayerUpdatesAndStops)
   {
      start();
      const Description mixed = sound(1.0f, false, true);
      const U32 handle = alxPlayHandle(alxCreateSourceCore(&mixed, "oggMixedStream"));
      // Fatal checks belong before the thread starts: returning from the test with the thread not
      // joined would end the whole program.
      ASSERT_NE(handle, 0u);
      // Written by the producer and read by the main thread without the lock, hence atomic.
      std::atomic<int> queued{0};
      std::thread producer([&] {
         // The video player's side: every use of its stream happens under the layer's lock, so
         // the main thread cannot free it in between.
         while (true)
         {
            // Taken anew in each pass and released at its end, so the main thread gets its turn.
            // The stream is looked up again each time because it may have been freed in between.
            AudioLock lock;
            auto* pool = dynamic_cast<OggMixedStreamSource*>(alxFindStreamSource(handle));
            // A missing stream is the producer's only signal to finish.
            if (!pool)
               return;
            // With no free buffer the pass simply ends and the next one tries again.
            if (const ALuint buffer = pool->getFreeBuffer())
               if (pool->queueBuffer(buffer))
                  queued++;
         }
      });
      // Runs at least 200 updates, and goes on until 128 buffers have been queued, however slowly
      // the producer is scheduled.
      for (int i = 0; i < 200 || queued < 128; i++)
         alxUpdate();
      // Must come before join(): the producer loops until the stream is gone, so joining first
      // would wait forever.
      alxStopHandle(handle);
      producer.join();
      EXPECT_GE(queued.load(), 128);
      EXPECT_EQ(alxFindStreamSource(handle), nullptr);
   }
}
