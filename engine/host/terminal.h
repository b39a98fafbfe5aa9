#pragma once
// The terminal the game was started from, as the engine's console window. On a terminal the
// input is switched to raw mode (every key arrives at once, nothing is echoed by the system) and
// switched back at exit and when a fatal signal ends the process, so the user's shell is never
// left without echo. Reading never waits.

#include "platform/types.h"

namespace Host
{
   /// True when standard input and standard output are both a terminal.
   bool terminalIsInteractive();

   /// Switches standard input to raw mode. False when it is no terminal.
   bool terminalBeginRawMode();
   /// Restores the mode found by terminalBeginRawMode (nothing when it was not switched).
   void terminalEndRawMode();

   /// Reads the bytes that standard input has ready, at most size, without waiting. Returns the
   /// count (0 when nothing waits) or -1 once the input has ended or failed.
   S32 terminalRead(char* buffer, U32 size);

   /// Writes length bytes to standard output at once.
   void terminalWrite(const char* text, U32 length);
}
