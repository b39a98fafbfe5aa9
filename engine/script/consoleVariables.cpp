// Script variables: typed values, the hash tables of global and local variables, the evaluation
// state with its call frames, and `backtrace`.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/stringEscapes.h"
#include "console/numberText.h"
#include "core/fileStream.h"
#include "core/findMatch.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "script/interpreter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

U64 gVariableRemovals = 0;

namespace
{
   /// The text of every variable that holds none: never freed, never written.
   char gEmptyText[1] = { 0 };

   /// Texts longer than this are not read as numbers (they read as 0).
   constexpr U32 MaxNumericTextLength = 255;

   /// The longest text a variable keeps (its buffer length has 31 bits).
   constexpr U32 MaxTextLength = 0x7FFFFF00u;

}

// ---- Variable -----------------------------------------------------------------------------------

void Variable::freeText()
{
   if (stringValue != gEmptyText && !holdsInlineText())
      std::free(stringValue);
   stringValue = gEmptyText;
   bufferLength = 0;
}

void Variable::assignText(const char* text)
{
   if (!text)
      text = "";
   assignText(text, U32(std::strlen(text)));
}

void Variable::assignText(const char* text, U32 length)
{
   if (isBound())
   {
      Con::setData(type, dataPointer, 0, 1, &text);
      return;
   }

   // Most texts stored are words or short integers: a word gives 0 under both conversions
   // without scanning it, an integer is read once for both.
   S32 shortInteger;
   if (!canBeginNumber(text[0]))
   {
      intValue = 0;
      floatValue = 0;
   }
   else if (readShortInteger(text, length, shortInteger))
   {
      intValue = shortInteger;
      floatValue = F32(shortInteger);
   }
   else if (length <= MaxNumericTextLength)
   {
      floatValue = F32(textToF64(text));
      intValue = textToS32(text);
   }
   else
   {
      floatValue = 0;
      intValue = 0;
   }
   type = TypeInternalString;
   // The buffer length field has 31 bits; no script makes a text near that long.
   if (length > MaxTextLength)
      length = MaxTextLength;

   // A short text goes into the record when the variable has no buffer of its own; one that has
   // keeps using it, so a local that changes between short and long texts does not allocate each
   // time. The bytes are gathered first: the text may be this variable's own inline text.
   const bool noBuffer = stringValue == gEmptyText || holdsInlineText();
   if (length <= MaxInlineTextLength && noBuffer)
   {
      char inlineText[sizeof(stringValue)] = {};
      std::memcpy(inlineText, text, length);
      std::memcpy(static_cast<void*>(&stringValue), inlineText, sizeof(stringValue));
      bufferLength = InlineTextMark;
      return;
   }

   // Buffers grow in steps of 16 so that a variable rewritten with texts of similar length keeps
   // its buffer.
   U32 needed = (length + 16) & ~15u;
   if (noBuffer)
      stringValue = static_cast<char*>(std::malloc(needed));
   else if (bufferLength < needed)
      stringValue = static_cast<char*>(std::realloc(stringValue, needed));
   bufferLength = needed;
   std::memmove(stringValue, text, length);
   stringValue[length] = 0;
}

void Variable::assignBoundFrom(S32 sourceType, void* value)
{
   // A number goes into native storage the way script text would: formatted by its own type,
   // parsed by the variable's.
   const char* text = Con::getData(sourceType, value, 0);
   Con::setData(type, dataPointer, 0, 1, &text);
}

void Variable::assignIntSlow(S32 value)
{
   if (isBound())
   {
      assignBoundFrom(TypeS32, &value);
      return;
   }
   intValue = value;
   floatValue = F32(value);
   freeText();
   type = TypeInternalInt;
}

void Variable::assignFloatSlow(F32 value)
{
   if (isBound())
   {
      assignBoundFrom(TypeF32, &value);
      return;
   }
   floatValue = value;
   intValue = truncateToS32(value);
   freeText();
   type = TypeInternalFloat;
}

S32 Variable::boundAsInt() const
{
   return textToS32(Con::getData(type, dataPointer, 0));
}

F32 Variable::boundAsFloat() const
{
   return F32(textToF64(Con::getData(type, dataPointer, 0)));
}

const char* Variable::asText() const
{
   switch (type)
   {
   case TypeInternalString:
      return text();
   case TypeInternalFloat:
      return Con::getData(TypeF32, const_cast<F32*>(&floatValue), 0);
   case TypeInternalInt:
      return Con::getData(TypeS32, const_cast<S32*>(&intValue), 0);
   default:
   {
      const char* text = Con::getData(type, dataPointer, 0);
      return text ? text : "";
   }
   }
}

// ---- VariableTable ------------------------------------------------------------------------------

namespace
{
   /// Variables no table holds, linked through nextEntry. Script runs on one thread, so the pool
   /// needs no lock; it only grows to the most variables alive at once.
   Variable* gVariablePool = nullptr;

   static_assert(sizeof(Variable) == 48, "a variable packs its pointers, then its 32-bit members");

   /// Variables are carved from slabs of many at once rather than allocated one by one: a global
   /// array of a hundred thousand elements is as many variables, and a block of the heap each
   /// would add its header and rounding to every one of them.
   struct VariableSlab
   {
      static constexpr U32 Capacity = 1024;
      VariableSlab* next;
      U32 used;
      Variable variables[Capacity];
   };
   VariableSlab* gVariableSlabs = nullptr;
   /// Variables taken from the slabs and not back in the pool.
   U32 gVariablesInUse = 0;

   Variable* carveVariable()
   {
      if (!gVariableSlabs || gVariableSlabs->used == VariableSlab::Capacity)
      {
         auto* slab = static_cast<VariableSlab*>(Memory::alloc(sizeof(VariableSlab)));
         slab->next = gVariableSlabs;
         slab->used = 0;
         gVariableSlabs = slab;
      }
      return &gVariableSlabs->variables[gVariableSlabs->used++];
   }

   Variable* takeVariable()
   {
      gVariablesInUse++;
      Variable* v = gVariablePool;
      if (v)
         gVariablePool = v->nextEntry;
      else
      {
         v = carveVariable();
         v->stringValue = gEmptyText;
         v->bufferLength = 0;
         v->keepsIndex = 0;
      }
      return v;
   }

   void releaseVariable(Variable* v)
   {
      v->emptyKeepingBuffer();
      v->keepsIndex = 0;
      v->nextEntry = gVariablePool;
      gVariablePool = v;
      gVariablesInUse--;
   }

   /// The multiplier that turns a hash into `hash % size` without a division: every variable
   /// access looks a name up, and a division is the slowest step of it.
   U64 indexMultiplierFor(S32 size)
   {
      return ~U64(0) / U32(size) + 1;
   }

   /// hash % size, exact for every 32-bit hash and size.
   inline U32 bucketIndex(U32 hash, U64 multiplier, S32 size)
   {
      const U64 fraction = multiplier * hash;
      return U32((static_cast<unsigned __int128>(fraction) * U32(size)) >> 64);
   }

   inline U32 bucketIndex(const VariableTable::Buckets& b, InternedString name)
   {
      return bucketIndex(hashInternedPointer(name), b.indexMultiplier, b.size);
   }

   void initBuckets(VariableTable::Buckets& b, VariableTable* owner, S32 size)
   {
      b.owner = owner;
      b.size = size;
      b.indexMultiplier = indexMultiplierFor(size);
      b.count = 0;
      b.data = static_cast<Variable**>(std::calloc(size_t(b.size), sizeof(Variable*)));
   }
}

VariableTable::VariableTable(EvalState* state) : buckets(&ownBuckets), evalState(state)
{
   initBuckets(ownBuckets, this, InitialSize);
}

VariableTable::VariableTable(EvalState* state, VariableTable* shareWith)
   : buckets(shareWith->buckets), evalState(state)
{
   initBuckets(ownBuckets, this, InitialSize);
}

VariableTable::~VariableTable()
{
   // Only the own variables go; those of a shared frame stay with their owner.
   buckets = &ownBuckets;
   clear();
   std::free(ownBuckets.data);
   releaseSlotVariables();
}

void VariableTable::releaseSlotVariables()
{
   for (U32 i = 0; i < slotCapacity; i++)
      slotVariables[i].freeText();
   delete[] slotVariables;
   slotVariables = nullptr;
}

void VariableTable::growSlots(U32 count)
{
   // Only an unused frame grows (its slots are all undefined), so no variable moves under code
   // that holds it.
   releaseSlotVariables();
   slotCapacity = count < 8 ? 8 : count;
   slotVariables = new Variable[slotCapacity];
   for (U32 i = 0; i < slotCapacity; i++)
   {
      Variable& v = slotVariables[i];
      v.name = nullptr;
      v.nextEntry = nullptr;
      v.type = Variable::TypeInternalString;
      v.stringValue = gEmptyText;
      v.intValue = 0;
      v.floatValue = 0;
      v.bufferLength = 0;
      v.keepsIndex = 0;
      v.dataPointer = nullptr;
   }
}

void VariableTable::emptyBuckets()
{
   S32 left = ownBuckets.count;
   // The walk stops at the last variable filed.
   for (S32 i = 0; left > 0 && i < ownBuckets.size; i++)
   {
      Variable* v = ownBuckets.data[i];
      if (!v)
         continue;
      ownBuckets.data[i] = nullptr;
      while (v)
      {
         Variable* next = v->nextEntry;
         releaseVariable(v);
         left--;
         v = next;
      }
   }
   ownBuckets.count = 0;
   if (ownBuckets.size > KeptBucketCount)
   {
      std::free(ownBuckets.data);
      initBuckets(ownBuckets, this, InitialSize);
   }
}

void VariableTable::resetForReuse()
{
   buckets = &ownBuckets;
   undefineAllSlots();
   // A function's frame mostly holds only its slot variables.
   if (ownBuckets.count || ownBuckets.size > KeptBucketCount) [[unlikely]]
      emptyBuckets();
   clearCallRecord();
}

Variable* VariableTable::lookupInBuckets(InternedString name) const
{
   for (Variable* v = buckets->data[bucketIndex(*buckets, name)]; v; v = v->nextEntry)
      if (v->name == name)
         return v;
   return nullptr;
}

// ---- Global array elements ----------------------------------------------------------------------

namespace
{
   /// An array name's hash: FNV-1a over its bytes with bit 5 set, so that names equal but for
   /// ASCII case (one name to the string table) hash alike; a few other bytes meet too, which only
   /// shares a chain.
   constexpr U32 NameHashStart = 2166136261u;
   constexpr U32 NameHashPrime = 16777619u;
   inline U32 continueNameHash(U32 hash, const char* text, U32 length)
   {
      for (U32 i = 0; i < length; i++)
         hash = (hash ^ (U8(text[i]) | 0x20u)) * NameHashPrime;
      return hash;
   }

   using ElementKeys::CaseBits;

   inline char foldCase(char c)
   {
      return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
   }

   inline U64 keptIndexKey(const Variable* v)
   {
      U64 key;
      std::memcpy(&key, v->indexText, sizeof(key));
      return key;
   }

   [[gnu::noinline]] bool sameBytesNoCase(U64 a, U64 b)
   {
      for (U32 i = 0; i < 8; i++)
         if (foldCase(char(a >> (8 * i))) != foldCase(char(b >> (8 * i))))
            return false;
      return true;
   }

   /// Whether two index words are equal but for ASCII case.
   inline bool sameIndexNoCase(U64 a, U64 b)
   {
      return a == b || ((a | CaseBits) == (b | CaseBits) && sameBytesNoCase(a, b));
   }

   /// Whether name is exactly the first length bytes of text, ASCII case aside.
   bool nameIsPrefix(const char* name, const char* text, U32 length)
   {
      for (U32 i = 0; i < length; i++)
         if (!name[i] || foldCase(name[i]) != foldCase(text[i]))
            return false;
      return !name[length];
   }

   /// An array name length's bit in `ElementTable::nameLengths`.
   inline U64 nameLengthBit(U32 length)
   {
      return U64(1) << (length < 63 ? length : 63);
   }

   /// Element buckets start at this many and double once they hold as many elements. Each
   /// element of a chain is a variable of its own, one more cache miss where a loop walks an
   /// array too large for the first-level cache: chains of two (where the buckets held twice as
   /// many) made such loops a sixth slower than a bucket of eight bytes more per element does.
   constexpr U32 InitialElementBuckets = 64;
}

std::string VariableTable::fullName(const Variable* v)
{
   std::string name(v->name ? v->name : "");
   if (v->keepsIndex)
   {
      const U64 key = keptIndexKey(v);
      name.append(v->indexText, key ? U32(64 - std::countl_zero(key) + 7) / 8 : 0);
   }
   return name;
}

U32 VariableTable::arrayNameHashOf(const char* name, U32 length)
{
   return continueNameHash(NameHashStart, name, length);
}

U32 VariableTable::hashArrayName(InternedString base, U32 baseLength)
{
   ElementTable::KnownName& known = elements.knownNames[(reinterpret_cast<uintptr_t>(base) >> 3) &
                                                         (ElementTable::KnownNames - 1)];
   known.name = base;
   known.hash = continueNameHash(NameHashStart, base, baseLength);
   return known.hash;
}

U32 VariableTable::hashOfElement(const Variable* element)
{
   return ElementKeys::hash(arrayNameHash(element->name, U32(std::strlen(element->name))), keptIndexKey(element));
}

Variable* VariableTable::lookupElement(const char* text, U32 length) const
{
   if (!elements.data || length < 2)
      return nullptr;
   // The name may have been split anywhere: each array name with the last 1 to 8 bytes as its
   // index is tried.
   const U32 firstSplit = length > Variable::MaxKeptIndexLength ? length - Variable::MaxKeptIndexLength : 1;
   U32 nameHash = continueNameHash(NameHashStart, text, firstSplit);
   // Each split's index is the one before without its first byte: its word is that one's shifted.
   U64 key = ElementKeys::load(text + firstSplit, length - firstSplit);
   for (U32 split = firstSplit; split < length; split++, key >>= 8)
   {
      if (elements.nameLengths & nameLengthBit(split))
      {
         const U32 hash = ElementKeys::hash(nameHash, key);
         for (Variable* v = elements.data[hash & elements.mask]; v; v = v->nextEntry)
            if (sameIndexNoCase(keptIndexKey(v), key) && nameIsPrefix(v->name, text, split))
               return v;
      }
      nameHash = continueNameHash(nameHash, text + split, 1);
   }
   return nullptr;
}

Variable* VariableTable::findOrMakeElement(InternedString base, U64 key, U32 hash, const char* text, U32 length,
                                           bool create)
{
   // The same index spelt in another case.
   if (elements.data)
      for (Variable* v = elements.data[hash & elements.mask]; v; v = v->nextEntry)
         if (v->name == base && sameIndexNoCase(keptIndexKey(v), key))
            return v;
   // The same name split elsewhere (`$a[12]` and `$a1[2]`), or a variable of this name made under
   // its interned name (`$a1_2 = ...`, or bound): the name is looked up in the string table,
   // never entered into it.
   if (Variable* v = lookupElement(text, length))
      return v;
   if (InternedString interned = StringTable->lookupN(text, length))
      if (Variable* v = lookupInBuckets(interned))
         return v;
   if (!create)
      return nullptr;

   if (!elements.data)
   {
      elements.data = static_cast<Variable**>(std::calloc(InitialElementBuckets, sizeof(Variable*)));
      elements.mask = InitialElementBuckets - 1;
   }
   else if (elements.count > elements.mask)
      growElements();
   Variable* v = takeVariable();
   v->name = base;
   std::memcpy(v->indexText, &key, sizeof(key));
   v->keepsIndex = 1;
   elements.nameLengths |= nameLengthBit(U32(std::strlen(base)));
   v->type = Variable::TypeInternalString;
   v->intValue = 0;
   v->floatValue = 0;
   Variable*& chain = elements.data[hash & elements.mask];
   v->nextEntry = chain;
   chain = v;
   elements.count++;
   return v;
}

void VariableTable::growElements()
{
   const U32 newSize = (elements.mask + 1) * 2;
   auto* newData = static_cast<Variable**>(std::calloc(newSize, sizeof(Variable*)));
   for (U32 i = 0; i <= elements.mask; i++)
      for (Variable* v = elements.data[i]; v;)
      {
         Variable* const next = v->nextEntry;
         Variable*& chain = newData[hashOfElement(v) & (newSize - 1)];
         v->nextEntry = chain;
         chain = v;
         v = next;
      }
   std::free(elements.data);
   elements.data = newData;
   elements.mask = newSize - 1;
}

void VariableTable::unlinkElement(Variable* element)
{
   for (Variable** link = &elements.data[hashOfElement(element) & elements.mask]; *link; link = &(*link)->nextEntry)
      if (*link == element)
      {
         *link = element->nextEntry;
         elements.count--;
         return;
      }
}

void VariableTable::releaseElements()
{
   if (elements.data)
      for (U32 i = 0; i <= elements.mask; i++)
         for (Variable* v = elements.data[i]; v;)
         {
            Variable* const next = v->nextEntry;
            releaseVariable(v);
            v = next;
         }
   std::free(elements.data);
   elements = ElementTable{};
}

// ---- Look-ups by name ---------------------------------------------------------------------------

Variable* VariableTable::lookup(InternedString name) const
{
   const VariableTable* owner = buckets->owner;
   if (owner->slotCount)
   {
      const S32 index = owner->slotIndexOf(name);
      if (index >= 0)
         return owner->slotVariables[index].name ? &owner->slotVariables[index] : nullptr;
   }
   if (Variable* v = lookupInBuckets(name))
      return v;
   return elements.count ? lookupElement(name, U32(std::strlen(name))) : nullptr;
}

Variable* VariableTable::add(InternedString name)
{
   VariableTable* owner = buckets->owner;
   if (owner->slotCount)
   {
      const S32 index = owner->slotIndexOf(name);
      if (index >= 0)
         return owner->defineSlot(U32(index));
   }
   if (Variable* existing = lookupInBuckets(name))
      return existing;
   if (elements.count)
      if (Variable* element = lookupElement(name, U32(std::strlen(name))))
         return element;

   buckets->count++;
   if (buckets->size * 2 < buckets->count)
   {
      // Grow to 4n - 1 buckets (15, 59, 235, ...) and re-file every entry.
      S32 newSize = buckets->size * 4 - 1;
      const U64 newMultiplier = indexMultiplierFor(newSize);
      Variable** newData = static_cast<Variable**>(std::calloc(size_t(newSize), sizeof(Variable*)));
      for (S32 i = 0; i < buckets->size; i++)
      {
         Variable* v = buckets->data[i];
         while (v)
         {
            Variable* next = v->nextEntry;
            U32 index = bucketIndex(hashInternedPointer(v->name), newMultiplier, newSize);
            v->nextEntry = newData[index];
            newData[index] = v;
            v = next;
         }
      }
      std::free(buckets->data);
      buckets->data = newData;
      buckets->size = newSize;
      buckets->indexMultiplier = newMultiplier;
   }

   Variable* v = takeVariable();
   v->name = name;
   v->type = Variable::TypeInternalString;
   v->intValue = 0;
   v->floatValue = 0;
   v->dataPointer = nullptr;
   U32 index = bucketIndex(*buckets, name);
   v->nextEntry = buckets->data[index];
   buckets->data[index] = v;
   return v;
}

void VariableTable::remove(Variable* variable)
{
   VariableTable* owner = buckets->owner;
   if (owner->holdsInSlot(variable))
   {
      if (!variable->name)
         return;
      if (evalState && evalState->currentVariable == variable)
         evalState->currentVariable = nullptr;
      owner->undefineSlot(*variable);
      gVariableRemovals++;
      return;
   }
   if (variable->keepsIndex)
   {
      unlinkElement(variable);
      if (evalState && evalState->currentVariable == variable)
         evalState->currentVariable = nullptr;
      gVariableRemovals++;
      releaseVariable(variable);
      return;
   }
   Variable** link = &buckets->data[bucketIndex(*buckets, variable->name)];
   while (*link && *link != variable)
      link = &(*link)->nextEntry;
   if (!*link)
      return;
   *link = variable->nextEntry;
   buckets->count--;
   if (evalState && evalState->currentVariable == variable)
      evalState->currentVariable = nullptr;
   gVariableRemovals++;
   releaseVariable(variable);
}

void VariableTable::setVariable(InternedString name, const char* value)
{
   add(name)->assignText(value ? value : "");
}

const char* VariableTable::getVariable(InternedString name, bool* valid)
{
   if (Variable* v = lookup(name))
   {
      if (valid)
         *valid = true;
      return v->asText();
   }
   if (valid)
      *valid = false;
   if (gWarnUndefinedScriptVariables)
      Con::warn(" *** Accessed undefined variable '%s'", name);
   return "";
}

void VariableTable::bind(const char* name, S32 typeId, void* dataPointer)
{
   InternedString interned;
   if (name[0] == '$')
      interned = StringTable->insert(name);
   else
   {
      std::string withPrefix = std::string("$") + name;
      interned = StringTable->insert(withPrefix.c_str());
   }
   Variable* v = add(interned);
   if (v->keepsIndex)
   {
      // Native storage takes the record's index room: the element gives way to a variable
      // filed under its interned name.
      remove(v);
      v = add(interned);
   }
   v->freeText();
   v->type = typeId;
   v->dataPointer = dataPointer;
}

void VariableTable::clear()
{
   for (S32 i = 0; i < buckets->size; i++)
   {
      Variable* v = buckets->data[i];
      while (v)
      {
         Variable* next = v->nextEntry;
         releaseVariable(v);
         v = next;
      }
   }
   std::free(buckets->data);
   buckets->size = InitialSize;
   buckets->indexMultiplier = indexMultiplierFor(InitialSize);
   buckets->count = 0;
   buckets->data = static_cast<Variable**>(std::calloc(size_t(InitialSize), sizeof(Variable*)));
   releaseElements();
   buckets->owner->undefineAllSlots();
   gVariableRemovals++;
   if (evalState)
      evalState->currentVariable = nullptr;
}

const char* VariableTable::tabComplete(const char* prevText, S32 baseLength, bool forward)
{
   const char* best = nullptr;
   std::string bestElement;
   forEach([&](Variable* v) {
      if (!v->keepsIndex)
      {
         if (canTabComplete(prevText, best, v->name, baseLength, forward))
            best = v->name;
         return;
      }
      const std::string name = fullName(v);
      if (canTabComplete(prevText, best, name.c_str(), baseLength, forward))
      {
         bestElement = name;
         best = bestElement.c_str();
      }
   });
   // The answer outlives this call: an element's name is interned only when it is the one
   // completed.
   if (best && best == bestElement.c_str())
      return StringTable->insert(best);
   return best;
}

void VariableTable::exportMatching(const char* pattern, const char* fileName, bool append)
{
   struct Named
   {
      std::string name;
      Variable* variable;
   };
   std::vector<Named> matching;
   forEach([&](Variable* v) {
      std::string name = fullName(v);
      if (FindMatch::isMatch(pattern, name.c_str(), false))
         matching.push_back({ std::move(name), v });
   });
   if (matching.empty())
      return;
   std::stable_sort(matching.begin(), matching.end(), [](const Named& a, const Named& b) {
      return Str::compareNoCase(a.name.c_str(), b.name.c_str()) < 0;
   });

   WholeFileWriter stream;
   if (fileName)
   {
      // Through the resource manager, which keeps writes inside the allowed paths and learns
      // of the new file; appending copies the old lines into the new file first.
      if (!ResourceManager::openFileForSave(stream, fileName, append))
      {
         Con::error("Unable to open file '%s for writing.", fileName);
         return;
      }
   }
   const char* lineEnd = fileName ? "\r\n" : "";

   char line[1024];
   for (const Named& named : matching)
   {
      const Variable* v = named.variable;
      const char* name = named.name.c_str();
      if (v->type == Variable::TypeInternalInt)
         Str::format(line, sizeof(line), "%s = %d;%s", name, v->intValue, lineEnd);
      else if (v->type == Variable::TypeInternalFloat)
         Str::format(line, sizeof(line), "%s = %g;%s", name, double(v->floatValue), lineEnd);
      else
      {
         // Escaping can grow a text fourfold; the line keeps what fits.
         const char* text = v->asText();
         std::string escaped(std::strlen(text) * 4 + 1, '\0');
         Con::escapeString(escaped.data(), text);
         Str::format(line, sizeof(line), "%s = \"%s\";%s", name, escaped.c_str(), lineEnd);
      }
      if (fileName)
         stream.writeBytes(U32(std::strlen(line)), line);
      else
         Con::print("%s", line);
   }
   if (fileName)
      stream.commit();
}

void VariableTable::deleteMatching(const char* pattern)
{
   Vector<Variable*> matching;
   forEach([&](Variable* v) {
      if (FindMatch::isMatch(pattern, v->keepsIndex ? fullName(v).c_str() : v->name, false))
         matching.push_back(v);
   });
   for (Variable* v : matching)
      remove(v);
}

// ---- EvalState ----------------------------------------------------------------------------------

EvalState::EvalState() : globals(this) {}

EvalState::~EvalState()
{
   while (!stack.empty())
      popFrame();
   globals.clear();
   releasePools();
}

void FrameStack::grow()
{
   mCapacity = mCapacity ? mCapacity * 2 : 64;
   auto* grown = static_cast<VariableTable**>(
      std::realloc(mFrames ? mFrames - 1 : nullptr, sizeof(VariableTable*) * (mCapacity + 1)));
   if (!grown)
      std::abort();
   grown[0] = nullptr;
   mFrames = grown + 1;
}

VariableTable* EvalState::newFrame()
{
   return new VariableTable(this);
}


void EvalState::pushSharedFrame(U32 stackIndex)
{
   VariableTable* frame = takeFrame();
   frame->buckets = stack[stackIndex]->buckets;
   stack.push_back(frame);
   innermost = frame;
}

void EvalState::popFrameWithBuckets()
{
   VariableTable* frame = stack.last();
   stack.pop_back();
   innermost = stack.empty() ? nullptr : stack.last();
   // The selected variable may live in the frame that goes.
   if (currentVariable && !frame->sharesVariables() &&
       (frame->holdsInSlot(currentVariable) ||
        (frame->ownBuckets.count && frame->lookupInBuckets(currentVariable->name) == currentVariable)))
      currentVariable = nullptr;
   frame->resetForReuse();
   frame->nextInPool = framePool;
   framePool = frame;
}

void EvalState::releasePools()
{
   while (VariableTable* frame = framePool)
   {
      framePool = frame->nextInPool;
      delete frame;
   }
   for (Variable* v = gVariablePool; v; v = v->nextEntry)
      v->freeText();
   // The slabs go only when no table holds a variable any more (another evaluation state may
   // still hold some); otherwise the pool stays for them.
   if (gVariablesInUse)
      return;
   gVariablePool = nullptr;
   while (VariableSlab* slab = gVariableSlabs)
   {
      gVariableSlabs = slab->next;
      Memory::free(slab);
   }
}

void EvalState::selectVariable(InternedString name)
{
   if (name[0] == '$')
      currentVariable = globals.lookup(name);
   else
   {
      VariableTable* frame = innermostFrame();
      currentVariable = frame ? frame->lookup(name) : nullptr;
   }
   if (!currentVariable && gWarnUndefinedScriptVariables)
      Con::warnTyped(ConsoleLogEntry::Script, "Variable referenced before assignment: %s", name);
}

void EvalState::selectOrCreateVariable(InternedString name)
{
   if (name[0] == '$')
   {
      currentVariable = globals.add(name);
      return;
   }
   if (VariableTable* frame = innermostFrame())
   {
      currentVariable = frame->add(name);
      return;
   }
   currentVariable = nullptr;
   Con::warnTyped(ConsoleLogEntry::Script, "Accessing local variable in global scope... failed: %s", name);
}

void EvalState::selectElementByName(const char* text, bool create)
{
   const InternedString name = StringTable->insert(text);
   if (create)
      selectOrCreateVariable(name);
   else
      selectVariable(name);
}

void EvalState::warnUndefinedElement(const char* text)
{
   Con::warnTyped(ConsoleLogEntry::Script, "Variable referenced before assignment: %s", text);
}

// ---- backtrace ----------------------------------------------------------------------------------

CONSOLE_FUNCTION(backtrace, void, 1, 1,
                 "() Use the backtrace function to print the current callstack to the console.")
{
   std::string trace;
   for (VariableTable* frame : Interpreter::running().frames.stack)
   {
      trace += "->";
      if (frame->nameSpace && frame->nameSpace->name)
      {
         trace += frame->nameSpace->name;
         trace += "::";
      }
      if (frame->functionName)
         trace += frame->functionName;
   }
   Con::print("BackTrace: %s", trace.c_str());
}
