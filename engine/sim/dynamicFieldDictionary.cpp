#include "console/consoleInternal.h"
#include "sim/simObject.h"

#include "script/stringStack.h"

#include <cstring>

namespace
{
/// Room for the text of any S32 ("%d") and its end.
constexpr U32 IntegerTextSize = 12;

/// Puts text into the entry's buffer, reusing it when the text fits.
void storeText(DynamicFieldDictionary::Entry& entry, const char* text, size_t length)
{
   if (length + 1 > entry.capacity)
   {
      char* grown = new char[length + 1];
      std::memcpy(grown, text, length);
      delete[] entry.text;
      entry.text = grown;
      entry.capacity = U32(length + 1);
   }
   else
      std::memmove(entry.text, text, length);
   entry.text[length] = 0;
}
} // namespace

const char* DynamicFieldDictionary::Entry::value()
{
   if (textStale)
   {
      formatS32(text, integer);
      textStale = false;
   }
   return text;
}

DynamicFieldDictionary::~DynamicFieldDictionary()
{
   smEntryRemovals++;
   for (Entry*& head : mBuckets)
   {
      while (Entry* entry = head)
      {
         head = entry->next;
         delete[] entry->text;
         delete entry;
      }
   }
}

DynamicFieldDictionary::Entry* DynamicFieldDictionary::findEntry(const char* internedName) const
{
   for (Entry* walk = mBuckets[hashInternedPointer(internedName) % HashTableSize]; walk; walk = walk->next)
      if (walk->name == internedName)
         return walk;
   return nullptr;
}

const char* DynamicFieldDictionary::getFieldValue(const char* internedName) const
{
   Entry* entry = findEntry(internedName);
   return entry ? entry->value() : nullptr;
}

void DynamicFieldDictionary::setFieldValue(const char* internedName, const char* value)
{
   setFieldValue(internedName, value, value ? U32(std::strlen(value)) : 0);
}

void DynamicFieldDictionary::setFieldValue(const char* internedName, const char* value, U32 length)
{
   Entry** walk = &mBuckets[hashInternedPointer(internedName) % HashTableSize];
   for (; *walk; walk = &(*walk)->next)
      if ((*walk)->name == internedName)
         break;

   if (!value || length == 0)
   {
      if (Entry* entry = *walk)
      {
         *walk = entry->next;
         delete[] entry->text;
         delete entry;
         mChangeCount++;
         smEntryRemovals++;
      }
      return;
   }
   Entry* entry = *walk ? *walk : addEntry(internedName);
   // Scripts rewrite the same field over and over: the buffer is reused when the new value fits.
   storeText(*entry, value, length);
   // A text of an integer's shape is kept as that integer too, for reads as a number.
   entry->holdsInteger = readShortInteger(value, length, entry->integer);
   entry->textStale = false;
}

DynamicFieldDictionary::Entry* DynamicFieldDictionary::addEntry(const char* internedName)
{
   Entry*& head = mBuckets[hashInternedPointer(internedName) % HashTableSize];
   head = new Entry{internedName, nullptr, head, 0, 0, false, false};
   mChangeCount++;
   return head;
}

void DynamicFieldDictionary::setFieldInteger(const char* internedName, S32 value)
{
   Entry* entry = findEntry(internedName);
   setEntryInteger(entry ? *entry : *addEntry(internedName), value);
}

void DynamicFieldDictionary::setEntryInteger(Entry& entry, S32 value)
{
   if (entry.capacity < IntegerTextSize)
   {
      delete[] entry.text;
      entry.text = new char[IntegerTextSize];
      entry.capacity = IntegerTextSize;
   }
   entry.integer = value;
   entry.holdsInteger = true;
   entry.textStale = true;
}

void DynamicFieldDictionary::assignFrom(const DynamicFieldDictionary& other)
{
   if (&other == this)
      return;
   mChangeCount++;
   for (Entry* bucketHead : other.mBuckets)
      for (Entry* walk = bucketHead; walk; walk = walk->next)
         setFieldValue(walk->name, walk->value());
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
