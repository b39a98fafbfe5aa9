#pragma once
// A table or array in a shape's memory block: a pointer and a count (the block owns the data).

#include "platform/types.h"

template <typename T>
struct TSArray
{
   T* data = nullptr;
   S32 count = 0;

   T& operator[](S32 index) { return data[index]; }
   const T& operator[](S32 index) const { return data[index]; }
   S32 size() const { return count; }
   bool empty() const { return count == 0; }
   T* begin() { return data; }
   T* end() { return data + count; }
   const T* begin() const { return data; }
   const T* end() const { return data + count; }
   void set(void* memory, S32 n)
   {
      data = static_cast<T*>(memory);
      count = n;
   }
};

template <typename T>
using TSTable = TSArray<T>;
