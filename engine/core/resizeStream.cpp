/*
 * Passes stream calls on to an inner stream, and builds on that a filter limited to one byte range
 * of it. The range filter must be attached before setStreamOffset can narrow it. It keeps its own
 * position and seeks the inner stream on each read that delivers bytes.
 */
#include "core/resizeStream.h"

bool FilterStream::readBytes(U32 size, void* destination)
{
   Stream* inner = getStream();
   if (!inner)
   {
      setStatus(Closed);
      return false;
   }
   const bool ok = inner->readBytes(size, destination);
   setStatus(inner->getStatus());
   return ok;
}

bool FilterStream::writeBytes(U32 size, const void* source)
{
   return false;
}

bool FilterStream::hasCapability(Capability capability) const
{
   const Stream* inner = getConstStream();
   return inner && inner->hasCapability(capability);
}

U32 FilterStream::getPosition() const
{
   const Stream* inner = getConstStream();
   return inner ? inner->getPosition() : 0;
}

bool FilterStream::setPosition(U32 position)
{
   Stream* inner = getStream();
   return inner && inner->setPosition(position);
}

U32 FilterStream::getStreamSize()
{
   Stream* inner = getStream();
   return inner ? inner->getStreamSize() : 0;
}

ResizeFilterStream::~ResizeFilterStream()
{
   // Detaching only forgets the pointer; the inner stream is not deleted here.
   detachStream();
}

bool ResizeFilterStream::attachStream(Stream* stream)
{
   mStream = stream;
   mStart = 0;
   mSize = stream ? stream->getStreamSize() : 0;
   mPosition = 0;
   // EOS does not block reading: readBytes refuses only Closed, so the whole inner stream is
   // readable without setStreamOffset.
   setStatus(EOS);
   return true;
}

void ResizeFilterStream::detachStream()
{
   mStream = nullptr;
   mStart = mSize = mPosition = 0;
   setStatus(Closed);
}

bool ResizeFilterStream::setStreamOffset(U32 start, U32 size)
{
   if (!mStream)
      return false;
   const U32 innerSize = mStream->getStreamSize();
   // Compared without adding, so a huge size cannot wrap around and pass.
   if (start >= innerSize || size > innerSize - start)
      return false;
   mStart = start;
   mSize = size;
   mPosition = 0;
   setStatus(size == 0 ? EOS : Ok);
   return true;
}

bool ResizeFilterStream::setPosition(U32 position)
{
   if (!mStream)
      return false;
   if (position < mSize)
   {
      mPosition = position;
      return true;
   }
   mPosition = mSize;
   return false;
}

bool ResizeFilterStream::readBytes(U32 size, void* destination)
{
   if (size == 0)
      return true;
   if (!mStream || getStatus() == Closed)
      return false;

   const U32 savedPosition = mStream->getPosition();
   if (!mStream->setPosition(mStart + mPosition))
   {
      mStream->setPosition(savedPosition);
      return false;
   }
   const U32 left = mSize - mPosition;
   // In a window of 100 at position 90, a request for 20 reads 10 and can still return true; the
   // next read fails with EOS.
   if (size > left)
      size = left;
   if (size == 0)
   {
      setStatus(EOS);
      mStream->setPosition(savedPosition);
      return false;
   }
   const bool ok = mStream->readBytes(size, destination);
   // Advances by the clipped size, even after a failed read; readFully detects short reads from
   // this distance.
   mPosition += size;
   setStatus(mStream->getStatus());
   mStream->setPosition(savedPosition);
   return ok;
}
