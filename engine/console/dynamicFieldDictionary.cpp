/*
 * Keeps named text values in a chained hash table, with the bucket picked by hashing the name's
 * address. Names are compared as pointers, so reads and writes need the interned name. An entry
 * owns a heap copy of its value but not its name. setFieldValue moves the change count when an
 * entry comes or goes, not when a value is replaced.
 */
#include "console/consoleInternal.h"
#include "console/simObject.h"

#include <cstring>

namespace
{
char* copyText(const char* text)
{
   const size_t length = std::strlen(text) + 1;
   char* copy = new char[length];
   std::memcpy(copy, text, length);
   return copy;
}
} // namespace

DynamicFieldDictionary::~DynamicFieldDictionary()
{
   for (Entry*& head : mBuckets)
   {
      while (Entry* entry = head)
      {
         head = entry->next;
         delete[] entry->value;
         delete entry;
      }
   }
}

const char* DynamicFieldDictionary::getFieldValue(const char* internedName) const
{
   for (Entry* walk = mBuckets[hashInternedPointer(internedName) % HashTableSize]; walk; walk = walk->next)
      if (walk->name == internedName)
         return walk->value;
   return nullptr;
}

void DynamicFieldDictionary::setFieldValue(const char* internedName, const char* value)
{
   // Holds the link rather than the entry, so unlinking the first of a chain needs no special
   // case.
   Entry** walk = &mBuckets[hashInternedPointer(internedName) % HashTableSize];
   for (; *walk; walk = &(*walk)->next)
      if ((*walk)->name == internedName)
         break;

   if (!value || !*value)
   {
      if (Entry* entry = *walk)
      {
         *walk = entry->next;
         delete[] entry->value;
         delete entry;
         mChangeCount++;
      }
      return;
   }
   if (Entry* entry = *walk)
   {
      // Scripts rewrite the same field over and over: reuse the copy when the new value fits.
      const size_t length = std::strlen(value);
      // Room is judged by the current text, not the original allocation: "hello" to "bye" stays in
      // place, then "hello" again (5 > 3) allocates.
      if (length <= std::strlen(entry->value))
      {
         std::memmove(entry->value, value, length + 1);
         return;
      }
      // Copied before the old text is freed, since value may point into it.
      char* copy = copyText(value);
      delete[] entry->value;
      entry->value = copy;
      return;
   }
   Entry*& head = mBuckets[hashInternedPointer(internedName) % HashTableSize];
   head = new Entry{internedName, copyText(value), head};
   mChangeCount++;
}

// Merges rather than replaces: fields whose names are absent from other keep their values.
void DynamicFieldDictionary::assignFrom(const DynamicFieldDictionary& other)
{
   if (&other == this)
      return;
   mChangeCount++;
   for (Entry* bucketHead : other.mBuckets)
      for (Entry* walk = bucketHead; walk; walk = walk->next)
         setFieldValue(walk->name, walk->value);
}

U32 DynamicFieldDictionary::getFieldCount() const
{
   U32 count = 0;
   for (Entry* bucketHead : mBuckets)
      for (Entry* walk = bucketHead; walk; walk = walk->next)
         count++;
   return count;
}

//------------------------------------------------------------------------------------------------

DynamicFieldIterator::DynamicFieldIterator(const DynamicFieldDictionary* dictionary)
   : mDictionary(dictionary), mBucket(-1), mEntry(nullptr)
{
   if (mDictionary)
      advanceToFilledBucket();
}

void DynamicFieldIterator::advanceToFilledBucket()
{
   mEntry = nullptr;
   // mBucket starts at -1, so the first step tries bucket 0; past the last bucket mEntry stays
   // null, which marks the end.
   while (!mEntry && ++mBucket < DynamicFieldDictionary::HashTableSize)
      mEntry = mDictionary->bucket(U32(mBucket));
}

DynamicFieldIterator& DynamicFieldIterator::operator++()
{
   if (mEntry)
   {
      mEntry = mEntry->next;
      if (!mEntry)
         advanceToFilledBucket();
   }
   return *this;
}
