/*
 * Measures the bytes that pass between a caller and an inner stream, writing the running size and
 * CRC straight into the caller's record. The record must therefore outlive the attachment, and its
 * CRC is final only after detachStream.
 */
#include "core/zip/zipStatFilter.h"

#include "core/crc.h"
#include "core/zip/centralDir.h"

namespace Zip
{
   ZipStatFilter::~ZipStatFilter()
   {
      detachStream();
   }

   bool ZipStatFilter::attachStream(Stream* stream)
   {
      if (!mRecord || !stream)
         return false;
      mStream = stream;
      mRecord->mUncompressedSize = 0;
      mRecord->mCRC32 = 0xFFFFFFFFu;
      setStatus(Ok);
      return true;
   }

   void ZipStatFilter::detachStream()
   {
      // The check keeps a second detach, such as the destructor's after an explicit one, from
      // complementing the CRC back.
      if (mStream)
      {
         mRecord->mCRC32 ^= 0xFFFFFFFFu;
         mStream = nullptr;
      }
      setStatus(Closed);
   }

   void ZipStatFilter::count(const void* bytes, U32 size)
   {
      mRecord->mUncompressedSize += size;
      mRecord->mCRC32 = crc32Update(bytes, size, mRecord->mCRC32);
   }

   bool ZipStatFilter::readBytes(U32 size, void* destination)
   {
      if (!mStream)
         return false;
      const U32 before = mStream->getPosition();
      const bool ok = mStream->readBytes(size, destination);
      setStatus(mStream->getStatus());
      if (ok)
      {
         // A read that meets the end delivers fewer bytes; only those are the entry's.
         U32 delivered = size;
         // The inner position tells how much arrived: a read of 100 that moves it from 40 to 70
         // counts 30 bytes.
         if (mStream->getStatus() == EOS)
         {
            const U32 after = mStream->getPosition();
            const U32 moved = after > before ? after - before : 0;
            delivered = moved < size ? moved : size;
         }
         count(destination, delivered);
      }
      return ok;
   }

   bool ZipStatFilter::writeBytes(U32 size, const void* source)
   {
      if (!mStream)
         return false;
      const bool ok = mStream->writeBytes(size, source);
      setStatus(mStream->getStatus());
      if (ok)
         count(source, size);
      return ok;
   }
}
