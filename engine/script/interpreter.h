#pragma once
// The interpreter as an object: its value stacks, frames, text stack, activation records and
// caches, and the one accessor through which native code reaches the interpreter script runs on
// (`Interpreter::running()`). The instructions' registers and helpers are in
// script/interpreterRegisters.h, which only the interpreter includes.

#include "console/consoleInternal.h"
#include "script/elementGridCache.h"
#include "script/evalState.h"
#include "platform/types.h"
#include "script/stringStack.h"

#include <memory>

namespace Interp
{
struct Activation;

/// Nested activations allowed at once (script calls, evaluations and callbacks from native code).
/// Deep enough for any sane recursion, shallow enough for the native stack of the main thread,
/// also in sanitizer builds.
constexpr U32 MaxCallDepth = 1000;

/// Entries of each numeric stack (a power of two: reads are masked into the array, so even a
/// malformed code stream that pops more than it pushed never reads outside it).
constexpr U32 ValueStackSize = 1u << 15;
constexpr U32 ValueStackMask = ValueStackSize - 1;

/// Longest text a vector component write may produce.
constexpr U32 ComponentTextLimit = 1024;

/// Array elements found before, by the array's name, the activation whose variables hold it
/// (0 for a global array; see `VariableTable::getActivation`) and the integer index. (The
/// SelectArrayElement superinstruction also keeps a global array's elements named by two
/// integers here: see `ArrayElementOps::NumberedElement`.) `$a[%i]` in
/// a loop would otherwise build, intern and look up the element's name on every pass. An entry
/// stays valid while no variable has been removed (`gVariableRemovals`): variables do not move
/// while they exist, a returning call's frame goes with its activation, and a lost entry is only
/// a slower look-up.
///
/// A global array's elements named by integers from 0 up (a heap, a list, a table of cells) are
/// kept apart, in an array of their own indexed by the number (`NumberedArray`): a pointer per
/// element instead of a 40-byte entry, found without comparing the array's name and index. A
/// heap of 20,000 elements then reads 160 KB of them instead of 800 KB, which the core's own
/// cache holds. Other elements (negative or far-flung indexes, local arrays, arrays beyond the
/// first ones) take the hashed entries.
struct ArrayElementCache
{
   struct Entry
   {
      const char* arrayName;
      Variable* variable;
      U64 activation;
      U64 removals;
      S32 index;
      U32 arrayNameLength;
   };
   /// Room for every element of an array of some tens of thousands (a heap's or a map's): an
   /// array larger than the cache takes turns with itself for entries, and each element it loses
   /// is looked up again by its name.
   static constexpr U32 Size = 32768;
   /// Empty when an interpreter is made: memory a destroyed interpreter left could otherwise
   /// answer for its freed variables.
   Entry entries[Size]{};

   /// The elements of one global array found before, by index (null: not found yet). The whole
   /// array is forgotten at once when a variable has been removed since it was filled.
   struct NumberedArray
   {
      const char* name;
      Variable** items;
      U64 removals;
      U32 size;
      /// Items that hold an element: the array grows only while it stays this dense, so an
      /// element of a huge index costs no memory in proportion to it.
      U32 filled;
   };
   /// Arrays kept so, each in the place its name's pointer hashes to, first come first kept.
   static constexpr U32 NumberedArrays = 256;
   /// The largest number of items of one array (indexes from 0 to 2^24 - 1).
   static constexpr U32 MostNumberedItems = 1u << 24;
   /// Made with the cache (see the constructor): the room stays out of the interpreter's own
   /// record, whose members after this one keep their places.
   NumberedArray* numbered;

   ArrayElementCache();
   ~ArrayElementCache();
   ArrayElementCache(const ArrayElementCache&) = delete;
   ArrayElementCache& operator=(const ArrayElementCache&) = delete;

   // Always inlined: the dispatch loop is too large for the compiler to inline these by itself.
   [[gnu::always_inline]] static U32 slotOf(const char* arrayName, S32 index)
   {
      // Consecutive indices of one array take consecutive entries.
      const U32 base = U32(reinterpret_cast<uintptr_t>(arrayName) >> 4) * 0x9E3779B1u;
      return (base + U32(index)) & (Size - 1);
   }
   [[gnu::always_inline]] static U32 numberedSlotOf(const char* arrayName)
   {
      return (U32(reinterpret_cast<uintptr_t>(arrayName) >> 4) * 0x9E3779B1u) >> 24;
   }
   static_assert(NumberedArrays == 1u << 8, "numberedSlotOf keeps the hash's top 8 bits");
   /// The global array's element of index kept by number; null when it is not kept so.
   [[gnu::always_inline]] Variable* findNumbered(const char* arrayName, S32 index) const
   {
      const NumberedArray& array = numbered[numberedSlotOf(arrayName)];
      return array.name == arrayName && U32(index) < array.size && array.removals == gVariableRemovals
                ? array.items[index]
                : nullptr;
   }
   /// Out of line: the dispatch loop inlines the look-up of the element superinstruction
   /// (`findNumbered`, then `findHashed`) alone; the others inlined both and took registers the
   /// rest of the loop wants.
   [[gnu::noinline]] Variable* find(const char* arrayName, U64 activation, S32 index) const
   {
      if (activation == 0)
         if (Variable* const kept = findNumbered(arrayName, index))
            return kept;
      return findHashed(arrayName, activation, index);
   }
   [[gnu::always_inline]] Variable* findHashed(const char* arrayName, U64 activation, S32 index) const
   {
      const Entry& entry = entries[slotOf(arrayName, index)];
      return entry.arrayName == arrayName && entry.index == index && entry.activation == activation &&
                   entry.removals == gVariableRemovals
                ? entry.variable
                : nullptr;
   }
   void remember(const char* arrayName, U32 arrayNameLength, U64 activation, S32 index, Variable* variable)
   {
      if (activation == 0 && rememberNumbered(arrayName, index, variable))
         return;
      entries[slotOf(arrayName, index)] = {arrayName, variable, activation, gVariableRemovals, index, arrayNameLength};
   }
   /// Keeps a global array's element by its index; false when the array or the index is not one
   /// kept so (another array holds its place, the index is negative or too far out, memory).
   [[gnu::noinline]] bool rememberNumbered(const char* arrayName, S32 index, Variable* variable);
};

/// One interpreter: everything script keeps across instructions and activations. It owns the
/// variable frames and the globals (`frames`), the text stack (`strings`), the activation
/// records, the numeric value stacks and the caches. Script runs on the main thread only (`exec`
/// asserts it), on the interpreter that `running()` answers; the dispatch loop and the
/// out-of-line instructions are handed it (`Interpreter& in`), native code reaches it through
/// `running()` alone. More than one may exist (a tool evaluating text apart from the game's
/// state, a test): `makeRunning` switches between them between two entries into script.
struct Interpreter
{
   // The numeric value stacks first, so the loop reaches them at small offsets; index of the top
   // entry, entry 0 is never used (a push stores at top + 1).
   S64 intStack[ValueStackSize];
   F64 floatStack[ValueStackSize];
   U32 intTop = 0;
   U32 floatTop = 0;

   // The field index registers are shared by all activations.
   char curFieldIndex[256];
   char prevFieldIndex[256];

   // Component texts (x/y/z of a vector text) are built here and consumed at once.
   char componentBuffer[ComponentTextLimit + 1];

   /// An activation whose caller reads its result as a number (`Activation::callerTakesNumber`)
   /// and that returns a plain integer (see isPlainInteger) answers it in returnedInteger and
   /// sets returnedNumber instead of formatting it, and the call site pushes it.
   bool returnedNumber = false;
   S32 returnedInteger = 0;

   /// Nested activations running now.
   U32 execDepth = 0;
   /// Set when a script is being stopped (call depth or value stack exhausted): every activation
   /// returns at its next call site until the outermost one has left.
   bool unwinding = false;

   /// Array elements found before, shared by every code block (see ArrayElementCache).
   ArrayElementCache arrayElements;
   /// The elements of two-dimensional global arrays found before (see GridElementCache).
   GridElementCache gridElements;

   /// The variable frames of the running calls, the globals and the selected variable and object.
   EvalState frames;
   /// The texts: operands, call arguments, results and native return buffers.
   StringStack strings;
   /// The activation records, one per depth, made at the first activation at that depth and kept
   /// for the next ones, so that a call allocates nothing (script/activation.h).
   std::unique_ptr<Activation> activations[MaxCallDepth];

   Interpreter();
   ~Interpreter();
   Interpreter(const Interpreter&) = delete;
   Interpreter& operator=(const Interpreter&) = delete;

   /// The interpreter script runs on: the one the binding interface (variables, return buffers,
   /// calls from native code) reaches. The process's first one is made on first need.
   static Interpreter& running()
   {
      Interpreter* const current = sRunning;
      if (!current) [[unlikely]]
         return makeFirst();
      return *current;
   }
   /// Makes this the interpreter script runs on, and answers the one it was (never null). Only
   /// between entries into script: no activation of either may be running.
   Interpreter& makeRunning();

private:
   static Interpreter* sRunning;
   [[gnu::noinline]] static Interpreter& makeFirst();
};
} // namespace Interp

using Interp::Interpreter;
