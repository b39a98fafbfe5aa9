#pragma once
// Vector: the engine's growable array. Capacity is kept in whole blocks of 16 elements. Appending
// (push_back, insert, increment, setSize) grows it by half of what it holds, so appending n
// elements moves each element a bounded number of times on average: growing by one block at a
// time copied a big vector once per 16 appends (the console's line list took seconds to fill).
// resize, reserve and compact ask for exactly the blocks they name.
//
// Elements are moved as bytes when the storage grows or when elements shift. That is only sound
// for types whose bytes can be moved, so the element type must be trivially copyable or be declared
// relocatable with DECLARE_RELOCATABLE (a type that holds no pointer into itself). For relocatable
// types that are not trivially copyable, elements are constructed when the count grows, destroyed
// when it shrinks and copy-constructed when copied in, so owning members do not leak; for plain
// data all of that compiles to nothing.

#include "platform/platformMemory.h"
#include "platform/types.h"

#include <concepts>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

/// True for types whose objects may be moved to another address by copying their bytes.
template <typename T>
inline constexpr bool isRelocatable = std::is_trivially_copyable_v<T>;

/// Declares a type relocatable (its bytes may move): use for types that own memory through
/// pointers but never point into themselves.
#define DECLARE_RELOCATABLE(...) \
   template <>                   \
   inline constexpr bool isRelocatable<__VA_ARGS__> = true

/// Resizes a vector's storage to hold count elements: the capacity becomes count rounded up to a
/// multiple of 16 and the storage is reallocated to it (also when that shrinks it); a count of 0
/// frees the storage. Shared by every element type.
bool resizeVectorStorage(U32* arraySize, U32* elementCount, void** array, U32 newCount, U32 elementSize);
/// Grows a vector's storage (count unchanged) to hold at least needed elements, by half of its
/// capacity or more, in whole blocks of 16.
void growVectorStorage(U32* arraySize, void** array, U32 needed, U32 elementSize);

template <typename T>
class Vector
{
   static_assert(isRelocatable<T>,
                 "Vector moves its elements as bytes: use a trivially copyable type or DECLARE_RELOCATABLE");

   U32 mElementCount = 0;
   U32 mArraySize = 0;
   T* mArray = nullptr;

   void constructRange(U32 from, U32 to)
   {
      if constexpr (!std::is_trivially_default_constructible_v<T>)
         for (U32 i = from; i < to; i++)
            ::new (static_cast<void*>(mArray + i)) T;
   }
   void destroyRange(U32 from, U32 to)
   {
      if constexpr (!std::is_trivially_destructible_v<T>)
         for (U32 i = from; i < to; i++)
            std::destroy_at(mArray + i);
   }
   void copyInto(T* dst, const T& src)
   {
      if constexpr (std::is_trivially_copyable_v<T>)
         std::memcpy(static_cast<void*>(dst), static_cast<const void*>(&src), sizeof(T));
      else
         ::new (static_cast<void*>(dst)) T(src);
   }
   bool resizeStorage(U32 count)
   {
      return resizeVectorStorage(&mArraySize, &mElementCount, reinterpret_cast<void**>(&mArray), count, sizeof(T));
   }
   /// Makes room for needed elements when there is less, growing geometrically.
   void growStorage(U32 needed)
   {
      if (needed > mArraySize)
         growVectorStorage(&mArraySize, reinterpret_cast<void**>(&mArray), needed, sizeof(T));
   }
   /// Grows the count by one, growing storage when needed; returns the new slot's index. Callers
   /// that copy from one of their own elements remember it by index, since the storage may move.
   U32 growByOne()
   {
      U32 index = mElementCount;
      growStorage(mElementCount + 1);
      mElementCount++;
      return index;
   }
   /// Index of the element p points at, or U32_MAX when p is not inside this vector.
   U32 indexOf(const T* p) const
   {
      if (mArray && p >= mArray && p < mArray + mElementCount)
         return U32(p - mArray);
      return U32_MAX;
   }

public:
   using value_type = T;
   using iterator = T*;
   using const_iterator = const T*;
   using size_type = U32;

   Vector() = default;
   /// Reserves room for initialSize elements; the count stays 0.
   explicit Vector(U32 initialSize) { reserve(initialSize); }
   Vector(const Vector& other) { *this = other; }
   Vector(Vector&& other) noexcept
      : mElementCount(other.mElementCount), mArraySize(other.mArraySize), mArray(other.mArray)
   {
      other.mElementCount = other.mArraySize = 0;
      other.mArray = nullptr;
   }
   ~Vector()
   {
      destroyRange(0, mElementCount);
      Memory::free(mArray);
   }

   Vector& operator=(const Vector& other)
   {
      if (this == &other)
         return *this;
      destroyRange(0, mElementCount);
      resizeStorage(other.mElementCount);
      if constexpr (std::is_trivially_copyable_v<T>)
      {
         if (mElementCount)
            std::memcpy(static_cast<void*>(mArray), static_cast<const void*>(other.mArray), sizeof(T) * mElementCount);
      }
      else
      {
         for (U32 i = 0; i < mElementCount; i++)
            copyInto(mArray + i, other.mArray[i]);
      }
      return *this;
   }
   Vector& operator=(Vector&& other) noexcept
   {
      if (this != &other)
      {
         destroyRange(0, mElementCount);
         Memory::free(mArray);
         mElementCount = other.mElementCount;
         mArraySize = other.mArraySize;
         mArray = other.mArray;
         other.mElementCount = other.mArraySize = 0;
         other.mArray = nullptr;
      }
      return *this;
   }

   // --- size and storage ---------------------------------------------------------------------
   U32 size() const { return mElementCount; }
   bool empty() const { return mElementCount == 0; }
   /// Capacity in elements (0 or a multiple of 16).
   U32 memSize() const { return mArraySize; }
   U32 capacity() const { return mArraySize; }
   T* address() const { return mArray; }

   /// The count becomes n and the storage follows it, shrinking too (n = 0 frees it).
   void resize(U32 n)
   {
      U32 old = mElementCount;
      if (n < old)
         destroyRange(n, old);
      resizeStorage(n);
      if (n > old)
         constructRange(old, n);
   }
   /// The count becomes n; storage grows (geometrically, as appending does) when needed but
   /// never shrinks. Returns the new count.
   U32 setSize(U32 n)
   {
      growStorage(n);
      U32 old = mElementCount;
      if (n < old)
         destroyRange(n, old);
      mElementCount = n;
      if (n > old)
         constructRange(old, n);
      return mElementCount;
   }
   /// Makes room for n elements without changing the count.
   void reserve(U32 n)
   {
      if (mArraySize < n)
      {
         U32 count = mElementCount;
         resizeStorage(n);
         mElementCount = count;
      }
   }
   /// Shrinks the storage to the count's multiple of 16.
   void compact() { resizeStorage(mElementCount); }
   /// Drops every element; the storage is kept.
   void clear() { setSize(0); }

   /// Grows the count by delta, leaving the new elements default-initialised.
   void increment(U32 delta = 1) { setSize(mElementCount + delta); }
   /// Shrinks the count by delta (never below 0).
   void decrement(U32 delta = 1) { setSize(delta > mElementCount ? 0 : mElementCount - delta); }

   // --- element access -----------------------------------------------------------------------
   T& operator[](U32 index) { return mArray[index]; }
   const T& operator[](U32 index) const { return mArray[index]; }
   T& front() { return mArray[0]; }
   const T& front() const { return mArray[0]; }
   T& back() { return mArray[mElementCount - 1]; }
   const T& back() const { return mArray[mElementCount - 1]; }
   T& first() { return front(); }
   const T& first() const { return front(); }
   T& last() { return back(); }
   const T& last() const { return back(); }

   iterator begin() { return mArray; }
   iterator end() { return mArray + mElementCount; }
   const_iterator begin() const { return mArray; }
   const_iterator end() const { return mArray + mElementCount; }

   // --- insertion ------------------------------------------------------------------------------
   /// Appends a copy of x (which may be an element of this vector). Returns the new count.
   U32 push_back(const T& x)
   {
      U32 source = indexOf(&x);
      U32 slot = growByOne();
      copyInto(mArray + slot, source == U32_MAX ? x : mArray[source]);
      return mElementCount;
   }
   /// Inserts a copy of x at index 0.
   void push_front(const T& x) { insert(0, x); }

   /// Opens a slot at index (elements from index on move up one place). The slot is left
   /// uninitialised for plain data and default-constructed otherwise.
   void insert(U32 index)
   {
      U32 old = mElementCount;
      growByOne();
      if (index < old)
         std::memmove(static_cast<void*>(mArray + index + 1), static_cast<const void*>(mArray + index),
                      sizeof(T) * (old - index));
      constructRange(index, index + 1);
   }
   /// Inserts a copy of x (which may be an element of this vector) at index.
   void insert(U32 index, const T& x)
   {
      U32 source = indexOf(&x);
      U32 old = mElementCount;
      growByOne();
      if (index < old)
      {
         std::memmove(static_cast<void*>(mArray + index + 1), static_cast<const void*>(mArray + index),
                      sizeof(T) * (old - index));
         if (source != U32_MAX && source >= index)
            source++;
      }
      copyInto(mArray + index, source == U32_MAX ? x : mArray[source]);
   }
   /// Appends a default element and returns it.
   T& increment_back()
   {
      increment();
      return back();
   }

   // --- removal --------------------------------------------------------------------------------
   /// Removes the element at index, keeping the order of the rest.
   void erase(U32 index)
   {
      if (index >= mElementCount)
         return;
      destroyRange(index, index + 1);
      if (index < mElementCount - 1)
         std::memmove(static_cast<void*>(mArray + index), static_cast<const void*>(mArray + index + 1),
                      sizeof(T) * (mElementCount - index - 1));
      mElementCount--;
   }
   // Iterator forms are templates so that erase(0) picks the index form, not a null iterator.
   template <typename It>
      requires std::same_as<It, iterator>
   void erase(It it)
   {
      erase(U32(it - mArray));
   }
   /// Removes the element at index by moving the last element into its slot (order not kept).
   void erase_fast(U32 index)
   {
      if (index >= mElementCount)
         return;
      destroyRange(index, index + 1);
      if (index < mElementCount - 1)
         std::memcpy(static_cast<void*>(mArray + index), static_cast<const void*>(mArray + mElementCount - 1), sizeof(T));
      mElementCount--;
   }
   template <typename It>
      requires std::same_as<It, iterator>
   void erase_fast(It it)
   {
      erase_fast(U32(it - mArray));
   }
   void pop_back()
   {
      if (mElementCount)
         decrement();
   }
   void pop_front() { erase(0); }

   // --- search ---------------------------------------------------------------------------------
   /// Index of the first element equal to x at or after start, or -1.
   S32 find_next(const T& x, U32 start = 0) const
   {
      for (U32 i = start; i < mElementCount; i++)
         if (mArray[i] == x)
            return S32(i);
      return -1;
   }
   bool contains(const T& x) const { return find_next(x) != -1; }
   /// Removes the first element equal to x; true when one was found.
   bool remove(const T& x)
   {
      S32 i = find_next(x);
      if (i < 0)
         return false;
      erase(U32(i));
      return true;
   }
};

template <typename T>
inline constexpr bool isRelocatable<Vector<T>> = true;
