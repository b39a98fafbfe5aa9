#pragma once
// The comparisons the interpreter's compare-and-branch superinstructions make between a variable
// and a constant: the same answers as the plain compare instructions give on the float stack.

#include "platform/types.h"
#include "script/compiler.h"

/// Whether `l <operation> r` holds, for CompareEqual to CompareNotEqual.
[[gnu::always_inline]] inline bool compareFloats(U32 operation, F64 l, F64 r)
{
   switch (operation)
   {
   case Compiler::CompareEqual: return l == r;
   case Compiler::CompareGreater: return l > r;
   case Compiler::CompareGreaterEqual: return l >= r;
   case Compiler::CompareLess: return l < r;
   case Compiler::CompareLessEqual: return l <= r;
   default: return l != r;
   }
}
