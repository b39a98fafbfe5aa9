#pragma once
// Zip::ZipArchive: reads an archive's central directory into a tree of entries, opens entries as
// streams for reading (through the decrypting and inflating filters) and for writing (into
// temporary files), and, when an archive opened for writing is closed, writes the whole archive
// anew.
//
// A rebuild goes through the crash-safe writer (core/wholeFileWriter.h), in Write mode as in
// ReadWrite mode: the archive is replaced only when every step succeeded; an archive whose
// directory could not be read whole is never rewritten.
//
// The archive and its entry streams share the archive's stream; use one archive from one thread.

#include "core/nameHashMap.h"
#include "core/tVector.h"
#include "core/zip/centralDir.h"
#include "platform/types.h"

#include <memory>
#include <string>

class MemStream;
class Stream;
class FileStream;
class WholeFileWriter;
struct LocalTime;

namespace Zip
{
   class Compressor;
   class ZipTempStream;

   class ZipArchive
   {
   public:
      /// The same numbers as FileStream's access modes.
      enum AccessMode
      {
         Read = 0,
         Write = 1,
         ReadWrite = 2,
      };

      /// A node of the entry tree: a file, or a directory implied by the paths of files.
      struct ZipEntry
      {
         ZipEntry* mParent = nullptr;
         /// The last component of the path.
         std::string mName;
         bool mIsDirectory = false;
         CentralDir mCD;
         /// Children by name (case-sensitive); the node owns them.
         NameHashMap<ZipEntry> mChildren{64};

         ZipEntry() { mChildren.setCaseSensitive(true); }
         ~ZipEntry() { mChildren.clear(true); }
         ZipEntry(const ZipEntry&) = delete;
         ZipEntry& operator=(const ZipEntry&) = delete;
      };

      ZipArchive();
      virtual ~ZipArchive();
      ZipArchive(const ZipArchive&) = delete;
      ZipArchive& operator=(const ZipArchive&) = delete;

      /// Opens an archive on a caller's stream (not owned). Nothing is written back at close.
      virtual bool openArchiveStream(Stream* stream, AccessMode mode = Read);
      /// Opens the archive file. In ReadWrite mode a missing or empty file becomes an empty
      /// archive (a missing one is first written at the close); a file whose directory cannot be
      /// read, or that may not be replaced, is refused.
      virtual bool openArchive(const char* filename, AccessMode mode = Read);
      /// Rebuilds the file in Write and ReadWrite mode, then forgets everything. Close every
      /// entry stream first.
      virtual void closeArchive();

      /// A new stream on the entry at path: Read gives its plain bytes, Write a stream that
      /// replaces the entry's data. Null on failure.
      virtual Stream* openFile(const char* path, AccessMode mode = Read);
      /// A read stream on the entry of that record, or null.
      Stream* openFile(CentralDir* record);
      /// Takes back a stream openFile returned; finishes an entry that was being written.
      virtual void closeFile(Stream* stream);

      ZipEntry* findNode(const char* path);
      CentralDir* findEntry(const char* path);

      bool addFile(const char* sourceName, const char* pathInZip, bool replace = true);
      bool extractFile(const char* pathInZip, const char* fileName, bool* crcFailed = nullptr);
      bool deleteFile(const char* pathInZip);

      /// The file entries in directory order (deleted ones included until the rebuild).
      U32 numEntries() const { return mEntries.size(); }
      CentralDir& operator[](U32 index) { return mEntries[index]->mCD; }
      ZipEntry* getEntry(U32 index) { return index < mEntries.size() ? mEntries[index] : nullptr; }

      AccessMode getMode() const { return mMode; }
      const char* getFilename() const { return mFilename.empty() ? nullptr : mFilename.c_str(); }
      bool isOpen() const { return mStream != nullptr; }
      EndOfCentralDir& getEndRecord() { return mEOCD; }

      /// The DOS time in the low and the DOS date in the high 16 bits.
      static U32 toDOSDateTime(const LocalTime& time);
      static U32 currentDOSDateTime();

   protected:
      bool readCentralDirectory();
      /// Files the node under its record's path; null (and the node freed) for directory records.
      ZipEntry* insertEntry(ZipEntry* node);
      void removeEntry(ZipEntry* node);
      Stream* createNewEntry(const char* path, Compressor* compressor);
      void updateFile(ZipTempStream* stream);

      bool rebuildZip();
      bool copyFileToNewZip(CentralDir* record, Stream* destination);
      bool writeDirtyFileToNewZip(ZipTempStream* stream, Stream* destination);

      void newTree();
      void freeTree();
      void freeTempStream(ZipTempStream* stream);
      /// An error message, printed only while $Pref::Zip::Verbose is on.
      void report(const char* format, ...);
      const char* nameForMessages() const { return mFilename.empty() ? "<no filename>" : mFilename.c_str(); }

      Stream* mStream = nullptr;
      FileStream* mFileStream = nullptr;
      /// mFileStream itself when a new archive is being written (Write mode), else null.
      WholeFileWriter* mArchiveWriter = nullptr;
      /// The empty stream a new archive opened in ReadWrite mode stands on until its close.
      std::unique_ptr<MemStream> mNoOldEntries;
      AccessMode mMode = Read;
      EndOfCentralDir mEOCD;
      ZipEntry* mRoot = nullptr;
      Vector<ZipEntry*> mEntries;
      std::string mFilename;
      /// Entries written and closed since the archive was opened, in the order of closing.
      Vector<ZipTempStream*> mTempFiles;
      /// Entries open for writing right now.
      Vector<ZipTempStream*> mWriting;
      /// Data of replaced entries that read streams still stand on; freed with the last of them.
      Vector<ZipTempStream*> mRetired;
      /// The directory could not be read whole: the file must never be rewritten.
      bool mDamaged = false;
   };
}
