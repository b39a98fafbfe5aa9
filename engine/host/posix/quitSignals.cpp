#include "host/posix/quitSignals.h"

#include "host/autoAnswer.h"
#include "host/events.h"

#include <atomic>
#include <csignal>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
   volatile std::sig_atomic_t gQuitRequested = 0;

   /// What the signal handler and a modal call's child process tell each other. It lives in a
   /// page shared with the child, so a signal that comes while the child is starting is never
   /// lost: the child writes its id and then reads the request, the handler writes the request
   /// and then reads the id, so at least one of them sees the other's word.
   struct ModalChild
   {
      std::atomic<int> quitRequested;
      std::atomic<pid_t> pid;
   };
   static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
                 "the shared words must work across processes and inside a signal handler");

   std::atomic<ModalChild*> gModalChild{nullptr};
   /// Whether a modal call owns the watch, and whether its thread's forks are watched now.
   std::atomic<bool> gClaimed{false};
   std::atomic<bool> gWatching{false};
   pthread_t gWatchingThread;
   pid_t gWatchingProcess = 0;

   void onQuitSignal(int)
   {
      gQuitRequested = 1;
      // The program is on its way out: nothing may wait for a person any more.
      Host::setAutoAnswer(true);
      if (ModalChild* child = gModalChild.load())
      {
         child->quitRequested.store(1);
         const pid_t pid = child->pid.load();
         if (pid > 0)
            kill(pid, SIGKILL); // it has our handlers: nothing gentler would end it
      }
   }

   /// Runs in every child forked by this process, before fork returns there (async-signal-safe
   /// calls only).
   void inForkedChild()
   {
      ModalChild* child = gModalChild.load();
      if (!child || !gWatching.load() || !pthread_equal(pthread_self(), gWatchingThread))
         return;
      // A box must never outlive the program that asked: not even one killed outright.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      child->pid.store(getpid());
      // Ended as if killed: SDL takes any exit code below 128 from the dialog program it falls
      // back to as the box's answer.
      if (child->quitRequested.load() || getppid() != gWatchingProcess)
         _exit(128 + SIGKILL);
   }
}

void Host::installQuitSignals()
{
   // The page the handler and a modal call's child share, before the handler can need it.
   if (!gModalChild.load())
   {
      void* page = mmap(nullptr, sizeof(ModalChild), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      if (page != MAP_FAILED)
      {
         gModalChild.store(new (page) ModalChild{{0}, {0}});
         pthread_atfork(nullptr, nullptr, &inForkedChild);
      }
   }
   struct sigaction action = {};
   action.sa_handler = &onQuitSignal;
   sigemptyset(&action.sa_mask);
   // Restart interrupted calls: the loop notices the request at its next pass anyway.
   action.sa_flags = SA_RESTART;
   sigaction(SIGINT, &action, nullptr);
   sigaction(SIGTERM, &action, nullptr);
}

bool Host::takeQuitSignal()
{
   if (!gQuitRequested)
      return false;
   gQuitRequested = 0;
   return true;
}

Host::QuitEndsForkedChild::QuitEndsForkedChild()
{
   // One modal call at a time is watched; another thread's box meanwhile waits as before.
   bool unclaimed = false;
   if (!gModalChild.load() || !gClaimed.compare_exchange_strong(unclaimed, true))
      return;
   gModalChild.load()->pid.store(0);
   gWatchingThread = pthread_self();
   gWatchingProcess = getpid();
   gWatching.store(true);
   mOwner = true;
}

Host::QuitEndsForkedChild::~QuitEndsForkedChild()
{
   if (!mOwner)
      return;
   gWatching.store(false);
   gModalChild.load()->pid.store(0);
   gClaimed.store(false);
}
