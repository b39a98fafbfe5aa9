#pragma once
// Assertions. AssertWarn prints a warning and goes on; AssertFatal reports, shows a box and ends
// the process unless the user chooses to retry (then the caller may break into the debugger);
// AssertISV is the same for conditions that must hold in every build. The handler is created by
// library start-up; without one, reports go to standard output.

#include "platform/types.h"

class PlatformAssert
{
public:
   enum Type
   {
      Unknown = 0,
      Fatal_ISV = 1,
      Fatal = 2,
      Warning = 3,
   };

   PlatformAssert();
   virtual ~PlatformAssert();

   /// Shows the assertion box: Retry/Cancel when retry (true for Retry), else an information box
   /// (false).
   virtual bool displayMessageBox(const char* title, const char* message, bool retry);
   /// Handles one assertion; true asks the caller to break into the debugger.
   virtual bool processAssert(Type type, const char* filename, U32 lineNumber, const char* message);

   /// Installs the handler (a default one when none is given) unless one is installed.
   static void create(PlatformAssert* newAssertClass = nullptr);
   static void destroy();
   /// Routes an assertion to the handler; true asks the caller to break into the debugger.
   static bool report(Type type, const char* filename, U32 lineNumber, const char* message);
   /// True while the handler is handling an assertion (event dispatch pauses meanwhile).
   static bool isReporting();
   /// The name a kind prints with ("Unknown", "Fatal-ISV", "Fatal", "Warning").
   static const char* typeName(Type type);

   /// Forgets the debugger question's answer so the next assertion asks again (tests).
   static void resetDebuggerQuestion();

protected:
   bool processing = false;
};

namespace Platform
{
   /// Breaks into an attached debugger; does nothing without one.
   void debugBreak();
}

/// Reports an assertion of the given kind when the condition fails, and breaks into an attached
/// debugger when the handler asks for it.
#define ZEMORA_ASSERT(kind, condition, message)                                                     \
   do                                                                                               \
   {                                                                                                \
      if (!(condition) && PlatformAssert::report(PlatformAssert::kind, __FILE__, __LINE__, message)) \
         Platform::debugBreak();                                                                    \
   } while (false)

/// Prints a warning when the condition fails; never stops.
#define AssertWarn(condition, message) ZEMORA_ASSERT(Warning, condition, message)
/// A broken internal condition: reports and ends the process unless the user retries.
#define AssertFatal(condition, message) ZEMORA_ASSERT(Fatal, condition, message)
/// A condition that must hold in every build; failing it ends the process.
#define AssertISV(condition, message) ZEMORA_ASSERT(Fatal_ISV, condition, message)
