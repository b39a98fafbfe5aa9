/*
 * Keeps the table of known resources and loads, shares and frees them. Directory walks and archive
 * scans fill one list and one dictionary with ResourceObjects. A load finds the object there,
 * opens a stream on its file or archive entry and hands it to the loader registered for the
 * extension. Lock counts decide when an instance may go: at zero it joins the purge list and stays
 * cached until a purge. This state sits behind gState, so create must run before the other calls
 * have an effect, and destroy ends it.
 */
#include "core/resManager.h"

#include "platform/consoleHook.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/findMatch.h"
#include "core/resDictionary.h"
#include "core/resizeStream.h"
#include "core/stringFunctions.h"
#include "core/wholeFileWriter.h"
#include "core/zip/zipArchive.h"
#include "platform/platformFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
   // The value is a list of directory names with ';' between them, read again before each
   // directory walk.
   constexpr const char* kExcludedDirectoriesVariable = "$Pref::ResourceManager::excludedDirectories";

   // One registered loader. The nodes form a singly linked list with the newest first, owned by
   // the manager and freed in destroy.
   struct ExtensionNode
   {
      InternedString extension;
      RESOURCE_CREATE_FN create;
      ExtensionNode* next;
   };

   struct ManagerState
   {
      char writePaths[1024] = "";
      std::string modPaths;
      /// Sentinel of the purge list (prev/next links).
      ResourceObject purgeHead;
      /// The list of all resources, newest first.
      ResourceObject* firstResource = nullptr;
      // When several objects share a key, the order is part of the rules: plain files come before
      // zip entries, and objects put in by add come after both. Code that inserts objects uses
      // pushBehind to keep it so.
      ResDictionary dictionary;
      bool logFileAccess = false;
      bool usingVFS = false;
      // Names that find missed, as new[] copies owned by this list until takeNotFoundList hands
      // them over or clearNotFoundLog frees them. The same name can be in it more than once.
      Vector<char*> missingFiles;
      bool logMissingFiles = false;
      ExtensionNode* extensions = nullptr;
      /// How many zip-entry objects point into each mounted archive. An archive is freed only
      /// when none does.
      std::unordered_map<Zip::ZipArchive*, U32> archiveUsers;
   };

   // Null before create and after destroy, which is why the public methods test it first.
   ManagerState* gState = nullptr;

   // ---- small helpers --------------------------------------------------------------------------

   /// Splits "dir/file" at its last '/': the directory becomes a dictionary key (null when the
   /// name has no '/'), the file name is interned.
   void splitName(const char* fullName, InternedString& path, InternedString& name)
   {
      const char* slash = std::strrchr(fullName, '/');
      if (!slash)
      {
         // A bare name is a file of the current directory, as "sub/a.txt" is one below it: the
         // walks of addPath file every file under its full directory.
         path = ResDictionary::internPath(".");
         name = StringTable->insert(fullName);
         return;
      }
      // For "game/a.txt" the directory is "game". For "/a.txt" it is empty, and "/" takes its
      // place so that the key is the root and not the current directory.
      std::string directory(fullName, size_t(slash - fullName));
      path = ResDictionary::internPath(directory.empty() ? "/" : directory.c_str());
      name = StringTable->insert(slash + 1);
   }

   // The name under which the object is looked up and matched. For a zip entry this is a place in
   // the archive's virtual folder, not a path on disk.
   std::string fullNameOf(const ResourceObject* object)
   {
      std::string full;
      if (object->path)
      {
         full = object->path;
         full += '/';
      }
      full += object->name ? object->name : "";
      return full;
   }

   // The name to open on disk. diskPath and diskName go before the key, because the key is
   // interned without case and may not have the spelling of the real file.
   std::string diskNameOf(const ResourceObject* object)
   {
      const char* path = object->diskPath ? object->diskPath : object->path;
      const char* name = object->diskName ? object->diskName : object->name;
      std::string full;
      if (path)
      {
         full = path;
         full += '/';
      }
      full += name ? name : "";
      return full;
   }

   // The extension is passed with its dot, and just the part from the last dot counts: "a.tar.zip"
   // has ".zip" and not ".tar.zip".
   bool hasExtension(const char* name, const char* extension)
   {
      const char* dot = std::strrchr(name, '.');
      return dot && Str::compareNoCase(dot, extension) == 0;
   }

   // Replaces the platform's exclusion list with the one in the console variable. With ".svn;CVS"
   // the first turn adds characters 0 to 3, start becomes 5, the second adds "CVS" and start
   // becomes 9, past the size of 8, which ends the loop. Empty parts, as in ";;", add nothing.
   // Callers clear the list once their walk is over.
   void loadExcludedDirectories()
   {
      Platform::clearExcludedDirectories();
      std::string list = ConsoleHook::getVariable(kExcludedDirectoriesVariable);
      size_t start = 0;
      while (start <= list.size())
      {
         size_t end = list.find(';', start);
         if (end == std::string::npos)
            end = list.size();
         if (end > start)
            Platform::addExcludedDirectory(list.substr(start, end - start).c_str());
         start = end + 1;
      }
   }

   // ---- lists ------------------------------------------------------------------------------------

   void unlinkPurge(ResourceObject* object)
   {
      // The sentinel gives even the first object on the list a prev, so a null prev means that the
      // object is not on it. This makes a second unlink harmless.
      if (!object->prev)
         return;
      object->prev->next = object->next;
      if (object->next)
         object->next->prev = object->prev;
      object->prev = object->next = nullptr;
   }

   // An object that is already on the list moves to the front and is not linked twice.
   void linkPurgeFront(ResourceObject* object)
   {
      unlinkPurge(object);
      ResourceObject& head = gState->purgeHead;
      object->next = head.next;
      object->prev = &head;
      if (head.next)
         head.next->prev = object;
      head.next = object;
   }

   // Makes an object that is in both the resource list and the dictionary, at the front of each.
   // The caller still has to set the flags and, where the order matters, call pushBehind.
   ResourceObject* createResource(InternedString path, InternedString name)
   {
      ResourceObject* object = new ResourceObject;
      object->path = path;
      object->name = name;
      object->nextResource = gState->firstResource;
      if (gState->firstResource)
         gState->firstResource->prevResource = object;
      gState->firstResource = object;
      gState->dictionary.insert(object);
      return object;
   }

   // Points an entry at its archive and keeps archiveUsers in step. The early return matters when
   // an archive is scanned again: its entries already point to it and must not be counted twice. A
   // ".zip" file object must not come through here, since owners are not counted as users.
   void setArchive(ResourceObject* object, Zip::ZipArchive* archive)
   {
      if (object->mZipArchive == archive)
         return;
      if (object->mZipArchive && object->isZipEntry())
         --gState->archiveUsers[object->mZipArchive];
      object->mZipArchive = archive;
      if (archive)
         ++gState->archiveUsers[archive];
   }

   /// True for a ".zip" file object that owns its archive.
   bool ownsArchive(const ResourceObject* object)
   {
      return object->mZipArchive && !object->isZipEntry();
   }

   /// Unlinks and frees the object. An archive owner whose archive is still used by entry
   /// objects stays (false): freeing it would leave those entries pointing at freed memory.
   bool freeResource(ResourceObject* object)
   {
      if (ownsArchive(object))
      {
         auto users = gState->archiveUsers.find(object->mZipArchive);
         if (users != gState->archiveUsers.end() && users->second > 0)
            return false;
      }
      unlinkPurge(object);
      if (object->prevResource)
         object->prevResource->nextResource = object->nextResource;
      else
         gState->firstResource = object->nextResource;
      if (object->nextResource)
         object->nextResource->prevResource = object->prevResource;
      // The dictionary locates the object by its key, so it has to be taken out before the object
      // is deleted.
      gState->dictionary.remove(object);
      object->destruct();

      if (object->isZipEntry())
      {
         // The count may stay in the map at zero. The test at the top of this method treats that
         // the same as no count.
         if (object->mZipArchive)
            --gState->archiveUsers[object->mZipArchive];
      }
      else if (object->mZipArchive)
      {
         // The map is keyed by address. Without this erase, a new archive allocated at the same
         // address would inherit the old count.
         gState->archiveUsers.erase(object->mZipArchive);
         delete object->mZipArchive;
      }
      delete object;
      return true;
   }

   /// Frees the objects the filter picks: entries first, then the archives they used.
   template <class Filter>
   void freeMatching(Filter&& pick)
   {
      // Pass 0 visits the objects that own no archive, pass 1 the owners. By then the picked
      // entries have lowered the counts, so an owner is held back just when entries that were not
      // picked still use its archive.
      for (int pass = 0; pass < 2; ++pass)
      {
         ResourceObject* walk = gState->firstResource;
         while (walk)
         {
            // The next link is read first because freeResource may delete walk.
            ResourceObject* next = walk->nextResource;
            if (ownsArchive(walk) == (pass == 1) && pick(walk))
               freeResource(walk);
            walk = next;
         }
      }
   }

   /// A zip entry name that would land outside the archive's folder once joined to it.
   bool leavesArchiveFolder(const char* name)
   {
      // An absolute name or a ".." component is enough to refuse the entry. Depth is not worked
      // out, so "a/../b" is refused too, while "a..b" passes because the dots are just part of a
      // longer component.
      if (name[0] == '/')
         return true;
      const char* component = name;
      for (;;)
      {
         const char* slash = std::strchr(component, '/');
         const size_t length = slash ? size_t(slash - component) : std::strlen(component);
         if (length == 2 && component[0] == '.' && component[1] == '.')
            return true;
         if (!slash)
            return false;
         component = slash + 1;
      }
   }

   /// Lists the archive of a ".zip" file object into the dictionary.
   bool scanZip(ResourceObject* zipObject)
   {
      const std::string archiveName = diskNameOf(zipObject);
      // An archive that is open from an earlier scan is used again. Existing entries hold pointers
      // into it, so it can't simply be replaced.
      if (!zipObject->mZipArchive)
      {
         Zip::ZipArchive* archive = new Zip::ZipArchive;
         if (!archive->openArchive(archiveName.c_str(), Zip::ZipArchive::Read))
         {
            delete archive;
            return false;
         }
         zipObject->mZipArchive = archive;
      }
      Zip::ZipArchive* archive = zipObject->mZipArchive;

      // Entries appear in a folder named like the archive without its extension.
      std::string base = fullNameOf(zipObject);
      // "/game/data.zip" becomes "/game/data", and its entry "art/a.png" is then known as
      // "/game/data/art/a.png". The dot must come after the last slash, or a dot in a directory
      // name would cut the path there.
      const size_t dot = base.rfind('.');
      const size_t slash = base.rfind('/');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
         base.resize(dot);

      char entryName[1024];
      for (U32 i = 0; i < archive->numEntries(); ++i)
      {
         Zip::CentralDir& record = (*archive)[i];
         std::snprintf(entryName, sizeof(entryName), "%s", record.mFilename ? record.mFilename : "");
         // Backslashes are turned before the folder test, which splits at '/' alone and would take
         // "..\x" for one ordinary component.
         for (char* p = entryName; *p; ++p)
            if (*p == '\\')
               *p = '/';
         if (leavesArchiveFolder(entryName))
         {
            ConsoleHook::warn(
               "ResourceManager::addPath - %s: entry '%s' is not mounted: its name leaves the archive's folder.",
               archiveName.c_str(), entryName);
            continue;
         }

         const std::string full = base + "/" + entryName;
         InternedString path, name;
         splitName(full.c_str(), path, name);
         // The lookup includes the archive's own key. A second scan of this archive updates its
         // object, while an entry of the same name in another archive keeps a separate one.
         ResourceObject* object =
            gState->dictionary.findZipEntry(path, name, zipObject->zipPath, zipObject->zipName);
         if (!object)
         {
            object = createResource(path, name);
            object->flags = ResourceObject::ZipEntry;
         }
         // The plain assignment also clears an Added mark, which is how setModPaths learns that
         // the entry was found again.
         object->flags = ResourceObject::ZipEntry;
         object->zipPath = zipObject->zipPath;
         object->zipName = zipObject->zipName;
         object->fileSize = record.mUncompressedSize;
         object->compressedFileSize = record.mCompressedSize;
         object->fileOffset = S32(record.mLocalHeadOffset);
         setArchive(object, archive);
         // This points into the archive's own directory table, so it is good just as long as the
         // archive lives. The user count keeps the archive alive for it.
         object->mCentralDir = &record;
         // The entry goes behind plain files but ahead of other entries. With file F and entry A
         // in the bucket, a new entry B gives F, B, A: the loose file is found first, then the
         // archive scanned last.
         gState->dictionary.pushBehind(object, ResourceObject::File);
      }
      return true;
   }

   /// The plain-file object for (path, name), made when missing.
   ResourceObject* findOrCreateFile(InternedString path, InternedString name)
   {
      // Zip entries are passed over so that one is not turned into a plain file. An object made by
      // add can be returned, and makePlainFile then makes it an ordinary file.
      ResourceObject* object = gState->dictionary.findWithout(path, name, ResourceObject::ZipEntry);
      return object ? object : createResource(path, name);
   }

   void makePlainFile(ResourceObject* object, const char* diskPath, const char* diskName, U32 size)
   {
      // Setting the flags afresh drops Added as well, so a file that setModPaths had marked as
      // stale counts as found again.
      object->flags = ResourceObject::File;
      object->diskPath = StringTable->insert(diskPath, true);
      object->diskName = StringTable->insert(diskName, true);
      object->fileOffset = 0;
      object->fileSize = size;
      object->compressedFileSize = size;
   }

   // Shared text behind the name that findMatch and findMatchAny return. The next match overwrites
   // it, and longer names are cut to 1023 characters.
   char gFindMatchName[1024];
   char gFindMatchesText[16380];
}

// ---- ResourceObject ------------------------------------------------------------------------------

void ResourceObject::destruct()
{
   // Lock counts are not looked at here; callers decide whether the instance may go. Clearing the
   // pointer allows repeated calls and tells load to build a new instance.
   delete mInstance;
   mInstance = nullptr;
}

namespace
{
   /// The object whose loader is running, so loaders can name the file in their messages.
   ResourceObject* gConstructing = nullptr;
}

// Null when no loader is running. The text is in a static string, so the pointer is good until the
// next call during a load.
const char* ResourceManager::getLoadingName()
{
   if (!gConstructing)
      return nullptr;
   static std::string fullName;
   fullName = gConstructing->path && gConstructing->path[0]
                 ? std::string(gConstructing->path) + "/" + gConstructing->name
                 : std::string(gConstructing->name);
   return fullName.c_str();
}

// Builds a new instance without storing it in the object: load shares the result, while
// loadUnshared gives it to the caller. The stream is closed before returning, so a loader must not
// keep it for later.
ResourceInstance* ResourceObject::construct(ResourceObject* object, bool computeCrc)
{
   Stream* stream = ResourceManager::openStream(object);
   if (!stream)
      return nullptr;

   const char* extension = std::strrchr(object->name, '.');
   if (computeCrc || (extension && std::strstr(".ter.dif.dts", extension)))
      object->crc = crc32Stream(*stream, 0xFFFFFFFFu);
   else
      object->crc = 0xFFFFFFFFu;

   ResourceInstance* instance = nullptr;
   RESOURCE_CREATE_FN create = ResourceManager::getCreateFunction(object->name);
   if (!create)
      ConsoleHook::error("ResourceObject::construct: NULL resource create function for '%s'.", object->name);
   else
   {
      // The CRC pass may have read the stream to its end, and the loader expects to start at the
      // beginning.
      stream->setPosition(0);
      // A loader may load further files through the manager. Saving the outer object lets
      // getLoadingName give the right file again once the nested load is done.
      ResourceObject* outer = gConstructing;
      gConstructing = object;
      instance = create(*stream);
      gConstructing = outer;
      if (instance)
         instance->mSourceResource = object;
   }
   ResourceManager::closeStream(stream);
   return instance;
}

bool ResourceObject::getFileTimes(U32 creationTime[2], U32 lastWriteTime[2])
{
   const std::string full = diskNameOf(this);
   return Platform::getFileTimes(full.c_str(), creationTime, lastWriteTime);
}

// ---- life cycle ----------------------------------------------------------------------------------

void ResourceManager::create()
{
   // A second call changes nothing. The string table has to exist before the first key is
   // interned, so it is made here if needed.
   if (gState)
      return;
   if (!StringTable)
      _StringTable::create();
   gState = new ManagerState;
   // The default is set just when the variable is empty, so a value set earlier by the user is
   // kept.
   if (!*ConsoleHook::getVariable(kExcludedDirectoriesVariable))
      ConsoleHook::setVariable(kExcludedDirectoriesVariable, ".svn;CVS");
}

void ResourceManager::destroy()
{
   if (!gState)
      return;
   purge();
   // Entries first, so every archive is free of users when its owner goes.
   freeMatching([](ResourceObject*) { return true; });
   while (gState->firstResource)
   {
      // Whatever is left (an owner whose users could not be counted down) goes regardless.
      ResourceObject* object = gState->firstResource;
      // Erasing the count makes sure that freeResource can't refuse the object. If it did,
      // firstResource would stay the same and this loop would not end.
      gState->archiveUsers.erase(object->mZipArchive);
      freeResource(object);
   }
   while (ExtensionNode* node = gState->extensions)
   {
      gState->extensions = node->next;
      delete node;
   }
   // The log belongs to gState, so its strings must be freed while that still exists.
   clearNotFoundLog();
   delete gState;
   gState = nullptr;
}

bool ResourceManager::isCreated()
{
   return gState != nullptr;
}

ResourceObject* ResourceManager::first()
{
   return gState ? gState->firstResource : nullptr;
}

// ---- lookup and loading --------------------------------------------------------------------------

ResourceObject* ResourceManager::find(const char* fullName)
{
   // Loads, sizes and existence tests by name come through here, so with logging on a plain exists
   // call for a missing file is recorded as well.
   if (!gState || !fullName)
      return nullptr;
   InternedString path, name;
   splitName(fullName, path, name);
   ResourceObject* object = gState->dictionary.find(path, name);
   if (!object && gState->logMissingFiles)
      {
      char* copy = new char[std::strlen(fullName) + 1];
      std::strcpy(copy, fullName);
      gState->missingFiles.push_back(copy);
   }
   return object;
}

// Returns the object with one more lock, which the caller gives back through unlock. Null means
// that no lock is held, whether the name was unknown or the loader failed.
ResourceObject* ResourceManager::load(const char* fullName, bool computeCrc)
{
   ResourceObject* object = find(fullName);
   if (!object)
      return nullptr;
   // An idle cached instance is dropped so that construct runs again and computes the CRC. If
   // somebody holds a lock, the shared instance stays and the CRC is not computed anew.
   if (object->lockCount == 0 && computeCrc && object->mInstance)
      object->destruct();
   // The lock is taken and the object leaves the purge list before the loader runs, so a purge
   // made inside that loader can't reach this object.
   object->lockCount++;
   unlinkPurge(object);
   if (!object->mInstance)
   {
      object->mInstance = ResourceObject::construct(object, computeCrc);
      if (!object->mInstance)
      {
         object->lockCount--;
         return nullptr;
      }
   }
   return object;
}

ResourceInstance* ResourceManager::loadUnshared(const char* fullName, bool computeCrc)
{
   ResourceObject* object = find(fullName);
   return object ? ResourceObject::construct(object, computeCrc) : nullptr;
}

// At zero the instance is not deleted but put on the purge list, where a later load can pick it up
// without reading the file again. Calls with the count already at zero do nothing.
ResourceObject* ResourceManager::unlock(ResourceObject* object)
{
   if (!object || !gState)
      return nullptr;
   if (object->lockCount > 0 && --object->lockCount == 0)
      linkPurgeFront(object);
   return object;
}

void ResourceManager::purge()
{
   if (!gState)
      return;
   while (ResourceObject* object = gState->purgeHead.next)
   {
      unlinkPurge(object);
      object->destruct();
      // Added marks two kinds of object: those that add made, which have no file to load from
      // again, and those that setModPaths found stale but had to keep while loaded. Other objects
      // stay known and can be reloaded.
      if (object->flags & ResourceObject::Added)
         freeResource(object);
   }
}

// The instance goes whatever the lock count is, so nobody may still be using it. The object itself
// stays in the dictionary, and the next load builds a new instance.
void ResourceManager::unloadResource(ResourceObject* object)
{
   if (!object)
      return;
   unlinkPurge(object);
   object->destruct();
}

// Takes over the instance when it returns true; on false it still belongs to the caller. A known
// name is accepted if nothing is loaded for it, and the object then keeps its file flags and
// outlives a purge.
bool ResourceManager::add(const char* fullName, ResourceInstance* instance, bool extraLock)
{
   if (!gState || !fullName || !instance)
      return false;
   InternedString path, name;
   splitName(fullName, path, name);
   ResourceObject* object = gState->dictionary.find(path, name);
   if (object && object->mInstance)
      return false;
   if (!object)
   {
      object = createResource(path, name);
      object->flags = ResourceObject::Added;
   }
   gState->dictionary.pushBehind(object, ResourceObject::File | ResourceObject::ZipEntry);
   object->mInstance = instance;
   instance->mSourceResource = object;
   // The unlock below settles the count. With extraLock it goes from 2 to 1 and the caller holds a
   // lock; without it, from 1 to 0, which puts the object on the purge list.
   object->lockCount = extraLock ? 2 : 1;
   unlock(object);
   return true;
}

bool ResourceManager::exists(const char* fullName)
{
   return find(fullName) != nullptr;
}

// Zero stands for an unknown name as well as an empty file. A file just registered for writing
// also counts as 0 until openStream has opened it for reading and taken its real size.
U32 ResourceManager::getSize(const char* fullName)
{
   ResourceObject* object = find(fullName);
   return object ? object->fileSize : 0;
}

const char* ResourceManager::getPath(const char* fullName)
{
   ResourceObject* object = find(fullName);
   return object ? object->path : nullptr;
}

// Works on the raw bytes, so the object must be a file or entry that nobody has locked: its cached
// instance is dropped on the way. The result is written to crc just on success.
bool ResourceManager::getCrc(const char* fullName, U32& crc, U32 initialValue)
{
   ResourceObject* object = find(fullName);
   if (!object || !(object->flags & (ResourceObject::File | ResourceObject::ZipEntry)) || object->lockCount > 0)
      return false;
   unlinkPurge(object);
   object->destruct();

   std::string bytes;
   if (!readWhole(object, bytes))
      return false;
   crc = crc32Update(bytes.data(), U32(bytes.size()), initialValue);
   return true;
}

bool ResourceManager::readWhole(ResourceObject* object, std::string& bytes)
{
   bytes.clear();
   Stream* stream = openStream(object);
   if (!stream)
      return false;
   // The buffer grows with what really arrives: an archive's size field is outside input, and a
   // few bytes of deflated data can claim four gigabytes.
   constexpr U32 PieceSize = 256 * 1024;
   // Read after openStream on purpose, since that call refreshes fileSize for plain files that
   // have changed since the walk.
   const U32 size = object->fileSize;
   bool complete = true;
   while (bytes.size() < size)
   {
      const size_t at = bytes.size();
      // The last piece is the remainder: 600000 bytes arrive as 262144, 262144 and 75712.
      const U32 piece = std::min<U32>(PieceSize, size - U32(at));
      bytes.resize(at + piece);
      if (!stream->readFully(piece, bytes.data() + at))
      {
         complete = false;
         break;
      }
   }
   closeStream(stream);

   const std::string name = std::string(object->path ? object->path : "") + "/" + object->name;
   if (!complete)
   {
      ConsoleHook::error("ResourceManager::readWhole - %s ends before the %u bytes it claims.", name.c_str(), size);
      bytes.clear();
      return false;
   }
   // Zip directories store the CRC-32 in its final, inverted form, while crc32Update leaves that
   // last step to the caller, hence the '~'. Plain files have no stored value to compare with.
   if (object->isZipEntry() && object->mCentralDir &&
       ~crc32Update(bytes.data(), U32(bytes.size()), 0xFFFFFFFFu) != object->mCentralDir->mCRC32)
   {
      ConsoleHook::error("ResourceManager::readWhole - %s is damaged: its CRC-32 does not match.", name.c_str());
      bytes.clear();
      return false;
   }
   return true;
}

// ---- streams -------------------------------------------------------------------------------------

Stream* ResourceManager::openStream(const char* fullName)
{
   return openStream(find(fullName));
}

// The caller gives the stream back through closeStream, not delete, because a stream from an
// archive may be a chain of filters. Objects that are neither file nor entry have no bytes to read
// and give null.
Stream* ResourceManager::openStream(ResourceObject* object)
{
   if (!object || !gState)
      return nullptr;
   if (gState->logFileAccess)
      ConsoleHook::print("FILE ACCESS: %s/%s", object->path ? object->path : "", object->name);

   if (object->isFile())
   {
      FileStream* stream = new FileStream;
      const std::string full = diskNameOf(object);
      if (!stream->open(full.c_str(), FileStream::Read))
      {
         delete stream;
         return nullptr;
      }
      object->fileSize = stream->getStreamSize();
      return stream;
   }
   if (object->isZipEntry() && object->mZipArchive)
      return object->mZipArchive->openFile(object->mCentralDir);
   return nullptr;
}

void ResourceManager::closeStream(Stream* stream)
{
   if (!stream)
      return;
   if (!dynamic_cast<FilterStream*>(stream))
   {
      delete stream;
      return;
   }
   // The innermost stream of a filter chain belongs to its archive.
   Stream* current = stream;
   while (FilterStream* filter = dynamic_cast<FilterStream*>(current))
   {
      // The inner stream has to be fetched before the filter is detached and deleted. The loop
      // ends at the first stream that is not a filter, and that one is left alone.
      Stream* inner = filter->getStream();
      filter->detachStream();
      delete filter;
      current = inner;
   }
}

bool ResourceManager::isWritablePath(const char* fullName)
{
   if (!gState || !fullName)
      return false;
   // An empty list means no restriction, and the checks below are skipped as well.
   if (!gState->writePaths[0])
      return true;

   // With a list set, the last component needs a dot: "game/saves" is refused as a directory name
   // and "game/a.txt" goes on. A bare name without a slash is not held to this.
   const char* slash = std::strrchr(fullName, '/');
   if (slash && !std::strchr(slash + 1, '.'))
      return false;

   // Compare canonical paths by whole components, so "game/../../x" or "gamefoo/x" never pass
   // for "game".
   char canonical[1024];
   ResDictionary::makeCanonicalPath(fullName, canonical, sizeof(canonical));
   auto under = [&](const char* directory) {
      char base[1024];
      ResDictionary::makeCanonicalPath(directory, base, sizeof(base));
      size_t length = std::strlen(base);
      // Trailing slashes are cut so that "game/" and "game" compare alike, but a lone "/" is kept
      // as the root.
      while (length > 1 && base[length - 1] == '/')
         base[--length] = 0;
      if (Str::compareNNoCase(canonical, base, U32(length)) != 0)
         return false;
      // For the base "/x/game" of length 7, "/x/game/a.txt" has '/' at index 7 and passes, while
      // "/x/gamefoo/a.txt" has 'f' there and fails. The second test is for the root, whose own
      // slash already ends the component.
      return canonical[length] == '/' || (length > 0 && base[length - 1] == '/');
   };

   const std::string list = gState->writePaths;
   size_t start = 0;
   while (start < list.size())
   {
      size_t end = list.find(';', start);
      if (end == std::string::npos)
         end = list.size();
      if (end > start && under(list.substr(start, end - start).c_str()))
         return true;
      start = end + 1;
   }
   // The preferences directory is writable even when the list does not name it.
   const char* prefs = getPrefsPath();
   return prefs && *prefs && under(prefs);
}

// Null or an empty string lifts the restriction. The list is split at ';' when isWritablePath
// reads it, and 1023 characters are kept at most.
void ResourceManager::setWritePaths(const char* list)
{
   if (!gState)
      return;
   std::snprintf(gState->writePaths, sizeof(gState->writePaths), "%s", list ? list : "");
}

namespace
{
   /// The file name after the last '/' of fullName, or null when there is none to write.
   const char* writableFileName(const char* fullName)
   {
      if (!gState || !fullName || !ResourceManager::isWritablePath(fullName))
         return nullptr;
      // A bare name is a file of the current directory.
      const char* slash = std::strrchr(fullName, '/');
      // The result points into fullName and is not a copy. registerWrittenFile counts on this when
      // it works out the directory from the two pointers.
      const char* fileName = slash ? slash + 1 : fullName;
      return *fileName ? fileName : nullptr;
   }

   /// Makes a file just opened for writing known as a plain file, so a load right after finds it.
   void registerWrittenFile(const char* fullName, const char* fileName)
   {
      // For "game/a.txt" fileName is at offset 5, so 4 characters remain and give "game". For
      // "/a.txt" none remain, and the root is filled in below.
      const std::string directory =
         fileName != fullName ? std::string(fullName, size_t(fileName - 1 - fullName)) : std::string(".");
      InternedString path, name;
      splitName(fullName, path, name);
      // A new object lands at the front of its bucket, so the written file is found before a zip
      // entry with the same key.
      ResourceObject* object = findOrCreateFile(path, name);
      char fullDirectory[1024];
      ResDictionary::makeCanonicalPath(directory.empty() ? "/" : directory.c_str(), fullDirectory,
                                       sizeof(fullDirectory));
      makePlainFile(object, fullDirectory, fileName, 0);
   }
}

bool ResourceManager::openFileForWrite(FileStream& stream, const char* fullName, U32 accessMode)
{
   const char* fileName = writableFileName(fullName);
   if (!fileName)
      return false;
   // The folders must exist before the open. The file is registered after it, so a failed open
   // leaves no entry for a file that was not made.
   Platform::createPath(fullName);
   if (!stream.open(fullName, FileStream::AccessMode(accessMode)))
      return false;
   registerWrittenFile(fullName, fileName);
   return true;
}

// Takes the same steps as openFileForWrite, with the same path check, but opens the file through a
// WholeFileWriter.
bool ResourceManager::openFileForSave(WholeFileWriter& writer, const char* fullName, bool keepContents)
{
   const char* fileName = writableFileName(fullName);
   if (!fileName)
      return false;
   Platform::createPath(fullName);
   if (!writer.open(fullName, keepContents))
      return false;
   registerWrittenFile(fullName, fileName);
   return true;
}

// ---- registering and listing ---------------------------------------------------------------------

void ResourceManager::registerExtension(const char* nameOrExtension, RESOURCE_CREATE_FN createFunction)
{
   if (!gState || !nameOrExtension)
      return;
   const char* dot = std::strrchr(nameOrExtension, '.');
   ExtensionNode* node = new ExtensionNode;
   // "shape.dts" and ".dts" both register ".dts", the form with the dot that getCreateFunction
   // compares against.
   node->extension = StringTable->insert(dot ? dot : nameOrExtension);
   node->create = createFunction;
   // New nodes go in front and the search stops at the first hit, so a later registration for an
   // extension replaces an earlier one in effect.
   node->next = gState->extensions;
   gState->extensions = node;
}

// Goes by the last dot and ignores case. Null means that no loader fits, which construct reports
// as an error.
RESOURCE_CREATE_FN ResourceManager::getCreateFunction(const char* name)
{
   if (!gState || !name)
      return nullptr;
   const char* dot = std::strrchr(name, '.');
   if (!dot)
      return nullptr;
   for (ExtensionNode* node = gState->extensions; node; node = node->next)
      if (Str::compareNoCase(node->extension, dot) == 0)
         return node->create;
   return nullptr;
}

void ResourceManager::addPath(const char* path, bool noReplace, bool ignoreZips)
{
   if (!gState || !path)
      return;
   loadExcludedDirectories();
   Vector<Platform::FileInfo> files;
   Platform::listFiles(path, files, -1);
   for (const Platform::FileInfo& info : files)
   {
      InternedString directory = ResDictionary::internPath(info.pFullPath);
      InternedString name = StringTable->insert(info.pFileName);
      // A zip entry with this key does not count as existing, so a loose file gets its own object
      // even when noReplace is set.
      ResourceObject* existing = gState->dictionary.findWithout(directory, name, ResourceObject::ZipEntry);
      // Skipping here also leaves out the archive scan below, so a known ".zip" is not read again
      // under noReplace.
      if (noReplace && existing)
         continue;
      ResourceObject* object = existing ? existing : createResource(directory, name);
      gState->dictionary.pushBehind(object, ResourceObject::File);
      char fullDirectory[1024];
      ResDictionary::makeCanonicalPath(info.pFullPath, fullDirectory, sizeof(fullDirectory));
      makePlainFile(object, fullDirectory, info.pFileName, info.fileSize);
      if (hasExtension(info.pFileName, ".zip") && !ignoreZips)
      {
         // These must be set before scanZip, which copies them into the entries and uses them to
         // find entries from an earlier scan.
         object->zipPath = directory;
         object->zipName = name;
         // The result isn't needed: an archive that can't be opened stays listed as the plain file
         // it already is.
         scanZip(object);
      }
   }
   Platform::clearExcludedDirectories();
}

void ResourceManager::removePath(const char* expression)
{
   if (!gState || !expression)
      return;
   freeMatching([expression](ResourceObject* object) {
      // Loaded resources stay known even when they match. A matching archive also stays as long as
      // a remaining entry uses it.
      if (object->mInstance)
         return false;
      const std::string full = fullNameOf(object);
      return FindMatch::isMatch(expression, full.c_str(), false);
   });
}

void ResourceManager::setModPaths(U32 count, const char** paths)
{
   if (!gState)
      return;
   // Everything known becomes stale until the walk below finds it again.
   std::vector<ResourceObject*> marked;
   for (ResourceObject* walk = gState->firstResource; walk; walk = walk->nextResource)
      if (!(walk->flags & ResourceObject::Added))
      {
         // Added serves as the stale mark here, and finding the object again overwrites it.
         // Objects that already had the flag are not recorded, so taking the marks back can't
         // strip it from something add made.
         walk->flags |= ResourceObject::Added;
         marked.push_back(walk);
      }

   InternedString currentDirectory = Platform::getCurrentDirectory();
   Vector<Platform::FileInfo> topFiles;
   Platform::listFiles(currentDirectory, topFiles, 0);

   std::vector<std::string> kept;
   for (U32 i = 0; i < count; ++i)
   {
      const char* modPath = paths[i];
      if (!modPath || !*modPath)
         continue;
      loadExcludedDirectories();
      // A mod counts as valid through its directory or through an archive beside it. For "base"
      // that archive is "base.zip" in the current directory, and if it opens, a missing "base"
      // folder is no error.
      bool valid = Platform::isSubDirectory(currentDirectory, modPath) && !Platform::isExcludedDirectory(modPath);

      const std::string zipFileName = std::string(modPath) + ".zip";
      for (const Platform::FileInfo& info : topFiles)
         if (Str::compareNoCase(info.pFileName, zipFileName.c_str()) == 0)
         {
            InternedString directory = ResDictionary::internPath(currentDirectory);
            InternedString name = StringTable->insert(info.pFileName);
            ResourceObject* object = findOrCreateFile(directory, name);
            gState->dictionary.pushBehind(object, ResourceObject::File);
            makePlainFile(object, currentDirectory, info.pFileName, info.fileSize);
            object->zipPath = directory;
            object->zipName = name;
            if (scanZip(object))
               valid = true;
            break;
         }
      Platform::clearExcludedDirectories();

      if (!valid)
      {
         ConsoleHook::error("setModPaths: invalid mod path directory name: '%s'", modPath);
         continue;
      }
      // The archive was scanned first, but scanZip and addPath both put entries behind plain
      // files, so loose files in the folder still win.
      addPath(modPath, false, false);
      kept.push_back(modPath);
   }
   Platform::clearExcludedDirectories();

   if (kept.empty())
   {
      // Nothing was found again, so nothing is stale: take the marks back.
      for (ResourceObject* object : marked)
         object->flags &= ~U32(ResourceObject::Added);
      return;
   }
   // The kept names are joined with ';', as in "base;extra". Refused paths are left out, and if
   // none was kept the earlier list stays as it was.
   gState->modPaths = kept[0];
   for (size_t i = 1; i < kept.size(); ++i)
      gState->modPaths += ";" + kept[i];
   // Stale objects that are still loaded keep their mark. They leave the dictionary in a purge
   // after their last lock is gone.
   freeMatching([](ResourceObject* object) { return (object->flags & ResourceObject::Added) && !object->mInstance; });
}

const char* ResourceManager::getModPaths()
{
   return gState ? gState->modPaths.c_str() : "";
}

namespace
{
   /// The first resource after `after` whose name, made relative, the test accepts.
   template <class Test>
   ResourceObject* findRelative(ResourceObject* after, const char** fullName, Test&& accepts)
   {
      // To list further matches, pass the object returned last. It must still exist, since its
      // link is where the walk goes on.
      for (ResourceObject* walk = after ? after->nextResource : gState->firstResource; walk; walk = walk->nextResource)
      {
         const std::string full = fullNameOf(walk);
         const char* relative = Platform::stripKnownPrefix(full.c_str());
         if (accepts(relative))
         {
            std::snprintf(gFindMatchName, sizeof(gFindMatchName), "%s", relative);
            if (fullName)
               *fullName = gFindMatchName;
            return walk;
         }
      }
      return nullptr;
   }
}

ResourceObject* ResourceManager::findMatch(const char* expression, const char** fullName, ResourceObject* after)
{
   if (!gState || !expression)
      return nullptr;
   return findRelative(after, fullName,
                       [expression](const char* name) { return FindMatch::isMatch(expression, name, false); });
}

ResourceObject* ResourceManager::findMatchAny(const char* expressions, const char** fullName, ResourceObject* after)
{
   if (!gState || !expressions)
      return nullptr;
   return findRelative(after, fullName,
                       [expressions](const char* name) { return FindMatch::isMatchAny(expressions, name, false); });
}

S32 ResourceManager::findMatches(FindMatch* pFM)
{
   if (!gState || !pFM)
      return 0;
   // Accepted names live in one shared text area (valid until the next call), since the
   // collector keeps pointers, not copies.
   U32 used = 0;
   S32 matches = 0;
   for (ResourceObject* walk = gState->firstResource; walk && !pFM->isFull(); walk = walk->nextResource)
   {
      const std::string full = fullNameOf(walk);
      // The walk stops at the first name that no longer fits with its closing zero, so the count
      // may cover just part of the list.
      if (used + full.size() + 1 > sizeof(gFindMatchesText) - 1)
         break;
      char* slot = gFindMatchesText + used;
      // The name is copied before the test because the collector may keep this very pointer. An
      // accepted name of 20 characters moves used on by 21; after a refusal used stays, and the
      // next name overwrites the slot.
      std::memcpy(slot, full.c_str(), full.size() + 1);
      if (pFM->findMatch(slot))
      {
         used += U32(full.size()) + 1;
         ++matches;
      }
   }
   return matches;
}

bool ResourceManager::isUsingVFS()
{
   return gState && gState->usingVFS;
}

void ResourceManager::setFileAccessLogging(bool on)
{
   if (gState)
      gState->logFileAccess = on;
}

// Turning the log off also throws away the names gathered so far, so take them first if they are
// wanted.
void ResourceManager::setLogNotFound(bool on)
{
   if (!gState)
      return;
   gState->logMissingFiles = on;
   if (!on)
      clearNotFoundLog();
}

void ResourceManager::clearNotFoundLog()
{
   if (!gState)
      return;
   for (char* name : gState->missingFiles)
      delete[] name;
   gState->missingFiles.clear();
}

// Hands the strings to the caller, who must free them with delete[]. Names already in the caller's
// list are freed here instead, so the result can be true without a new name being added.
bool ResourceManager::takeNotFoundList(Vector<char*>& names)
{
   if (!gState || gState->missingFiles.empty())
      return false;
   for (char* name : gState->missingFiles)
   {
      bool known = false;
      for (char* present : names)
         if (std::strcmp(present, name) == 0)
         {
            known = true;
            break;
         }
      if (known)
         delete[] name;
      else
         names.push_back(name);
   }
   // Just the pointers are dropped. The strings now belong to the caller or are already freed, so
   // clearNotFoundLog would be wrong here.
   gState->missingFiles.clear();
   return true;
}
