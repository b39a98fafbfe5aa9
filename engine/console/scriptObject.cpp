#include "console/scriptObject.h"

#include "console/console.h"

IMPLEMENT_CONOBJECT(ScriptObject);
IMPLEMENT_CONOBJECT(ScriptGroup);

bool ScriptObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   Con::executeArgs(this, 2, "onAdd", getIdString());
   return true;
}

void ScriptObject::onRemove()
{
   // Called while the namespace chain is still linked, so the script class's onRemove is found.
   Con::executeArgs(this, 2, "onRemove", getIdString());
   Parent::onRemove();
}

bool ScriptGroup::onAdd()
{
   if (!Parent::onAdd())
      return false;
   Con::executeArgs(this, 2, "onAdd", getIdString());
   return true;
}

void ScriptGroup::onRemove()
{
   Con::executeArgs(this, 2, "onRemove", getIdString());
   Parent::onRemove();
}
