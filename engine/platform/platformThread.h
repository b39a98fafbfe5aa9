#pragma once
// Threads. A Thread runs a function (or an overridden run) on a new system thread and registers
// itself with the ThreadManager while it runs; it may be started again once a run has ended. A gate
// semaphore serialises runs of one Thread.

#include "core/tVector.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

#include <atomic>

using ThreadRunFunction = void (*)(void* argument);

struct PlatformThreadData;

class Thread
{
public:
   /// Makes the thread; starts it at once when start is true.
   Thread(ThreadRunFunction func = nullptr, void* arg = nullptr, bool start = true);
   /// Asks the run to stop (shouldStop), waits for it to end.
   virtual ~Thread();
   Thread(const Thread&) = delete;
   Thread& operator=(const Thread&) = delete;

   /// The thread's work; the default calls the run function with the argument.
   virtual void run(void* arg = nullptr);

   /// Starts a run unless one is alive; waits until the previous run has fully ended.
   void start();
   /// Waits for the current run to end. False only when waiting failed (a thread joining itself).
   bool join();
   bool isAlive();
   /// The system id of the running thread (set by the thread itself).
   U32 getId();

   /// The system id of the calling thread.
   static U32 getCurrentThreadId();

   /// False while started; true once destruction begins. Run functions may poll it.
   std::atomic<bool> shouldStop{false};

private:
   friend struct PlatformThreadData;
   PlatformThreadData* mData;
};

/// The threads currently running a Thread's entry, in registration order.
class ThreadManager
{
public:
   static ThreadManager* get();

   static void addThread(Thread* thread);
   static void removeThread(Thread* thread);
   /// The most recently registered thread with this id, or null.
   static Thread* getThreadById(U32 id);
   static bool isSameThread(U32 a, U32 b) { return a == b; }

private:
   Vector<Thread*> mThreads;
   Mutex mMutex;
};
