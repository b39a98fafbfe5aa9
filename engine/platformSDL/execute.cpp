#include "platformSDL/execute.h"

#include "console/console.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "platform/commandLine.h"
#include "platform/platformFile.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
   constexpr U32 WaitStepMs = 200;

   /// Waiters that still owe the simulation their cleanup event.
   std::mutex sWaitersMutex;
   std::vector<ExecuteThread*> sWaiters;
   bool sStopping = false;
}

ExecuteThread::ExecuteThread(const char* executable, const char* args, const char* directory)
   : Thread(nullptr, nullptr, false)
{
   char program[1024];
   Platform::makeFullPath(executable, program, sizeof(program));
   char folder[1024];
   const char* workingDirectory = nullptr;
   if (directory && directory[0])
      workingDirectory = Platform::makeFullPath(directory, folder, sizeof(folder));

   switch (Host::pathKind(program))
   {
      case Host::PathKind::Missing: return;
      case Host::PathKind::Executable:
      {
         // The argument text is split the way the game's own command line is; each word
         // reaches the program as it stands.
         std::vector<std::string> words = CommandLine::split(args ? args : "");
         std::vector<const char*> argv;
         argv.push_back(program);
         for (const std::string& word : words)
            argv.push_back(word.c_str());
         argv.push_back(nullptr);
         mProcess = Host::launchWatched(program, argv.data(), workingDirectory);
         break;
      }
      case Host::PathKind::Other: mProcess = Host::openWatched(program, workingDirectory); break;
   }
   if (!mProcess)
      return;
   std::lock_guard<std::mutex> lock(sWaitersMutex);
   if (sStopping)
      return; // shutting down: the program runs on unwatched
   sWaiters.push_back(this);
   mWaiting = true;
   start();
}

ExecuteThread::~ExecuteThread()
{
   // The run must be over before this object's part of it goes.
   shouldStop.store(true);
   join();
   std::lock_guard<std::mutex> lock(sWaitersMutex);
   sWaiters.erase(std::remove(sWaiters.begin(), sWaiters.end(), this), sWaiters.end());
}

void ExecuteThread::run(void*)
{
   bool ended = false;
   while (!shouldStop.load())
   {
      if (Host::pollProcess(mProcess))
      {
         ended = true;
         break;
      }
      for (U32 waited = 0; waited < WaitStepMs && !shouldStop.load(); waited += 10)
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
   // Once the event is posted it owns this thread; a waiter stopped for shutdown posts nothing.
   std::lock_guard<std::mutex> lock(sWaitersMutex);
   auto at = std::find(sWaiters.begin(), sWaiters.end(), this);
   if (at == sWaiters.end() || sStopping || shouldStop.load())
      return;
   sWaiters.erase(at);
   Sim::postEvent(Sim::getRootGroup(), new ExecuteCleanupEvent(this, ended), Sim::getCurrentTime());
}

void ExecuteThread::stopAll()
{
   std::vector<ExecuteThread*> waiters;
   {
      std::lock_guard<std::mutex> lock(sWaitersMutex);
      sStopping = true;
      waiters.swap(sWaiters);
      for (ExecuteThread* waiter : waiters)
         waiter->shouldStop.store(true);
   }
   for (ExecuteThread* waiter : waiters)
      delete waiter;
   std::lock_guard<std::mutex> lock(sWaitersMutex);
   sStopping = false;
}

ExecuteCleanupEvent::~ExecuteCleanupEvent()
{
   delete mThread;
}

void ExecuteCleanupEvent::process(SimObject* object)
{
   (void)object;
   if (Con::isFunction("onExecuteDone"))
      Con::executeFunctionArgs(2, "onExecuteDone", mEnded ? "1" : "0");
}

CONSOLE_FUNCTION(shellExecute, bool, 2, 4,
                 "(executable, [args], [directory]) Executes a process"
                 "@param executable The program to execute\n"
                 "@param args Arguments to pass to the executable\n"
                 "@param directory The directory in which the program is located\n"
                 "@return Returns true on success, false otherwise")
{
   ExecuteThread* thread = new ExecuteThread(argv[1], argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
   // A waiter that started owns itself from here on (its cleanup event frees it).
   if (thread->isWaiting())
      return true;
   delete thread;
   return false;
}

#include "platform/platformProcess.h"

void Platform::stopProgramWaiters()
{
   ExecuteThread::stopAll();
}
