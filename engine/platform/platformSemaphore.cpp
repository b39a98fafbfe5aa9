#include "platform/platformSemaphore.h"

Semaphore::Semaphore(S32 initialCount) : mCount(initialCount < 0 ? 0 : initialCount)
{
}

bool Semaphore::acquire(bool block)
{
   S32 count = mCount.load(std::memory_order_relaxed);
   for (;;)
   {
      while (count > 0)
      {
         if (mCount.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
      }
      if (!block)
         return false;
      // Sleep while the count stays 0; the sleeper count lets release skip the wake-up call.
      mSleepers.fetch_add(1, std::memory_order_seq_cst);
      mCount.wait(0, std::memory_order_seq_cst);
      mSleepers.fetch_sub(1, std::memory_order_relaxed);
      count = mCount.load(std::memory_order_relaxed);
   }
}

void Semaphore::release()
{
   S32 count = mCount.load(std::memory_order_relaxed);
   // The count stops at its maximum instead of wrapping negative.
   while (count < S32_MAX && !mCount.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
   {
   }
   if (mSleepers.load(std::memory_order_seq_cst) != 0)
      mCount.notify_one();
}
