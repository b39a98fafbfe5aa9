/*
 * Keeps the filled sound buffers as a linked list and turns a change of playing buffer into
 * elapsed seconds. postBuffer pushes each record at the head, so advancetime can cut the list at
 * the oldest match and everything behind it is older and already heard. Cut records go to a free
 * list for reuse, and one mutex covers the list, the pool and the last buffer seen.
 */
#include "video/theoraPlayerClock.h"

#include "console/console.h"

PlaybackClock::PlaybackClock() : mChunker(DataChunker::ChunkSize), mMutex(Mutex::create())
{
}

PlaybackClock::~PlaybackClock()
{
   reset();
   delete mMutex;
}

PlaybackClock::Record* PlaybackClock::allocRecord()
{
   Record* record = mFreeRecords;
   if (record)
      mFreeRecords = record->next;
   else
      record = static_cast<Record*>(mChunker.alloc(sizeof(Record)));
   mLiveRecords++;
   return record;
}

void PlaybackClock::freeRecord(Record* record)
{
   record->next = mFreeRecords;
   mFreeRecords = record;
   // With nothing live, every block goes back at once: a long video leaves no pool behind.
   if (--mLiveRecords == 0)
   {
      mFreeRecords = nullptr;
      mChunker.releaseAll();
   }
}

void PlaybackClock::postBuffer(U32 buffer, F64 duration)
{
   MutexHandle lock(*mMutex);
   Record* record = allocRecord();
   record->buffer = buffer;
   record->duration = duration;
   record->next = mHead;
   mHead = record;
}

F64 PlaybackClock::advancetime(U32 buffer)
{
   MutexHandle lock(*mMutex);
   if (buffer == mLastBuffer)
      return 0.0;
   // Set before the search, so a buffer without a posting warns once, not on each call while it
   // plays.
   mLastBuffer = buffer;

   // A buffer is posted again each time it is refilled: the oldest posting is the one playing.
   Record** link = nullptr;
   for (Record** walk = &mHead; *walk; walk = &(*walk)->next)
      if ((*walk)->buffer == buffer)
         link = walk;
   if (!link)
   {
      Con::warn("PlaybackClock::advancetime - no last occurrence for buffer %d found!", S32(buffer));
      return 0.0;
   }
   F64 elapsed = 0.0;
   Record* record = *link;
   *link = nullptr;
   while (record)
   {
      // Read before freeRecord, which overwrites the link and may release the block holding the
      // record.
      Record* next = record->next;
      elapsed += record->duration;
      freeRecord(record);
      record = next;
   }
   return elapsed;
}

void PlaybackClock::reset()
{
   MutexHandle lock(*mMutex);
   mHead = nullptr;
   mFreeRecords = nullptr;
   mLiveRecords = 0;
   mChunker.releaseAll();
   mLastBuffer = U32(-1);
}

U32 PlaybackClock::getPostedCount()
{
   MutexHandle lock(*mMutex);
   return mLiveRecords;
}
