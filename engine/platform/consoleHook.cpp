/*
 * Passes messages, variable access and script text on through one table of function pointers. The
 * variadic functions each open a va_list and hand it to emitArguments, which gives it to the
 * console or, without one, to the standard error stream. The table starts out all null, so each
 * pointer is tested before its call.
 */
#include "platform/consoleHook.h"

#include "core/stringFunctions.h"

#include <cstdio>

namespace
{
   ConsoleHook::Functions gConsole{};

   void emitArguments(ConsoleHook::Level level, S32 type, const char* format, va_list arguments)
   {
      if (gConsole.emit)
      {
         // The return matters: a va_list that has been read cannot be read again by the vfprintf
         // below.
         gConsole.emit(U32(level), type, format, arguments);
         return;
      }
      std::vfprintf(stderr, format, arguments);
      std::fputc('\n', stderr);
   }
}

void ConsoleHook::install(const Functions& console)
{
   // Replaces the whole table, so a member left null falls back to the behaviour without a
   // console.
   gConsole = console;
}

bool ConsoleHook::isActive()
{
   return gConsole.isActive && gConsole.isActive();
}

void ConsoleHook::print(const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   emitArguments(Normal, GeneralMessage, format, arguments);
   va_end(arguments);
}

void ConsoleHook::warn(const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   emitArguments(Warning, GeneralMessage, format, arguments);
   va_end(arguments);
}

void ConsoleHook::error(const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   emitArguments(Error, GeneralMessage, format, arguments);
   va_end(arguments);
}

void ConsoleHook::emit(Level level, S32 type, const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   emitArguments(level, type, format, arguments);
   va_end(arguments);
}

const char* ConsoleHook::getVariable(const char* name)
{
   const char* value = gConsole.getVariable ? gConsole.getVariable(name) : nullptr;
   return value ? value : "";
}

bool ConsoleHook::getBoolVariable(const char* name, bool defaultValue)
{
   const char* value = getVariable(name);
   // Only empty text selects the default; a variable set to "0" goes through Str::toBool.
   return *value ? Str::toBool(value) : defaultValue;
}

void ConsoleHook::setVariable(const char* name, const char* value)
{
   if (gConsole.setVariable)
      gConsole.setVariable(name, value);
}

void ConsoleHook::setBoolVariable(const char* name, bool value)
{
   setVariable(name, value ? "1" : "0");
}

void ConsoleHook::evaluate(const char* text)
{
   // The script's result is dropped.
   if (gConsole.evaluate)
      gConsole.evaluate(text, false, nullptr);
}
