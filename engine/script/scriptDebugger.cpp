/*
 * Keeps the attached debugger either null or equal to the registered one: a new debugger clears
 * any attachment, and only the registered one can attach.
 */
#include "script/scriptDebugger.h"

ScriptDebugger* ScriptDebugger::sRegistered = nullptr;
ScriptDebugger* ScriptDebugger::sAttached = nullptr;

ScriptDebugger::ScriptDebugger()
{
   sRegistered = this;
   sAttached = nullptr;
}

ScriptDebugger::~ScriptDebugger()
{
   if (sRegistered == this)
      sRegistered = nullptr;
   if (sAttached == this)
      sAttached = nullptr;
}

void ScriptDebugger::setAttached(bool attached)
{
   if (attached && sRegistered == this)
      sAttached = this;
   else if (sAttached == this)
      sAttached = nullptr;
}
