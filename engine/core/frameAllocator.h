#pragma once
// FrameAllocator: one global scratch buffer used like a stack for temporary memory (text
// conversion, formatting, file reading). Callers note the water mark, take space and put the
// mark back when done, so scratch use nests. ScopedBuffer does that for one typed block.
//
// The buffer has a fixed size (3 MB at start-up); a request past its end is a fatal assertion,
// never a write past the buffer.

#include "platform/types.h"

#include <cstddef>

class FrameAllocator
{
public:
   enum : U32
   {
      /// The size library start-up creates the buffer with.
      DefaultSize = 3 * 1024 * 1024,
   };
   /// Results are aligned for any pointer or 64-bit value.
   static constexpr U32 Alignment = 8;

   static void init(U32 size = DefaultSize);
   static void destroy();

   /// size bytes above the water mark (aligned); the mark moves past them.
   static void* alloc(U32 size);
   static U32 getWaterMark() { return smWaterMark; }
   static void setWaterMark(U32 waterMark);
   static U32 getSize() { return smSize; }
   static U8* getBuffer() { return smBuffer; }

   /// count elements of T from the frame allocator, given back when the buffer goes.
   template <typename T>
   class ScopedBuffer
   {
   public:
      explicit ScopedBuffer(U32 count)
         : mWaterMark(FrameAllocator::getWaterMark()),
           mBuffer(static_cast<T*>(FrameAllocator::alloc(U32(sizeof(T)) * count)))
      {
      }
      ~ScopedBuffer() { FrameAllocator::setWaterMark(mWaterMark); }
      ScopedBuffer(const ScopedBuffer&) = delete;
      ScopedBuffer& operator=(const ScopedBuffer&) = delete;

      T* get() const { return mBuffer; }
      operator T*() const { return mBuffer; }

   private:
      U32 mWaterMark;
      T* mBuffer;
   };

private:
   static U8* smBuffer;
   static U32 smWaterMark;
   static U32 smSize;
};

/// Notes the frame allocator's water mark and restores it when the scope ends.
class FrameAllocatorMarker
{
public:
   FrameAllocatorMarker() : mWaterMark(FrameAllocator::getWaterMark()) {}
   ~FrameAllocatorMarker() { FrameAllocator::setWaterMark(mWaterMark); }
   FrameAllocatorMarker(const FrameAllocatorMarker&) = delete;
   FrameAllocatorMarker& operator=(const FrameAllocatorMarker&) = delete;

   void* alloc(U32 size) { return FrameAllocator::alloc(size); }

private:
   U32 mWaterMark;
};
