/*
 * Exercises the engine's locks, semaphores, threads and clocks with real threads and the C
 * library's clock. A thread entry is a captureless function taking a void pointer, so shared state
 * sits on the test's stack and has to outlive the threads that use it. Semaphores or polling bring
 * the threads to a known point before their state is checked, and elapsed time is tested against
 * loose bounds.
 */
#include "platform/platformMutex.h"
#include "platform/platformSemaphore.h"
#include "platform/platformThread.h"
#include "platform/platformTime.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <functional>

namespace
{
   // Runs a function on a second engine thread and waits for it.
   bool onOtherThread(const std::function<bool()>& f)
   {
      bool result = false;
      auto call = [&] { result = f(); };
      // The third argument, true, starts the thread in its constructor. It reaches the locals here
      // through the pointer, so the join has to come before the return: it keeps them alive and
      // makes sure result is written.
      Thread t([](void* arg) { (*static_cast<decltype(call)*>(arg))(); }, &call, true);
      t.join();
      return result;
   }
}

TEST(Mutex, RecursiveWithTryLockFromOtherThreads)
{
   Mutex m;
   ASSERT_TRUE(m.lock(true));
   EXPECT_TRUE(m.lock(false)) << "the owner's second lock succeeds";
   EXPECT_FALSE(onOtherThread([&] { return m.lock(false); })) << "another thread's try fails";
   // Two locks succeeded, so this unlock takes the hold from 2 to 1 and other threads still fail;
   // the next one frees the mutex.
   m.unlock();
   EXPECT_FALSE(onOtherThread([&] { return m.lock(false); })) << "still held once";
   m.unlock();
   EXPECT_TRUE(onOtherThread([&] {
      bool got = m.lock(false);
      if (got)
         m.unlock();
      return got;
   }));
   // Unlocking a mutex this thread does not hold changes nothing.
   m.unlock();
   EXPECT_TRUE(m.lock(false));
   m.unlock();
}

TEST(Mutex, CountsStayExactUnderContention)
{
   Mutex m;
   U64 counter = 0;
   constexpr int kPerThread = 100000;
   auto work = [&] {
      for (int i = 0; i < kPerThread; i++)
      {
         m.lock(true);
         m.lock(true); // nested hold
         counter++;
         m.unlock();
         m.unlock();
      }
   };
   using Work = decltype(work);
   auto entry = [](void* arg) { (*static_cast<Work*>(arg))(); };
   {
      // The closing brace destroys the three threads, which waits for their runs. Only then is the
      // plain, non-atomic counter read: 3 * 100000 = 300000.
      Thread a(entry, &work), b(entry, &work), c(entry, &work);
   }
   EXPECT_EQ(counter, 3u * kPerThread);
}

TEST(Semaphore, AcquireAndRelease)
{
   struct Case
   {
      S32 initial;
      int tries;
      int expectedSuccesses;
   };
   const Case cases[] = {{0, 1, 0}, {1, 2, 1}, {3, 5, 3}};
   for (const Case& c : cases)
   {
      Semaphore s(c.initial);
      int got = 0;
      for (int i = 0; i < c.tries; i++)
         got += s.acquire(false) ? 1 : 0;
      EXPECT_EQ(got, c.expectedSuccesses) << "initial " << c.initial;
      // There were more tries than units, so the count is 0 here and one release pays for exactly
      // one acquire.
      s.release();
      EXPECT_TRUE(s.acquire(false));
   }
}

TEST(Semaphore, BlockingAcquireWakesOnRelease)
{
   Semaphore s(0);
   std::atomic<int> woke{0};
   auto waiter = [&] {
      s.acquire(true);
      woke++;
   };
   using W = decltype(waiter);
   Thread a([](void* p) { (*static_cast<W*>(p))(); }, &waiter);
   Thread b([](void* p) { (*static_cast<W*>(p))(); }, &waiter);
   // Gives both waiters time to block. The check after it holds even if they are late, because
   // nothing has been released yet.
   Platform::sleep(20);
   EXPECT_EQ(woke.load(), 0);
   s.release();
   s.release();
   a.join();
   b.join();
   EXPECT_EQ(woke.load(), 2);
}

TEST(Thread, StartJoinRestart)
{
   std::atomic<int> runs{0};
   Thread t([](void* p) { (*static_cast<std::atomic<int>*>(p))++; }, &runs, false);
   EXPECT_FALSE(t.isAlive());
   EXPECT_TRUE(t.join()) << "joining a thread that never started returns at once";
   t.start();
   EXPECT_TRUE(t.join());
   t.start();
   t.start(); // waits for the previous run's gate, never overlaps
   EXPECT_TRUE(t.join());
   // The joined first run counts 1, and the two starts in a row add one or two more.
   EXPECT_GE(runs.load(), 2);
   EXPECT_LE(runs.load(), 3);
   EXPECT_NE(t.getId(), 0u);
}

TEST(Thread, ShouldStopEndsAPollingRunOnDestruction)
{
   std::atomic<bool> started{false};
   struct Poller : Thread
   {
      std::atomic<bool>* started;
      explicit Poller(std::atomic<bool>* s) : Thread(nullptr, nullptr, false), started(s) {}
      void run(void*) override
      {
         *started = true;
         while (!shouldStop)
            Platform::sleep(1);
      }
   };
   {
      Poller p(&started);
      p.start();
      EXPECT_TRUE(waitUntil([&] { return started.load(); }));
      EXPECT_TRUE(p.isAlive());
   } // the destructor sets shouldStop and waits
   SUCCEED();
}

TEST(ThreadManager, RegistersRunningThreads)
{
   Semaphore release(0), ready(0);
   struct Ctx
   {
      Semaphore* release;
      Semaphore* ready;
   } ctx{&release, &ready};
   auto entry = [](void* p) {
      auto* c = static_cast<Ctx*>(p);
      c->ready->release();
      c->release->acquire(true);
   };
   Thread a(entry, &ctx), b(entry, &ctx);
   // Each thread releases ready once from inside its run, so two acquires mean both are running.
   // They then wait on release, which keeps them registered during the lookups.
   ready.acquire(true);
   ready.acquire(true);
   EXPECT_EQ(ThreadManager::getThreadById(a.getId()), &a);
   EXPECT_EQ(ThreadManager::getThreadById(b.getId()), &b);
   EXPECT_EQ(ThreadManager::getThreadById(Thread::getCurrentThreadId()), nullptr);

   // Drops only the registry entry: the thread itself is still blocked on release and ends
   // normally below.
   ThreadManager::removeThread(&a);
   EXPECT_EQ(ThreadManager::getThreadById(a.getId()), nullptr);
   EXPECT_EQ(ThreadManager::getThreadById(b.getId()), &b);
   release.release();
   release.release();
   a.join();
   b.join();
   EXPECT_EQ(ThreadManager::getThreadById(b.getId()), nullptr) << "a finished run unregisters";
}

TEST(Time, VirtualClockAdvancesOnlyByItsCaller)
{
   const U32 start = Platform::getVirtualMilliseconds();
   Platform::advanceTime(32);
   Platform::advanceTime(32);
   EXPECT_EQ(Platform::getVirtualMilliseconds() - start, 64u);
}

TEST(Time, RealClockAndCalendar)
{
   const U32 before = Platform::getRealMilliseconds();
   Platform::sleep(15);
   // For example, a reading of 0xFFFFFFF0 followed by 5 gives 21.
   const U32 elapsed = Platform::getRealMilliseconds() - before; // wraps correctly as U32
   EXPECT_GE(elapsed, 15u);
   EXPECT_LT(elapsed, 10000u) << "milliseconds, not seconds (a loaded machine may be late, never that late)";

   const U32 now = Platform::getTime();
   // The engine's clock is read first, so the difference is 0, or 1 across a second's edge. An
   // engine clock running ahead would wrap to a huge value and fail.
   EXPECT_LE(U32(std::time(nullptr)) - now, 1u);

   LocalTime lt;
   Platform::getLocalTime(lt);
   std::time_t t = std::time(nullptr);
   std::tm expected;
   localtime_r(&t, &expected);
   // The fields count as in std::tm: January 1st has month 0 and yearday 0, but monthday 1.
   EXPECT_EQ(lt.year, expected.tm_year);
   EXPECT_EQ(lt.month, expected.tm_mon);
   EXPECT_EQ(lt.yearday, expected.tm_yday);
   EXPECT_LE(lt.month, 11);
   EXPECT_LE(lt.weekday, 6);
   EXPECT_GE(lt.monthday, 1);
}
