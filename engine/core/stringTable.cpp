#include "core/stringTable.h"

#include "core/dataChunker.h"
#include "core/stringFunctions.h"

#include <array>
#include <cstring>

_StringTable* StringTable = nullptr;
U32 _StringTable::sGeneration = 0;

namespace
{
   constexpr std::array<U8, 256> makeHashTable()
   {
      std::array<U8, 256> table{};
      for (U32 c = 0; c < 256; ++c)
      {
         const U32 lower = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
         table[c] = U8(lower * lower);
      }
      return table;
   }
   constexpr std::array<U8, 256> gHashTable = makeHashTable();

   constexpr U32 gPrimes[] = {53u, 97u, 193u, 389u, 769u, 1543u, 3079u, 6151u, 12289u, 24593u, 49157u,
      98317u, 196613u, 393241u, 786433u, 1572869u, 3145739u, 6291469u, 12582917u, 25165843u, 50331653u,
      100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};

   /// Length of string, but at most limit.
   inline U32 boundedLength(const char* string, U32 limit)
   {
      const void* end = std::memchr(string, 0, limit);
      return end ? U32(static_cast<const char*>(end) - string) : limit;
   }

   inline bool sameText(const char* entry, const char* text, U32 length, bool caseSensitive)
   {
      // The entry may be shorter than the text: find its end without reading past it.
      if (::strnlen(entry, length + 1) != length)
         return false;
      return caseSensitive ? std::memcmp(entry, text, length) == 0 : Str::compareNNoCase(entry, text, length) == 0;
   }
}

void _StringTable::create()
{
   if (!StringTable)
   {
      StringTable = new _StringTable;
      sGeneration++;
   }
}

void _StringTable::destroy()
{
   delete StringTable;
   StringTable = nullptr;
}

U32 _StringTable::hashString(const char* string)
{
   U32 hash = 0;
   for (const U8* p = reinterpret_cast<const U8*>(string); *p; ++p)
      hash = (hash << 1) ^ gHashTable[*p];
   return hash;
}

U32 _StringTable::hashStringN(const char* string, U32 length)
{
   U32 hash = 0;
   for (const U8* p = reinterpret_cast<const U8*>(string); length && *p; ++p, --length)
      hash = (hash << 1) ^ gHashTable[*p];
   return hash;
}

U32 _StringTable::bucketHash(const char* string, U32 length)
{
   // 64-bit FNV-1a over the case-folded bytes, its halves folded together at the end.
   U64 hash = 0xcbf29ce484222325ull;
   for (const U8* p = reinterpret_cast<const U8*>(string); length; ++p, --length)
   {
      const U8 c = (*p >= 'A' && *p <= 'Z') ? U8(*p + ('a' - 'A')) : *p;
      hash = (hash ^ c) * 0x100000001b3ull;
   }
   return U32(hash ^ (hash >> 32));
}

U32 _StringTable::getLongestChain() const
{
   U32 longest = 0;
   for (U32 i = 0; i < mNumBuckets; ++i)
   {
      U32 length = 0;
      for (const Node* node = mBuckets[i]; node; node = node->next)
         ++length;
      if (length > longest)
         longest = length;
   }
   return longest;
}

_StringTable::_StringTable()
{
   mPool = new DataChunker(PoolBlockSize);
   mNumBuckets = InitialBuckets;
   mBuckets = new Node*[mNumBuckets];
   std::memset(mBuckets, 0, sizeof(Node*) * mNumBuckets);
}

_StringTable::~_StringTable()
{
   delete[] mBuckets;
   delete mPool;
}

char* _StringTable::allocate(U32 bytes)
{
   // The pool gives a copy longer than its blocks a block of its own size.
   return static_cast<char*>(mPool->alloc(S32(bytes)));
}

_StringTable::Node* _StringTable::find(const char* string, U32 length, U32 hash, bool caseSensitive) const
{
   for (Node* node = mBuckets[hash % mNumBuckets]; node; node = node->next)
      if (node->hash == hash && sameText(node->value, string, length, caseSensitive))
         return node;
   return nullptr;
}

InternedString _StringTable::add(const char* string, U32 length, U32 hash)
{
   char* copy = allocate(length + 1);
   std::memcpy(copy, string, length);
   copy[length] = 0;

   Node* node = static_cast<Node*>(static_cast<void*>(allocate(sizeof(Node))));
   node->value = copy;
   node->next = nullptr;
   node->hash = hash;

   Node** link = &mBuckets[hash % mNumBuckets];
   while (*link)
      link = &(*link)->next;
   *link = node;

   if (++mItemCount > 2 * mNumBuckets)
      resize(4 * mNumBuckets - 1);
   return copy;
}

void _StringTable::resize(U32 newBucketCount)
{
   // Gather every node onto one list, bucket by bucket and each chain from its head, pushing on
   // the front; then push each node from that list onto the front of its new bucket. Nodes that
   // shared a bucket keep their order, so which of two case variants a search meets first never
   // changes when the table grows.
   Node* all = nullptr;
   for (U32 i = 0; i < mNumBuckets; ++i)
   {
      Node* node = mBuckets[i];
      while (node)
      {
         Node* next = node->next;
         node->next = all;
         all = node;
         node = next;
      }
   }
   delete[] mBuckets;
   mNumBuckets = newBucketCount;
   mBuckets = new Node*[mNumBuckets];
   std::memset(mBuckets, 0, sizeof(Node*) * mNumBuckets);
   while (all)
   {
      Node* next = all->next;
      Node*& head = mBuckets[all->hash % mNumBuckets];
      all->next = head;
      head = all;
      all = next;
   }
}

InternedString _StringTable::insert(const char* string, bool caseSensitive)
{
   const U32 length = U32(std::strlen(string));
   const U32 hash = bucketHash(string, length);
   if (Node* node = find(string, length, hash, caseSensitive))
      return node->value;
   return add(string, length, hash);
}

InternedString _StringTable::insertN(const char* string, U32 length, bool caseSensitive)
{
   length = boundedLength(string, length);
   const U32 hash = bucketHash(string, length);
   if (Node* node = find(string, length, hash, caseSensitive))
      return node->value;
   return add(string, length, hash);
}

InternedString _StringTable::lookup(const char* string, bool caseSensitive)
{
   const U32 length = U32(std::strlen(string));
   Node* node = find(string, length, bucketHash(string, length), caseSensitive);
   return node ? node->value : nullptr;
}

InternedString _StringTable::lookupN(const char* string, U32 length, bool caseSensitive)
{
   length = boundedLength(string, length);
   Node* node = find(string, length, bucketHash(string, length), caseSensitive);
   return node ? node->value : nullptr;
}

U32 TagDictionary::getNextPrime(U32 value)
{
   for (U32 prime : gPrimes)
      if (prime > value)
         return prime;
   return gPrimes[std::size(gPrimes) - 1];
}
