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

   /// Eight bytes from p that lie in a text of at least eight bytes.
   inline U64 loadWord(const char* p)
   {
      U64 word;
      std::memcpy(&word, p, sizeof(word));
      return word;
   }

   /// 1 to 7 bytes from p gathered into one word: the first, middle and last bytes, or two
   /// overlapping halves, so that no byte past the text is read.
   inline U64 loadShort(const char* p, U32 length)
   {
      if (length >= 4)
      {
         U32 first, last;
         std::memcpy(&first, p, 4);
         std::memcpy(&last, p + length - 4, 4);
         return (U64(first) << 32) | last;
      }
      const U8* b = reinterpret_cast<const U8*>(p);
      return (U64(b[0]) << 16) | (U64(b[length >> 1]) << 8) | b[length - 1];
   }

   inline U64 mixStringHashWord(U64 hash, U64 word)
   {
      hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
      return hash ^ (hash >> 29);
   }

   /// The bucket hash (see _StringTable::bucketHash), inline for the table's own searches.
   inline U32 hashFolded(const char* string, U32 length)
   {
      // Eight bytes a step: interning a name built at run time (an array element's "$a" + index)
      // hashes it every time. Setting bit 0x20 of every byte folds ASCII case (it also pairs a few
      // punctuation bytes, which only shares a bucket; the comparison tells them apart). The last
      // step reads the final eight bytes again, overlapping, so no byte past the text is touched.
      constexpr U64 fold = 0x2020202020202020ull;
      U64 hash = 0xCBF29CE484222325ull ^ length;
      if (length >= 8)
      {
         const char* p = string;
         for (U32 left = length; left > 8; left -= 8, p += 8)
            hash = mixStringHashWord(hash, loadWord(p) | fold);
         hash = mixStringHashWord(hash, loadWord(string + length - 8) | fold);
      }
      else if (length)
         hash = mixStringHashWord(hash, loadShort(string, length) | fold);
      hash *= 0xFF51AFD7ED558CCDull;
      return U32(hash ^ (hash >> 32));
   }

   /// Whether length bytes at a and b are the same; short names without a library call.
   inline bool sameBytes(const char* a, const char* b, U32 length)
   {
      if (length > 16)
         return std::memcmp(a, b, length) == 0;
      if (length >= 8)
         return loadWord(a) == loadWord(b) && loadWord(a + length - 8) == loadWord(b + length - 8);
      if (length >= 4)
         return loadShort(a, length) == loadShort(b, length);
      // Up to three bytes: the first, middle and last are all of them.
      return length == 0 || (a[0] == b[0] && a[length >> 1] == b[length >> 1] && a[length - 1] == b[length - 1]);
   }

   /// Whether an entry of this length holds the text: the exact bytes first (the usual case, as
   /// names are mostly written the same way each time), then without case unless asked for case.
   inline bool sameText(const char* entry, U32 entryLength, const char* text, U32 length, bool caseSensitive)
   {
      if (entryLength != length)
         return false;
      if (sameBytes(entry, text, length))
         return true;
      return !caseSensitive && Str::compareNNoCase(entry, text, length) == 0;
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
   return hashFolded(string, length);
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
      if (node->hash == hash && sameText(node->value, node->length, string, length, caseSensitive))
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
   node->length = length;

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
   const U32 hash = hashFolded(string, length);
   if (Node* node = find(string, length, hash, caseSensitive))
      return node->value;
   return add(string, length, hash);
}

InternedString _StringTable::insertN(const char* string, U32 length, bool caseSensitive)
{
   length = boundedLength(string, length);
   const U32 hash = hashFolded(string, length);
   if (Node* node = find(string, length, hash, caseSensitive))
      return node->value;
   return add(string, length, hash);
}

InternedString _StringTable::lookup(const char* string, bool caseSensitive)
{
   const U32 length = U32(std::strlen(string));
   Node* node = find(string, length, hashFolded(string, length), caseSensitive);
   return node ? node->value : nullptr;
}

InternedString _StringTable::lookupN(const char* string, U32 length, bool caseSensitive)
{
   length = boundedLength(string, length);
   Node* node = find(string, length, hashFolded(string, length), caseSensitive);
   return node ? node->value : nullptr;
}

U32 TagDictionary::getNextPrime(U32 value)
{
   for (U32 prime : gPrimes)
      if (prime > value)
         return prime;
   return gPrimes[std::size(gPrimes) - 1];
}
