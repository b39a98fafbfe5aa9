#pragma once
// The locks of the object dictionaries and sets. The main thread takes them for every object it
// registers, files in a group, takes out and deletes, and nearly always finds them free: other
// threads only look objects up now and then. A free lock is taken with one atomic exchange and
// given back with another, where a system mutex costs a call and its checks of kind and owner each
// way; a thread that finds the lock taken sleeps (std::atomic::wait) until the holder gives it
// back, so a waiter never spins.

#include "platform/types.h"

#include <atomic>

class SimLock
{
public:
   SimLock() = default;
   SimLock(const SimLock&) = delete;
   SimLock& operator=(const SimLock&) = delete;

   void lock()
   {
      U32 expected = Free;
      if (!mState.compare_exchange_strong(expected, Taken, std::memory_order_acquire)) [[unlikely]]
         waitForTurn();
   }
   void unlock()
   {
      if (mState.exchange(Free, std::memory_order_release) == Contended) [[unlikely]]
         mState.notify_one();
   }

private:
   enum : U32
   {
      Free,
      Taken,
      Contended, ///< taken, and a thread may be sleeping on it: the holder wakes one when done
   };
   [[gnu::noinline]] void waitForTurn()
   {
      // Whoever takes it this way leaves it marked contended: a spurious wake-up at worst.
      while (mState.exchange(Contended, std::memory_order_acquire) != Free)
         mState.wait(Contended, std::memory_order_relaxed);
   }
   std::atomic<U32> mState{Free};
};

/// A SimLock its holder may take again (a set's callbacks reach the set): taken as often as given back.
class SimRecursiveLock
{
public:
   SimRecursiveLock() = default;
   SimRecursiveLock(const SimRecursiveLock&) = delete;
   SimRecursiveLock& operator=(const SimRecursiveLock&) = delete;

   void lock()
   {
      const void* const self = threadMark();
      // Only the holder writes its own mark here, so no other thread can read it as its own.
      if (mOwner.load(std::memory_order_relaxed) == self)
      {
         mDepth++;
         return;
      }
      mLock.lock();
      mOwner.store(self, std::memory_order_relaxed);
      mDepth = 1;
   }
   void unlock()
   {
      if (--mDepth)
         return;
      mOwner.store(nullptr, std::memory_order_relaxed);
      mLock.unlock();
   }

private:
   /// An address no other live thread shares.
   static const void* threadMark()
   {
      static thread_local char mark;
      return &mark;
   }
   SimLock mLock;
   U32 mDepth = 0;
   std::atomic<const void*> mOwner{nullptr};
};
