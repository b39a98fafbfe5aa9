#include "platform/platformMutex.h"

#include "host/thread.h"

namespace
{
   // A short spin catches the common case of a lock held for well under a microsecond (an
   // allocation) without the cost of sleeping and waking.
   constexpr int kSpinTries = 200;
   // Without the process-wide barrier a wake-up can be missed; sleepers then look again this often.
   constexpr U32 kFallbackWaitMilliseconds = 1;

   inline void cpuRelax()
   {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
   }

   // The thread id is asked of the system once per thread.
   thread_local U32 tThreadId = 0;
   inline U32 currentThread()
   {
      if (tThreadId == 0) [[unlikely]]
         tThreadId = Host::currentThreadId();
      return tThreadId;
   }
}

bool Mutex::lock(bool block)
{
   const U32 me = currentThread();
   // Only this thread ever writes its own id here, so a stale read can never match falsely.
   if (mOwner.load(std::memory_order_relaxed) == me)
   {
      mDepth++;
      return true;
   }
   U32 expected = Free;
   if (!mState.compare_exchange_strong(expected, Held, std::memory_order_acquire, std::memory_order_relaxed))
   {
      if (!block)
         return false;
      bool taken = false;
      for (int i = 0; i < kSpinTries && !taken; i++)
      {
         cpuRelax();
         expected = Free;
         taken = mState.load(std::memory_order_relaxed) == Free &&
                 mState.compare_exchange_weak(expected, Held, std::memory_order_acquire, std::memory_order_relaxed);
      }
      if (!taken)
      {
         mSleepers.fetch_add(1, std::memory_order_seq_cst);
         // After the barrier every unlocking thread either sees this sleeper (and wakes it) or
         // has already made its release visible (and the exchange below takes the lock).
         const U32 waitLimit = Host::processWideBarrier() ? 0 : kFallbackWaitMilliseconds;
         for (;;)
         {
            expected = Free;
            if (mState.compare_exchange_strong(expected, Held, std::memory_order_acquire, std::memory_order_relaxed))
               break;
            Host::futexWait(mState, Held, waitLimit);
         }
         mSleepers.fetch_sub(1, std::memory_order_relaxed);
      }
   }
   mOwner.store(me, std::memory_order_relaxed);
   mDepth = 1;
   return true;
}

void Mutex::unlock()
{
   if (mOwner.load(std::memory_order_relaxed) != currentThread())
      return; // not held by this thread: nothing to release
   if (--mDepth != 0)
      return;
   mOwner.store(0, std::memory_order_relaxed);
   mState.store(Free, std::memory_order_release);
   // No hardware fence here: a sleeper's process-wide barrier orders this load (see the header).
   std::atomic_signal_fence(std::memory_order_seq_cst);
   if (mSleepers.load(std::memory_order_relaxed) != 0)
      Host::futexWakeOne(mState);
}

Mutex* Mutex::create()
{
   return new Mutex;
}
