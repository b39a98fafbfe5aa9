#pragma once
// SimObject: the base of every script-visible object. It carries the object's id, name and group,
// its flags, the list of those who must hear of its deletion, the namespace chain through which script
// methods are found, the class's persistent fields and the per-object dynamic fields scripts add.
//
// Life of an object: constructed (id 0) -> registerObject (id given, filed by id and name, onAdd)
// -> named, grouped, watched -> unregisterObject (onRemove, out of its group, watchers told, events
// cancelled) -> destroyed. deleteObject removes the object at once (every step up to the events)
// and retires it; its destructor and its memory wait until no native frame that may have raised
// the script callback that deleted it still runs (Sim::ReclamationScope). Native code that goes
// on after a callback therefore finds a removed object, never freed memory.

#include "console/consoleObject.h"
#include "platform/types.h"

#include <cstddef>
#include <vector>

class Namespace;
class SimGroup;
class SimObject;
class Stream;

typedef U32 SimObjectId;

/// Per-object dynamic fields: (interned name, owned value) entries, visited as if filed in 19
/// buckets by name (bucket by bucket, the newest entry of a bucket first).
///
/// An object pays for what it holds: the entries sit in one array that grows with them, each
/// 32 bytes with a short value (13 characters, so any integer) inside the entry. Up to FlatLimit
/// entries are found by a walk of the array, as a few fields are the common case; past that the
/// entries are chained in 19 buckets by index. Growing the array, and removing an entry, move
/// entries: both count as removals (getEntryRemovals), so a remembered entry is asked for again.
class DynamicFieldDictionary
{
public:
   enum
   {
      HashTableSize = 19,
      FlatLimit = 8, ///< entries kept without bucket chains
   };

   struct Entry
   {
      enum : U8
      {
         TextOnHeap = 1, ///< storage holds a heap buffer (pointer, then U32 capacity)
         TextStale = 2,  ///< the integer has not been formatted into text yet
      };
      /// Characters of a value kept inside the entry, its end included.
      static constexpr U32 InlineCapacity = 14;

      const char* name; ///< interned
      S32 integer;      ///< the value, while holdsInteger
      U32 next;         ///< in a bucket chain: index + 1 of the next entry, 0 at the end
      char storage[InlineCapacity];
      U8 state;
      bool holdsInteger; ///< stored as an integer: reads as a number need no text

      /// The value as text; an integer is formatted ("%d") the first time its text is asked for.
      const char* value();
      /// The buffer the text lives in and its size (at least 12: any integer's text fits).
      char* text();
      U32 capacity() const;
   };

   DynamicFieldDictionary() = default;
   ~DynamicFieldDictionary();
   DynamicFieldDictionary(const DynamicFieldDictionary&) = delete;
   DynamicFieldDictionary& operator=(const DynamicFieldDictionary&) = delete;

   /// The value of the interned name, or null.
   const char* getFieldValue(const char* internedName) const;
   /// A non-empty value replaces or inserts; an empty one removes the entry.
   void setFieldValue(const char* internedName, const char* value);
   /// The same for a value whose length is known.
   void setFieldValue(const char* internedName, const char* value, U32 length);
   /// Stores an integer (replaces or inserts); its text is made only when asked for.
   void setFieldInteger(const char* internedName, S32 value);
   /// The entry of the interned name, or null.
   Entry* findEntry(const char* internedName) const;
   /// Copies every entry of other (one change counted for the whole merge).
   void assignFrom(const DynamicFieldDictionary& other);
   /// Stores an integer into an entry of this dictionary, as setFieldInteger does.
   static void setEntryInteger(Entry& entry, S32 value);
   /// How many entries of any dictionary have been deleted or moved so far (a dictionary's end
   /// deletes its entries): an entry found while the count stays the same still exists there.
   static U64 getEntryRemovals() { return smEntryRemovals; }

   U32 getChangeCount() const { return mChangeCount; }
   U32 getFieldCount() const { return mCount; }

   // For the iterator: the entries in array order, and the bucket chains once there are any.
   static U32 bucketOf(const char* internedName);
   U32 entryCount() const { return mCount; }
   Entry* entryAt(U32 index) const { return &mEntries[index]; }
   bool isChained() const { return mHeads != nullptr; }
   /// Index + 1 of the newest entry of a bucket, 0 for none (only while chained).
   U32 chainHead(U32 bucket) const { return mHeads[bucket]; }

private:
   /// A new, empty entry for a name that has none.
   Entry* addEntry(const char* internedName);
   void removeEntry(U32 index);
   void chainAll();

   Entry* mEntries = nullptr;
   U32 mCount = 0;
   U32 mCapacity = 0;
   U32* mHeads = nullptr; ///< HashTableSize chain heads, made when the entries outgrow FlatLimit
   U32 mChangeCount = 0;
   /// 64 bits, so it never wraps back to a value a cache remembered.
   static inline U64 smEntryRemovals = 0;
};

/// Visits the dynamic fields bucket by bucket from bucket 0, the newest of each bucket first.
class DynamicFieldIterator
{
public:
   explicit DynamicFieldIterator(const DynamicFieldDictionary* dictionary);
   DynamicFieldDictionary::Entry* operator*() const { return mEntry; }
   DynamicFieldDictionary::Entry* operator->() const { return mEntry; }
   DynamicFieldIterator& operator++();
   explicit operator bool() const { return mEntry != nullptr; }

private:
   /// From the current place on (the bucket, and below the array position mCursor), the next
   /// entry in visiting order, or null.
   void seek();
   const DynamicFieldDictionary* mDictionary;
   S32 mBucket;
   U32 mCursor; ///< flat: array position + 1 of the current entry; chained: its index + 1
   DynamicFieldDictionary::Entry* mEntry;
};

class SimObject : public ConsoleObject
{
   typedef ConsoleObject Parent;

public:
   enum Flags : U32
   {
      Deleted = bit(0),
      Removed = bit(1),
      Added = bit(3),
      Selected = bit(4),
      Expanded = bit(5),         ///< shown expanded in object trees; shared by every tree showing it
      ModStaticFields = bit(6),  ///< static fields may be read and written from script
      ModDynamicFields = bit(7), ///< dynamic fields may be added
      EngineOwned = bit(8),      ///< one of the engine's own groups and sets, which scripts cannot delete
      RoutesMethods = bit(9),    ///< overrides routeMethodToComponents (see routesMethodsToParts)
      Retired = bit(10),         ///< removed for good: waits to be destroyed, refuses to be used again
   };
   /// Bits of the namespace-link mask.
   enum : U32
   {
      LinkClassName = bit(0),
      LinkSuperClassName = bit(1),
   };

   /// A notify-list node (nodes are pooled and never returned to the system). A watch is a pair
   /// of nodes, one in each object's list, that name each other, and every node knows the link
   /// that points at it: either side of a watch leaves both lists without a search, so a group of
   /// thousands that stops watching its members, or loses them one by one, takes linear time. A
   /// watched pointer keeps its own node (the registration addReference answers) and ends it the
   /// same way.
   struct Notify
   {
      enum Type : S32
      {
         ClearNotify = 0,  ///< this object watches the target
         DeleteNotify = 1, ///< the target is told when this object is deleted
         ObjectRef = 2,    ///< the pointer at the target address is cleared on deletion
         Invalid = 3,      ///< free
      };
      Type type;
      void* ptr;
      Notify* next;
      Notify** link;    ///< the list head or the previous node's `next` that points here
      Notify* partner;  ///< the other node of a watch (null for a reference)
   };

   explicit SimObject(U32 namespaceLinkMask = 0);
   ~SimObject() override;
   // An object is one registered identity: copies would share its id, chains and parts.
   SimObject(const SimObject&) = delete;
   SimObject& operator=(const SimObject&) = delete;

   DECLARE_CONOBJECT(SimObject);
   static void registerPersistentFields();

#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
   /// Objects of SimObject's own size (script objects, plain objects) are carved from slabs,
   /// without a heap block header each: a script that keeps a hundred thousand of them pays 48
   /// bytes an object instead of 64. Larger kinds take ordinary heap blocks. The sanitizer builds
   /// keep every object a block of its own, so that they see each one's use after deletion.
   static void* operator new(std::size_t size);
   static void operator delete(void* object, std::size_t size) noexcept;
#endif

   // Identity and registration.
   SimObjectId getId() const { return mId; }
   const char* getIdString() const;
   const char* getName() const { return seldomPart() ? seldomPart()->name : nullptr; }
   SimGroup* getGroup() const { return mGroup; }
   Namespace* getNamespace() const { return mNamespace; }
   U32 getTypeMask() const { return seldomPart() ? seldomPart()->typeMask : 0; }
   U32 getFlags() const { return mFlags; }

   bool isDeleted() const { return (mFlags & Deleted) != 0; }
   bool isRemoved() const { return (mFlags & (Deleted | Removed)) != 0; }
   /// Deleted and removed: it only waits for its destructor. Sets, groups, the event queue,
   /// registration and callbacks refuse it.
   bool isRetired() const { return (mFlags & Retired) != 0; }
   bool isProperlyAdded() const { return (mFlags & Added) != 0; }
   bool isSelected() const { return (mFlags & Selected) != 0; }
   bool isExpanded() const { return (mFlags & Expanded) != 0; }
   void setExpanded(bool expanded) { mFlags = expanded ? (mFlags | Expanded) : (mFlags & ~U32(Expanded)); }
   /// The root group and the named groups and sets start-up creates: native code keeps pointers to
   /// them, so deleting one is refused while the flag is set (shutdown clears it first).
   bool isEngineOwned() const { return (mFlags & EngineOwned) != 0; }
   void setEngineOwned(bool owned) { mFlags = owned ? (mFlags | EngineOwned) : (mFlags & ~U32(EngineOwned)); }
   void setSelected(bool selected);
   bool canModStaticFields() const { return (mFlags & ModStaticFields) != 0; }
   bool canModDynamicFields() const { return (mFlags & ModDynamicFields) != 0; }
   void setModStaticFields(bool allowed);
   void setModDynamicFields(bool allowed);

   /// How a registration ended. Refused: onAdd said no; the object is unregistered but alive and
   /// still its creator's to delete. Deleted: a script deleted it from a callback of its own
   /// onAdd; it is gone, and nobody may touch it again.
   enum class Registration
   {
      Added,
      Refused,
      Deleted,
   };
   Registration tryRegisterObject();
   /// True when added; on false see tryRegisterObject (or let Sim::registerOrDelete decide).
   bool registerObject();
   bool registerObject(SimObjectId id) { return registerObjectWithId(id); }
   bool registerObject(const char* name) { return registerObjectWithName(name); }
   bool registerObjectWithId(SimObjectId id);
   bool registerObjectWithName(const char* name);
   void unregisterObject();
   /// Removes the object at once (onRemove, name, id, group, sets, watchers, events) and destroys
   /// it once the outermost Sim::ReclamationScope ends (at once when none is open).
   void deleteObject();
   void setId(SimObjectId id);
   void assignName(const char* name);

   // Deletion notification.
   void watchForDeletion(SimObject* other);
   void stopWatchingDeletion(SimObject* other);
   void clearDeletionWatches();
   /// Nodes that searches of notify lists have looked at on this thread so far: a watch ends in
   /// steps bounded by the shorter of the two lists, whatever else either object holds.
   static U64 notifySearchSteps();
   /// Registers a pointer holder that is set to null when this object is deleted. The answer is
   /// the registration, which removeReference ends in a step, however many holders the object has
   /// (a datablock thousands of sprites hold, released in any order).
   Notify* addReference(SimObject** holder);
   /// Ends a registration while its holder still points here: once the object is deleted, the
   /// holder is null and the registration has ended with it.
   void removeReference(Notify* registration);

   // Fields.
   const char* getFieldValue(const char* fieldName, const char* arrayIndex = nullptr);
   void setFieldValue(const char* fieldName, const char* arrayIndex, const char* value);
   void setFieldValue(const char* fieldName, const char* value) { setFieldValue(fieldName, nullptr, value); }
   /// The script-visible static field of that name, or null (then the name is a dynamic field).
   const AbstractClassRep::Field* findStaticField(const char* fieldName) const
   {
      return canModStaticFields() ? getClassRep()->findField(fieldName) : nullptr;
   }
   /// The text of element arrayIndex (null: the only element) of one of the class's fields, as
   /// getFieldValue gives it; null when the field's type has no text.
   const char* readStaticField(const AbstractClassRep::Field* field, const char* arrayIndex);
   /// Writes element arrayIndex (null: the only element) of one of the class's fields (see
   /// findStaticField), named fieldName, as setFieldValue writes it, the field already found.
   void writeStaticField(const AbstractClassRep::Field* field, const char* fieldName, const char* arrayIndex,
                         const char* value);
   /// The value of a single-element integer or bool class field without a read filter, which
   /// its text would read back as exactly; false for any other field.
   bool readStaticFieldInteger(const AbstractClassRep::Field* field, S32& value) const;
   /// For a name that is no static field (see findStaticField): stores an integer into the dynamic
   /// field without formatting it. False when the object takes no dynamic fields.
   bool setDynamicFieldInteger(const char* fieldName, const char* arrayIndex, S32 value);
   /// For a name that is no static field: the dynamic field's integer when it holds one as stored
   /// by setDynamicFieldInteger; false otherwise (then its text is the value).
   bool getDynamicFieldInteger(const char* fieldName, const char* arrayIndex, S32& value) const;
   /// For a name that is no static field: the dynamic field's text ("" when unset).
   const char* getDynamicFieldValue(const char* fieldName, const char* arrayIndex);
   /// For a name that is no static field: stores the text of that length (an empty one removes
   /// the field), as setFieldValue does, without looking for a static field first.
   void setDynamicFieldValue(const char* fieldName, const char* arrayIndex, const char* value, U32 length);
   S32 getFieldTypeId(const char* fieldName) const;
   DynamicFieldDictionary* getFieldDictionary() const { return fieldDictionary(); }
   void assignDynamicFieldsFrom(SimObject* other);
   void assignFieldsFrom(SimObject* other);
   bool getCanSaveDynamicFields() const { return mCanSaveDynamicFields; }
   void setCanSaveDynamicFields(bool canSave) { mCanSaveDynamicFields = canSave; }

   const char* getInternalName() const { return seldomPart() ? seldomPart()->internalName : nullptr; }
   void setInternalName(const char* name);
   const char* getClassNamespace() const { return mSide ? mSide->className : nullptr; }
   const char* getSuperClassNamespace() const { return seldomPart() ? seldomPart()->superClassName : nullptr; }
   void setClassNamespace(const char* name);
   void setSuperClassNamespace(const char* name);
   U32 getNamespaceLinkMask() const { return mNamespaceLinkMask; }

   bool isLocked();
   bool isHidden();
   void setLocked(bool locked);

   /// Method-name completion through the namespace chain.
   const char* tabComplete(const char* prefix, S32 baseLength, bool forward);

   // Namespace chain.
   void linkNamespace();
   void unlinkNamespace();

   // Field filters of the binary stream.
   void addFieldFilter(const char* name);
   void removeFieldFilter(const char* name);
   bool isFiltered(const char* name) const;
   void clearFieldFilters();

   /// True when the object's class is the named one or derives from it (names compared without case).
   bool isMemberOfClass(const char* className) const;
   /// True when the group (by id) is this object or one of its owning groups.
   bool isChildOfGroup(SimGroup* group) const;

   // Virtual operations.
   virtual bool save(const char* fileName, bool onlySelected = false);
   virtual bool isMethod(const char* methodName);
   virtual void dumpClassHierarchy();
   /// The creation arguments of the script `new` expression; true only for an empty list.
   virtual bool processArguments(S32 argc, const char** argv);
   virtual bool onAdd();
   virtual void onRemove();
   virtual void onGroupAdd() {}
   virtual void onGroupRemove() {}
   virtual void onStaticModified(const char* fieldName, const char* value) {}
   virtual void inspectPreApply() {}
   virtual void inspectPostApply() {}
   virtual void onWatchedObjectDeleted(SimObject* object) {}
   /// Resolves a slash path below this object; plain objects answer null.
   virtual SimObject* findObject(const char* path) { return nullptr; }
   virtual bool writeField(const char* fieldName, const char* value);
   virtual void write(Stream& stream, U32 depth, U32 flags = 0);
   virtual void writeFields(Stream& stream, U32 depth);
   virtual bool writeObject(Stream* stream);
   virtual bool readObject(Stream* stream);
   virtual void buildFilterList();
   virtual void copyTo(SimObject* target);
   /// Objects built from parts (child components, behaviours) may hand a script's method call to
   /// their parts: route -2 when the parts run first (a method the object may even lack), -1
   /// when the object alone answers. methodName is interned. A class that overrides it sets
   /// RoutesMethods in its constructor.
   virtual bool routeMethodToComponents(const char* methodName, S32& route) { return false; }
   /// Whether routeMethodToComponents may answer anything but false: a method call site that
   /// kept its function skips the virtual call for every other object.
   bool routesMethodsToParts() const { return (mFlags & RoutesMethods) != 0; }
   /// Runs a method on the object's parts ahead of its own (Con::execute, and the interpreter
   /// when only a part has the method); plain objects have no parts. False when the object was
   /// deleted meanwhile.
   virtual bool routeCallToComponents(S32 argc, const char** argv) { return true; }

   /// Prints the console dump of the script method `dump`.
   void dump();
   /// The field-name text of element arrayIndex of a dynamic field (name followed by the index).
   static const char* indexedFieldName(const char* fieldName, const char* arrayIndex, bool insert)
   {
      return arrayIndex ? joinedFieldName(fieldName, arrayIndex, insert) : fieldName;
   }

   /// Writes one field line ("name = "value";" at depth levels of three blanks).
   static void writeFieldLine(Stream& stream, U32 depth, const char* fieldName, S32 elementIndex,
                              const char* value);

protected:
   /// The opening of the creation block that `write` puts out ("new Class(name) {" and the
   /// fields) and its closing "};"; a set writes its members between the two.
   void writeBlockStart(Stream& stream, U32 depth);
   void writeBlockEnd(Stream& stream, U32 depth);

   /// Registration helpers of the dictionaries.
   friend class SimGroup;
   friend class SimSet;
   friend class SimObjectIdDictionary;
   friend class SimNameDictionary;
   friend class SimGroupNameDictionary;
   friend class SimManagerNameDictionary;

   // Pointers first, then the 32-bit and smaller members, so the object carries no padding: a
   // scene holds tens of thousands of objects, and at 48 bytes a script object fills three
   // granules of a slab (see operator new). What only some objects use (dynamic fields, a name, script
   // class names, an internal name, a type mask) lives in the side record made on demand.
   SimGroup* mGroup = nullptr;
   Notify* mNotifyList = nullptr; ///< watches, watchers and watched pointers
   Namespace* mNamespace = nullptr;

private:
   /// What few objects use: the name with its links in the name dictionaries' chains, the script
   /// class names and the internal name, the type mask, the field filters of the binary stream,
   /// and the namespace names of a chain longer than the class's own namespace. Made when first
   /// needed. The name lives here because a named object links a namespace under its name, which
   /// makes this part anyway. Most objects of a scene have none.
   struct SeldomUsed
   {
      const char* name = nullptr; ///< interned
      SimObject* nextNameObject = reinterpret_cast<SimObject*>(-1);        ///< group name dictionary chain
      SimObject* nextManagerNameObject = reinterpret_cast<SimObject*>(-1); ///< global name dictionary chain
      const char* internalName = nullptr; ///< interned
      const char* superClassName = nullptr; ///< interned
      std::vector<const char*> fieldFilters;
      /// The namespace names the last link step chained (class record first), so unlinking undoes
      /// exactly the links that were made; not kept for a chain of the class and its script class
      /// alone (see mLinkedByClassName).
      const char* linkedNames[4] = {};
      U32 typeMask = 0;
   };
   /// The dynamic fields and, behind them, the seldom-used part: the fields are reached in one
   /// step as before, and an object with neither pays for no pointer of its own to either. The
   /// script class name sits here too, in room the record's allocation has anyway: scripts make
   /// many objects of a script class and nothing else seldom-used.
   struct SideRecord
   {
      DynamicFieldDictionary fields;
      SeldomUsed* seldom = nullptr;
      const char* className = nullptr; ///< interned; the script class namespace
      ~SideRecord() { delete seldom; }
   };
   SideRecord* mSide = nullptr;
   SideRecord& sideRecord();
   SeldomUsed& seldomUsed();
   SeldomUsed* seldomPart() const { return mSide ? mSide->seldom : nullptr; }
   DynamicFieldDictionary* fieldDictionary() const { return mSide ? &mSide->fields : nullptr; }
   DynamicFieldDictionary& makeFieldDictionary() { return sideRecord().fields; }
   /// Storage of the class fields kept in the part made on demand (see AbstractClassRep::LocateData).
   static void* locateInternalName(void* object, bool forWrite);
   static void* locateClassName(void* object, bool forWrite);
   static void* locateSuperClassName(void* object, bool forWrite);
   /// The namespace of the object's class, where its chain starts.
   Namespace* classNamespace();
   /// Writes down the chain's names before the script class name changes under it.
   void keepLinkedNames();
   void setClassNameInterned(const char* interned);

protected:
   SimObjectId mId = 0;
   U16 mFlags; ///< Flags
   /// Script-visible as the field "canSaveDynamicFields", which is read and written in place.
   bool mCanSaveDynamicFields = true;

private:
   U8 mNamespaceLinkMask : 2;
   /// Namespaces in the last chain linked (0: not linked; 1: the class's own alone; at most 5).
   U8 mLinkedCount : 3 = 0;
   /// The chain is the class's namespace with the script class's under it, and the script class
   /// name has not changed since: unlinking needs no kept names.
   U8 mLinkedByClassName : 1 = 0;

protected:
   /// Subclasses tag their objects for searches by kind; most objects have no type bits.
   void setTypeMask(U32 mask);

private:
   static const char* joinedFieldName(const char* fieldName, const char* arrayIndex, bool insert);
   /// Files a node at the head of the list.
   void pushNotify(Notify* node);
   void notifyDelete();
   /// Reads a field; null when the static field's type has no text (a string never set).
   const char* readField(const char* fieldName, const char* arrayIndex);

   static bool setParentGroupField(void* object, const char* data);
   static bool setSuperClassField(void* object, const char* data);
   static bool setClassField(void* object, const char* data);
};

/// A pointer to a SimObject that becomes null when the object is deleted.
template <class T>
class WatchedObjectPtr
{
public:
   WatchedObjectPtr() = default;
   WatchedObjectPtr(T* object) { assign(object); }
   WatchedObjectPtr(const WatchedObjectPtr& other) { assign(other.get()); }
   ~WatchedObjectPtr() { release(); }

   WatchedObjectPtr& operator=(T* object)
   {
      assign(object);
      return *this;
   }
   WatchedObjectPtr& operator=(const WatchedObjectPtr& other)
   {
      assign(other.get());
      return *this;
   }

   /// Moves the registration to another object (or none).
   void assign(T* object)
   {
      if (static_cast<SimObject*>(object) == mObject)
         return;
      release();
      mObject = object;
      if (mObject)
         mRegistration = mObject->addReference(&mObject);
   }
   /// Removes the registration and forgets the object.
   void release()
   {
      if (mObject)
         mObject->removeReference(mRegistration);
      mObject = nullptr;
   }

   T* get() const { return static_cast<T*>(mObject); }
   T* operator->() const { return get(); }
   T& operator*() const { return *get(); }
   operator T*() const { return get(); }
   bool isNull() const { return mObject == nullptr; }

private:
   SimObject* mObject = nullptr;
   /// Valid while mObject is set: the object's deletion clears mObject as it ends the registration.
   SimObject::Notify* mRegistration = nullptr;
};

typedef WatchedObjectPtr<SimObject> SimObjectPtr;
