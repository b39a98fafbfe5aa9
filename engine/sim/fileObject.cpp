/*
 * Gives scripts one open text file at a time, for reading, saving or appending. Reading works on
 * an in-memory copy in mBuffer, with mPosition at the start of the next line; writing goes through
 * mWriting, which points at the save or the append stream. Both open methods call close() before
 * opening, so a failed open still ends the previous file, and close() is also what commits a save.
 */
#include "sim/fileObject.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "sim/simManager.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CONOBJECT(FileObject);

FileObject::~FileObject()
{
   close();
}

void FileObject::onRemove()
{
   close();
   Parent::onRemove();
}

bool FileObject::openForRead(const char* fileName)
{
   // Resolved before close(), because fileName may point at a line from readLine(), whose memory
   // close() frees.
   const InternedString chosen = Con::expandFilenameForReading(fileName);

   close();
   Stream* stream = ResourceManager::openStream(chosen);
   if (!stream)
      return false;
   const U32 size = ResourceManager::getSize(chosen);
   // The extra zero byte ends a last line that has no line break.
   mBuffer = new U8[size + 1];
   mBuffer[size] = 0;
   // A file that shrank since the manager sized it is refused rather than handed out with
   // uninitialised bytes.
   const bool whole = stream->readFully(size, mBuffer);
   ResourceManager::closeStream(stream);
   if (!whole)
   {
      close();
      return false;
   }
   mBufferSize = size;
   mPosition = 0;
   return true;
}

bool FileObject::openForWrite(const char* fileName, bool append)
{
   char expanded[1024];
   Con::expandFilename(expanded, sizeof(expanded), fileName);
   const char* prefs = getPrefsPath(expanded);
   close();
   if (!prefs || !*prefs)
      return false;
   if (!append)
   {
      if (!ResourceManager::openFileForSave(mSaving, prefs))
         return false;
      mWriting = &mSaving;
      return true;
   }
   if (!ResourceManager::openFileForWrite(mAppending, prefs, FileStream::WriteAppend))
      return false;
   mAppending.setPosition(mAppending.getStreamSize());
   mWriting = &mAppending;
   return true;
}

// A repeated call finds nothing left to close, so onRemove() and the destructor can both make it.
// Size and position are then both 0, so isEOF() is true, as it is while writing.
void FileObject::close()
{
   if (mSaving.isOpen())
      mSaving.commit();
   mAppending.close();
   mWriting = nullptr;
   delete[] mBuffer;
   mBuffer = nullptr;
   mBufferSize = 0;
   mPosition = 0;
}

// Cuts the line out in place by writing a zero over its line break. For "ab\r\ncd" the first call
// zeroes byte 2, steps over byte 3 and returns "ab" with mPosition at 4; the second runs to 6, the
// size, and returns "cd". An empty line and the end of the file both give "", so callers need
// isEOF() to tell them apart.
const char* FileObject::readLine()
{
   if (!mBuffer)
      return "";
   char* line = reinterpret_cast<char*>(mBuffer + mPosition);
   while (mPosition < mBufferSize)
   {
      const U8 c = mBuffer[mPosition];
      if (c == '\r')
      {
         mBuffer[mPosition++] = 0;
         // Otherwise the \n of a \r\n pair would come back as an extra empty line.
         if (mPosition < mBufferSize && mBuffer[mPosition] == '\n')
            mPosition++;
         break;
      }
      if (c == '\n')
      {
         mBuffer[mPosition++] = 0;
         break;
      }
      mPosition++;
   }
   return line;
}

// Copies without touching the buffer. A line too long for destination is cut here, but readLine()
// still returns it whole.
void FileObject::peekLine(char* destination, U32 size) const
{
   if (!size)
      return;
   U32 length = 0;
   if (mBuffer)
   {
      while (length + 1 < size && mPosition + length < mBufferSize)
      {
         const U8 c = mBuffer[mPosition + length];
         if (c == '\r' || c == '\n')
            break;
         destination[length++] = char(c);
      }
   }
   destination[length] = 0;
}

void FileObject::writeLine(const char* text)
{
   // With no file open for writing, the text is dropped silently.
   if (mWriting)
      mWriting->writeLine(text);
}

void FileObject::writeDefinitionOf(SimObject* object, const char* prefix)
{
   if (!mWriting)
      return;
   // Only a null prefix gets the default; an empty one adds nothing.
   const char* lead = prefix ? prefix : "\r\n";
   mWriting->write(U32(std::strlen(lead)), lead);
   object->write(*mWriting, 0);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(FileObject, openForRead, bool, 3, 3,
               "( filename ) Use the openForRead method to open a previously created file for reading.")
{
   return object->openForRead(argv[2]);
}

CONSOLE_METHOD(FileObject, openForWrite, bool, 3, 3,
               "( filename ) Use the openForWrite method to previously created or a new file for writing. In "
               "either case, the file will be overwritten.")
{
   return object->openForWrite(argv[2], false);
}

CONSOLE_METHOD(FileObject, openForAppend, bool, 3, 3,
               "( filename ) Use the openForAppend method to open a previously created file for appending. If "
               "the file specified by filename does not exist, the file is created first.")
{
   return object->openForWrite(argv[2], true);
}

CONSOLE_METHOD(FileObject, isEOF, bool, 2, 2,
               "() Use the isEOF method to check to see if the end of the current file (opened for read) has "
               "been reached.")
{
   return object->isEOF();
}

CONSOLE_METHOD(FileObject, readLine, const char*, 2, 2,
               "() Use the readLine method to read a single line from a file previously opened for reading.")
{
   return object->readLine();
}

CONSOLE_METHOD(FileObject, peekLine, const char*, 2, 2, "Read a line from the file without moving the stream position.")
{
   // The text must outlive this call, so a local array would not do.
   char* line = Con::allocReturnBuffer(512);
   object->peekLine(line, 512);
   return line;
}

CONSOLE_METHOD(FileObject, writeLine, void, 3, 3,
               "( text ) Use the writeLine method to write a value ( text ) into a file that was previously "
               "opened for appending or over-writing.")
{
   object->writeLine(argv[2]);
}

CONSOLE_METHOD(FileObject, close, void, 2, 2,
               "() Use the close method to close the current file handle. If the file was opened for writing, "
               "this flushes the contents of the last write to disk.")
{
   object->close();
}

CONSOLE_METHOD(FileObject, writeObject, void, 3, 4, "FileObject.writeObject(SimObject, object prepend)")
{
   SimObject* target = Sim::findObject(argv[2]);
   if (!target)
   {
      Con::print("FileObject::writeObject - Invalid Object!");
      return;
   }
   // argc is 4 when the script gave a prefix, and 3 when it did not.
   object->writeDefinitionOf(target, argc > 3 ? argv[3] : nullptr);
}
