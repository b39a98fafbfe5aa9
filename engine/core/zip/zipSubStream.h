#pragma once
// The filters between a deflated zip entry and its user: ZipSubRStream inflates an entry while it
// is read, ZipSubWStream deflates one while it is written. Both speak raw deflate data (no zlib
// header), as the zip format stores it.

#include "core/resizeStream.h"
#include "platform/types.h"

class ZipSubRStream : public FilterStream
{
public:
   enum
   {
      InputBufferSize = 4096,
   };

   ZipSubRStream();
   ~ZipSubRStream() override;

   /// The entry's uncompressed size: the stream's size and the bound of positioning.
   void setUncompressedSize(U32 size) { mUncompressedSize = size; }

   bool attachStream(Stream* stream) override;
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   bool hasCapability(Capability capability) const override;
   U32 getPosition() const override;
   /// Forward moves inflate and discard; backward moves restart from the entry's start, except
   /// that returning to the furthest point reached before the last backward move resumes there.
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mUncompressedSize; }

   bool readBytes(U32 size, void* destination) override;
   bool writeBytes(U32 size, const void* source) override;

private:
   /// The inflater with its input and its place; a second one keeps the furthest point reached
   /// before a backward move.
   struct State;
   State* newState();
   static void freeState(State* state);
   bool refill();
   bool skip(U32 count);

   Stream* mStream = nullptr;
   U32 mUncompressedSize = 0;
   U32 mInnerStart = 0;
   State* mState = nullptr;
   State* mResume = nullptr;
};

class ZipSubWStream : public FilterStream
{
public:
   enum
   {
      OutputBufferSize = 2 * 1024 * 1024,
   };

   ZipSubWStream();
   ~ZipSubWStream() override;

   bool attachStream(Stream* stream) override;
   /// Finishes the deflate data into the inner stream.
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   bool hasCapability(Capability capability) const override;
   U32 getPosition() const override { return 0; }
   bool setPosition(U32) override { return false; }
   U32 getStreamSize() override { return 0; }

   /// False when a write to the inner stream failed at any point (also while finishing).
   bool hasFailed() const { return mFailed; }

   bool readBytes(U32 size, void* destination) override;
   bool writeBytes(U32 size, const void* source) override;

private:
   bool flushOutput(U32 bytes);

   Stream* mStream = nullptr;
   struct State;
   State* mState = nullptr;
   bool mFailed = false;
};
