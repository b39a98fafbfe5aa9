#pragma once
// The processor's clock rate as the system states it.

#include "platform/types.h"

namespace Host
{
   /// Megahertz as the system reports them, or 0 when it does not say.
   U32 processorMhz();
}
