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
   U32 mWaterMark;
   /// Arguments too large for the frame allocator's free room are copied to the heap instead.
   char* mHeapCopy = nullptr;
   const char** mHeapArgv = nullptr;
};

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
