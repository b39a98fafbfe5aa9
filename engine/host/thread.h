#pragma once
// Host thread services the platform layer builds on.

#include "platform/types.h"

#include <atomic>

namespace Host
{
   /// The system's id of the calling thread (never 0).
   U32 currentThreadId();
   /// Suspends the calling thread for at least the given time.
   void sleepMilliseconds(U32 milliseconds);
   /// Gives the rest of the calling thread's time slice to others.
   void yieldThread();

   /// Sleeps while word holds expected (checked atomically with going to sleep); may return
   /// early. With a timeout, returns after at most that many milliseconds.
   void futexWait(std::atomic<U32>& word, U32 expected, U32 timeoutMilliseconds = 0);
   /// Wakes one thread sleeping in futexWait on word.
   void futexWakeOne(std::atomic<U32>& word);
   /// Makes every thread of the process pass a full memory barrier before returning, so that a
   /// fast path elsewhere can do without one. False when the system does not offer it.
   bool processWideBarrier();
}
