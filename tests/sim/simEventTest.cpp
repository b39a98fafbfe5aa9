// The simulation's event queue: order, timing queries, scheduling from script, clock wrap-around and
// calls handed over from other threads.

#include "support/simTestSupport.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Appends its tag to a log owned by the test, so the log's content is the order of delivery. The
// log is a local held by raw pointer, so it must outlive the event; the tests advance the clock
// until their events have run.
class RecordingEvent : public SimEvent
{
public:
   RecordingEvent(std::vector<int>* log, int tag) : mLog(log), mTag(tag) {}
   void process(SimObject*) override { mLog->push_back(mTag); }

private:
   std::vector<int>* mLog;
   int mTag;
};
} // namespace

class SimEventTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startSimForTests();
      target = new SimObject;
      // The object has to be registered before a test posts to it, and a failed assertion here
      // keeps the test body from running.
      ASSERT_TRUE(target->registerObject());
   }
   void TearDown() override { target->deleteObject(); }

   SimObject* target = nullptr;
};

TEST_F(SimEventTest, EventsRunInDueOrderAndPostingOrderWithinATime)
{
   std::vector<int> log;
   const U32 now = Sim::getCurrentTime();
   Sim::postEvent(target, new RecordingEvent(&log, 3), now + 20);
   Sim::postEvent(target, new RecordingEvent(&log, 1), now + 10);
   Sim::postEvent(target, new RecordingEvent(&log, 2), now + 10);
   // The clock is unsigned, so subtracting 5 from a smaller value would wrap to a far later time;
   // the guard uses 0 instead.
   Sim::postEvent(target, new RecordingEvent(&log, 0), now > 5 ? now - 5 : 0); // already due
   // Moves the clock to exactly now + 10, which shows that an event due at the new time itself
   // runs, while the one at now + 20 waits.
   Sim::advanceTime(10);
   EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
   Sim::advanceTime(10);
   EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
   // Without a target object the post is refused, and the id 0 tells the caller that nothing was
   // queued.
   EXPECT_EQ(Sim::postEvent(nullptr, new RecordingEvent(&log, 9), now), 0u);
}

TEST_F(SimEventTest, ManyEventsRunByTimeThenPostingOrderAfterCancels)
{
   // Thousands of events over a few due times, posted out of order, some cancelled: they must run
   // by due time and, within a time, in the order they were posted, whatever the queue's shape.
   std::vector<int> log;
   const U32 now = Sim::getCurrentTime();
   struct Posted
   {
      U32 time;
      int tag;
      U32 id;
   };
   std::vector<Posted> posted;
   // A fixed seed gives the same times on every run, so a failure can be repeated.
   U32 seed = 12345;
   for (int tag = 0; tag < 5000; ++tag)
   {
      seed = seed * 1103515245u + 12345u;
      // Due times fall in now + 1 to now + 7, so thousands of events share seven times. The upper
      // bits are used because the low bits of such a generator repeat in short cycles.
      const U32 time = now + 1 + (seed >> 16) % 7;
      posted.push_back({time, tag, Sim::postEvent(target, new RecordingEvent(&log, tag), time)});
   }
   std::vector<Posted> expected;
   for (const Posted& p : posted)
   {
      // Tags 3, 14, 25 and so on are cancelled, 455 of the 5000, which takes entries out from all
      // over the queue.
      if (p.tag % 11 == 3)
         Sim::cancelEvent(p.id);
      else
         expected.push_back(p);
   }
   // The sort must be stable: equal times have to keep their posting order, which is the very rule
   // being checked.
   std::stable_sort(expected.begin(), expected.end(), [](const Posted& a, const Posted& b) { return a.time < b.time; });
   Sim::advanceTime(3);
   std::vector<int> firstPass;
   for (const Posted& p : expected)
      if (p.time <= now + 3)
         firstPass.push_back(p.tag);
   EXPECT_EQ(log, firstPass);
   // The clock reaches now + 13, past the latest due time. The log is not cleared between the
   // passes, so the last comparison covers the whole order.
   Sim::advanceTime(10);
   std::vector<int> all;
   for (const Posted& p : expected)
      all.push_back(p.tag);
   EXPECT_EQ(log, all);
}

TEST_F(SimEventTest, TimingQueriesFollowTheEvent)
{
   std::vector<int> log;
   const U32 id = Sim::postEvent(target, new RecordingEvent(&log, 1), Sim::getCurrentTime() + 500);
   Sim::advanceTime(200);
   // The duration stays the full 500 while the event waits; the time left and the time since the
   // start split it into 300 and 200.
   EXPECT_EQ(Sim::getScheduleDuration(id), 500u);
   EXPECT_EQ(Sim::getEventTimeLeft(id), 300u);
   EXPECT_EQ(Sim::getTimeSinceStart(id), 200u);
   Sim::advanceTime(300);
   EXPECT_FALSE(Sim::isEventPending(id));
   // Once the event has run its id is no longer known, and the query answers 0 instead of the old
   // 500.
   EXPECT_EQ(Sim::getScheduleDuration(id), 0u);
   EXPECT_EQ(log.size(), 1u);
}

TEST_F(SimEventTest, OrderSurvivesTheClockWrapping)
{
   // Run the clock up to just below the 32-bit wrap (about 49.7 days of simulated time).
   Sim::advanceToTime(0xFFFFFF00u);
   std::vector<int> log;
   const U32 now = Sim::getCurrentTime();
   // From 0xFFFFFF00 this sum wraps to 0x100, a smaller number than the time of the event posted
   // next. A plain comparison of the two would run them the wrong way round.
   Sim::postEvent(target, new RecordingEvent(&log, 2), now + 0x200); // due after the wrap
   Sim::postEvent(target, new RecordingEvent(&log, 1), now + 0x10);
   Sim::advanceTime(0x20);
   EXPECT_EQ(log, (std::vector<int>{1}));
   Sim::advanceTime(0x200);
   EXPECT_EQ(log, (std::vector<int>{1, 2}));
   EXPECT_LT(Sim::getCurrentTime(), 0x1000u);
}

TEST_F(SimEventTest, ScriptScheduleAndCancel)
{
   runScript("$schedLog = \"\";"
             "function schedProbe(%a, %b) { $schedLog = $schedLog @ \"f\" @ %a @ %b; }"
             "function SchedNs::probe(%a) { $schedLog = $schedLog @ \"n\" @ %a; }"
             "function ScriptObject::schedTick(%this, %x) { $schedLog = $schedLog @ \"m\" @ %x; }");
   const std::string obj = runScript("return new ScriptObject();");
   // The delay is cut to whole milliseconds, so 10.9 is stored as 10. The 0 stands where an object
   // could be given and means none.
   const std::string id = runScript("return schedule(10.9, 0, schedProbe, 1, 2);");
   ASSERT_NE(id, "0");
   EXPECT_EQ(runScript("return getScheduleDuration(" + id + ");"), "10");
   runScript("schedule(5, 0, \"SchedNs::probe\", 7);");
   // The function does not exist, so this event must add nothing to the log and must not stop the
   // others due at the same time.
   runScript("schedule(5, 0, \"SchedNs::missing\", 7);");
   runScript(obj + ".schedule(5, schedTick, 4);");
   const std::string cancelled = runScript("return " + obj + ".schedule(5, schedTick, 5);");
   runScript("cancel(" + cancelled + ");");
   EXPECT_EQ(runScript("return schedule(5, NoSuchObjectForSchedule, schedProbe);"), "0");
   Sim::advanceTime(20);
   // The events due at 5 come first in posting order, n7 then m4, followed by f12 at 10. The
   // cancelled call would have added m5.
   EXPECT_EQ(runScript("return $schedLog;"), "n7m4f12");
   EXPECT_EQ(runScript("return isEventPending(" + id + ");"), "0");
   runScript(obj + ".delete();");
}

TEST_F(SimEventTest, WorkerThreadCallsIntoTheConsoleWhileEventsRun)
{
   runScript("function workerEcho(%x) { return \"echo\" @ %x; }");
   std::atomic<bool> started{false};
   std::atomic<bool> done{false};
   std::string result;
   std::vector<int> log;

   // The main thread is inside an event while the worker posts and waits for its call.
   class BlockingEvent : public SimEvent
   {
   public:
      explicit BlockingEvent(std::atomic<bool>* started) : mStarted(started) {}
      void process(SimObject*) override
      {
         // The flag is raised from inside the event, and the sleep then holds the main thread
         // there long enough for the worker to make its call meanwhile.
         mStarted->store(true);
         std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }

   private:
      std::atomic<bool>* mStarted;
   };
   Sim::postEvent(target, new BlockingEvent(&started), Sim::getCurrentTime());

   std::thread worker([&] {
      while (!started.load())
         std::this_thread::yield();
      const char* argv[] = {"workerEcho", "42"};
      // This blocks the worker until the main thread has run the call, so done is set only after
      // result has been written.
      result = Con::executeFunction(2, argv);
      done = true;
   });
   // The main loop's part: run due events until the worker's call has been answered.
   waitUntil(
      [&]
      {
         Sim::advanceTime(1);
         return done.load();
      },
      TestSupport::kWaitDeadline, std::chrono::milliseconds(1));
   worker.join();
   EXPECT_EQ(result, "echo42");
}

TEST_F(SimEventTest, AHandedOverCallThatNeverRunsStillReleasesItsCaller)
{
   SimThreadExecResult result;
   const char* argv[] = {"neverRuns"};
   // The event keeps a pointer to result, which therefore has to live until the event is gone. It
   // is due far ahead and the clock is not advanced, so it cannot run.
   const U32 id = Sim::postEvent(target, new SimConsoleThreadExecEvent(1, argv, false, &result),
                                 Sim::getCurrentTime() + 1000);
   // The starting text differs from the expected empty answer, so the final check proves that wait
   // really returned and was stored.
   std::string answer = "unset";
   std::thread waiter([&] { answer = result.wait(); });
   // The waiter may or may not be waiting yet when this runs, and both orders must work. If
   // cancelling did not release it, the join would hang.
   Sim::cancelEvent(id);
   waiter.join();
   EXPECT_EQ(answer, "");
}
