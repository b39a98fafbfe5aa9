/*
 * Lets scripts open a file by name and mode text and use it through the stream members of the base
 * class. A successful open points mStream at the owned mFileStream, and close clears it again.
 * Removal and destruction both go through close, and the console methods only forward to the
 * members.
 */
#include "sim/fileStreamObject.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/stringFunctions.h"

IMPLEMENT_CONOBJECT(FileStreamObject);

namespace
{
   struct ModeName
   {
      const char* name;
      FileStream::AccessMode mode;
   };
   const ModeName kModes[] = {
      {"read", FileStream::Read},
      {"write", FileStream::Write},
      {"readwrite", FileStream::ReadWrite},
      {"writeappend", FileStream::WriteAppend},
   };
}

FileStreamObject::~FileStreamObject()
{
   close();
}

void FileStreamObject::onRemove()
{
   close();
   Parent::onRemove();
}

bool FileStreamObject::onAdd()
{
   return SimObject::onAdd();
}

bool FileStreamObject::open(const char* fileName, const char* mode)
{
   const ModeName* found = nullptr;
   for (const ModeName& entry : kModes)
      if (Str::compareNoCase(entry.name, mode) == 0)
         found = &entry;
   if (!found)
   {
      Con::error("FileStreamObject::open - Mode must be one of Read, Write, ReadWrite or WriteAppend.");
      return false;
   }

   char expanded[1024];
   Con::expandFilename(expanded, sizeof(expanded), fileName);
   // An earlier file is dropped only once the mode is known to be valid, so a wrong mode leaves it
   // open, while a failed open below leaves mStream null.
   close();
   if (!mFileStream.open(expanded, found->mode))
      return false;
   // Opening leaves the position at 0; appending there would overwrite the file's beginning.
   if (found->mode == FileStream::WriteAppend)
      mFileStream.setPosition(mFileStream.getStreamSize());
   mStream = &mFileStream;
   return true;
}

void FileStreamObject::close()
{
   mFileStream.close();
   mStream = nullptr;
}

CONSOLE_METHOD(FileStreamObject, open, bool, 4, 4,
               "(filename, mode) Open a file. Mode can be one of Read, Write, ReadWrite or WriteAppend.")
{
   // argv[0] and argv[1] hold the method name and the object.
   return object->open(argv[2], argv[3]);
}

CONSOLE_METHOD(FileStreamObject, close, void, 2, 2, "() Close the file.")
{
   object->close();
}
