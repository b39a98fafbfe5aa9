#pragma once
// The console as the layers below it reach it: the platform services and the core library print
// their warnings and errors and read the preferences that scripts keep in global variables
// ($pref::Video::..., $Pref::Zip::...). The console is built on these layers, so they cannot call
// it directly; it installs its functions here before main runs (see console/consoleOutput.cpp).
// Until then messages go to the standard error stream and every preference reads as unset.

#include "platform/types.h"

#include <cstdarg>

#if defined(__GNUC__)
#define CONSOLE_HOOK_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define CONSOLE_HOOK_FORMAT(formatIndex, firstArg)
#endif

namespace ConsoleHook
{
   /// The console's functions, as Con:: declares them.
   struct Functions
   {
      bool (*isActive)();
      void (*emit)(U32 level, S32 type, const char* format, va_list arguments);
      const char* (*getVariable)(const char* name);
      void (*setVariable)(const char* name, const char* value);
      const char* (*evaluate)(const char* text, bool echo, const char* fileName);
   };
   void install(const Functions& console);

   /// The console's message levels and the type of an assertion's message.
   enum Level
   {
      Normal = 0,
      Warning = 1,
      Error = 2,
   };
   constexpr S32 GeneralMessage = 0;
   constexpr S32 AssertMessage = 1;

   /// Whether the console takes messages now (see Con::isActive).
   bool isActive();
   void print(const char* format, ...) CONSOLE_HOOK_FORMAT(1, 2);
   void warn(const char* format, ...) CONSOLE_HOOK_FORMAT(1, 2);
   void error(const char* format, ...) CONSOLE_HOOK_FORMAT(1, 2);
   void emit(Level level, S32 type, const char* format, ...) CONSOLE_HOOK_FORMAT(3, 4);

   /// A global variable's text; never null, "" when unset.
   const char* getVariable(const char* name);
   /// The variable read as a flag, defaultValue when it is unset or empty.
   bool getBoolVariable(const char* name, bool defaultValue = false);
   void setVariable(const char* name, const char* value);
   void setBoolVariable(const char* name, bool value);
   /// Runs a line of script (display-device changes ask the GUI to reset its canvas this way).
   void evaluate(const char* text);
}
