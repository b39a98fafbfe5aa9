#pragma once
// The dispatch loop's conversions of a number into its text whose bodies are longer than a line:
// a number that names an array element selects the element without a text, and an integer's text
// about to be stored into a field tells the store which integer it is.
//
// Part of the interpreter in script/compiledEval.cpp, which includes it after its registers
// (`Interpreter`, `ColdRegisters`, `VariableRegisters`) and the field handlers (script/fieldOps.h)
// are declared; nothing else includes it. The handlers are inlined into the loop so that the code
// position and the stack tops stay in registers.

#include "script/instructionRewrite.h"

namespace
{
/// Whether the words after a converted number, with ip at the first of them, make it the index
/// of an element of the array named just before (`%a[<number>]`): the text is rewound and the
/// element selected.
[[gnu::always_inline]] inline bool elementIndexFollows(const ColdRegisters& cold, const CodeWord* code, U32 ip)
{
   return U32(code[ip]) == RewindText && cold.arrayName && ip + 1 < cold.block->codeSize &&
          (U32(code[ip + 1]) == SelectArrayVariable || U32(code[ip + 1]) == SelectArrayVariableCreate);
}

/// Selects the element that index names, as those words would; answers the code position past
/// them.
[[gnu::always_inline]] inline U32 selectElementOfIndex(Interpreter& in, ColdRegisters& cold, const CodeWord* code,
                                                       U32 ip, S32 index)
{
   selectElementAfterIndex(in, cold, index, U32(code[ip + 1]) == SelectArrayVariableCreate);
   cold.forgetRegisters();
   return ip + 2;
}

/// IntToText, with ip at the word after it; answers the next code position. An array element
/// named by an integer expression (`%a[%i % 5]`) is selected without the integer's text.
[[gnu::always_inline]] inline U32 intToText(Interpreter& in, ColdRegisters& cold, const CodeWord* code, U32 ip,
                                            S32 value)
{
   if (elementIndexFollows(cold, code, ip))
      return selectElementOfIndex(in, cold, code, ip, value);
   gStringStack.setInt(value);
   return ip;
}

/// FloatToText, with ip at the word after it, moved past the words it did. An array element named
/// by an integer-valued expression (`%a[%i + 1]`) is selected as IntToText selects it (the
/// integer's text is the float's). Any other number becomes the top text, and a field store of it
/// may follow (see prepareIntegerFieldStore, whose answer this is).
[[gnu::always_inline]] inline bool floatToText(Interpreter& in, ColdRegisters& cold, const CodeWord* code, U32& ip,
                                               F64 value, const VariableRegisters& variables)
{
   S32 whole;
   if (elementIndexFollows(cold, code, ip) && isPlainInteger(value, whole))
   {
      ip = selectElementOfIndex(in, cold, code, ip, whole);
      return false;
   }
   gStringStack.setFloat(value);
   return prepareIntegerFieldStore(in, cold, code, ip, value, variables);
}
} // namespace
