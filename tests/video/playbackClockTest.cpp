// The video player's sound clock: how it jumps as OpenAL moves from buffer to buffer, what an
// unknown buffer does, and that its record pool empties.

#include "video/theoraPlayerClock.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
   class PlaybackClockTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };

   TEST_F(PlaybackClockTest, JumpsByWholeBuffersAsTheyStartPlaying)
   {
      PlaybackClock clock;
      // Buffers 1, 2, 3 queued, then 1 refilled and queued again behind them.
      clock.postBuffer(1, 0.25);
      clock.postBuffer(2, 0.5);
      clock.postBuffer(3, 1.0);
      clock.postBuffer(1, 2.0);
      struct Step
      {
         U32 playing;
         double added;
      };
      // Each new buffer adds its own length and that of every older posting it passes; the same
      // buffer seen twice adds nothing.
      const Step steps[] = {{1, 0.25}, {1, 0.0}, {3, 1.5}, {3, 0.0}, {1, 2.0}, {1, 0.0}};
      for (const Step& step : steps)
         EXPECT_DOUBLE_EQ(clock.advancetime(step.playing), step.added) << "buffer " << step.playing;
      EXPECT_EQ(clock.getPostedCount(), 0u);
   }

   TEST_F(PlaybackClockTest, UnknownBufferWarnsAndAddsNothing)
   {
      PlaybackClock clock;
      clock.postBuffer(7, 0.5);
      ConsoleCapture capture;
      EXPECT_EQ(clock.advancetime(9), 0.0);
      EXPECT_TRUE(capture.contains("PlaybackClock::advancetime - no last occurrence for buffer 9 found!"));
      capture.clear();
      EXPECT_EQ(clock.advancetime(9), 0.0) << "the same buffer again is not looked up again";
      EXPECT_TRUE(capture.lines().empty());
      EXPECT_EQ(clock.getPostedCount(), 1u);
      EXPECT_DOUBLE_EQ(clock.advancetime(7), 0.5);
   }

   TEST_F(PlaybackClockTest, ResetEmptiesThePoolAndForgetsTheLastBuffer)
   {
      PlaybackClock clock;
      // Enough records for several blocks of the pool.
      for (U32 i = 0; i < 3000; i++)
         clock.postBuffer(i % 128 + 1, 0.01);
      EXPECT_EQ(clock.getPostedCount(), 3000u);
      clock.advancetime(5);
      clock.reset();
      EXPECT_EQ(clock.getPostedCount(), 0u);
      clock.postBuffer(5, 0.125);
      EXPECT_DOUBLE_EQ(clock.advancetime(5), 0.125) << "after a reset the old last buffer counts as new";
   }
}
