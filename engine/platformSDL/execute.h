#pragma once
// Programs and documents started from script: a waiter thread per started program watches it and,
// once it ends, has the main thread call the script's "onExecuteDone".

#include "sim/simEvent.h"
#include "host/process.h"
#include "platform/platformThread.h"

class ExecuteThread : public Thread
{
public:
   /// Starts the program or opens the document; isLaunched tells whether it worked (the
   /// waiter runs only then).
   ExecuteThread(const char* executable, const char* args, const char* directory);
   ~ExecuteThread() override;

   bool isLaunched() const { return mProcess != 0; }
   /// True once the waiter was started: from then on its cleanup event (or stopAll) frees it.
   bool isWaiting() const { return mWaiting; }
   void run(void* arg) override;

   /// Asks every waiter to stop, waits for each and frees it. A waiter that has not yet handed
   /// its result to the simulation never will, so nothing is posted into a queue that is about
   /// to go. Called before the simulation shuts down.
   static void stopAll();

private:
   Host::ProcessId mProcess = 0;
   bool mWaiting = false;
};

/// Runs on the main thread once a launched program has ended (or its waiter stopped).
class ExecuteCleanupEvent : public SimEvent
{
public:
   ExecuteCleanupEvent(ExecuteThread* thread, bool ended) : mThread(thread), mEnded(ended) {}
   ~ExecuteCleanupEvent() override;
   void process(SimObject* object) override;

private:
   ExecuteThread* mThread;
   bool mEnded;
};
