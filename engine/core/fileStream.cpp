/*
 * Serves reads and writes through one window on the file, from mBufferHead to mBufferTail, with
 * mBufferPos as the stream position in it. Reads drain the window, then refill it or go straight
 * to the file; writes extend it and set mDirty until flush writes it out. With no window loaded,
 * mFile's position is the stream position. A fill that meets the end sets mEOF but keeps the
 * status Ok until a read asks for more than is left.
 */
#include "core/fileStream.h"

#include <algorithm>
#include <cstring>

FileStream::~FileStream()
{
   close();
}

void FileStream::clearBuffer()
{
   mBufferHead = NoBuffer;
   mBufferPos = 0;
   mBufferTail = 0;
   mDirty = false;
   mEOF = false;
}

bool FileStream::open(const char* path, AccessMode mode)
{
   close();
   clearBuffer();
   U32 capabilities = StreamRead | StreamPosition;
   if (mode == File::Write || mode == File::WriteAppend)
      capabilities = StreamWrite | StreamPosition;
   else if (mode == File::ReadWrite)
      capabilities = StreamRead | StreamWrite | StreamPosition;
   return takeOpenResult(mFile.open(path, mode), capabilities);
}

bool FileStream::createNew(const char* path)
{
   close();
   clearBuffer();
   return takeOpenResult(mFile.createNew(path), StreamWrite | StreamPosition);
}

bool FileStream::takeOpenResult(File::Status status, U32 capabilities)
{
   if (status != File::Ok)
   {
      // The cast relies on Status and File::Status giving their shared states the same numbers.
      setStatus(Status(status));
      mCapabilities = 0;
      return false;
   }
   mCapabilities = capabilities;
   setStatus(Ok);
   return true;
}

void FileStream::close()
{
   if (getStatus() == Closed)
      return;
   // The flush must precede mFile.close, while the file can still take the buffered bytes. The
   // status ends as Closed whether or not it succeeded, so a caller that needs the result calls
   // flush first.
   flush();
   mFile.close();
   mCapabilities = 0;
   setStatus(Closed);
   clearBuffer();
}

bool FileStream::hasCapability(Capability capability) const
{
   return (mCapabilities & capability) != 0;
}

U32 FileStream::getPosition() const
{
   return mBufferHead == NoBuffer ? mFile.getPosition() : mBufferPos;
}

U32 FileStream::getStreamSize()
{
   const U32 size = mFile.getSize();
   // Unwritten bytes can reach past the file's end: with 40 bytes in the file and a dirty
   // mBufferTail of 99, the size is 100.
   if (mDirty)
      return std::max(size, mBufferTail + 1);
   return size;
}

bool FileStream::syncToDisk()
{
   if (!flush())
      return false;
   const File::Status synced = mFile.sync();
   if (synced != File::Ok && synced != File::EOS)
   {
      setStatus(Status(synced));
      return false;
   }
   return true;
}

bool FileStream::flush()
{
   if (!mDirty)
      return true;
   // Filling the window left the file position behind its last byte, so it has to go back to
   // mBufferHead. The write then covers the whole window, bytes that were only read included, and
   // ends right behind mBufferTail, where readBytes and writeBytes carry on.
   if (mFile.getPosition() != mBufferHead)
   {
      const File::Status seek = mFile.setPosition(mBufferHead, true);
      if (seek != File::Ok && seek != File::EOS)
         return false;
   }
   const File::Status written =
      mFile.write(mBufferTail - mBufferHead + 1, reinterpret_cast<const char*>(mBuffer + mBufferHead % BufferSize));
   // Only a failure shows in the stream's status: writing never ends or restarts reading.
   if (written != File::Ok)
      setStatus(Status(written));
   mDirty = false;
   return written == File::Ok;
}

bool FileStream::fillBuffer(U32 position)
{
   if (mFile.getPosition() != position)
   {
      const File::Status seek = mFile.setPosition(position, true);
      if (seek != File::Ok && seek != File::EOS)
         return false;
   }
   if (mFile.getStatus() == File::EOS)
   {
      // Returning true without a window means the end was reached, not a failure; readBytes then
      // counts 0 bytes and sets EOS itself.
      mBufferHead = NoBuffer;
      mEOF = true;
      return true;
   }
   U32 got = 0;
   // Reads up to the block's end at most: position 8,000 asks for 192 bytes, stored from index
   // 8,000.
   const File::Status status = mFile.read(blockEnd(position) - position + 1,
      reinterpret_cast<char*>(mBuffer + position % BufferSize), &got);
   if (status != File::Ok && status != File::EOS)
   {
      setStatus(Status(status));
      return false;
   }
   if (got == 0)
   {
      // The position was at the end already.
      mBufferHead = NoBuffer;
      mEOF = true;
      return true;
   }
   mBufferHead = mBufferPos = position;
   mBufferTail = position + got - 1;
   if (status == File::EOS)
   {
      // Bytes are still waiting in the window, so the stream is not at its end yet; mEOF tells
      // readBytes to report EOS once they are used up.
      setStatus(Ok);
      mEOF = true;
   }
   return true;
}

bool FileStream::setPosition(U32 position)
{
   // Moving within the window costs no file access and keeps both mDirty and mEOF, which still
   // describe it. The position just behind mBufferTail does not count as inside and takes the slow
   // path.
   if (mBufferHead != NoBuffer && position >= mBufferHead && position <= mBufferTail)
   {
      mBufferPos = position;
      // A byte is there to read, whatever ended the previous read.
      setStatus(Ok);
      return true;
   }
   flush();
   clearBuffer();
   const File::Status status = mFile.setPosition(position, true);
   setStatus(Status(status));
   if (status == File::EOS)
      mEOF = true;
   return status == File::Ok || status == File::EOS;
}

const U8* FileStream::peekBuffered(U32* count)
{
   *count = 0;
   if (getStatus() != Ok || !(mCapabilities & StreamRead) || mBufferHead == NoBuffer || mBufferPos > mBufferTail)
      return nullptr;
   *count = mBufferTail - mBufferPos + 1;
   return mBuffer + mBufferPos % BufferSize;
}

bool FileStream::readBytes(U32 size, void* destination)
{
   if (!(mCapabilities & StreamRead))
   {
      setStatus(IllegalCall);
      return false;
   }
   if (getStatus() != Ok)
      return false;
   if (size == 0)
      return true;

   U8* out = static_cast<U8*>(destination);
   U32 remaining = size;
   if (mBufferHead != NoBuffer)
   {
      // With a window of 0 to 9, mEOF set and position 4, a read of 8 copies 6 bytes, leaves 2
      // unfilled, sets EOS and returns true. A read ending exactly on byte 9 leaves the status Ok.
      const U32 available = mBufferTail >= mBufferPos ? mBufferTail - mBufferPos + 1 : 0;
      const U32 count = std::min(available, remaining);
      std::memcpy(out, mBuffer + mBufferPos % BufferSize, count);
      mBufferPos += count;
      out += count;
      remaining -= count;
      if (remaining)
      {
         // The buffer is used up: the file's own position is right behind it once flushed.
         flush();
         mBufferHead = NoBuffer;
         mDirty = false;
         if (mEOF)
            setStatus(EOS);
      }
   }
   if (mEOF || remaining == 0)
      return true;

   flush();
   const U32 filePosition = mFile.getPosition();
   // From position 0, a request for 8,191 bytes goes through the window, while one for 8,192 is
   // read directly into the destination.
   if (filePosition + remaining <= blockEnd(filePosition))
   {
      if (!fillBuffer(filePosition))
         return false;
      U32 count = 0;
      if (mBufferHead != NoBuffer)
      {
         count = std::min(mBufferTail - mBufferPos + 1, remaining);
         std::memcpy(out, mBuffer + mBufferPos % BufferSize, count);
         mBufferPos += count;
      }
      if (count < remaining)
      {
         // The end of the file came first: the bytes that remained are delivered.
         mBufferHead = NoBuffer;
         setStatus(EOS);
      }
      return true;
   }

   // Without a window, getPosition follows mFile, which the direct read moves.
   clearBuffer();
   U32 got = 0;
   const File::Status status = mFile.read(remaining, reinterpret_cast<char*>(out), &got);
   if (status == File::EOS)
   {
      mEOF = true;
      setStatus(EOS);
      return true;
   }
   if (status != File::Ok)
   {
      setStatus(Status(status));
      return false;
   }
   return true;
}

bool FileStream::writeBytes(U32 size, const void* source)
{
   if (!(mCapabilities & StreamWrite))
   {
      setStatus(IllegalCall);
      return false;
   }
   if (getStatus() != Ok && getStatus() != EOS)
      return false;
   if (size == 0)
      return true;

   const U8* in = static_cast<const U8*>(source);
   if (mBufferHead != NoBuffer)
   {
      // Room runs to the end of the block, not just to mBufferTail, so a write can lengthen the
      // window. With bytes 100 to 149 loaded and position 150, 20 more bytes move mBufferTail to
      // 169. An overwrite in the middle keeps the old tail, as the bytes behind it remain valid.
      const U32 end = blockEnd(mBufferHead);
      const U32 room = mBufferPos <= end ? end - mBufferPos + 1 : 0;
      const U32 count = std::min(room, size);
      if (count)
      {
         std::memcpy(mBuffer + mBufferPos % BufferSize, in, count);
         mBufferPos += count;
         mBufferTail = std::max(mBufferTail, mBufferPos - 1);
         mDirty = true;
         in += count;
         size -= count;
      }
   }
   if (size == 0)
      return true;

   // The old window must be written out before the code below reuses mBuffer for the rest.
   if (!flush())
      return false;
   // Whatever was buffered lies before the rest; the file position is where the rest goes.
   if (mBufferHead != NoBuffer)
      mFile.setPosition(mBufferPos, true);
   const U32 filePosition = mFile.getPosition();
   if (filePosition + size > blockEnd(filePosition))
   {
      clearBuffer();
      const File::Status status = mFile.write(size, reinterpret_cast<const char*>(in));
      // Like a buffered write, a direct one changes the status only when it fails.
      if (status != File::Ok)
         setStatus(Status(status));
      return status == File::Ok;
   }
   // The new window holds just these bytes; nothing around them is read from the file, so a later
   // flush writes only what was put here.
   std::memcpy(mBuffer + filePosition % BufferSize, in, size);
   mBufferHead = filePosition;
   mBufferPos = filePosition + size;
   mBufferTail = filePosition + size - 1;
   mDirty = true;
   return true;
}
