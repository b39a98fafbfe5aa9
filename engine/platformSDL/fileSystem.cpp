// Paths, directories, directory walks and the preferences path over the host file system.
//
// Paths are interned case-sensitively: on this host "Data" and "data" can be two directories, and
// a path must come back spelt the way the caller or the system gave it.

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/clock.h"
#include "host/fileSystem.h"
#include "platform/platformFile.h"

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace
{
   constexpr U32 kPathCopySize = 1024;  // internal copies: 1,023 bytes and the terminator
   constexpr U32 kDirectorySize = 2048; // current directory: 2,047 bytes and the terminator
   constexpr U32 kMaxSystemPath = 259;  // longest name rename and delete accept

   const char* const kDefaultCompany = "Hollowmill";
   const char* const kDefaultProduct = "Zemorakit";

   // Both are null until first asked for and are then kept, so changing the working directory
   // later does not affect them.
   InternedString gMainScriptDir = nullptr;
   InternedString gExecutablePath = nullptr;

   /// Directory names that walks skip, owned copies made with Str::dup.
   struct ExcludedDirectories
   {
      Vector<char*> names;
      ~ExcludedDirectories() { clear(); }
      void clear()
      {
         for (char* name : names)
            ::operator delete(name);
         names.clear();
         names.compact();
      }
   };
   ExcludedDirectories& excluded()
   {
      // Built on first use, so code running before main can add names whatever the order of static
      // construction.
      static ExcludedDirectories list;
      return list;
   }

   InternedString internPath(const char* path) { return StringTable->insert(path, true); }

   /// path with every '\' turned into '/', at most limit - 1 bytes.
   std::string forwardSlashes(const char* path, U32 limit = kPathCopySize)
   {
      std::string result(path ? path : "");
      if (result.size() > limit - 1)
         result.resize(limit - 1);
      for (char& c : result)
         if (c == '\\')
            c = '/';
      return result;
   }

   bool endsWithSlash(const std::string& text) { return !text.empty() && text.back() == '/'; }

   std::string joinPath(const std::string& directory, const char* name)
   {
      // An empty directory adds no '/', or a relative name would turn into one rooted at '/'.
      if (directory.empty())
         return name;
      return endsWithSlash(directory) ? directory + name : directory + "/" + name;
   }

   /// Loads the excluded names from the preference the resource manager keeps them in.
   void loadExcludedDirectories()
   {
      // Adds to the list rather than replacing it, so callers clear it when done. "a;;b" adds "a"
      // and "b": the empty piece has end == start and is skipped.
      const char* text = Con::getVariable("$Pref::ResourceManager::excludedDirectories");
      std::string list(text ? text : "");
      std::size_t start = 0;
      while (start <= list.size())
      {
         std::size_t end = list.find(';', start);
         if (end == std::string::npos)
            end = list.size();
         if (end > start)
            Platform::addExcludedDirectory(list.substr(start, end - start).c_str());
         start = end + 1;
      }
   }

   /// Directories one walk has entered, by identity, so a link back to an ancestor (or to a
   /// directory already walked) cannot make the walk go round for ever.
   class VisitedDirectories
   {
   public:
      /// False when the directory was entered before.
      bool enter(const Host::EntryInfo& info) { return mSeen.insert({info.device, info.inode}).second; }
      bool enter(const std::string& path)
      {
         Host::EntryInfo info;
         return Host::getEntryInfo(path.c_str(), &info) && enter(info);
      }

   private:
      std::set<std::pair<U64, U64>> mSeen;
   };

   bool isWalkableDirectory(const Host::DirectoryEntry& entry)
   {
      return entry.info.type == Host::EntryType::Directory && !Platform::isExcludedDirectory(entry.name);
   }

   // Files are recorded under path as the caller wrote it, so a relative start gives relative
   // results, while the listing uses the full form. A depth of 0 takes only this directory's
   // files, 2 goes two levels down, and a negative depth has no limit because -1 is passed on
   // unchanged.
   void walkFiles(const std::string& path, Vector<Platform::FileInfo>& files, S32 depth, VisitedDirectories& visited)
   {
      char full[kPathCopySize];
      Platform::makeFullPath(path.c_str(), full, sizeof(full));
      InternedString directory = nullptr;
      Host::listDirectory(full, [&](const Host::DirectoryEntry& entry) {
         if (entry.info.type == Host::EntryType::Directory)
         {
            // visited.enter comes last since it marks the directory: one turned away by depth or
            // exclusion must not count as walked.
            if (depth == 0 || !isWalkableDirectory(entry) || !visited.enter(entry.info))
               return;
            walkFiles(joinPath(path, entry.name), files, depth > 0 ? depth - 1 : -1, visited);
            return;
         }
         // Only regular files: devices, pipes and dangling links are nothing a game can load.
         if (entry.info.type != Host::EntryType::File)
            return;
         // Interned on the first file and shared by the rest, so a directory without files adds no
         // path to the string table.
         if (!directory)
            directory = internPath(path.c_str());
         Platform::FileInfo info;
         info.pFullPath = directory;
         info.pFileName = internPath(entry.name);
         info.fileSize = U32(entry.info.size);
         files.push_back(info);
      });
   }

   struct DirectoryWalk
   {
      std::string base;
      S32 maxDepth;
      bool noBasePath;
      Vector<InternedString>& out;
      VisitedDirectories visited;

      // The start is visited with an empty sub and depth -1, so its direct children have depth 0.
      // With maxDepth 0 the test -1 < 0 lists those children and 0 < 0 stops below them; maxDepth
      // 1 adds one more level, and -1 removes the limit.
      void visit(const std::string& sub, S32 depth)
      {
         const bool top = depth == -1;
         if (!Platform::isExcludedDirectory(sub.c_str()))
         {
            if (!noBasePath)
            {
               if (top)
                  out.push_back(internPath(base.c_str()));
               else
               {
                  std::string joined = base;
                  if (endsWithSlash(joined) && !sub.empty() && sub[0] == '/')
                     joined += sub.substr(1);
                  else if (!endsWithSlash(joined) && !sub.empty() && sub[0] != '/')
                     joined += "/" + sub;
                  else
                     joined += sub;
                  out.push_back(internPath(joined.c_str()));
               }
            }
            else if (!top)
               out.push_back(internPath(sub.c_str()));
         }

         // Plain joining works because the first child below carries the '/' that base lacks: "/g"
         // with "/a" and "/g/" with "a" both give "/g/a".
         const std::string directory = base + sub;
         // Marks the start so that a link inside pointing back to it is not walked again.
         if (top)
            visited.enter(directory);
         Host::listDirectory(directory.c_str(), [&](const Host::DirectoryEntry& entry) {
            if (!isWalkableDirectory(entry))
               return;
            if (!(depth < maxDepth || maxDepth == -1))
               return;
            if (!visited.enter(entry.info))
               return;
            std::string child;
            if (top)
               child = endsWithSlash(base) ? std::string(entry.name) : "/" + std::string(entry.name);
            else
               child = joinPath(sub, entry.name);
            visit(child, depth + 1);
         });
      }
   };

   void createDirectories(const std::string& path)
   {
      // Makes each part that has a '/' after it, parents first: "/a/b/c.txt" makes "/a" and "/a/b"
      // but not the last part. The search begins at 1 to pass over a leading '/'. Results are
      // ignored, as a part that already exists is the normal case.
      for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
         Host::makeDirectory(path.substr(0, slash).c_str());
   }

   /// A random byte for temporary names, so two processes started in the same tick part ways.
   U32 randomByte()
   {
      static std::mt19937 generator{std::random_device{}()};
      return U32(std::uniform_real_distribution<float>(0.0f, 1.0f)(generator) * 255.0f);
   }
}

namespace Platform
{
bool isFullPath(const char* path)
{
   return path && (path[0] == '/' || (path[0] && path[1] == ':'));
}

char* makeFullPath(const char* path, char* buffer, U32 size, const char* base)
{
   if (size == 0)
      return buffer;
   const std::string given = forwardSlashes(path);
   std::string result;
   if (isFullPath(given.c_str()))
   {
      // There are no drive letters here: a path rooted at '/' stays rooted at '/'.
      result = given;
   }
   else
   {
      // With base "/game/scripts", "../data/./a.cs" cuts the base to "/game", adds "data", skips
      // "." and ends as "/game/data/a.cs". Only parts followed by '/' are treated this way; the
      // last one is added as written, so an empty path gives the base with a '/' at the end.
      result = base ? forwardSlashes(base) : std::string(getCurrentDirectory());
      std::size_t start = 0;
      for (;;)
      {
         const std::size_t slash = given.find('/', start);
         const bool last = slash == std::string::npos;
         const std::string component = given.substr(start, last ? std::string::npos : slash - start);
         if (!last && component == "..")
         {
            // Too many ".." parts empty the result and then leave it empty; the next part puts a
            // '/' in front, so with a rooted base these cuts stop at the root.
            const std::size_t cut = result.rfind('/');
            result.resize(cut == std::string::npos ? 0 : cut);
         }
         else if (last || component != ".")
         {
            if (!endsWithSlash(result))
               result += '/';
            result += component;
         }
         if (last)
            break;
         start = slash + 1;
      }
   }
   // Cutting here leaves room for the terminator, so Str::copy stays within size bytes.
   if (result.size() > size - 1)
      result.resize(size - 1);
   Str::copy(buffer, result.c_str());
   return buffer;
}

InternedString makeRelativePath(const char* path, const char* base)
{
   if (!isFullPath(path))
      return internPath(path);
   const std::string originalBase(base ? base : "");
   std::string dir = originalBase;
   // The added '/' makes the count of slashes left in dir equal the number of directories to
   // climb.
   if (!endsWithSlash(dir))
      dir += '/';

   auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; };
   std::size_t i = 0;
   std::size_t lastSlash = std::string::npos;
   while (path[i] && dir[i] && fold(path[i]) == fold(dir[i]))
   {
      if (path[i] == '/')
         lastSlash = i;
      ++i;
   }
   const bool pathDone = !path[i] || (path[i] == '/' && !path[i + 1]);
   const bool baseDone = !dir[i] || (dir[i] == '/' && !dir[i + 1]);
   if (pathDone && baseDone)
   {
      const std::string full(path);
      return internPath(endsWithSlash(full) || endsWithSlash(originalBase) ? "./" : ".");
   }
   // A path that ends where the base has a '/' matched a whole directory name.
   if (!path[i] && dir[i] == '/')
      lastSlash = i;

   std::string result;
   // For "/game/data/a.cs" against "/game/scripts" the last shared slash is at 5, so commonEnd is
   // 6; "scripts/" has one slash and gives "../", and the rest makes "../data/a.cs". For the path
   // "/game" nothing remains, and the result becomes "..".
   const std::size_t commonEnd = lastSlash == std::string::npos ? 0 : lastSlash + 1;
   for (std::size_t j = commonEnd; j < dir.size(); ++j)
      if (dir[j] == '/')
         result += "../";
   const std::string rest = Str::length(path) > commonEnd ? std::string(path + commonEnd) : std::string();
   if (rest.empty())
   {
      if (endsWithSlash(result))
         result.pop_back();
   }
   else
      result += rest;
   return internPath(result.c_str());
}

InternedString stripBasePath(const char* path, const char* base)
{
   if (!path || !base || !*base)
      return nullptr;
   const U32 length = Str::length(base);
   if (Str::compareNNoCase(path, base, length) != 0)
      return nullptr;
   // The base must end on a directory boundary of the path.
   const char* rest = path + length;
   // For base "/game", "/game/data" gives "data" and "/game" gives an empty string, but
   // "/gamedata" is refused because the match ends inside a name.
   if (base[length - 1] != '/')
   {
      if (*rest != '/' && *rest != 0)
         return nullptr;
      if (*rest == '/')
         ++rest;
   }
   return internPath(rest);
}

// The first base that matches wins, so the order matters when one directory lies inside another.
// Without a match the caller's own pointer comes back, not an interned copy, and lives only as
// long as the caller keeps it.
const char* stripKnownPrefix(const char* path)
{
   if (InternedString rest = stripBasePath(path, getMainScriptDir()))
      return rest;
   if (InternedString rest = stripBasePath(path, getCurrentDirectory()))
      return rest;
   if (InternedString rest = stripBasePath(path, getPrefsPath()))
      return rest;
   return path;
}

InternedString getCurrentDirectory()
{
   std::string directory = Host::getCurrentDirectory();
   return internPath(forwardSlashes(directory.c_str(), kDirectorySize).c_str());
}

bool setCurrentDirectory(const char* path)
{
   return Host::setCurrentDirectory(forwardSlashes(path, kDirectorySize).c_str());
}

InternedString getExecutablePath()
{
   if (!gExecutablePath)
   {
      std::string file = forwardSlashes(Host::getExecutableFile().c_str());
      const std::size_t slash = file.rfind('/');
      // "/opt/game/run" becomes "/opt/game"; for "/run" the one '/' is kept, since an empty string
      // would not mean the root.
      if (slash != std::string::npos)
         file.resize(slash == 0 ? 1 : slash);
      gExecutablePath = internPath(file.c_str());
   }
   return gExecutablePath;
}

InternedString getMainScriptDir()
{
   // Until setMainScriptDir is called the executable's directory is used; a later call there still
   // replaces it.
   if (!gMainScriptDir)
      gMainScriptDir = getExecutablePath();
   return gMainScriptDir;
}

void setMainScriptDir(const char* path)
{
   gMainScriptDir = internPath(path);
}

InternedString getUserDataDirectory()
{
   // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
   std::string directory;
   const char* dataHome = std::getenv("XDG_DATA_HOME");
   if (dataHome && dataHome[0] == '/')
      directory = dataHome;
   else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
      directory = std::string(home) + "/.local/share";
   else
      return internPath("");
   while (directory.size() > 1 && endsWithSlash(directory))
      directory.pop_back();
   if (!isDirectory(directory.c_str()))
   {
      // The '/' is added because createDirectories makes only parts followed by one; the second
      // check then decides, as its results are not reported.
      createDirectories(directory + "/");
      if (!isDirectory(directory.c_str()))
         return internPath("");
   }
   return internPath(directory.c_str());
}

InternedString getTempDirectory()
{
   std::string directory;
   const char* tmp = std::getenv("TMPDIR");
   if (tmp && *tmp && isDirectory(tmp))
      directory = tmp;
   else if (isDirectory("/tmp"))
      directory = "/tmp";
   else
      return getCurrentDirectory();
   while (directory.size() > 1 && endsWithSlash(directory))
      directory.pop_back();
   return internPath(directory.c_str());
}

InternedString makeTempFileName()
{
   const std::string directory = getTempDirectory();
   // The file is created here, exclusively and private, so that nothing planted under the name
   // (a file or a link) can be what the caller later writes through.
   for (U32 attempt = 0; attempt < 1000; ++attempt)
   {
      char name[kPathCopySize];
      // Tick 0x1234 and byte 0x0a give "zmk.00001234.0a.tmp"; each attempt reads both afresh, so a
      // name already taken is normally followed by a different one.
      Str::format(name, sizeof(name), "%s/zmk.%08x.%02x.tmp", directory.c_str(), U32(Host::tickMilliseconds()),
                  randomByte());
      const Host::FileError error = Host::createFileExclusive(name);
      if (error == Host::FileError::None)
         return internPath(name);
      // Only a taken name is worth another attempt; an unwritable directory, for one, would fail
      // all 1,000 times.
      if (error != Host::FileError::AlreadyExists)
         break;
   }
   Con::error("Platform::makeTempFileName - cannot create a temporary file in %s", directory.c_str());
   return nullptr;
}

bool isFile(const char* path)
{
   if (!path || !*path)
      return false;
   Host::EntryInfo info;
   return Host::getEntryInfo(forwardSlashes(path).c_str(), &info) && info.type == Host::EntryType::File;
}

bool isDirectory(const char* path)
{
   if (!path || !*path)
      return false;
   Host::EntryInfo info;
   return Host::getEntryInfo(forwardSlashes(path).c_str(), &info) && info.type == Host::EntryType::Directory;
}

S32 getFileSize(const char* path)
{
   // -1 stands for no file, since 0 is the size of an empty one; directories give -1 as well.
   if (!path || !*path)
      return -1;
   Host::EntryInfo info;
   if (!Host::getEntryInfo(forwardSlashes(path).c_str(), &info) || info.type != Host::EntryType::File)
      return -1;
   return S32(U32(info.size));
}

bool getFileTimes(const char* path, U32 creationTime[2], U32 lastWriteTime[2])
{
   if (!path || !*path)
      return false;
   Host::EntryInfo info;
   if (!Host::getEntryInfo(forwardSlashes(path).c_str(), &info))
      return false;
   if (creationTime)
   {
      // The 64-bit time is split low word first; compareFileTimes depends on this order.
      creationTime[0] = U32(info.creationTime);
      creationTime[1] = U32(info.creationTime >> 32);
   }
   if (lastWriteTime)
   {
      lastWriteTime[0] = U32(info.lastWriteTime);
      lastWriteTime[1] = U32(info.lastWriteTime >> 32);
   }
   return true;
}

S32 compareFileTimes(const U32 a[2], const U32 b[2])
{
   // The high words decide first: {5, 2} is later than {9, 1} although 5 < 9, and gives 1.
   if (a[1] != b[1])
      return a[1] > b[1] ? 1 : -1;
   if (a[0] != b[0])
      return a[0] > b[0] ? 1 : -1;
   return 0;
}

bool createPath(const char* path)
{
   // The last part is taken for a file name, so a path meant as a directory needs a '/' at its end
   // to be made whole.
   createDirectories(forwardSlashes(path));
   return true;
}

bool fileRename(const char* from, const char* to)
{
   if (!from || !to || Str::length(from) > kMaxSystemPath || Str::length(to) > kMaxSystemPath)
      return false;
   return Host::renameEntry(forwardSlashes(from).c_str(), forwardSlashes(to).c_str());
}

bool deleteFile(const char* path)
{
   if (!path || Str::length(path) > kMaxSystemPath)
      return false;
   const std::string name = forwardSlashes(path);
   // Whatever is not a regular file goes to removeDirectory, so one call serves both kinds.
   if (isFile(name.c_str()))
      return Host::removeFile(name.c_str());
   return Host::removeDirectory(name.c_str());
}

bool isSubDirectory(const char* parent, const char* name)
{
   if (!parent || !name || !*name)
      return false;
   bool found = false;
   Host::listDirectory(forwardSlashes(parent).c_str(), [&](const Host::DirectoryEntry& entry) {
      if (entry.info.type == Host::EntryType::Directory && Str::compare(entry.name, name) == 0)
         found = true;
   });
   return found;
}

bool hasSubDirectory(const char* path)
{
   if (!path)
      return false;
   loadExcludedDirectories();
   bool found = false;
   Host::listDirectory(forwardSlashes(path).c_str(), [&](const Host::DirectoryEntry& entry) {
      if (isWalkableDirectory(entry))
         found = true;
   });
   // Empties the whole list, so names added earlier through addExcludedDirectory are gone after
   // this call as well.
   clearExcludedDirectories();
   return found;
}

bool listFiles(const char* path, Vector<FileInfo>& files, S32 depth)
{
   if (!path)
      return false;
   const std::string start = forwardSlashes(path);
   char full[kPathCopySize];
   makeFullPath(start.c_str(), full, sizeof(full));
   // Tells a missing directory, false, from an empty one, true with nothing added. The excluded
   // names are not loaded here: walkFiles uses whatever addExcludedDirectory has put in the list.
   if (!isDirectory(full))
      return false;
   VisitedDirectories visited;
   visited.enter(std::string(full));
   walkFiles(start, files, depth, visited);
   return true;
}

bool listDirectories(const char* path, Vector<InternedString>& directories, S32 maxDepth, bool noBasePath)
{
   if (!path)
      return false;
   loadExcludedDirectories();
   DirectoryWalk walk{forwardSlashes(path), maxDepth, noBasePath, directories, {}};
   const bool exists = isDirectory(walk.base.c_str());
   if (exists)
      walk.visit(std::string(), -1);
   clearExcludedDirectories();
   return exists;
}

void addExcludedDirectory(const char* name)
{
   // Stores a copy, because the caller's text may be short-lived, as the substr in
   // loadExcludedDirectories is. Adding a name twice only costs a second entry.
   excluded().names.push_back(Str::dup(name));
}

void clearExcludedDirectories()
{
   excluded().clear();
}

bool isExcludedDirectory(const char* name)
{
   for (const char* entry : excluded().names)
      if (Str::compare(entry, name) == 0)
         return true;
   return false;
}
}

const char* getPrefsPath(const char* file)
{
   // Refuses these marks anywhere in the name, so "save/../x" fails and so does "a./b". The answer
   // is then null, which callers passing a file must be ready for.
   if (file && (Str::find(file, "..") || Str::find(file, "./") || Str::find(file, "~/")))
   {
      Con::error("getPrefsPath - Filename (%s) cannot be relative.", file);
      return nullptr;
   }
   const char* company = Con::getVariable("$Game::CompanyName");
   const char* product = Con::getVariable("$Game::ProductName");
   if (!company || !*company)
      company = kDefaultCompany;
   if (!product || !*product)
      product = kDefaultProduct;

   char path[kPathCopySize];
   const InternedString userData = Platform::getUserDataDirectory();
   // Without a file the result is the folder itself, with no '/' added at the end;
   // stripKnownPrefix passes it on as a base in that form.
   if (file)
      Str::format(path, sizeof(path), "%s/%s/%s/%s", userData, company, product, file);
   else
      Str::format(path, sizeof(path), "%s/%s/%s", userData, company, product);
   return StringTable->insert(path, true);
}
