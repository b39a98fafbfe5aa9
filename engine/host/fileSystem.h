#pragma once
// Host file system: open files by handle, query and change directory entries, list directories.
// Paths use '/'. Every function that takes the path of an existing entry first tries the path as
// given and, when nothing is there, looks for each component without regard to case, because
// games authored on case-insensitive systems spell their file names loosely ("data/a.png" finds
// "Data/A.PNG"). New entries are created in the directory found that way.

#include "platform/types.h"

#include <functional>
#include <string>

namespace Host
{
   enum class FileError
   {
      None,
      NotFound,
      TooManyOpenFiles,
      InvalidHandle,
      AccessDenied,
      SharingViolation,
      DiskFull,
      AlreadyExists,
      DirectoryNotEmpty,
      Other,
   };

   enum class FileOpenMode
   {
      Read,        ///< must exist
      Write,       ///< created or truncated
      ReadWrite,   ///< opened or created, not truncated
      WriteAppend, ///< opened or created, not truncated, write only
      /// Created for writing; fails with AlreadyExists when anything, a link included, is at
      /// the path. The path is used as spelt, so the new file has exactly that name.
      CreateExclusive,
   };

   using FileHandle = int;
   constexpr FileHandle InvalidFileHandle = -1;

   FileError openFile(const char* path, FileOpenMode mode, FileHandle* handle);
   /// Creates a new file that must not exist yet (no link is followed), readable and writable by
   /// the owner only, and closes it. AlreadyExists when anything is at that path.
   FileError createFileExclusive(const char* path);
   FileError closeFile(FileHandle handle);
   /// Reads up to size bytes; *bytesRead tells how many came (fewer at the end of the file).
   FileError readFile(FileHandle handle, void* destination, U32 size, U32* bytesRead);
   FileError writeFile(FileHandle handle, const void* source, U32 size, U32* bytesWritten);
   /// Moves to offset from the start (absolute) or from the current position.
   FileError seekFile(FileHandle handle, S64 offset, bool absolute, U64* newPosition);
   FileError getFilePosition(FileHandle handle, U64* position);
   FileError getFileSize(FileHandle handle, U64* size);
   /// Waits until every byte written through the handle is on the disk.
   FileError syncFile(FileHandle handle);

   enum class EntryType
   {
      Missing,
      File,      ///< a regular file
      Directory,
      Other,     ///< devices, pipes, sockets, dangling links
   };

   struct EntryInfo
   {
      EntryType type = EntryType::Missing;
      U64 size = 0;
      /// Times in 100-nanosecond steps since 1601-01-01 UTC.
      U64 creationTime = 0;
      U64 lastWriteTime = 0;
      /// Identity of the entry, to tell when a walk comes back to a directory through a link.
      U64 device = 0;
      U64 inode = 0;
   };

   /// Follows symbolic links. False (type Missing) when nothing is at the path.
   bool getEntryInfo(const char* path, EntryInfo* info);

   struct DirectoryEntry
   {
      const char* name;
      EntryInfo info;
   };
   /// Calls visit for every entry of the directory except "." and "..", in the system's order.
   /// False when the directory cannot be opened.
   bool listDirectory(const char* path, const std::function<void(const DirectoryEntry&)>& visit);

   bool makeDirectory(const char* path);
   bool removeDirectory(const char* path);
   bool removeFile(const char* path);
   /// Removes whatever is at exactly this path (no case resolved, no link followed): a file, a
   /// link itself (never what it leads to), a device, pipe or socket, or an empty directory.
   /// NotFound when nothing is there; a directory that holds entries stays (DirectoryNotEmpty).
   FileError removeEntryNoFollow(const char* path);
   bool renameEntry(const char* from, const char* to);
   /// Renames from over to with both names as spelt (no case resolved), for callers that
   /// resolved them already.
   bool renameEntryExact(const char* from, const char* to);
   /// Waits until the directory's entries (a file just renamed into it) are on the disk.
   bool syncDirectory(const char* path);
   /// Whether this process may write into the existing file at path (its permissions allow it).
   bool canWriteFile(const char* path);
   /// Gives to the permission bits that from has; false when either is missing.
   bool copyPermissions(const char* from, const char* to);
   /// The file a write to path replaces: the path with its case resolved and, when it names a
   /// symbolic link, the file the link leads to, so that replacing it keeps the link. existing
   /// receives what is there now, as getEntryInfo tells it.
   std::string resolveFileToReplace(const char* path, EntryInfo* existing);

   /// The process's current directory ('/'-separated), or "" when the system cannot tell.
   std::string getCurrentDirectory();
   bool setCurrentDirectory(const char* path);
   /// The full path of the running executable file, or "".
   std::string getExecutableFile();

   /// The path as found on disk: each component that does not exist as spelt is replaced by the
   /// first entry of its directory whose name matches without case. Components with no match stay
   /// as given.
   std::string resolvePathCase(const char* path);
}
