#include "host/memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace Host
{
   void adviseLargePages(void* start, std::size_t bytes)
   {
#ifdef MADV_HUGEPAGE
      constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
      const auto begin = reinterpret_cast<std::uintptr_t>(start);
      const std::uintptr_t from = (begin + LargePage - 1) & ~(LargePage - 1);
      const std::uintptr_t to = (begin + bytes) & ~(LargePage - 1);
      // Refused where the system has no large pages or they are switched off: nothing to do.
      if (to > from)
         madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
      (void)start;
      (void)bytes;
#endif
   }
}
