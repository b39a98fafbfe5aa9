#pragma once
// Stream: the engine's abstract byte stream. Every file, memory block, zip entry and packet is
// read and written through it. Values are little-endian; strings are 8-bit.
//
// Reading contract:
// - `readBytes` (also reachable as `read(size, buffer)`) is the raw read. Some streams deliver the
//   bytes that remained at the end and still return true, leaving the status EOS.
// - The typed reads (`read(U32*)` and friends), `readFully`, the string and colour reads succeed
//   only when every byte arrived; otherwise they return false and leave the destination zeroed.
//   Code that reads fixed-size records should use them, never the raw read.

#include "core/stringTable.h"
#include "platform/types.h"

class ColorI;
class ColorF;

class Stream
{
public:
   enum Status
   {
      Ok = 0,
      IOError = 1,
      EOS = 2,
      IllegalCall = 3,
      Closed = 4,
      UnknownError = 5,
   };
   enum Capability
   {
      StreamWrite = bit(0),
      StreamRead = bit(1),
      StreamPosition = bit(2),
   };

   Stream() = default;
   virtual ~Stream() = default;
   Stream(const Stream&) = delete;
   Stream& operator=(const Stream&) = delete;

   Status getStatus() const { return mStatus; }

   /// Raw read of size bytes (see the reading contract above).
   virtual bool readBytes(U32 size, void* destination) = 0;
   virtual bool writeBytes(U32 size, const void* source) = 0;
   virtual bool hasCapability(Capability capability) const = 0;
   virtual U32 getPosition() const = 0;
   virtual bool setPosition(U32 position) = 0;
   virtual U32 getStreamSize() = 0;

   /// Reads a one-byte length and that many bytes into buffer (at least 256 bytes), terminated.
   /// A string that did not arrive whole reads as "".
   virtual void readString(char buffer[256]);
   /// Writes the length (cut to maxLength, at most 255) as one byte, then the bytes. Null writes "".
   virtual void writeString(const char* string, S32 maxLength = 255);

   bool read(U32 size, void* destination) { return readBytes(size, destination); }
   bool write(U32 size, const void* source) { return writeBytes(size, source); }
   /// True only when all size bytes arrived; otherwise false with the destination zeroed.
   bool readFully(U32 size, void* destination);

   bool read(U8* value) { return readFully(sizeof(*value), value); }
   bool read(S8* value) { return readFully(sizeof(*value), value); }
   bool read(U16* value) { return readLittleEndian(value); }
   bool read(S16* value) { return readLittleEndian(value); }
   bool read(U32* value) { return readLittleEndian(value); }
   bool read(S32* value) { return readLittleEndian(value); }
   bool read(U64* value) { return readLittleEndian(value); }
   bool read(S64* value) { return readLittleEndian(value); }
   bool read(F32* value) { return readLittleEndian(value); }
   bool read(F64* value) { return readLittleEndian(value); }
   bool read(bool* value) { return readBool(value); }

   bool write(U8 value) { return writeBytes(sizeof(value), &value); }
   bool write(S8 value) { return writeBytes(sizeof(value), &value); }
   bool write(U16 value) { return writeLittleEndian(value); }
   bool write(S16 value) { return writeLittleEndian(value); }
   bool write(U32 value) { return writeLittleEndian(value); }
   bool write(S32 value) { return writeLittleEndian(value); }
   bool write(U64 value) { return writeLittleEndian(value); }
   bool write(S64 value) { return writeLittleEndian(value); }
   bool write(F32 value) { return writeLittleEndian(value); }
   bool write(F64 value) { return writeLittleEndian(value); }
   bool write(bool value) { return writeBool(value); }

   /// One byte: 1 for true, 0 for false. Any non-zero byte reads as true.
   bool writeBool(bool value);
   bool readBool(bool* value);

   /// readString, then interned in the string table.
   InternedString readSTString(bool caseSensitive = false);
   /// The length cut to maxLength as a U32, then the bytes.
   void writeLongString(U32 maxLength, const char* string);
   /// Reads a U32 length and the bytes, terminated. A length above maxLength sets IOError; like a
   /// string that did not arrive whole it reads as "" and returns false.
   bool readLongString(U32 maxLength, char* buffer);
   /// The same read into storage that allocate(bytes) hands out only once the stored length is
   /// known and accepted, so a caller's generous maxLength never becomes a buffer of that size. A
   /// length above maxLength or above the bytes the stream still holds sets IOError and gives null,
   /// as does a failed length read; otherwise the terminated text (empty when it did not arrive).
   template <typename Allocate>
   char* readLongString(U32 maxLength, Allocate allocate);

   /// The text, then "\r\n".
   void writeLine(const char* text);
   /// Reads one line into buffer (size bytes with the terminator). Carriage returns are dropped
   /// wherever they occur; the line ends at '\n' (not stored) or where reading fails. A line longer
   /// than the buffer ends early; on a positionable stream the byte that did not fit stays in the
   /// stream for the next call.
   void readLine(U8* buffer, U32 size);
   void readLine(char* buffer, U32 size) { readLine(reinterpret_cast<U8*>(buffer), size); }

   /// Four bytes: red, green, blue, alpha. True only when all four moved; a failed read leaves
   /// the colour zeroed.
   bool writeColorI(const ColorI& color);
   bool readColorI(ColorI* color);
   bool writeColorF(const ColorF& color);
   bool readColorF(ColorF* color);

   /// Copies other's bytes from its position to its end in pieces of at most 1,024 bytes. True
   /// when other reaches its end; false as soon as a read from it or a write here fails.
   bool copyFrom(Stream* other);

protected:
   void setStatus(Status status) { mStatus = status; }

   /// For readLine: the bytes a buffered stream holds from its position on, which it can hand
   /// out without changing anything but the position (null when there are none). Taking them
   /// through consumeBuffered must be the same as reading them one by one.
   virtual const U8* peekBuffered(U32* count)
   {
      *count = 0;
      return nullptr;
   }
   virtual void consumeBuffered(U32 count) {}

private:
   template <typename T>
   bool readLittleEndian(T* value);
   template <typename T>
   bool writeLittleEndian(T value);

   Status mStatus = Closed;
};

/// Smallest power of two not below value; 0 gives 0x80000000.
U32 nextPowerOfTwo(U32 value);
/// Index of the highest set bit; 0 gives -1.
S32 floorLog2(U32 value);

// The engine only targets little-endian hosts, so values move as their own bytes.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "streams store little-endian values");

template <typename Allocate>
char* Stream::readLongString(U32 maxLength, Allocate allocate)
{
   U32 length = 0;
   if (!read(&length))
      return nullptr;
   const U32 position = getPosition();
   const U32 size = getStreamSize();
   const U32 bytesLeft = size > position ? size - position : 0;
   if (length > maxLength || length > bytesLeft)
   {
      setStatus(IOError);
      return nullptr;
   }
   char* buffer = allocate(length + 1);
   if (!readFully(length, buffer))
      length = 0;
   buffer[length] = 0;
   return buffer;
}

template <typename T>
inline bool Stream::readLittleEndian(T* value)
{
   return readFully(sizeof(T), value);
}

template <typename T>
inline bool Stream::writeLittleEndian(T value)
{
   return writeBytes(sizeof(T), &value);
}
