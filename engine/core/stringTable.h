#pragma once
// The string table interns strings: it keeps one copy of every distinct string it is given and
// hands out a pointer to that copy. Names of classes, fields, variables, namespaces, functions,
// resources and paths are interned, so the engine compares names by pointer. Copies are never
// freed one by one; they all die with the table at shutdown.
//
// Matching ignores ASCII case unless a caller asks for case-sensitive matching. The hash folds
// case too, so strings that differ only in case always share a chain: a case-sensitive insert of
// "FOO" after "Foo" adds a second entry, and a case-insensitive search finds whichever stands
// first in the chain.
//
// Buckets are chosen by a hash of their own (`bucketHash`), not by `hashString`: the latter folds
// each byte in with a one-bit shift, so names that differ only in their trailing digits
// ("obj1" .. "obj1000000") share a few thousand values between them, and a game that numbers its
// objects would walk ever longer chains. `hashString` keeps its values for the code that stores
// or compares them.
//
// There is one global table, `StringTable`, made by `_StringTable::create` during library start-up
// and deleted by `_StringTable::destroy` at shutdown. Use it from the main thread only.

#include "platform/types.h"

class DataChunker;

/// A pointer to the string table's copy of a string. Equal names give equal pointers.
using InternedString = const char*;

class _StringTable
{
public:
   /// Bytes of each block of the pool that holds the nodes and the copies.
   static constexpr U32 PoolBlockSize = 16376;
   /// Buckets of a fresh table. The table grows to 4n - 1 buckets when it holds more than 2n items.
   static constexpr U32 InitialBuckets = 29;

   /// Makes the global table (once).
   static void create();
   /// Deletes the global table; every interned pointer dies with it.
   static void destroy();

   /// Hash of a string: (hash * 2) XOR table[byte] for each unsigned byte, where table[c] is the
   /// low byte of lower(c) squared. It ignores ASCII case.
   static U32 hashString(const char* string);
   /// The same over at most length bytes, stopping early at the terminator.
   static U32 hashStringN(const char* string, U32 length);
   /// The hash that picks a string's bucket: every byte, case folded, spread over all 32 bits.
   /// Texts equal but for ASCII case hash alike.
   static U32 bucketHash(const char* string, U32 length);

   /// The interned copy equal to string, adding one when none matches.
   InternedString insert(const char* string, bool caseSensitive = false);
   /// Interns the first length bytes of string (fewer when the string ends sooner).
   InternedString insertN(const char* string, U32 length, bool caseSensitive = false);
   /// The interned copy equal to string, or null; never adds.
   InternedString lookup(const char* string, bool caseSensitive = false);
   /// The entry whose whole text equals the first length bytes of string, or null.
   InternedString lookupN(const char* string, U32 length, bool caseSensitive = false);

   /// Counts the tables made so far: an interned pointer kept across calls is good only while the
   /// table that gave it is the current one (tests tear the console down and build it again).
   static U32 generation() { return sGeneration; }

   U32 getBucketCount() const { return mNumBuckets; }
   U32 getItemCount() const { return mItemCount; }
   /// The most entries that share one bucket (a measure of how well names spread).
   U32 getLongestChain() const;

   _StringTable();
   ~_StringTable();
   _StringTable(const _StringTable&) = delete;
   _StringTable& operator=(const _StringTable&) = delete;

private:
   struct Node
   {
      const char* value;
      Node* next;
      U32 hash;
      U32 length;  ///< of value, so a search compares lengths before any byte
   };

   Node* find(const char* string, U32 length, U32 hash, bool caseSensitive) const;
   InternedString add(const char* string, U32 length, U32 hash);
   void resize(U32 newBucketCount);
   char* allocate(U32 bytes);

   static U32 sGeneration;

   Node** mBuckets = nullptr;
   U32 mNumBuckets = 0;
   U32 mItemCount = 0;
   DataChunker* mPool = nullptr;
};

/// The global table's operations spelt as static calls (`StringTable::insert("name")`), for code
/// that prefers them to the pointer form (`StringTable->insert("name")`); both reach the same table.
class StringTable
{
public:
   static void create() { _StringTable::create(); }
   static void destroy() { _StringTable::destroy(); }
   static U32 hashString(const char* string) { return _StringTable::hashString(string); }
   static U32 hashStringN(const char* string, U32 length) { return _StringTable::hashStringN(string, length); }
   static InternedString insert(const char* string, bool caseSensitive = false);
   static InternedString insertN(const char* string, U32 length, bool caseSensitive = false);
   static InternedString lookup(const char* string, bool caseSensitive = false);
   static InternedString lookupN(const char* string, U32 length, bool caseSensitive = false);
};

/// The global string table (null before `_StringTable::create` and after `_StringTable::destroy`).
/// The variable's name hides the class above except before '::'.
extern _StringTable* StringTable;

inline InternedString StringTable::insert(const char* string, bool caseSensitive)
{
   return ::StringTable->insert(string, caseSensitive);
}
inline InternedString StringTable::insertN(const char* string, U32 length, bool caseSensitive)
{
   return ::StringTable->insertN(string, length, caseSensitive);
}
inline InternedString StringTable::lookup(const char* string, bool caseSensitive)
{
   return ::StringTable->lookup(string, caseSensitive);
}
inline InternedString StringTable::lookupN(const char* string, U32 length, bool caseSensitive)
{
   return ::StringTable->lookupN(string, length, caseSensitive);
}

/// A fixed name that a hot path interns once per table instead of on every use.
class CachedInternedName
{
public:
   explicit constexpr CachedInternedName(const char* text) : mText(text) {}
   InternedString get()
   {
      if (mGeneration != _StringTable::generation())
      {
         mName = ::StringTable->insert(mText);
         mGeneration = _StringTable::generation();
      }
      return mName;
   }

private:
   const char* mText;
   InternedString mName = nullptr;
   U32 mGeneration = 0;
};

/// The prime sizes that growing hash tables step through.
class TagDictionary
{
public:
   /// The first table size greater than value; the largest size for values at or above it.
   static U32 getNextPrime(U32 value);
};
