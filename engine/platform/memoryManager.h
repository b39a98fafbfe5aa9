#pragma once
// The block manager behind Memory:: and the global operator new/delete.
//
// Pages of at least 32 MB of block space come from the C runtime heap and are carved into blocks.
// Each block has a 16-byte header (the distance back to its address-order neighbour, the payload
// size, the flags and the number of a free block's size node; the next neighbour starts where the
// payload ends) followed by its payload; payloads are multiples of 16 and stay 16-byte aligned. Free blocks are listed per size, oldest first, and the distinct sizes form a
// red-black tree, so a best-fit search walks a tree of sizes rather than of blocks. Neighbouring
// free blocks merge on free; pages stay until the process ends.
//
// The engine uses one global instance (MemoryManager::global()); tests make their own instances
// to observe the layout from a known empty state.

#include "platform/platformMutex.h"
#include "platform/types.h"

#include <cstddef>

struct MemoryBlockHeader;
struct FreeSizeNode;
struct MemoryPage;
struct ProfilerRoot;

class MemoryManager
{
public:
   enum Constants : U32
   {
      MinPageSize = 32u * 1024 * 1024, ///< block space of an ordinary page (header not counted)
      BlockHeaderSize = 16,
      PageHeaderSize = 32,
      Granule = 16,
      NodesPerPoolPage = 2048,
   };
   enum BlockFlags : U32
   {
      FlagFree = 0,
      FlagAllocated = 1,
      FlagArray = 3,        ///< allocated by the array form
      FlagMovedByRealloc = 8, ///< marker only: realloc moved the data into this block
   };
   /// The largest request the manager takes; larger ones end the process as out of memory.
   static constexpr std::size_t MaxRequest = 0xFFFFFFFFu - MinPageSize - BlockHeaderSize;

   constexpr MemoryManager() {}
   /// Gives every page back to the C runtime (only for instances other than the global one).
   ~MemoryManager();
   MemoryManager(const MemoryManager&) = delete;
   MemoryManager& operator=(const MemoryManager&) = delete;

   /// The engine's manager; never destroyed, usable during static construction and destruction.
   static MemoryManager& global();

   /// A payload of at least size bytes, or null for size 0.
   void* alloc(std::size_t size, bool isArray);
   void free(void* ptr);
   /// Null allocates, size 0 frees and returns null; may move the payload.
   void* realloc(void* ptr, std::size_t size);

   /// Fills blocks with count payloads of at least size bytes (size > 0) under one hold of the
   /// lock; neither counted nor profiled (the per-thread caches count what they hand out).
   void allocBatch(U32 size, bool isArray, void** blocks, U32 count);
   /// Frees count blocks under one hold of the lock.
   void freeBatch(void* const* blocks, U32 count);
   /// The profiler blocks of allocation and free, shared with the per-thread caches (a profiler
   /// site name may exist once).
   static ProfilerRoot& allocProfilerRoot();
   static ProfilerRoot& freeProfilerRoot();
   /// Marks an allocated block as taken by the array form or not (a cached block changes hands).
   static void setAllocatedFlags(void* ptr, bool isArray);

   void setBreakAlloc(U32 allocationNumber) { mBreakAlloc = allocationNumber; }
   U32 getAllocationCount() const { return mAllocCount; }

   // --- inspection (diagnostics and tests) -----------------------------------------------------
   /// Payload size and flags of an allocated block.
   static U32 payloadSize(const void* ptr);
   static U32 blockFlags(const void* ptr);

   struct Stats
   {
      U32 pages = 0;      ///< block pages (pool pages not counted)
      U64 pageBytes = 0;  ///< block space of those pages
      U32 freeBlocks = 0;
      U64 freeBytes = 0;  ///< payload bytes of free blocks
      U32 usedBlocks = 0;
      U32 sizeNodes = 0;  ///< distinct free sizes in the tree
   };
   Stats stats();

   /// Checks every structural invariant (block chains, merging, free lists, red-black tree).
   /// Returns null when all hold, else a description of the first broken one.
   const char* validate();

   /// Free-block statistics by size class, printed one line at a time.
   void dumpFreeStatistics(void (*printLine)(const char* line));

   /// Called when a page cannot be had: releases every page, reports and ends the process.
   [[noreturn]] void outOfMemory();

private:
   MemoryBlockHeader* takeBlock(U32 rounded, bool isArray);
   /// takeBlock with the best fit already found (null: none).
   MemoryBlockHeader* takeFound(MemoryBlockHeader* block, U32 rounded, bool isArray);
   void releaseBlock(MemoryBlockHeader* block);
   MemoryBlockHeader* findBestFit(U32 size);
   MemoryBlockHeader* newPage(U32 size);
   void split(MemoryBlockHeader* block, U32 size);
   /// Cuts a free block off the end of block's payload, leaving block exactly size bytes.
   MemoryBlockHeader* carveRest(MemoryBlockHeader* block, U32 size);
   void absorbNext(MemoryBlockHeader* block);
   bool canRekey(FreeSizeNode* node, U32 newSize);
   void rekey(FreeSizeNode* node, U32 newSize, MemoryBlockHeader* block);
   bool splitInPlace(MemoryBlockHeader* block, U32 size);
   bool mergeInPlace(MemoryBlockHeader* block);

   void insertFree(MemoryBlockHeader* block);
   void removeFree(MemoryBlockHeader* block);

   FreeSizeNode* takeNode();
   void releaseNode(FreeSizeNode* node);
   void rotate(FreeSizeNode* x, int dir);
   void insertFixup(FreeSizeNode* z);
   void transplant(FreeSizeNode* u, FreeSizeNode* v);
   void deleteNode(FreeSizeNode* z);
   void deleteFixup(FreeSizeNode* x);

   FreeSizeNode* sentinel();
   /// The size node a free block's header names (null for none).
   FreeSizeNode* sizeNodeOf(const MemoryBlockHeader* block) const;
   void setSizeNode(MemoryBlockHeader* block, FreeSizeNode* node);
   U32 checkSubtree(FreeSizeNode* node, U32 lower, U32 upper, const char** error, U32* freeBlocks);

   MemoryPage* mPages = nullptr;
   FreeSizeNode* mRoot = nullptr; ///< null until first use, then the sentinel or a node
   FreeSizeNode* mNodeFreeList = nullptr;
   FreeSizeNode** mNodePools = nullptr; ///< the node pool pages in order of making (C heap)
   U32 mNodePoolCount = 0;
   alignas(8) unsigned char mSentinelStorage[56] = {};
   U32 mAllocCount = 0;
   U32 mBreakAlloc = 0xFFFFFFFFu;
   Mutex mMutex;
};
