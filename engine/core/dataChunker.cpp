#include "core/dataChunker.h"

#include "platform/platformMemory.h"

DataChunker::DataChunker(S32 blockSize) : mBlockSize(blockSize > 0 ? blockSize : ChunkSize)
{
   mHead = newBlock(mBlockSize);
}

DataChunker::~DataChunker()
{
   releaseAll();
}

DataChunker::Block* DataChunker::newBlock(S32 size)
{
   // The record and its data in one allocation: one call into the manager per block.
   const std::size_t recordBytes = (sizeof(Block) + 15) & ~std::size_t(15);
   U8* raw = static_cast<U8*>(Memory::alloc(recordBytes + std::size_t(size), true));
   Block* block = reinterpret_cast<Block*>(raw);
   block->next = nullptr;
   block->data = raw + recordBytes;
   block->used = 0;
   block->size = size;
   return block;
}

void* DataChunker::alloc(S32 size)
{
   if (size < 0)
      size = 0;
   const S32 step = S32((U32(size) + (Alignment - 1)) & ~(Alignment - 1));
   if (size > mBlockSize)
   {
      // A block of its own, linked behind the current one so that the current block's rest
      // stays in use for later small requests.
      Block* own = newBlock(size);
      own->used = step;
      if (mHead)
      {
         own->next = mHead->next;
         mHead->next = own;
      }
      else
         mHead = own;
      return own->data;
   }
   if (!mHead || mHead->used + size > mHead->size)
   {
      Block* block = newBlock(mBlockSize);
      block->next = mHead;
      mHead = block;
   }
   void* result = mHead->data + mHead->used;
   mHead->used += step;
   return result;
}

void DataChunker::releaseAll()
{
   while (mHead)
   {
      Block* next = mHead->next;
      Memory::free(mHead);
      mHead = next;
   }
}
