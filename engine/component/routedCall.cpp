/*
 * Gives a routed call its temporary storage: copies of the argument strings, watched pointers to
 * members, or room for member addresses. Frame memory is given back by setting the water mark to
 * its earlier value, which also drops whatever was allocated later. Objects that use it must
 * therefore be destroyed in the reverse order of their creation, as locals in nested scopes are.
 */
#include "component/routedCall.h"

#include "core/frameAllocator.h"

#include <cstring>
#include <new>

namespace
{
   /// Whether size more bytes (with alignment slack) fit the frame allocator now.
   bool frameRoomFor(U64 size)
   {
      // Added up in 64 bits, so a huge size cannot wrap round and seem to fit. Without a buffer
      // the answer is no, and callers turn to the heap.
      return FrameAllocator::getBuffer() &&
             U64(FrameAllocator::getWaterMark()) + size + 64 <= U64(FrameAllocator::getSize());
   }
}

RoutedArguments::RoutedArguments(S32 count, const char** source)
   : argc(count < 0 ? 0 : count), argv(nullptr), mWaterMark(FrameAllocator::getWaterMark())
{
   // Measured first, terminators included, so one block holds all the text: "onUse", "12" and a
   // null entry need 6 + 3 + 1 = 10 bytes.
   U64 textBytes = 0;
   for (S32 i = 0; i < argc; i++)
      textBytes += std::strlen(source[i] ? source[i] : "") + 1;
   const U64 pointerBytes = U64(argc + 1) * sizeof(const char*);
   char* text;
   if (U32(argc) <= InPlaceArguments && textBytes <= InPlaceText)
   {
      argv = mInPlaceArgv;
      text = mInPlaceText;
   }
   else if (frameRoomFor(pointerBytes + textBytes))
   {
      argv = static_cast<const char**>(FrameAllocator::alloc(U32(pointerBytes)));
      text = static_cast<char*>(FrameAllocator::alloc(U32(textBytes ? textBytes : 1)));
   }
   else
   {
      mHeapArgv = new const char*[size_t(argc) + 1];
      mHeapCopy = new char[size_t(textBytes ? textBytes : 1)];
      argv = mHeapArgv;
      text = mHeapCopy;
   }
   for (S32 i = 0; i < argc; i++)
   {
      const char* value = source[i] ? source[i] : "";
      const size_t length = std::strlen(value) + 1;
      std::memcpy(text, value, length);
      argv[i] = text;
      text += length;
   }
   argv[argc] = nullptr;
}

RoutedArguments::~RoutedArguments()
{
   delete[] mHeapCopy;
   delete[] mHeapArgv;
   if (FrameAllocator::getBuffer())
      FrameAllocator::setWaterMark(mWaterMark);
}

MemberSnapshot::MemberSnapshot(SimObject* const* members, U32 count)
   : mWaterMark(FrameAllocator::getWaterMark()), mCount(count)
{
   const U64 bytes = U64(count ? count : 1) * sizeof(WatchedObjectPtr<SimObject>);
   void* storage;
   if (frameRoomFor(bytes))
      storage = FrameAllocator::alloc(U32(bytes));
   else
   {
      storage = ::operator new(size_t(bytes));
      mOnHeap = true;
   }
   mMembers = static_cast<WatchedObjectPtr<SimObject>*>(storage);
   for (U32 i = 0; i < count; i++)
      new (&mMembers[i]) WatchedObjectPtr<SimObject>(members[i]);
}

MemberSnapshot::~MemberSnapshot()
{
   // Placement new built these pointers, so their destructors must be run by hand while the
   // storage still exists.
   for (U32 i = 0; i < mCount; i++)
      mMembers[i].~WatchedObjectPtr<SimObject>();
   if (mOnHeap)
      ::operator delete(mMembers);
   else if (FrameAllocator::getBuffer())
      FrameAllocator::setWaterMark(mWaterMark);
}

MemberAddresses::Member* MemberAddresses::reserve(U32 count)
{
   if (count <= InPlace)
      return mInPlace;
   const U64 bytes = U64(count) * sizeof(Member);
   if (frameRoomFor(bytes))
   {
      // Read before the allocation, so that resetting to it releases this block too.
      mWaterMark = FrameAllocator::getWaterMark();
      mInFrame = true;
      return static_cast<Member*>(FrameAllocator::alloc(U32(bytes)));
   }
   mOnHeap = true;
   return new Member[count];
}

MemberAddresses::~MemberAddresses()
{
   if (mOnHeap)
      delete[] mMembers;
   else if (mInFrame && FrameAllocator::getBuffer())
      FrameAllocator::setWaterMark(mWaterMark);
}
