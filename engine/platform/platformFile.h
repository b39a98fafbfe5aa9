#pragma once
// The engine's file layer: `File`, path tests and conversions, the current, executable,
// main-script and temporary directories, directory walks, the list of directory names walks skip,
// and `getPrefsPath`, which places per-user files under the user's application-data folder.
//
// Paths inside the engine use '/' ('\' is accepted on the way in). Names are matched without case
// when the exact spelling does not exist. Functions that produce paths return interned strings.
// Main thread only.

#include "core/stringTable.h"
#include "core/tVector.h"
#include "platform/types.h"

class File
{
public:
   /// The same values as Stream::Status.
   enum Status
   {
      Ok = 0,
      IOError = 1,
      EOS = 2,
      IllegalCall = 3,
      Closed = 4,
      UnknownError = 5,
   };
   enum Capability
   {
      FileClosed = 0,
      FileRead = bit(0),
      FileWrite = bit(1),
   };
   /// The same values as FileStream::AccessMode.
   enum AccessMode
   {
      Read = 0,        ///< the file must exist
      Write = 1,       ///< always created anew
      ReadWrite = 2,   ///< opened or created, nothing truncated
      WriteAppend = 3, ///< opened or created, nothing truncated; the position starts at 0
   };

   File() = default;
   virtual ~File();
   File(const File&) = delete;
   File& operator=(const File&) = delete;

   /// Closes a file still open, then opens path. Returns the new status.
   Status open(const char* path, AccessMode mode);
   /// Closes a file still open, then creates path for writing. Refused when anything is there
   /// already, a link included (which is never followed); the name is used as spelt.
   Status createNew(const char* path);
   Status close();

   Status getStatus() const { return mStatus; }
   bool hasCapability(Capability capability) const { return (mCapability & capability) != 0; }

   U32 getPosition() const;
   /// Refused (status unchanged) unless Ok or EOS. Afterwards Ok before the end, EOS at or past it.
   Status setPosition(S64 position, bool absolute = true);
   /// 0 unless the status is Ok or EOS.
   U32 getSize() const;

   /// Refused unless Ok. EOS when fewer than size bytes came.
   Status read(U32 size, char* destination, U32* bytesRead = nullptr);
   /// Refused unless Ok or EOS.
   Status write(U32 size, const char* source, U32* bytesWritten = nullptr);
   /// Waits until every byte written is on the disk; IOError when the system reports it lost.
   Status sync();

private:
   Status setStatusFromSystem(int hostError);
   /// Opens path by the host's open mode (passed as its number: this header does not see the
   /// host's) and takes the capabilities on success.
   Status openWithHostMode(const char* path, int hostMode, U32 capability);

   int mHandle = -1;
   Status mStatus = Closed;
   U32 mCapability = FileClosed;
};

namespace Platform
{
   /// One file found by a directory walk.
   struct FileInfo
   {
      InternedString pFullPath = nullptr; ///< the directory as the walk spelt it
      InternedString pFileName = nullptr;
      U32 fileSize = 0;
   };

   /// Begins with '/' or has ':' as its second character.
   bool isFullPath(const char* path);
   /// path made absolute against base (the current directory when null), "." and ".." resolved.
   char* makeFullPath(const char* path, char* buffer, U32 size, const char* base = nullptr);
   /// path relative to base ("../" for each level base goes deeper).
   InternedString makeRelativePath(const char* path, const char* base);
   /// The rest of path after base and the '/' that follows it, or null. base must end on a
   /// directory boundary of path ("/game" does not strip "/gamefoo/x").
   InternedString stripBasePath(const char* path, const char* base);
   /// stripBasePath against the main script directory, the current directory and the preferences
   /// folder, the first that matches; else path itself.
   const char* stripKnownPrefix(const char* path);

   InternedString getCurrentDirectory();
   bool setCurrentDirectory(const char* path);
   /// The directory of the executable file.
   InternedString getExecutablePath();
   InternedString getMainScriptDir();
   void setMainScriptDir(const char* path);
   /// $XDG_DATA_HOME, else ~/.local/share; created when missing. "" when there is none.
   InternedString getUserDataDirectory();
   /// $TMPDIR when it is a directory, else /tmp, else the current directory.
   InternedString getTempDirectory();
   /// A fresh file name in the temporary directory. The file is created empty and private before
   /// the name is returned, so nothing else can plant a file or link under that name first.
   InternedString makeTempFileName();

   bool isFile(const char* path);
   bool isDirectory(const char* path);
   /// The size of a file as isFile accepts it, -1 otherwise.
   S32 getFileSize(const char* path);
   /// Creation and last-write times, each two U32 words (low first) of 100 ns steps since 1601.
   bool getFileTimes(const char* path, U32 creationTime[2], U32 lastWriteTime[2]);
   /// 1 when a is later, -1 when earlier, 0 when equal.
   S32 compareFileTimes(const U32 a[2], const U32 b[2]);
   /// Creates every directory named before the path's last '/'.
   bool createPath(const char* path);
   bool fileRename(const char* from, const char* to);
   /// Removes a file, or else an empty directory.
   bool deleteFile(const char* path);

   bool isSubDirectory(const char* parent, const char* name);
   bool hasSubDirectory(const char* path);
   /// Files under path, depth levels down (0 this directory only, -1 no limit).
   bool listFiles(const char* path, Vector<FileInfo>& files, S32 depth);
   /// path and the directories under it, maxDepth levels down (0 immediate subdirectories only,
   /// -1 no limit); with noBasePath the names are relative to path.
   bool listDirectories(const char* path, Vector<InternedString>& directories, S32 maxDepth, bool noBasePath);

   void addExcludedDirectory(const char* name);
   void clearExcludedDirectories();
   /// Exact, case-sensitive match.
   bool isExcludedDirectory(const char* name);
}

/// The per-user path of a file: "<user data>/<company>/<product>/<file>", or the folder itself
/// without a file. Names with "..", "./" or "~/" are refused with a console error (null).
const char* getPrefsPath(const char* file = nullptr);
