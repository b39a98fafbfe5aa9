#pragma once
// The reader of a shape file's three buffers (32-, 16- and 8-bit words) and the writer of the
// shape's memory block. Assembly runs twice over the same buffers: the size pass (no block yet)
// only counts the bytes every table and mesh will take; the fill pass copies them into the block
// at the same offsets.
//
// Shape files reach clients through file download, so nothing here trusts a count: every read
// is checked against what is left of its buffer, and a read past the end, a negative count or a
// block larger than the file can justify marks the reader failed (reads then give zeros and null
// pointers) so the shape is refused.

#include "platform/types.h"

#include <cstddef>

class TSShapeAlloc
{
public:
   void setRead(const U32* buffer32, S32 size32, const U16* buffer16, S32 size16, const U8* buffer8, S32 size8,
                U8* block, size_t blockSize);

   bool sizePass() const { return mBlock == nullptr; }
   bool failed() const { return mFailed; }
   void fail() { mFailed = true; }
   /// Bytes counted (size pass) or written (fill pass) so far.
   size_t size() const { return mSize; }

   /// Words left in each part.
   S32 left32() const { return mSize32 - mIndex32; }
   S32 left16() const { return mSize16 - mIndex16; }
   S32 left8() const { return mSize8 - mIndex8; }

   S32 get32();
   F32 getFloat();
   S16 get16();
   S8 get8();
   /// A count read from the 32-bit part that must lie in [0, limit]; limit is usually what is left
   /// of the part the counted data lives in, divided by its words per entry.
   S32 getCount(S32 limit);

   /// Copies n words to a destination outside the block (vectors) and advances.
   bool copy32(void* destination, S32 n);
   bool copy16(void* destination, S32 n);

   /// The data in the file buffer, advanced past (null when fewer words are left).
   const U32* skip32(S32 n);
   const U16* skip16(S32 n);
   const U8* skip8(S32 n);

   /// Room in the block for n words of the part, without reading (null in the size pass).
   void* reserve32(S32 n) { return reserveBytes(size_t(n < 0 ? 0 : n) * 4, n < 0); }
   void* reserve16(S32 n) { return reserveBytes(size_t(n < 0 ? 0 : n) * 2, n < 0); }
   void* reserve8(S32 n) { return reserveBytes(size_t(n < 0 ? 0 : n), n < 0); }
   /// Room for a record of native layout (pointers, meshes): the running size is first aligned
   /// to the record's alignment, the same way in both passes.
   void* reserveRecord(size_t bytes, size_t alignment);

   /// Copies n words into the block. The size pass gives the file data when wantSource is set (so
   /// the caller can look at it) and null otherwise; the fill pass gives the copy.
   void* copyToShape32(S32 n, bool wantSource = false);
   void* copyToShape16(S32 n, bool wantSource = false);
   void* copyToShape8(S32 n, bool wantSource = false);

   /// One word from each part: the guard ordinals. Their values are not checked.
   void checkGuard();
   /// Pads the running size to a multiple of 4.
   void align32();

private:
   void* reserveBytes(size_t bytes, bool invalid);
   void* copyToShape(const void* source, size_t bytes, bool wantSource);

   const U32* mBuffer32 = nullptr;
   const U16* mBuffer16 = nullptr;
   const U8* mBuffer8 = nullptr;
   S32 mSize32 = 0, mSize16 = 0, mSize8 = 0;
   S32 mIndex32 = 0, mIndex16 = 0, mIndex8 = 0;
   U8* mBlock = nullptr;
   size_t mBlockSize = 0;
   size_t mSize = 0;
   /// The most the block may take: generous for any real shape, bounded by the file's size.
   size_t mSizeLimit = 0;
   bool mFailed = false;
};
