#pragma once
// The resource manager joins directories and zip archives into one file system of named files,
// opens streams on them, loads them into shared instances through loaders registered per file
// extension, counts locks on loaded instances and frees unlocked ones when asked to purge.
//
// Names are "directory/file". Several objects may stand for one name: a loose file stands before
// an archive's copy, a later-scanned archive's entry before an earlier one's, and objects added
// in memory behind both; lookups find the first.
//
// Main thread only.

#include "core/stringTable.h"
#include "core/tVector.h"
#include "platform/types.h"

#include <string>

class Stream;
class FileStream;
class FindMatch;
class WholeFileWriter;
class ResourceObject;

namespace Zip
{
   class ZipArchive;
   class CentralDir;
}

/// The base of every loaded resource kind.
class ResourceInstance
{
public:
   ResourceInstance() = default;
   virtual ~ResourceInstance() = default;
   ResourceInstance(const ResourceInstance&) = delete;
   ResourceInstance& operator=(const ResourceInstance&) = delete;

   /// The object this instance was loaded for.
   ResourceObject* mSourceResource = nullptr;
};

/// A loader: reads an open stream (positioned at 0) and returns a new instance, or null.
typedef ResourceInstance* (*RESOURCE_CREATE_FN)(Stream& stream);

/// One file of the joined file system.
class ResourceObject
{
public:
   enum Flags : U32
   {
      ZipEntry = 1,
      File = 2,
      /// Not backed by a file found on disk: made in memory, or marked stale by setModPaths.
      Added = 4,
   };

   ResourceObject* prev = nullptr;
   ResourceObject* next = nullptr;
   ResourceObject* nextEntry = nullptr;
   ResourceObject* nextResource = nullptr;
   ResourceObject* prevResource = nullptr;
   U32 flags = 0;
   InternedString path = nullptr;
   InternedString name = nullptr;
   /// The directory and file name as spelt on disk (path and name are the lookup keys, which
   /// ignore case).
   InternedString diskPath = nullptr;
   InternedString diskName = nullptr;
   InternedString zipPath = nullptr;
   InternedString zipName = nullptr;
   S32 fileOffset = 0;
   U32 fileSize = 0;
   U32 compressedFileSize = 0;
   ResourceInstance* mInstance = nullptr;
   S32 lockCount = 0;
   U32 crc = 0xFFFFFFFFu;
   /// For a ".zip" file, the archive it owns; for a zip entry, the archive it lives in.
   Zip::ZipArchive* mZipArchive = nullptr;
   /// For a zip entry, its record inside the archive.
   Zip::CentralDir* mCentralDir = nullptr;

   /// Destroys the loaded instance.
   void destruct();
   /// Loads the instance through the loader for the name's extension.
   static ResourceInstance* construct(ResourceObject* object, bool computeCrc);
   bool getFileTimes(U32 creationTime[2], U32 lastWriteTime[2]);

   bool isFile() const { return (flags & File) != 0; }
   bool isZipEntry() const { return (flags & ZipEntry) != 0; }
};

class ResourceManager
{
public:
   /// Makes the manager and its preference variable; destroy frees everything.
   static void create();
   static void destroy();
   static bool isCreated();

   // ---- lookup and loading ------------------------------------------------------------------
   static ResourceObject* find(const char* fullName);
   /// Finds, locks and (when needed) loads; null when unknown or when loading fails.
   static ResourceObject* load(const char* fullName, bool computeCrc = false);
   /// A new instance that nothing keeps or locks.
   static ResourceInstance* loadUnshared(const char* fullName, bool computeCrc = false);
   static ResourceObject* unlock(ResourceObject* object);
   static void purge();
   static void unloadResource(ResourceObject* object);
   /// Adds an instance made in memory under a name; false when that name already has one.
   static bool add(const char* fullName, ResourceInstance* instance, bool extraLock = false);
   static bool exists(const char* fullName);
   static U32 getSize(const char* fullName);
   static const char* getPath(const char* fullName);
   /// The CRC register of the file's bytes from initialValue (no final inversion); false for an
   /// unknown or locked resource, or one that is neither a file nor a zip entry.
   static bool getCrc(const char* fullName, U32& crc, U32 initialValue = 0xFFFFFFFFu);
   /// The whole resource. It is read in bounded pieces, so a size that an archive claims but does
   /// not hold costs no memory, and a zip entry's bytes must match its CRC-32. False, with a
   /// console error, for an entry that is short or damaged, or a file that cannot be read.
   static bool readWhole(ResourceObject* object, std::string& bytes);

   // ---- streams -----------------------------------------------------------------------------
   static Stream* openStream(ResourceObject* object);
   static Stream* openStream(const char* fullName);
   static void closeStream(Stream* stream);
   /// Opens the file in accessMode (a FileStream::AccessMode) where the write rules allow,
   /// creating its directories, and makes it known as a plain file. For streams that grow in
   /// place; a save goes through openFileForSave. The mode has no default, so that every caller
   /// that writes names its mode where the writers check sees it.
   static bool openFileForWrite(FileStream& stream, const char* fullName, U32 accessMode);
   /// The same for a save that replaces the file whole on writer.commit() (see WholeFileWriter);
   /// with keepContents the new file starts with the old one's bytes.
   static bool openFileForSave(WholeFileWriter& writer, const char* fullName, bool keepContents = false);
   static bool isWritablePath(const char* fullName);
   static void setWritePaths(const char* list);

   // ---- registering and listing -------------------------------------------------------------
   static void registerExtension(const char* nameOrExtension, RESOURCE_CREATE_FN createFunction);
   static RESOURCE_CREATE_FN getCreateFunction(const char* name);
   /// While a loader runs: the full name of the file it reads (for its messages); else null.
   static const char* getLoadingName();
   static void addPath(const char* path, bool noReplace = true, bool ignoreZips = false);
   /// Frees every object without a loaded instance whose full name matches the expression.
   static void removePath(const char* expression);
   static void setModPaths(U32 count, const char** paths);
   static const char* getModPaths();
   static ResourceObject* findMatch(const char* expression, const char** fullName, ResourceObject* after = nullptr);
   static ResourceObject* findMatchAny(const char* expressions, const char** fullName, ResourceObject* after = nullptr);
   static S32 findMatches(FindMatch* pFM);
   static bool isUsingVFS();

   static void setFileAccessLogging(bool on);
   static void setLogNotFound(bool on);
   static void clearNotFoundLog();
   /// Moves the logged missing names into the vector (no duplicates); false when none were logged.
   static bool takeNotFoundList(Vector<char*>& names);

   /// The first object of the list of all resources (newest first), for walks.
   static ResourceObject* first();
};

/// A locked reference to a loaded resource, typed by the instance class.
template <class T>
class Resource
{
public:
   Resource() = default;
   Resource(ResourceObject* object) : mObject(object) {}
   /// Loads (and locks) the named resource.
   explicit Resource(const char* fullName) : mObject(ResourceManager::load(fullName)) {}
   Resource(const Resource& other) : mObject(other.mObject) { lock(); }
   ~Resource() { ResourceManager::unlock(mObject); }

   Resource& operator=(const Resource& other)
   {
      if (this != &other)
      {
         ResourceObject* previous = mObject;
         mObject = other.mObject;
         lock();
         ResourceManager::unlock(previous);
      }
      return *this;
   }
   Resource& operator=(ResourceObject* object)
   {
      ResourceManager::unlock(mObject);
      mObject = object;
      return *this;
   }

   bool isNull() const { return !mObject || !mObject->mInstance; }
   explicit operator bool() const { return !isNull(); }
   T* operator->() const { return static_cast<T*>(mObject->mInstance); }
   T& operator*() const { return *static_cast<T*>(mObject->mInstance); }
   operator T*() const { return mObject ? static_cast<T*>(mObject->mInstance) : nullptr; }
   ResourceObject* getObject() const { return mObject; }
   void purge()
   {
      ResourceManager::unlock(mObject);
      mObject = nullptr;
   }

private:
   void lock()
   {
      if (mObject)
         mObject->lockCount++;
   }
   ResourceObject* mObject = nullptr;
};

template <class T>
using ResourceHandle = Resource<T>;
