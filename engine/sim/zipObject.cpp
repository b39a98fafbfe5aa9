/*
 * Opens a zip archive for scripts and hands out its entries as StreamObjects known by id. The
 * archive owns the streams, while a list of slots pairs each stream with the object that shows it.
 * Opening an entry fills a slot, closing it detaches the stream but keeps the object for reuse,
 * and closing the archive ends all streams and objects. A non-null mArchive means an archive is
 * open, and the methods that need one return false, 0 or an empty result without it.
 */
#include "sim/zipObject.h"

#include "console/console.h"
#include "sim/simFileNames.h"
#include "sim/simManager.h"
#include "sim/streamObject.h"
#include "core/stringFunctions.h"
#include "core/zip/zipArchive.h"

#include <cstdio>
#include <cstdlib>

IMPLEMENT_CONOBJECT(ZipObject);

// After onRemove has run, this call finds mArchive null and returns at once. It matters for an
// object destroyed without that step.
ZipObject::~ZipObject()
{
   closeArchive();
}

void ZipObject::onRemove()
{
   // Runs before the parent's removal, so the stream objects handed out are gone before this
   // object leaves the simulation.
   closeArchive();
   Parent::onRemove();
}

bool ZipObject::openArchive(const char* filename, const char* mode)
{
   // The previous archive is closed before the new name is even checked, so a failed open leaves
   // none open.
   closeArchive();
   char expanded[512];
   if (!SimFileNames::expand(expanded, sizeof(expanded), filename))
      return false;

   // Read is the fallback for a null mode and for any unknown word: "WRITE" opens for writing,
   // since case is ignored, but "append" opens for reading.
   Zip::ZipArchive::AccessMode accessMode = Zip::ZipArchive::Read;
   if (mode && Str::compareNoCase(mode, "write") == 0)
      accessMode = Zip::ZipArchive::Write;
   else if (mode && Str::compareNoCase(mode, "readwrite") == 0)
      accessMode = Zip::ZipArchive::ReadWrite;

   mArchive = new Zip::ZipArchive;
   if (!mArchive->openArchive(expanded, accessMode))
   {
      // The pointer must return to null, as the other methods take a non-null one for an open
      // archive.
      delete mArchive;
      mArchive = nullptr;
      return false;
   }
   return true;
}

// Safe to repeat: a second call finds no archive and returns. The order matters: entry streams are
// closed through the archive while it is still open, then the slots are dropped, and the archive
// itself is closed and deleted last.
void ZipObject::closeArchive()
{
   if (!mArchive)
      return;
   for (std::unique_ptr<Slot>& slot : mStreamObjects)
   {
      // A slot can still hold a stream after its object was deleted, so the stream and the object
      // are tested separately.
      if (slot->stream)
         mArchive->closeFile(slot->stream);
      if (StreamObject* streamObject = slot->object.get())
      {
         // The object loses its stream pointer and the slot lets go of the object before deletion,
         // so neither refers to something already gone.
         streamObject->setStream(nullptr);
         slot->object.release();
         streamObject->deleteObject();
      }
   }
   mStreamObjects.clear();
   mArchive->closeArchive();
   delete mArchive;
   mArchive = nullptr;
}

ZipObject::Slot* ZipObject::findSlot(StreamObject* streamObject)
{
   // Without this test, null would match a slot whose object is gone, and closeFile would take a
   // bad id for a valid one.
   if (streamObject)
      for (std::unique_ptr<Slot>& slot : mStreamObjects)
         if (slot->object.get() == streamObject)
            return slot.get();
   return nullptr;
}

// Returns the id of an object showing the stream, or 0 if none could be registered. A slot that
// still has a stream is passed over by both searches, even if its object is gone; its stream stays
// open until closeArchive.
S32 ZipObject::wrapStream(Stream* stream)
{
   // A slot whose object is gone gets a new object; else a closed stream object is reused; else
   // a new one is appended.
   Slot* target = nullptr;
   for (std::unique_ptr<Slot>& slot : mStreamObjects)
      if (!slot->object.get() && !slot->stream)
      {
         target = slot.get();
         break;
      }
   if (!target)
      for (std::unique_ptr<Slot>& slot : mStreamObjects)
         if (slot->object.get() && !slot->stream)
         {
            // Slot and object must be given the same stream. The object keeps its id, so opening
            // an entry, closing it and opening another can return the same number twice.
            slot->stream = stream;
            slot->object->setStream(stream);
            return S32(slot->object->getId());
         }

   // The stream is passed to the constructor because StreamObject::onAdd refuses an object without
   // one.
   StreamObject* created = new StreamObject(stream);
   if (!created->registerObject())
   {
      delete created;
      return 0;
   }
   // A slot is appended only once registration has succeeded, so a failure leaves the list as it
   // was.
   if (!target)
   {
      mStreamObjects.push_back(std::make_unique<Slot>());
      target = mStreamObjects.back().get();
   }
   target->object = created;
   target->stream = stream;
   return S32(created->getId());
}

S32 ZipObject::openEntry(const char* path, U32 mode)
{
   if (!mArchive)
      return 0;
   Stream* stream = mArchive->openFile(path, Zip::ZipArchive::AccessMode(mode));
   if (!stream)
      return 0;
   const S32 id = wrapStream(stream);
   // With no id, no script could ever close this stream, so it is given back to the archive here.
   if (!id)
      mArchive->closeFile(stream);
   return id;
}

S32 ZipObject::openFileForRead(const char* path)
{
   return openEntry(path, Zip::ZipArchive::Read);
}

S32 ZipObject::openFileForWrite(const char* path)
{
   return openEntry(path, Zip::ZipArchive::Write);
}

void ZipObject::closeFile(const char* streamText)
{
   // Only stream objects this object handed out may be closed here: anything else holds a
   // stream the archive does not own.
   StreamObject* streamObject = dynamic_cast<StreamObject*>(Sim::findObject(streamText));
   Slot* slot = findSlot(streamObject);
   if (!slot)
   {
      Con::error("ZipObject::closeFile - Invalid stream specified");
      return;
   }
   // Closing an entry twice is harmless: the slot is still found, but its stream is already null.
   // Both pointers are cleared while the object stays registered, which is the state wrapStream
   // looks for when it reuses one.
   if (mArchive && slot->stream)
   {
      mArchive->closeFile(slot->stream);
      slot->stream = nullptr;
      streamObject->setStream(nullptr);
   }
}

bool ZipObject::addFile(const char* filename, const char* pathInZip, bool replace)
{
   return mArchive && mArchive->addFile(filename, pathInZip, replace);
}

bool ZipObject::extractFile(const char* pathInZip, const char* filename)
{
   return mArchive && mArchive->extractFile(pathInZip, filename);
}

bool ZipObject::deleteFile(const char* pathInZip)
{
   return mArchive && mArchive->deleteFile(pathInZip);
}

S32 ZipObject::getFileEntryCount()
{
   return mArchive ? S32(mArchive->numEntries()) : 0;
}

void ZipObject::getFileEntry(S32 index, char* buffer, U32 size)
{
   // The buffer is emptied first, so a bad index or a closed archive yields an empty string. With
   // 3 entries, indexes 0 to 2 are valid; the negative test must come before the unsigned cast.
   buffer[0] = 0;
   if (!mArchive || index < 0 || U32(index) >= mArchive->numEntries())
      return;
   const Zip::CentralDir& record = (*mArchive)[U32(index)];
   // Five fields parted by tabs, the checksum padded to eight hex digits: 0xabcd is written as
   // 0000abcd. A result longer than the buffer is cut off and still terminated.
   std::snprintf(buffer, size, "%s\t%d\t%d\t%d\t%08x", record.mFilename ? record.mFilename : "",
                 S32(record.mUncompressedSize), S32(record.mCompressedSize), S32(record.mCompressMethod),
                 record.mCRC32);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(ZipObject, openArchive, bool, 3, 4,
               "(filename, [accessMode = Read]) Open a zip file@param filename The file's name\n@param accessMode "
               "The mode in which to open the file (default Read)\n@return Returns true on success, false "
               "otherwise@sa closeArchive, openFileForRead, openFileForWrite, closeFile")
{
   return object->openArchive(argv[2], argc > 3 ? argv[3] : nullptr);
}

CONSOLE_METHOD(ZipObject, closeArchive, void, 2, 2, "() Close the zip file\n@return No return value.")
{
   object->closeArchive();
}

CONSOLE_METHOD(ZipObject, openFileForRead, S32, 3, 3,
               "(filename) Open a file within the zip for reading\n@param filename The file's name to open in "
               "current zip file\n@return The file stream ID as an integer or zero on failure.")
{
   return object->openFileForRead(argv[2]);
}

CONSOLE_METHOD(ZipObject, openFileForWrite, S32, 3, 3,
               "(filename) Open a file within the zip for writing\n@param filename The file's name to open in "
               "current zip file\n@return The file stream ID as an integer or 0 on failure.")
{
   return object->openFileForWrite(argv[2]);
}

CONSOLE_METHOD(ZipObject, closeFile, void, 3, 3,
               "(stream) Close a file within the zip@param stream The file stream ID\n@return No return value.")
{
   object->closeFile(argv[2]);
}

CONSOLE_METHOD(ZipObject, addFile, bool, 4, 5,
               "(filename, pathInZip[, replace = true]) Add a file to the zip\n@param filename The name of the "
               "file\n@param pathInZip The internal (to the zip) path to the file\n@param replace Set whether to "
               "replace the file if one already exists with the name in the path (default true)@return Returns "
               "true on success and false otherwise")
{
   // Replacing is the default only for scripts that leave out the last argument; the native method
   // has the value passed in.
   return object->addFile(argv[2], argv[3], argc > 4 ? Str::toBool(argv[4]) : true);
}

CONSOLE_METHOD(ZipObject, extractFile, bool, 4, 4,
               "(pathInZip, filename) Extract a file from the zip@param pathInZip The internal path of the "
               "desired file\n@param filename The file's name\n@return Returns true on success and false "
               "otherwise")
{
   return object->extractFile(argv[2], argv[3]);
}

CONSOLE_METHOD(ZipObject, deleteFile, bool, 3, 3,
               "(pathInZip) Delete a file from the zip@param pathInZip The full internal path of the "
               "file\n@return Returns true on success and false otherwise.")
{
   return object->deleteFile(argv[2]);
}

CONSOLE_METHOD(ZipObject, getFileEntryCount, S32, 2, 2,
               "() Get number of files in the zip\n@return Returns the number of files found in zip")
{
   return object->getFileEntryCount();
}

CONSOLE_METHOD(ZipObject, getFileEntry, const char*, 3, 3,
               "(index) Get file entry.\n@param index Index to file entry\n@return Returns tab separated string "
               "containing filename, uncompressed size, compressed size, compression method and CRC32")
{
   char* buffer = Con::allocReturnBuffer(1024);
   // The size passed must equal the size allocated above. Text that is not a number becomes index
   // 0, the first entry.
   object->getFileEntry(std::atoi(argv[2]), buffer, 1024);
   return buffer;
}
