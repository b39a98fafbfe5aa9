/*
 * Keeps a linked list of class records, finds them by name or network id, and gathers each class's
 * persistent field list. Records add themselves to the list from their constructors.
 * AbstractClassRep::initialize then walks it to attach namespaces, run the field declaration
 * routines and build the id tables. During that walk the ConsoleObject add and group functions
 * append to one shared declaration list, which is copied into the record being processed. Look-ups
 * by name work as soon as a record is registered, while look-ups by id find nothing until
 * initialize has filled the tables.
 */
#include "console/consoleObject.h"

#include "console/classChecksum.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/bitStream.h"
#include "core/stringTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

// Constant initialisation sets this before any constructor runs, so records built as static
// objects in other source files can link themselves in whatever their construction order.
AbstractClassRep* AbstractClassRep::classLinkList = nullptr;
bool AbstractClassRep::initialized = false;

U32 ClassChecksum::get(U32 classGroup)
{
   static const U32 checksums[AbstractClassRep::NetClassGroupsCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                                        0xFFFFFFFF};
   // The cast makes the comparison unsigned, and a group outside the table yields 0 instead of
   // reading past it.
   return classGroup < U32(AbstractClassRep::NetClassGroupsCount) ? checksums[classGroup] : 0;
}

namespace
{
/// Class-id tables per (class group, class type).
struct ClassIdTable
{
   // The position in this vector is the class id, so the order must not change once ids have been
   // handed out.
   std::vector<AbstractClassRep*> classes;
   U32 bitSize = 0;
};
ClassIdTable gClassIdTables[AbstractClassRep::NetClassGroupsCount][AbstractClassRep::NetClassTypesCount];

/// The list that the running field declaration routine appends to.
AbstractClassRep::FieldList gDeclarationList;

/// Sort order of class ids and of the class enumeration: class type, then byte-exact name.
bool classOrder(const AbstractClassRep* a, const AbstractClassRep* b)
{
   // Class type -1 sorts ahead of the network types 0, 1 and 2. Within one id table the types are
   // all equal, so only the name decides there.
   if (a->getClassType() != b->getClassType())
      return a->getClassType() < b->getClassType();
   return std::strcmp(a->getClassName(), b->getClassName()) < 0;
}

/// Bits needed to send an id below count + 1: log2 of the smallest power of two >= count + 1.
U32 idBitSize(U32 count)
{
   U32 bits = 0;
   // With 3 classes the loop stops at 1 << 2 = 4, giving 2 bits. With 4 classes it has to reach 5
   // and gives 3 bits, although ids 0 to 3 would fit in 2. The width is part of the packet layout,
   // so both ends must compute it the same way.
   while ((1u << bits) < count + 1)
      bits++;
   return bits;
}

/// Class records by exact name, for `new` and the other look-ups by name: a walk of the whole
/// list compared every registered name on each object a script made. Rebuilt when records were
/// added since (they register themselves during static start-up, tests add their own later).
U32 gRegisteredClassCount = 0;

struct ClassNameIndex
{
   // The keys are views of each record's own name text, not copies, so records and their names
   // must outlive the index.
   std::unordered_map<std::string_view, AbstractClassRep*> byName;
   // Starts at a value the registration count does not have, so the first look-up builds the map.
   U32 builtForCount = ~0u;
   /// The record found last: a script making many objects names the same class over and over,
   /// and comparing one name is cheaper than hashing it.
   AbstractClassRep* lastFound = nullptr;
};

ClassNameIndex& classNameIndex()
{
   static ClassNameIndex index;
   return index;
}

const char* intern(const char* text)
{
   return text ? StringTable->insert(text) : nullptr;
}

/// "Namespace Linking" + "_begingroup" -> "Namespace_Linking_begingroup".
const char* groupMarkerName(const char* groupName, const char* suffix)
{
   // A null group name leaves just the suffix as the marker name.
   std::string name = groupName ? groupName : "";
   std::replace(name.begin(), name.end(), ' ', '_');
   name += suffix;
   return StringTable->insert(name.c_str());
}
} // namespace

// The name and parent are kept as pointers only. The parent record may not have been constructed
// yet at this point, so nothing may be read through it here.
AbstractClassRep::AbstractClassRep(const char* className, S32 classGroupMask, S32 classType, S32 eventDirection,
                                   AbstractClassRep* parent)
   : mClassGroupMask(classGroupMask), mClassType(classType), mEventDirection(eventDirection),
     mClassName(className), mParentClass(parent)
{
   // -1 means no id in that group, and it stays so for groups the class does not belong to.
   for (S32& id : mClassId)
      id = -1;
}

void AbstractClassRep::registerClassRep(AbstractClassRep* rep)
{
   // Pushes at the head, so no other record is touched. Each record may be passed only once:
   // registering the head again would link it to itself and the list walks would never end.
   rep->mNextClass = classLinkList;
   classLinkList = rep;
   gRegisteredClassCount++;
}

AbstractClassRep* AbstractClassRep::findClassRep(const char* className)
{
   if (!className)
      return nullptr;
   ClassNameIndex& index = classNameIndex();
   if (index.builtForCount != gRegisteredClassCount)
   {
      // The list holds the latest record first; emplace keeps the first of equal names, as the
      // walk of the list did.
      index.byName.clear();
      for (AbstractClassRep* rep = classLinkList; rep; rep = rep->mNextClass)
         index.byName.emplace(std::string_view(rep->mClassName), rep);
      index.builtForCount = gRegisteredClassCount;
      // A record added since may carry the same name as the remembered one and must now win, so
      // the shortcut is dropped along with the old map.
      index.lastFound = nullptr;
   }
   if (index.lastFound && std::strcmp(index.lastFound->mClassName, className) == 0)
      return index.lastFound;
   auto found = index.byName.find(std::string_view(className));
   // A failed look-up leaves the remembered record in place.
   if (found == index.byName.end())
      return nullptr;
   index.lastFound = found->second;
   return found->second;
}

bool AbstractClassRep::isSubclassOf(const AbstractClassRep* rep, const AbstractClassRep* ancestor)
{
   for (; rep; rep = rep->mParentClass)
      if (rep == ancestor)
         return true;
   return false;
}

// Compares pointers, not text, so a name that did not come from the string table is not found even
// when it reads the same. Group markers and deprecated entries can match too, so callers should
// check isRealField. When a name occurs twice the earlier entry wins, which is the inherited one
// if the class called its parent's routine first.
const AbstractClassRep::Field* AbstractClassRep::findField(const char* internedName) const
{
   for (const Field& field : mFieldList)
      if (field.fieldName == internedName)
         return &field;
   return nullptr;
}

void AbstractClassRep::linkToParentNamespace()
{
   if (mParentClass && mParentClass->mNamespace && mNamespace)
      Con::linkClassNamespaceChain(mParentClass->mNamespace, mNamespace);
}

void AbstractClassRep::initialize()
{
   // Later calls do nothing, so a record registered after the first run gets no namespace, fields
   // or ids, though it can still be found and created by name.
   if (initialized)
      return;

   for (AbstractClassRep* rep = classLinkList; rep; rep = rep->mNextClass)
   {
      rep->mNamespace = Con::findNamespace(StringTable->insert(rep->mClassName));
      rep->mNamespace->classRecord = rep;
   }

   // A derived class's namespace must link under a parent whose own namespace exists, which step 1
   // guarantees for every record.
   for (AbstractClassRep* rep = classLinkList; rep; rep = rep->mNextClass)
   {
      // The list is shared, so it is emptied for each record or the fields of the class before
      // would leak into this one.
      gDeclarationList.clear();
      rep->initializeFields();
      // Each record owns a full copy, inherited fields included. A class without its own
      // declaration routine runs the one it inherits and ends up with the same fields as its
      // parent.
      if (!gDeclarationList.empty())
         rep->mFieldList = gDeclarationList;
   }
   gDeclarationList.clear();
   gDeclarationList.shrink_to_fit();

   for (U32 group = 0; group < NetClassGroupsCount; group++)
   {
      for (U32 type = 0; type < NetClassTypesCount; type++)
      {
         ClassIdTable& table = gClassIdTables[group][type];
         table.classes.clear();
         // A mask of 1 has only bit 0 set and puts the class in group 0 alone. Mask 0 or class
         // type -1 matches no table, so such classes keep id -1.
         for (AbstractClassRep* rep = classLinkList; rep; rep = rep->mNextClass)
            if (rep->mClassType == S32(type) && (rep->mClassGroupMask & (1 << group)))
               table.classes.push_back(rep);
         // Sorting makes the ids independent of registration order, so two programs with the same
         // set of classes number them alike.
         std::sort(table.classes.begin(), table.classes.end(), classOrder);
         for (U32 i = 0; i < table.classes.size(); i++)
            table.classes[i]->mClassId[group] = S32(i);
         table.bitSize = table.classes.empty() ? 0 : idBitSize(U32(table.classes.size()));
      }
   }
   // Set last, so isInitialized still reports false while the declaration routines run.
   initialized = true;
}

U32 AbstractClassRep::getClassCount(U32 group, U32 type)
{
   if (group >= NetClassGroupsCount || type >= NetClassTypesCount)
      return 0;
   return U32(gClassIdTables[group][type].classes.size());
}

AbstractClassRep* AbstractClassRep::getClassById(U32 group, U32 type, U32 classId)
{
   if (group >= NetClassGroupsCount || type >= NetClassTypesCount)
      return nullptr;
   const ClassIdTable& table = gClassIdTables[group][type];
   return classId < table.classes.size() ? table.classes[classId] : nullptr;
}

U32 AbstractClassRep::getClassIdBitSize(U32 group, U32 type)
{
   if (group >= NetClassGroupsCount || type >= NetClassTypesCount)
      return 0;
   return gClassIdTables[group][type].bitSize;
}

void AbstractClassRep::writeClassId(BitStream* stream, U32 classId, U32 classType, U32 classGroup)
{
   // The width is not sent. The reader derives it from its own table, and a different width there
   // would misread everything that follows in the packet.
   stream->writeInt(S32(classId), S32(getClassIdBitSize(classGroup, classType)));
}

S32 AbstractClassRep::readClassId(BitStream* stream, U32 classType, U32 classGroup)
{
   const S32 id = stream->readInt(S32(getClassIdBitSize(classGroup, classType)));
   // The width can hold more values than there are classes: 3 classes take 2 bits, so a 3 can
   // arrive and is turned into -1. For an empty pair the count is 0 and every value is refused.
   if (U32(id) >= getClassCount(classGroup, classType))
      return -1;
   return id;
}

//------------------------------------------------------------------------------------------------

const char* ConsoleObject::getClassName() const
{
   AbstractClassRep* rep = getClassRep();
   return rep ? rep->getClassName() : "";
}

ConsoleObject* ConsoleObject::create(const char* className)
{
   // Needs only registration, not initialize. The object comes from new, so the caller has to see
   // to its deletion.
   AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
   return rep ? rep->create() : nullptr;
}

ConsoleObject* ConsoleObject::createById(U32 classGroup, U32 classType, U32 classId)
{
   AbstractClassRep* rep = AbstractClassRep::getClassById(classGroup, classType, classId);
   return rep ? rep->create() : nullptr;
}

AbstractClassRep::FieldList& ConsoleObject::declarationList()
{
   // Returned by reference, so a declaration routine can also alter entries that its parent's
   // routine has already appended.
   return gDeclarationList;
}

void ConsoleObject::addField(const char* fieldName, S32 typeId, U32 offset, S32 elementCount,
                             const FieldEnumTable* enumTable, const char* documentation)
{
   addProtectedField(fieldName, typeId, offset, &defaultProtectedSetFunction, &defaultProtectedGetFunction,
                     elementCount, enumTable, documentation);
}

void ConsoleObject::addField(const char* fieldName, S32 typeId, U32 offset, const char* documentation)
{
   addField(fieldName, typeId, offset, 1, nullptr, documentation);
}

void ConsoleObject::addSimpleField(const char* fieldName, S32 typeId, U32 offset, const char* documentation)
{
   addField(fieldName, typeId, offset, 1, nullptr, documentation);
}

// The other functions that add real fields end up here. A null callback is replaced by the
// default, so real fields always leave with both callbacks set, whereas group markers and
// deprecated entries keep them null.
void ConsoleObject::addProtectedField(const char* fieldName, S32 typeId, U32 offset,
                                      AbstractClassRep::SetDataNotify setFunction,
                                      AbstractClassRep::GetDataNotify getFunction, S32 elementCount,
                                      const FieldEnumTable* enumTable, const char* documentation)
{
   AbstractClassRep::Field field;
   field.fieldName = intern(fieldName);
   field.documentation = intern(documentation);
   field.type = typeId;
   field.offset = offset;
   field.elementCount = elementCount;
   field.enumTable = enumTable;
   field.setFunction = setFunction ? setFunction : &defaultProtectedSetFunction;
   field.getFunction = getFunction ? getFunction : &defaultProtectedGetFunction;
   gDeclarationList.push_back(field);
}

void ConsoleObject::addSimpleProtectedField(const char* fieldName, S32 typeId, U32 offset,
                                            AbstractClassRep::SetDataNotify setFunction,
                                            AbstractClassRep::GetDataNotify getFunction,
                                            const char* documentation)
{
   addProtectedField(fieldName, typeId, offset, setFunction, getFunction, 1, nullptr, documentation);
}

void ConsoleObject::addLocatedField(const char* fieldName, S32 typeId, AbstractClassRep::LocateData locate,
                                    AbstractClassRep::SetDataNotify setFunction, const char* documentation)
{
   // The offset of 0 is a filler that is ignored once locate is set. A null locate would make the
   // field refer to the start of the object.
   addProtectedField(fieldName, typeId, 0, setFunction, &defaultProtectedGetFunction, 1, nullptr, documentation);
   // Patches the entry just appended, so nothing may be added to the list between these two steps.
   gDeclarationList.back().locate = locate;
}

void ConsoleObject::beginFieldGroup(const char* groupName, const char* documentation)
{
   AbstractClassRep::Field field;
   // The marker name has its spaces replaced, while groupName keeps the text as given. The
   // negative type makes isRealField return false.
   field.fieldName = groupMarkerName(groupName, "_begingroup");
   field.groupName = intern(groupName);
   field.documentation = intern(documentation);
   field.type = AbstractClassRep::StartGroupFieldType;
   gDeclarationList.push_back(field);
}

void ConsoleObject::endFieldGroup(const char* groupName)
{
   AbstractClassRep::Field field;
   field.fieldName = groupMarkerName(groupName, "_endgroup");
   field.groupName = intern(groupName);
   field.type = AbstractClassRep::EndGroupFieldType;
   gDeclarationList.push_back(field);
}

void ConsoleObject::addDeprecatedField(const char* fieldName)
{
   AbstractClassRep::Field field;
   field.fieldName = intern(fieldName);
   field.type = AbstractClassRep::DeprecatedFieldType;
   // No elements and no storage: the entry only keeps the old name known to findField.
   field.elementCount = 0;
   gDeclarationList.push_back(field);
}

//------------------------------------------------------------------------------------------------

CONSOLE_FUNCTION(enumerateConsoleClasses, const char*, 1, 2, "enumerateConsoleClasses(<\"base class\">);")
{
   AbstractClassRep* base = nullptr;
   if (argc > 1)
   {
      // An unknown base class gives an empty result, not the full list.
      base = AbstractClassRep::findClassRep(argv[1]);
      if (!base)
         return "";
   }
   std::vector<AbstractClassRep*> classes;
   // Starts at 1 for the closing zero, then counts each name plus one separator. For "A" and "BC"
   // that is 1 + 2 + 3 = 6, one more than the 5 bytes written, because the first name has no tab
   // before it.
   U32 size = 1;
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
   {
      if (!base || AbstractClassRep::isSubclassOf(rep, base))
      {
         classes.push_back(rep);
         size += U32(std::strlen(rep->getClassName())) + 1;
      }
   }
   if (classes.empty())
      return "";
   // Groups the output by class type first, so the names are alphabetical only within one type.
   std::sort(classes.begin(), classes.end(), classOrder);
   char* result = Con::allocReturnBuffer(size);
   char* out = result;
   for (U32 i = 0; i < classes.size(); i++)
   {
      if (i)
         *out++ = '\t';
      U32 length = U32(std::strlen(classes[i]->getClassName()));
      std::memcpy(out, classes[i]->getClassName(), length);
      out += length;
   }
   *out = 0;
   return result;
}
