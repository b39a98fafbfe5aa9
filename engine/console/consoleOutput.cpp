// Printing: every message is formatted once, handed to the output listeners, and logged into the
// in-memory log and "console.log". Also the console's own script functions: clearing the console
// and the clipboard.
//
// Messages also come from other threads (the video decoder, the program-launch waiter), so one
// recursive lock serialises everything here: the listeners, the log and the log file never run for
// two threads at once, and a listener that prints again from inside its callback still gets in.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/dataChunker.h"
#include "core/fileStream.h"
#include "core/stringFunctions.h"
#include "platform/consoleHook.h"
#include "platform/platformClipboard.h"
#include "platform/platformMutex.h"
#include "platform/platformTime.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
   constexpr const char* LogFileName = "console.log";
   constexpr U32 LogChunkSize = 16376;
   /// Deep call traces indent by three blanks per frame; beyond this the indentation stops
   /// growing, so the message itself always keeps most of the print buffer.
   constexpr U32 MaxTraceIndentation = Con::PrintBufferSize / 2;

   std::atomic<bool> gActive{ false };
   bool* gLogBufferEnabledFlag = nullptr;

   /// Everything below is guarded by this lock.
   Mutex gOutputLock;
   S32 gLogMode = 0;
   bool gHeaderPending = true;
   bool gLogLocked = false;

   struct LogState
   {
      FileStream file;
      Vector<ConsoleLogEntry> entries;
      DataChunker texts{ S32(LogChunkSize) };
      Vector<OutputListener> listeners;
   };
   LogState& logState()
   {
      // Never destroyed: messages may still be printed by static destructors at exit.
      static LogState* state = new LogState;
      return *state;
   }

   bool logBufferEnabled()
   {
      return !gLogBufferEnabledFlag || *gLogBufferEnabledFlag;
   }

   void writeText(FileStream& file, const char* text)
   {
      file.writeBytes(U32(std::strlen(text)), text);
   }

   /// Writes one log line to "console.log" as the log mode says.
   void writeLogLine(const char* line)
   {
      if (gLogMode == 0)
         return;
      LogState& state = logState();
      FileStream& file = state.file;
      if ((gLogMode & 3) == 1)
         file.open(LogFileName, FileStream::ReadWrite);

      if (file.getStatus() == Stream::Ok || file.getStatus() == Stream::EOS)
      {
         file.setPosition(file.getStreamSize());
         if (gHeaderPending)
         {
            LocalTime now;
            Platform::getLocalTime(now);
            char header[128];
            Str::format(header, sizeof(header), "//-------------------------- %d/%d/%d -- %02d:%02d:%02d -----\r\n",
                        now.month + 1, now.monthday, now.year + 1900, now.hour, now.min, now.sec);
            writeText(file, header);
            gHeaderPending = false;

            if (gLogMode & 4)
            {
               // The dump asked for with the mode: everything logged so far comes first.
               gLogMode &= ~4;
               gLogLocked = true;
               for (const ConsoleLogEntry& entry : state.entries)
               {
                  writeText(file, entry.text);
                  writeText(file, "\r\n");
               }
               gLogLocked = false;
            }
         }
         writeText(file, line);
         writeText(file, "\r\n");
      }

      if ((gLogMode & 3) == 1)
         file.close();
   }

   void appendToLog(S32 level, S32 type, const char* line)
   {
      LogState& state = logState();
      U32 size = U32(std::strlen(line)) + 1;
      char* copy = static_cast<char*>(state.texts.alloc(S32(size)));
      std::memcpy(copy, line, size);
      state.entries.push_back({ level, type, copy });
   }
}

namespace ConsoleOutput
{
   U32 (*traceDepth)() = nullptr;

   void setActive(bool active)
   {
      gActive = active;
   }

   void startUp(bool* logBufferEnabledFlag)
   {
      MutexHandle lock(gOutputLock);
      gLogBufferEnabledFlag = logBufferEnabledFlag;
      gHeaderPending = true;
   }

   void closeLogFile()
   {
      MutexHandle lock(gOutputLock);
      logState().file.close();
   }
}

bool Con::isActive()
{
   return gActive;
}

void Con::emit(U32 level, S32 type, const char* format, va_list arguments)
{
   MutexHandle lock(gOutputLock);
   // While a message is printed the console reports itself inactive, so that an assertion raised
   // by a listener does not try to print again. The state is restored, not forced on: a message
   // printed before start-up or after shutdown leaves the console inactive.
   bool wasActive = gActive.exchange(false);

   char buffer[PrintBufferSize];
   U32 indentation = 0;
   const U32 depth = ConsoleOutput::traceDepth && isMainThread() ? ConsoleOutput::traceDepth() : 0;
   if (depth)
   {
      indentation = 3 * depth;
      if (indentation > MaxTraceIndentation)
         indentation = MaxTraceIndentation;
      std::memset(buffer, ' ', indentation);
   }
   vsnprintf(buffer + indentation, sizeof(buffer) - indentation, format, arguments);

   LogState& state = logState();
   // By index: a listener may add or remove listeners from inside its callback.
   for (U32 i = 0; i < state.listeners.size(); i++)
      state.listeners[i](level, buffer);

   bool keepInMemory = logBufferEnabled();
   if (keepInMemory || gLogMode != 0)
   {
      for (char* c = buffer; *c; c++)
         if (*c == '\t')
            *c = '^';
      // Every line break ends a line, so a text ending in one also logs an empty last line.
      char* line = buffer;
      while (true)
      {
         char* lineEnd = std::strchr(line, '\n');
         if (lineEnd)
            *lineEnd = 0;
         writeLogLine(line);
         if (keepInMemory && !gLogLocked)
            appendToLog(S32(level), type, line);
         if (!lineEnd)
            break;
         line = lineEnd + 1;
      }
   }

   gActive = wasActive;
}

// The platform services and the core library below the console print and read their preferences
// through the hook; it is set before main, so their messages take the same road as everyone's.
namespace
{
   [[maybe_unused]] const bool gHookInstalled = [] {
      static_assert(S32(ConsoleHook::Normal) == ConsoleLogEntry::Normal);
      static_assert(S32(ConsoleHook::Warning) == ConsoleLogEntry::Warning);
      static_assert(S32(ConsoleHook::Error) == ConsoleLogEntry::Error);
      static_assert(ConsoleHook::AssertMessage == ConsoleLogEntry::Assert);
      ConsoleHook::install({ &Con::isActive, &Con::emit, &Con::getVariable, &Con::setVariable, &Con::evaluate });
      return true;
   }();
}

#define DEFINE_PRINT(name, level, type)      \
   void Con::name(const char* format, ...) \
   {                                        \
      va_list arguments;                    \
      va_start(arguments, format);          \
      emit(level, type, format, arguments); \
      va_end(arguments);                    \
   }
DEFINE_PRINT(print, ConsoleLogEntry::Normal, ConsoleLogEntry::General)
DEFINE_PRINT(warn, ConsoleLogEntry::Warning, ConsoleLogEntry::General)
DEFINE_PRINT(error, ConsoleLogEntry::Error, ConsoleLogEntry::General)
#undef DEFINE_PRINT

void Con::warnTyped(S32 type, const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   emit(ConsoleLogEntry::Warning, type, format, arguments);
   va_end(arguments);
}

void Con::errorTyped(S32 type, const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   emit(ConsoleLogEntry::Error, type, format, arguments);
   va_end(arguments);
}

void Con::addOutputListener(OutputListener listener)
{
   MutexHandle lock(gOutputLock);
   logState().listeners.push_back(listener);
}

void Con::removeOutputListener(OutputListener listener)
{
   MutexHandle lock(gOutputLock);
   logState().listeners.remove(listener);
}

void Con::setLogMode(S32 mode)
{
   MutexHandle lock(gOutputLock);
   // Only the file part of the mode counts: asking again for the current mode does nothing, not
   // even a dump.
   if ((mode & 3) == (gLogMode & 3))
      return;
   if (mode != 0 && gLogMode == 0)
      gHeaderPending = true;

   FileStream& file = logState().file;
   if ((gLogMode & 3) == 2)
      file.close();
   else if ((mode & 3) == 2)
      file.open(LogFileName, FileStream::Write);
   gLogMode = mode;
}

void Con::lockLog(ConsoleLogEntry*& entries, U32& count)
{
   MutexHandle lock(gOutputLock);
   LogState& state = logState();
   entries = state.entries.address();
   count = state.entries.size();
   gLogLocked = true;
}

void Con::unlockLog()
{
   MutexHandle lock(gOutputLock);
   gLogLocked = false;
}

void Con::clearLog()
{
   MutexHandle lock(gOutputLock);
   if (gLogLocked)
      return;
   LogState& state = logState();
   state.texts.releaseAll();
   state.entries.clear();
}

void Con::stripColorCodes(char* text)
{
   char* out = text;
   for (const char* in = text; *in; in++)
   {
      U8 c = U8(*in);
      bool colorCode = (c >= 1 && c <= 7) || c == 11 || c == 12 || (c >= 14 && c <= 17);
      if (!colorCode)
         *out++ = *in;
   }
   *out = 0;
}

// ---- script functions ---------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(Clipboard, "Miscellaneous functions to control the clipboard and clear the console.");

CONSOLE_FUNCTION(cls, void, 1, 1, "() Use the cls function to clear the console output.")
{
   Con::clearLog();
}

CONSOLE_FUNCTION(getClipboard, const char*, 1, 1,
                 "() Use the getClipboard function to get the contents of the GUI clipboard.")
{
   return Platform::getClipboard();
}

CONSOLE_FUNCTION(setClipboard, bool, 2, 2,
                 "( string ) Use the setClipboard function to Set value on clipboard to string.")
{
   return Platform::setClipboard(argv[1]);
}

CONSOLE_FUNCTION_GROUP_END(Clipboard);
