#include "core/tVector.h"

bool resizeVectorStorage(U32* arraySize, U32* elementCount, void** array, U32 newCount, U32 elementSize)
{
   if (newCount == 0)
   {
      Memory::free(*array);
      *array = nullptr;
      *arraySize = 0;
      *elementCount = 0;
      return true;
   }
   // Capacity in whole blocks of 16 elements; the manager usually grows the block in place.
   const U64 capacity = (U64(newCount) + 15) / 16 * 16;
   *array = Memory::realloc(*array, std::size_t(capacity) * elementSize);
   *arraySize = capacity > U32_MAX ? newCount : U32(capacity);
   *elementCount = newCount;
   return true;
}

void growVectorStorage(U32* arraySize, void** array, U32 needed, U32 elementSize)
{
   // By half rather than doubling: the memory manager may still extend the block in place, and a
   // big vector over-allocates by a third on average instead of a half.
   const U64 grown = U64(*arraySize) + *arraySize / 2;
   const U64 wanted = grown > needed ? grown : needed;
   U64 capacity = (wanted + 15) / 16 * 16;
   if (capacity > U32_MAX)
      capacity = needed;
   *array = Memory::realloc(*array, std::size_t(capacity) * elementSize);
   *arraySize = U32(capacity);
}
