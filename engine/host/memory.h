#pragma once
// Host memory: advice on how the system backs the large regions the engine's allocator owns.

#include <cstddef>

namespace Host
{
   /// Asks the system to back the large-page-aligned part of [start, start + bytes) with large
   /// pages where it can (2 MB on x86-64). Touching fresh memory then faults once per large page
   /// instead of once per 4 KB page, which is most of what creating many objects costs on a
   /// virtual machine. Only advice: memory the system will not back so stays as it was.
   void adviseLargePages(void* start, std::size_t bytes);
}
