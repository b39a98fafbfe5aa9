// The loop's pacing: one TimeEvent per pass, the configured interval waited out, and no time
// lost to rounding between events; and the idle wait of a game without a window, which input on
// the sockets it watches ends at once.

#include "platform/timeManager.h"

#include "host/socket.h"
#include "platform/gameInterface.h"
#include "support/consoleTestSupport.h"
#include "support/loopbackClient.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(TimeManagerWake, InputOnAWatchedSocketEndsTheIdleWait)
{
   startConsoleForTests();
   GameInterface::initPreferences();
   TimeManager::setClock(nullptr, nullptr);
   const U8 loopback[4] = {127, 0, 0, 1};

   enum class Input { None, Connection, Bytes, HangUp };
   struct Case
   {
      const char* what;
      Input input;
   };
   // The quiet case first: the clock starts at its first reading, so nothing before the wait
   // counts against it.
   const Case cases[] = {
      {"nothing: the whole wait is slept", Input::None},
      {"a connection waiting on a listener", Input::Connection},
      {"bytes on a connected socket", Input::Bytes},
      {"a peer that hung up", Input::HangUp},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      const S32 listener = Host::openStreamSocket();
      ASSERT_GE(listener, 0);
      ASSERT_TRUE(Host::bindSocket(listener, loopback, 0));
      ASSERT_TRUE(Host::listenSocket(listener, 4));
      Host::setSocketBlocking(listener, false);
      LoopbackClient client(Host::localPort(listener));
      ASSERT_TRUE(client.isOpen());

      // The socket the wait watches: the listener itself, or the engine's end of the connection.
      S32 watched = listener, accepted = -1;
      if (c.input != Input::Connection)
      {
         Host::Ipv4Endpoint peer;
         ASSERT_TRUE(waitUntil([&] { return (accepted = Host::acceptConnection(listener, peer)) >= 0; }));
         watched = accepted;
         if (c.input == Input::Bytes)
            client.send("hello");
         else if (c.input == Input::HangUp)
            client.close();
      }

      const Net::WakeSocket wake{watched, false};
      TimeManager::setWakeSockets(&wake, 1);
      // Long enough that a wait the input did not end fails the case, short enough to sleep out.
      const U32 idleWait = c.input == Input::None ? 60 : 60000;
      TimeManager::setIdleWait(idleWait);
      const auto start = std::chrono::steady_clock::now();
      TimeManager::process();
      const double waitedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (c.input == Input::None)
         EXPECT_GE(waitedMs, 50.0);
      else
         EXPECT_LT(waitedMs, 30000.0);

      TimeManager::setWakeSockets(nullptr, 0);
      TimeManager::setIdleWait(0);
      if (accepted >= 0)
         Host::closeSocket(accepted);
      Host::closeSocket(listener);
   }
}
