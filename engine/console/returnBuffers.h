#pragma once
// Room for the texts native code hands to script: a native function's result, and the argument
// texts a native caller builds for a script call. They live in the running interpreter's text
// stack, which stays the interpreter's own business: native code sees only these functions.

#include "platform/types.h"

namespace Con
{
   /// Room for a native function's text result, valid until the script call returns.
   char* allocReturnBuffer(U32 size);
   /// Room for argument texts a native caller builds for a script call.
   char* allocArgBuffer(U32 size);
   /// "%g" of a value in an argument buffer of 32 bytes.
   char* floatToArg(F32 value);
}
