#pragma once
// ScriptObject and ScriptGroup: the plain objects and groups scripts make to hold their own data and
// behaviour. Both allow script namespaces through their `class` and `superclass` fields and call
// the script methods "onAdd" and "onRemove" on themselves.

#include "sim/simBase.h"

class ScriptObject : public SimObject
{
   typedef SimObject Parent;

public:
   ScriptObject() : SimObject(LinkClassName | LinkSuperClassName) {}
   DECLARE_CONOBJECT(ScriptObject);

   bool onAdd() override;
   void onRemove() override;
};

class ScriptGroup : public SimGroup
{
   typedef SimGroup Parent;

public:
   ScriptGroup() : SimGroup(LinkClassName | LinkSuperClassName) {}
   DECLARE_CONOBJECT(ScriptGroup);

   bool onAdd() override;
   void onRemove() override;
};
