#pragma once
// Streams that read through another stream. ResizeFilterStream shows a window of its inner stream
// (a stored zip entry inside an archive file): positions are relative to the window's start and
// every read puts the inner stream's position back where it was.

#include "core/stream.h"

class FilterStream : public Stream
{
public:
   virtual bool attachStream(Stream* stream) = 0;
   virtual void detachStream() = 0;
   virtual Stream* getStream() = 0;

   /// Forwards to the inner stream and takes over its status.
   bool readBytes(U32 size, void* destination) override;
   /// Filters are read-only unless a subclass says otherwise.
   bool writeBytes(U32 size, const void* source) override;
   bool hasCapability(Capability capability) const override;
   U32 getPosition() const override;
   bool setPosition(U32 position) override;
   U32 getStreamSize() override;

protected:
   /// The inner stream for the const forwards; getStream is not const.
   virtual const Stream* getConstStream() const { return const_cast<FilterStream*>(this)->getStream(); }
};

class ResizeFilterStream : public FilterStream
{
public:
   ResizeFilterStream() = default;
   ~ResizeFilterStream() override;

   /// The window starts as the whole inner stream, at position 0 with the status EOS.
   bool attachStream(Stream* stream) override;
   void detachStream() override;
   Stream* getStream() override { return mStream; }

   /// Sets the window; fails without an inner stream or when the window does not lie inside it.
   bool setStreamOffset(U32 start, U32 size);

   bool readBytes(U32 size, void* destination) override;
   U32 getPosition() const override { return mStream ? mPosition : 0; }
   /// Positions inside the window succeed; anything else moves to the window's end and fails.
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mSize; }

private:
   Stream* mStream = nullptr;
   U32 mStart = 0;
   U32 mSize = 0;
   U32 mPosition = 0;
};
