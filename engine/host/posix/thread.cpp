/*
 * Supplies thread ids, sleeping, yielding, futex waits and a process-wide memory barrier straight
 * from Linux system calls.
 */
#include "host/thread.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

static_assert(sizeof(std::atomic<U32>) == sizeof(U32), "futex words are plain 32-bit integers");

U32 Host::currentThreadId()
{
   // The kernel's thread id is unique among live threads and cheap to cache per thread.
   static thread_local U32 sId = 0;
   if (sId == 0)
      sId = U32(::syscall(SYS_gettid));
   return sId;
}

void Host::sleepMilliseconds(U32 milliseconds)
{
   timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
   // An interrupted sleep writes the remaining time back into ts, so signals do not start the full
   // wait again.
   while (::nanosleep(&ts, &ts) != 0 && errno == EINTR)
   {
   }
}

void Host::yieldThread()
{
   ::sched_yield();
}

void Host::futexWait(std::atomic<U32>& word, U32 expected, U32 timeoutMilliseconds)
{
   // 1500 ms becomes 1 s and 500000000 ns; 0 waits without limit. A changed word, a signal, a wake
   // and a timeout all return alike, so the caller must check the word again.
   timespec timeout{time_t(timeoutMilliseconds / 1000), long(timeoutMilliseconds % 1000) * 1000000L};
   ::syscall(SYS_futex, reinterpret_cast<U32*>(&word), FUTEX_WAIT_PRIVATE, expected,
             timeoutMilliseconds ? &timeout : nullptr, nullptr, 0);
}

void Host::futexWakeOne(std::atomic<U32>& word)
{
   ::syscall(SYS_futex, reinterpret_cast<U32*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool Host::processWideBarrier()
{
   // -1 unknown, 0 unavailable, 1 registered.
   static std::atomic<int> sState{-1};
   int state = sState.load(std::memory_order_acquire);
   if (state < 0)
   {
      // Threads racing here may both register, which is harmless because registering twice has no
      // further effect.
      state = ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 ? 1 : 0;
      sState.store(state, std::memory_order_release);
   }
   return state == 1 && ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}
