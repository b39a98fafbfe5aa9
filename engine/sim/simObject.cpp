#include "sim/simObject.h"

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simBase.h"
#include "sim/simDictionary.h"
#include "console/fileNameExpansion.h"
#include "console/numberText.h"
#include "platform/platformAssert.h"
#include "platform/platformFile.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

IMPLEMENT_CONOBJECT(SimObject);

namespace
{
/// Notify nodes are recycled through a free list per thread and never returned to the system.
/// Objects live on the main thread, and every method call watches its object through one of these
/// nodes, so taking and giving one must not cost a lock; a node freed on another thread simply
/// joins that thread's list. (A plain pointer, so that watched pointers released while the
/// program shuts down still find the list.)
thread_local SimObject::Notify* gNotifyFreeList = nullptr;
thread_local U64 gNotifySearchSteps = 0;

/// Takes a node out of the list it is in.
void unlinkNotify(SimObject::Notify* node)
{
   *node->link = node->next;
   if (node->next)
      node->next->link = node->link;
}

SimObject::Notify* allocNotify(SimObject::Notify::Type type, void* ptr)
{
   SimObject::Notify* node = gNotifyFreeList;
   if (node)
      gNotifyFreeList = node->next;
   else
      node = new SimObject::Notify;
   node->type = type;
   node->ptr = ptr;
   node->next = nullptr;
   node->link = nullptr;
   node->partner = nullptr;
   return node;
}

void freeNotify(SimObject::Notify* node)
{
   if (!node)
      return;
   node->type = SimObject::Notify::Invalid;
   node->ptr = nullptr;
   node->link = nullptr;
   node->partner = nullptr;
   node->next = gNotifyFreeList;
   gNotifyFreeList = node;
}

#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
/// Places for objects of SimObject's size. Objects live on the main thread, so each thread keeps
/// its own free places and slab without a lock; a place freed on another thread joins that
/// thread's list. A thread hands what it kept to the shared spare list when it ends, and a thread
/// whose own list runs empty takes that whole before it cuts a new slab.
struct ObjectPlace
{
   ObjectPlace* next;
};
constexpr std::size_t ObjectSize = sizeof(SimObject);
/// About 64 KiB a slab: a slab's own block header is spread over 1,365 objects.
constexpr std::size_t PlacesPerSlab = 65536 / ObjectSize;

thread_local ObjectPlace* gFreePlaces = nullptr;
thread_local char* gSlabCursor = nullptr;
thread_local char* gSlabEnd = nullptr;

std::mutex gSpareMutex;
ObjectPlace* gSparePlaces = nullptr;

/// At a thread's end, its free places and the rest of its slab go to the spare list.
struct PlaceHandOver
{
   bool used = false;
   ~PlaceHandOver()
   {
      while (gSlabCursor != gSlabEnd)
      {
         auto* place = reinterpret_cast<ObjectPlace*>(gSlabCursor);
         place->next = gFreePlaces;
         gFreePlaces = place;
         gSlabCursor += ObjectSize;
      }
      if (!gFreePlaces)
         return;
      ObjectPlace* last = gFreePlaces;
      while (last->next)
         last = last->next;
      std::lock_guard<std::mutex> lock(gSpareMutex);
      last->next = gSparePlaces;
      gSparePlaces = gFreePlaces;
      gFreePlaces = nullptr;
   }
};
thread_local PlaceHandOver gPlaceHandOver;

[[gnu::noinline]] void* placeFromSpareOrSlab()
{
   gPlaceHandOver.used = true; // makes the thread's hand-over run at its end
   {
      std::lock_guard<std::mutex> lock(gSpareMutex);
      gFreePlaces = gSparePlaces;
      gSparePlaces = nullptr;
   }
   if (ObjectPlace* place = gFreePlaces)
   {
      gFreePlaces = place->next;
      return place;
   }
   if (gSlabCursor == gSlabEnd)
   {
      gSlabCursor = static_cast<char*>(::operator new(PlacesPerSlab * ObjectSize));
      gSlabEnd = gSlabCursor + PlacesPerSlab * ObjectSize;
   }
   void* place = gSlabCursor;
   gSlabCursor += ObjectSize;
   return place;
}
#endif

/// Working space a field's type may write a prepared text into (a file name expanded, say): the
/// customary 2,048 bytes on the stack, more from the heap for longer values so nothing is cut.
/// Most types hand the text back untouched, so the space is neither zeroed nor allocated for them.
class WorkingSpace
{
public:
   explicit WorkingSpace(const char* value)
   {
      const size_t needed = std::strlen(value) + 1;
      if (needed > sizeof(mInline))
         mHeap.resize(needed);
   }
   char* data() { return mHeap.empty() ? mInline : mHeap.data(); }
   U32 size() const { return mHeap.empty() ? U32(sizeof(mInline)) : U32(mHeap.size()); }

private:
   char mInline[2048];
   std::string mHeap;
};
} // namespace

// Every object of a scene pays for each member: a new one goes where it leaves no padding, or
// into SeldomUsed when few objects need it.
// At 48 bytes an object fills three granules of a slab exactly, with no block header of its own.
static_assert(sizeof(SimObject) <= 48, "SimObject grew");

#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
void* SimObject::operator new(std::size_t size)
{
   if (size != ObjectSize)
      return ::operator new(size);
   if (ObjectPlace* place = gFreePlaces) [[likely]]
   {
      gFreePlaces = place->next;
      return place;
   }
   if (gSlabCursor != gSlabEnd)
   {
      void* place = gSlabCursor;
      gSlabCursor += ObjectSize;
      return place;
   }
   return placeFromSpareOrSlab();
}

void SimObject::operator delete(void* object, std::size_t size) noexcept
{
   if (!object)
      return;
   if (size != ObjectSize)
   {
      ::operator delete(object);
      return;
   }
   auto* place = static_cast<ObjectPlace*>(object);
   // A thread's first free place makes sure its hand-over runs at its end, even on a thread that
   // only deletes objects: otherwise the places would be lost with the thread.
   if (!gFreePlaces) [[unlikely]]
      gPlaceHandOver.used = true;
   place->next = gFreePlaces;
   gFreePlaces = place;
}
#endif

SimObject::SimObject(U32 namespaceLinkMask)
   : mFlags(ModStaticFields | ModDynamicFields), mNamespaceLinkMask(U8(namespaceLinkMask & 3))
{
}

SimObject::~SimObject()
{
   // An object destroyed without unregistering (never registered, or registration failed) must
   // still clear the pointers and watchers that name it.
   if (mNotifyList)
   {
      clearDeletionWatches();
      notifyDelete();
   }
   delete mSide;
   mSide = nullptr;
}

SimObject::SideRecord& SimObject::sideRecord()
{
   if (!mSide)
      mSide = new SideRecord;
   return *mSide;
}

SimObject::SeldomUsed& SimObject::seldomUsed()
{
   SideRecord& side = sideRecord();
   if (!side.seldom)
      side.seldom = new SeldomUsed;
   return *side.seldom;
}

namespace
{
/// What a string field kept in the part made on demand reads as while the object has no such part.
const char* const gUnsetString = nullptr;
}

void* SimObject::locateInternalName(void* object, bool forWrite)
{
   SimObject* self = static_cast<SimObject*>(object);
   if (!forWrite && !self->seldomPart())
      return const_cast<const char**>(&gUnsetString);
   return &self->seldomUsed().internalName;
}

void* SimObject::locateClassName(void* object, bool forWrite)
{
   SimObject* self = static_cast<SimObject*>(object);
   if (!forWrite)
      return self->mSide ? &self->mSide->className : const_cast<const char**>(&gUnsetString);
   self->keepLinkedNames();
   return &self->sideRecord().className;
}

void* SimObject::locateSuperClassName(void* object, bool forWrite)
{
   SimObject* self = static_cast<SimObject*>(object);
   if (!forWrite && !self->seldomPart())
      return const_cast<const char**>(&gUnsetString);
   return &self->seldomUsed().superClassName;
}

void SimObject::setTypeMask(U32 mask)
{
   if (mask || seldomPart())
      seldomUsed().typeMask = mask;
}

void SimObject::registerPersistentFields()
{
   Parent::registerPersistentFields();

   beginFieldGroup("SimBase");
   addField("canSaveDynamicFields", TypeBool, Offset(mCanSaveDynamicFields, SimObject));
   addLocatedField("internalName", TypeString, &locateInternalName);
   addProtectedField("parentGroup", TypeSimObjectPtr, Offset(mGroup, SimObject), &setParentGroupField,
                     &defaultProtectedGetFunction, 1, nullptr, "Group hierarchy parent of the object.");
   endFieldGroup("SimBase");

   beginFieldGroup("Namespace Linking");
   addLocatedField("superclass", TypeString, &locateSuperClassName, &setSuperClassField,
                   "Script SuperClass of object.");
   addLocatedField("class", TypeString, &locateClassName, &setClassField, "Script Class of object.");
   endFieldGroup("Namespace Linking");
}

bool SimObject::setParentGroupField(void* object, const char* data)
{
   SimGroup* group;
   if (Sim::findObject(data, group))
      group->addObject(static_cast<SimObject*>(object));
   return false;
}

bool SimObject::setSuperClassField(void* object, const char* data)
{
   static_cast<SimObject*>(object)->setSuperClassNamespace(data);
   return false;
}

bool SimObject::setClassField(void* object, const char* data)
{
   static_cast<SimObject*>(object)->setClassNamespace(data);
   return false;
}

//------------------------------------------------------------------------------------------------
// Identity and registration

const char* SimObject::getIdString() const
{
   // Every script callback on an object passes this text: format it without the printf machinery.
   thread_local char buffer[16];
   formatS32(buffer, S32(mId));
   return buffer;
}

void SimObject::setSelected(bool selected)
{
   if (selected)
      mFlags |= Selected;
   else
      mFlags &= ~U32(Selected);
}

void SimObject::setModStaticFields(bool allowed)
{
   if (allowed)
      mFlags |= ModStaticFields;
   else
      mFlags &= ~U32(ModStaticFields);
}

void SimObject::setModDynamicFields(bool allowed)
{
   if (allowed)
      mFlags |= ModDynamicFields;
   else
      mFlags &= ~U32(ModDynamicFields);
}

SimObject::Registration SimObject::tryRegisterObject()
{
   // A deleted object keeps its memory until the pass ends, and a native holder may still try to
   // file it again: it is gone for good, and nobody may touch it (it is not the caller's either).
   if (mFlags & Deleted)
      return Registration::Deleted;
   // Scripts that onAdd raises may delete this object: its memory stays until the caller is done.
   const Sim::ReclamationScope reclamation;
   mFlags &= ~U32(Deleted | Removed);
   if (mId == 0)
      mId = Sim::getNextObjectId();
   Sim::insertObject(this);
   Sim::insertObjectName(this);
   // onAdd raises script callbacks, and a script may delete the object there. Then it has failed
   // to register, and it is gone: nothing here or in the caller may touch it again.
   const CheckedObjectPtr self(this);
   const bool added = onAdd();
   if (!self)
      return Registration::Deleted;
   if (!added)
   {
      unregisterObject();
      return Registration::Refused;
   }
   return Registration::Added;
}

bool SimObject::registerObject()
{
   return tryRegisterObject() == Registration::Added;
}

bool Sim::registerOrDelete(SimObject* object)
{
   switch (object->tryRegisterObject())
   {
   case SimObject::Registration::Added:
      return true;
   case SimObject::Registration::Refused:
      delete object;
      return false;
   case SimObject::Registration::Deleted:
      break;
   }
   return false;
}

bool SimObject::registerObjectWithId(SimObjectId id)
{
   setId(id);
   return registerObject();
}

bool SimObject::registerObjectWithName(const char* name)
{
   assignName(name);
   return registerObject();
}

void SimObject::unregisterObject()
{
   // An engine object can still go as a member of a group that a script deletes; the engine then
   // forgets it rather than keep a pointer to freed memory.
   if (mFlags & EngineOwned)
      Sim::forgetEngineObject(this);
   mFlags |= Removed;
   onRemove();
   clearDeletionWatches();
   if (mGroup)
      mGroup->removeObject(this);
   notifyDelete();
   Sim::removeObjectName(this);
   Sim::removeObject(this);
   Sim::cancelPendingEvents(this);
}

void SimObject::deleteObject()
{
   // A second delete while the first one runs (from an onRemove callback, say) would destroy the
   // object twice.
   if (mFlags & Deleted)
      return;
   if (mFlags & EngineOwned)
   {
      Con::error("SimObject::deleteObject - (%d) %s belongs to the engine and cannot be deleted!", S32(getId()),
                 getName() ? getName() : "");
      return;
   }
   mFlags |= Deleted;
   // Removal raises script callbacks (onRemove, watchers), which may delete this object's group,
   // its members or partners, whose own removal is under way further up: nothing is freed until
   // the outermost removal is done, and then only when no other native frame is left in it.
   const Sim::ReclamationScope reclamation;
   unregisterObject();
   mFlags |= Retired;
   Sim::ReclamationScope::retire(this);
}

namespace
{
/// This thread's retired objects, oldest first. The list keeps its capacity between passes, up to
/// a bound, so a steady rate of deletions allocates nothing.
thread_local std::vector<SimObject*> tRetired;
constexpr size_t RetiredCapacityKept = 4096;
} // namespace

U32 Sim::ReclamationScope::pendingCount()
{
   return U32(tRetired.size());
}

void Sim::ReclamationScope::retire(SimObject* object)
{
   tRetired.push_back(object);
   smPending = true;
   if (smDepth == 0)
      reclaim();
}

void Sim::ReclamationScope::reclaim()
{
   // Destructors may delete more objects: they join the list (the scope held open here keeps them
   // from starting a drain of their own) and are destroyed in this same walk.
   ++smDepth;
   for (size_t i = 0; i < tRetired.size(); ++i)
   {
      SimObject* object = tRetired[i];
      delete object;
   }
   tRetired.clear();
   if (tRetired.capacity() > RetiredCapacityKept)
      tRetired.shrink_to_fit();
   smPending = false;
   --smDepth;
}

void SimObject::setId(SimObjectId id)
{
   if (isProperlyAdded())
   {
      Sim::removeObject(this);
      mId = id ? id : Sim::getNextObjectId();
      Sim::insertObject(this);
   }
   else
      mId = id;
}

void SimObject::assignName(const char* name)
{
   if (name && *name && Str::compareNoCase(name, getClassName()) == 0)
      Con::error("SimObject::assignName - Assigning name '%s' to instance of object with type '%s'. This can "
                 "cause namespace linking issues.",
                 getClassName(), name);

   const char* newName = (name && *name) ? StringTable->insert(name) : nullptr;
   if (mGroup)
      mGroup->mNameDictionary->remove(this);
   if (isProperlyAdded())
      Sim::removeObjectName(this);
   if (newName)
      seldomUsed().name = newName;
   else if (seldomPart())
      seldomPart()->name = nullptr;
   if (mGroup)
      mGroup->mNameDictionary->insert(this);
   if (isProperlyAdded())
      Sim::insertObjectName(this);
}

//------------------------------------------------------------------------------------------------
// Deletion notification

void SimObject::pushNotify(Notify* node)
{
   node->next = mNotifyList;
   if (mNotifyList)
      mNotifyList->link = &node->next;
   node->link = &mNotifyList;
   mNotifyList = node;
}

U64 SimObject::notifySearchSteps()
{
   return gNotifySearchSteps;
}

void SimObject::watchForDeletion(SimObject* other)
{
   if (!other)
      return;
   Notify* toOther = allocNotify(Notify::DeleteNotify, this);
   Notify* back = allocNotify(Notify::ClearNotify, other);
   toOther->partner = back;
   back->partner = toOther;
   other->pushNotify(toOther);
   pushNotify(back);
}

void SimObject::stopWatchingDeletion(SimObject* other)
{
   if (!other)
      return;
   // Either node of the watch leads to the other, so both lists are searched a step at a time
   // each: the search ends within the shorter list. A group's list holds a node for each of its
   // members and often their references to it too; a member's list is short.
   Notify* mine = mNotifyList;
   Notify* theirs = other->mNotifyList;
   Notify* found = nullptr;
   while (mine && theirs)
   {
      gNotifySearchSteps += 2;
      if (mine->type == Notify::ClearNotify && mine->ptr == other)
      {
         found = mine;
         break;
      }
      if (theirs->type == Notify::DeleteNotify && theirs->ptr == this)
      {
         found = theirs;
         break;
      }
      mine = mine->next;
      theirs = theirs->next;
   }
   if (!found)
      return;
   Notify* partner = found->partner;
   unlinkNotify(found);
   unlinkNotify(partner);
   freeNotify(found);
   freeNotify(partner);
}

void SimObject::clearDeletionWatches()
{
   Notify* node = mNotifyList;
   while (node)
   {
      Notify* next = node->next;
      if (node->type == Notify::ClearNotify)
      {
         if (next == node->partner) // an object watching itself
            next = next->next;
         unlinkNotify(node->partner);
         freeNotify(node->partner);
         unlinkNotify(node);
         freeNotify(node);
      }
      node = next;
   }
}

SimObject::Notify* SimObject::addReference(SimObject** holder)
{
   Notify* node = allocNotify(Notify::ObjectRef, holder);
   pushNotify(node);
   return node;
}

void SimObject::removeReference(Notify* registration)
{
   AssertFatal(registration && registration->type == Notify::ObjectRef && registration->link,
               "SimObject::removeReference - not a registration in force");
   unlinkNotify(registration);
   freeNotify(registration);
}

void SimObject::notifyDelete()
{
   while (Notify* node = mNotifyList)
   {
      unlinkNotify(node);
      if (node->partner)
      {
         // Either side of a watch: its other node leaves the other object's list with it.
         unlinkNotify(node->partner);
         freeNotify(node->partner);
      }
      if (node->type == Notify::DeleteNotify)
      {
         SimObject* watcher = static_cast<SimObject*>(node->ptr);
         freeNotify(node);
         watcher->onWatchedObjectDeleted(this);
         continue;
      }
      if (node->type == Notify::ObjectRef)
         *static_cast<SimObject**>(node->ptr) = nullptr;
      freeNotify(node);
   }
}

//------------------------------------------------------------------------------------------------
// Fields

const char* SimObject::joinedFieldName(const char* fieldName, const char* arrayIndex, bool insert)
{
   // Sized to its contents: a long index is neither cut nor allowed to overflow anything.
   std::string name(fieldName);
   name += arrayIndex;
   return insert ? StringTable->insert(name.c_str()) : StringTable->lookup(name.c_str());
}

const char* SimObject::readField(const char* fieldName, const char* arrayIndex)
{
   if (!fieldName)
      return nullptr;
   if (const AbstractClassRep::Field* field = findStaticField(fieldName))
      return readStaticField(field, arrayIndex);
   return getDynamicFieldValue(fieldName, arrayIndex);
}

const char* SimObject::readStaticField(const AbstractClassRep::Field* field, const char* arrayIndex)
{
   if (!field->isRealField())
      return "";
   S32 index = arrayIndex ? std::atoi(arrayIndex) : -1;
   if (!arrayIndex)
   {
      if (field->elementCount != 1)
         return "";
      index = 0;
   }
   if (index < 0 || index >= field->elementCount)
      return "";
   const char* text = Con::getData(field->type, static_cast<char*>(field->dataIn(this)), index,
                                   field->enumTable, field->flag);
   return field->getFunction(this, text);
}

bool SimObject::readStaticFieldInteger(const AbstractClassRep::Field* field, S32& value) const
{
   if (field->elementCount != 1 || field->getFunction != &defaultProtectedGetFunction)
      return false;
   const char* data = static_cast<const char*>(field->dataIn(this));
   if (field->type == TypeS32)
      std::memcpy(&value, data, sizeof(S32));
   else if (field->type == TypeBool)
      value = *reinterpret_cast<const bool*>(data) ? 1 : 0;
   else
      return false;
   return true;
}

const char* SimObject::getDynamicFieldValue(const char* fieldName, const char* arrayIndex)
{
   if (fieldName && canModDynamicFields() && fieldDictionary())
   {
      const char* name = indexedFieldName(fieldName, arrayIndex, false);
      const char* value = name ? fieldDictionary()->getFieldValue(name) : nullptr;
      return value ? value : "";
   }
   return "";
}

const char* SimObject::getFieldValue(const char* fieldName, const char* arrayIndex)
{
   const char* value = readField(fieldName, arrayIndex);
   return value ? value : "";
}

void SimObject::writeStaticField(const AbstractClassRep::Field* field, const char* fieldName, const char* arrayIndex,
                                 const char* value)
{
   if (!value)
      value = "";
   if (!field->isRealField())
      return;
   const S32 index = arrayIndex ? std::atoi(arrayIndex) : 0;
   if (index >= 0 && index < field->elementCount)
   {
      ConsoleBaseType* type = ConsoleBaseType::getType(field->type);
      WorkingSpace prepared(value);
      const char* text = type ? type->prepareText(value, prepared.data(), prepared.size()) : value;
      std::string copy(text ? text : "");
      if (field->setFunction(this, copy.c_str()))
      {
         const char* argv[1] = {copy.c_str()};
         Con::setData(field->type, static_cast<char*>(field->dataForWrite(this)), index, 1, argv, field->enumTable,
                      field->flag);
      }
   }
   else if (field->validator)
      field->validator->validateType(this, static_cast<char*>(field->dataForWrite(this)));
   onStaticModified(fieldName, value);
}

void SimObject::setFieldValue(const char* fieldName, const char* arrayIndex, const char* value)
{
   if (!fieldName)
      return;
   if (!value)
      value = "";
   if (canModStaticFields())
   {
      if (const AbstractClassRep::Field* field = getClassRep()->findField(fieldName))
      {
         writeStaticField(field, fieldName, arrayIndex, value);
         return;
      }
   }
   if (canModDynamicFields())
   {
      // An empty value only removes: an object is given its dictionary with its first field.
      if (!fieldDictionary() && (!value || !*value))
         return;
      makeFieldDictionary();
      fieldDictionary()->setFieldValue(indexedFieldName(fieldName, arrayIndex, true), value);
   }
}

void SimObject::setDynamicFieldValue(const char* fieldName, const char* arrayIndex, const char* value, U32 length)
{
   if (!fieldName || !canModDynamicFields() || (!fieldDictionary() && (!value || length == 0)))
      return;
   makeFieldDictionary();
   fieldDictionary()->setFieldValue(indexedFieldName(fieldName, arrayIndex, true), value, length);
}

bool SimObject::setDynamicFieldInteger(const char* fieldName, const char* arrayIndex, S32 value)
{
   if (!fieldName || !canModDynamicFields())
      return false;
   makeFieldDictionary();
   fieldDictionary()->setFieldInteger(indexedFieldName(fieldName, arrayIndex, true), value);
   return true;
}

bool SimObject::getDynamicFieldInteger(const char* fieldName, const char* arrayIndex, S32& value) const
{
   if (!fieldName || !canModDynamicFields() || !fieldDictionary())
      return false;
   const char* name = indexedFieldName(fieldName, arrayIndex, false);
   const DynamicFieldDictionary::Entry* entry = name ? fieldDictionary()->findEntry(name) : nullptr;
   if (!entry || !entry->holdsInteger)
      return false;
   value = entry->integer;
   return true;
}

S32 SimObject::getFieldTypeId(const char* fieldName) const
{
   const AbstractClassRep::Field* field = getClassRep()->findField(fieldName);
   return field ? field->type : 0;
}

void SimObject::assignDynamicFieldsFrom(SimObject* other)
{
   if (!other || !other->fieldDictionary())
      return;
   // A source whose fields were all removed has nothing to give: no dictionary is made for it.
   if (!fieldDictionary() && other->fieldDictionary()->getFieldCount() == 0)
      return;
   makeFieldDictionary();
   fieldDictionary()->assignFrom(*other->fieldDictionary());
}

void SimObject::assignFieldsFrom(SimObject* other)
{
   if (!other)
      return;
   if (other->getClassRep() == getClassRep())
   {
      for (const AbstractClassRep::Field& field : getClassRep()->getFieldList())
      {
         if (!field.isRealField())
            continue;
         for (S32 i = 0; i < field.elementCount; i++)
         {
            const char* text = Con::getData(field.type, static_cast<char*>(field.dataIn(other)), i,
                                            field.enumTable, field.flag);
            text = field.getFunction(this, text);
            if (!text)
               continue;
            ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
            WorkingSpace prepared(text);
            const char* preparedText = type ? type->prepareText(text, prepared.data(), prepared.size()) : text;
            std::string copy(preparedText ? preparedText : "");
            if (field.setFunction(this, copy.c_str()))
            {
               const char* argv[1] = {copy.c_str()};
               Con::setData(field.type, static_cast<char*>(field.dataForWrite(this)), i, 1, argv, field.enumTable,
                            field.flag);
            }
         }
      }
   }
   assignDynamicFieldsFrom(other);
}

void SimObject::setInternalName(const char* name)
{
   if (name)
      seldomUsed().internalName = StringTable->insert(name);
}

namespace
{
/// The interned form of a script class name, answered from the one asked for last when the text is
/// the same: scripts make objects of one class by the thousand, each naming its class as text,
/// and interning hashes the whole text each time. (The table is made once per process; the check
/// of its address only guards against a text kept from a table since replaced.)
struct LastInternedName
{
   const _StringTable* table = nullptr;
   const char* interned = nullptr;
};
thread_local LastInternedName tLastClassName;
thread_local LastInternedName tLastSuperClassName;

const char* internedScriptClass(const char* name, LastInternedName& last)
{
   if (!name)
      name = "";
   if (last.table != StringTable || !last.interned || std::strcmp(last.interned, name) != 0)
   {
      last.interned = StringTable->insert(name);
      last.table = StringTable;
   }
   return last.interned;
}
} // namespace

void SimObject::setClassNamespace(const char* name)
{
   setClassNameInterned(internedScriptClass(name, tLastClassName));
}

void SimObject::setClassNameInterned(const char* interned)
{
   keepLinkedNames();
   sideRecord().className = interned;
}

void SimObject::setSuperClassNamespace(const char* name)
{
   seldomUsed().superClassName = internedScriptClass(name, tLastSuperClassName);
}

bool SimObject::isLocked()
{
   if (!fieldDictionary())
      return false;
   const char* value = fieldDictionary()->getFieldValue(StringTable->insert("locked"));
   return value && Str::toBool(value);
}

bool SimObject::isHidden()
{
   if (!fieldDictionary())
      return false;
   const char* value = fieldDictionary()->getFieldValue(StringTable->insert("hidden"));
   return value && Str::toBool(value);
}

void SimObject::setLocked(bool locked)
{
   setFieldValue(StringTable->insert("locked"), nullptr, locked ? "true" : "false");
}

const char* SimObject::tabComplete(const char* prefix, S32 baseLength, bool forward)
{
   return mNamespace ? mNamespace->tabComplete(prefix, baseLength, forward) : nullptr;
}

void SimObject::addFieldFilter(const char* name)
{
   const char* interned = StringTable->insert(name ? name : "");
   if (!isFiltered(interned))
      seldomUsed().fieldFilters.push_back(interned);
}

void SimObject::removeFieldFilter(const char* name)
{
   const char* interned = StringTable->insert(name ? name : "");
   if (!seldomPart())
      return;
   std::vector<const char*>& filters = seldomPart()->fieldFilters;
   for (auto it = filters.begin(); it != filters.end(); ++it)
   {
      if (*it == interned)
      {
         filters.erase(it);
         return;
      }
   }
}

void SimObject::clearFieldFilters()
{
   if (seldomPart())
      seldomPart()->fieldFilters.clear();
}

bool SimObject::isFiltered(const char* name) const
{
   if (!seldomPart())
      return false;
   for (const char* filter : seldomPart()->fieldFilters)
      if (filter == name)
         return true;
   return false;
}

bool SimObject::isMemberOfClass(const char* className) const
{
   if (!className)
      return false;
   for (AbstractClassRep* rep = getClassRep(); rep; rep = rep->getParentClass())
      if (Str::compareNoCase(rep->getClassName(), className) == 0)
         return true;
   return false;
}

bool SimObject::isChildOfGroup(SimGroup* group) const
{
   if (!group)
      return false;
   for (const SimObject* walk = this; walk; walk = walk->mGroup)
      if (walk == group)
         return true;
   return false;
}

//------------------------------------------------------------------------------------------------
// Namespace chain

Namespace* SimObject::classNamespace()
{
   // The class record's namespace carries the interned class name, so it is found by pointer
   // without interning the name again.
   Namespace* classNamespace = getClassRep()->getNameSpace();
   return classNamespace ? classNamespace : Con::findNamespace(getClassName());
}

void SimObject::keepLinkedNames()
{
   if (!mLinkedByClassName)
      return;
   const char** names = seldomUsed().linkedNames;
   names[0] = classNamespace()->name;
   names[1] = mSide->className;
   mLinkedByClassName = false;
}

void SimObject::linkNamespace()
{
   if (mLinkedCount)
      unlinkNamespace();

   Namespace* currentNamespace = classNamespace();
   mLinkedCount = 1;
   // Script class names and object names live in the side record: an object without one links
   // its class's namespace alone.
   if (!mSide)
   {
      mNamespace = currentNamespace;
      return;
   }
   const char* names[4] = {currentNamespace->name};

   // A link of a namespace under itself would make its parent chain a loop.
   auto linkUnder = [&](const char* interned) {
      if (interned == names[mLinkedCount - 1])
         return false;
      Namespace* child = Namespace::findOrCreate(interned);
      if (!child->classLinkTo(currentNamespace))
         return false;
      names[mLinkedCount++] = interned;
      currentNamespace = child;
      return true;
   };

   if (SeldomUsed* seldom = seldomPart())
   {
      const char*& superClassName = seldom->superClassName;
      if ((mNamespaceLinkMask & LinkSuperClassName) && superClassName && *superClassName)
         if (!linkUnder(superClassName))
            superClassName = StringTable->insert("");
   }
   bool linkedClassName = false;
   if (mSide)
   {
      const char*& className = mSide->className;
      if ((mNamespaceLinkMask & LinkClassName) && className && *className)
      {
         linkedClassName = linkUnder(className);
         if (!linkedClassName)
            className = StringTable->insert("");
      }
   }
   if (const char* name = getName(); name && *name)
      linkUnder(name);

   // Most objects link their class's namespace alone, or with their script class's under it;
   // the names are kept only for a longer chain, which unlinking must walk back.
   mLinkedByClassName = mLinkedCount == 2 && linkedClassName;
   if (mLinkedCount > 1 && !mLinkedByClassName)
      std::memcpy(seldomUsed().linkedNames, names, sizeof(names));
   mNamespace = currentNamespace;
}

void SimObject::unlinkNamespace()
{
   if (mLinkedByClassName)
   {
      // The chain's end is the script class's namespace, unless something set the object's
      // namespace since.
      Namespace* const scriptClass = mNamespace && mNamespace->name == mSide->className && !mNamespace->package
                                        ? mNamespace
                                        : Namespace::findOrCreate(mSide->className);
      scriptClass->unlinkClass(classNamespace());
      mLinkedByClassName = false;
   }
   else if (mLinkedCount > 1)
   {
      for (S32 i = S32(mLinkedCount) - 1; i >= 1; i--)
         Namespace::findOrCreate(seldomPart()->linkedNames[i])
            ->unlinkClass(Namespace::findOrCreate(seldomPart()->linkedNames[i - 1]));
   }
   mLinkedCount = 0;
   mNamespace = nullptr;
}

//------------------------------------------------------------------------------------------------
// Virtual operations

bool SimObject::isMethod(const char* methodName)
{
   if (!methodName || !*methodName || !mNamespace)
      return false;
   const char* name = StringTable->lookup(methodName);
   return name && mNamespace->lookup(name) != nullptr;
}

void SimObject::dumpClassHierarchy()
{
   for (AbstractClassRep* rep = getClassRep(); rep; rep = rep->getParentClass())
      Con::warn("%s ->", rep->getClassName());
}

bool SimObject::processArguments(S32 argc, const char** argv)
{
   return argc == 0;
}

bool SimObject::onAdd()
{
   mFlags |= Added;
   mNamespace = getClassRep()->getNameSpace();
   linkNamespace();
   return true;
}

void SimObject::onRemove()
{
   mFlags &= ~U32(Added);
   unlinkNamespace();
}

//------------------------------------------------------------------------------------------------
// Script methods

namespace
{
/// A script time in milliseconds: the float value truncated toward zero.
U32 delayFromText(const char* text)
{
   return U32(S32(std::atof(text)));
}

const char* interned(const char* text)
{
   return StringTable->insert(text ? text : "");
}
} // namespace

CONSOLE_METHOD(SimObject, save, bool, 3, 4, "obj.save(fileName, [selectedOnly])")
{
   char expanded[1024];
   if (!Con::expandFilename(expanded, sizeof(expanded), argv[2]))
      return false;
   const char* path = getPrefsPath(expanded);
   if (!path || !*path)
      return false;
   const bool selectedOnly = argc > 3 && Str::toBool(argv[3]);
   return object->save(path, selectedOnly);
}

CONSOLE_METHOD(SimObject, setName, void, 3, 3, "obj.setName(newName)")
{
   object->assignName(argv[2]);
}

CONSOLE_METHOD(SimObject, getName, const char*, 2, 2, "obj.getName()")
{
   return object->getName() ? object->getName() : "";
}

CONSOLE_METHOD(SimObject, getClassName, const char*, 2, 2, "obj.getClassName()")
{
   return object->getClassName();
}

CONSOLE_METHOD(SimObject, getFieldValue, const char*, 3, 3, "obj.getFieldValue(fieldName);")
{
   return object->getFieldValue(interned(argv[2]), nullptr);
}

CONSOLE_METHOD(SimObject, setFieldValue, bool, 4, 4, "obj.setFieldValue(fieldName,value);")
{
   object->setFieldValue(interned(argv[2]), nullptr, argv[3]);
   return true;
}

CONSOLE_METHOD(SimObject, getFieldType, const char*, 3, 3, "obj.getFieldType(fieldName);")
{
   const S32 typeId = object->getFieldTypeId(interned(argv[2]));
   // Unknown names answer type 0, which is a real type: only a typed static field has a kind.
   const AbstractClassRep::Field* field = object->getClassRep()->findField(interned(argv[2]));
   if (!field || !field->isRealField())
      return "";
   ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
   return type ? type->getKindName() : "";
}

CONSOLE_METHOD(SimObject, call, const char*, 2, 0, "( %args ) - Dynamically call a method on an object.")
{
   if (argc < 3)
      return "";
   // argv[2] becomes the method name and argv[3] the slot that receives the object's id.
   std::vector<const char*> args(argv + 2, argv + argc);
   args.insert(args.begin() + 1, "");
   return Con::execute(object, S32(args.size()), args.data());
}

CONSOLE_METHOD(SimObject, setInternalName, void, 3, 3, "string InternalName")
{
   object->setInternalName(argv[2]);
}

CONSOLE_METHOD(SimObject, getInternalName, const char*, 2, 2, "getInternalName returns the objects internal name")
{
   return object->getInternalName() ? object->getInternalName() : "";
}

CONSOLE_METHOD(SimObject, dumpClassHierarchy, void, 2, 2, "obj.dumpClassHierarchy()")
{
   object->dumpClassHierarchy();
}

CONSOLE_METHOD(SimObject, isMemberOfClass, bool, 3, 3,
               " isMemberOfClass(string classname) -- returns true if this object is a member of the specified class")
{
   return object->isMemberOfClass(argv[2]);
}

CONSOLE_METHOD(SimObject, getId, S32, 2, 2, "")
{
   return S32(object->getId());
}

CONSOLE_METHOD(SimObject, getGroup, S32, 2, 2, "")
{
   return object->getGroup() ? S32(object->getGroup()->getId()) : -1;
}

CONSOLE_METHOD(SimObject, delete, void, 2, 2, "")
{
   object->deleteObject();
}

CONSOLE_METHOD(SimObject, schedule, S32, 4, 0, "object.schedule(time, command, <arg1...argN>);")
{
   const U32 delay = delayFromText(argv[2]);
   // The event's arguments: the command, the id slot, then the script's arguments.
   std::vector<const char*> args;
   args.push_back(argv[3]);
   args.push_back(argv[1]);
   for (S32 i = 4; i < argc; i++)
      args.push_back(argv[i]);
   SimConsoleEvent* event = new SimConsoleEvent(S32(args.size()), args.data(), true);
   return S32(Sim::postEvent(object, event, Sim::getCurrentTime() + delay));
}

CONSOLE_METHOD(SimObject, getDynamicFieldCount, S32, 2, 2, "obj.getDynamicFieldCount()")
{
   return object->getFieldDictionary() ? S32(object->getFieldDictionary()->getFieldCount()) : 0;
}

CONSOLE_METHOD(SimObject, getDynamicField, const char*, 3, 3, "obj.getDynamicField(index)")
{
   S32 index = std::atoi(argv[2]);
   if (index >= 0)
   {
      for (DynamicFieldIterator it(object->getFieldDictionary()); it; ++it)
      {
         if (index-- == 0)
         {
            char* buffer = Con::allocReturnBuffer(256);
            std::snprintf(buffer, 256, "%s", it->name);
            return buffer;
         }
      }
   }
   Con::warn("Invalid dynamic field index passed to SimObject::getDynamicField!");
   return "";
}

namespace
{
/// The persistent fields that are real fields (no group markers, no deprecated names).
std::vector<const AbstractClassRep::Field*> realFields(SimObject* object)
{
   std::vector<const AbstractClassRep::Field*> fields;
   for (const AbstractClassRep::Field& field : object->getClassRep()->getFieldList())
      if (field.isRealField())
         fields.push_back(&field);
   return fields;
}
} // namespace

CONSOLE_METHOD(SimObject, getFieldCount, S32, 2, 2, "() - Gets the number of persistent fields on the object.")
{
   return S32(realFields(object).size());
}

CONSOLE_METHOD(SimObject, getField, const char*, 3, 3, "(int index) - Gets the name of the field at the given index.")
{
   const S32 index = std::atoi(argv[2]);
   const std::vector<const AbstractClassRep::Field*> fields = realFields(object);
   if (index < 0 || index >= S32(fields.size()))
      return "";
   return fields[size_t(index)]->fieldName;
}

CONSOLE_METHOD(SimObject, dump, void, 2, 2, "obj.dump()")
{
   object->dump();
}

CONSOLE_METHOD(SimObject, getType, S32, 2, 2, "obj.getType()")
{
   return S32(object->getTypeMask());
}

CONSOLE_METHOD(SimObject, isMethod, bool, 3, 3, "obj.isMethod(string method name)")
{
   return object->isMethod(argv[2]);
}

CONSOLE_METHOD(SimObject, isChildOfGroup, bool, 3, 3,
               " returns true, if we are in the specified simgroup - or a subgroup thereof")
{
   SimGroup* group = dynamic_cast<SimGroup*>(Sim::findObjectById(SimObjectId(std::atoi(argv[2]))));
   return group && object->isChildOfGroup(group);
}

CONSOLE_METHOD(SimObject, getClassNamespace, const char*, 2, 2, "")
{
   return object->getClassNamespace() ? object->getClassNamespace() : "";
}

CONSOLE_METHOD(SimObject, getSuperClassNamespace, const char*, 2, 2, "")
{
   return object->getSuperClassNamespace() ? object->getSuperClassNamespace() : "";
}

CONSOLE_METHOD(SimObject, setClassNamespace, void, 2, 3, "")
{
   // Without a name the class namespace is cleared.
   object->setClassNamespace(argc > 2 ? argv[2] : "");
}

CONSOLE_METHOD(SimObject, setSuperClassNamespace, void, 2, 3, "")
{
   object->setSuperClassNamespace(argc > 2 ? argv[2] : "");
}

CONSOLE_METHOD(SimObject, addFieldFilter, void, 3, 3,
               "(fieldName) Adds the given field filter to the list of table entries.")
{
   object->addFieldFilter(argv[2]);
}

CONSOLE_METHOD(SimObject, removeFieldFilter, void, 3, 3,
               "(fieldName) Removes the specified field filter from the table")
{
   object->removeFieldFilter(argv[2]);
}

