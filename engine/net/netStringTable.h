#pragma once
// The process-wide table of tagged strings: a string is entered once and referred to by a small
// number (its tag). Script texts carry a tag as the byte 1 followed by the number in decimal; the
// network sends a string's text to each peer once and afterwards only its number.
//
// Index 0 means "no string". An entry lives while it holds engine references (NetStringHandle,
// tagString) or script references (addTaggedString); the last release frees its slot for reuse.

#include "platform/types.h"

#include <vector>

class NetStringHandle;

class NetStringTable
{
public:
   enum : U32
   {
      InitialSize = 16,
      HashTableSize = 2128,
      NoEntry = 0xFFFFFFFFu,
   };

   NetStringTable();
   ~NetStringTable();
   NetStringTable(const NetStringTable&) = delete;
   NetStringTable& operator=(const NetStringTable&) = delete;

   /// Makes and deletes the global table (the tagging functions make it on first use too).
   static void create();
   static void destroy();
   static NetStringTable* get();

   /// The index of text, adding one engine reference (entering the text when it is new).
   U32 addString(const char* text);
   /// Drops one script (script) or engine reference; the entry is freed when both counts are 0.
   void removeString(U32 index, bool script = false);
   /// The text of a live entry, or null.
   const char* lookupString(U32 index) const;
   /// Adds one script reference to a live entry.
   void addScriptReference(U32 index);

   U32 getEngineCount(U32 index) const;
   U32 getScriptCount(U32 index) const;
   U32 getCapacity() const { return U32(mEntries.size()); }
   /// Bytes held by the texts of live entries (a released entry's text is freed at once).
   size_t getTextBytes() const { return mTextBytes; }

   /// Enters text in the global table and answers its tag number (the interpreter's tagged constants).
   static U32 tagString(const char* text);

   /// What a tagged argument of a remote command becomes: the byte 1, string's index, a blank and
   /// its text with "%1".."%9" replaced by argv (a tagged argument gives its text after its first
   /// blank; a placeholder past argc gives nothing); "<NULL>" for the text of a null handle. Cut to
   /// bufferSize - 1 characters.
   static void expandString(const NetStringHandle& string, char* buffer, U32 bufferSize, U32 argc,
                            const char** argv);

private:
   struct Entry
   {
      const char* text = nullptr;
      U32 engineCount = 0;
      U32 scriptCount = 0;
      U32 next = NoEntry;   ///< hash chain while in use, free list otherwise
      U32 newer = NoEntry;  ///< list of entries in use
      U32 older = NoEntry;
   };

   void grow();
   void release(U32 index);
   static U32 bucketOf(const char* text);

   std::vector<Entry> mEntries;
   U32 mFreeHead;
   U32 mInUseHead = NoEntry;
   U32 mBuckets[HashTableSize];
   size_t mTextBytes = 0;
};

/// A counted reference to a NetStringTable entry (one engine reference while it names one).
class NetStringHandle
{
public:
   NetStringHandle() = default;
   explicit NetStringHandle(const char* text);
   explicit NetStringHandle(U32 index);
   NetStringHandle(const NetStringHandle& other);
   ~NetStringHandle();
   NetStringHandle& operator=(const NetStringHandle& other);

   U32 getIndex() const { return mIndex; }
   const char* getString() const;
   bool isNull() const { return mIndex == 0; }

private:
   U32 mIndex = 0;
};
