#include "console/consoleInternal.h"
#include "sim/simObject.h"

#include "platform/platformMemory.h"
#include "console/numberText.h"

#include <cstring>

static_assert(sizeof(DynamicFieldDictionary::Entry) == 32, "an entry is half a cache line");

namespace
{
using Entry = DynamicFieldDictionary::Entry;

/// Room for the text of any S32 ("%d") and its end.
constexpr U32 IntegerTextSize = 12;
static_assert(Entry::InlineCapacity >= IntegerTextSize);

char* heapText(const Entry& entry)
{
   char* text;
   std::memcpy(&text, entry.storage, sizeof text);
   return text;
}

void setHeapText(Entry& entry, char* text, U32 capacity)
{
   std::memcpy(entry.storage, &text, sizeof text);
   std::memcpy(entry.storage + sizeof text, &capacity, sizeof capacity);
   entry.state |= Entry::TextOnHeap;
}

void freeText(Entry& entry)
{
   if (entry.state & Entry::TextOnHeap)
      delete[] heapText(entry);
}

/// Puts text into the entry's buffer, reusing it when the text fits.
void storeText(Entry& entry, const char* text, size_t length)
{
   if (length + 1 > entry.capacity())
   {
      char* grown = new char[length + 1];
      std::memcpy(grown, text, length);
      freeText(entry);
      setHeapText(entry, grown, U32(length + 1));
   }
   else
      std::memmove(entry.text(), text, length);
   entry.text()[length] = 0;
}
} // namespace

char* DynamicFieldDictionary::Entry::text()
{
   return state & TextOnHeap ? heapText(*this) : storage;
}

U32 DynamicFieldDictionary::Entry::capacity() const
{
   if (!(state & TextOnHeap))
      return InlineCapacity;
   U32 bytes;
   std::memcpy(&bytes, storage + sizeof(char*), sizeof bytes);
   return bytes;
}

const char* DynamicFieldDictionary::Entry::value()
{
   if (state & TextStale)
   {
      formatS32(text(), integer);
      state &= ~TextStale;
   }
   return text();
}

U32 DynamicFieldDictionary::bucketOf(const char* internedName)
{
   return hashInternedPointer(internedName) % HashTableSize;
}

DynamicFieldDictionary::~DynamicFieldDictionary()
{
   smEntryRemovals++;
   for (U32 i = 0; i < mCount; i++)
      freeText(mEntries[i]);
   Memory::free(mEntries);
   delete[] mHeads;
}

DynamicFieldDictionary::Entry* DynamicFieldDictionary::findEntry(const char* internedName) const
{
   if (mHeads)
   {
      for (U32 at = mHeads[bucketOf(internedName)]; at; at = mEntries[at - 1].next)
         if (mEntries[at - 1].name == internedName)
            return &mEntries[at - 1];
      return nullptr;
   }
   for (U32 i = 0; i < mCount; i++)
      if (mEntries[i].name == internedName)
         return &mEntries[i];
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
   Entry* entry = findEntry(internedName);
   if (!value || length == 0)
   {
      if (entry)
         removeEntry(U32(entry - mEntries));
      return;
   }
   if (!entry)
      entry = addEntry(internedName);
   // Scripts rewrite the same field over and over: the buffer is reused when the new value fits.
   storeText(*entry, value, length);
   // A text of an integer's shape is kept as that integer too, for reads as a number.
   entry->holdsInteger = readShortInteger(value, length, entry->integer);
   entry->state &= ~Entry::TextStale;
}

DynamicFieldDictionary::Entry* DynamicFieldDictionary::addEntry(const char* internedName)
{
   if (mCount == mCapacity)
   {
      // The first field gets room for itself alone (many objects keep one), the second for three
      // (most keep a handful), more double the array. The entries move, so remembered ones are
      // let go.
      const U32 capacity = mCapacity == 0 ? 1 : (mCapacity == 1 ? 3 : mCapacity * 2);
      Entry* grown = static_cast<Entry*>(Memory::alloc(sizeof(Entry) * capacity));
      if (mCount)
         std::memcpy(static_cast<void*>(grown), mEntries, sizeof(Entry) * mCount);
      Memory::free(mEntries);
      mEntries = grown;
      mCapacity = capacity;
      smEntryRemovals++;
   }
   if (!mHeads && mCount == FlatLimit)
      chainAll();
   Entry& entry = mEntries[mCount++];
   std::memset(static_cast<void*>(&entry), 0, sizeof entry);
   entry.name = internedName;
   entry.storage[0] = 0;
   if (mHeads)
   {
      U32& head = mHeads[bucketOf(internedName)];
      entry.next = head;
      head = mCount;
   }
   mChangeCount++;
   return &entry;
}

void DynamicFieldDictionary::chainAll()
{
   mHeads = new U32[HashTableSize]();
   // Oldest first, each at its bucket's head: the newest ends up first, as visiting expects.
   for (U32 i = 0; i < mCount; i++)
   {
      U32& head = mHeads[bucketOf(mEntries[i].name)];
      mEntries[i].next = head;
      head = i + 1;
   }
}

void DynamicFieldDictionary::removeEntry(U32 index)
{
   freeText(mEntries[index]);
   if (!mHeads)
   {
      // The array keeps the order the entries came in: visiting order depends on it.
      std::memmove(static_cast<void*>(&mEntries[index]), &mEntries[index + 1], sizeof(Entry) * (mCount - index - 1));
      mCount--;
   }
   else
   {
      // The link that leads to an entry: a bucket's head or the entry before it in the chain.
      auto linkTo = [this](U32 at) -> U32& {
         U32* link = &mHeads[bucketOf(mEntries[at].name)];
         while (*link != at + 1)
            link = &mEntries[*link - 1].next;
         return *link;
      };
      linkTo(index) = mEntries[index].next;
      const U32 last = mCount - 1;
      if (index != last)
      {
         // The last entry fills the hole; the chains carry the order, not the array.
         linkTo(last) = index + 1;
         mEntries[index] = mEntries[last];
      }
      mCount--;
   }
   mChangeCount++;
   smEntryRemovals++;
}

void DynamicFieldDictionary::setFieldInteger(const char* internedName, S32 value)
{
   Entry* entry = findEntry(internedName);
   setEntryInteger(entry ? *entry : *addEntry(internedName), value);
}

void DynamicFieldDictionary::setEntryInteger(Entry& entry, S32 value)
{
   // Every buffer holds an integer's text (the inline one included), so this never allocates.
   entry.integer = value;
   entry.holdsInteger = true;
   entry.state |= Entry::TextStale;
}

void DynamicFieldDictionary::assignFrom(const DynamicFieldDictionary& other)
{
   if (&other == this)
      return;
   mChangeCount++;
   for (DynamicFieldIterator it(&other); it; ++it)
      setFieldValue(it->name, it->value());
}

//------------------------------------------------------------------------------------------------

DynamicFieldIterator::DynamicFieldIterator(const DynamicFieldDictionary* dictionary)
   : mDictionary(dictionary), mBucket(0), mCursor(0), mEntry(nullptr)
{
   if (mDictionary && mDictionary->entryCount())
   {
      mCursor = mDictionary->isChained() ? mDictionary->chainHead(0) : mDictionary->entryCount() + 1;
      seek();
   }
}

void DynamicFieldIterator::seek()
{
   mEntry = nullptr;
   if (mDictionary->isChained())
   {
      // mCursor is the chain position to visit now (0: the bucket is done).
      while (!mCursor && ++mBucket < DynamicFieldDictionary::HashTableSize)
         mCursor = mDictionary->chainHead(U32(mBucket));
      if (mCursor)
         mEntry = mDictionary->entryAt(mCursor - 1);
      return;
   }
   // Flat: the entries of the bucket from the newest down (array order is the order they came in),
   // then the next bucket from the array's end.
   while (mBucket < DynamicFieldDictionary::HashTableSize)
   {
      while (mCursor > 1)
      {
         DynamicFieldDictionary::Entry* candidate = mDictionary->entryAt(--mCursor - 1);
         if (DynamicFieldDictionary::bucketOf(candidate->name) == U32(mBucket))
         {
            mEntry = candidate;
            return;
         }
      }
      mBucket++;
      mCursor = mDictionary->entryCount() + 1;
   }
}

DynamicFieldIterator& DynamicFieldIterator::operator++()
{
   if (!mEntry)
      return *this;
   if (mDictionary->isChained())
      mCursor = mEntry->next;
   seek();
   return *this;
}
