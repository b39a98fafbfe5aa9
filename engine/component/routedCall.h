#pragma once
// What a call routed to an object's parts (child components, behaviours) needs while scripts run
// in between: its arguments copied out of the console's string storage, which every nested call
// reuses, and watched pointers to the parts taken before the walk, so a script that adds, removes
// or deletes parts meanwhile can neither make the walk skip or repeat one nor reach freed memory.
// Both live in the frame allocator, so a routed call costs no heap allocation.

#include "sim/simObject.h"
#include "platform/types.h"

class RoutedArguments
{
public:
   RoutedArguments(S32 argc, const char** argv);
   ~RoutedArguments();
   RoutedArguments(const RoutedArguments&) = delete;
   RoutedArguments& operator=(const RoutedArguments&) = delete;

   S32 argc;
   /// The copies; a callee may replace entries (the object id), so each walk step resets what
   /// it relies on.
   const char** argv;

private:
   /// A few short arguments (a callback's usual lot) are copied in place, which costs neither
   /// the heap nor the frame allocator (which not every host of the engine sets up).
   static constexpr U32 InPlaceArguments = 8;
   static constexpr U32 InPlaceText = 192;

   U32 mWaterMark;
   /// Arguments too large for the frame allocator's free room are copied to the heap instead.
   char* mHeapCopy = nullptr;
   const char** mHeapArgv = nullptr;
   const char* mInPlaceArgv[InPlaceArguments + 1];
   char mInPlaceText[InPlaceText];
};

/// The members of a list as they stood, by address and id, for a list whose member is alive as
/// long as it is one (a set drops its members as they are deleted): a walk asks the list whether
/// the address is still a member before touching it, and the id then tells the member from a later
/// object at the same address. Costs no registration with each member, as MemberSnapshot's watches
/// do. A small list is kept in place, a big one in the frame allocator (or on the heap).
class MemberAddresses
{
public:
   template <class List>
   explicit MemberAddresses(const List& members);
   ~MemberAddresses();
   MemberAddresses(const MemberAddresses&) = delete;
   MemberAddresses& operator=(const MemberAddresses&) = delete;

   U32 size() const { return mCount; }
   SimObject* address(U32 index) const { return mMembers[index].object; }
   /// Whether a member found still listed (so alive) is the very one taken at index.
   bool isSameObject(U32 index, const SimObject* member) const { return member->getId() == mMembers[index].id; }

private:
   struct Member
   {
      SimObject* object;
      SimObjectId id;
   };
   static constexpr U32 InPlace = 8;
   Member* reserve(U32 count);

   U32 mCount = 0;
   Member* mMembers;
   U32 mWaterMark = 0;
   bool mOnHeap = false;
   bool mInFrame = false;
   Member mInPlace[InPlace];
};

template <class List>
MemberAddresses::MemberAddresses(const List& members)
{
   const U32 capacity = members.size();
   mMembers = reserve(capacity);
   for (SimObject* member : members)
   {
      if (mCount == capacity)
         break;
      mMembers[mCount++] = {member, member->getId()};
   }
}

class MemberSnapshot
{
public:
   MemberSnapshot(SimObject* const* members, U32 count);
   ~MemberSnapshot();
   MemberSnapshot(const MemberSnapshot&) = delete;
   MemberSnapshot& operator=(const MemberSnapshot&) = delete;

   U32 size() const { return mCount; }
   /// The member at index, or null once it was deleted.
   SimObject* at(U32 index) const { return mMembers[index].get(); }

private:
   U32 mWaterMark;
   U32 mCount;
   WatchedObjectPtr<SimObject>* mMembers;
   bool mOnHeap = false;
};
