#pragma once
// The dispatch loop's conversions of a number into its text whose bodies are longer than a line:
// a number that names an array element selects the element without a text.
//
// Part of the interpreter: the dispatch loop (script/compiledEval.cpp) includes it. The handlers
// are inlined into the loop so that the code position and the stack tops stay in registers.

#include "script/arrayElementOps.h"
#include "script/instructionRewrite.h"
#include "script/interpreterRegisters.h"

namespace Interp
{
/// IntElementIndex and FloatElementIndex: selects the element of the array named before (kept
/// by its LoadIdentifier) that index names, as the rewind and select words would; answers the
/// code position past them.
[[gnu::always_inline]] inline U32 selectElementOfIndex(Interpreter& in, ColdRegisters& cold, const FusedStep& step,
                                                       S32 index)
{
   selectElementAfterIndex(in, cold, index, step.operation == SelectArrayVariableCreate);
   cold.forgetRegisters();
   return step.next;
}

/// IntElementIndex: an array element named by an integer expression (`%a[%i % 5]`) is selected
/// without the integer's text; with no array named before, the text is made and the words after
/// run. Answers the next code position; ip is the word after the conversion.
[[gnu::always_inline]] inline U32 intElementIndex(Interpreter& in, ColdRegisters& cold, const FusedStep& step, U32 ip,
                                                  S32 value)
{
   if (cold.arrayName)
      return selectElementOfIndex(in, cold, step, value);
   in.strings.setInt(value);
   return ip;
}

/// FloatElementIndex: the same for an integer-valued float expression (`%a[%i + 1]`), whose
/// integer's text is the float's; any other number becomes the top text.
[[gnu::always_inline]] inline U32 floatElementIndex(Interpreter& in, ColdRegisters& cold, const FusedStep& step, U32 ip,
                                                    F64 value)
{
   S32 whole;
   if (cold.arrayName && isPlainInteger(value, whole))
      return selectElementOfIndex(in, cold, step, whole);
   in.strings.setFloat(value);
   return ip;
}
} // namespace
