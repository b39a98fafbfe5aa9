/*
 * Holds the non-template half of the stream scheme: the program-wide serialise key counter, the
 * value readers and writers, the class header and the log messages. On loading, the header is
 * checked first and then a version's reader pulls the body through z2dStreamReader; saving takes
 * the same path with z2dStreamWriter. Failure is sticky in both: once mOk is false no later
 * success sets it back, so a long chain of calls can be tested once at its end.
 */
#include "scene/objectStream.h"

#include "console/console.h"
#include "core/color.h"

#include <cstring>

// ---- serialise keys ----------------------------------------------------------------------------

namespace
{
   U32 sSerialiseKeyCounter = z2dFirstSerialiseKey + 1;
}

// At the top of the range the keys run 4294967295, 0, 2, stepping over 1.
U32 z2dNextSerialiseKey()
{
   // Skips the initial key when the counter wraps, so a fresh object is never taken as written.
   if (++sSerialiseKeyCounter == z2dFirstSerialiseKey)
      ++sSerialiseKeyCounter;
   return sSerialiseKeyCounter;
}

U32 z2dCurrentSerialiseKey()
{
   return sSerialiseKeyCounter;
}

// ---- reading -------------------------------------------------------------------------------------

z2dStreamReader& z2dStreamReader::read(F32& value)
{
   // The finite test runs only after a successful read. A refused value becomes 0, so the caller
   // is left with a usable number even before it tests ok().
   if (!mStream.read(&value) || !std::isfinite(value))
   {
      value = 0.0f;
      mOk = false;
   }
   return *this;
}

z2dStreamReader& z2dStreamReader::read(Point2F& value)
{
   // The second read runs even when the first failed; the sticky flag keeps the failure.
   return read(value.x).read(value.y);
}

z2dStreamReader& z2dStreamReader::read(ColorF& value)
{
   return step(mStream.readColorF(&value));
}

z2dStreamReader& z2dStreamReader::readString(char (&buffer)[256])
{
   // The length byte and the bytes are read as raw values (not through the stream's own string
   // coding, which a bit stream replaces), so a copy in memory holds the bytes a file holds, and
   // a string cut short is seen as a failed read.
   U8 length = 0;
   buffer[0] = 0;
   // A zero length skips the second read. The largest length, 255, still leaves buffer[255] for
   // the terminator.
   if (!mStream.read(&length) || (length && !mStream.readFully(length, buffer)))
   {
      buffer[0] = 0;
      mOk = false;
      return *this;
   }
   buffer[length] = 0;
   return *this;
}

z2dStreamReader& z2dStreamReader::readCount(S32& count, S32 maxCount, U32 bytesPerItem)
{
   if (!mStream.read(&count))
   {
      count = 0;
      mOk = false;
      return *this;
   }
   // The sign is tested first, so the cast to U64 never sees a negative count. The 64-bit product
   // cannot wrap: 0x20000000 items of 8 bytes would come to 0 in 32 bits and pass.
   if (count < 0 || count > maxCount || U64(count) * bytesPerItem > bytesLeft())
   {
      // With a count of 0, a loop over the items does nothing.
      count = 0;
      mOk = false;
   }
   return *this;
}

U32 z2dStreamReader::bytesLeft()
{
   // The largest U32 makes the size test in readCount pass for ordinary counts, leaving maxCount
   // as the limit.
   if (!mStream.hasCapability(Stream::StreamPosition))
      return U32(-1);
   const U32 size = mStream.getStreamSize();
   const U32 position = mStream.getPosition();
   // A position at or past the end gives 0, where the unsigned subtraction would wrap to a huge
   // number.
   return size > position ? size - position : 0;
}

// ---- writing -------------------------------------------------------------------------------------

z2dStreamWriter& z2dStreamWriter::write(const Point2F& value)
{
   return write(value.x).write(value.y);
}

z2dStreamWriter& z2dStreamWriter::write(const ColorF& value)
{
   return step(mStream.writeColorF(value));
}

z2dStreamWriter& z2dStreamWriter::writeString(const char* text)
{
   U32 length = text ? U32(std::strlen(text)) : 0;
   // The length must fit its one byte: a text of 300 characters is stored as its first 255, and
   // this does not count as a failure. Null is stored like an empty text.
   if (length > 255)
      length = 255;
   step(mStream.write(U8(length)));
   if (length)
      step(mStream.writeBytes(length, text));
   return *this;
}

// ---- headers and messages ------------------------------------------------------------------------

bool z2dReadStreamHeader(Stream& stream, const z2dStreamClass& desc, S32& version)
{
   S32 id = 0;
   version = 0;
   // Both values are consumed before the ID is compared, so after a mismatch the stream stands
   // past the header and is not rewound.
   if (!stream.read(&id) || !stream.read(&version))
      return false;
   if (U32(id) != desc.headerId)
   {
      z2dStreamMessages::invalidHeaderId(desc.name);
      return false;
   }
   return true;
}

bool z2dWriteStreamHeader(Stream& stream, const z2dStreamClass& desc, S32 version)
{
   if (!stream.write(S32(desc.headerId)) || !stream.write(version))
   {
      z2dStreamMessages::couldNotSaveHeader(desc.name);
      return false;
   }
   return true;
}

namespace z2dStreamMessages
{
   void invalidHeaderId(const char* className)
   {
      Con::warn("%s::loadStream() - Invalid Stream Header ID!", className);
   }
   void noLoadHandler(const char* className, S32 version)
   {
      Con::warn("%s::loadStream() - Could not find handler for Version %d!", className, version);
   }
   void loadingDeprecated(const char* className, S32 version)
   {
      Con::warn("%s::loadStream() - Loading Deprecated Version %d! (Save as higher version!)", className, version);
   }
   void couldNotSaveHeader(const char* className)
   {
      Con::warn("%s::saveStream() - Couldn't Save Stream Header/Version!", className);
   }
   void noSaveHandler(const char* className, S32 version)
   {
      Con::warn("%s::saveStream() - Could not find handler for Version %d!", className, version);
   }
   void savingDeprecated(const char* className, S32 version)
   {
      Con::warn("%s::saveStream() - Saving Deprecated Version %d!", className, version);
   }
   bool warnDeprecated()
   {
      return Con::getBoolVariable("$pref::Z2D::warnFileDeprecated", false);
   }
}
