#pragma once
// DataChunker: a bump allocator over chained blocks of one fixed size, for many small records that
// die together (interned strings, dictionaries, compiler tables, log lines). There is no way to
// free one allocation; releaseAll (or destruction) frees everything at once.

#include "platform/types.h"

#include <cstddef>

class DataChunker
{
public:
   enum : S32
   {
      /// The block size most owners use: a block and its record stay within 16 KB.
      ChunkSize = 16376,
   };
   /// Results are aligned for any pointer or 64-bit value.
   static constexpr U32 Alignment = 8;

   explicit DataChunker(S32 blockSize = ChunkSize);
   ~DataChunker();
   DataChunker(const DataChunker&) = delete;
   DataChunker& operator=(const DataChunker&) = delete;

   /// size bytes from the current block. A request that does not fit the rest of the current
   /// block starts a new block (the rest is never used); one larger than the block size gets a
   /// block of its own size and leaves the current block in use.
   void* alloc(S32 size);
   /// Frees every block; the next alloc starts a new one.
   void releaseAll();

   S32 getBlockSize() const { return mBlockSize; }

private:
   struct Block
   {
      Block* next; ///< the block made before this one
      U8* data;
      S32 used;    ///< bytes handed out, a multiple of the alignment
      S32 size;
   };
   Block* newBlock(S32 size);

   Block* mHead = nullptr;
   S32 mBlockSize;
};
