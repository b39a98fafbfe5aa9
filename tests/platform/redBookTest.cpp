// The CD-audio front end over a stand-in drive of ten tracks: the script functions, their
// last-error texts and the play-finished callback.

#include "platform/platformRedBook.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

namespace
{
   /// A drive that records what it was asked and answers like a real one.
   class FakeDrive : public RedBookDevice
   {
   public:
      // The optional counter lives outside the drive, so a test can still read it after the drive
      // has been deleted.
      explicit FakeDrive(const char* name, int* deleted = nullptr) : RedBookDevice(name), mDeleted(deleted) {}
      ~FakeDrive() override
      {
         if (mDeleted)
            ++*mDeleted;
      }
      bool open() override
      {
         // Refusing a second open lets a test prove that the front end closes a drive before
         // reopening it.
         if (mAcquired)
            return fail("Device is already open.");
         mAcquired = true;
         return succeed();
      }
      bool close() override
      {
         if (!mAcquired)
            return fail("Device has not been acquired");
         mAcquired = false;
         // Counts successful closes only; a refused one returns earlier.
         closes++;
         return succeed();
      }
      bool play(U32 track) override
      {
         if (!mAcquired)
            return fail("Device has not been acquired");
         // Tracks count from zero: with ten tracks, 0 to 9 play and 10 is refused.
         if (track >= tracks)
            return fail("Track index is out of range");
         playedTrack = S32(track);
         return succeed();
      }
      bool stop() override { return mAcquired ? succeed() : fail("Device has not been acquired"); }
      bool getTrackCount(U32* count) override
      {
         if (!mAcquired)
            return fail("Device has not been acquired");
         *count = tracks;
         return succeed();
      }
      bool getVolume(F32* volume) override
      {
         if (!mAcquired)
            return fail("Device has not been acquired");
         *volume = levelToVolume(level);
         return succeed();
      }
      bool setVolume(F32 volume) override
      {
         if (!mAcquired)
            return fail("Device has not been acquired");
         // Stores the converted level, not the volume, so tests can check the conversion itself
         // and getVolume has to convert back.
         level = volumeToLevel(volume);
         return succeed();
      }

      U32 tracks = 10;
      // Stays at -1 until a play request is accepted, which tells "nothing played" from track 0.
      S32 playedTrack = -1;
      U32 level = 0x8000;
      int closes = 0;

   private:
      // Sets the error text and returns false, so a method can refuse in one statement.
      bool fail(const char* message)
      {
         RedBook::setLastError(message);
         return false;
      }
      bool succeed()
      {
         // Clearing the text keeps an earlier failure from being reported after a call that
         // worked.
         RedBook::setLastError("");
         return true;
      }
      int* mDeleted;
   };

   class RedBookTest : public GameTreeTest
   {
   protected:
      // Installed devices are kept by RedBook itself, not by the fixture, so without this the next
      // test would still find them. They go before the base fixture is taken down.
      void TearDown() override
      {
         RedBook::destroy();
         GameTreeTest::TearDown();
      }
      // The first string is the function's name and the rest are its arguments; results come back
      // as text, so success reads "1" and failure "0".
      static std::string call(std::vector<std::string> call) { return callScriptFunction(call); }
   };

   TEST_F(RedBookTest, WithoutDevices)
   {
      installRedBookDevices();
      EXPECT_EQ(call({"redbookGetDeviceCount"}), "0") << "no drive is driven on this platform";
      EXPECT_EQ(call({"redbookOpen"}), "0");
      // Opening fails because no device can be found, while playing fails because none is open;
      // the two cases have different texts.
      EXPECT_EQ(call({"redbookGetLastError"}), "Failed to find device");
      EXPECT_EQ(call({"redbookPlay", "0"}), "0");
      EXPECT_EQ(call({"redbookGetLastError"}), "No device is currently open");
      EXPECT_EQ(call({"redbookGetTrackCount"}), "0");
      EXPECT_EQ(call({"redbookGetVolume"}), "0");
      EXPECT_EQ(call({"redbookClose"}), "0");
      // With no devices installed, even index 0 is out of range, and the name comes back empty.
      EXPECT_EQ(call({"redbookGetDeviceName", "0"}), "");
      EXPECT_EQ(call({"redbookGetLastError"}), "Invalid device index");
   }

   TEST_F(RedBookTest, PlayingATrackToItsEnd)
   {
      // RedBook owns the drive once it is installed and deletes it in destroy; this pointer is for
      // looking only and is valid until then. Installed second, the drive gets index 1.
      auto* drive = new FakeDrive("E:\\");
      RedBook::installDevice(new FakeDrive("D:\\"));
      RedBook::installDevice(drive);
      EXPECT_EQ(call({"redbookGetDeviceCount"}), "2");
      EXPECT_EQ(call({"redbookGetDeviceName", "1"}), "E:\\");
      EXPECT_EQ(call({"redbookOpen", "e:\\"}), "1") << "names compare without case";
      EXPECT_EQ(call({"redbookGetTrackCount"}), "10");

      runScript("function RedBookCallback(%status) { $redbookStatus = %status; }");
      EXPECT_EQ(call({"redbookPlay", "0"}), "1");
      EXPECT_EQ(drive->playedTrack, 0);
      EXPECT_EQ(call({"redbookGetLastError"}), "");
      handleRedBookNotify(drive, true);
      EXPECT_STREQ(Con::getVariable("$redbookStatus"), "PlayFinished");

      // Emptied first, or the "PlayFinished" from the earlier call would hide whether the next two
      // calls reach the script.
      Con::setVariable("$redbookStatus", "");
      handleRedBookNotify(drive, false);
      handleRedBookNotify(nullptr, true);
      EXPECT_STREQ(Con::getVariable("$redbookStatus"), "") << "only the open device's successful end calls back";

      EXPECT_EQ(call({"redbookPlay", "10"}), "0");
      EXPECT_EQ(call({"redbookGetLastError"}), "Track index is out of range");
      // The drive refuses to open while acquired, so a "1" here is possible only if it was closed
      // first; the close count confirms it.
      EXPECT_EQ(call({"redbookOpen", "E:\\"}), "1") << "opening it again closes it first";
      EXPECT_EQ(drive->closes, 1);
      EXPECT_EQ(call({"redbookOpen", "F:\\"}), "0");
      EXPECT_EQ(call({"redbookGetLastError"}), "Failed to find device");
   }

   TEST_F(RedBookTest, Volume)
   {
      auto* drive = new FakeDrive("D:\\");
      RedBook::installDevice(drive);
      ASSERT_EQ(call({"redbookOpen"}), "1") << "the first device without a name";
      // Volumes from 0 to 1 map onto levels 0 to 65535, with 0.5 landing on 32768. Values outside
      // are clamped: -0.5 gives 0 and 7 gives 65535.
      const struct
      {
         const char* volume;
         U32 level;
      } cases[] = {{"1.0", 65535}, {"0.5", 32768}, {"-0.5", 0}, {"7", 65535}};
      for (const auto& c : cases)
      {
         // Adds the volume being tried to any failure message from this round.
         SCOPED_TRACE(c.volume);
         EXPECT_EQ(call({"redbookSetVolume", c.volume}), "1");
         EXPECT_EQ(drive->level, c.level);
      }
      call({"redbookSetVolume", "-0.5"});
      EXPECT_EQ(call({"redbookGetVolume"}), "0");
   }

   TEST_F(RedBookTest, LastErrorTextsAndShutdown)
   {
      // 1023 characters is the longest text kept whole. One more, or a null pointer, is replaced
      // by a fixed message instead of being cut short.
      RedBook::setLastError(std::string(1023, 'x').c_str());
      EXPECT_EQ(std::string(RedBook::getLastError()).size(), 1023u);
      RedBook::setLastError(std::string(1024, 'x').c_str());
      EXPECT_STREQ(RedBook::getLastError(), "Invalid error string passed");
      RedBook::setLastError(nullptr);
      EXPECT_STREQ(RedBook::getLastError(), "Invalid error string passed");
      // The casts pick the overload, as a bare nullptr would be ambiguous between a device and a
      // name. Each overload reports its own text.
      EXPECT_FALSE(RedBook::open(static_cast<RedBookDevice*>(nullptr)));
      EXPECT_STREQ(RedBook::getLastError(), "Invalid device passed");
      EXPECT_FALSE(RedBook::open(static_cast<const char*>(nullptr)));
      EXPECT_STREQ(RedBook::getLastError(), "Invalid device name");

      int deleted = 0;
      auto* drive = new FakeDrive("D:\\", &deleted);
      RedBook::installDevice(drive);
      RedBook::installDevice(new FakeDrive("E:\\", &deleted));
      // One drive is open and the other is not, so destroy has to delete both kinds.
      ASSERT_TRUE(RedBook::open("D:\\"));
      RedBook::destroy();
      EXPECT_EQ(deleted, 2);
      EXPECT_EQ(RedBook::getDeviceCount(), 0);
      // The current device must be cleared as well, or it would point at a deleted drive.
      EXPECT_EQ(RedBook::getCurrentDevice(), nullptr);
   }
}
