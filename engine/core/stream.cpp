#include "core/stream.h"

#include "core/color.h"

#include <algorithm>
#include <cstring>

bool Stream::readFully(U32 size, void* destination)
{
   if (size == 0)
      return readBytes(0, destination);
   // A raw read may stop at the end of the data and still succeed (a file at its end, a window
   // of another stream); only the distance travelled tells whether every byte came.
   const bool positioned = hasCapability(StreamPosition);
   const U32 before = getPosition();
   bool complete = readBytes(size, destination);
   if (complete && (positioned || getStatus() == EOS))
      complete = getPosition() - before == size;
   if (!complete)
      std::memset(destination, 0, size);
   return complete;
}

bool Stream::writeBool(bool value)
{
   const U8 byte = value ? 1 : 0;
   return writeBytes(1, &byte);
}

bool Stream::readBool(bool* value)
{
   U8 byte = 0;
   const bool ok = readFully(1, &byte);
   *value = byte != 0;
   return ok;
}

void Stream::readString(char buffer[256])
{
   U8 length = 0;
   if (!read(&length) || !readFully(length, buffer))
      length = 0;
   buffer[length] = 0;
}

void Stream::writeString(const char* string, S32 maxLength)
{
   U32 length = string ? U32(std::strlen(string)) : 0;
   // The length travels as one byte, so nothing longer than 255 can be written faithfully.
   const U32 limit = U32(std::clamp(maxLength, S32(0), S32(255)));
   if (length > limit)
      length = limit;
   write(U8(length));
   if (length)
      writeBytes(length, string);
}

InternedString Stream::readSTString(bool caseSensitive)
{
   char buffer[256];
   readString(buffer);
   return StringTable->insert(buffer, caseSensitive);
}

void Stream::writeLongString(U32 maxLength, const char* string)
{
   U32 length = string ? U32(std::strlen(string)) : 0;
   if (length > maxLength)
      length = maxLength;
   write(length);
   if (length)
      writeBytes(length, string);
}

bool Stream::readLongString(U32 maxLength, char* buffer)
{
   U32 length = 0;
   buffer[0] = 0;
   if (!read(&length))
      return false;
   if (length > maxLength)
   {
      setStatus(IOError);
      return false;
   }
   if (!readFully(length, buffer))
   {
      buffer[0] = 0;
      return false;
   }
   buffer[length] = 0;
   return true;
}

void Stream::writeLine(const char* text)
{
   writeBytes(U32(std::strlen(text)), text);
   writeBytes(2, "\r\n");
}

void Stream::readLine(U8* buffer, U32 size)
{
   if (size == 0)
      return;
   U32 stored = 0;
   for (;;)
   {
      // Whatever the stream holds in memory is scanned in place: the same bytes, in the same
      // order, as the byte-by-byte reads below would take.
      U32 held = 0;
      if (const U8* bytes = peekBuffered(&held))
      {
         U32 used = 0;
         bool lineDone = false;
         while (used < held)
         {
            const U8 byte = bytes[used];
            if (byte == '\n')
            {
               ++used;
               lineDone = true;
               break;
            }
            if (byte != '\r')
            {
               if (stored == size - 1)
               {
                  lineDone = true; // the byte that did not fit stays in the stream
                  break;
               }
               buffer[stored++] = byte;
            }
            ++used;
         }
         consumeBuffered(used);
         if (lineDone)
            break;
      }

      // A read that succeeds without delivering a byte (the end of a file) leaves the carriage
      // return in place, which is dropped like a real one; the next read then fails.
      U8 byte = '\r';
      if (!readBytes(1, &byte))
         break;
      if (byte == '\r')
         continue;
      if (byte == '\n')
         break;
      if (stored == size - 1)
      {
         // The line is longer than the buffer: keep the byte that did not fit for the next call.
         if (hasCapability(StreamPosition))
            setPosition(getPosition() - 1);
         break;
      }
      buffer[stored++] = byte;
   }
   buffer[stored] = 0;
}

bool Stream::writeColorI(const ColorI& color)
{
   const U8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
   return writeBytes(4, bytes);
}

bool Stream::readColorI(ColorI* color)
{
   U8 bytes[4];
   if (!readFully(4, bytes))
   {
      color->set(0, 0, 0, 0);
      return false;
   }
   color->set(bytes[0], bytes[1], bytes[2], bytes[3]);
   return true;
}

bool Stream::writeColorF(const ColorF& color)
{
   return writeColorI(color.toColorI());
}

bool Stream::readColorF(ColorF* color)
{
   ColorI bytes;
   const bool ok = readColorI(&bytes);
   *color = bytes.toColorF();
   return ok;
}

bool Stream::copyFrom(Stream* other)
{
   U8 piece[1024];
   const U32 size = other->getStreamSize();
   U32 position = other->getPosition();
   while (position < size)
   {
      const U32 wanted = std::min<U32>(size - position, sizeof(piece));
      if (!other->readBytes(wanted, piece))
         return false;
      U32 delivered = wanted;
      const bool atEnd = other->getStatus() == EOS;
      if (atEnd)
         delivered = std::min(wanted, other->getPosition() - position);
      if (delivered && !writeBytes(delivered, piece))
         return false;
      if (atEnd)
         return true;
      position += wanted;
   }
   return true;
}

U32 nextPowerOfTwo(U32 value)
{
   if (value == 0)
      return 0x80000000u;
   if (value > 0x80000000u)
      return 0x80000000u;
   U32 power = 1;
   while (power < value)
      power <<= 1;
   return power;
}

S32 floorLog2(U32 value)
{
   if (value == 0)
      return -1;
   return 31 - __builtin_clz(value);
}
