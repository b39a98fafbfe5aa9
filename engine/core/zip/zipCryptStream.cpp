/*
 * Decrypts an entry's bytes with three 32-bit keys that change after each byte, so a position can
 * be read only with the keys that belong to it. setPassword must come before attachStream, which
 * runs the 12-byte header through the keys and saves the result as the start of the data. From
 * there readAndDecrypt moves mPosition and mKeys together, and setPosition restarts or resumes
 * from one of two saved pairs of position and keys.
 */
#include "core/zip/zipCryptStream.h"

#include "core/crc.h"

ZipCryptRStream::ZipCryptRStream() = default;

ZipCryptRStream::~ZipCryptRStream()
{
   detachStream();
}

void ZipCryptRStream::initKeys(Keys& keys, const char* password)
{
   keys = {0x12345678u, 0x23456789u, 0x34567890u};
   if (password)
      for (const char* p = password; *p; ++p)
         updateKeys(keys, U8(*p));
}

// Takes the decrypted byte. The order matters: k1 uses the new k0, and k2 the top byte of the new
// k1.
void ZipCryptRStream::updateKeys(Keys& keys, U8 plain)
{
   keys.k0 = crc32UpdateByte(keys.k0, plain);
   keys.k1 = (keys.k1 + (keys.k0 & 0xFF)) * 134775813u + 1;
   keys.k2 = crc32UpdateByte(keys.k2, U8(keys.k1 >> 24));
}

// Leaves the keys unchanged. With k2 = 0x34567890, temp is 0x7892, the product is 952740822 and
// the result is 0xAB.
U8 ZipCryptRStream::streamByte(const Keys& keys)
{
   const U32 temp = (keys.k2 & 0xFFFF) | 2;
   return U8(((temp * (temp ^ 1)) >> 8) & 0xFF);
}

void ZipCryptRStream::decrypt(U8* bytes, U32 count)
{
   Keys keys = mKeys;
   for (U32 i = 0; i < count; ++i)
   {
      const U8 plain = bytes[i] ^ streamByte(keys);
      bytes[i] = plain;
      updateKeys(keys, plain);
   }
   mKeys = keys;
}

void ZipCryptRStream::setPassword(const char* password)
{
   initKeys(mKeys, password);
}

bool ZipCryptRStream::attachStream(Stream* stream)
{
   if (!stream)
      return false;
   mStream = stream;
   mHeaderStart = stream->getPosition();
   mPosition = mHeaderStart;
   U8 header[12];
   if (!readAndDecrypt(sizeof(header), header))
   {
      mStream = nullptr;
      return false;
   }
   mDataStart = mPosition;
   mDataStartKeys = mKeys;
   mResumePosition = mDataStart;
   mResumeKeys = mKeys;
   setStatus(Ok);
   return true;
}

void ZipCryptRStream::detachStream()
{
   mStream = nullptr;
   // With the keys wiped, another attach needs setPassword first.
   mKeys = mDataStartKeys = mResumeKeys = {0, 0, 0};
   setStatus(Closed);
}

bool ZipCryptRStream::hasCapability(Capability capability) const
{
   return mStream && mStream->hasCapability(capability);
}

U32 ZipCryptRStream::getStreamSize()
{
   return mStream ? mStream->getStreamSize() : 0;
}

bool ZipCryptRStream::readAndDecrypt(U32 count, U8* destination)
{
   // The archive's stream is shared by every open entry, so return to this entry's place first.
   if (mStream->getPosition() != mPosition && !mStream->setPosition(mPosition))
      return false;
   if (!mStream->read(count, destination))
      return false;
   const U32 after = mStream->getPosition();
   // A short read fails before decrypting, so mPosition and mKeys still match and the next call
   // returns to the same place.
   if (after - mPosition != count)
      return false;
   decrypt(destination, count);
   mPosition = after;
   return true;
}

bool ZipCryptRStream::readBytes(U32 size, void* destination)
{
   if (!mStream)
      return false;
   // A read across mStreamEnd is shortened and still succeeds; the caller learns the count from
   // getPosition. With the end at 500 and mPosition at 490, asking for 100 delivers 10.
   const U32 available = mStreamEnd > mPosition ? mStreamEnd - mPosition : 0;
   if (size > available)
      size = available;
   if (size == 0)
      return false;
   if (!readAndDecrypt(size, static_cast<U8*>(destination)))
   {
      setStatus(IOError);
      return false;
   }
   setStatus(Ok);
   return true;
}

bool ZipCryptRStream::writeBytes(U32, const void*)
{
   return false;
}

bool ZipCryptRStream::setPosition(U32 position)
{
   if (!mStream || position > mStreamEnd || position < mDataStart)
      return false;
   if (position < mPosition)
   {
      // Remember how far we got; the keys there cannot be rebuilt without decrypting everything
      // before, and window streams step back and forth around every read.
      if (mPosition > mResumePosition)
      {
         mResumePosition = mPosition;
         mResumeKeys = mKeys;
      }
      mPosition = mDataStart;
      mKeys = mDataStartKeys;
   }
   // With data from 112, going from 500 back to 200 decrypts 88 bytes again; returning to 500 then
   // jumps there with the saved keys.
   if (mResumePosition > mPosition && mResumePosition <= position)
   {
      mPosition = mResumePosition;
      mKeys = mResumeKeys;
   }
   U8 scratch[1024];
   while (mPosition < position)
   {
      const U32 remaining = position - mPosition;
      const U32 piece = remaining < sizeof(scratch) ? remaining : U32(sizeof(scratch));
      if (!readAndDecrypt(piece, scratch))
      {
         setStatus(IOError);
         return false;
      }
   }
   setStatus(Ok);
   return true;
}
