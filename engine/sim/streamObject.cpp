/*
 * Lets scripts work an engine stream through a StreamObject that points at it. Each script method
 * fetches the pointer anew on every call and has an answer ready for null, because the stream can
 * be detached while the object lives on, as ZipObject does when it closes an entry. Without a
 * stream, reads give an empty string, positions and sizes give 0, end tests give true and writes
 * do nothing.
 */
#include "sim/streamObject.h"

#include "console/console.h"
#include "sim/simManager.h"
#include "core/stream.h"
#include "core/stringFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

IMPLEMENT_CONOBJECT(StreamObject);

// The stream must be set before the object is registered. One built by the default constructor
// holds null and is turned away here, before the parent's onAdd runs.
bool StreamObject::onAdd()
{
   if (!mStream)
   {
      Con::error("StreamObject::onAdd - StreamObject can not be instantiated from script.");
      return false;
   }
   return Parent::onAdd();
}

bool StreamObject::copyFrom(StreamObject* other)
{
   if (!other || !mStream || !other->mStream)
      return false;
   return mStream->copyFrom(other->mStream);
}

namespace
{
   // The names are looked up by the numeric value of the status, so their order has to match the
   // Stream::Status values. The unsigned cast lets one comparison catch both ends: -1 becomes
   // 4294967295 and gives "Invalid", as does 6.
   const char* statusName(Stream::Status status)
   {
      static const char* names[] = {"Ok", "IOError", "EOS", "IllegalCall", "Closed", "UnknownError"};
      const U32 index = U32(status);
      return index < sizeof(names) / sizeof(names[0]) ? names[index] : "Invalid";
   }
}

// The two numbers after the return type bound argc, which counts the method name and the object
// too. So 2, 2 takes no script argument, and the first real one is argv[2].
CONSOLE_METHOD(StreamObject, getStatus, const char*, 2, 2, "() Gets the current status of the StreamObject")
{
   Stream* stream = object->getStream();
   return stream ? statusName(stream->getStatus()) : "";
}

CONSOLE_METHOD(StreamObject, isEOS, bool, 2, 2, "() Test for end of stream")
{
   Stream* stream = object->getStream();
   // A missing stream counts as ended, so a script loop that reads until the end stops instead of
   // spinning. The test looks at the stream's status and does not compare position with size.
   return !stream || stream->getStatus() == Stream::EOS;
}

CONSOLE_METHOD(StreamObject, isEOF, bool, 2, 2, "() Test for end of file stream (identical to isEOS()")
{
   Stream* stream = object->getStream();
   return !stream || stream->getStatus() == Stream::EOS;
}

CONSOLE_METHOD(StreamObject, getPosition, S32, 2, 2, "()")
{
   Stream* stream = object->getStream();
   return stream ? S32(stream->getPosition()) : 0;
}

CONSOLE_METHOD(StreamObject, setPosition, bool, 3, 3, "(newPosition) Resets the current stream position")
{
   Stream* stream = object->getStream();
   // Text that is not a number becomes 0 in atoi, so it asks for the start of the stream.
   return stream && stream->setPosition(U32(std::atoi(argv[2])));
}

CONSOLE_METHOD(StreamObject, getStreamSize, S32, 2, 2, "() Get the size of the stream")
{
   Stream* stream = object->getStream();
   return stream ? S32(stream->getStreamSize()) : 0;
}

CONSOLE_METHOD(StreamObject, readLine, const char*, 2, 2, "() Read the stream until '\\n' or EOS")
{
   Stream* stream = object->getStream();
   if (!stream)
      return "";
   // The size given to readLine must match the size allocated here.
   char* buffer = Con::allocReturnBuffer(256);
   stream->readLine(buffer, 256);
   return buffer;
}

CONSOLE_METHOD(StreamObject, writeLine, void, 3, 3, "(line) Writes a line of text to the stream buffer")
{
   if (Stream* stream = object->getStream())
      stream->writeLine(argv[2]);
}

CONSOLE_METHOD(StreamObject, readSTString, const char*, 2, 3,
               "([caseSensitive = false]) Read a String and insert it into a StringTable")
{
   Stream* stream = object->getStream();
   if (!stream)
      return "";
   return stream->readSTString(argc > 2 && Str::toBool(argv[2]));
}

CONSOLE_METHOD(StreamObject, readString, const char*, 2, 2, "() Reads a string from a stream buffer")
{
   Stream* stream = object->getStream();
   if (!stream)
      return "";
   char* buffer = Con::allocReturnBuffer(256);
   stream->readString(buffer);
   return buffer;
}

CONSOLE_METHOD(StreamObject, readLongString, const char*, 3, 3,
               "(maxLength) Reads a string of provided length from the stream buffer.")
{
   Stream* stream = object->getStream();
   const S32 maxLength = std::atoi(argv[2]);
   // A negative length is refused before the cast, which would turn -1 into 4294967295.
   if (!stream || maxLength < 0)
      return "";
   // Sized from the stored length once it is accepted, never from the script's number.
   const char* text = stream->readLongString(U32(maxLength), [](U32 bytes) { return Con::allocReturnBuffer(bytes); });
   return text ? text : "";
}

CONSOLE_METHOD(StreamObject, writeLongString, void, 4, 4,
               "(maxLength, string) Writes a string to buffer or provided length")
{
   // A negative length would wrap to a huge one and write the whole text under it.
   const S32 maxLength = std::atoi(argv[2]);
   // A negative length is raised to 0, so -5 writes with a limit of 0.
   if (Stream* stream = object->getStream())
      stream->writeLongString(U32(std::max(maxLength, 0)), argv[3]);
}

CONSOLE_METHOD(StreamObject, writeString, void, 3, 4,
               "(string, [maxLength = 255]) Write a string to the stream buffer")
{
   if (Stream* stream = object->getStream())
      stream->writeString(argv[2], argc > 3 ? std::atoi(argv[3]) : 255);
}

CONSOLE_METHOD(StreamObject, copyFrom, bool, 3, 3,
               "(StreamObject other) Copies stream contents from current position")
{
   // An unknown object and one of another class both end up as null here, which copyFrom answers
   // with false.
   StreamObject* other = dynamic_cast<StreamObject*>(Sim::findObject(argv[2]));
   return object->copyFrom(other);
}
