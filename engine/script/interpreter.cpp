// The interpreter object: made, destroyed, and switched between.

#include "script/interpreter.h"

#include "console/returnBuffers.h"

#include "platform/platformAssert.h"
#include "script/activation.h"

namespace Interp
{
Interpreter* Interpreter::sRunning = nullptr;

Interpreter::Interpreter() = default;

Interpreter::~Interpreter()
{
   AssertFatal(execDepth == 0, "Interpreter - destroyed while script runs on it");
   if (sRunning == this)
      sRunning = nullptr;
}

Interpreter& Interpreter::makeFirst()
{
   // Made once and kept for the whole process: native code may reach it until the very end, from
   // static destructors too.
   sRunning = new Interpreter;
   ConsoleOutput::traceDepth = [] {
      const EvalState& frames = running().frames;
      return frames.tracing ? frames.stack.size() : 0;
   };
   return *sRunning;
}

Interpreter& Interpreter::makeRunning()
{
   Interpreter& previous = running();
   AssertFatal(previous.execDepth == 0 && execDepth == 0, "Interpreter::makeRunning - script is running");
   sRunning = this;
   // Code blocks keep the globals they found, and the element cache the elements, checked against
   // the removal count: counting a removal here makes them look again in this interpreter's globals.
   if (&previous != this)
      gVariableRemovals++;
   return previous;
}
} // namespace Interp

char* Con::allocReturnBuffer(U32 size)
{
   return Interpreter::running().strings.getReturnBuffer(size);
}

char* Con::allocArgBuffer(U32 size)
{
   return Interpreter::running().strings.getArgBuffer(size);
}

char* Con::intToArg(S32 value)
{
   char* buf = Interpreter::running().strings.getArgBuffer(32);
   formatS32(buf, value);
   return buf;
}

char* Con::floatToArg(F32 value)
{
   char* buf = Interpreter::running().strings.getArgBuffer(32);
   formatF64(buf, value);
   return buf;
}
