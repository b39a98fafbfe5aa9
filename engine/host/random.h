#pragma once
// Random bytes from the operating system's source, for secrets a peer must not be able to guess.

#include "platform/types.h"

#include <cstddef>

namespace Host
{
   /// Fills buffer with count random bytes; false when the source failed (buffer undefined).
   bool fillRandomBytes(void* buffer, size_t count);
}
