/*
 * Finds a string's slot through hash buckets and picks the slot to recycle from a use-ordered
 * list, so checkString keeps both structures in step. A recycled slot stays unconfirmed until
 * confirmString matches it. The peer's strings sit in a separate array, filled by mapString.
 */
#include "net/connectionStringTable.h"

#include "net/netConnection.h"
#include "net/netEvent.h"

ConnectionStringTable::ConnectionStringTable(NetConnection* owner) : mOwner(owner)
{
   mOldest.newer = &mNewest;
   mNewest.older = &mOldest;
   // Every slot is linked from the start and slot 0 is the first taken, so mOldest.newer is never
   // a sentinel.
   for (U32 i = 0; i < EntryCount; i++)
   {
      mEntries[i].index = i;
      linkNewest(&mEntries[i]);
   }
}

void ConnectionStringTable::unlink(Entry* entry)
{
   entry->older->newer = entry->newer;
   entry->newer->older = entry->older;
}

void ConnectionStringTable::linkNewest(Entry* entry)
{
   entry->older = mNewest.older;
   entry->newer = &mNewest;
   mNewest.older->newer = entry;
   mNewest.older = entry;
}

void ConnectionStringTable::leaveBucket(Entry* entry)
{
   if (!entry->inBucket)
      return;
   // The bucket comes from the string still held (index 37 gives 37 & 31 = 5), so this must run
   // before the string is replaced.
   Entry** link = &mBuckets[entry->string.getIndex() & (EntryCount - 1)];
   while (*link && *link != entry)
      link = &(*link)->nextInBucket;
   if (*link)
      *link = entry->nextInBucket;
   entry->nextInBucket = nullptr;
   entry->inBucket = false;
}

U32 ConnectionStringTable::checkString(const NetStringHandle& string, bool* confirmed)
{
   for (Entry* walk = mBuckets[string.getIndex() & (EntryCount - 1)]; walk; walk = walk->nextInBucket)
      if (walk->string.getIndex() == string.getIndex())
      {
         unlink(walk);
         linkNewest(walk);
         if (confirmed)
            *confirmed = walk->confirmed;
         return walk->index;
      }

   Entry* entry = mOldest.newer;
   unlink(entry);
   linkNewest(entry);
   leaveBucket(entry);
   entry->string = string;
   entry->confirmed = false;
   Entry*& bucket = mBuckets[string.getIndex() & (EntryCount - 1)];
   entry->nextInBucket = bucket;
   bucket = entry;
   entry->inBucket = true;
   if (confirmed)
      *confirmed = false;
   mOwner->postNetEvent(new NetStringEvent(entry->index, string));
   return entry->index;
}

void ConnectionStringTable::confirmString(U32 index, const NetStringHandle& string)
{
   // The slot may have been recycled since the announcement; a late confirmation must not mark its
   // new string.
   if (index < EntryCount && mEntries[index].string.getIndex() == string.getIndex())
      mEntries[index].confirmed = true;
}

void ConnectionStringTable::mapString(U32 index, const NetStringHandle& string)
{
   if (index < EntryCount)
      mRemoteStrings[index] = string;
}

const NetStringHandle& ConnectionStringTable::lookupRemoteString(U32 index) const
{
   // Static, so the returned reference outlives the call.
   static const NetStringHandle none;
   return index < EntryCount ? mRemoteStrings[index] : none;
}
