/*
 * Carries console calls through the event queue: the argument texts are copied when an event is
 * made, and run makes the call when it is processed. A call handed over from another thread adds a
 * SimThreadExecResult, on which that thread sleeps in wait until an answer is posted. Processing
 * posts the call's result; the destructor posts an empty one if processing did not get that far.
 */
#include "sim/simEvent.h"

#include "console/console.h"
#include "console/consoleInternal.h"
#include "sim/simObject.h"
#include "core/stringTable.h"

#include <cstring>
#include <string>

SimConsoleEvent::SimConsoleEvent(S32 argc, const char** argv, bool onObject) : mArgc(argc), mOnObject(onObject)
{
   // One allocation: the pointer table followed by the texts.
   size_t size = sizeof(char*) * size_t(argc);
   // Null arguments count as empty texts. With 8-byte pointers, the two arguments "foo" and "hi"
   // need 16 + 4 + 3 = 23 bytes.
   for (S32 i = 0; i < argc; i++)
      size += std::strlen(argv[i] ? argv[i] : "") + 1;
   char* block = new char[size];
   mArgv = reinterpret_cast<char**>(block);
   char* text = block + sizeof(char*) * size_t(argc);
   for (S32 i = 0; i < argc; i++)
   {
      const char* source = argv[i] ? argv[i] : "";
      const size_t length = std::strlen(source) + 1;
      std::memcpy(text, source, length);
      mArgv[i] = text;
      text += length;
   }
}

SimConsoleEvent::~SimConsoleEvent()
{
   delete[] reinterpret_cast<char*>(mArgv);
}

const char* SimConsoleEvent::run(SimObject* object)
{
   const char** argv = const_cast<const char**>(mArgv);
   if (mOnObject)
      return Con::execute(object, mArgc, argv);
   if (mArgc < 1)
      return "";

   // "Namespace::function" calls that namespace's function when both exist, silently nothing else.
   if (const char* colons = std::strstr(argv[0], "::"))
   {
      const std::string namespaceName(argv[0], size_t(colons - argv[0]));
      const char* nameSpaceText = StringTable->lookup(namespaceName.c_str());
      const char* functionName = StringTable->lookup(colons + 2);
      if (!nameSpaceText || !functionName)
         return "";
      Namespace* nameSpace = nullptr;
      for (Namespace* walk = Namespace::first(); walk; walk = walk->next)
      {
         // Both names come from the string table, so comparing pointers is enough; namespaces that
         // belong to a package are passed over.
         if (walk->name == nameSpaceText && !walk->package)
         {
            nameSpace = walk;
            break;
         }
      }
      if (!nameSpace)
         return "";
      Namespace::Entry* entry = nameSpace->lookup(functionName);
      return entry ? entry->execute(mArgc, argv) : "";
   }
   return Con::executeFunction(mArgc, argv);
}

void SimConsoleEvent::process(SimObject* object)
{
   run(object);
}

//------------------------------------------------------------------------------------------------

void SimThreadExecResult::post(const char* result)
{
   std::lock_guard<std::mutex> lock(mMutex);
   // The first result stands; later posts change nothing.
   if (mDone)
      return;
   mResult = result ? result : "";
   mDone = true;
   mReady.notify_all();
}

std::string SimThreadExecResult::wait()
{
   std::unique_lock<std::mutex> lock(mMutex);
   // The condition also covers a post that came before the wait, and spurious wake-ups.
   mReady.wait(lock, [this] { return mDone; });
   return mResult;
}

SimConsoleThreadExecEvent::SimConsoleThreadExecEvent(S32 argc, const char** argv, bool onObject,
                                                     SimThreadExecResult* result)
   : SimConsoleEvent(argc, argv, onObject), mResult(result)
{
}

SimConsoleThreadExecEvent::~SimConsoleThreadExecEvent()
{
   // An event that never ran (cancelled, its object deleted, the queue shut down) still releases
   // the thread that waits for it, with an empty result.
   if (mResult)
      mResult->post("");
}

void SimConsoleThreadExecEvent::process(SimObject* object)
{
   const char* result = run(object);
   if (mResult)
   {
      mResult->post(result);
      // The woken thread may already have let go of the result object, so the destructor must not
      // touch it again.
      mResult = nullptr;
   }
}
