#pragma once
// BitStream: a stream addressed in bits. The network protocol packs flags, small integers,
// quantised floats, unit vectors, class ids and Huffman-coded strings into datagrams of at most
// 1,500 bytes; chunk files use it for their chunk headers.
//
// Bit order: stream bit i is bit (i AND 7) of byte (i >> 3), least significant bit first; values
// of several bits are written low bit first, so an integer's bytes land in little-endian order.
// Every write clears the bits above its end in the last byte it touches, so a packet's padding is
// zero whatever the buffer held before.
//
// Reading or writing past the limits sets the error flag and does nothing else; later operations
// go on, and callers test the flag once at the end (a packet that set it is dropped).

#include "core/stream.h"
#include "math/mPoint3.h"
#include "platform/types.h"

class BitStream : public Stream
{
protected:
   U8* mDataPtr = nullptr; ///< not owned (except by ResizeBitStream)
   U32 mBufSize = 0;       ///< bytes
   S32 mBitNum = 0;        ///< the position in bits
   bool mError = false;
   S32 mReadLimit = 0;  ///< bits
   S32 mWriteLimit = 0; ///< bits
   char* mStringBuffer = nullptr; ///< 256 bytes of the caller, for prefix reuse; null when none
   U32 mPacketState = 0;          ///< a word of the connection layer

public:
   enum Constants
   {
      MaxPacketDataSize = 1500,
      /// Strings travel with a one-byte length.
      MaxStringLength = 255,
   };

   BitStream(void* buffer, U32 size, S32 maxWriteSize = -1) { setBuffer(buffer, size, maxWriteSize); }
   ~BitStream() override = default;

   /// Restarts the stream on another buffer: position 0, read limit size bytes, write limit
   /// maxWriteSize bytes (size when negative), error and packet state cleared.
   void setBuffer(void* buffer, U32 size, S32 maxWriteSize = -1);
   U8* getBuffer() { return mDataPtr; }
   const U8* getBuffer() const { return mDataPtr; }
   U32 getBufferSize() const { return mBufSize; }

   // ---- Stream --------------------------------------------------------------------------------
   /// size x 8 bits; false when they do not fit before the read limit (nothing is read).
   bool readBytes(U32 size, void* destination) override;
   bool writeBytes(U32 size, const void* source) override;
   bool hasCapability(Capability) const override { return true; }
   /// In bytes, rounded up.
   U32 getPosition() const override { return (U32(mBitNum) + 7) / 8; }
   bool setPosition(U32 position) override;
   U32 getStreamSize() override { return mBufSize; }
   /// A Huffman-coded string; with a string buffer it may reuse the previous string's prefix.
   void readString(char buffer[256]) override;
   void writeString(const char* string, S32 maxLength = MaxStringLength) override;

   // ---- bits ----------------------------------------------------------------------------------
   virtual void writeBits(S32 bitCount, const void* source);
   virtual void readBits(S32 bitCount, void* destination);
   /// Returns the flag, or false when it did not fit.
   virtual bool writeFlag(bool flag);
   virtual bool readFlag();

   S32 getCurPos() const { return mBitNum; }
   void setCurPos(U32 bitPosition) { mBitNum = S32(bitPosition); }
   bool isValid() const { return !mError; }
   bool getError() const { return mError; }
   void clearError() { mError = false; }
   /// For readers of the stream's content that find it malformed: callers test one flag.
   void setError() { mError = true; }
   S32 getBytesLeftToRead() const { return mReadLimit / 8 - S32(getPosition()); }
   S32 getReadLimit() const { return mReadLimit; }
   S32 getWriteLimit() const { return mWriteLimit; }

   // ---- integers ------------------------------------------------------------------------------
   void writeInt(S32 value, S32 bitCount);
   /// 0 to 32 bits; the value is masked to bitCount bits.
   S32 readInt(S32 bitCount);
   /// Takes just the bits the span max - min + 1 needs (none for a single value).
   void writeIntInRange(S32 value, S32 min, S32 max);
   S32 readIntInRange(S32 min, S32 max);
   static S32 bitsForRange(S32 min, S32 max);

   // ---- quantised floats (1 to 31 bits; values truncate toward zero) --------------------------
   void writeFloat(F32 f, S32 bitCount);   ///< f in 0..1
   F32 readFloat(S32 bitCount);
   void writeSignedFloat(F32 f, S32 bitCount); ///< f in -1..1
   F32 readSignedFloat(S32 bitCount);
   /// A unit vector as two angles: the heading in bitCount + 1 bits, the elevation in bitCount.
   void writeUnitVector(const Point3F& v, S32 bitCount);
   void readUnitVector(Point3F* v, S32 bitCount);

   // ---- strings -------------------------------------------------------------------------------
   /// The 256-byte buffer that remembers the last string for prefix reuse (null: none).
   void setStringBuffer(char buffer[256]) { mStringBuffer = buffer; }
   void clearStringBuffer()
   {
      if (mStringBuffer)
         mStringBuffer[0] = 0;
   }

   void clearPacketState() { mPacketState = 0; }
   U32 getPacketState() const { return mPacketState; }
   void setPacketState(U32 state) { mPacketState = state; }

   /// The stream over the static 1,500-byte packet buffer, at position 0, readable over writeSize
   /// bytes (1,500 when 0) and writable over 1,500.
   static BitStream* getGlobalPacketStream(U32 writeSize = 0);

protected:
   BitStream() = default;

private:
   void writeHuffman(const char* string, U32 maxLength);
   /// Reads a Huffman string of at most room bytes into buffer (terminated). A longer one, or one
   /// cut short by the read limit, sets the error flag; the caller then drops the buffer.
   void readHuffman(char* buffer, U32 room);
};

/// A bit stream that owns its buffer and grows it on request.
class ResizeBitStream : public BitStream
{
protected:
   U32 mMinSpace;

public:
   /// initialSize 0 allocates twice minSpace.
   explicit ResizeBitStream(U32 minSpace = 1500, U32 initialSize = 0);
   ~ResizeBitStream() override;

   /// Makes room for at least minSpace more bytes past the position.
   void ensureSpace();

protected:
   void resizeBuffer(U32 newSize);
};

/// A bit stream that grows before every write, so writes never fail.
class InfiniteBitStream : public ResizeBitStream
{
public:
   InfiniteBitStream();

   void writeBits(S32 bitCount, const void* source) override;
   bool writeFlag(bool flag) override;

   /// Shrinks the buffer to the position plus twice minSpace, keeping the content.
   void compact();
   /// Writes the bytes written so far (getPosition of them) to another stream.
   bool writeToStream(Stream& stream);
   /// CRC-32 register of the bytes written so far, from 0xFFFFFFFF, not inverted.
   U32 getStreamCRC();

private:
   void validate(U32 extraBytes);
};
