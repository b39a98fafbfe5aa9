#pragma once
// The dispatch loop's object and field selection: the registers that the out-of-line field loads
// and stores (execLoadField, execStoreField) then read; and the field reads and writes that the
// superinstructions make in place when the field site knows the field.
//
// Part of the interpreter: the dispatch loop (script/compiledEval.cpp) and the out-of-line field
// instructions (script/fieldInstructions.cpp) include it. The handlers are inlined into the loop
// so that the code position and the stack tops stay in registers.

#include "script/instructionRewrite.h"
#include "script/interpreterRegisters.h"

#include <cstring>

namespace Interp
{
/// The cache of the current field's site when the field is named in the code without an index
/// (the only fields whose dynamic entry it keeps); null otherwise.
[[gnu::always_inline]] inline CodeBlock::FieldSiteCache* plainFieldSite(Interpreter& in, ColdRegisters& r)
{
   if (!r.curFieldSite || in.curFieldIndex[0])
      return nullptr;
   const U32 siteIndex = r.block->variableSlots[r.curFieldSite - 1];
   return siteIndex ? &r.block->fieldSites[siteIndex - 1] : nullptr;
}

/// The dynamic field entry that the site found on another object of the object's class, at the
/// same place in the object's dictionary (`FieldSiteCache::entrySlot`): a walk over many objects
/// of one class, a tree of nodes say, reads each one's field without searching. The class is the
/// one whose class fields the site last asked about, and the name is not one of them, so the
/// entry is the field's. The site then remembers the entry on this object.
[[gnu::noinline]] inline DynamicFieldDictionary::Entry* entryAtRememberedSlot(CodeBlock::FieldSiteCache* site,
                                                                           const SimObject* object,
                                                                           const char* name)
{
   const DynamicFieldDictionary* const dictionary = object->getFieldDictionary();
   if (!dictionary || site->entrySlot > dictionary->entryCount() || site->field ||
       site->classRep != object->getClassRep() || !object->canModDynamicFields())
      return nullptr;
   DynamicFieldDictionary::Entry* const entry = dictionary->entryAt(site->entrySlot - 1);
   if (entry->name != name)
      return nullptr;
   site->dictionary = dictionary;
   site->entry = entry;
   site->entryRemovals = DynamicFieldDictionary::getEntryRemovals();
   return entry;
}

/// The dynamic field entry that the site found on this object before, while it still exists (an
/// entry is only remembered for a field that is not a class field, and the dictionary is the
/// object's own, so the answer stands without asking the class again), else the one at the same
/// place on another object of its class (`entryAtRememberedSlot`).
[[gnu::always_inline]] inline DynamicFieldDictionary::Entry* rememberedEntry(CodeBlock::FieldSiteCache* site,
                                                                           const SimObject* object,
                                                                           const char* name)
{
   if (site && site->entry && site->dictionary == object->getFieldDictionary() &&
       site->entryRemovals == DynamicFieldDictionary::getEntryRemovals() && object->canModDynamicFields())
      return site->entry;
   return site && site->entrySlot ? entryAtRememberedSlot(site, object, name) : nullptr;
}

/// The live object with this id: the one found by it last while no object has left since
/// (`ColdRegisters::foundById`), else the one the id dictionary holds, remembered.
[[gnu::always_inline]] inline SimObject* objectOfId(ColdRegisters& cold, SimObjectId id)
{
   const U64 removals = SimObjectIdDictionary::getRemovals();
   if (cold.foundById.object && cold.foundById.id == id && cold.foundById.removals == removals)
      return cold.foundById.object;
   SimObject* const found = Sim::findObjectByIdOnMainThread(id);
   if (found)
      cold.foundById.select(found, id);
   return found;
}

/// SelectObject: the object the top text names, by name or id; a text with a blank (a vector's
/// words) names none, so that its fields read its components.
[[gnu::always_inline]] inline void selectObjectNamed(ColdRegisters& cold, const char* text)
{
   cold.prevObject = cold.curObject;
   SimObject* found = std::strchr(text, ' ') ? nullptr : Sim::findObjectOnMainThread(text);
   cold.curObject.select(found, found ? found->getId() : 0);
   cold.holdRegisters();
}

/// The id a text variable names when its text is digits alone (see objectIdOfVariable); 0 for
/// any other variable. Out of the loop: most object variables hold their id as an integer.
[[gnu::noinline]] SimObjectId objectIdOfTextVariable(const Variable* variable);

/// The object id a variable holds, as SelectObject would read the variable's text: its integer,
/// or a text of digits alone (an object passed as an argument, `%this` among them, or read from a
/// field arrives as text), which names the object of that id; 0 for anything else, which the
/// plain words then read. Nine digits at most: a longer text is left to the text look-up.
[[gnu::always_inline]] inline SimObjectId objectIdOfVariable(const Variable* variable)
{
   if (variable->type == Variable::TypeInternalInt && variable->intValue > 0) [[likely]]
      return SimObjectId(variable->intValue);
   return objectIdOfTextVariable(variable);
}

/// The object whose id the variable holds, selected as LoadVariableText and SelectObject would
/// select it; false, selecting nothing, when the variable holds no live object's id (the plain
/// words then run).
[[gnu::always_inline]] inline bool selectObjectOfVariable(ColdRegisters& cold, const Variable* variable)
{
   const SimObjectId id = variable ? objectIdOfVariable(variable) : 0;
   if (!id)
      return false;
   SimObject* const found = objectOfId(cold, id);
   if (!found)
      return false;
   cold.prevObject = cold.curObject;
   cold.curObject.select(found, found->getId());
   cold.holdRegisters();
   return true;
}

/// The integer that a numeric load of the current field reads on the object just selected, when
/// it is known without the full load: a dynamic field holding an integer whose entry the field's
/// site remembers on that object, or an integer or bool class field (the site remembers which
/// class field the name is). False for anything else, which the field load word then reads.
[[gnu::always_inline]] inline bool selectedFieldInteger(Interpreter& in, ColdRegisters& cold, S32& value)
{
   SimObject* const object = cold.curObject.object;
   if (const DynamicFieldDictionary::Entry* const entry = rememberedEntry(plainFieldSite(in, cold), object, cold.curField))
   {
      value = entry->integer;
      return entry->holdsInteger;
   }
   const AbstractClassRep::Field* const field = staticFieldOf(cold, object);
   return field && object->readStaticFieldInteger(field, value);
}

/// SelectField: the field named at the SelectField word before siteIp (its cache is found from
/// there); the current field and its index become the previous ones, for a component write.
[[gnu::always_inline]] inline void selectField(Interpreter& in, ColdRegisters& cold, const char* name, U32 siteIp)
{
   cold.prevField = cold.curField;
   cold.holdRegisters();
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

/// LoadObjectField (`%o.f` read): the object whose id the variable holds and the field, selected
/// as the words up to the field load select them. True when the field's integer is known
/// (`selectedFieldInteger`): the loop pushes it and goes on past the load word. Otherwise ip is
/// where the words that read the field go on: the field load word, or the plain words from the
/// text load on when the variable holds no live object's id.
[[gnu::always_inline]] inline bool loadObjectFieldInteger(Interpreter& in, ColdRegisters& cold, const FusedStep& step,
                                                          U32& ip, S32& integer)
{
   if (!selectObjectOfVariable(cold, in.frames.currentVariable))
   {
      ip = step.selectIp + 2;
      return false;
   }
   selectField(in, cold, step.textConstant, step.target + 1);
   if (step.operation == LoadFieldText || !selectedFieldInteger(in, cold, integer))
   {
      ip = step.next;
      return false;
   }
   return true;
}

/// StoreNumberIntoObjectField where the whole store does not fit in one step: the value text is
/// the top text, and the words after the number run (the object and the field selected, the
/// text stored). The store is told which integer the text is, so it need not read the text
/// back. `%o.f = %o.f + 1;`: when the local names the object whose field was just read, and the
/// field is that one, the object is not looked up again: the registers are left as the skipped
/// words would leave them, and the answer is true; the loop then runs the store word itself.
[[gnu::always_inline]] inline bool prepareIntegerFieldStore(Interpreter& in, ColdRegisters& cold, const FusedStep& step,
                                                            F64 value, const VariableRegisters& variables)
{
   S32 whole;
   if (!isPlainInteger(value, whole))
      return false;
   // The store word is the shape's last.
   cold.integerStoreIp = step.next - 1;
   cold.integerStoreValue = whole;
   Variable* const holder = definedLocalAt(step.selectIp, variables);
   const SimObjectId id = cold.curObject.id;
   if (!holder || !id || objectIdOfVariable(holder) != id || cold.curField != step.textConstant ||
       in.curFieldIndex[0])
      return false;
   SimObject* const object = cold.curObject.live(cold.pending);
   if (!object)
      return false;
   in.frames.currentVariable = holder;
   cold.forgetRegisters();
   cold.curObject.select(object, id);
   cold.prevField = cold.curField;
   cold.holdRegisters();
   // The SelectField word's position + 1.
   cold.curFieldSite = step.target + 1;
   in.prevFieldIndex[0] = 0;
   return true;
}

/// StoreNumberIntoObjectField (`%o.f = <number>;`) where the words would store a plain integer
/// into a dynamic field that the field's site remembers on the object whose id the variable (a
/// defined local or a global found before) holds: the field takes the integer, and the registers
/// and the top text (the number's "%d", unless the record says no word reads it) are left as the
/// words leave them. False, having changed
/// nothing, for any other case, which the plain words then run.
[[gnu::always_inline]] inline bool storeNumberIntoObjectField(Interpreter& in, ColdRegisters& cold, const FusedStep& step,
                                                              F64 value, const VariableRegisters& variables)
{
   S32 whole;
   if (!isPlainInteger(value, whole))
      return false;
   Variable* const holder = knownVariableAt(step.selectIp, variables);
   const SimObjectId id = holder ? objectIdOfVariable(holder) : 0;
   if (!id)
      return false;
   SimObject* const object = objectOfId(cold, id);
   if (!object)
      return false;
   const U32 siteIndex = cold.block->variableSlots[step.target];
   DynamicFieldDictionary::Entry* const entry =
      rememberedEntry(siteIndex ? &cold.block->fieldSites[siteIndex - 1] : nullptr, object, step.textConstant);
   if (!entry)
      return false;
   // SelectVariable, LoadVariableText with SelectObject, SelectField.
   in.frames.currentVariable = holder;
   cold.forgetRegisters();
   cold.prevObject = cold.curObject;
   cold.curObject.select(object, id);
   selectField(in, cold, step.textConstant, step.target + 1);
   // StoreFieldText, whose value text stays the top text unless no later word reads it.
   cold.integerStoreIp = 0;
   DynamicFieldDictionary::setEntryInteger(*entry, whole);
   if (!step.textDead)
      in.strings.setInt(whole);
   return true;
}
} // namespace
