// Namespaces: entries, lookup tables, class links and packages, and the package script functions.

#include "script/codeBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/dataChunker.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "console/numberText.h"
#include "script/interpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace
{
   constexpr U32 ChunkerBlockSize = 16376;

   // Namespaces and entries live until exit.
   DataChunker& recordAllocator()
   {
      static DataChunker* chunker = new DataChunker(ChunkerBlockSize);
      return *chunker;
   }

   /// Lookup tables all die together at each invalidation. A table of a namespace chain with
   /// thousands of functions outgrows an allocator block, so each table is its own allocation.
   class CacheTables
   {
   public:
      Namespace::Entry** allocate(U32 slots)
      {
         void* table = std::calloc(slots, sizeof(Namespace::Entry*));
         mTables.push_back(table);
         return static_cast<Namespace::Entry**>(table);
      }
      void releaseAll()
      {
         for (void* table : mTables)
            std::free(table);
         mTables.clear();
      }

   private:
      Vector<void*> mTables;
   };
   CacheTables& cacheTables()
   {
      static CacheTables* tables = new CacheTables;
      return *tables;
   }

   Namespace* gNamespaceList = nullptr;
   Namespace* gGlobalNamespace = nullptr;

   /// Every namespace by its interned name and package. Each named object adds a namespace that
   /// stays, so finding one must not walk the list: games name millions of objects in a session.
   struct NamespaceKey
   {
      InternedString name;
      InternedString package;
      bool operator==(const NamespaceKey& other) const { return name == other.name && package == other.package; }
   };
   struct NamespaceKeyHash
   {
      size_t operator()(const NamespaceKey& key) const
      {
         // Interned texts are unique by address; the multiplier spreads their aligned addresses.
         const U64 mixed = (U64(reinterpret_cast<uintptr_t>(key.name)) * 0x9E3779B97F4A7C15ull) ^
                           U64(reinterpret_cast<uintptr_t>(key.package));
         return size_t(mixed ^ (mixed >> 29));
      }
   };
   using NamespaceIndex = std::unordered_map<NamespaceKey, Namespace*, NamespaceKeyHash>;
   NamespaceIndex& namespaceIndex()
   {
      static NamespaceIndex* index = new NamespaceIndex;  // lives until exit, like the namespaces
      return *index;
   }
   /// The answers the index gave last, by key hash: every object made links its class's namespace
   /// (and unlinks it when it goes), so the same few names are asked for again and again, and
   /// hashing into the index each time showed in object-heavy scripts. Namespaces live until
   /// exit, so a remembered answer never goes stale.
   struct RecentNamespace
   {
      InternedString name;
      InternedString package;
      Namespace* ns;
   };
   constexpr U32 RecentNamespaceSlots = 64;
   RecentNamespace gRecentNamespaces[RecentNamespaceSlots];

   /// The namespaces that belong to a package, oldest first: package work never walks the
   /// namespaces of named objects.
   Vector<Namespace*>& packageNamespaces()
   {
      static Vector<Namespace*>* list = new Vector<Namespace*>;
      return *list;
   }
   U64& gCacheSequence = Namespace::sCacheSequence;

   InternedString gActivePackages[Con::MaxActivePackages];
   U32 gActivePackageCount = 0;
   U32 gSuspendedPackageCount = 0;

   U32 gGroupMarkerCounter = 0;
   U32 gOverloadMarkerCounter = 0;

   /// Names printed in messages: a null name (the global namespace) shows as "(null)".
   const char* printable(const char* name) { return name ? name : "(null)"; }

   /// Each namespace's own entries by function name, for claimEntry: start-up defines thousands of
   /// functions, and searching the namespace's whole list for each made that quadratic. An index
   /// is made from its namespace's list when first needed and forgotten when the list moves or
   /// empties; namespaces themselves are never freed.
   using OwnEntries = std::unordered_map<InternedString, Namespace::Entry*>;
   std::unordered_map<const Namespace*, OwnEntries>& ownEntryIndexes()
   {
      static std::unordered_map<const Namespace*, OwnEntries> indexes;
      return indexes;
   }

   OwnEntries& ownEntriesOf(const Namespace* ns)
   {
      auto [slot, made] = ownEntryIndexes().try_emplace(ns);
      if (made)
         for (Namespace::Entry* e = ns->entries; e; e = e->next)
            slot->second.emplace(e->functionName, e); // the first of a name is the one found
      return slot->second;
   }

   /// Moves the entry lists of two namespaces into each other's place.
   void swapEntryLists(Namespace* a, Namespace* b)
   {
      ownEntryIndexes().erase(a);
      ownEntryIndexes().erase(b);
      std::swap(a->entries, b->entries);
      for (Namespace::Entry* e = a->entries; e; e = e->next)
         e->nameSpace = a;
      for (Namespace::Entry* e = b->entries; e; e = e->next)
         e->nameSpace = b;
   }

   /// The innermost namespace of that name without a package: the one calls find by name.
   Namespace* baseNamespaceOf(Namespace* packageNamespace)
   {
      return Namespace::findOrCreate(packageNamespace->name, nullptr);
   }
}

// ---- the namespace list -------------------------------------------------------------------------

void Namespace::createGlobal()
{
   gGlobalNamespace = findOrCreate(nullptr, nullptr);
}

Namespace* Namespace::global()
{
   return gGlobalNamespace;
}

Namespace* Namespace::first()
{
   return gNamespaceList;
}

Namespace* Namespace::findOrCreate(InternedString name, InternedString package)
{
   const NamespaceKey key{name, package};
   RecentNamespace& recent = gRecentNamespaces[NamespaceKeyHash()(key) % RecentNamespaceSlots];
   if (recent.ns && recent.name == name && recent.package == package)
      return recent.ns;
   Namespace*& slot = namespaceIndex()[key];
   if (slot)
   {
      recent = {name, package, slot};
      return slot;
   }

   Namespace* ns = new (recordAllocator().alloc(S32(sizeof(Namespace)))) Namespace();
   slot = ns;
   ns->name = name;
   ns->package = package;
   // A sequence number that differs from the current one: the first lookup builds the table.
   ns->cacheSequence = gCacheSequence - 1;
   ns->next = gNamespaceList;
   gNamespaceList = ns;
   if (package)
      packageNamespaces().push_back(ns);
   recent = {name, package, ns};
   return ns;
}

void Namespace::clearAll()
{
   for (Namespace* walk = gNamespaceList; walk; walk = walk->next)
   {
      for (Entry* e = walk->entries; e; e = e->next)
         e->release();
      walk->entries = nullptr;
   }
   ownEntryIndexes().clear();
   invalidateCache();
}

void Namespace::invalidateCache()
{
   gCacheSequence++;
   cacheTables().releaseAll();
}

U64 Namespace::sCacheSequence = 1;

void Namespace::setUsage(const char* text)
{
   if (ownsUsage)
      std::free(const_cast<char*>(usage));
   usage = text;
   ownsUsage = false;
}

// ---- entries ------------------------------------------------------------------------------------

void Namespace::Entry::release()
{
   if (type == ScriptFunctionType && usage)
   {
      std::free(const_cast<char*>(usage));
      usage = nullptr;
   }
   if (code)
   {
      code->release();
      code = nullptr;
   }
}

Namespace::Entry* Namespace::claimEntry(InternedString functionName)
{
   OwnEntries& own = ownEntriesOf(this);
   if (const auto found = own.find(functionName); found != own.end())
   {
      found->second->release();
      return found->second;
   }
   Entry* e = new (recordAllocator().alloc(S32(sizeof(Entry)))) Entry();
   e->nameSpace = this;
   e->functionName = functionName;
   e->type = Entry::InvalidFunctionType;
   e->packageName = package;
   e->toolsOnly = false;
   e->code = nullptr;
   e->functionOffset = 0;
   e->usage = nullptr;
   e->next = entries;
   entries = e;
   own.emplace(functionName, e);
   return e;
}

void Namespace::defineScriptFunction(InternedString functionName, CodeBlock* code, U32 functionOffset,
                                     const char* usage)
{
   Entry* e = claimEntry(functionName);
   invalidateCache();
   e->type = Entry::ScriptFunctionType;
   e->usage = usage ? strdup(usage) : nullptr;
   e->code = code;
   if (code)
      code->retain();
   e->functionOffset = functionOffset;
   e->minArgs = 0;
   e->maxArgs = 0;
}

#define DEFINE_COMMAND_TWIN(CallbackType, slot, entryType)                                                      \
   void Namespace::defineCommand(InternedString functionName, CallbackType callback, const char* usage,         \
                                 S32 minArgs, S32 maxArgs, bool toolsOnly)                                      \
   {                                                                                                             \
      Entry* e = claimEntry(functionName);                                                                       \
      invalidateCache();                                                                                         \
      e->type = Entry::entryType;                                                                                \
      e->callback.slot = callback;                                                                               \
      e->usage = usage;                                                                                          \
      e->minArgs = minArgs;                                                                                      \
      e->maxArgs = maxArgs;                                                                                      \
      e->argcLimit = maxArgs > 0 ? maxArgs : S32(StringStack::MaxArgs + 1);                                      \
      e->toolsOnly = toolsOnly;                                                                                  \
   }
DEFINE_COMMAND_TWIN(StringCallback, stringCallback, StringCallbackType)
DEFINE_COMMAND_TWIN(IntCallback, intCallback, IntCallbackType)
DEFINE_COMMAND_TWIN(FloatCallback, floatCallback, FloatCallbackType)
DEFINE_COMMAND_TWIN(VoidCallback, voidCallback, VoidCallbackType)
DEFINE_COMMAND_TWIN(BoolCallback, boolCallback, BoolCallbackType)
#undef DEFINE_COMMAND_TWIN

namespace
{
   /// A marker entry: named after the function or group with a running number, so that markers
   /// never replace one another or a function.
   Namespace::Entry* claimMarker(Namespace* ns, const char* name, U32& counter, S32 type)
   {
      char buffer[1024];
      Str::format(buffer, sizeof(buffer), "%s_%u", name, ++counter);
      Namespace::Entry* e = ns->claimEntry(StringTable->insert(buffer));
      Namespace::invalidateCache();
      e->type = type;
      e->minArgs = -1;
      e->maxArgs = -2;
      e->callback.markerName = name;
      return e;
   }
}

void Namespace::addOverloadMarker(const char* name, const char* altUsage)
{
   Entry* e = claimMarker(this, name, gOverloadMarkerCounter, Entry::OverloadMarker);
   e->usage = altUsage;
}

void Namespace::addGroupMarker(const char* name, const char* usage)
{
   Entry* e = claimMarker(this, name, gGroupMarkerCounter, Entry::GroupMarker);
   if (usage)
      lastGroupUsage = usage;
   e->usage = usage ? usage : lastGroupUsage;
}

// ---- lookup -------------------------------------------------------------------------------------

namespace
{
   /// The home slot of a function name in a lookup table of `size` (a power of two) slots: the
   /// multiplication spreads the aligned addresses of interned names over the upper bits.
   inline U32 slotOf(InternedString name, U32 size)
   {
      return U32((U64(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
   }
}

void Namespace::buildCache()
{
   // An empty namespace (a class that adds no methods) uses its parent's table as it is.
   if (!entries && parent)
   {
      if (parent->cacheSequence != gCacheSequence)
         parent->buildCache();
      cache = parent->cache;
      cacheSize = parent->cacheSize;
      cacheSequence = gCacheSequence;
      return;
   }

   // Sized for every entry of the chain, hidden ones included: counting only the visible ones
   // would look each name up again, a scan that grows with the square of the entries.
   U32 count = 0;
   for (Namespace* ns = this; ns; ns = ns->parent)
      for (Entry* e = ns->entries; e; e = e->next)
         count++;

   // A power of two at most two thirds full: a lookup masks its slot out of the name's hash
   // rather than dividing (see slotOf).
   U32 size = 4;
   while (size < count + count / 2 + 1)
      size *= 2;
   cache = cacheTables().allocate(size);
   cacheSize = size;

   for (Namespace* ns = this; ns; ns = ns->parent)
   {
      for (Entry* e = ns->entries; e; e = e->next)
      {
         U32 index = slotOf(e->functionName, size);
         while (cache[index] && cache[index]->functionName != e->functionName)
            index = (index + 1) & (size - 1);
         // A name already placed came from a nearer namespace, which hides this one.
         if (!cache[index])
            cache[index] = e;
      }
   }
   cacheSequence = gCacheSequence;
}

Namespace::Entry* Namespace::lookup(InternedString functionName)
{
   if (cacheSequence != gCacheSequence)
      buildCache();
   if (!cacheSize)
      return nullptr;
   U32 index = slotOf(functionName, cacheSize);
   while (Entry* e = cache[index])
   {
      if (e->functionName == functionName)
         return e;
      index = (index + 1) & (cacheSize - 1);
   }
   return nullptr;
}

// ---- class links --------------------------------------------------------------------------------

namespace
{
   /// The namespace whose parent a class link sets: past the package namespaces stacked on it.
   Namespace* classLinkHolder(Namespace* ns)
   {
      Namespace* walk = ns;
      while (walk->parent && walk->parent->name == ns->name)
         walk = walk->parent;
      return walk;
   }
}

bool Namespace::classLinkTo(Namespace* newParent)
{
   Namespace* holder = classLinkHolder(this);
   if (holder->parent && holder->parent != newParent)
   {
      Con::error("Error: cannot change namespace parent linkage of %s from %s to %s.", printable(holder->name),
                 printable(holder->parent->name), printable(newParent ? newParent->name : nullptr));
      return false;
   }
   // A namespace linked under one of its own descendants (an object named after an ancestor of
   // its class, say) would make the parent chain a loop, which every lookup then walks forever.
   if (holder->parent != newParent)
      for (Namespace* walk = newParent; walk; walk = walk->parent)
         if (walk == holder || walk == this)
         {
            Con::error("Error: cannot link namespace %s under %s: it is already one of its parents.",
                       printable(holder->name), printable(newParent->name));
            return false;
         }
   linkCount++;
   // Every object of a class links its namespace again; only the first link changes what a
   // lookup finds. Emptying every table on each link would make the next call of any global
   // function rebuild the global table, a cost paid per object created.
   if (holder->parent != newParent)
   {
      holder->parent = newParent;
      invalidateCache();
   }
   return true;
}

bool Namespace::unlinkClass(Namespace* oldParent)
{
   Namespace* holder = classLinkHolder(this);
   if (holder->parent != oldParent)
   {
      Con::error("Namespace::unlinkClass - cannot unlink namespace parent linkage for %s for %s to %s.",
                 printable(holder->name), printable(holder->parent ? holder->parent->name : nullptr),
                 printable(oldParent ? oldParent->name : nullptr));
      return false;
   }
   linkCount--;
   // As for linking: only the last unlink changes what lookups find.
   if (linkCount <= 0)
   {
      linkCount = 0;
      if (holder->parent)
      {
         holder->parent = nullptr;
         invalidateCache();
      }
   }
   return true;
}

// ---- completion and listing ---------------------------------------------------------------------

bool canTabComplete(const char* prevText, const char* bestMatch, const char* candidate, S32 baseLength,
                    bool forward)
{
   if (Str::compareNNoCase(candidate, prevText, U32(baseLength)) != 0)
      return false;
   if (forward)
      return Str::compareNoCase(candidate, prevText) > 0 &&
             (!bestMatch || Str::compareNoCase(candidate, bestMatch) < 0);
   if (S32(std::strlen(prevText)) == baseLength)
   {
      // The first step back from the typed prefix starts the cycle at the last candidate.
      return Str::compareNoCase(candidate, bestMatch ? bestMatch : prevText) > 0;
   }
   return Str::compareNoCase(candidate, prevText) < 0 &&
          (!bestMatch || Str::compareNoCase(candidate, bestMatch) > 0);
}

const char* Namespace::tabComplete(const char* prevText, S32 baseLength, bool forward)
{
   if (cacheSequence != gCacheSequence)
      buildCache();
   const char* best = nullptr;
   for (U32 i = 0; i < cacheSize; i++)
      if (cache[i] && canTabComplete(prevText, best, cache[i]->functionName, baseLength, forward))
         best = cache[i]->functionName;
   return best;
}

void Namespace::collectEntries(Vector<Entry*>& out)
{
   if (cacheSequence != gCacheSequence)
      buildCache();
   out.clear();
   for (U32 i = 0; i < cacheSize; i++)
      if (cache[i])
         out.push_back(cache[i]);
   std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) {
      return Str::compareNoCase(a->functionName, b->functionName) < 0;
   });
}

// ---- calling ------------------------------------------------------------------------------------

const char* Namespace::Entry::execute(S32 argc, const char** argv, EvalState* state)
{
   if (type == ScriptFunctionType)
   {
      if (!functionOffset || !code)
         return "";
      return code->exec(functionOffset, argv[0], nameSpace, U32(argc), argv, false, packageName, -1);
   }
   if (type < StringCallbackType)
      return "";  // a marker or an entry that was never defined

   if (toolsOnly)
   {
      Con::errorTyped(ConsoleLogEntry::Script,
                      "%s::%s - attempting to call tools only function from outside of tools",
                      printable(nameSpace->name), functionName);
      return "";
   }
   if ((minArgs && argc < minArgs) || (maxArgs && argc > maxArgs))
   {
      Con::warnTyped(ConsoleLogEntry::Script, "%s::%s - wrong number of arguments.", printable(nameSpace->name),
                     functionName);
      Con::warnTyped(ConsoleLogEntry::Script, "usage: %s", printable(usage));
      return "";
   }

   // Numbers are handed back as text in one shared buffer, valid until the next such call.
   static char numberBuffer[32];
   SimObject* object = state ? state->currentObject.get() : nullptr;
   switch (type)
   {
   case StringCallbackType:
   {
      const char* result = callback.stringCallback(object, argc, argv);
      return result ? result : "";
   }
   case IntCallbackType:
      Str::format(numberBuffer, sizeof(numberBuffer), "%d", callback.intCallback(object, argc, argv));
      return numberBuffer;
   case FloatCallbackType:
      Str::format(numberBuffer, sizeof(numberBuffer), "%g", double(callback.floatCallback(object, argc, argv)));
      return numberBuffer;
   case VoidCallbackType:
      callback.voidCallback(object, argc, argv);
      return "";
   case BoolCallbackType:
      Str::format(numberBuffer, sizeof(numberBuffer), "%d", callback.boolCallback(object, argc, argv) ? 1 : 0);
      return numberBuffer;
   default:
      return "";
   }
}

const char* Namespace::Entry::execute(S32 argc, const char** argv)
{
   return execute(argc, argv, &Interpreter::running().frames);
}

const char* Namespace::Entry::executeOn(SimObject* object, S32 argc, const char** argv)
{
   // The method may delete the caller's object, which is then restored as none (the current
   // object is checked, not watched: callbacks switch it back and forth many times a frame, a
   // routed call once per part, and nearly none deletes anything).
   const bool switchesObject = Interpreter::running().frames.currentObject.get() != object;
   CheckedObjectPtr caller;
   if (switchesObject)
   {
      caller = Interpreter::running().frames.currentObject;
      Interpreter::running().frames.currentObject = object;
   }
   const char* result;
   if (type == ScriptFunctionType && functionOffset && code && !Interpreter::running().frames.tracing &&
       U32(argc - 1) <= StringStack::MaxArgs)
   {
      // A script method takes its receiver's id as a number, as from a script call site: no text
      // is written for it, nor read back.
      result = code->execMethod(functionOffset, argv[0], nameSpace, object->getId(), U32(argc), argv, packageName);
   }
   else
   {
      // Natives (and the trace line) read the id's text; its digits are written directly.
      char idText[16];
      formatS32(idText, S32(object->getId()));
      const char* savedArgument = argv[1];
      argv[1] = idText;
      result = execute(argc, argv, &Interpreter::running().frames);
      argv[1] = savedArgument;
   }
   if (switchesObject)
      Interpreter::running().frames.currentObject = caller;
   return result;
}

// ---- packages -----------------------------------------------------------------------------------

U32 Namespace::getActivePackageCount()
{
   return gActivePackageCount;
}

InternedString Namespace::getActivePackage(U32 index)
{
   return index < gActivePackageCount ? gActivePackages[index] : nullptr;
}

bool Namespace::isPackage(InternedString packageName)
{
   for (Namespace* walk : packageNamespaces())
      if (walk->package == packageName)
         return true;
   return false;
}

void Namespace::activatePackage(InternedString packageName)
{
   if (gActivePackageCount == Con::MaxActivePackages)
   {
      Con::print("ActivatePackage(%s) failed - Max package limit reached: %d", printable(packageName),
                 S32(Con::MaxActivePackages));
      return;
   }
   if (!packageName)
      return;
   for (U32 i = 0; i < gActivePackageCount; i++)
      if (gActivePackages[i] == packageName)
         return;

   invalidateCache();
   // Newest first, as the packages have always been walked. findOrCreate below adds only
   // namespaces without a package, so the list does not change under the walk.
   const Vector<Namespace*>& packages = packageNamespaces();
   for (U32 i = packages.size(); i-- > 0;)
   {
      Namespace* walk = packages[i];
      if (walk->package != packageName)
         continue;
      Namespace* base = baseNamespaceOf(walk);
      // The package namespace slides in right above the base: the base, which calls find by
      // name, takes the package's functions; the package namespace keeps the ones they override.
      walk->parent = base->parent;
      base->parent = walk;
      swapEntryLists(base, walk);
   }
   gActivePackages[gActivePackageCount++] = packageName;
}

void Namespace::deactivatePackage(InternedString packageName)
{
   S32 position = -1;
   for (U32 i = 0; i < gActivePackageCount; i++)
      if (gActivePackages[i] == packageName)
      {
         position = S32(i);
         break;
      }
   if (position < 0)
      return;

   invalidateCache();
   // Packages activated later stack on this one, so they come off with it, newest first.
   for (S32 i = S32(gActivePackageCount) - 1; i >= position; i--)
   {
      const Vector<Namespace*>& packages = packageNamespaces();
      for (U32 j = packages.size(); j-- > 0;)
      {
         Namespace* walk = packages[j];
         if (walk->package != gActivePackages[i])
            continue;
         Namespace* base = baseNamespaceOf(walk);
         base->parent = walk->parent;
         walk->parent = nullptr;
         swapEntryLists(base, walk);
      }
   }
   gActivePackageCount = U32(position);
}

void Namespace::suspendPackages()
{
   gSuspendedPackageCount = gActivePackageCount;
   if (gActivePackageCount)
      deactivatePackage(gActivePackages[0]);
}

void Namespace::resumePackages()
{
   // The names stay in the active list after deactivation; only the count went down.
   U32 count = gSuspendedPackageCount;
   gSuspendedPackageCount = 0;
   for (U32 i = 0; i < count; i++)
      activatePackage(gActivePackages[i]);
}

// ---- script functions ---------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(Packages, "Functions relating to the control of packages.");

CONSOLE_FUNCTION(isPackage, bool, 2, 2,
                 "( packageName ) Use the isPackage function to check if the name or ID specified in packageName "
                 "is a valid package.")
{
   return Namespace::isPackage(StringTable->insert(argv[1]));
}

CONSOLE_FUNCTION(activatePackage, void, 2, 2,
                 "( packageName ) Use the activatePackage function to activate a package definition and to "
                 "re-define all functions named within this package with the definitions provided in the package "
                 "body.")
{
   Namespace::activatePackage(StringTable->insert(argv[1]));
}

CONSOLE_FUNCTION(deactivatePackage, void, 2, 2,
                 "( packageName ) Use the deactivatePackage function to deactivate a package definition and to pop "
                 "any definitions from this package off the package stack.")
{
   Namespace::deactivatePackage(StringTable->insert(argv[1]));
}

CONSOLE_FUNCTION_GROUP_END(Packages);
