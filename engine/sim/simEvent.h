#pragma once
// Events of the simulation's timed queue: scheduled script calls and deferred work.

#include "platform/types.h"

#include <condition_variable>
#include <mutex>
#include <string>

class SimObject;

class SimEvent
{
public:
   SimEvent() = default;
   virtual ~SimEvent() = default;
   SimEvent(const SimEvent&) = delete;
   SimEvent& operator=(const SimEvent&) = delete;

   /// Runs the event on its destination (which is alive and not deleted).
   virtual void process(SimObject* object) = 0;

   U32 startTime = 0;
   U32 time = 0;       ///< due time
   U32 sequenceCount = 0;
   SimObject* destObject = nullptr;
};

/// Calls a script method on its object (onObject) or a global function, with copied argument texts.
class SimConsoleEvent : public SimEvent
{
public:
   SimConsoleEvent(S32 argc, const char** argv, bool onObject);
   ~SimConsoleEvent() override;
   void process(SimObject* object) override;

protected:
   /// Runs the call and answers its result text.
   const char* run(SimObject* object);
   S32 mArgc;
   char** mArgv;  ///< one allocation: argc pointers followed by the texts
   bool mOnObject;
};

/// Where a call handed over from another thread leaves its result.
struct SimThreadExecResult
{
   void post(const char* result);
   /// Blocks until post ran; answers the result text.
   std::string wait();

private:
   std::mutex mMutex;
   std::condition_variable mReady;
   bool mDone = false;
   std::string mResult;
};

/// A console call made on another thread, run by the main thread in the event pass.
class SimConsoleThreadExecEvent : public SimConsoleEvent
{
public:
   SimConsoleThreadExecEvent(S32 argc, const char** argv, bool onObject, SimThreadExecResult* result);
   ~SimConsoleThreadExecEvent() override;
   void process(SimObject* object) override;

private:
   SimThreadExecResult* mResult;
};
