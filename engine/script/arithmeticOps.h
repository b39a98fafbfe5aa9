#pragma once
// The interpreter's integer and float arithmetic, shared by the plain instructions and the
// superinstructions that apply an operation to a variable and a constant. Every integer operation
// is defined for every input: script text is outside input, and a trap or undefined shift would
// take the engine down with it.

#include "platform/types.h"
#include "script/compiler.h"

/// `l % r`; x % 0 and x % -1 are 0 (the latter would trap for the most negative value).
[[gnu::always_inline]] inline S64 moduloOf(S64 l, S64 r)
{
   if (r == 0 || r == -1)
      return 0;
   // Script numbers are nearly always within 32 bits, where the processor divides several times
   // faster than in 64 (`%i % 5`, a hash's `% 1000003` in a loop).
   if (l == S32(l) && r == S32(r)) [[likely]]
      return S32(l) % S32(r);
   return l % r;
}

/// `value >> count` by the low 8 bits of the count; 64 or more fills with the sign. The shift works
/// on the unsigned form so that no count is undefined.
[[gnu::always_inline]] inline S64 shiftedRight(S64 value, S64 count)
{
   const U32 n = U32(count) & 0xFF;
   if (n >= 64)
      return value < 0 ? -1 : 0;
   const U64 u = U64(value);
   return S64(value < 0 ? ~(~u >> n) : u >> n);
}

/// `value << count` by the low 8 bits of the count; 64 or more gives 0.
[[gnu::always_inline]] inline S64 shiftedLeft(S64 value, S64 count)
{
   const U32 n = U32(count) & 0xFF;
   return n >= 64 ? 0 : S64(U64(value) << n);
}

/// The integer operation a superinstruction applies (Modulo, a bit operation or a shift).
[[gnu::always_inline]] inline S64 intOperation(U32 operation, S64 l, S64 r)
{
   switch (operation)
   {
   case Compiler::Modulo: return moduloOf(l, r);
   case Compiler::BitAnd: return l & r;
   case Compiler::BitOr: return l | r;
   case Compiler::ShiftRight: return shiftedRight(l, r);
   case Compiler::ShiftLeft: return shiftedLeft(l, r);
   default: return l ^ r;
   }
}

/// The float operation a superinstruction applies (Add to Divide).
[[gnu::always_inline]] inline F64 floatOperation(U32 operation, F64 l, F64 r)
{
   switch (operation)
   {
   case Compiler::Add: return l + r;
   case Compiler::Subtract: return l - r;
   case Compiler::Multiply: return l * r;
   default: return l / r;
   }
}
