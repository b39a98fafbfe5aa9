#pragma once
// A connection's table of tagged strings: 32 slots that tell the peer, once each, which text an
// index stands for, so that afterwards the text crosses as a 5-bit index. A string that is not in
// the table takes the slot used least recently and is announced to the peer (a NetStringEvent,
// ordered like every event, so the peer learns the new text before any later event that uses
// it). The table also keeps the strings the peer announced for its own indices.

#include "net/netStringTable.h"
#include "platform/types.h"

class NetConnection;

class ConnectionStringTable
{
public:
   enum : U32
   {
      EntryCount = 32,
      EntryBitSize = 5,
   };

   explicit ConnectionStringTable(NetConnection* owner);
   ConnectionStringTable(const ConnectionStringTable&) = delete;
   ConnectionStringTable& operator=(const ConnectionStringTable&) = delete;

   /// The slot of string, which becomes the most recently used; a string new to the table takes
   /// the oldest slot and is announced. confirmed (when given) tells whether the peer has it.
   U32 checkString(const NetStringHandle& string, bool* confirmed = nullptr);
   /// The peer has the string of index (when the slot still holds that string).
   void confirmString(U32 index, const NetStringHandle& string);
   /// The string the peer announced for its index.
   void mapString(U32 index, const NetStringHandle& string);
   /// The string the peer announced for index (a null handle when it announced none).
   const NetStringHandle& lookupRemoteString(U32 index) const;

private:
   struct Entry
   {
      NetStringHandle string;
      U32 index = 0;
      Entry* nextInBucket = nullptr;
      Entry* newer = nullptr;
      Entry* older = nullptr;
      bool confirmed = false;
      bool inBucket = false;
   };

   void unlink(Entry* entry);
   void linkNewest(Entry* entry);
   void leaveBucket(Entry* entry);

   NetConnection* mOwner;
   Entry mEntries[EntryCount];
   Entry* mBuckets[EntryCount] = {};
   /// Sentinels of the use-ordered list: oldest after mOldest, newest before mNewest.
   Entry mOldest;
   Entry mNewest;
   NetStringHandle mRemoteStrings[EntryCount];
};
