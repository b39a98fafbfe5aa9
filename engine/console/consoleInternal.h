#pragma once
// The script engine's inner tables: namespaces with their entries (script functions, native
// commands, documentation markers), packages, the variable dictionaries and the evaluation state
// with its call frames.
//
// Names are interned strings compared by pointer; every hash table here hashes a name by its
// pointer value shifted right by 2 (the low bits of an interned pointer are always the same).

#include "console/console.h"
#include "core/tVector.h"
#include "platform/types.h"

#include <cstdlib>
#include <cstring>
#include <string>

class CodeBlock;
class AbstractClassRep;
class EvalState;
class VariableTable;
class SimObject;

/// A string from the string table: equal names are the same pointer.
using InternedString = const char*;

/// The hash of an interned name: its pointer, shifted past the always-equal low bits.
inline U32 hashInternedPointer(InternedString name)
{
   return U32(reinterpret_cast<uintptr_t>(name) >> 2);
}

/// The word-completion rule shared by functions, variables and object methods: whether candidate
/// is a better next completion of prevText (whose first baseLength characters were typed) than
/// bestMatch (null when there is none yet).
bool canTabComplete(const char* prevText, const char* bestMatch, const char* candidate, S32 baseLength,
                    bool forward);

class Namespace
{
public:
   /// A function, native command or documentation marker of a namespace.
   struct Entry
   {
      enum Type
      {
         GroupMarker = -3,
         OverloadMarker = -2,
         InvalidFunctionType = -1,
         ScriptFunctionType = 0,
         StringCallbackType,
         IntCallbackType,
         FloatCallbackType,
         VoidCallbackType,
         BoolCallbackType,
      };

      Namespace* nameSpace;  ///< the namespace that holds the entry
      Entry* next;           ///< the next entry of that namespace
      InternedString functionName;
      S32 type;
      S32 minArgs;  ///< 0: unchecked
      S32 maxArgs;  ///< 0: unchecked
      /// A native's maxArgs, or when that is unchecked the most arguments a call hands a callee
      /// (with the name): the interpreter tests a call against this one bound.
      S32 argcLimit;
      const char* usage;
      InternedString packageName;
      bool toolsOnly;
      CodeBlock* code;
      U32 functionOffset;  ///< 0: a declaration without a body (runs as an empty function)
      union
      {
         StringCallback stringCallback;
         IntCallback intCallback;
         FloatCallback floatCallback;
         VoidCallback voidCallback;
         BoolCallback boolCallback;
         const char* markerName;  ///< group or function name given at registration
      } callback;

      /// Drops the code block reference and the owned usage copy of a script function.
      void release();
      /// Calls the entry: runs the script function or checks the argument count and calls the
      /// native callback. The result stays valid until the next call.
      const char* execute(S32 argc, const char** argv, EvalState* state);
      /// The same on the running interpreter's evaluation state.
      const char* execute(S32 argc, const char** argv);
      /// Calls the entry as a method of object, found in its namespace (Con::execute): object is
      /// the current object meanwhile and its id the first argument, whatever argv[1] holds.
      const char* executeOn(SimObject* object, S32 argc, const char** argv);
   };

   InternedString name = nullptr;     ///< null for the global namespace
   InternedString package = nullptr;  ///< null outside any package
   Namespace* parent = nullptr;
   Namespace* next = nullptr;  ///< the list of all namespaces, newest first
   AbstractClassRep* classRecord = nullptr;
   S32 linkCount = 0;
   const char* usage = nullptr;
   bool ownsUsage = false;
   Entry* entries = nullptr;
   Entry** cache = nullptr;
   U32 cacheSize = 0;
   U64 cacheSequence = 0;
   const char* lastGroupUsage = nullptr;

   // ---- the namespace list --------------------------------------------------------------------
   static void createGlobal();
   static Namespace* global();
   /// The namespace with exactly this (name, package) pair, created when missing.
   static Namespace* findOrCreate(InternedString name, InternedString package = nullptr);
   /// The first namespace of the list of all namespaces.
   static Namespace* first();
   /// Clears every entry of every namespace.
   static void clearAll();
   /// Drops every lookup table at once; each is rebuilt on its next lookup.
   static void invalidateCache();
   /// The number that changes whenever any namespace's functions, parents or packages change: a
   /// call site that kept a resolved entry re-resolves it when the number differs.
   /// 64 bits, so it never wraps back to a number a call site kept.
   static U64 getCacheSequence() { return sCacheSequence; }
   /// Read inline: every resolved call site of the interpreter compares it on each call.
   static U64 sCacheSequence;

   // ---- entries -------------------------------------------------------------------------------
   Entry* claimEntry(InternedString functionName);
   void defineScriptFunction(InternedString functionName, CodeBlock* code, U32 functionOffset,
                             const char* usage = nullptr);
   void defineCommand(InternedString functionName, StringCallback callback, const char* usage,
                      S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void defineCommand(InternedString functionName, IntCallback callback, const char* usage,
                      S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void defineCommand(InternedString functionName, FloatCallback callback, const char* usage,
                      S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void defineCommand(InternedString functionName, VoidCallback callback, const char* usage,
                      S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void defineCommand(InternedString functionName, BoolCallback callback, const char* usage,
                      S32 minArgs, S32 maxArgs, bool toolsOnly = false);
   void addOverloadMarker(const char* name, const char* altUsage);
   void addGroupMarker(const char* name, const char* usage);
   /// Sets the documentation of the whole namespace (not copied).
   void setUsage(const char* text);

   /// The entry of that name here or in a parent, through the lookup table.
   Entry* lookup(InternedString functionName);

   bool classLinkTo(Namespace* parent);
   bool unlinkClass(Namespace* parent);

   /// Word completion over this namespace's functions (own and inherited).
   const char* tabComplete(const char* prevText, S32 baseLength, bool forward);
   /// Every entry reachable from here, sorted by function name without case.
   void collectEntries(Vector<Entry*>& out);

   // ---- packages ------------------------------------------------------------------------------
   static void activatePackage(InternedString packageName);
   static void deactivatePackage(InternedString packageName);
   static bool isPackage(InternedString packageName);
   static void suspendPackages();
   static void resumePackages();
   static U32 getActivePackageCount();
   static InternedString getActivePackage(U32 index);

private:
   void buildCache();
};

/// One script variable.
class Variable
{
public:
   enum Type
   {
      TypeInternalInt = -3,
      TypeInternalFloat = -2,
      TypeInternalString = -1,
   };

   /// The longest index text an element of a global array keeps in its own record.
   static constexpr U32 MaxKeptIndexLength = 8;

   // Pointers first, then the 32-bit members: 48 bytes without padding, as a game may hold
   // hundreds of thousands of globals (every element of a global array is one).
   /// With its leading '$' or '%'. An element that keeps its index (`keepsIndex`) holds its
   /// array's name here and the rest of its name in `indexText`: its whole name is never interned,
   /// so a big array costs the string table nothing.
   InternedString name;
   Variable* nextEntry;
   /// The text: an owned buffer, the shared empty string, or (`holdsInlineText`) the text itself,
   /// NUL-padded in the bytes of this very field. Read it through `text()`.
   char* stringValue;
   union
   {
      void* dataPointer;  ///< native storage of a bound variable
      /// The text after the array's name of an element that keeps its index, NUL-padded (all
      /// MaxKeptIndexLength bytes may be text). Such an element is never bound.
      char indexText[MaxKeptIndexLength];
   };
   S32 type;
   S32 intValue;
   F32 floatValue;
   /// Texts stay below 2 GB, so the top bit is free for the element mark.
   U32 bufferLength : 31;
   /// Filed among the global array elements (`VariableTable::ElementTable`) by name and index.
   U32 keepsIndex : 1;

   bool isBound() const { return type >= 0; }

   /// A text of up to this many bytes is kept in the record itself, in the room of its buffer
   /// pointer: an object's id stored in an array element then costs no heap block of its own
   /// (which would take 32 bytes with its header, beside the 48 of the record).
   static constexpr U32 MaxInlineTextLength = sizeof(char*) - 1;
   /// The `bufferLength` of a variable whose text is inline (a heap buffer is 16 bytes or more).
   static constexpr U32 InlineTextMark = 1;
   bool holdsInlineText() const { return bufferLength == InlineTextMark; }
   /// The text of a text variable (TypeInternalString), stable until the variable is assigned.
   const char* text() const { return holdsInlineText() ? reinterpret_cast<const char*>(&stringValue) : stringValue; }

   // The number forms are kept beside the text, so reading a number and storing one into a
   // variable without a text buffer stay inline; bound variables and text buffers take the
   // out-of-line paths.
   S32 asInt() const { return isBound() ? boundAsInt() : intValue; }
   F32 asFloat() const { return isBound() ? boundAsFloat() : floatValue; }
   /// Text form; for numbers a formatted text valid until the next console call.
   const char* asText() const;
   /// A text buffer up to this size stays with the variable while it holds a number, and with a
   /// released one for its next use, so a local that changes between text and numbers (or a
   /// reused frame) does not allocate each time.
   static constexpr U32 KeptTextBufferSize = 256;

   void assignInt(S32 value)
   {
      if (isBound() || bufferLength > KeptTextBufferSize)
         return assignIntSlow(value);
      intValue = value;
      floatValue = F32(value);
      type = TypeInternalInt;
   }
   void assignFloat(F32 value)
   {
      if (isBound() || bufferLength > KeptTextBufferSize)
         return assignFloatSlow(value);
      floatValue = value;
      intValue = truncateToS32(value);
      type = TypeInternalFloat;
   }
   void assignText(const char* text);
   /// The same for a text whose length is known (the string stack's top).
   void assignText(const char* text, U32 length);

   /// Frees the text buffer (back to the shared empty string).
   void freeText();
   /// Empties the text, keeping a small heap buffer for the variable's next use. A buffer length
   /// of 0 is the shared empty text, which is never written; a text held in the record is no
   /// buffer to keep.
   void emptyKeepingBuffer()
   {
      if (bufferLength > KeptTextBufferSize || holdsInlineText())
         freeText();
      else if (bufferLength)
         stringValue[0] = 0;
   }

   /// Truncation toward zero. Values outside the integer range (and NaN) give S32_MIN, as the
   /// processor's own conversion does, instead of leaving the result undefined.
   static S32 truncateToS32(F32 value)
   {
      if (!(value > -2147483904.0f && value < 2147483648.0f))
         return S32_MIN;
      return S32(value);
   }

private:
   S32 boundAsInt() const;
   F32 boundAsFloat() const;
   void assignIntSlow(S32 value);
   void assignFloatSlow(F32 value);
   /// Stores a native value of console type sourceType into a bound variable.
   void assignBoundFrom(S32 sourceType, void* value);
};

/// The words a global array element is filed by (see `VariableTable::ElementTable`).
namespace ElementKeys
{
   /// Bit 5 of every byte of an index word: with it set, bytes equal but for ASCII case are equal.
   constexpr U64 CaseBits = 0x2020202020202020ull;

   /// An index text of 1 to 8 bytes as one word, its first byte lowest, NUL-padded; read as two
   /// overlapping loads, never past the text.
   [[gnu::always_inline]] inline U64 load(const char* index, U32 length)
   {
      if (length >= 4)
      {
         U32 low, high;
         std::memcpy(&low, index, 4);
         std::memcpy(&high, index + length - 4, 4);
         return U64(low) | (U64(high) << (8 * (length - 4)));
      }
      if (length >= 2)
      {
         U16 low, high;
         std::memcpy(&low, index, 2);
         std::memcpy(&high, index + length - 2, 2);
         return U64(low) | (U64(high) << (8 * (length - 2)));
      }
      return U8(index[0]);
   }

   /// Whether none of the first length bytes of the word is NUL.
   inline bool holdsNoNul(U64 key, U32 length)
   {
      const U64 padded = length < 8 ? key | (~U64(0) << (8 * length)) : key;
      return ((padded - 0x0101010101010101ull) & ~padded & 0x8080808080808080ull) == 0;
   }

   /// An element's hash: its array name's hash and its index word, case folded, mixed so that
   /// every bit counts in the low ones the buckets take (indexes differ in a few low bits of a
   /// few bytes).
   inline U32 hash(U32 nameHash, U64 key)
   {
      U64 h = (U64(nameHash) << 32) ^ (key | CaseBits);
      h ^= h >> 33;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
      return U32(h);
   }
}

/// Changes whenever a variable is removed from the globals or any table is cleared, so a kept
/// pointer to a global variable is valid as long as the number stays the same.
/// 64 bits, so it never wraps back to a value a cache remembered.
extern U64 gVariableRemovals;

/// The global variables, or the local variables of one call frame.
class VariableTable
{
public:
   /// The bucket record; frames made by `EvalState::pushSharedFrame` share their owner's record.
   struct Buckets
   {
      VariableTable* owner;
      S32 size;
      S32 count;
      Variable** data;
      U64 indexMultiplier;  ///< turns a name's hash into its bucket without a division
   };

   Buckets* buckets;  ///< the own record, or the one of the frame this one shares
   EvalState* evalState;
   /// The locals that a script function's code names live in its frame by slot number instead of
   /// in the buckets, so its code reaches them without hashing a name and a call stores its
   /// arguments without filing them. A slot whose variable has no name holds no variable yet.
   /// Look-ups by name (names built at run time, evaluated text, the debugger) search the slot
   /// names first: a name of a slot is never filed in the buckets.
   Variable* slotVariables = nullptr;
   const InternedString* slotNames = nullptr;
   U32 slotCount = 0;
   InternedString functionName = nullptr;
   Namespace* nameSpace = nullptr;
   CodeBlock* code = nullptr;
   U32 ip = 0;

   explicit VariableTable(EvalState* state);
   /// A frame that shares the variables of `shareWith`.
   VariableTable(EvalState* state, VariableTable* shareWith);
   ~VariableTable();
   VariableTable(const VariableTable&) = delete;
   VariableTable& operator=(const VariableTable&) = delete;

   Variable* lookup(InternedString name) const;
   Variable* add(InternedString name);
   void remove(Variable* variable);
   void setVariable(InternedString name, const char* value);
   const char* getVariable(InternedString name, bool* valid = nullptr);
   /// Binds a global variable to native storage ('$' is prepended when missing).
   void bind(const char* name, S32 typeId, void* dataPointer);
   void clear();
   /// Makes room for the `count` slot variables of the frame's function, named by `names` (which
   /// outlive the frame); answers the slot array, all of it still undefined.
   Variable* prepareSlots(U32 count, const InternedString* names)
   {
      if (count > slotCapacity)
         growSlots(count);
      slotCount = count;
      slotNames = names;
      return slotVariables;
   }
   /// The variable of slot `index`, defined now if it is not yet.
   Variable* defineSlot(U32 index)
   {
      Variable& v = slotVariables[index];
      if (!v.name)
      {
         v.name = slotNames[index];
         v.type = Variable::TypeInternalString;
         v.intValue = 0;
         v.floatValue = 0;
         definedSlots++;
      }
      return &v;
   }
   /// Defines slot `index` holding the integer value: an argument a script call passed as a
   /// number. A slot of a frame just entered is undefined (a function whose arguments share a
   /// name meets its slot defined already), and a slot never holds a bound variable nor keeps a
   /// text buffer above `Variable::KeptTextBufferSize`, so the value goes in without the checks
   /// of `Variable::assignInt`.
   void defineSlotWithInt(U32 index, S32 value)
   {
      Variable& v = slotVariables[index];
      if (v.name) [[unlikely]]
         return v.assignInt(value);
      v.name = slotNames[index];
      v.type = Variable::TypeInternalInt;
      v.intValue = value;
      v.floatValue = F32(value);
      definedSlots++;
   }
   /// Defines the first `count` slots of a frame just entered, whose names all differ (so each
   /// is undefined still): slot i holds numbers[i], an argument a script call passed as a number,
   /// or stays undefined when that is `textMark`, the argument then being the caller's to define.
   /// Answers whether every one was a number.
   bool defineArgumentSlots(U32 count, const S64* numbers, S64 textMark)
   {
      bool allNumbers = true;
      U32 defined = 0;
      for (U32 i = 0; i < count; i++)
      {
         const S64 number = numbers[i];
         if (number == textMark) [[unlikely]]
         {
            allNumbers = false;
            continue;
         }
         Variable& v = slotVariables[i];
         v.name = slotNames[i];
         v.type = Variable::TypeInternalInt;
         v.intValue = S32(number);
         v.floatValue = F32(S32(number));
         defined++;
      }
      definedSlots += defined;
      return allNumbers;
   }
   /// Whether the variable lives in this frame's slots.
   bool holdsInSlot(const Variable* v) const { return v >= slotVariables && v < slotVariables + slotCount; }
   S32 getCount() const { return buckets->count + S32(buckets->owner->definedSlots); }
   bool sharesVariables() const { return buckets != &ownBuckets; }
   /// The activation whose variables this frame holds: a number no other call of any function
   /// has had (a frame sharing another's variables answers that one's).
   U64 getActivation() const { return buckets->owner->activation; }

   /// The elements of global arrays, filed by their array's name (its hash, with ASCII case
   /// folded as the string table folds it) and their index, chained through `nextEntry`. An
   /// element of an array named by a script (`$a[%i]`, `$g[%x, %y]`) is made here instead of
   /// under an interned name, so making one enters nothing into the string table; a look-up by
   /// interned name that misses the buckets looks here too (under each place its name may be
   /// split), so `$a1_2` and `$a[1, 2]` stay one variable. Only the globals use it.
   struct ElementTable
   {
      Variable** data = nullptr;
      U32 mask = 0;  ///< buckets - 1 (a power of two), when data is not null
      U32 count = 0;
      /// Bit n is set once an element has an array name of n bytes (bit 63: of 63 or more): a
      /// whole name is split into an array name and an index only at lengths that some element's
      /// array name has (see `VariableTable::lookupElement`). Never cleared: a stale bit only
      /// costs a look.
      U64 nameLengths = 0;
      /// Array names hashed before, by their pointer: a loop over a few arrays hashes only
      /// their indexes.
      struct KnownName
      {
         InternedString name = nullptr;
         U32 hash = 0;
      };
      static constexpr U32 KnownNames = 16;
      KnownName knownNames[KnownNames];
   };

   /// The global array element whose whole name is text (length bytes): its first baseLength
   /// bytes are the array's interned name base, the rest (1 to `Variable::MaxKeptIndexLength`
   /// bytes) its index. A variable of that name filed under an interned name is answered as it
   /// is; a missing one is made as an element when create, null otherwise.
   Variable* findElement(InternedString base, U32 baseLength, U64 key, const char* text, U32 length, bool create)
   {
      const U32 hash = ElementKeys::hash(arrayNameHash(base, baseLength), key);
      if (elements.data)
         for (Variable* v = elements.data[hash & elements.mask]; v; v = v->nextEntry)
         {
            U64 kept;
            std::memcpy(&kept, v->indexText, sizeof(kept));
            if (v->name == base && kept == key)
               return v;
         }
      return findOrMakeElement(base, key, hash, text, length, create);
   }
   /// The element of the array base (its hash `arrayNameHashOf`) filed under this exact index
   /// word, found in its chain alone; null when it is not there that way (its index spelt in
   /// another case, its name split elsewhere or filed under an interned name, or missing), which
   /// findElement then settles.
   Variable* findKeptElement(InternedString base, U32 nameHash, U64 key) const
   {
      if (!elements.data) [[unlikely]]
         return nullptr;
      for (Variable* v = elements.data[ElementKeys::hash(nameHash, key) & elements.mask]; v; v = v->nextEntry)
      {
         U64 kept;
         std::memcpy(&kept, v->indexText, sizeof(kept));
         if (v->name == base && kept == key)
            return v;
      }
      return nullptr;
   }
   /// The hash an array's name (length bytes) files its elements by.
   static U32 arrayNameHashOf(const char* name, U32 length);
   /// A variable's whole name (an element's array name and index joined).
   static std::string fullName(const Variable* v);
   /// The number of array elements kept by index.
   U32 getElementCount() const { return elements.count; }

   const char* tabComplete(const char* prevText, S32 baseLength, bool forward);
   void exportMatching(const char* pattern, const char* fileName, bool append);
   void deleteMatching(const char* pattern);

   /// Calls visit for every variable (order unspecified).
   template <typename Visit> void forEach(Visit visit) const
   {
      for (S32 i = 0; i < buckets->size; i++)
         for (Variable* v = buckets->data[i]; v; v = v->nextEntry)
            visit(v);
      const VariableTable* owner = buckets->owner;
      for (U32 i = 0; i < owner->slotCount; i++)
         if (owner->slotVariables[i].name)
            visit(&owner->slotVariables[i]);
      if (elements.data)
         for (U32 i = 0; i <= elements.mask; i++)
            for (Variable* v = elements.data[i]; v; v = v->nextEntry)
               visit(v);
   }

private:
   friend class EvalState;
   static constexpr S32 InitialSize = 15;

   Buckets ownBuckets;
   ElementTable elements;
   VariableTable* nextInPool = nullptr;
   /// Set by `EvalState::pushFrame`: pooled frames serve many calls, this tells them apart.
   U64 activation = 0;
   U32 slotCapacity = 0;
   U32 definedSlots = 0;

   void growSlots(U32 count);
   /// Frees the slot array and the texts its variables kept.
   void releaseSlotVariables();
   /// The slot named `name` in this frame, or -1.
   S32 slotIndexOf(InternedString name) const
   {
      for (U32 i = 0; i < slotCount; i++)
         if (slotNames[i] == name)
            return S32(i);
      return -1;
   }
   /// Empties a slot (its variable is no more); the text buffer stays for the slot's next use.
   void undefineSlot(Variable& v)
   {
      v.emptyKeepingBuffer();
      v.name = nullptr;
      v.type = Variable::TypeInternalString;
      definedSlots--;
   }
   void undefineAllSlots()
   {
      // Most slots a call leaves hold numbers and no text buffer: only the name goes.
      U32 left = definedSlots;
      for (Variable *v = slotVariables, *end = slotVariables + slotCount; left && v != end; v++)
         if (v->name)
         {
            if (v->bufferLength)
               v->emptyKeepingBuffer();
            // The type of a slot without a name is never read: defining it sets one.
            v->name = nullptr;
            left--;
         }
      definedSlots = 0;
   }
   /// Bucket arrays bigger than this are given back when a frame is reused.
   static constexpr S32 KeptBucketCount = 1023;
   /// Whether the frame holds no variable but its slot ones, in its own small bucket array: all
   /// that reusing it takes is undefining its slots.
   bool holdsOnlySlots() const
   {
      return buckets == &ownBuckets && ownBuckets.count == 0 && ownBuckets.size <= KeptBucketCount;
   }
   /// Forgets the call the frame served (its function, its caller's position, its slot names).
   void clearCallRecord()
   {
      functionName = nullptr;
      nameSpace = nullptr;
      code = nullptr;
      ip = 0;
      slotCount = 0;
      slotNames = nullptr;
   }
   /// Gives the filed variables back to the pool (and an outsized bucket array to the system).
   void emptyBuckets();
   Variable* lookupInBuckets(InternedString name) const;
   /// The element whose whole name is text, or null.
   Variable* lookupElement(const char* text, U32 length) const;
   U32 arrayNameHash(InternedString base, U32 baseLength)
   {
      const ElementTable::KnownName& known =
         elements.knownNames[(reinterpret_cast<uintptr_t>(base) >> 3) & (ElementTable::KnownNames - 1)];
      return known.name == base ? known.hash : hashArrayName(base, baseLength);
   }
   [[gnu::noinline]] U32 hashArrayName(InternedString base, U32 baseLength);
   /// The rest of findElement, out of its way: the name split elsewhere, filed under its interned
   /// name, or made.
   [[gnu::noinline]] Variable* findOrMakeElement(InternedString base, U64 key, U32 hash, const char* text,
                                                 U32 length, bool create);
   U32 hashOfElement(const Variable* element);
   void unlinkElement(Variable* element);
   void growElements();
   void releaseElements();

   /// Empties a pooled frame for its next use: its variables go back to the pool and it owns its
   /// record again.
   void resetForReuse();
};

/// `$Con::warnUndefinedVariables`: warn when script reads a variable that does not exist.
extern bool gWarnUndefinedScriptVariables;

namespace ConsoleOutput
{
   /// The call depth of the running script while it traces its calls, 0 otherwise: traced output
   /// is indented by it. Null until the first interpreter installs it (nothing traces before).
   extern U32 (*traceDepth)();
}
