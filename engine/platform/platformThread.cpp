/*
 * Runs each start of a Thread on a fresh system thread. start takes the gate and launches entry,
 * which registers the thread, calls run, unregisters it and releases the gate for the next start.
 * The manager's list is shared by all threads and is read and changed under its mutex.
 */
#include "platform/platformThread.h"

#include "host/thread.h"
#include "platform/platformSemaphore.h"

#include <thread>

struct PlatformThreadData
{
   ThreadRunFunction runFunction = nullptr;
   void* runArgument = nullptr;
   Thread* thread = nullptr;
   std::thread handle;
   /// Held from start until the run's entry has finished, so runs of one Thread never overlap.
   Semaphore gate{1};
   std::atomic<U32> threadId{0};
   std::atomic<bool> alive{false};

   static void entry(PlatformThreadData* data)
   {
      // Stored before addThread, which identifies the thread by this id.
      data->threadId.store(Host::currentThreadId(), std::memory_order_release);
      ThreadManager::addThread(data->thread);
      data->thread->run(data->runArgument);
      ThreadManager::removeThread(data->thread);
      // Cleared before the gate opens: a start arriving in between waits at the gate, and this run
      // can no longer overwrite the flag that the next start sets.
      data->alive.store(false, std::memory_order_release);
      data->gate.release();
   }
};

Thread::Thread(ThreadRunFunction func, void* arg, bool startNow)
{
   mData = new PlatformThreadData;
   mData->runFunction = func;
   mData->runArgument = arg;
   mData->thread = this;
   // Comes last because the new thread reads the fields set above.
   if (startNow)
      start();
}

Thread::~Thread()
{
   shouldStop.store(true);
   // entry uses mData up to its last line, so the run must have ended before the delete.
   join();
   delete mData;
}

void Thread::run(void* arg)
{
   if (mData->runFunction)
      mData->runFunction(arg);
}

void Thread::start()
{
   if (isAlive())
      return;
   mData->gate.acquire(true);
   // The previous run has passed its gate release; collect its finished system thread.
   if (mData->handle.joinable())
      mData->handle.join();
   shouldStop.store(false);
   mData->alive.store(true, std::memory_order_release);
   mData->handle = std::thread(&PlatformThreadData::entry, mData);
}

bool Thread::join()
{
   // Never started, or already joined: there is nothing to wait for.
   if (!mData->handle.joinable())
      return true;
   if (mData->handle.get_id() == std::this_thread::get_id())
      return false; // a thread cannot wait for itself
   mData->handle.join();
   return true;
}

bool Thread::isAlive()
{
   return mData->handle.joinable() && mData->alive.load(std::memory_order_acquire);
}

U32 Thread::getId()
{
   // Is 0 until a first run has stored its id, and keeps the last id after a run ends.
   return mData->threadId.load(std::memory_order_acquire);
}

U32 Thread::getCurrentThreadId()
{
   return Host::currentThreadId();
}

ThreadManager* ThreadManager::get()
{
   // Never destroyed: threads may still unregister while the process exits.
   static ThreadManager* sManager = new ThreadManager;
   return sManager;
}

void ThreadManager::addThread(Thread* thread)
{
   ThreadManager* manager = get();
   MutexHandle hold(manager->mMutex);
   const U32 id = thread->getId();
   // Entries are compared by id, so a second registration under a listed id is ignored.
   for (Thread* t : manager->mThreads)
      if (t->getId() == id)
         return;
   manager->mThreads.push_back(thread);
}

void ThreadManager::removeThread(Thread* thread)
{
   ThreadManager* manager = get();
   MutexHandle hold(manager->mMutex);
   const U32 id = thread->getId();
   for (U32 i = 0; i < manager->mThreads.size(); i++)
   {
      if (manager->mThreads[i]->getId() == id)
      {
         manager->mThreads.erase(i);
         return;
      }
   }
}

Thread* ThreadManager::getThreadById(U32 id)
{
   ThreadManager* manager = get();
   MutexHandle hold(manager->mMutex);
   // The test comes before the decrement, so the unsigned index cannot wrap and an empty list is
   // simply skipped.
   for (U32 i = manager->mThreads.size(); i-- > 0;)
      if (manager->mThreads[i]->getId() == id)
         return manager->mThreads[i];
   return nullptr;
}
