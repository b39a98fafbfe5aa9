#pragma once
// The debugger protocol's input side: the buffer that cuts the client's bytes into lines, and the
// parser that turns one line into a command. Both take bytes straight from the network, so every
// field lands in a growable string and no line can overrun anything.

#include "platform/types.h"

#include <string>

/// The client's bytes, cut into lines. Holds at most Size bytes; a client whose line does not
/// fit is cut off by the debugger.
class DebuggerLineBuffer
{
public:
   static constexpr U32 Size = 2048;

   U8* freeSpace() { return reinterpret_cast<U8*>(mBuffer) + mFill; }
   U32 freeBytes() const { return Size - mFill; }
   void commit(U32 count) { mFill += count <= freeBytes() ? count : freeBytes(); }
   bool isFull() const { return mFill >= Size; }
   void clear() { mFill = 0; }

   /// Takes the next complete line, its end turned into one line feed (kept in line); zero bytes
   /// inside it become '_'. Line ends and zero bytes before a line are skipped. False when no
   /// complete line is waiting.
   bool nextLine(std::string& line);

private:
   char mBuffer[Size];
   U32 mFill = 0;
};

/// One client command. Which fields are set depends on the kind.
struct DebuggerCommand
{
   enum Kind
   {
      Invalid,
      ConsoleEval,        ///< CEVAL text
      VariableBreakSet,   ///< BRKVARSET (answered, nothing else)
      VariableBreakClear, ///< BRKVARCLR (answered, nothing else)
      BreakSet,           ///< BRKSET file line clearOnHit passCount condition
      BreakClear,         ///< BRKCLR file line
      BreakClearAll,
      BreakNext,
      Continue,
      StepIn,
      StepOver,
      StepOut,
      Eval,               ///< EVAL tag frame expression
      FileList,
      BreakList,          ///< BREAKLIST file
   };
   Kind kind = Invalid;
   std::string file;     ///< BRKSET, BRKCLR, BREAKLIST
   S32 line = 0;         ///< BRKSET, BRKCLR
   std::string flag;     ///< BRKSET's clear-on-hit word
   S32 passCount = 0;    ///< BRKSET
   std::string tag;      ///< EVAL
   S32 frame = 0;        ///< EVAL
   std::string text;     ///< CEVAL's text, BRKSET's condition, EVAL's expression
};

/// Parses one line as nextLine gives it (ending in its line feed). The forms are tried in the
/// protocol's order and the first whose every field is present wins.
DebuggerCommand parseDebuggerCommand(const std::string& line);
