#pragma once
// Per-thread caches in front of the global memory manager.
//
// Small blocks (payloads up to MaxCachedSize) are kept by each thread in lists by size class, one
// class per 16-byte granule. An allocation pops a block from its class's list and a free pushes
// the block onto the list of the freeing thread, neither taking a lock. A list that runs empty is
// refilled from the manager with a batch of blocks under one lock; a list that grows past its
// capacity gives a batch back under one lock. A block freed by another thread than the one that
// took it therefore travels back to the manager in such a batch. Each thread thus takes the
// manager's lock once per batch instead of once per block, so threads allocating at the same
// time rarely wait for each other.
//
// Cached blocks stay ordinary allocated blocks of the manager (header, payload size and flags as
// any other), so payloadSize, blockFlags, realloc, validate and stats work on them unchanged; the
// free-block statistics do not see them while they sit in a cache. A thread's cache goes back to
// the manager when the thread ends.
//
// The allocation count and the allocation break number of Memory:: live here, counting every
// block handed out whether it came from a cache or from the manager.

#include "platform/types.h"

#include <cstddef>

class MemoryManager;

namespace ThreadHeapCache
{
   /// The largest payload kept in the caches; larger requests go to the manager directly.
   constexpr U32 MaxCachedSize = 512;

   /// A payload of at least size bytes (size > 0) from the global manager.
   void* alloc(std::size_t size, bool isArray);
   /// Gives back a block of the global manager (not null).
   void free(void* ptr);

   /// Returns every block of the calling thread's cache to the manager (the thread may go on
   /// allocating; its cache fills again).
   void flushCurrentThread();

   /// Allocations handed out so far, by every thread.
   U32 allocationCount();
   /// The allocation number at which to break into an attached debugger (0xFFFFFFFF: never).
   void setBreakAlloc(U32 allocationNumber);

   /// Blocks held by the calling thread's cache (diagnostics and tests).
   U32 cachedBlocksOfCurrentThread();
}
