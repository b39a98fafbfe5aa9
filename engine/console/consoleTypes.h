#pragma once
// Console types: how one native value (a number, a text, a colour, an object pointer, a list of
// numbers, a bit of a flag word) turns into the text scripts see and back.
//
// Every persistent field (ConsoleObject::addField) and every native variable bound to a script
// variable names its console type by a type id. Ids are handed out by the type objects' constructors
// during static construction, so they are not fixed numbers: each user keeps the id in a global S32
// that the constructor fills (`TypeS32`, `TypeF32`, ...).
//
// Defining a new type (the math, GUI and audio types do this):
//
//   // in the header, so users can name the id:
//   DECLARE_CONSOLE_TYPE(TypePoint2F)
//
//   // in one .cpp file:
//   IMPLEMENT_CONSOLE_TYPE(TypePoint2F, Point2F, "Point2F")
//   CONSOLE_TYPE_GET(TypePoint2F)        // const char* (void* dataPtr, const FieldEnumTable* enumTable, U32 flag)
//   {
//      const Point2F* p = static_cast<const Point2F*>(dataPtr);
//      char* buffer = Con::allocReturnBuffer(256);
//      std::snprintf(buffer, 256, "%g %g", p->x, p->y);
//      return buffer;
//   }
//   CONSOLE_TYPE_SET(TypePoint2F)        // void (void* dataPtr, S32 argc, const char** argv, const FieldEnumTable*, U32 flag)
//   {
//      ...
//   }
//
// IMPLEMENT_CONSOLE_TYPE takes the native type and uses its sizeof as the element size, so arrays of
// the type are addressed correctly on every host. IMPLEMENT_CONSOLE_TYPE_CUSTOM additionally lets the
// class override the other virtual operations (kind name, datablock flag, prepareText): it opens the
// class body, the caller adds members and closes it with END_CONSOLE_TYPE.

#include "platform/types.h"

#include <cstddef>

/// The name/value table through which a `TypeEnum` field shows and parses its value; labels compare
/// without case.
struct FieldEnumTable
{
   struct Entry
   {
      S32 value;
      const char* label;
   };
   S32 count;
   const Entry* entries;
};

class ConsoleBaseType
{
public:
   /// Takes the next id from the global counter, writes it to `typeIdOut` and joins the type list.
   ConsoleBaseType(S32 elementSize, S32* typeIdOut, const char* typeName);
   virtual ~ConsoleBaseType() = default;

   ConsoleBaseType(const ConsoleBaseType&) = delete;
   ConsoleBaseType& operator=(const ConsoleBaseType&) = delete;

   /// Stores argc texts into the element at dataPtr.
   virtual void setFromText(void* dataPtr, S32 argc, const char** argv, const FieldEnumTable* enumTable, U32 flag) = 0;
   /// The element's text, in a console return buffer (valid until the next script call returns).
   virtual const char* getAsText(void* dataPtr, const FieldEnumTable* enumTable, U32 flag) = 0;
   /// Short name of the value kind ("int", "float", "string", ...).
   virtual const char* getKindName() const = 0;
   /// True for the datablock pointer types of other subsystems.
   virtual bool isDatablockType() const { return false; }
   /// Rewrites a text before it is stored; only file names change (they are expanded).
   virtual const char* prepareText(const char* text, char* buffer, U32 bufferSize) { return text; }

   S32 getTypeId() const { return mTypeId; }
   S32 getElementSize() const { return mElementSize; }
   const char* getTypeName() const { return mTypeName; }
   const char* getInspectorEditorClass() const { return mInspectorEditorClass; }
   void setInspectorEditorClass(const char* className) { mInspectorEditorClass = className; }

   ConsoleBaseType* getNext() const { return mNext; }
   static ConsoleBaseType* getListHead();
   /// Number of types constructed so far.
   static S32 getTypeCount();

   /// Builds the table indexed by type id; called once by console start-up.
   static void initialize();
   /// The type of that id, or null for an id no type was given (or before initialize).
   static ConsoleBaseType* getType(S32 typeId);

private:
   ConsoleBaseType* mNext;
   S32 mTypeId;
   S32 mElementSize;
   const char* mTypeName;
   const char* mInspectorEditorClass = nullptr;
};

#define DECLARE_CONSOLE_TYPE(TypeName) extern S32 TypeName;

#define IMPLEMENT_CONSOLE_TYPE_CUSTOM(TypeName, NativeType, KindName)                                \
   S32 TypeName = -1;                                                                               \
   class ConsoleType_##TypeName : public ConsoleBaseType                                            \
   {                                                                                                \
   public:                                                                                          \
      ConsoleType_##TypeName() : ConsoleBaseType(S32(sizeof(NativeType)), &TypeName, #TypeName) {} \
      void setFromText(void* dataPtr, S32 argc, const char** argv, const FieldEnumTable* enumTable, \
                       U32 flag) override;                                                          \
      const char* getAsText(void* dataPtr, const FieldEnumTable* enumTable, U32 flag) override;     \
      const char* getKindName() const override { return KindName; }

#define END_CONSOLE_TYPE(TypeName) \
   }                               \
   ;                               \
   static ConsoleType_##TypeName gConsoleType_##TypeName;

#define IMPLEMENT_CONSOLE_TYPE(TypeName, NativeType, KindName)        \
   IMPLEMENT_CONSOLE_TYPE_CUSTOM(TypeName, NativeType, KindName) \
   END_CONSOLE_TYPE(TypeName)

#define CONSOLE_TYPE_GET(TypeName) \
   const char* ConsoleType_##TypeName::getAsText(void* dataPtr, const FieldEnumTable* enumTable, U32 flag)
#define CONSOLE_TYPE_SET(TypeName)                                                            \
   void ConsoleType_##TypeName::setFromText(void* dataPtr, S32 argc, const char** argv, \
                                            const FieldEnumTable* enumTable, U32 flag)

// The basic types.
DECLARE_CONSOLE_TYPE(TypeString)        // const char*, interned without case
DECLARE_CONSOLE_TYPE(TypeCaseString)    // const char*, interned with case
DECLARE_CONSOLE_TYPE(TypeFilename)      // const char*, the expanded file name
DECLARE_CONSOLE_TYPE(TypeS8)            // U8
DECLARE_CONSOLE_TYPE(TypeS32)           // S32
DECLARE_CONSOLE_TYPE(TypeS32Vector)     // Vector<S32>
DECLARE_CONSOLE_TYPE(TypeF32)           // F32
DECLARE_CONSOLE_TYPE(TypeF32Vector)     // Vector<F32>
DECLARE_CONSOLE_TYPE(TypeBool)          // bool
DECLARE_CONSOLE_TYPE(TypeBoolVector)    // Vector<bool> (one byte per truth value)
DECLARE_CONSOLE_TYPE(TypeEnum)          // S32 shown through a FieldEnumTable
DECLARE_CONSOLE_TYPE(TypeFlag)          // the bits of `flag` in a U32 word
DECLARE_CONSOLE_TYPE(TypeColorF)        // ColorF
DECLARE_CONSOLE_TYPE(TypeColorI)        // ColorI
DECLARE_CONSOLE_TYPE(TypeSimObjectPtr)  // WatchedObjectPtr<SimObject>
DECLARE_CONSOLE_TYPE(TypeSimObjectName) // WatchedObjectPtr<SimObject>
