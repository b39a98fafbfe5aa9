// The time step, driven by hand with an injected real-time clock and a stand-in for the
// subsystems it calls, so each case sees exactly which calls a step made.

#include "game/timeStep.h"

#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "game/gameSubsystems.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformTime.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
   U32 gFakeNow = 0;
   int gSoundUpdates = 0;
   U32 fakeClock()
   {
      return gFakeNow;
   }

   class RecordingSubsystems : public GameSubsystems
   {
   public:
      int serverSends = 0;
      int clientSends = 0;
      int timeoutChecks = 0;
      void sendServerPackets() override { ++serverSends; }
      void sendClientPackets() override { ++clientSends; }
      void checkTimeouts() override { ++timeoutChecks; }
   };

   /// A canvas that records the pre-render-only flag of every frame it is asked for.
   class FrameCountingCanvas : public GuiCanvas
   {
   public:
      std::vector<bool> frames;
      void renderFrame(bool preRenderOnly, bool) override { frames.push_back(preRenderOnly); }
   };

   class TimeStepTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         previousSubsystems = GameSubsystems::install(&subsystems);
         step.setRealClock(&fakeClock);
         gSoundUpdates = 0;
         step.setSoundUpdate([] { ++gSoundUpdates; });
         gFakeNow = 1000;
      }
      // Whatever was installed before (the networking objects, in a program that runs the game)
      // comes back.
      void TearDown() override { GameSubsystems::install(previousSubsystems); }
      GameSubsystems* previousSubsystems = nullptr;

      /// Runs one step and answers how far the simulation and the virtual clock moved.
      std::pair<U32, U32> advance(U32 elapsed)
      {
         const U32 simBefore = Sim::getCurrentTime();
         const U32 virtualBefore = Platform::getVirtualMilliseconds();
         gFakeNow += elapsed;
         step.process(elapsed);
         return { Sim::getCurrentTime() - simBefore, Platform::getVirtualMilliseconds() - virtualBefore };
      }

      RecordingSubsystems subsystems;
      GameTimeStep step;
   };
}

TEST_F(TimeStepTest, ElapsedTimeIsLimitedAndScaled)
{
   struct Case
   {
      U32 elapsed;
      F32 timeScale;
      S32 timeAdvance;
      U32 simulated;
      U32 virtualClock;
   };
   const Case cases[] = {
      { 5000, 1.0f, 0, 1024, 1024 },
      { 5000, 0.5f, 0, 512, 1024 },
      { 20, 1.0f, 10, 10, 20 },
      { 3000, 1.0f, 10, 10, 1024 },
      { 100, 0.0f, 0, 0, 100 }, // the simulation stands still, the virtual clock does not
      { 33, 0.5f, 0, 16, 33 },  // truncated toward zero
   };
   for (const Case& c : cases)
   {
      step.timeScale = c.timeScale;
      step.timeAdvance = c.timeAdvance;
      const auto moved = advance(c.elapsed);
      EXPECT_EQ(moved.first, c.simulated) << c.elapsed << " ms at scale " << c.timeScale;
      EXPECT_EQ(moved.second, c.virtualClock) << c.elapsed << " ms at scale " << c.timeScale;
   }
}

TEST_F(TimeStepTest, OutOfRangeSettingsAreClampedWithOneWarning)
{
   struct Case
   {
      F32 timeScale;
      S32 timeAdvance;
      F32 clampedScale;
      S32 clampedAdvance;
      U32 simulated;
   };
   const Case cases[] = {
      { -1.0f, 0, 0.0f, 0, 0 },
      { 1.0f, -5, 1.0f, 0, 100 },
      { 1.0e9f, 0, GameTimeStep::MaxTimeScale, 0, 100 * U32(GameTimeStep::MaxTimeScale) },
      { 1.0f, 2000000000, 1.0f, GameTimeStep::MaxTimeAdvance, U32(GameTimeStep::MaxTimeAdvance) },
   };
   for (const Case& c : cases)
   {
      step.timeScale = c.timeScale;
      step.timeAdvance = c.timeAdvance;
      ConsoleCapture capture;
      EXPECT_EQ(advance(100).first, c.simulated) << c.timeScale << " / " << c.timeAdvance;
      advance(100);
      EXPECT_EQ(step.timeScale, c.clampedScale);
      EXPECT_EQ(step.timeAdvance, c.clampedAdvance);
      EXPECT_EQ(capture.lines().size(), 1u) << "one warning, not one per step";
   }
}

TEST_F(TimeStepTest, ServerSendsAtEach32MsCrossingClientSendsEveryStep)
{
   std::vector<int> sendSteps;
   for (int i = 1; i <= 10; ++i)
   {
      const int before = subsystems.serverSends;
      advance(10);
      if (subsystems.serverSends != before)
         sendSteps.push_back(i);
   }
   // Running totals 40, 70 and 100 are the first to pass 32, 64 and 96.
   EXPECT_EQ(sendSteps, (std::vector<int>{ 4, 7, 10 }));
   EXPECT_EQ(subsystems.clientSends, 10);
   EXPECT_EQ(subsystems.timeoutChecks, 10);
}

TEST_F(TimeStepTest, FrameSkipDrawsEveryNthFrameFullyAndNothingWithoutCanvasOrWhenMinimised)
{
   advance(10);
   FrameCountingCanvas canvas;
   EXPECT_TRUE(canvas.frames.empty()) << "no canvas: nothing rendered";

   GuiCanvas::setCanvas(&canvas);
   step.frameSkip = 3;
   for (int i = 0; i < 6; ++i)
      advance(10);
   EXPECT_EQ(canvas.frames, (std::vector<bool>{ false, true, true, false, true, true }));

   step.setWindowMinimised(true);
   const auto simulated = advance(10).first;
   GuiCanvas::setCanvas(nullptr);
   EXPECT_EQ(canvas.frames.size(), 6u);
   EXPECT_EQ(simulated, 10u) << "time keeps running while minimised";
}

TEST_F(TimeStepTest, SoundIsUpdatedAtMostEvery125Ms)
{
   gFakeNow = 10000;
   for (int i = 0; i < 25; ++i)
      advance(10); // 250 ms of real time
   // The first step updates (long since the last), then one per 125 ms.
   EXPECT_EQ(gSoundUpdates, 2);
}

TEST_F(TimeStepTest, FrameRatesReportZeroNotInfinityForAStoppedClock)
{
   Con::setVariable("$fps::real", "");
   Con::setVariable("$fps::virtual", "");
   // Real time runs, the virtual clock stands (elapsed 0 on every step).
   for (int i = 0; i < 160; ++i)
   {
      gFakeNow += 10;
      step.process(0);
   }
   EXPECT_STREQ(Con::getVariable("$fps::real"), "100.0");
   EXPECT_STREQ(Con::getVariable("$fps::virtual"), " 0.0");
}

TEST_F(TimeStepTest, FrameRatesHoldWhereverTheRealClockStands)
{
   // The real clock counts from boot: after days of uptime, or across its wrap, one 16 ms frame
   // must still read as 62.5 frames a second.
   const struct
   {
      const char* where;
      U32 start;
   } cases[] = {
      { "just booted", 1000 },
      { "forty days up", 40u * 24 * 3600 * 1000 },
      { "across the wrap", 0xFFFFFFFFu - 800 },
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.where);
      GameTimeStep fresh;
      fresh.setRealClock(&fakeClock);
      Con::setVariable("$fps::real", "");
      Con::setVariable("$fps::virtual", "");
      gFakeNow = c.start;
      for (int i = 0; i < 300; ++i)
      {
         gFakeNow += 16;
         fresh.process(16);
      }
      EXPECT_STREQ(Con::getVariable("$fps::real"), "62.5");
      EXPECT_STREQ(Con::getVariable("$fps::virtual"), "62.5");
   }
}

// A headless loop makes hundreds of passes per millisecond; time events then carry 0 ms on most
// passes and 1 ms now and then. The figures must still read the true rate, not the smoothing of
// mostly empty frames (which reads as 1e10 and more).
TEST_F(TimeStepTest, FrameRatesStayTrueForPassesShorterThanAMillisecond)
{
   static U64 fineNow = 0;
   GameTimeStep fresh;
   fresh.setRealClock(&fakeClock);
   fresh.setFineClock([] { return fineNow; });
   Con::setVariable("$fps::real", "");
   Con::setVariable("$fps::virtual", "");
   fineNow = 5000000;
   // A second of passes 5 microseconds apart: 200,000 frames a second (the first report comes
   // after 0.75 s).
   U64 carriedUs = 0;
   for (int i = 0; i < 200000; ++i)
   {
      fineNow += 5;
      carriedUs += 5;
      const U32 elapsedMs = U32(carriedUs / 1000);
      carriedUs %= 1000;
      gFakeNow += elapsedMs;
      fresh.process(elapsedMs);
   }
   const double real = std::atof(Con::getVariable("$fps::real"));
   const double virtualRate = std::atof(Con::getVariable("$fps::virtual"));
   EXPECT_NEAR(real, 2e5, 1e2) << Con::getVariable("$fps::real");
   EXPECT_NEAR(virtualRate, 2e5, 2e4) << Con::getVariable("$fps::virtual");
}

TEST_F(TimeStepTest, IdleWaitReachesTheNextTickOrEventAndNeverMoreThanATick)
{
   // Nothing else may be queued, or its due time would decide every case.
   ASSERT_EQ(Sim::getTimeToNextEvent(100000), 100000u);
   const U32 none = ~0u;
   struct Case
   {
      const char* what;
      U32 tickTotal;   ///< simulated milliseconds so far
      U32 eventIn;     ///< simulated milliseconds until a scheduled call, or none
      F32 timeScale;
      S32 timeAdvance;
      U32 wait;
   };
   const Case cases[] = {
      {"nothing queued, at a tick", 64, none, 1.0f, 0, 32},
      {"nothing queued, inside a tick", 72, none, 1.0f, 0, 24},
      {"an event before the tick", 64, 5, 1.0f, 0, 5},
      {"an event due now", 64, 0, 1.0f, 0, 0},
      {"an event after the tick", 64, 50, 1.0f, 0, 32},
      {"simulated time twice as fast", 64, 10, 2.0f, 0, 5},
      {"simulated time half as fast, rounded up", 64, 5, 0.4f, 0, 13},
      {"simulated time crawling: one tick of real time at most", 64, none, 0.01f, 0, 32},
      {"a stopped clock looks again a tick later", 64, 5, 0.0f, 0, 32},
      {"fixed steps run at once", 64, 5, 1.0f, 16, 0},
   };
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(entry.what);
      step.serverTickTotal = entry.tickTotal;
      step.timeScale = entry.timeScale;
      step.timeAdvance = entry.timeAdvance;
      U32 event = 0;
      if (entry.eventIn != none)
      {
         const char* argv[] = {"echo", "due"};
         event = Sim::postEvent(Sim::getRootGroup(), new SimConsoleEvent(2, argv, false),
                                Sim::getCurrentTime() + entry.eventIn);
         ASSERT_NE(event, 0u);
      }
      EXPECT_EQ(step.idleWaitMs(), entry.wait);
      if (event)
         Sim::cancelEvent(event);
   }
   step.timeScale = 1.0f;
   step.timeAdvance = 0;
}
