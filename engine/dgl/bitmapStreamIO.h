#pragma once
// The byte callbacks through which the image libraries read and write the engine's streams.

#include "core/stream.h"

namespace BitmapStreamIO
{
   /// Reads up to size bytes: all of them when the stream delivers them; at the stream's end,
   /// as many as it had; after any other failure, none.
   inline U32 read(Stream& stream, U32 size, void* buffer)
   {
      const U32 before = stream.getPosition();
      if (stream.read(size, buffer))
         return size;
      if (stream.getStatus() == Stream::EOS)
      {
         const U32 after = stream.getPosition();
         return after > before && after - before <= size ? after - before : 0;
      }
      return 0;
   }

   /// size when the stream took every byte, else 0.
   inline U32 write(Stream& stream, U32 size, const void* buffer)
   {
      return stream.write(size, buffer) ? size : 0;
   }
}
