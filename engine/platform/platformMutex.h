#pragma once
// A recursive mutex: the owning thread may lock it again and must unlock it as often.
//
// The memory manager takes it on every allocation, so the uncontended path is short: one atomic
// compare-exchange to lock and a plain store to unlock. A contended lock spins briefly, then
// counts itself as a sleeper and sleeps on the lock word. An unlock has to notice that sleeper
// without a fence of its own; the sleeper pays instead, with a process-wide barrier
// (Host::processWideBarrier) between counting itself and checking the lock, which orders it
// against every unlocking thread. Where the system lacks that barrier, sleepers wake up
// periodically to look again.

#include "platform/types.h"

#include <atomic>

class Mutex
{
public:
   constexpr Mutex() {}
   virtual ~Mutex() = default;
   Mutex(const Mutex&) = delete;
   Mutex& operator=(const Mutex&) = delete;

   /// Takes the mutex. With block, waits as long as it takes; without, tries once. True when the
   /// calling thread now holds it.
   virtual bool lock(bool block = true);
   /// Releases one level of the calling thread's hold.
   virtual void unlock();

   /// Allocates and constructs a mutex.
   static Mutex* create();

private:
   enum : U32
   {
      Free = 0,
      Held = 1,
   };
   std::atomic<U32> mState{Free};
   std::atomic<U32> mSleepers{0};
   std::atomic<U32> mOwner{0}; ///< thread id of the holder, 0 when free
   U32 mDepth = 0;             ///< how often the holder has locked it
};

/// Holds a mutex for the life of a scope.
class MutexHandle
{
public:
   explicit MutexHandle(Mutex& mutex) : mMutex(&mutex) { mMutex->lock(true); }
   ~MutexHandle() { mMutex->unlock(); }
   MutexHandle(const MutexHandle&) = delete;
   MutexHandle& operator=(const MutexHandle&) = delete;

private:
   Mutex* mMutex;
};
