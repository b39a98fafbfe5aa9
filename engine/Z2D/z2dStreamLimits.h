#pragma once
// Counts read from a stream are only believed as far as the stream's remaining bytes can hold
// what they announce: a hostile file claiming millions of records fails at once instead of
// making objects or reserving memory for data that is not there.

#include "core/stream.h"

namespace z2dStreamLimits
{
   /// True when count records of at least minimumBytes each fit in what is left of the stream.
   /// A stream that cannot tell its position is trusted: its reads fail at the end anyway.
   inline bool countFits(Stream& stream, U32 count, U32 minimumBytes)
   {
      if (!stream.hasCapability(Stream::StreamPosition))
         return true;
      const U32 size = stream.getStreamSize();
      const U32 position = stream.getPosition();
      const U64 left = size > position ? U64(size - position) : 0;
      return U64(count) * U64(minimumBytes) <= left;
   }
}
