#pragma once
// Streams over byte vectors for the object-stream tests: what a save wrote, and a reader over
// given bytes that ends where they end.

#include "core/bitStream.h"
#include "core/memStream.h"

#include <string>
#include <vector>

using z2dBytes = std::vector<U8>;

/// What write put into a growing memory stream.
template <class Write>
z2dBytes z2dWrittenBytes(Write write)
{
   InfiniteBitStream stream;
   write(stream);
   const U8* begin = stream.getBuffer();
   return z2dBytes(begin, begin + stream.getPosition());
}

/// A read-only stream over a copy of bytes (kept alive with the stream).
class z2dByteReader
{
public:
   explicit z2dByteReader(const z2dBytes& bytes)
      : mBytes(bytes.empty() ? z2dBytes(1) : bytes),
        mStream(U32(bytes.size()), mBytes.data(), true, false)
   {
   }
   Stream& stream() { return mStream; }
   U32 position() const { return mStream.getPosition(); }

private:
   z2dBytes mBytes;
   MemStream mStream;
};
