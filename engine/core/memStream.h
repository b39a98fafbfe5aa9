#pragma once
// A stream over a caller's memory block, which it neither owns nor frees.

#include "core/stream.h"

class MemStream : public Stream
{
public:
   MemStream(U32 bufferSize, void* buffer, bool allowRead = true, bool allowWrite = true);
   ~MemStream() override;

   /// Copies what remains (up to size bytes); false with the status EOS when not everything could
   /// be read.
   bool readBytes(U32 size, void* destination) override;
   /// Copies what fits; false when not everything fitted. The status is EOS at the buffer's end.
   bool writeBytes(U32 size, const void* source) override;
   bool hasCapability(Capability capability) const override;
   U32 getPosition() const override { return mPosition; }
   /// The buffer's size is a valid position (EOS); anything beyond fails with UnknownError.
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mBufferSize; }

private:
   /// How many of size bytes lie between the position and the buffer's end.
   U32 bytesFrom(U32 size) const;

   U32 mBufferSize;
   U8* mBuffer;
   U32 mCapabilities;
   U32 mPosition = 0;
};
