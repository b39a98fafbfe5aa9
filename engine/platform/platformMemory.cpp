// Memory:: and the global operator new/delete, all routed to the engine's block manager (small
// blocks through the calling thread's cache in front of it), or to the
// C runtime allocator when ZEMORA_SYSTEM_ALLOCATOR is defined (sanitizer builds, where the
// sanitizers must see every allocation).
#include "platform/platformMemory.h"

#include "platform/consoleHook.h"
#include "platform/memoryManager.h"
#include "platform/threadHeapCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
#ifdef ZEMORA_SYSTEM_ALLOCATOR
   // Tested with if constexpr, so both branches must compile in every build although only one of
   // them runs.
   constexpr bool kSystemAllocator = true;
#else
   constexpr bool kSystemAllocator = false;
#endif

   // _Exit skips destructors and atexit handlers, which could allocate again while no memory is
   // left.
   [[noreturn]] void systemOutOfMemory()
   {
      std::fputs("Zemora Memory Error: Error allocating memory. Shutting down.\n", stderr);
      std::_Exit(-1);
   }

   inline void* allocate(std::size_t size, bool isArray)
   {
      // C++ requires a unique block for a request of 0 bytes.
      if (size == 0)
         size = 1;
      if constexpr (kSystemAllocator)
      {
         void* p = std::malloc(size);
         if (!p)
            systemOutOfMemory();
         return p;
      }
      else
         return ThreadHeapCache::alloc(size, isArray);
   }

   // Has to pick the same heap as allocate. Callers filter out null first; there is no check here.
   inline void release(void* ptr)
   {
      if constexpr (kSystemAllocator)
         std::free(ptr);
      else
         ThreadHeapCache::free(ptr);
   }

   // Alignments above the manager's 16 bytes: over-allocate and keep the block's own address in
   // the word just below the aligned pointer.
   constexpr std::size_t kNaturalAlignment = MemoryManager::Granule;

   // The result lies at least 16 bytes past raw, because raw is a multiple of 16 and the alignment
   // a larger power of two; that gap holds the saved address. Unused where the aligned operators
   // below are compiled out.
   [[maybe_unused]] void* allocateAligned(std::size_t size, std::align_val_t alignment, bool isArray)
   {
      const std::size_t align = std::size_t(alignment);
      if (align <= kNaturalAlignment)
         return allocate(size, isArray);
      // Without this test the sum could wrap: a size 10 below the maximum plus 64 gives 53, a tiny
      // block for a huge request.
      if (size > ~std::size_t(0) - align)
         systemOutOfMemory();
      U8* raw = static_cast<U8*>(allocate(size + align, isArray));
      // Adding the full alignment before rounding down moves the pointer up even when raw is
      // already aligned. For alignment 64, raw 0x1000 gives 0x1040 and raw 0x1030 also gives
      // 0x1040, 16 bytes on; size bytes still fit behind either.
      U8* aligned = reinterpret_cast<U8*>((reinterpret_cast<std::uintptr_t>(raw) + align) & ~(align - 1));
      reinterpret_cast<void**>(aligned)[-1] = raw;
      return aligned;
   }

   // The alignment must be the one used for the allocation: it alone tells whether a saved address
   // precedes the block. At 16 or less none was stored, and the word before ptr is not ours to
   // read.
   [[maybe_unused]] void releaseAligned(void* ptr, std::align_val_t alignment)
   {
      if (!ptr)
         return;
      if (std::size_t(alignment) <= kNaturalAlignment)
         release(ptr);
      else
         release(static_cast<void**>(ptr)[-1]);
   }
}

// ---- Memory:: -----------------------------------------------------------------------------------

void* Memory::realloc(void* ptr, std::size_t size, const char*, U32)
{
   if constexpr (kSystemAllocator)
   {
      // C runtimes differ on realloc with size 0, so the free is spelt out; a null ptr passes
      // through it harmlessly.
      if (size == 0)
      {
         std::free(ptr);
         return nullptr;
      }
      void* p = std::realloc(ptr, size);
      // Ending here means a caller never sees null for a nonzero size and need not keep the old
      // pointer for that case.
      if (!p)
         systemOutOfMemory();
      return p;
   }
   else
      return MemoryManager::global().realloc(ptr, size);
}

void* Memory::alloc(std::size_t size, bool isArray)
{
   // Unlike operator new, which turns 0 into 1 byte, this answers null, and Memory::free accepts
   // that null back.
   if (size == 0)
      return nullptr;
   return allocate(size, isArray);
}

void Memory::free(void* ptr)
{
   if (ptr)
      release(ptr);
}

// Returns null on failure instead of ending the process, so the caller must check. Release the
// block with systemFree: Memory::free would normally hand it to ThreadHeapCache, which did not
// allocate it.
void* Memory::systemAlloc(std::size_t size)
{
   return std::malloc(size);
}

void Memory::systemFree(void* ptr)
{
   std::free(ptr);
}

// The ranges must not overlap; use move when they may.
void Memory::copy(void* dst, const void* src, std::size_t count)
{
   std::memcpy(dst, src, count);
}

void Memory::move(void* dst, const void* src, std::size_t count)
{
   std::memmove(dst, src, count);
}

void Memory::fill(void* dst, U8 value, std::size_t count)
{
   std::memset(dst, value, count);
}

void Memory::freeMemoryDump()
{
   // The line is passed as an argument to "%s", so a percent sign in it is not taken for a format.
   MemoryManager::global().dumpFreeStatistics([](const char* line) { ConsoleHook::print("%s", line); });
}

void Memory::setBreakAlloc(U32 allocationNumber)
{
   ThreadHeapCache::setBreakAlloc(allocationNumber);
}

U32 Memory::getAllocationCount()
{
   return ThreadHeapCache::allocationCount();
}

// ---- global operator new and delete --------------------------------------------------------------

void* operator new(std::size_t size, const char*, U32)
{
   // Forwards to the plain global form, so an ordinary delete can release the block whichever heap
   // that form uses.
   return ::operator new(size);
}
void* operator new[](std::size_t size, const char*, U32)
{
   return ::operator new[](size);
}
// The language calls this form by itself only when a constructor throws after the matching new;
// ordinary deletes use the plain form.
void operator delete(void* ptr, const char*, U32) noexcept
{
   ::operator delete(ptr);
}
void operator delete[](void* ptr, const char*, U32) noexcept
{
   ::operator delete[](ptr);
}

#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
// Every global form is replaced, so that no allocation of the process (the standard library's
// included) mixes the manager with the C runtime heap. The sanitizer builds keep their own.

void* operator new(std::size_t size)
{
   return allocate(size, false);
}
void* operator new[](std::size_t size)
{
   return allocate(size, true);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
   return allocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
   return allocate(size, true);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
   return allocateAligned(size, alignment, false);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
   return allocateAligned(size, alignment, true);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
   return allocateAligned(size, alignment, false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
   return allocateAligned(size, alignment, true);
}

// Deleting null is legal, and the test in Memory::free is what keeps it from reaching release.
void operator delete(void* ptr) noexcept
{
   Memory::free(ptr);
}
void operator delete[](void* ptr) noexcept
{
   Memory::free(ptr);
}
// The size is dropped because release needs only the pointer.
void operator delete(void* ptr, std::size_t) noexcept
{
   Memory::free(ptr);
}
void operator delete[](void* ptr, std::size_t) noexcept
{
   Memory::free(ptr);
}
// Runs when a constructor throws inside a nothrow new expression.
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
   Memory::free(ptr);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
   Memory::free(ptr);
}
// Chosen by the compiler for types whose alignment exceeds the default of new, with the same
// alignment that new received, as releaseAligned requires.
void operator delete(void* ptr, std::align_val_t alignment) noexcept
{
   releaseAligned(ptr, alignment);
}
void operator delete[](void* ptr, std::align_val_t alignment) noexcept
{
   releaseAligned(ptr, alignment);
}
void operator delete(void* ptr, std::size_t, std::align_val_t alignment) noexcept
{
   releaseAligned(ptr, alignment);
}
void operator delete[](void* ptr, std::size_t, std::align_val_t alignment) noexcept
{
   releaseAligned(ptr, alignment);
}
void operator delete(void* ptr, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
   releaseAligned(ptr, alignment);
}
void operator delete[](void* ptr, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
   releaseAligned(ptr, alignment);
}
#endif
