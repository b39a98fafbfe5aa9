// The "Audio" script functions called the way scripts call them, on the fake OpenAL table: one
// table of calls with their results and the line each prints.

#include "audio/audio.h"
#include "audioTestSupport.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

using namespace SoundFixtures;

namespace
{
   // Runs the script functions against the fake table. The test framework builds the al member
   // with the fixture, before SetUp, and destroys it after TearDown, so opening and closing the
   // device both happen on the fake functions.
   class AudioFunctionsTest : public AudioTreeTest
   {
   protected:
      void SetUp() override
      {
         AudioTreeTest::SetUp();
         // 4000 mono samples at 8000 per second last half a second, which is where the 500
         // expected from alxGetWaveLen comes from.
         dir.writeFile("sounds/click.wav", wav16(1, 8000, std::vector<int16_t>(4000, 50)));
         ResourceManager::addPath("sounds");
         // A failed open ends SetUp here, so the datablocks below are not declared.
         ASSERT_TRUE(Audio::openDevice());
         // The two descriptions come first because the profiles name them. They differ in is3D:
         // FnPlain has no placement, while FnPlaced lets the tests set and read back positions.
         runScript("datablock AudioDescription(FnPlain) { volume = 1; };"
                   "datablock AudioDescription(FnPlaced) { volume = 1; is3D = true; maxDistance = 1000; };"
                   "datablock AudioProfile(FnClick) { filename = \"sounds/click.wav\"; description = FnPlain; };"
                   "datablock AudioProfile(FnPlacedClick) { filename = \"sounds/click.wav\"; description = FnPlaced; };");
      }
      void TearDown() override
      {
         // The device is closed while the datablocks still exist and while the fake is still
         // installed.
         Audio::closeDevice();
         // The profiles go before the descriptions they refer to, and all four go before the base
         // class tears the game tree down.
         runScript("FnClick.delete(); FnPlacedClick.delete(); FnPlain.delete(); FnPlaced.delete();");
         AudioTreeTest::TearDown();
      }
      FakeOpenAL al;
   };

   // Runs every row of one table against a single created source. A row checks the returned string
   // and also what the console printed.
   TEST_F(AudioFunctionsTest, CallsResultsAndMessages)
   {
      // The handle is needed before the table is built, since many rows embed it. The source is
      // created but not played, and a result of "0" would mean that no sound was made.
      const std::string handle = callScriptFunction({"alxCreateSource", "FnClick"});
      ASSERT_NE(handle, "0");
      struct Case
      {
         std::vector<std::string> call;
         const char* result;
         // Null is a check too: such a call must leave the console silent.
         const char* printed; ///< a line the call prints, or null for none
      };
      // The order of rows matters, because getters read what earlier setters stored. The gain row
      // writes 0.25 under a lower-case name and the next row reads 0.75 as AL_GAIN_LINEAR; the
      // listener rows go the other way, from linear 0.75 to gain 0.25. Channel volume 2.5 reads
      // back as 1, the upper limit, and channel 32 is already refused. Vectors come back with
      // three decimals, each number padded to seven characters and separated by one space, hence
      // the leading blanks in the expected text.
      const Case cases[] = {
         {{"alxPlay", "0"}, "0", "Unable to locate audio profile '0'"},
         {{"alxCreateSource", "NoSuchThing"}, "0", "Unable to locate audio profile/description 'NoSuchThing'"},
         // Counts outside the usage would read coordinates the call did not give.
         {{"alxCreateSource", "FnClick", "1", "2"}, "0", "usage: (profile, [x, y, z]) or (description, filename, [x, y, z]) Creates a sound without playing it; returns its handle."},
         {{"alxCreateSource", "FnPlain", "sounds/click.wav", "1", "2"}, "0", "alxCreateSource - wrong number of arguments."},
         {{"alxPlay", "FnClick", "1", "2"}, "0", "alxPlay - wrong number of arguments."},
         {{"alxSourcef", handle, "al_gain", "0.25"}, "", nullptr},
         {{"alxGetSourcef", handle, "AL_GAIN_LINEAR"}, "0.75", nullptr},
         {{"alxSourcef", handle, "AL_POSITION", "1"}, "", "cAudio_alxSourcef: invalid enum name 'AL_POSITION'"},
         {{"alxSource3f", handle, "AL_POSITION", "1 2 3"}, "", nullptr},
         {{"alxSource3f", handle, "AL_POSITION", "1", "2"}, "", "cAudio_alxSource3f: wrong number of args"},
         {{"alxSource3f", handle, "AL_PITCH", "1 2 3"}, "", "cAudio_alxSource3f: invalid enum name 'AL_PITCH'"},
         {{"alxGetSource3f", handle, "AL_POSITION"}, "  1.000   2.000   3.000", nullptr},
         {{"alxGetSource3f", handle, "AL_GAIN"}, "0 0 0", "cAudio_alxGetSource3f: invalid enum name 'AL_GAIN'"},
         {{"alxSourcei", handle, "AL_CONE_INNER_ANGLE", "30"}, "", nullptr},
         {{"alxGetSourcei", handle, "AL_CONE_INNER_ANGLE"}, "30", nullptr},
         {{"alxGetSourcei", handle, "AL_GAIN"}, "0", "cAudio_alxGetSourcei: invalid enum name 'AL_GAIN'"},
         {{"alxGetSourcef", handle, "AL_LOOPING"}, "0", "cAudio_alxGetSourcef: invalid enum name 'AL_LOOPING'"},
         {{"alxSetChannelVolume", "3", "2.5"}, "1", nullptr},
         {{"alxGetChannelVolume", "3"}, "1", nullptr},
         {{"alxSetChannelVolume", "32", "1"}, "0", "alxSetChannelVolume: channel '32' out of range [0, 32]"},
         {{"alxGetChannelVolume", "-1"}, "0", "alxGetChannelVolume: invalid channel '-1'"},
         {{"alxGetStreamPosition", handle}, "-1", nullptr},
         {{"alxGetStreamDuration", "0"}, "-1", nullptr},
         {{"alxListenerf", "AL_GAIN_LINEAR", "0.75"}, "", nullptr},
         {{"alxGetListenerf", "AL_GAIN"}, "0.25", nullptr},
         {{"alxListenerf", "AL_PITCH", "1"}, "", "alxListenerf: invalid enum name 'AL_PITCH'"},
         {{"alListener3f", "AL_POSITION", "4", "5", "6"}, "", nullptr},
         {{"alGetListener3f", "AL_POSITION"}, "  4.000   5.000   6.000", nullptr},
         {{"alListener3f", "AL_POSITION", "4", "5"}, "", "alListener3f: wrong number of arguments"},
         {{"alListener3f", "AL_ORIENTATION", "0 0 1"}, "", "alListener3f: invalid enum name 'AL_ORIENTATION'"},
         {{"alGetListeneri", "AL_GAIN"}, "0", "alGetListeneri: invalid enum name 'AL_GAIN'"},
         {{"alGetString", "AL_POSITION"}, "", "alGetString: invalid enum name 'AL_POSITION'"},
         {{"alxGetWaveLen", "sounds/click.wav"}, "500", nullptr},
         {{"alxGetWaveLen", "sounds/none.wav"}, "0", nullptr},
         {{"alxIsPlaying", "0"}, "0", nullptr},
         {{"alxStop", "0"}, "", nullptr},
         {{"voxaInitialize"}, "", "VOXA: Initialized"},
         {{"voxaShutdown"}, "", "VOXA: Shutdown"},
         {{"voxaEvent", "hello"}, "", nullptr},
         {{"OpenALRegisterExtensions"}, "", nullptr},
         // The console's own count check.
         {{"alxStopAll", "1"}, "", "usage: () Stops every sound."},
         {{"alxSourcef", handle, "AL_GAIN"}, "", "usage: (handle, enum, value) Sets a float attribute of a sound."},
      };
      for (const Case& c : cases)
      {
         // The joined call names the failing row, as all rows share the same check lines.
         std::string text;
         for (const std::string& part : c.call)
            text += part + " ";
         SCOPED_TRACE(text);
         // A new capture for each row keeps a line printed by one call from satisfying the check
         // of another.
         ConsoleCapture capture;
         EXPECT_EQ(callScriptFunction(c.call), c.result);
         // A row with a message passes if that line is among those printed, so further lines are
         // allowed. The text after << is evaluated only when a check fails, so the silent branch
         // reads texts()[0] only when there is a line.
         if (c.printed)
            EXPECT_TRUE(capture.contains(c.printed)) << (capture.texts().empty() ? "(nothing printed)" : capture.texts()[0]);
         else
            EXPECT_TRUE(capture.lines().empty()) << capture.texts()[0];
      }
   }

   // Follows sounds through their life: played from a profile, created from a description and a
   // file name, started by handle, stopped singly and then all together.
   TEST_F(AudioFunctionsTest, PlayingByProfileAndHandle)
   {
      // The position is one string of three numbers here and three separate arguments further
      // down; both forms must reach the source.
      const std::string placed = callScriptFunction({"alxPlay", "FnPlacedClick", "7 8 9"});
      ASSERT_NE(placed, "0");
      EXPECT_EQ(callScriptFunction({"alxIsPlaying", placed}), "1");
      EXPECT_EQ(callScriptFunction({"alxGetSource3f", placed, "AL_POSITION"}), "  7.000   8.000   9.000");
      const std::string origin = callScriptFunction({"alxPlay", "FnPlacedClick"});
      EXPECT_EQ(callScriptFunction({"alxGetSource3f", origin, "AL_POSITION"}), "  0.000   0.000   0.000")
         << "a profile played without a position plays at the origin";
      const std::string three = callScriptFunction({"alxPlay", "FnPlacedClick", "1", "2", "3"});
      EXPECT_EQ(callScriptFunction({"alxGetSource3f", three, "AL_POSITION"}), "  1.000   2.000   3.000");

      // Creating from a description needs the file name as well, which moves the coordinates one
      // argument further than with a profile.
      const std::string created = callScriptFunction({"alxCreateSource", "FnPlaced", "sounds/click.wav", "4", "5", "6"});
      ASSERT_NE(created, "0");
      EXPECT_EQ(callScriptFunction({"alxIsPlaying", created}), "0");
      // Playing an existing handle starts that same sound and returns the same handle, where
      // playing a profile makes a new one.
      EXPECT_EQ(callScriptFunction({"alxPlay", created}), created);
      EXPECT_EQ(callScriptFunction({"alxIsPlaying", created}), "1");
      callScriptFunction({"alxStop", created});
      EXPECT_EQ(callScriptFunction({"alxIsPlaying", created}), "0");
      // The first sound is still playing at this point, because a source in the fake does not run
      // out with time. Its "0" below is therefore the work of alxStopAll.
      callScriptFunction({"alxStopAll"});
      EXPECT_EQ(callScriptFunction({"alxIsPlaying", placed}), "0");
   }
}
