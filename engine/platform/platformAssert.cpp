/*
 * Routes a failed assertion to the installed handler, or prints it to standard output when there
 * is none. The handler writes to the console hook if that is active. Warnings end there, while the
 * fatal kinds go on to a message box whose answer either ends the process or leads to the debugger
 * question. The resulting boolean travels back through report to the assertion macro, which calls
 * debugBreak on true.
 */
#include "platform/platformAssert.h"

#include "platform/consoleHook.h"
#include "core/stringFunctions.h"
#include "host/debugger.h"
#include "host/messageBox.h"

#include <cstdio>
#include <cstdlib>

namespace
{
   PlatformAssert* sHandler = nullptr;
   // The debugger question is asked once per run; its answer stands for every later assertion.
   bool sAskedDebugger = false;
   bool sUseDebugger = false;

   [[noreturn]] void endProcess(int code)
   {
      // Ends at once, like a forced shutdown: flushing keeps what was printed; static
      // destructors do not run in a state an assertion just found broken.
      std::fflush(nullptr);
      std::_Exit(code);
   }

   bool askToUseDebugger(const char* message)
   {
      if (!sAskedDebugger)
      {
         char text[1024];
         std::snprintf(text, sizeof text,
                       "Zemora has encountered an assertion with message\n\n%s\n\nWould you like to use the debugger? "
                       "If you cancel, you won't be asked again until you restart Zemora.",
                       message);
         // Either answer is kept: sAskedDebugger is set after OK as well as Cancel, so later calls
         // skip the box and return the stored choice.
         sUseDebugger = Host::showMessageBox("Use debugger?", text, Host::MessageBoxButtons::OkCancel, false);
         sAskedDebugger = true;
      }
      return sUseDebugger;
   }
}

PlatformAssert::PlatformAssert() = default;
PlatformAssert::~PlatformAssert() = default;

const char* PlatformAssert::typeName(Type type)
{
   switch (type)
   {
      case Fatal_ISV: return "Fatal-ISV";
      case Fatal: return "Fatal";
      case Warning: return "Warning";
      default: return "Unknown";
   }
}

bool PlatformAssert::displayMessageBox(const char* title, const char* message, bool retry)
{
   if (retry)
      return Host::showMessageBox(title, message, Host::MessageBoxButtons::RetryCancel, false);
   Host::showMessageBox(title, message, Host::MessageBoxButtons::Ok, false);
   return false;
}

bool PlatformAssert::processAssert(Type type, const char* filename, U32 lineNumber, const char* message)
{
   if (!filename)
      filename = "";
   if (!message)
      message = "";
   // The flag is still set here only if an earlier assertion has not finished, for example one
   // raised by the console hook or the message box below. Each path that returns must clear it,
   // since isReporting reads it.
   if (processing)
      Platform::debugBreak(); // an assertion raised while handling another
   processing = true;

   if (ConsoleHook::isActive())
   {
      if (type == Warning)
      {
         ConsoleHook::emit(ConsoleHook::Warning, ConsoleHook::AssertMessage, "%s: (%s @ %ld) %s", typeName(type),
                           filename, long(lineNumber), message);
         processing = false;
         return true;
      }
      ConsoleHook::emit(ConsoleHook::Error, ConsoleHook::AssertMessage, "%s: (%s @ %ld) %s", typeName(type), filename,
                        long(lineNumber), message);
      // With this console variable set, a fatal assertion ends the process with code 1 right after
      // its console line, before a box could wait for an answer.
      if (ConsoleHook::getBoolVariable("$FP::DisableAsserts", false))
         endProcess(1);
   }
   else if (type == Warning)
   {
      // Without a console a warning has nowhere to go; handling ends here, and the processing flag
      // must not stay set or event dispatch would stay stopped.
      processing = false;
      return true;
   }

   char title[2048];
   std::snprintf(title, sizeof title, "%s: (%s @ %ld)", typeName(type), filename, long(lineNumber));
   // Only Fatal offers Retry. Fatal_ISV gets the plain box, for which the default
   // displayMessageBox returns false, so it ends the process here.
   if (!displayMessageBox(title, message, type == Fatal))
      endProcess(1);

   const bool result = askToUseDebugger(message);
   processing = false;
   return result;
}

void PlatformAssert::create(PlatformAssert* newAssertClass)
{
   // The first handler stays until destroy. A handler passed while one is installed is neither
   // stored nor deleted, so it remains the caller's; an installed one is owned here and deleted by
   // destroy.
   if (sHandler)
      return;
   sHandler = newAssertClass ? newAssertClass : new PlatformAssert;
}

void PlatformAssert::destroy()
{
   delete sHandler;
   // Clearing the pointer sends later reports to standard output and lets create install a new
   // handler.
   sHandler = nullptr;
}

bool PlatformAssert::report(Type type, const char* filename, U32 lineNumber, const char* message)
{
   if (sHandler)
      return sHandler->processAssert(type, filename, lineNumber, message);
   Str::printToStdout("\n%s: (%s @ %ld) %s\n", typeName(type), filename ? filename : "", long(lineNumber),
                      message ? message : "");
   return true;
}

bool PlatformAssert::isReporting()
{
   return sHandler && sHandler->processing;
}

void PlatformAssert::resetDebuggerQuestion()
{
   sAskedDebugger = false;
   sUseDebugger = false;
}

void Platform::debugBreak()
{
   Host::debugBreak();
}
