/*
 * Hands out temporary memory from one static buffer. alloc moves a mark up and setWaterMark moves
 * it back. init must come before the first alloc, and destroy sets the size to zero, so a later
 * request for one or more bytes fails the bounds check.
 */
#include "core/frameAllocator.h"

#include "platform/platformAssert.h"

#include <cstdio>
#include <cstdlib>

U8* FrameAllocator::smBuffer = nullptr;
U32 FrameAllocator::smWaterMark = 0;
U32 FrameAllocator::smSize = 0;

void FrameAllocator::init(U32 size)
{
   AssertFatal(smBuffer == nullptr, "FrameAllocator::init - already initialised");
   smBuffer = new U8[size];
   smWaterMark = 0;
   smSize = size;
}

void FrameAllocator::destroy()
{
   delete[] smBuffer;
   smBuffer = nullptr;
   smWaterMark = 0;
   smSize = 0;
}

void* FrameAllocator::alloc(U32 size)
{
   // Rounds the mark up to a multiple of 8, so 13 becomes 16. The 64-bit sums keep a huge size
   // from wrapping round and passing the check below.
   const U64 start = (U64(smWaterMark) + (Alignment - 1)) & ~U64(Alignment - 1);
   const U64 end = start + size;
   if (end > smSize)
   {
      char message[160];
      std::snprintf(message, sizeof message,
                    "FrameAllocator::alloc - request of %u bytes at water mark %u passes the end of the %u-byte buffer",
                    size, smWaterMark, smSize);
      AssertISV(false, message);
      // Only reached when no assertion handler is installed: still never hand out memory past
      // the buffer.
      std::fflush(nullptr);
      std::_Exit(1);
   }
   smWaterMark = U32(end);
   return smBuffer + start;
}

void FrameAllocator::setWaterMark(U32 waterMark)
{
   AssertFatal(waterMark <= smSize, "FrameAllocator::setWaterMark - mark past the buffer's end");
   smWaterMark = waterMark <= smSize ? waterMark : smSize;
}
