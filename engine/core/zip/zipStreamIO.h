#pragma once
// Field reading and writing for the zip records. A read that the stream cannot satisfy in full
// (a record cut short by the end of the file) leaves the value 0 and reports false, so damaged
// archives never hand uninitialised bytes to the caller.

#include "core/stream.h"
#include "platform/types.h"

#include <cstring>

namespace Zip
{
   inline bool readExact(Stream* stream, U32 size, void* destination)
   {
      return size == 0 || stream->readFully(size, destination);
   }
   inline bool readU16(Stream* stream, U16& value) { return stream->read(&value); }
   inline bool readU32(Stream* stream, U32& value) { return stream->read(&value); }
   inline bool writeU16(Stream* stream, U16 value) { return stream->write(value); }
   inline bool writeU32(Stream* stream, U32 value) { return stream->write(value); }

   /// How many bytes of a name or comment a record stores: its length field has 16 bits, and the
   /// bytes written must be exactly as many as that field says, or every later record is lost.
   inline U32 storedTextLength(const char* text)
   {
      const U32 length = text ? U32(std::strlen(text)) : 0;
      return length > 0xFFFF ? 0xFFFF : length;
   }

   /// Reads `length` bytes into a new zero-terminated string (freed with delete[]).
   inline bool readText(Stream* stream, U32 length, char*& text)
   {
      text = new char[length + 1];
      const bool ok = readExact(stream, length, text);
      text[length] = 0;
      return ok;
   }

   /// Reads `length` bytes as the new owned text of `field` (the old text is freed). A short read
   /// still leaves the field holding what was read, zero-terminated.
   inline bool readTextInto(Stream* stream, U32 length, char*& field)
   {
      char* text = nullptr;
      const bool ok = readText(stream, length, text);
      delete[] field;
      field = text;
      return ok;
   }

   /// Reads a record's signature word into `field`; true when it is the one expected.
   inline bool readSignature(Stream* stream, U32& field, U32 expected)
   {
      U32 signature = 0;
      readU32(stream, signature);
      field = signature;
      return signature == expected;
   }
}
