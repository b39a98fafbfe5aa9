// The interpreter object: made, destroyed, and switched between.

#include "script/interpreter.h"

#include "console/returnBuffers.h"

#include "platform/platformAssert.h"
#include "script/activation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Interp
{
Interpreter* Interpreter::sRunning = nullptr;

ArrayElementCache::ArrayElementCache() : numbered(new NumberedArray[NumberedArrays]{}) {}

ArrayElementCache::~ArrayElementCache()
{
   for (U32 i = 0; i < NumberedArrays; i++)
      std::free(numbered[i].items);
   delete[] numbered;
}

bool ArrayElementCache::rememberNumbered(const char* arrayName, S32 index, Variable* variable)
{
   NumberedArray& array = numbered[numberedSlotOf(arrayName)];
   if (array.name != arrayName)
   {
      // The first array to come keeps the place; another one that hashes there takes the
      // hashed entries, so two arrays never take turns clearing each other.
      if (array.name)
         return false;
      array.name = arrayName;
      array.removals = gVariableRemovals;
   }
   constexpr U32 SmallestSize = 1024;
   if (array.removals != gVariableRemovals)
   {
      // A variable has been removed since: any item may point at it. A big array is let go
      // rather than cleared, so that a script removing variables all the time pays nothing in
      // proportion to it; it grows again as its elements are found.
      if (array.size <= SmallestSize)
      {
         if (array.items)
            std::memset(array.items, 0, size_t(array.size) * sizeof(Variable*));
      }
      else
      {
         std::free(array.items);
         array.items = nullptr;
         array.size = 0;
      }
      array.filled = 0;
      array.removals = gVariableRemovals;
   }
   if (index < 0)
      return false;
   if (U32(index) >= array.size)
   {
      // Grows while at least one item in four would hold an element: memory stays in
      // proportion to the elements found (a pointer for each is 8 bytes beside an element's 48),
      // whatever indexes a script names.
      if (U32(index) >= MostNumberedItems || U32(index) >= std::max(SmallestSize, 4 * (array.filled + 1)))
         return false;
      U32 size = std::max(SmallestSize, array.size);
      while (size <= U32(index))
         size *= 2;
      auto* const items = static_cast<Variable**>(std::realloc(array.items, size_t(size) * sizeof(Variable*)));
      if (!items)
         return false;
      std::memset(items + array.size, 0, size_t(size - array.size) * sizeof(Variable*));
      array.items = items;
      array.size = size;
   }
   if (!array.items[index])
      array.filled++;
   array.items[index] = variable;
   return true;
}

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

char* Con::floatToArg(F32 value)
{
   char* buf = Interpreter::running().strings.getArgBuffer(32);
   formatF64(buf, value);
   return buf;
}
