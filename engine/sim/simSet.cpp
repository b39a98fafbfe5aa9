#include "sim/simSet.h"

#include "console/console.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simBase.h"
#include "sim/simDictionary.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(SimSet);
IMPLEMENT_CONOBJECT(SimGroup);

namespace
{
/// Resolves a slash path below a set: `findMember` looks for the first part (interned; a name
/// never interned names no object) among the members, and the member found resolves the rest.
template <typename FindMember> SimObject* findByPath(const char* path, FindMember findMember)
{
   if (!path)
      return nullptr;
   const char* slash = std::strchr(path, '/');
   const char* rest = slash ? slash + 1 : nullptr;
   const U32 length = slash ? U32(slash - path) : U32(std::strlen(path));
   const char* name = StringTable->lookupN(path, length);
   if (!name)
      return nullptr;
   SimObject* found = findMember(name);
   if (!found || !rest)
      return found;
   return found->findObject(rest);
}

/// The sets a walk over members is inside right now, per thread. A plain set may hold itself,
/// directly or through other sets: a walk that meets a set it is already inside stops there
/// instead of never ending.
class SetWalk
{
public:
   SetWalk(std::vector<const SimSet*>& inside, const SimSet* set) : mInside(inside) { inside.push_back(set); }
   ~SetWalk() { mInside.pop_back(); }
   SetWalk(const SetWalk&) = delete;
   SetWalk& operator=(const SetWalk&) = delete;

   static bool isInside(const std::vector<const SimSet*>& inside, const SimSet* set)
   {
      return std::find(inside.begin(), inside.end(), set) != inside.end();
   }

private:
   std::vector<const SimSet*>& mInside;
};
thread_local std::vector<const SimSet*> gSetsBeingWritten;
thread_local std::vector<const SimSet*> gSetsBeingSearched;

/// Deletes an object read from an object stream together with every member the stream gave it:
/// those exist only because of the stream, and a plain set would leave them behind.
void deleteStreamedObject(SimObject* object)
{
   if (SimSet* set = dynamic_cast<SimSet*>(object))
      while (!set->empty())
      {
         const U32 before = set->size();
         deleteStreamedObject(set->last());
         if (set->size() == before) // already being deleted elsewhere: leave it to its deleter
            break;
      }
   object->deleteObject();
}
} // namespace

//------------------------------------------------------------------------------------------------
// SimSet

SimSet::~SimSet()
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   // A set that was never unregistered still watches its members; they must not call back into a
   // destroyed set.
   if (!isRemoved())
      for (SimObject* object : mObjectList)
         stopWatchingDeletion(object);
   mObjectList.clear();
}

bool SimSet::isMember(SimObject* object)
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   return mObjectList.contains(object);
}

void SimSet::addObject(SimObject* object)
{
   if (!acceptsMember(object))
      return;
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (mObjectList.contains(object))
      return;
   mObjectList.pushBack(object);
   watchForDeletion(object);
}

bool SimSet::acceptsMember(const SimObject* object) const
{
   // A deleted object only waits for its memory to be reclaimed, and a set whose removal has begun
   // no longer watches its members: a watch made now would outlive one of the two.
   return object && !object->isDeleted() && !isRemoved();
}

void SimSet::removeObject(SimObject* object)
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (mObjectList.remove(object))
      stopWatchingDeletion(object);
}

void SimSet::pushObject(SimObject* object)
{
   if (!acceptsMember(object))
      return;
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (!mObjectList.contains(object))
   {
      mObjectList.pushBack(object);
      watchForDeletion(object);
      return;
   }
   mObjectList.moveBefore(object, nullptr);
}

void SimSet::popObject()
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (SimObject* object = mObjectList.popBack())
      stopWatchingDeletion(object);
}

bool SimSet::reorderObject(SimObject* object, SimObject* target)
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (!mObjectList.contains(object))
      return false;
   if (target && !mObjectList.contains(target))
      return false;
   mObjectList.moveBefore(object, target);
   return true;
}

void SimSet::clear()
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   while (!mObjectList.empty())
   {
      const U32 before = mObjectList.size();
      removeObject(mObjectList.last());
      if (mObjectList.size() == before) // not removable by this set's rules: drop it from the list
         mObjectList.popBack();
   }
}

void SimSet::onWatchedObjectDeleted(SimObject* object)
{
   removeObject(object);
   Parent::onWatchedObjectDeleted(object);
}

void SimSet::onRemove()
{
   {
      std::lock_guard<SimRecursiveLock> lock(mMutex);
      mObjectList.sortById();
      for (U32 i = mObjectList.size(); i-- > 0;)
         stopWatchingDeletion(mObjectList.at(i));
   }
   Parent::onRemove();
}

SimObject* SimSet::findObject(const char* path)
{
   return findByPath(path, [this](const char* name) -> SimObject* {
      std::lock_guard<SimRecursiveLock> lock(mMutex);
      for (SimObject* object : mObjectList)
         if (object->getName() == name)
            return object;
      return nullptr;
   });
}

SimObject* SimSet::findObjectByInternalName(const char* internalName, bool searchChildren)
{
   if (searchChildren && SetWalk::isInside(gSetsBeingSearched, this))
      return nullptr; // searched already, further up this walk
   const SetWalk searching(gSetsBeingSearched, this);
   for (SimObject* object : mObjectList)
   {
      if (object->getInternalName() == internalName)
         return object;
      if (searchChildren)
         if (SimSet* set = dynamic_cast<SimSet*>(object))
            if (SimObject* found = set->findObjectByInternalName(internalName, true))
               return found;
   }
   return nullptr;
}

void SimSet::write(Stream& stream, U32 depth, U32 flags)
{
   // A set met again inside itself has its block written already (it encloses this point).
   if (SetWalk::isInside(gSetsBeingWritten, this))
      return;
   const SetWalk writing(gSetsBeingWritten, this);
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if ((flags & 1) && !isSelected())
   {
      // Selected objects inside an unselected set are still written.
      for (SimObject* object : mObjectList)
         object->write(stream, depth, flags);
      return;
   }
   writeBlockStart(stream, depth);
   if (!mObjectList.empty())
   {
      stream.write(2, "\r\n");
      for (SimObject* object : mObjectList)
         object->write(stream, depth + 1, flags);
   }
   writeBlockEnd(stream, depth);
}

bool SimSet::writeObject(Stream* stream)
{
   // The stream can only hold each object once, as a new object: a set inside itself cannot be
   // written.
   if (SetWalk::isInside(gSetsBeingWritten, this))
   {
      Con::error("SimSet::writeObject - (%d) holds itself and cannot be written", S32(getId()));
      return false;
   }
   const SetWalk writing(gSetsBeingWritten, this);
   if (!Parent::writeObject(stream))
      return false;
   // Each member's "buildFilterList" is script and may delete it, another member or this set: the
   // members are walked from a checked copy, with the list unlocked, and once one the count
   // announced is gone the stream cannot be whole, so the save fails.
   std::vector<CheckedObjectPtr> members;
   {
      std::lock_guard<SimRecursiveLock> lock(mMutex);
      members.reserve(mObjectList.size());
      for (SimObject* object : mObjectList)
         members.emplace_back(object);
   }
   const CheckedObjectPtr self(this);
   stream->write(S32(members.size()));
   for (const CheckedObjectPtr& member : members)
      if (!member || !Sim::saveObjectStream(member, stream) || !self)
         return false;
   return true;
}

bool SimSet::readObject(Stream* stream)
{
   if (!Parent::readObject(stream))
      return false;
   S32 count;
   if (!stream->read(&count))
   {
      Con::error("SimSet::readObject - The member count is missing");
      return false;
   }
   // Each member takes at least one byte (its class name's length), so a count beyond the bytes
   // left is a damaged or hostile stream.
   const U32 left = stream->getStreamSize() - std::min(stream->getStreamSize(), stream->getPosition());
   if (count < 0 || U32(count) > left)
   {
      Con::error("SimSet::readObject - Impossible member count %d", count);
      return false;
   }
   // Kept by id: deleting one member (and its script callbacks) may already have taken another.
   std::vector<SimObjectId> restored;
   for (S32 i = 0; i < count; i++)
   {
      SimObject* object = Sim::restoreObjectStream(stream);
      if (!object)
      {
         // The members read so far exist only because of this stream; a refused stream must not
         // leave them behind as registered objects nobody holds.
         for (auto it = restored.rbegin(); it != restored.rend(); ++it)
            if (SimObject* member = Sim::findObjectById(*it))
               deleteStreamedObject(member);
         return false;
      }
      restored.push_back(object->getId());
      addObject(object);
   }
   return true;
}

//------------------------------------------------------------------------------------------------
// SimGroup

SimGroup::SimGroup(U32 namespaceLinkMask) : SimSet(namespaceLinkMask), mNameDictionary(new SimGroupNameDictionary)
{
}

SimGroup::~SimGroup()
{
   {
      std::lock_guard<SimRecursiveLock> lock(mMutex);
      for (SimObject* object : mObjectList)
         mNameDictionary->remove(object);
      mObjectList.sortById();
      while (!mObjectList.empty())
      {
         SimObject* object = mObjectList.popBack();
         object->mGroup = nullptr;
         // Members of a group that was destroyed without being unregistered first still sit in the
         // dictionaries; take them out before they go.
         if (!object->isRemoved())
            object->unregisterObject();
         delete object;
      }
   }
   delete mNameDictionary;
   mNameDictionary = nullptr;
}

void SimGroup::addObject(SimObject* object)
{
   if (!acceptsMember(object))
      return;
   if (object == this)
   {
      Con::error("SimGroup::addObject - (%d) can't add self!", S32(getId()));
      return;
   }
   // A group placed below one of its own members would own itself: deleting it would never end.
   // Only a group can be one of this group's ancestors, so walking up finds that case without
   // asking every object added (each one a script creates lands here) for its dynamic type.
   const auto isAncestor = [this](const SimObject* candidate) {
      for (const SimObject* walk = mGroup; walk; walk = walk->mGroup)
         if (walk == candidate)
            return true;
      return false;
   };
   if (isAncestor(object))
   {
      Con::error("SimGroup::addObject - (%d) can't add its own parent group (%d)!", S32(getId()),
                 S32(object->getId()));
      return;
   }
   if (object->mGroup && object->mGroup != this)
   {
      // Leaving an awake GUI parent puts the object to sleep, and its "onSleep" may delete it or
      // this group: both are looked at again, and no lock is held across the callback.
      const CheckedObjectPtr moved(object);
      const CheckedObjectPtr self(this);
      object->mGroup->removeObject(object);
      if (!moved || !self)
         return;
   }
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (object->mGroup == this)
      return;
   if (object->mGroup)
      object->mGroup->removeObject(object);
   mNameDictionary->insert(object);
   object->mGroup = this;
   mObjectList.pushBack(object);
   object->onGroupAdd();
}

void SimGroup::addObject(SimObject* object, const char* name)
{
   addObject(object);
   if (object)
      object->assignName(name);
}

void SimGroup::removeObject(SimObject* object)
{
   if (!object)
      return;
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (object->mGroup != this)
      return;
   object->onGroupRemove();
   mNameDictionary->remove(object);
   mObjectList.remove(object);
   object->mGroup = nullptr;
}

void SimGroup::pushObject(SimObject* object)
{
   // Ownership stays whole: an object of another group moves here first, then to the end.
   addObject(object);
   if (object && object->mGroup == this)
      Parent::pushObject(object);
}

void SimGroup::popObject()
{
   std::lock_guard<SimRecursiveLock> lock(mMutex);
   if (!mObjectList.empty())
      removeObject(mObjectList.last());
}

void SimGroup::onRemove()
{
   {
      std::lock_guard<SimRecursiveLock> lock(mMutex);
      mObjectList.sortById();
      // Unregistering a member runs script callbacks that may delete other members (they leave
      // the list; their memory stays until the removal is over), so the walk re-reads the list
      // size each step and skips members that are already gone.
      const Sim::ReclamationScope reclamation;
      for (S32 i = S32(mObjectList.size()) - 1; i >= 0; i = std::min(i, S32(mObjectList.size())) - 1)
      {
         SimObject* object = mObjectList.at(U32(i));
         // A member whose own deletion runs further up (its "onRemove" deleted this group) is let
         // go rather than freed with the group: that deletion finishes it. Members this walk has
         // unregistered already stay, for the destructor.
         if (object->isRetired())
            continue;
         if (object->isDeleted())
         {
            removeObject(object);
            continue;
         }
         if (object->isRemoved())
            continue;
         // Marked deleted before its callbacks run: a delete of it from its own "onRemove", or
         // from a partner's, finds its deletion under way, and the group destroys it.
         object->mFlags |= Deleted;
         object->onGroupRemove();
         object->mGroup = nullptr;
         object->unregisterObject();
         object->mGroup = this;
         object->mFlags |= Retired;
      }
   }
   SimObject::onRemove();
}

SimObject* SimGroup::findMemberByName(const char* internedName)
{
   return mNameDictionary->find(internedName);
}

SimObject* SimGroup::findObject(const char* path)
{
   return findByPath(path, [this](const char* name) { return mNameDictionary->find(name); });
}

//------------------------------------------------------------------------------------------------
// SimSetIterator

SimSetIterator::SimSetIterator(SimSet* set)
{
   if (set && !set->empty())
      mStack.push_back({set, 0});
}

SimObject* SimSetIterator::operator*() const
{
   if (mStack.empty())
      return nullptr;
   const Level& level = mStack.back();
   return level.set->at(level.index);
}

void SimSetIterator::skipFinished()
{
   while (!mStack.empty() && mStack.back().index >= mStack.back().set->size())
   {
      mStack.pop_back();
      if (!mStack.empty())
         mStack.back().index++;
   }
}

SimSetIterator& SimSetIterator::operator++()
{
   if (mStack.empty())
      return *this;
   SimObject* current = **this;
   SimSet* set = dynamic_cast<SimSet*>(current);
   // A set the walk is already inside (a plain set may hold itself) is visited, not entered again.
   const auto inside = [this](const SimSet* candidate) {
      for (const Level& level : mStack)
         if (level.set == candidate)
            return true;
      return false;
   };
   if (set && !set->empty() && !inside(set))
      mStack.push_back({set, 0});
   else
   {
      mStack.back().index++;
      skipFinished();
   }
   return *this;
}

//------------------------------------------------------------------------------------------------
// Script methods

CONSOLE_METHOD(SimSet, listObjects, void, 2, 2, "() Prints the object data within the set")
{
   std::lock_guard<SimRecursiveLock> lock(object->mutex());
   for (SimObject* member : *object)
   {
      const char* isSet = dynamic_cast<SimSet*>(member) ? "(g)" : "";
      if (member->getName())
         Con::print("   %d,\"%s\": %s %s", S32(member->getId()), member->getName(), member->getClassName(), isSet);
      else
         Con::print("   %d: %s %s", S32(member->getId()), member->getClassName(), isSet);
   }
}

CONSOLE_METHOD(SimSet, add, void, 3, 0, "(obj1,...) Adds given listy of objects to the SimSet.")
{
   // Adding a control wakes it and raises callbacks that may delete this set: the rest of the list
   // has nowhere to go.
   for (S32 i = 2; i < argc && !object->isRemoved(); i++)
   {
      if (SimObject* member = Sim::findObject(argv[i]))
         object->addObject(member);
      else
         Con::print("Set::add: Object \"%s\" doesn't exist", argv[i]);
   }
}

CONSOLE_METHOD(SimSet, remove, void, 3, 0, "(obj1,...) Removes given listy of objects from the SimSet.")
{
   // Removing a control puts it to sleep, and its callbacks may delete this set.
   for (S32 i = 2; i < argc && !object->isRemoved(); i++)
   {
      SimObject* member = Sim::findObject(argv[i]);
      if (member && object->isMember(member))
         object->removeObject(member);
      else
         Con::print("Set::remove: Object \"%s\" does not exist in set", argv[i]);
   }
}

CONSOLE_METHOD(SimSet, clear, void, 2, 2, "() Clears the Simset")
{
   object->clear();
}

CONSOLE_METHOD(SimSet, reorderChild, void, 4, 4,
               " (child1, child2) Uses simset reorder to push child 1 before child 2 - both must already be child "
               "controls of this control")
{
   SimObject* first = Sim::findObject(argv[2]);
   SimObject* second = Sim::findObject(argv[3]);
   if (first && second)
      object->reorderObject(first, second);
}

CONSOLE_METHOD(SimSet, getCount, S32, 2, 2, "()\n@return Returns the number of objects in the SimSet")
{
   return S32(object->size());
}

CONSOLE_METHOD(SimSet, getObject, S32, 3, 3, "(objIndex)\n@return Returns the ID of the desired object or -1 on failure")
{
   const S32 index = std::atoi(argv[2]);
   std::lock_guard<SimRecursiveLock> lock(object->mutex());
   if (index < 0 || index >= S32(object->size()))
      return -1;
   return S32(object->at(U32(index))->getId());
}

CONSOLE_METHOD(SimSet, isMember, bool, 3, 3, "(object)\n@return Returns true if specified object is a member of the set")
{
   SimObject* member = Sim::findObject(argv[2]);
   if (!member)
   {
      Con::print("SimSet::isMember: %s is not an object.", argv[2]);
      return false;
   }
   return object->isMember(member);
}

CONSOLE_METHOD(SimSet, findObjectByInternalName, S32, 3, 4,
               "(string name, [bool searchChildren]) Returns the object with given internal name\n"
               "@return The object ID")
{
   const char* name = StringTable->insert(argv[2]);
   const bool searchChildren = argc > 3 && Str::toBool(argv[3]);
   SimObject* found = object->findObjectByInternalName(name, searchChildren);
   return found ? S32(found->getId()) : 0;
}

CONSOLE_METHOD(SimSet, bringToFront, void, 3, 3, "(object) Brings object to front of set.")
{
   SimObject* member = Sim::findObject(argv[2]);
   if (member && !object->empty())
      object->reorderObject(member, object->first());
}

CONSOLE_METHOD(SimSet, pushToBack, void, 3, 3, "(object) Sends item to back of set.")
{
   if (SimObject* member = Sim::findObject(argv[2]))
      object->reorderObject(member, nullptr);
}
