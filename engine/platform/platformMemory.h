#pragma once
// The engine's memory manager. Every allocation of the engine (global new/delete, Memory::realloc,
// the containers) goes through it: large pages from the C runtime heap carved into blocks, free
// blocks kept in a red-black tree of distinct sizes, best fit, neighbours merged on free.
//
// Blocks carry a 32-byte header (two neighbour links, the size node of a free block, the payload
// size and the flags) so payloads stay 16-byte aligned on a 64-bit host; payload sizes are
// multiples of 16, so a 1-byte request takes 16 bytes and a 17-byte request 32.
//
// With ZEMORA_SYSTEM_ALLOCATOR defined (the sanitizer builds) everything goes to malloc/free so the
// sanitizers see every allocation.

#include "platform/types.h"

#include <cstddef>

namespace Memory
{
   /// Resizes a block from the manager (null allocates, size 0 frees and returns null). The result
   /// may move; the old payload's bytes are kept up to the smaller of the two sizes.
   void* realloc(void* ptr, std::size_t size, const char* fileName = nullptr, U32 line = 0);

   /// Allocation and release through the manager without the C++ operator forms.
   void* alloc(std::size_t size, bool isArray = false);
   void free(void* ptr);

   /// Direct C runtime heap access, bypassing the manager.
   void* systemAlloc(std::size_t size);
   void systemFree(void* ptr);

   void copy(void* dst, const void* src, std::size_t count);
   /// Overlapping ranges are allowed.
   void move(void* dst, const void* src, std::size_t count);
   void fill(void* dst, U8 value, std::size_t count);

   /// Allocation number at which the manager breaks into an attached debugger (U32_MAX: never).
   void setBreakAlloc(U32 allocationNumber);
   /// Number of allocations made so far.
   U32 getAllocationCount();

   /// Prints the statistics of the free-block tree to the console (what the script function
   /// "FreeMemoryDump" shows).
   void freeMemoryDump();
}

/// The engine's allocation forms that carry the call site (the manager ignores it).
void* operator new(std::size_t size, const char* fileName, U32 line);
void* operator new[](std::size_t size, const char* fileName, U32 line);
void operator delete(void* ptr, const char* fileName, U32 line) noexcept;
void operator delete[](void* ptr, const char* fileName, U32 line) noexcept;
