#pragma once
// What a stream's bytes can hold: counts read from a stream are only believed as far as the
// remaining bytes can hold what they announce, so a hostile file claiming millions of records fails
// at once instead of making objects or reserving memory for data that is not there; and a string
// is only believed when it arrived whole.

#include "core/stream.h"

#include <cstring>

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

   /// A length-prefixed string read whole into buffer (at least 256 bytes); one cut short fails.
   inline bool readWholeString(Stream& stream, char* buffer)
   {
      U8 length = 0;
      buffer[0] = '\0';
      if (!stream.read(&length) || !stream.readFully(length, buffer))
      {
         buffer[0] = '\0';
         return false;
      }
      buffer[length] = '\0';
      return true;
   }

   /// Writes a length-prefixed string (at most 255 bytes); false when the bytes did not all go.
   inline bool writeWholeString(Stream& stream, const char* string)
   {
      U32 length = string ? U32(std::strlen(string)) : 0;
      if (length > 255)
         length = 255;
      return stream.write(U8(length)) && (length == 0 || stream.writeBytes(length, string));
   }
}
