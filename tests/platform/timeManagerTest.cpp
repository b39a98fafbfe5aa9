// The loop's pacing: one TimeEvent per pass, the configured interval waited out, and no time
// lost to rounding between events.

#include "platform/timeManager.h"

#include "platform/gameInterface.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
   U64 gNowNs = 0;
   std::vector<U32> gSleeps;

   U64 fakeClock()
   {
      return gNowNs;
   }
   void fakeSleep(U32 ms)
   {
      gSleeps.push_back(ms);
      gNowNs += U64(ms) * 1000000u;
   }

   class CollectingGame : public GameInterface
   {
   public:
      std::vector<U32> elapsed;
      void processTimeEvent(TimeEvent* event) override { elapsed.push_back(event->elapsedTime); }
   };

   class TimeManagerTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         GameInterface::initPreferences();
         gNowNs = 5000000000ull;
         gSleeps.clear();
         TimeManager::setClock(&fakeClock, &fakeSleep);
         TimeManager::getElapsedMs();
         TimeManager::reset();
      }
      void TearDown() override
      {
         Con::setIntVariable("$Pref::timeManagerProcessInterval", 0);
         TimeManager::setClock(nullptr, nullptr);
      }

      void pass(U64 advanceNs)
      {
         gNowNs += advanceNs;
         TimeManager::process();
         game.processEvents();
      }

      CollectingGame game;
   };
}

TEST_F(TimeManagerTest, FractionsOfAMillisecondAreCarriedIntoLaterEvents)
{
   for (int i = 0; i < 5; ++i)
      pass(1600000); // 1.6 ms per pass
   // 8 ms in all, handed out in whole milliseconds without loss.
   EXPECT_EQ(game.elapsed, (std::vector<U32>{ 1, 2, 1, 2, 2 }));
   EXPECT_TRUE(gSleeps.empty()) << "the default interval never waits";
}

TEST_F(TimeManagerTest, IntervalIsWaitedOutBeforeTheEvent)
{
   Con::setIntVariable("$Pref::timeManagerProcessInterval", 10);
   pass(3000000);
   pass(15000000);
   EXPECT_EQ(gSleeps, (std::vector<U32>{ 7 }));
   EXPECT_EQ(game.elapsed, (std::vector<U32>{ 10, 15 }));
}
