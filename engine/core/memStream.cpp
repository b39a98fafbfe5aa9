/*
 * Copies bytes to and from a fixed memory block through one position shared by reads and writes.
 * bytesFrom limits each transfer, so a short one still moves what fits and advances the position
 * before it returns false. The outcome is also left in the stream's status.
 */
#include "core/memStream.h"

#include <algorithm>
#include <cstring>

MemStream::MemStream(U32 bufferSize, void* buffer, bool allowRead, bool allowWrite)
   : mBufferSize(bufferSize), mBuffer(static_cast<U8*>(buffer)),
     mCapabilities((allowRead ? StreamRead : 0) | (allowWrite ? StreamWrite : 0))
{
   setStatus(Ok);
}

MemStream::~MemStream()
{
   mBuffer = nullptr;
   mBufferSize = 0;
   setStatus(Closed);
}

bool MemStream::hasCapability(Capability capability) const
{
   if (getStatus() == Closed)
      return false;
   // Positioning is offered whatever the constructor's flags, until the stream is closed.
   return ((mCapabilities | StreamPosition) & capability) != 0;
}

bool MemStream::setPosition(U32 position)
{
   // Stored before the check, so getPosition reports even a rejected value.
   mPosition = position;
   if (position > mBufferSize)
   {
      // A position past the end is never used: reads and writes clamp to the buffer.
      setStatus(UnknownError);
      return false;
   }
   setStatus(position == mBufferSize ? EOS : Ok);
   return true;
}

U32 MemStream::bytesFrom(U32 size) const
{
   // Without the test, position 12 in a 10-byte buffer would wrap to a huge unsigned count.
   const U32 available = mPosition < mBufferSize ? mBufferSize - mPosition : 0;
   return std::min(size, available);
}

bool MemStream::readBytes(U32 size, void* destination)
{
   if (size == 0)
      return true;
   if (!(mCapabilities & StreamRead))
   {
      setStatus(IllegalCall);
      return false;
   }
   const U32 count = bytesFrom(size);
   if (count)
      std::memcpy(destination, mBuffer + mPosition, count);
   mPosition += count;
   const bool complete = count == size;
   // Reading exactly the last byte leaves Ok, and the next read gives EOS; a write that fills the
   // buffer gives EOS at once.
   setStatus(complete ? Ok : EOS);
   return complete;
}

bool MemStream::writeBytes(U32 size, const void* source)
{
   if (size == 0)
      return true;
   if (!(mCapabilities & StreamWrite))
   {
      setStatus(IllegalCall);
      return false;
   }
   const U32 count = bytesFrom(size);
   if (count)
      std::memcpy(mBuffer + mPosition, source, count);
   mPosition += count;
   setStatus(mPosition >= mBufferSize ? EOS : Ok);
   return count == size;
}
