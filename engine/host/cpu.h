#pragma once
// The processor's identification instruction, read by the host layer so that engine code never
// needs compiler- or system-specific headers for it.

#include "platform/types.h"

namespace Host
{
   /// Registers of one identification leaf. Returns false when the processor has no such
   /// instruction or the leaf lies beyond the highest one it offers.
   bool cpuId(U32 leaf, U32& eax, U32& ebx, U32& ecx, U32& edx);
}
