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

/// What a namespace chain answered last about one callback: objects are made and deleted by the
/// thousand, mostly of one class, and the chain changes only when a namespace does (its cache
/// sequence moves on then).
struct KnownCallback
{
   const Namespace* ns = nullptr;
   U64 sequence = 0;
   bool defined = false;
};
thread_local KnownCallback tOnAdd;
thread_local KnownCallback tOnRemove;

/// Calls the object's script callback with its id when its namespace chain defines one. Scripts
/// make many objects whose classes define neither callback; asking the namespace first spares
/// those the call's argument texts.
void callIfDefined(SimObject* object, CachedInternedName& callback, KnownCallback& known)
{
   const InternedString name = callback.get();
   Namespace* ns = object->getNamespace();
   if (ns)
   {
      const U64 sequence = Namespace::getCacheSequence();
      if (known.ns != ns || known.sequence != sequence)
         known = {ns, sequence, ns->lookup(name) != nullptr};
      if (!known.defined)
         return;
   }
   Con::executeArgs(object, 2, name, object->getIdString());
}
} // namespace

bool ScriptObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   callIfDefined(this, gOnAddName, tOnAdd);
   return true;
}

void ScriptObject::onRemove()
{
   // Called while the namespace chain is still linked, so the script class's onRemove is found.
   callIfDefined(this, gOnRemoveName, tOnRemove);
   Parent::onRemove();
}

bool ScriptGroup::onAdd()
{
   if (!Parent::onAdd())
      return false;
   callIfDefined(this, gOnAddName, tOnAdd);
   return true;
}

void ScriptGroup::onRemove()
{
   callIfDefined(this, gOnRemoveName, tOnRemove);
   Parent::onRemove();
}
