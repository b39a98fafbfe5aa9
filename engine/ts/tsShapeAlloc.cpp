/*
 * Hands out words from three parallel buffers through separate cursors and places data in one
 * output block. Table copies go through a skip function, which checks and advances a cursor, then
 * through reserveBytes, the one place where the output offset grows. Both passes must make the
 * same sequence of calls after their own setRead, or the offsets drift apart. Failure is sticky:
 * once mFailed is set, reads and reservations are refused until the next setRead.
 */
#include "ts/tsShapeAlloc.h"

#include <cstring>

void TSShapeAlloc::setRead(const U32* buffer32, S32 size32, const U16* buffer16, S32 size16, const U8* buffer8,
                           S32 size8, U8* block, size_t blockSize)
{
   mBuffer32 = buffer32;
   mBuffer16 = buffer16;
   mBuffer8 = buffer8;
   mSize32 = size32;
   mSize16 = size16;
   mSize8 = size8;
   mIndex32 = mIndex16 = mIndex8 = 0;
   mBlock = block;
   mBlockSize = blockSize;
   mSize = 0;
   const size_t fileBytes = size_t(size32) * 4 + size_t(size16) * 2 + size_t(size8);
   // The fill pass may not exceed its block. The size pass gets a cap instead: 4000 file bytes
   // allow 4000 * 32 + 1048576 = 1176576.
   mSizeLimit = block ? blockSize : fileBytes * 32 + (size_t(1) << 20);
   mFailed = false;
}

S32 TSShapeAlloc::get32()
{
   if (mFailed || mIndex32 >= mSize32)
   {
      mFailed = true;
      return 0;
   }
   return S32(mBuffer32[mIndex32++]);
}

F32 TSShapeAlloc::getFloat()
{
   // A failed read yields zero bits, hence 0.0f.
   const S32 bits = get32();
   F32 value;
   std::memcpy(&value, &bits, 4);
   return value;
}

S16 TSShapeAlloc::get16()
{
   if (mFailed || mIndex16 >= mSize16)
   {
      mFailed = true;
      return 0;
   }
   return S16(mBuffer16[mIndex16++]);
}

S8 TSShapeAlloc::get8()
{
   if (mFailed || mIndex8 >= mSize8)
   {
      mFailed = true;
      return 0;
   }
   return S8(mBuffer8[mIndex8++]);
}

S32 TSShapeAlloc::getCount(S32 limit)
{
   // After a failed read the count is 0, so loops over it do not run.
   const S32 count = get32();
   if (count < 0 || count > limit)
   {
      mFailed = true;
      return 0;
   }
   return count;
}

const U32* TSShapeAlloc::skip32(S32 n)
{
   if (mFailed || n < 0 || n > left32())
   {
      mFailed = true;
      return nullptr;
   }
   const U32* data = mBuffer32 + mIndex32;
   mIndex32 += n;
   return data;
}

const U16* TSShapeAlloc::skip16(S32 n)
{
   if (mFailed || n < 0 || n > left16())
   {
      mFailed = true;
      return nullptr;
   }
   const U16* data = mBuffer16 + mIndex16;
   mIndex16 += n;
   return data;
}

const U8* TSShapeAlloc::skip8(S32 n)
{
   if (mFailed || n < 0 || n > left8())
   {
      mFailed = true;
      return nullptr;
   }
   const U8* data = mBuffer8 + mIndex8;
   mIndex8 += n;
   return data;
}

bool TSShapeAlloc::copy32(void* destination, S32 n)
{
   const U32* source = skip32(n);
   if (!source)
      return false;
   if (n)
      std::memcpy(destination, source, size_t(n) * 4);
   return true;
}

bool TSShapeAlloc::copy16(void* destination, S32 n)
{
   const U16* source = skip16(n);
   if (!source)
      return false;
   if (n)
      std::memcpy(destination, source, size_t(n) * 2);
   return true;
}

void* TSShapeAlloc::reserveBytes(size_t bytes, bool invalid)
{
   // Subtracting keeps a huge byte count from wrapping the sum; mSize never passes the limit.
   if (invalid || mFailed || bytes > mSizeLimit - mSize)
   {
      mFailed = true;
      return nullptr;
   }
   void* room = mBlock ? mBlock + mSize : nullptr;
   mSize += bytes;
   return room;
}

void* TSShapeAlloc::reserveRecord(size_t bytes, size_t alignment)
{
   // At offset 20 with alignment 8 this gives 4, at 24 it gives 0. Only the offset is aligned, so
   // the block's start must be suitably aligned too.
   const size_t padding = (alignment - mSize % alignment) % alignment;
   // Null alone is normal in the size pass, so mFailed decides.
   if (!reserveBytes(padding, false) && mFailed)
      return nullptr;
   return reserveBytes(bytes, false);
}

void* TSShapeAlloc::copyToShape(const void* source, size_t bytes, bool wantSource)
{
   if (!source)
      return nullptr;
   void* room = reserveBytes(bytes, false);
   if (mFailed)
      return nullptr;
   // No room without failure means the size pass.
   if (!room)
      return wantSource ? const_cast<void*>(source) : nullptr;
   if (bytes)
      std::memcpy(room, source, bytes);
   return room;
}

void* TSShapeAlloc::copyToShape32(S32 n, bool wantSource)
{
   // A negative n becomes 0 bytes here, while skip32 fails on it.
   return copyToShape(skip32(n), size_t(n < 0 ? 0 : n) * 4, wantSource);
}

void* TSShapeAlloc::copyToShape16(S32 n, bool wantSource)
{
   return copyToShape(skip16(n), size_t(n < 0 ? 0 : n) * 2, wantSource);
}

void* TSShapeAlloc::copyToShape8(S32 n, bool wantSource)
{
   return copyToShape(skip8(n), size_t(n < 0 ? 0 : n), wantSource);
}

void TSShapeAlloc::checkGuard()
{
   get32();
   get16();
   get8();
}

void TSShapeAlloc::align32()
{
   // The padding bytes are counted but not written.
   reserveBytes((4 - mSize % 4) % 4, false);
}
