// The console types of fields that point at an object: watched, so a deleted object never leaves
// a dangling field behind. They sit with the object model, which they name objects through.

#include "console/consoleTypes.h"
#include "console/console.h"
#include "sim/simBase.h"
#include "core/stringFunctions.h"

namespace
{
/// The text in a return buffer of size bytes (cut to fit): the field's text stays readable after
/// the object is renamed or gone.
const char* returnCopy(U32 size, const char* text)
{
   char* buffer = Con::allocReturnBuffer(size);
   Str::format(buffer, size, "%s", text);
   return buffer;
}
} // namespace

IMPLEMENT_CONSOLE_TYPE(TypeSimObjectPtr, SimObjectPtr, "SimObjectPtr")
CONSOLE_TYPE_GET(TypeSimObjectPtr)
{
   SimObject* object = static_cast<SimObjectPtr*>(dataPtr)->get();
   if (!object)
      return "";
   if (object->getName())
      return returnCopy(256, object->getName());
   char* buffer = Con::allocReturnBuffer(256);
   Str::format(buffer, 256, "%d", S32(object->getId()));
   return buffer;
}
CONSOLE_TYPE_SET(TypeSimObjectPtr)
{
   if (argc == 1)
      *static_cast<SimObjectPtr*>(dataPtr) = Sim::findObject(argv[0]);
   else
      Con::print("(TypeSimObjectPtr) Cannot set multiple args to a single S32.");
}

IMPLEMENT_CONSOLE_TYPE(TypeSimObjectName, SimObjectPtr, "SimObjectPtr")
CONSOLE_TYPE_GET(TypeSimObjectName)
{
   SimObject* object = static_cast<SimObjectPtr*>(dataPtr)->get();
   if (!object || !object->getName())
      return "";
   return returnCopy(128, object->getName());
}
CONSOLE_TYPE_SET(TypeSimObjectName)
{
   if (argc == 1)
      *static_cast<SimObjectPtr*>(dataPtr) = Sim::findObject(argv[0]);
   else
      Con::print("(TypeSimObjectName) Cannot set multiple args to a single S32.");
}
