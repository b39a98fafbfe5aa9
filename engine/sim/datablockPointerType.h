#pragma once
// The console types of fields that name a datablock (a button's sounds, a sound's description, a
// scene's configuration). A datablock can be deleted by a script at any time while other objects
// still name it, so such a field holds it weakly: once the datablock is gone the field reads as
// none, and whoever plays or reads through it finds nothing instead of freed memory.
//
// In a header the field's owner declares `DatablockPtr<AudioProfile> mSound;`; one .cpp file
// implements the type with IMPLEMENT_DATABLOCK_POINTER_TYPE(TypeAudioProfilePtr, AudioProfile).
// The field is set by name, id text or path, and shows the id.

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "sim/simObject.h"

template <class T>
using DatablockPtr = WatchedObjectPtr<T>;

namespace DatablockPointerType
{
/// Stores the datablock argv[0] names in *field (none for an empty text), or refuses aloud.
template <class T>
void setFromText(DatablockPtr<T>* field, S32 argc, const char** argv, const char* className)
{
   if (argc != 1)
   {
      Con::print("Cannot set multiple args to a single pointer.");
      return;
   }
   T* found = nullptr;
   if (argv[0][0] && !Sim::findObject(argv[0], found))
      Con::print("Object '%s' is not a member of the '%s' data block class", argv[0], className);
   *field = found;
}
} // namespace DatablockPointerType

#define IMPLEMENT_DATABLOCK_POINTER_TYPE(TypeName, ClassName)                                       \
   IMPLEMENT_CONSOLE_TYPE_CUSTOM(TypeName, DatablockPtr<ClassName>, #ClassName)                     \
   bool isDatablockType() const override { return true; }                                          \
   END_CONSOLE_TYPE(TypeName)                                                                      \
   CONSOLE_TYPE_SET(TypeName)                                                                      \
   {                                                                                               \
      DatablockPointerType::setFromText(static_cast<DatablockPtr<ClassName>*>(dataPtr), argc, argv, \
                                        #ClassName);                                               \
   }                                                                                               \
   CONSOLE_TYPE_GET(TypeName)                                                                      \
   {                                                                                               \
      ClassName* object = static_cast<DatablockPtr<ClassName>*>(dataPtr)->get();                   \
      return object ? object->getIdString() : "";                                                  \
   }
