#include "sim/scriptObject.h"

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(ScriptObject);
IMPLEMENT_CONOBJECT(ScriptGroup);

namespace
{
CachedInternedName gOnAddName("onAdd");
CachedInternedName gOnRemoveName("onRemove");

/// Calls the object's script callback with its id when its namespace chain defines one. Scripts
/// make many objects whose classes define neither callback; asking the namespace first spares
/// those the call's argument texts.
void callIfDefined(SimObject* object, CachedInternedName& callback)
{
   const InternedString name = callback.get();
   Namespace* ns = object->getNamespace();
   if (ns && !ns->lookup(name))
      return;
   Con::executeArgs(object, 2, name, object->getIdString());
}
} // namespace

bool ScriptObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   callIfDefined(this, gOnAddName);
   return true;
}

void ScriptObject::onRemove()
{
   // Called while the namespace chain is still linked, so the script class's onRemove is found.
   callIfDefined(this, gOnRemoveName);
   Parent::onRemove();
}

bool ScriptGroup::onAdd()
{
   if (!Parent::onAdd())
      return false;
   callIfDefined(this, gOnAddName);
   return true;
}

void ScriptGroup::onRemove()
{
   callIfDefined(this, gOnRemoveName);
   Parent::onRemove();
}
