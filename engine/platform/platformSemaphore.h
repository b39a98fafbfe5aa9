#pragma once
// A counting semaphore (maximum count 0x7fffffff).

#include "platform/types.h"

#include <atomic>

class Semaphore
{
public:
   explicit Semaphore(S32 initialCount = 1);
   ~Semaphore() = default;
   Semaphore(const Semaphore&) = delete;
   Semaphore& operator=(const Semaphore&) = delete;

   /// Takes one unit. With block, waits until one is there and returns true; without, tries once
   /// and returns whether it got one.
   bool acquire(bool block = true);
   /// Adds one unit, waking a waiter.
   void release();

private:
   std::atomic<S32> mCount;
   std::atomic<U32> mSleepers{0};
};
