// POSIX file system for the host layer.

#include "host/fileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host
{
namespace
{
   // ENOTDIR and ENAMETOOLONG count as NotFound because no entry can be reached by such a path.
   // EISDIR gives the same answer as openFile's own refusal of a directory.
   FileError errorFromErrno(int error)
   {
      switch (error)
      {
      case ENOENT:
      case ENOTDIR:
      case ENAMETOOLONG:
         return FileError::NotFound;
      case EMFILE:
      case ENFILE:
         return FileError::TooManyOpenFiles;
      case EBADF:
         return FileError::InvalidHandle;
      case EACCES:
      case EPERM:
      case EROFS:
      case EISDIR:
         return FileError::AccessDenied;
      case EBUSY:
      case ETXTBSY:
         return FileError::SharingViolation;
      case ENOSPC:
      case EDQUOT:
         return FileError::DiskFull;
      case EEXIST:
         return FileError::AlreadyExists;
      case ENOTEMPTY:
         return FileError::DirectoryNotEmpty;
      default:
         return FileError::Other;
      }
   }

   // Seconds between 1601-01-01 and 1970-01-01, the two epochs of file times.
   constexpr U64 kEpochDifference = 11644473600ull;

   // Counts steps of 100 ns since 1601: one second into 1970 is (1 + 11644473600) * 10000000 =
   // 116444736010000000. Times before 1970 become 0.
   U64 toFileTime(const struct timespec& time)
   {
      if (time.tv_sec < 0)
         return 0;
      return (U64(time.tv_sec) + kEpochDifference) * 10000000ull + U64(time.tv_nsec) / 100;
   }

   void fillInfo(const struct stat& st, EntryInfo* info)
   {
      if (S_ISREG(st.st_mode))
         info->type = EntryType::File;
      else if (S_ISDIR(st.st_mode))
         info->type = EntryType::Directory;
      else
         info->type = EntryType::Other;
      info->size = S_ISREG(st.st_mode) ? U64(st.st_size) : 0;
      // Linux keeps no creation time in stat; the status-change time is the closest it offers,
      // and it never lies after the last write.
      info->creationTime = toFileTime(st.st_ctim) < toFileTime(st.st_mtim) ? toFileTime(st.st_ctim)
                                                                            : toFileTime(st.st_mtim);
      info->lastWriteTime = toFileTime(st.st_mtim);
      info->device = U64(st.st_dev);
      info->inode = U64(st.st_ino);
   }

   // lstat does not follow links, so a dangling link counts as existing and resolvePathCase keeps
   // its name.
   bool exists(const std::string& path)
   {
      struct stat st;
      return ::lstat(path.c_str(), &st) == 0;
   }

   // An empty directory stands for the current one and adds nothing, so relative paths stay
   // relative.
   std::string joinPath(const std::string& directory, const char* name)
   {
      if (directory.empty())
         return name;
      if (directory.back() == '/')
         return directory + name;
      return directory + "/" + name;
   }

   /// The entry of directory whose name equals name without case, or "" when there is none.
   std::string findEntryIgnoringCase(const std::string& directory, const std::string& name)
   {
      DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
      if (!dir)
         return {};
      // The first match in the folder's own order wins; resolvePathCase comes here only after the
      // exact spelling was not found.
      std::string found;
      while (struct dirent* entry = ::readdir(dir))
      {
         if (::strcasecmp(entry->d_name, name.c_str()) == 0)
         {
            found = entry->d_name;
            break;
         }
      }
      ::closedir(dir);
      return found;
   }

   // Only Write empties a file that is already there; CreateExclusive fails on one, even if it is
   // a link.
   int openFlags(FileOpenMode mode)
   {
      switch (mode)
      {
      case FileOpenMode::Read:
         return O_RDONLY;
      case FileOpenMode::Write:
         return O_WRONLY | O_CREAT | O_TRUNC;
      case FileOpenMode::ReadWrite:
         return O_RDWR | O_CREAT;
      case FileOpenMode::WriteAppend:
         return O_WRONLY | O_CREAT;
      case FileOpenMode::CreateExclusive:
         return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
      }
      return O_RDONLY;
   }
}

// Finds the path on disk that equals the given one apart from case, one component at a time. With
// "/data/Art" on disk, "/Data/art/new.png" becomes "/data/Art/new.png": the folders take their
// real spelling, and a name that matches nothing stays as given, so a new file can be created
// under it.
std::string resolvePathCase(const char* path)
{
   if (!path || !*path)
      return path ? path : "";
   std::string given(path);
   // A path spelt exactly costs one lstat and no folder scan.
   if (exists(given))
      return given;

   std::string resolved = given[0] == '/' ? "/" : "";
   std::size_t start = resolved.size();
   bool matching = true;
   // Doubled slashes yield empty components, which are skipped: "a//b" becomes "a/b". A slash at
   // the end is kept.
   while (start <= given.size())
   {
      std::size_t end = given.find('/', start);
      if (end == std::string::npos)
         end = given.size();
      const std::string component = given.substr(start, end - start);
      const bool last = end >= given.size();
      if (!component.empty())
      {
         std::string next = joinPath(resolved, component.c_str());
         if (matching && !exists(next))
         {
            const std::string match = findEntryIgnoringCase(resolved, component);
            if (!match.empty())
               next = joinPath(resolved, match.c_str());
            else
               matching = false; // nothing below a missing directory can match either
         }
         resolved = std::move(next);
      }
      if (!last && !resolved.empty() && resolved.back() != '/')
         resolved += '/';
      start = end + 1;
   }
   return resolved;
}

FileError openFile(const char* path, FileOpenMode mode, FileHandle* handle)
{
   *handle = InvalidFileHandle;
   // An exclusive create takes the name as spelt; resolving it could lead to an existing file that
   // differs only in case and make the create fail.
   const std::string resolved = mode == FileOpenMode::CreateExclusive ? std::string(path) : resolvePathCase(path);
   // O_CLOEXEC keeps programs the engine starts from inheriting the file.
   const int fd = ::open(resolved.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
   if (fd < 0)
      return errorFromErrno(errno);
   // A directory opens for reading here but is no file to the engine.
   struct stat st;
   if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
   {
      ::close(fd);
      return FileError::AccessDenied;
   }
   *handle = fd;
   return FileError::None;
}

// Leaves an empty file that only its owner can read and write. The path is used as spelt, and a
// name already taken, even by a link, is an error.
FileError createFileExclusive(const char* path)
{
   const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
   if (fd < 0)
      return errorFromErrno(errno);
   ::close(fd);
   return FileError::None;
}

FileError closeFile(FileHandle handle)
{
   if (::close(handle) != 0)
      return errorFromErrno(errno);
   return FileError::None;
}

// Repeats because one read may deliver less than asked. The end of the file is no error: asking
// for 100 bytes with 60 left returns None and 60. After an error bytesRead still tells how much
// arrived.
FileError readFile(FileHandle handle, void* destination, U32 size, U32* bytesRead)
{
   U32 total = 0;
   while (total < size)
   {
      const ssize_t got = ::read(handle, static_cast<char*>(destination) + total, size - total);
      if (got < 0)
      {
         if (errno == EINTR)
            continue;
         *bytesRead = total;
         return errorFromErrno(errno);
      }
      if (got == 0)
         break;
      total += U32(got);
   }
   *bytesRead = total;
   return FileError::None;
}

// A disk that fills up midway may first cause a short write; the next attempt then reports
// DiskFull, with bytesWritten holding the part that went through.
FileError writeFile(FileHandle handle, const void* source, U32 size, U32* bytesWritten)
{
   U32 total = 0;
   while (total < size)
   {
      const ssize_t put = ::write(handle, static_cast<const char*>(source) + total, size - total);
      if (put < 0)
      {
         if (errno == EINTR)
            continue;
         *bytesWritten = total;
         return errorFromErrno(errno);
      }
      total += U32(put);
   }
   *bytesWritten = total;
   return FileError::None;
}

// A relative offset may be negative. On failure newPosition is left untouched.
FileError seekFile(FileHandle handle, S64 offset, bool absolute, U64* newPosition)
{
   const off_t at = ::lseek(handle, off_t(offset), absolute ? SEEK_SET : SEEK_CUR);
   if (at < 0)
      return errorFromErrno(errno);
   *newPosition = U64(at);
   return FileError::None;
}

FileError getFilePosition(FileHandle handle, U64* position)
{
   // Moving by 0 from the current position reports it without changing it.
   return seekFile(handle, 0, false, position);
}

FileError getFileSize(FileHandle handle, U64* size)
{
   struct stat st;
   if (::fstat(handle, &st) != 0)
      return errorFromErrno(errno);
   *size = U64(st.st_size);
   return FileError::None;
}

FileError syncFile(FileHandle handle)
{
   if (::fsync(handle) != 0)
      return errorFromErrno(errno);
   return FileError::None;
}

bool getEntryInfo(const char* path, EntryInfo* info)
{
   *info = EntryInfo();
   if (!path || !*path)
      return false;
   const std::string resolved = resolvePathCase(path);
   struct stat st;
   // Follows links, so a link to a file is described as that file.
   if (::stat(resolved.c_str(), &st) != 0)
   {
      // A dangling link is there, but is neither file nor directory.
      if (::lstat(resolved.c_str(), &st) != 0)
         return false;
      info->type = EntryType::Other;
      return true;
   }
   fillInfo(st, info);
   return true;
}

// visit runs while the folder is still open for reading. Links are followed, and an entry that
// cannot be examined is reported as Other instead of being left out.
bool listDirectory(const char* path, const std::function<void(const DirectoryEntry&)>& visit)
{
   const std::string resolved = resolvePathCase(path);
   DIR* dir = ::opendir(resolved.empty() ? "." : resolved.c_str());
   if (!dir)
      return false;
   while (struct dirent* entry = ::readdir(dir))
   {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
         continue;
      DirectoryEntry record{entry->d_name, EntryInfo()};
      const std::string full = joinPath(resolved, entry->d_name);
      struct stat st;
      if (::stat(full.c_str(), &st) == 0)
         fillInfo(st, &record.info);
      else
         record.info.type = EntryType::Other;
      visit(record);
   }
   ::closedir(dir);
   return true;
}

bool makeDirectory(const char* path)
{
   return ::mkdir(resolvePathCase(path).c_str(), 0777) == 0;
}

// Removes only an empty directory.
bool removeDirectory(const char* path)
{
   return ::rmdir(resolvePathCase(path).c_str()) == 0;
}

bool removeFile(const char* path)
{
   // For a link this removes the link itself and leaves its target alone.
   return ::unlink(resolvePathCase(path).c_str()) == 0;
}

// Takes the path as spelt. lstat sees a link as a link, so one that leads to a directory is
// unlinked and the directory stays.
FileError removeEntryNoFollow(const char* path)
{
   struct stat st;
   if (::lstat(path, &st) != 0)
      return errorFromErrno(errno);
   const int removed = S_ISDIR(st.st_mode) ? ::rmdir(path) : ::unlink(path);
   return removed == 0 ? FileError::None : errorFromErrno(errno);
}

// Resolving the target too makes a rename to "Save.dat" replace an existing "save.dat", which
// keeps its spelling.
bool renameEntry(const char* from, const char* to)
{
   return renameEntryExact(resolvePathCase(from).c_str(), resolvePathCase(to).c_str());
}

// Needed to change only the case of a name: renameEntry would resolve "foo" back to the existing
// "Foo" and rename it to itself. An existing target file is replaced in one step; a target on
// another file system fails.
bool renameEntryExact(const char* from, const char* to)
{
   return ::rename(from, to) == 0;
}

// Makes created, renamed or removed names in the folder durable, which syncing a file's contents
// does not promise. A null or empty path means the current folder.
bool syncDirectory(const char* path)
{
   const std::string resolved = resolvePathCase(path && *path ? path : ".");
   const int fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fd < 0)
      return false;
   const bool synced = ::fsync(fd) == 0;
   ::close(fd);
   return synced;
}

// False for a missing file as well, even if its folder would allow creating it.
bool canWriteFile(const char* path)
{
   return ::access(resolvePathCase(path).c_str(), W_OK) == 0;
}

bool copyPermissions(const char* from, const char* to)
{
   struct stat st;
   if (::stat(resolvePathCase(from).c_str(), &st) != 0)
      return false;
   // The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode
   // also holds.
   return ::chmod(resolvePathCase(to).c_str(), st.st_mode & 07777) == 0;
}

// Follows a link to the file it finally leads to, so that a rename onto the result replaces that
// file and the link survives. When realpath fails, as for a dangling link, the path of the link
// itself is returned.
std::string resolveFileToReplace(const char* path, EntryInfo* existing)
{
   std::string resolved = resolvePathCase(path);
   struct stat st;
   if (::lstat(resolved.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
   {
      char target[PATH_MAX];
      if (::realpath(resolved.c_str(), target))
         resolved = target;
   }
   // Looked at as spelt: the path is resolved, and a missing file would send getEntryInfo
   // through the folder's entries once more.
   *existing = EntryInfo();
   if (::stat(resolved.c_str(), &st) == 0)
      fillInfo(st, existing);
   else if (::lstat(resolved.c_str(), &st) == 0)
      existing->type = EntryType::Other; // a dangling link
   return resolved;
}

std::string getCurrentDirectory()
{
   char buffer[PATH_MAX];
   // Fails when the path does not fit the buffer or the folder has been removed; the result is
   // then empty.
   if (!::getcwd(buffer, sizeof(buffer)))
      return {};
   return buffer;
}

bool setCurrentDirectory(const char* path)
{
   return ::chdir(resolvePathCase(path).c_str()) == 0;
}

std::string getExecutableFile()
{
   char buffer[PATH_MAX];
   // readlink writes no terminating zero, so one byte is held back for it.
   const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
   if (length <= 0)
      return {};
   buffer[length] = 0;
   return buffer;
}
}
