#pragma once
// The dispatch loop's object and field selection: the registers that the out-of-line field loads
// and stores (execLoadField, execStoreField) then read.
//
// Part of the interpreter in script/compiledEval.cpp, which includes it after its registers
// (`Interpreter`, `ColdRegisters`) are declared; nothing else includes it. The handlers are
// inlined into the loop so that the code position and the stack tops stay in registers.

#include <cstring>

namespace
{
/// SelectObject: the object the top text names, by name or id; a text with a blank (a vector's
/// words) names none, so that its fields read its components.
[[gnu::always_inline]] inline void selectObjectNamed(ColdRegisters& cold, const char* text)
{
   cold.prevObject = cold.curObject;
   SimObject* found = std::strchr(text, ' ') ? nullptr : Sim::findObjectOnMainThread(text);
   cold.curObject.select(found, found ? found->getId() : 0);
}

/// The object whose id the variable holds, selected as LoadVariableText and SelectObject would
/// select it; false, selecting nothing, when the variable holds no live object's id (the plain
/// words then run).
[[gnu::always_inline]] inline bool selectObjectOfVariable(ColdRegisters& cold, const Variable* variable)
{
   if (!variable || variable->type != Variable::TypeInternalInt || variable->intValue <= 0)
      return false;
   SimObject* const found = Sim::findObjectByIdOnMainThread(SimObjectId(variable->intValue));
   if (!found)
      return false;
   cold.prevObject = cold.curObject;
   cold.curObject.select(found, found->getId());
   return true;
}

/// The dynamic field entry holding an integer that the current field's site found on the object
/// just selected, for a numeric load to push without the full load; null otherwise.
[[gnu::always_inline]] inline const DynamicFieldDictionary::Entry* rememberedIntegerField(Interpreter& in,
                                                                                      ColdRegisters& cold)
{
   const DynamicFieldDictionary::Entry* const entry = rememberedEntry(plainFieldSite(in, cold), cold.curObject.object);
   return entry && entry->holdsInteger ? entry : nullptr;
}

/// SelectField: the field named at the SelectField word before siteIp (its cache is found from
/// there); the current field and its index become the previous ones, for a component write.
[[gnu::always_inline]] inline void selectField(Interpreter& in, ColdRegisters& cold, const char* name, U32 siteIp)
{
   cold.prevField = cold.curField;
   if (in.curFieldIndex[0])
      std::memcpy(in.prevFieldIndex, in.curFieldIndex, std::strlen(in.curFieldIndex) + 1);
   else
      in.prevFieldIndex[0] = 0;
   cold.curField = name;
   cold.curFieldSite = siteIp;
   in.curFieldIndex[0] = 0;
}

/// SelectFieldIndex: the top text is the current field's index (cut to the register's size).
[[gnu::always_inline]] inline void selectFieldIndex(Interpreter& in, const char* text)
{
   std::strncpy(in.curFieldIndex, text, sizeof(in.curFieldIndex) - 1);
   in.curFieldIndex[sizeof(in.curFieldIndex) - 1] = 0;
}
} // namespace
