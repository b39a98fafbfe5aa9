#pragma once
// The class registry: one record (AbstractClassRep) per class that scripts can create by name or that
// travels over the network by class id, plus each class's persistent fields.
//
// Declaring a class (in its header):
//
//   class ScriptObject : public SimObject
//   {
//      typedef SimObject Parent;         // required: the registry finds the parent record through it
//   public:
//      DECLARE_CONOBJECT(ScriptObject);
//      static void registerPersistentFields();   // optional; see below
//   };
//
// Implementing it (in exactly one .cpp file), by how the class travels:
//
//   IMPLEMENT_CONOBJECT(ScriptObject);            // never travels (group mask 0, class type -1)
//   IMPLEMENT_CO_NETOBJECT_V1(SceneObject);       // network object (group 0, class type 0)
//   IMPLEMENT_CO_DATABLOCK_V1(AudioProfile);      // datablock       (group 0, class type 1)
//   IMPLEMENT_CO_NETEVENT_V1(RemoteCommandEvent); // network event   (group 0, class type 2), either way
//   IMPLEMENT_CO_SERVEREVENT_V1(GhostAlwaysDone); // network event only a server sends
//   IMPLEMENT_CO_CLIENTEVENT_V1(FileRequest);     // network event only a client sends
//
// Persistent fields are declared in the class's static `registerPersistentFields`, which must first
// call `Parent::registerPersistentFields()` so the record's list holds the inherited fields first:
//
//   void ConsoleLogger::registerPersistentFields()
//   {
//      Parent::registerPersistentFields();
//      beginFieldGroup("Logging");
//      addField("level", TypeEnum, Offset(mLevel, ConsoleLogger), 1, &gLogLevelTable);
//      endFieldGroup("Logging");
//   }
//
// `Offset(member, Class)` gives the byte offset of a data member. Field declarations only take effect
// while AbstractClassRep::initialize runs (console start-up), after every static constructor.
//
// A class without DECLARE_CONOBJECT shares its nearest registered base class's record.

#include "platform/types.h"

#include <cstddef>
#include <vector>

// Offsets of members of polymorphic classes: GCC and Clang compute them correctly for classes
// without virtual bases, which is all the registry ever sees.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define Offset(member, ClassName) U32(offsetof(ClassName, member))

class BitStream;
class ConsoleObject;
class Namespace;
struct FieldEnumTable;

/// Checks a value after a write; no field in this program declares one.
class TypeValidator
{
public:
   virtual ~TypeValidator() = default;
   virtual void validateType(ConsoleObject* object, void* typePtr) = 0;
};

class AbstractClassRep
{
public:
   /// Called before a script write with the text about to be stored. False means the write was
   /// handled already (or is refused) and nothing is stored.
   typedef bool (*SetDataNotify)(void* object, const char* data);
   /// Filters the text of a read; the default returns its argument.
   typedef const char* (*GetDataNotify)(void* object, const char* data);
   /// Where the value of a field kept outside the object lives (in a part the object makes on
   /// demand, so that objects which never set the field do not carry it). A read of an object
   /// without that part gets storage holding the field's empty value; a write makes the part.
   typedef void* (*LocateData)(void* object, bool forWrite);

   /// Pseudo kinds in Field::type for records that are no real field.
   enum : S32
   {
      DeprecatedFieldType = -1,
      EndGroupFieldType = -2,
      StartGroupFieldType = -3,
   };

   enum ClassGroup : S32
   {
      NetClassGroupGame = 0,
      NetClassGroupsCount = 4,
   };
   enum ClassType : S32
   {
      ClassTypeNone = -1,
      NetClassTypeObject = 0,
      NetClassTypeDataBlock = 1,
      NetClassTypeEvent = 2,
      NetClassTypesCount = 3,
   };
   /// Which way an event class may travel; a reader refuses one that arrives the wrong way.
   enum EventDirection : S32
   {
      NetEventDirAny = 0,
      NetEventDirServerToClient = 1,
      NetEventDirClientToServer = 2,
   };

   struct Field
   {
      const char* fieldName = nullptr;     ///< interned
      const char* groupName = nullptr;     ///< interned; only in group-start and group-end records
      const char* documentation = nullptr; ///< interned or null
      bool groupExpanded = false;
      S32 type = 0;                        ///< a console type id or one of the pseudo kinds
      U32 offset = 0;
      S32 elementCount = 1;
      const FieldEnumTable* enumTable = nullptr;
      U32 flag = 0;
      TypeValidator* validator = nullptr;
      SetDataNotify setFunction = nullptr;
      GetDataNotify getFunction = nullptr;
      LocateData locate = nullptr; ///< null: the value lies at offset in the object

      bool isRealField() const { return type >= 0; }
      /// The storage of the field's elements in object, for reading.
      void* dataIn(void* object) const
      {
         return locate ? locate(object, false) : static_cast<char*>(object) + offset;
      }
      const void* dataIn(const void* object) const { return dataIn(const_cast<void*>(object)); }
      /// The storage of the field's elements in object, for writing.
      void* dataForWrite(void* object) const
      {
         return locate ? locate(object, true) : static_cast<char*>(object) + offset;
      }
   };
   typedef std::vector<Field> FieldList;

   AbstractClassRep(const char* className, S32 classGroupMask, S32 classType, S32 eventDirection,
                    AbstractClassRep* parent);
   virtual ~AbstractClassRep() = default;

   AbstractClassRep(const AbstractClassRep&) = delete;
   AbstractClassRep& operator=(const AbstractClassRep&) = delete;

   /// A new instance in its constructed default state, not registered.
   virtual ConsoleObject* create() const = 0;

   const char* getClassName() const { return mClassName; }
   AbstractClassRep* getNextClass() const { return mNextClass; }
   AbstractClassRep* getParentClass() const { return mParentClass; }
   Namespace* getNameSpace() const { return mNamespace; }
   S32 getClassGroupMask() const { return mClassGroupMask; }
   S32 getClassType() const { return mClassType; }
   S32 getEventDirection() const { return mEventDirection; }
   /// The class id in a class group; -1 when the class has none there.
   S32 getClassId(U32 group) const { return group < NetClassGroupsCount ? mClassId[group] : -1; }
   const FieldList& getFieldList() const { return mFieldList; }

   /// The field of that interned name, or null.
   const Field* findField(const char* internedName) const;

   static AbstractClassRep* getClassList() { return classLinkList; }
   static void registerClassRep(AbstractClassRep* rep);
   /// Byte-exact, case-sensitive name look-up.
   static AbstractClassRep* findClassRep(const char* className);
   /// True when ancestor is rep itself or on rep's parent chain.
   static bool isSubclassOf(const AbstractClassRep* rep, const AbstractClassRep* ancestor);
   /// Interns names, links namespaces, runs every field declaration routine and numbers the network
   /// classes. Runs once, from console start-up.
   static void initialize();
   static bool isInitialized() { return initialized; }

   /// Classes of one (group, type) pair, indexed by class id.
   static U32 getClassCount(U32 group, U32 type);
   static AbstractClassRep* getClassById(U32 group, U32 type, U32 classId);
   /// Bits needed for a class id of that (group, type) pair.
   static U32 getClassIdBitSize(U32 group, U32 type);
   /// A class id in a packet, in the width of that (group, type) pair.
   static void writeClassId(BitStream* stream, U32 classId, U32 classType, U32 classGroup);
   /// -1 when the value read is not a class id of that pair.
   static S32 readClassId(BitStream* stream, U32 classType, U32 classGroup);

protected:
   /// Links the class namespace under its parent's, then declares the fields.
   virtual void initializeFields() = 0;
   void linkToParentNamespace();

   S32 mClassGroupMask;
   S32 mClassType;
   S32 mEventDirection;
   S32 mClassId[NetClassGroupsCount];
   const char* mClassName;
   AbstractClassRep* mNextClass = nullptr;
   AbstractClassRep* mParentClass;
   Namespace* mNamespace = nullptr;
   FieldList mFieldList;

   static AbstractClassRep* classLinkList;
   static bool initialized;

   friend class ConsoleObject;
};

template <class T>
class ConcreteClassRep : public AbstractClassRep
{
public:
   ConcreteClassRep(const char* className, S32 classGroupMask, S32 classType, S32 eventDirection,
                    AbstractClassRep* parent)
      : AbstractClassRep(className, classGroupMask, classType, eventDirection, parent)
   {
      registerClassRep(this);
   }

   ConsoleObject* create() const override { return new T; }

protected:
   void initializeFields() override
   {
      linkToParentNamespace();
      T::registerPersistentFields();
   }
};

class ConsoleObject
{
public:
   ConsoleObject() = default;
   virtual ~ConsoleObject() = default;

   ConsoleObject(const ConsoleObject&) = delete;
   ConsoleObject& operator=(const ConsoleObject&) = delete;

   /// The record of the most derived registered class; null for ConsoleObject itself.
   virtual AbstractClassRep* getClassRep() const { return nullptr; }
   static AbstractClassRep* getTypeClassRep() { return nullptr; }
   static AbstractClassRep* getParentStaticClassRep() { return nullptr; }
   /// ConsoleObject declares no fields; classes chain to it from their own routine.
   static void registerPersistentFields() {}

   const char* getClassName() const;

   /// A new object of the named class (case-sensitive), or null without a message.
   static ConsoleObject* create(const char* className);
   /// A new object of the class at that id, or null when the group, type or id is out of range
   /// (ids arrive in network packets).
   static ConsoleObject* createById(U32 classGroup, U32 classType, U32 classId);

   // Field declaration; only valid inside a registerPersistentFields routine.
   static void addField(const char* fieldName, S32 typeId, U32 offset, S32 elementCount = 1,
                        const FieldEnumTable* enumTable = nullptr, const char* documentation = nullptr);
   static void addField(const char* fieldName, S32 typeId, U32 offset, const char* documentation);
   static void addSimpleField(const char* fieldName, S32 typeId, U32 offset, const char* documentation = nullptr);
   static void addProtectedField(const char* fieldName, S32 typeId, U32 offset,
                                 AbstractClassRep::SetDataNotify setFunction,
                                 AbstractClassRep::GetDataNotify getFunction = &defaultProtectedGetFunction,
                                 S32 elementCount = 1, const FieldEnumTable* enumTable = nullptr,
                                 const char* documentation = nullptr);
   static void addSimpleProtectedField(const char* fieldName, S32 typeId, U32 offset,
                                       AbstractClassRep::SetDataNotify setFunction,
                                       AbstractClassRep::GetDataNotify getFunction = &defaultProtectedGetFunction,
                                       const char* documentation = nullptr);
   /// A single-element field whose value lives where locate says rather than in the object.
   static void addLocatedField(const char* fieldName, S32 typeId, AbstractClassRep::LocateData locate,
                               AbstractClassRep::SetDataNotify setFunction = &defaultProtectedSetFunction,
                               const char* documentation = nullptr);
   static void beginFieldGroup(const char* groupName, const char* documentation = nullptr);
   static void endFieldGroup(const char* groupName);
   static void addDeprecatedField(const char* fieldName);

   static bool defaultProtectedSetFunction(void* object, const char* data) { return true; }
   static const char* defaultProtectedGetFunction(void* object, const char* data) { return data; }

   /// The field list that the running declaration routine fills.
   static AbstractClassRep::FieldList& declarationList();
};

#define DECLARE_CONOBJECT(className)                                                       \
   static ConcreteClassRep<className> dynClassRep;                                         \
   static AbstractClassRep* getParentStaticClassRep() { return Parent::getTypeClassRep(); } \
   static AbstractClassRep* getTypeClassRep() { return &dynClassRep; }                     \
   AbstractClassRep* getClassRep() const override { return &className::dynClassRep; }

#define IMPLEMENT_CONOBJECT_WITH_DIRECTION(className, groupMask, classType, direction)                \
   ConcreteClassRep<className> className::dynClassRep(#className, groupMask, classType, direction, \
                                                      className::getParentStaticClassRep())
#define IMPLEMENT_CONOBJECT_WITH(className, groupMask, classType) \
   IMPLEMENT_CONOBJECT_WITH_DIRECTION(className, groupMask, classType, 0)

#define IMPLEMENT_CONOBJECT(className) IMPLEMENT_CONOBJECT_WITH(className, 0, -1)
#define IMPLEMENT_CO_NETOBJECT_V1(className) IMPLEMENT_CONOBJECT_WITH(className, 1, 0)
#define IMPLEMENT_CO_DATABLOCK_V1(className) IMPLEMENT_CONOBJECT_WITH(className, 1, 1)
#define IMPLEMENT_CO_NETEVENT_V1(className) IMPLEMENT_CONOBJECT_WITH(className, 1, 2)
/// An event only a server sends to its clients.
#define IMPLEMENT_CO_SERVEREVENT_V1(className) IMPLEMENT_CONOBJECT_WITH_DIRECTION(className, 1, 2, 1)
/// An event only a client sends to its server.
#define IMPLEMENT_CO_CLIENTEVENT_V1(className) IMPLEMENT_CONOBJECT_WITH_DIRECTION(className, 1, 2, 2)
