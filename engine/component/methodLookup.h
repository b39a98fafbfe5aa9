#pragma once
// An object's method by its interned name, for the components that forward calls to the objects
// they hold.

#include "console/consoleInternal.h"
#include "sim/simObject.h"

/// The function or command an interned name finds in object's namespace: SimObject::isMethod
/// without looking the name up in the string table. Null when there is none.
inline Namespace::Entry* findMethodOf(const SimObject* object, InternedString methodName)
{
   Namespace* const ns = object->getNamespace();
   return ns && methodName && *methodName ? ns->lookup(methodName) : nullptr;
}
