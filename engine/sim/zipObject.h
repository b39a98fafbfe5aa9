#pragma once
// ZipObject: lets scripts open, read, write and list zip archives. It holds at most one open
// archive and hands each open entry stream to scripts as a StreamObject, whose id the script reads
// and writes through and passes back to closeFile. Stream objects are reused once closed and are
// deleted when the archive closes.

#include "sim/simBase.h"
#include "sim/streamObject.h"

#include <memory>
#include <vector>

class Stream;

namespace Zip
{
   class ZipArchive;
}

class ZipObject : public SimObject
{
   typedef SimObject Parent;

public:
   ZipObject() = default;
   ~ZipObject() override;
   /// The archive closes (and a new one is written) when the object is removed.
   void onRemove() override;
   DECLARE_CONOBJECT(ZipObject);

   /// mode: "read", "write" or "readwrite" in any case; anything else reads.
   bool openArchive(const char* filename, const char* mode);
   void closeArchive();
   /// The id of a stream object for the entry, or 0.
   S32 openFileForRead(const char* path);
   S32 openFileForWrite(const char* path);
   /// Closes an entry stream this object handed out; anything else is refused with an error.
   void closeFile(const char* streamObject);
   bool addFile(const char* filename, const char* pathInZip, bool replace);
   bool extractFile(const char* pathInZip, const char* filename);
   bool deleteFile(const char* pathInZip);
   S32 getFileEntryCount();
   /// "name\tuncompressed\tcompressed\tmethod\tcrc" of the entry at index, "" outside the list.
   /// Written into the caller's buffer.
   void getFileEntry(S32 index, char* buffer, U32 size);

   Zip::ZipArchive* getArchive() const { return mArchive; }

private:
   /// A stream object handed out, and the entry stream it was given. The object may be deleted
   /// by a script; the stream is still closed through the archive.
   struct Slot
   {
      WatchedObjectPtr<StreamObject> object;
      Stream* stream = nullptr;
   };

   S32 wrapStream(Stream* stream);
   S32 openEntry(const char* path, U32 mode);
   Slot* findSlot(StreamObject* streamObject);

   Zip::ZipArchive* mArchive = nullptr;
   std::vector<std::unique_ptr<Slot>> mStreamObjects;
};
