#include "core/zip/zipArchive.h"

#include "platform/consoleHook.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/zip/compressor.h"
#include "core/zip/zipCryptStream.h"
#include "core/zip/zipPassword.h"
#include "core/zip/zipStatFilter.h"
#include "core/zip/zipSubStream.h"
#include "core/zip/zipTempStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "host/fileSystem.h"
#include "platform/platformFile.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Zip
{
   namespace
   {
      constexpr U32 MaxPathLength = 1023;
      constexpr U32 DataDescriptorSignature = 0x08074b50;
      constexpr U16 AesMethod = 99;

      /// The path as the tree files it: cut to 1,023 characters, '\' turned into '/'.
      void normalisePath(const char* path, char (&buffer)[MaxPathLength + 1])
      {
         std::snprintf(buffer, sizeof(buffer), "%s", path ? path : "");
         for (char* p = buffer; *p; ++p)
            if (*p == '\\')
               *p = '/';
      }

      bool copyBytes(Stream* from, Stream* to, U32 size)
      {
         U8 buffer[16384];
         while (size > 0)
         {
            const U32 piece = size < sizeof(buffer) ? size : U32(sizeof(buffer));
            if (!from->readFully(piece, buffer) || !to->write(piece, buffer))
               return false;
            size -= piece;
         }
         return true;
      }

      /// Sources of addFile come through the resource manager while one runs (so archives can be
      /// filled from other archives); without it, straight from disk.
      Stream* openSourceFile(const char* name)
      {
         if (!name)
            return nullptr;
         if (ResourceManager::isCreated())
            return ResourceManager::openStream(name);
         FileStream* stream = new FileStream;
         if (!stream->open(name, FileStream::Read))
         {
            delete stream;
            return nullptr;
         }
         return stream;
      }

      void closeSourceFile(Stream* stream)
      {
         if (ResourceManager::isCreated())
            ResourceManager::closeStream(stream);
         else
            delete stream;
      }

      /// Extracted files obey the resource manager's write rules while one runs.
      bool openOutputFile(WholeFileWriter& stream, const char* name)
      {
         if (ResourceManager::isCreated())
            return ResourceManager::openFileForSave(stream, name);
         Platform::createPath(name);
         return stream.open(name);
      }

      /// Nothing is at the path yet, in a folder that exists.
      bool isNewArchive(const std::string& filename)
      {
         Host::EntryInfo info;
         if (Host::getEntryInfo(filename.c_str(), &info))
            return false;
         const size_t slash = filename.rfind('/');
         return slash == std::string::npos || Platform::isDirectory(filename.substr(0, slash ? slash : 1).c_str());
      }

      bool isDirectoryNode(const ZipArchive::ZipEntry* node)
      {
         return node->mIsDirectory;
      }

      bool isFileNode(const ZipArchive::ZipEntry* node)
      {
         return !node->mIsDirectory;
      }

      bool streamHealthy(Stream* stream)
      {
         return stream->getStatus() == Stream::Ok || stream->getStatus() == Stream::EOS;
      }
   }

   ZipArchive::ZipArchive() = default;

   ZipArchive::~ZipArchive()
   {
      closeArchive();
   }

   void ZipArchive::report(const char* format, ...)
   {
      if (!ConsoleHook::getBoolVariable("$Pref::Zip::Verbose", false))
         return;
      char message[2048];
      va_list arguments;
      va_start(arguments, format);
      std::vsnprintf(message, sizeof(message), format, arguments);
      va_end(arguments);
      ConsoleHook::error("%s", message);
   }

   // ---- opening and closing -------------------------------------------------------------------

   void ZipArchive::newTree()
   {
      freeTree();
      mRoot = new ZipEntry;
      mRoot->mIsDirectory = true;
      mRoot->mCD.setFilename("");
   }

   void ZipArchive::freeTree()
   {
      mEntries.clear();
      delete mRoot;
      mRoot = nullptr;
   }

   bool ZipArchive::openArchiveStream(Stream* stream, AccessMode mode)
   {
      if (!stream || (mode != Read && mode != Write && mode != ReadWrite))
         return false;
      mStream = stream;
      mMode = mode;
      mDamaged = false;
      if (mode == Write)
      {
         newTree();
         return true;
      }
      if (readCentralDirectory())
         return true;
      if (mode == Read)
      {
         mStream = nullptr;
         return false;
      }
      // ReadWrite: an empty stream is a new archive. Anything else that cannot be read whole is
      // damaged or no archive at all; rewriting it from a partial directory would lose entries.
      if (stream->getStreamSize() == 0)
      {
         newTree();
         return true;
      }
      mDamaged = true;
      mStream = nullptr;
      ConsoleHook::error(
         "ZipArchive::openArchive - %s: The archive cannot be read completely; it is not opened for writing.",
         nameForMessages());
      return false;
   }

   bool ZipArchive::openArchive(const char* filename, AccessMode mode)
   {
      closeArchive();
      if (!filename || (mode != Read && mode != Write && mode != ReadWrite))
         return false;
      std::string name(filename);
      std::replace(name.begin(), name.end(), '\\', '/');

      Stream* source = nullptr;
      if (mode == Write)
      {
         // A new archive replaces the old file only once it is written whole (see rebuildZip).
         mArchiveWriter = new WholeFileWriter;
         mFileStream = mArchiveWriter;
         if (mArchiveWriter->open(name.c_str()))
            source = mFileStream;
      }
      else if (mode == ReadWrite && isNewArchive(name))
      {
         // Nothing is on disk until closeArchive writes the archive whole: a game killed before
         // leaves no file that is not an archive.
         mNoOldEntries = std::make_unique<MemStream>(0, nullptr, true, false);
         source = mNoOldEntries.get();
      }
      else
      {
         // The old archive is only read: its replacement is written beside it (see rebuildZip).
         // One that may not be replaced is refused now rather than at the close.
         mFileStream = new FileStream;
         if (mFileStream->open(name.c_str(), FileStream::Read) &&
             (mode == Read || Host::canWriteFile(name.c_str())))
            source = mFileStream;
      }
      if (!source)
      {
         closeArchive();
         return false;
      }
      mFilename = name;
      if (!openArchiveStream(source, mode))
      {
         closeArchive();
         return false;
      }
      return true;
   }

   void ZipArchive::closeArchive()
   {
      if (mStream && (mMode == Write || mMode == ReadWrite))
         rebuildZip();

      for (ZipTempStream* stream : mTempFiles)
         delete stream;
      mTempFiles.clear();
      for (ZipTempStream* stream : mWriting)
         delete stream;
      mWriting.clear();
      for (ZipTempStream* stream : mRetired)
         delete stream;
      mRetired.clear();

      if (mFileStream)
      {
         // A new archive not committed by rebuildZip is dropped by its writer: the old file stays.
         if (!mArchiveWriter)
            mFileStream->close();
         delete mFileStream;
         mFileStream = nullptr;
         mArchiveWriter = nullptr;
      }
      mNoOldEntries.reset();
      mStream = nullptr;
      mFilename.clear();
      freeTree();
      mDamaged = false;
   }

   // ---- the directory -------------------------------------------------------------------------

   bool ZipArchive::readCentralDirectory()
   {
      newTree();
      if (!mEOCD.findInStream(mStream) || !mEOCD.read(mStream))
         return false;

      if (mEOCD.mDiskNum != mEOCD.mStartCDDiskNum || mEOCD.mNumEntriesInThisCD != mEOCD.mTotalEntriesInCD)
      {
         report("ZipArchive::readCentralDirectory - %s: Zips that span multiple disks are not supported.",
                nameForMessages());
         return false;
      }
      if (!mStream->setPosition(mEOCD.mCDOffset))
         return false;

      for (U32 i = 0; i < mEOCD.mNumEntriesInThisCD; ++i)
      {
         ZipEntry* node = new ZipEntry;
         if (!node->mCD.read(mStream))
         {
            delete node;
            report("ZipArchive::readCentralDirectory - %s: Error reading central directory.", nameForMessages());
            return false;
         }
         insertEntry(node);
      }
      return true;
   }

   ZipArchive::ZipEntry* ZipArchive::insertEntry(ZipEntry* node)
   {
      if (!mRoot)
         newTree();
      char path[MaxPathLength + 1];
      normalisePath(node->mCD.mFilename, path);

      ZipEntry* directory = mRoot;
      char* component = path;
      for (char* slash = std::strchr(component, '/'); slash; slash = std::strchr(component, '/'))
      {
         *slash = 0;
         // A file of the same name ("a" beside "a/b") is no directory: files never hold children,
         // or replacing or dropping the file would free entries the entry list still holds.
         ZipEntry* child = directory->mChildren.findWhere(component, isDirectoryNode);
         if (!child)
         {
            child = new ZipEntry;
            child->mParent = directory;
            child->mName = component;
            child->mIsDirectory = true;
            child->mCD.setFilename(path);
            directory->mChildren.insert(child, component);
         }
         *slash = '/';
         directory = child;
         component = slash + 1;
      }

      if (*component == 0)
      {
         // Directory records (and nameless ones) are not kept: directories exist only as the
         // implied nodes above.
         delete node;
         return nullptr;
      }
      node->mParent = directory;
      node->mIsDirectory = false;
      node->mName = component;
      directory->mChildren.insert(node, component);
      mEntries.push_back(node);
      return node;
   }

   ZipArchive::ZipEntry* ZipArchive::findNode(const char* path)
   {
      if (!mRoot || !path)
         return nullptr;
      char buffer[MaxPathLength + 1];
      normalisePath(path, buffer);

      ZipEntry* node = mRoot;
      char* component = buffer;
      for (;;)
      {
         char* slash = std::strchr(component, '/');
         if (slash)
            *slash = 0;
         if (*component == 0 && !slash)
            return nullptr; // a trailing '/' or an empty path names no node
         // Where a file and a directory share a name, the path goes through the directory and
         // ends at the file.
         ZipEntry* next = nullptr;
         if (slash)
            next = node->mChildren.findWhere(component, isDirectoryNode);
         else if (!(next = node->mChildren.findWhere(component, isFileNode)))
            next = node->mChildren.find(component);
         node = next;
         if (!node || !slash)
            return node;
         component = slash + 1;
      }
   }

   CentralDir* ZipArchive::findEntry(const char* path)
   {
      ZipEntry* node = findNode(path);
      return node ? &node->mCD : nullptr;
   }

   void ZipArchive::freeTempStream(ZipTempStream* stream)
   {
      mTempFiles.remove(stream);
      mWriting.remove(stream);
      // A read stream of the entry may still stand on the file (an entry rewritten while it is
      // being read): keep the file until that stream is closed.
      if (stream->hasReaders())
         mRetired.push_back(stream);
      else
         delete stream;
   }

   void ZipArchive::removeEntry(ZipEntry* node)
   {
      if (!node || node == mRoot || !node->mParent)
         return;
      for (ZipTempStream* stream : mTempFiles)
         if (stream->getCentralDir() == &node->mCD)
         {
            freeTempStream(stream);
            break;
         }
      mEntries.remove(node);
      node->mParent->mChildren.remove(node->mName.c_str(), node);
      delete node;
   }

   // ---- entry streams -------------------------------------------------------------------------

   Stream* ZipArchive::openFile(const char* path, AccessMode mode)
   {
      if (!mStream || !path)
         return nullptr;
      if (mode == Read)
      {
         ZipEntry* node = findNode(path);
         if (!node || node->mIsDirectory)
            return nullptr;
         return openFile(&node->mCD);
      }
      if (mode == Write)
      {
         // Entries written into an archive opened for reading would be dropped at close.
         if (mMode == Read)
            return nullptr;
         if (ZipEntry* node = findNode(path))
         {
            if (node->mCD.mInternalFlags & CentralDir::Write)
            {
               report("ZipArchive::openFile - File %s is already open", path);
               return nullptr;
            }
            // A directory still holds entries of the list; replacing it would free them.
            if (node->mIsDirectory)
               return nullptr;
            removeEntry(node);
         }
         return createNewEntry(path, Compressor::findCompressor(8));
      }
      report("ZipArchive::openFile - Files within zips can only be opened as read or write, but not both at the same time.");
      return nullptr;
   }

   Stream* ZipArchive::openFile(CentralDir* record)
   {
      if (!mStream || !record || (mMode != Read && mMode != ReadWrite))
         return nullptr;
      if (record->mInternalFlags & (CentralDir::Deleted | CentralDir::Write))
         return nullptr;

      Stream* source = nullptr;
      ZipTempStream* pending = nullptr;
      if (record->mInternalFlags & CentralDir::Dirty)
      {
         for (ZipTempStream* stream : mTempFiles)
            if (stream->getCentralDir() == record)
            {
               pending = stream;
               break;
            }
         if (!pending)
         {
            report("ZipArchive::openFile - %s: %s is dirty, but no temporary file found?", nameForMessages(),
                   record->mFilename);
            return nullptr;
         }
         if (!pending->rewind())
         {
            report("ZipArchive::openFile - %s: %s is dirty, but could not rewind temporary file?", nameForMessages(),
                   record->mFilename);
            return nullptr;
         }
         source = pending;
      }
      else
      {
         if (!mStream->setPosition(record->mLocalHeadOffset))
         {
            report("ZipArchive::openFile - %s: Could not locate local header for file %s", nameForMessages(),
                   record->mFilename);
            return nullptr;
         }
         // The local header only serves to step over its name and extra field: every value that
         // matters comes from the directory record.
         FileHeader local;
         if (!local.read(mStream))
         {
            report("ZipArchive::openFile - %s: Could not read local header for file %s", nameForMessages(),
                   record->mFilename);
            return nullptr;
         }
         source = mStream;
      }

      ZipCryptRStream* decrypting = nullptr;
      if (record->mFlags & FileHeader::Encrypted)
      {
         if (record->mCompressMethod == AesMethod)
            ConsoleHook::error(
               "ZipArchive::openFile - %s: File %s is AES encrypted, but AES is not supported in this version.",
               nameForMessages(), record->mFilename);
         else
         {
            decrypting = new ZipCryptRStream;
            decrypting->setPassword(getPassword());
            decrypting->setStreamEnd(source->getPosition() + record->mCompressedSize);
            if (!decrypting->attachStream(source))
            {
               delete decrypting;
               return nullptr;
            }
            source = decrypting;
         }
      }

      Compressor* compressor = Compressor::findCompressor(record->mCompressMethod);
      if (!compressor)
      {
         report("ZipArchive::openFile - %s: Unsupported compression method (%d) for file %s", nameForMessages(),
                record->mCompressMethod, record->mFilename);
         delete decrypting;
         return nullptr;
      }
      Stream* stream = compressor->createReadStream(record, source);
      if (!stream)
         delete decrypting;
      else if (pending)
         pending->addReader();
      return stream;
   }

   Stream* ZipArchive::createNewEntry(const char* path, Compressor* compressor)
   {
      if (!compressor)
         return nullptr;
      ZipEntry* node = new ZipEntry;
      node->mCD.setFilename(path);
      if (!insertEntry(node))
         return nullptr; // a directory path names no file

      ZipTempStream* temp = new ZipTempStream(&node->mCD);
      Stream* writer = nullptr;
      ZipStatFilter* stat = nullptr;
      if (temp->openTemp())
         writer = compressor->createWriteStream(&node->mCD, temp);
      if (writer)
      {
         stat = new ZipStatFilter(&node->mCD);
         if (!stat->attachStream(writer))
         {
            delete stat;
            stat = nullptr;
         }
      }
      if (!stat)
      {
         // Leave nothing behind that the rebuild would write.
         if (writer && writer != temp)
            delete writer;
         delete temp;
         removeEntry(node);
         return nullptr;
      }
      node->mCD.mInternalFlags |= CentralDir::Write;
      node->mCD.mCompressMethod = U16(compressor->getMethod());
      mWriting.push_back(temp);
      return stat;
   }

   void ZipArchive::closeFile(Stream* stream)
   {
      bool writeFailed = false;
      Stream* current = stream;
      while (FilterStream* filter = dynamic_cast<FilterStream*>(current))
      {
         Stream* inner = filter->getStream();
         filter->detachStream();
         if (ZipSubWStream* deflating = dynamic_cast<ZipSubWStream*>(filter))
            writeFailed |= deflating->hasFailed();
         delete filter;
         current = inner;
      }

      ZipTempStream* temp = dynamic_cast<ZipTempStream*>(current);
      if (!temp)
         return;
      if (!mWriting.contains(temp))
      {
         // A read stream on data written since the archive was opened.
         temp->dropReader();
         if (!temp->hasReaders() && mRetired.contains(temp))
         {
            mRetired.remove(temp);
            delete temp;
         }
         return;
      }
      mWriting.remove(temp);
      CentralDir* record = temp->getCentralDir();
      if (writeFailed || !streamHealthy(temp))
      {
         // The entry's data is incomplete: drop the entry rather than store broken data.
         report("ZipArchive::closeFile - %s: Could not write file %s", nameForMessages(), record->mFilename);
         delete temp;
         for (ZipEntry* node : mEntries)
            if (&node->mCD == record)
            {
               removeEntry(node);
               break;
            }
         return;
      }
      updateFile(temp);
   }

   void ZipArchive::updateFile(ZipTempStream* stream)
   {
      CentralDir* record = stream->getCentralDir();
      record->mCompressedSize = stream->getStreamSize();
      record->mInternalFlags &= ~U32(CentralDir::Write);
      record->mInternalFlags |= CentralDir::Dirty;
      record->mVersionMadeBy = 14;
      record->mExtractVer = 20;
      const U32 stamp = currentDOSDateTime();
      record->mModTime = U16(stamp & 0xFFFF);
      record->mModDate = U16(stamp >> 16);
      stream->park();
      mTempFiles.push_back(stream);
   }

   // ---- whole files ---------------------------------------------------------------------------

   bool ZipArchive::addFile(const char* sourceName, const char* pathInZip, bool replace)
   {
      if (!mStream || !pathInZip)
         return false;
      Stream* source = openSourceFile(sourceName);
      if (!source)
         return false;

      bool result = false;
      CentralDir* existing = findEntry(pathInZip);
      if (replace || !existing || (existing->mInternalFlags & CentralDir::Deleted))
      {
         if (Stream* entry = openFile(pathInZip, Write))
         {
            result = entry->copyFrom(source);
            closeFile(entry);
         }
      }
      closeSourceFile(source);
      return result;
   }

   bool ZipArchive::extractFile(const char* pathInZip, const char* fileName, bool* crcFailed)
   {
      if (crcFailed)
         *crcFailed = false;
      CentralDir* record = findEntry(pathInZip);
      if (!record || !fileName)
         return false;

      WholeFileWriter output;
      if (!openOutputFile(output, fileName))
         return false;
      Stream* entry = openFile(pathInZip, Read);
      if (!entry)
         return false;

      CentralDir measured;
      ZipStatFilter stat(&measured);
      stat.attachStream(&output);
      const bool copied = stat.copyFrom(entry);
      stat.detachStream();
      closeFile(entry);
      // An entry whose bytes all came is put in place even when they fail their CRC (the caller
      // is told and may look at them); one cut short by a read error leaves the old file.
      if (!copied || !output.commit())
         return false;
      if (measured.mCRC32 != record->mCRC32 || measured.mUncompressedSize != record->mUncompressedSize)
      {
         if (crcFailed)
            *crcFailed = true;
         report("ZipArchive::extractFile - CRC failure extracting file %s", pathInZip);
         return false;
      }
      return true;
   }

   bool ZipArchive::deleteFile(const char* pathInZip)
   {
      if (!mStream || (mMode != Write && mMode != ReadWrite))
         return false;
      ZipEntry* node = findNode(pathInZip);
      if (!node || node->mIsDirectory)
         return false;
      node->mCD.mInternalFlags |= CentralDir::Deleted;
      return true;
   }

   // ---- writing the archive -------------------------------------------------------------------

   bool ZipArchive::copyFileToNewZip(CentralDir* record, Stream* destination)
   {
      if (!Compressor::findCompressor(0))
         return true;
      if (!mStream->setPosition(record->mLocalHeadOffset))
         return false;
      FileHeader local;
      if (!local.read(mStream))
         return false;
      const U32 dataStart = mStream->getPosition();
      if (U64(dataStart) + record->mCompressedSize > mStream->getStreamSize())
         return false;

      // The new local header is made from the directory record: local headers of entries
      // written with a data descriptor carry zeros where the CRC and sizes belong. An encrypted
      // entry keeps its descriptor flag (its password check byte depends on it) and gets a
      // descriptor written after its data.
      FileHeader header(*record);
      const bool keepDescriptor = (record->mFlags & FileHeader::Encrypted) && (record->mFlags & FileHeader::DataDescriptor);
      if (!keepDescriptor)
         header.mFlags = U16(record->mFlags & ~FileHeader::DataDescriptor);

      const U32 newOffset = destination->getPosition();
      if (!header.write(destination) || !copyBytes(mStream, destination, record->mCompressedSize))
         return false;
      if (keepDescriptor && !(destination->write(DataDescriptorSignature) && destination->write(record->mCRC32) &&
                              destination->write(record->mCompressedSize) && destination->write(record->mUncompressedSize)))
         return false;
      record->mLocalHeadOffset = newOffset;
      return true;
   }

   bool ZipArchive::writeDirtyFileToNewZip(ZipTempStream* stream, Stream* destination)
   {
      CentralDir* record = stream->getCentralDir();
      FileHeader header(*record);
      const U32 newOffset = destination->getPosition();
      if (!header.write(destination))
         return false;
      const bool copied = stream->rewind() && copyBytes(stream, destination, record->mCompressedSize);
      // Written out: the file waits closed again until the archive frees it.
      if (!stream->hasReaders())
         stream->park();
      if (!copied)
         return false;
      record->mLocalHeadOffset = newOffset;
      return true;
   }

   bool ZipArchive::rebuildZip()
   {
      if (mFilename.empty() || !mStream)
         return false;
      if (mDamaged)
         return false;

      // An archive opened to change is written anew beside itself (the entries it keeps are
      // copied from the old file) and replaces it whole.
      std::unique_ptr<WholeFileWriter> newFile;
      Stream* destination = mStream;
      if (mMode == ReadWrite)
      {
         newFile = std::make_unique<WholeFileWriter>();
         if (!newFile->open(mFilename.c_str()))
         {
            ConsoleHook::error("ZipArchive::closeArchive - %s: Could not create %s; the archive is unchanged.",
                               nameForMessages(), WholeFileWriter::temporaryNameFor(mFilename.c_str()).c_str());
            return false;
         }
         destination = newFile.get();
      }

      bool ok = true;
      for (U32 i = 0; ok && i < mEntries.size(); ++i)
      {
         CentralDir& record = mEntries[i]->mCD;
         if (mEntries[i]->mIsDirectory || (record.mInternalFlags & CentralDir::Dirty))
            continue;
         ok = copyFileToNewZip(&record, destination);
      }
      for (U32 i = 0; ok && i < mTempFiles.size(); ++i)
         ok = writeDirtyFileToNewZip(mTempFiles[i], destination);

      U32 count = 0;
      const U32 directoryOffset = destination->getPosition();
      for (U32 i = 0; ok && i < mEntries.size(); ++i)
      {
         CentralDir& record = mEntries[i]->mCD;
         if (mEntries[i]->mIsDirectory || (record.mInternalFlags & CentralDir::Deleted))
            continue;
         ok = record.write(destination);
         ++count;
      }
      if (ok)
      {
         if (count > 0xFFFF)
            ok = false; // more entries than the 32-bit format can count
         mEOCD.mDiskNum = 0;
         mEOCD.mStartCDDiskNum = 0;
         mEOCD.mNumEntriesInThisCD = U16(count);
         mEOCD.mTotalEntriesInCD = U16(count);
         mEOCD.mCDOffset = directoryOffset;
         mEOCD.mCDSize = destination->getPosition() - directoryOffset;
         ok = ok && mEOCD.write(destination) && streamHealthy(destination);
      }

      if (!newFile)
      {
         ok = ok && (!mArchiveWriter || mArchiveWriter->commit());
         if (!ok)
            ConsoleHook::error("ZipArchive::closeArchive - %s: Could not write the archive.", nameForMessages());
         return ok;
      }

      // The old file is read to the end above; the new one takes its place only when complete.
      if (!ok || !newFile->commit())
      {
         ConsoleHook::error("ZipArchive::closeArchive - %s: Could not write the archive; the original is kept.",
                            nameForMessages());
         return false;
      }
      return true;
   }

   // ---- DOS time ------------------------------------------------------------------------------

   U32 ZipArchive::toDOSDateTime(const LocalTime& time)
   {
      const U32 dosTime = (U32(time.hour) * 64 + time.min) * 32 + time.sec / 2;
      const U32 dosDate = ((U32(time.year) - 80) * 16 + time.month + 1) * 32 + time.monthday;
      return (dosTime & 0xFFFF) | ((dosDate & 0xFFFF) << 16);
   }

   U32 ZipArchive::currentDOSDateTime()
   {
      LocalTime now;
      Platform::getLocalTime(now);
      return toDOSDateTime(now);
   }
}
