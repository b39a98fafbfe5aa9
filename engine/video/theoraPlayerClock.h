#pragma once
// The video player's sound clock. The decode thread posts every AL buffer it fills with its play
// length; when OpenAL reports a new buffer playing, the clock jumps by the lengths of every
// buffer posted up to and including it, so the time follows the sound that was actually heard in
// whole buffers. Both the decode thread and the main thread read the clock; the mutex also
// guards whatever the owner accumulates from it (the owner takes it around its own sums).

#include "core/dataChunker.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

class PlaybackClock
{
public:
   PlaybackClock();
   ~PlaybackClock();
   PlaybackClock(const PlaybackClock&) = delete;
   PlaybackClock& operator=(const PlaybackClock&) = delete;

   /// Records a buffer just queued with its play length in seconds.
   void postBuffer(U32 buffer, F64 duration);
   /// The seconds to add now that buffer plays: 0 while the same buffer keeps playing; else the
   /// lengths of the oldest posting of buffer and everything posted before it, which are dropped.
   /// A buffer never posted warns and adds 0.
   F64 advancetime(U32 buffer);
   /// Forgets every posting and the last buffer, returning the record blocks.
   void reset();

   /// Records currently posted (for tests and the leak check of long plays).
   U32 getPostedCount();
   /// The lock the clock's list lives under; owners hold it around sums they keep from it.
   Mutex& getMutex() { return *mMutex; }

private:
   struct Record
   {
      U32 buffer;
      F64 duration;
      Record* next;
   };
   Record* allocRecord();
   void freeRecord(Record* record);

   DataChunker mChunker;
   Record* mFreeRecords = nullptr;
   U32 mLiveRecords = 0;
   Record* mHead = nullptr; ///< newest first
   U32 mLastBuffer = U32(-1);
   Mutex* mMutex;
};
