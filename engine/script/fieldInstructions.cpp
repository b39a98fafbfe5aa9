// The interpreter's out-of-line field instructions: loads and stores of an object's fields
// (class fields, dynamic fields, the components of a vector text), and a tagged text's tag. Each
// answers the next code position or an exit (see script/interpreterRegisters.h).

#include "script/fieldOps.h"
#include "net/netStringTable.h"
#include <cstdio>
#include <cstring>

namespace Interp
{
/// Word `index` (0-2) of a blank-separated text, copied into the component buffer; "" when missing.
const char* readComponent(Interpreter& in, const char* text, U32 index)
{
   const char* p = text;
   for (U32 i = 0; i < index; i++)
   {
      p = std::strchr(p, ' ');
      if (!p)
      {
         in.componentBuffer[0] = 0;
         return in.componentBuffer;
      }
      p++;
   }
   const char* end = std::strchr(p, ' ');
   U32 len = end ? U32(end - p) : U32(std::strlen(p));
   if (len > ComponentTextLimit)
      len = ComponentTextLimit;
   std::memcpy(in.componentBuffer, p, len);
   in.componentBuffer[len] = 0;
   return in.componentBuffer;
}

/// Replaces word `index` (0-2) of a blank-separated text by value, adding blank words where the
/// text has fewer. Answers false (and leaves out untouched) when the result would not fit.
bool writeComponent(const char* text, U32 index, const char* value, char* out)
{
   const char* p = text;
   U32 words = 0;
   // Find the start of the word to replace.
   while (words < index)
   {
      const char* blank = std::strchr(p, ' ');
      if (!blank)
         break;
      p = blank + 1;
      words++;
   }
   U32 prefixLen = U32(p - text);
   U32 missing = index - words; // blanks to add when the text has too few words
   if (missing)
      prefixLen = U32(std::strlen(text));
   const char* rest = missing ? "" : std::strchr(p, ' ');
   if (!rest)
      rest = "";
   U32 valueLen = U32(std::strlen(value));
   U32 restLen = U32(std::strlen(rest));
   U64 total = U64(prefixLen) + missing + valueLen + restLen;
   if (total >= ComponentTextLimit)
      return false;
   char* w = out;
   std::memcpy(w, text, prefixLen);
   w += prefixLen;
   for (U32 i = 0; i < missing; i++)
      *w++ = ' ';
   std::memcpy(w, value, valueLen);
   w += valueLen;
   std::memcpy(w, rest, restLen);
   w += restLen;
   *w = 0;
   return true;
}

/// Component index of a field name: x, y, z (interned names compare by pointer); -1 otherwise.
S32 componentIndex(const char* field)
{
   static const _StringTable* table = nullptr;
   static const char* names[3];
   if (table != StringTable)
   {
      table = StringTable;
      names[0] = StringTable->insert("x");
      names[1] = StringTable->insert("y");
      names[2] = StringTable->insert("z");
   }
   for (S32 i = 0; i < 3; i++)
      if (field == names[i])
         return i;
   return -1;
}

SimObjectId objectIdOfTextVariable(const Variable* variable)
{
   if (variable->type != Variable::TypeInternalString)
      return 0;
   const char* text = variable->text();
   SimObjectId id = 0;
   U32 digits = 0;
   for (; *text >= '0' && *text <= '9'; text++, digits++)
      id = id * 10 + SimObjectId(*text - '0');
   return !*text && digits <= 9 ? id : 0;
}

/// The class field that the current field names in the object's class, or null for a dynamic
/// field, answered from the field site's cache while the object is of the class it last saw.
const AbstractClassRep::Field* staticFieldOf(ColdRegisters& r, SimObject* object)
{
   const U32 siteIndex = r.curFieldSite ? r.block->variableSlots[r.curFieldSite - 1] : 0;
   if (!siteIndex)
      return object->findStaticField(r.curField);
   if (!object->canModStaticFields())
      return nullptr;
   CodeBlock::FieldSiteCache& site = r.block->fieldSites[siteIndex - 1];
   const AbstractClassRep* rep = object->getClassRep();
   if (site.classRep != rep)
   {
      site.classRep = rep;
      site.field = rep->findField(r.curField);
   }
   return site.field;
}

/// Remembers the entry of the site's dynamic field on object (after a read or a write of it).
void rememberEntry(CodeBlock::FieldSiteCache* site, const SimObject* object, const char* name)
{
   if (!site)
      return;
   const DynamicFieldDictionary* dictionary = object->getFieldDictionary();
   site->dictionary = dictionary;
   site->entry = dictionary ? dictionary->findEntry(name) : nullptr;
   site->entryRemovals = DynamicFieldDictionary::getEntryRemovals();
   if (site->entry)
      site->entrySlot = U32(site->entry - dictionary->entryAt(0)) + 1;
}

[[gnu::noinline]] U32 execLoadField(Interpreter& in, ColdRegisters& r, U32 instr, U32 ip)
{
   const char* value;
   if (r.curObject)
   {
      SimObject* object = r.curObject.live(r.pending);
      const char* index = in.curFieldIndex[0] ? in.curFieldIndex : nullptr;
      CodeBlock::FieldSiteCache* const site = object ? plainFieldSite(in, r) : nullptr;
      if (!object)
         value = "";
      else if (DynamicFieldDictionary::Entry* const entry = rememberedEntry(site, object, r.curField))
      {
         if (instr != LoadFieldText && entry->holdsInteger)
            return (instr == LoadFieldInt ? pushInt(in, S64(entry->integer)) : pushFloat(in, F64(entry->integer))) ? ip
                                                                                                           : ExitOverflow;
         value = entry->value();
      }
      else if (const AbstractClassRep::Field* field = staticFieldOf(r, object))
      {
         // An integer or bool class field read as a number is read as itself, not through the
         // text its type would make.
         S32 integer;
         if (instr != LoadFieldText && !index && object->readStaticFieldInteger(field, integer))
            return (instr == LoadFieldInt ? pushInt(in, S64(integer)) : pushFloat(in, F64(integer))) ? ip : ExitOverflow;
         value = object->readStaticField(field, index);
      }
      else if (site)
      {
         // The site's search answers the read as well: a field the object lacks (a leaf's
         // child, say) reads as "" without a second search.
         rememberEntry(site, object, r.curField);
         DynamicFieldDictionary::Entry* const entry = object->canModDynamicFields() ? site->entry : nullptr;
         if (entry && instr != LoadFieldText && entry->holdsInteger)
            return (instr == LoadFieldInt ? pushInt(in, S64(entry->integer)) : pushFloat(in, F64(entry->integer))) ? ip
                                                                                                           : ExitOverflow;
         value = entry ? entry->value() : "";
      }
      else
      {
         // A dynamic field holding an integer is read without its text.
         S32 integer;
         if (instr != LoadFieldText && object->getDynamicFieldInteger(r.curField, index, integer))
            return (instr == LoadFieldInt ? pushInt(in, S64(integer)) : pushFloat(in, F64(integer))) ? ip : ExitOverflow;
         value = object->getDynamicFieldValue(r.curField, index);
      }
      if (!value)
         value = "";
   }
   else
   {
      // A component of a vector text: %v.x is the first word of %v.
      const char* base;
      if (r.prevObject && r.prevField)
      {
         SimObject* object = r.prevObject.live(r.pending);
         base = object ? object->getFieldValue(r.prevField, in.prevFieldIndex[0] ? in.prevFieldIndex : nullptr) : "";
         if (!base)
            base = "";
      }
      else
         base = in.strings.getText();
      const S32 component = componentIndex(r.curField);
      if (component >= 0)
         value = readComponent(in, base, U32(component));
      else
      {
         in.componentBuffer[0] = 0;
         value = in.componentBuffer;
      }
   }
   if (instr == LoadFieldInt)
      return pushInt(in, S64(textToS32(value))) ? ip : ExitOverflow;
   if (instr == LoadFieldFloat)
      return pushFloat(in, textToF64(value)) ? ip : ExitOverflow;
   in.strings.setText(value);
   return ip;
}

[[gnu::noinline]] U32 execStoreField(Interpreter& in, ColdRegisters& r, U32 instr, U32 instrIp, U32 ip)
{
   const bool valueIsIntegerText = instr == StoreFieldText && r.integerStoreIp == instrIp;
   r.integerStoreIp = 0;
   if (valueIsIntegerText && r.curObject)
   {
      // The top text is the "%d" of an integer formatted by the FloatToText before: the field
      // takes the integer without reading the text back, and the text stays the top text.
      SimObject* object = r.curObject.live(r.pending);
      CodeBlock::FieldSiteCache* const site = object ? plainFieldSite(in, r) : nullptr;
      if (DynamicFieldDictionary::Entry* const entry = rememberedEntry(site, object, r.curField))
      {
         DynamicFieldDictionary::setEntryInteger(*entry, r.integerStoreValue);
         return ip;
      }
      if (object && !staticFieldOf(r, object) &&
          object->setDynamicFieldInteger(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr,
                                         r.integerStoreValue))
      {
         rememberEntry(site, object, r.curField);
         return ip;
      }
   }
   if (instr != StoreFieldText && r.curObject)
   {
      // An integer (or a float holding one) goes into a dynamic field as a number; its text is
      // made when something asks for it.
      S32 integer;
      const bool plain = instr == StoreFieldInt ? (integer = S32(in.intStack[in.intTop & ValueStackMask]), true)
                                                : isPlainInteger(in.floatStack[in.floatTop & ValueStackMask], integer);
      SimObject* object = plain ? r.curObject.live(r.pending) : nullptr;
      if (object && !staticFieldOf(r, object) &&
          object->setDynamicFieldInteger(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr, integer))
      {
         // The value's text is still the top text afterwards, as after any field store.
         in.strings.setInt(integer);
         return ip;
      }
   }
   if (instr == StoreFieldInt)
      in.strings.setInt(S32(in.intStack[in.intTop & ValueStackMask]));
   else if (instr == StoreFieldFloat)
      in.strings.setFloat(in.floatStack[in.floatTop & ValueStackMask]);
   if (r.curObject)
   {
      // A dynamic field takes the text as it stands: no class field list to search, no field code
      // that could write over the top text.
      SimObject* object = r.curObject.live(r.pending);
      if (object && !staticFieldOf(r, object))
      {
         object->setDynamicFieldValue(r.curField, in.curFieldIndex[0] ? in.curFieldIndex : nullptr,
                                      in.strings.getText(), in.strings.getTextLength());
         return ip;
      }
   }
   // Field code may format into a return buffer at the top of the string stack: step past the
   // value first so that it stays intact while the field is written.
   const U32 valueLength = in.strings.getTextLength();
   in.strings.advanceChar(0);
   const char* value = in.strings.getText() - valueLength - 1;
   if (r.curObject)
   {
      if (SimObject* object = r.curObject.live(r.pending))
      {
         // The site knows the class field already (a creation block's `class = ...`, say).
         const char* const index = in.curFieldIndex[0] ? in.curFieldIndex : nullptr;
         if (const AbstractClassRep::Field* field = r.curField ? staticFieldOf(r, object) : nullptr)
            object->writeStaticField(field, r.curField, index, value);
         else
            object->setFieldValue(r.curField, index, value);
      }
   }
   else
   {
      // Writes one component of a vector text held by a field or a variable.
      const bool toField = r.prevObject && r.prevField;
      const char* base = "";
      if (toField)
      {
         SimObject* object = r.prevObject.live(r.pending);
         base = object ? object->getFieldValue(r.prevField, in.prevFieldIndex[0] ? in.prevFieldIndex : nullptr) : "";
         if (!base)
            base = "";
      }
      else
         base = in.frames.getStringVariable();
      const S32 component = componentIndex(r.curField);
      if (component >= 0)
      {
         if (writeComponent(base, U32(component), value, in.componentBuffer))
         {
            if (toField)
            {
               if (SimObject* object = r.prevObject.live(r.pending))
                  object->setFieldValue(r.prevField, in.prevFieldIndex[0] ? in.prevFieldIndex : nullptr,
                                        in.componentBuffer);
            }
            else
               in.frames.setStringVariable(in.componentBuffer);
         }
         else
            Con::errorTyped(ConsoleLogEntry::Script,
                            "CodeBlock::exec - %s: setting component %s would make a text longer than %u "
                            "bytes; the value is left unchanged.",
                            r.block->describeIp(instrIp), r.curField, ComponentTextLimit - 1);
      }
      r.prevObject.clear();
   }
   in.strings.rewind();
   in.strings.setTextLength(valueLength);
   return in.unwinding ? ExitUnwind : ip;
}

[[gnu::noinline]] U32 execTagToText(Interpreter& in, CodeBlock* block, const char* curStrings, U32 instrIp, U32 ip)
{
   CodeWord* const code = block->code;
   char* text = const_cast<char*>(curStrings) + U32(code[ip]);
   if (U32(code[instrIp]) == TagToText)
      code[instrIp] = LoadImmediateText;
   if (text[0] != 1)
   {
      const U32 id = NetStringTable::tagString(text);
      // The compiler reserved 7 bytes for the tag: byte 1 and up to 5 digits.
      char tagged[16];
      const int n = std::snprintf(tagged, sizeof(tagged), "\x01%u", id);
      if (n > 0 && n < 7)
         std::memcpy(text, tagged, size_t(n) + 1);
   }
   in.strings.setText(text);
   return ip + 1;
}
} // namespace Interp
