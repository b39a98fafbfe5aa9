// File names as scripts write them, and the script functions that search, test, measure, delete
// and list files of the joined file system (directories and zip archives).

#include "console/fileNameExpansion.h"

#include "script/codeBlock.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "platform/platformFile.h"

#include <cstring>
#include <string>

namespace
{
   // Counts the terminator, so the longest path these buffers hold is 1023 characters.
   constexpr U32 PathBufferSize = 1024;

   /// Copies text into out when it fits (with its terminator); else reports the overflow.
   bool copyName(char* out, U32 outSize, const char* text, const char* reportedName)
   {
      const size_t length = std::strlen(text);
      // The test is >= because the terminator needs a byte too: 1023 characters fit a buffer of
      // 1024, 1024 do not.
      if (length >= outSize)
      {
         Con::error("Buffer overflow attempting to expand filename: %s", reportedName);
         // Leaves an empty string behind, so a caller that ignores the result still reads
         // terminated text. An outSize of 0 has no room even for that.
         if (outSize)
            out[0] = 0;
         return false;
      }
      std::memcpy(out, text, length + 1);
      return true;
   }

   /// Path expandos ("^name/...") name folders of a tools build; this engine defines none, so
   /// every lookup fails. The path of an expando, or null.
   const char* findPathExpando(const char* name, U32 length)
   {
      (void)name;
      (void)length;
      // With null here, each '^' name that has a slash ends in the error branch of
      // expandScriptFilename, '~' depends on the mod path alone, and collapseScriptFilename skips
      // its first two candidates.
      return nullptr;
   }

   /// A copy of a name with backslashes turned into slashes.
   std::string withSlashes(const char* name)
   {
      std::string copy(name);
      for (char& c : copy)
         if (c == '\\')
            c = '/';
      return copy;
   }

   // Copies the bytes into a console return buffer, so callers may pass text held in a local
   // string or stack buffer that is gone once they return. The extra byte is for the terminator.
   const char* returnText(const char* text, size_t length)
   {
      char* out = Con::allocReturnBuffer(U32(length) + 1);
      std::memcpy(out, text, length);
      out[length] = 0;
      return out;
   }

   const char* returnText(const std::string& text)
   {
      return returnText(text.data(), text.size());
   }

   /// The resource the last search returned; null before any and after one ran out.
   ResourceObject* gFindCursor = nullptr;

   /// A found name in the form scripts see it (relative names pass unchanged).
   const char* foundName(ResourceObject* found, const char* name)
   {
      // Both are checked because name is only an out parameter of the search and starts as null;
      // scripts see "" as the end of the matches.
      if (!found || !name)
         return "";
      const char* shown = Platform::stripKnownPrefix(name);
      return returnText(shown, std::strlen(shown));
   }

   using FindFunction = ResourceObject* (*)(const char*, const char**, ResourceObject*);

   // Starts a search from the beginning by handing find a null cursor. There is one cursor for the
   // whole script system, so beginning a search abandons the one before it.
   const char* findFirst(const char* pattern, FindFunction find)
   {
      // Cleared before the pattern is expanded, so that a pattern that fails to expand does not
      // leave an older search to be continued.
      gFindCursor = nullptr;
      char expanded[PathBufferSize];
      if (!Con::expandFilename(expanded, sizeof(expanded), pattern))
         return "";
      const char* name = nullptr;
      gFindCursor = find(expanded, &name, nullptr);
      return foundName(gFindCursor, name);
   }

   // The cursor holds only the position; the pattern comes from the caller each time and is
   // expanded again, against the script running at that moment. A "./" pattern passed from a
   // script in another directory therefore searches for something else.
   const char* findNext(const char* pattern, FindFunction find)
   {
      char expanded[PathBufferSize];
      if (!Con::expandFilename(expanded, sizeof(expanded), pattern))
      {
         gFindCursor = nullptr;
         return "";
      }
      const char* name = nullptr;
      // When the cursor is null, this is the same call findFirst makes, so asking again after the
      // search ran out starts over at the first match.
      gFindCursor = find(expanded, &name, gFindCursor);
      return foundName(gFindCursor, name);
   }

   S32 countMatches(const char* pattern, FindFunction find)
   {
      S32 count = 0;
      const char* name = nullptr;
      // Walks with its own local position: each match is handed back to find to get the one after
      // it, until find answers null.
      for (ResourceObject* found = find(pattern, &name, nullptr); found; found = find(pattern, &name, found))
         ++count;
      // A count also ends the script's current search, so a findNext after it begins at the first
      // match again. Do not count inside a find loop.
      gFindCursor = nullptr;
      return count;
   }

   /// The per-user form of a name, or null when the preferences path refuses it.
   const char* prefsForm(const char* name)
   {
      // Null and an empty path both count as a refusal, so callers need to test only for null.
      const char* path = getPrefsPath(name);
      return path && *path ? path : nullptr;
   }
}

// Answers false only after reporting an error and, when there is room, emptying out. Script
// functions below rely on that emptying when they ignore the result.
bool Con::expandOldFilename(char* out, U32 outSize, const char* fileName)
{
   const char* scriptName = CodeBlock::getCurrentFileName();
   // Only "~/" and "./" are expanded, and only while a script is running. "../x" is copied as it
   // stands because its second character is not a slash; an empty name stops at the first
   // character tests, before the second is read.
   if (!scriptName || !(fileName[0] == '~' || fileName[0] == '.') || fileName[1] != '/')
      return copyName(out, outSize, fileName, fileName);

   // "~/" is relative to the running script's mod directory (up to its first '/'), "./" to its
   // own directory (up to its last '/').
   const char* slash = fileName[0] == '~' ? std::strchr(scriptName, '/') : std::strrchr(scriptName, '/');
   // A script name without a slash gives neither a mod directory nor a directory of its own to
   // build on.
   if (!slash)
   {
      Con::error("Illegal CodeBlock path detected (no mod directory): %s", scriptName);
      if (outSize)
         out[0] = 0;
      return false;
   }
   // The slash itself is left out of the base, because the name brings its own. For the script
   // "common/ui/main.cs", "~/a.cs" has the base "common" and becomes "common/a.cs", while "./a.cs"
   // has the base "common/ui" and becomes "common/ui/a.cs".
   const size_t baseLength = size_t(slash - scriptName);
   // The dropped first character and the added terminator cancel out: "common" (6) and "~/a.cs"
   // (6) need 12 bytes, which is "common/a.cs" (11) plus its terminator. A sum equal to outSize
   // therefore still fits.
   const size_t nameLength = std::strlen(fileName);
   // The base and the name without its first character, plus the terminator.
   if (baseLength + nameLength > outSize)
   {
      Con::error("Buffer overflow attempting to expand filename: %s", fileName);
      if (outSize)
         out[0] = 0;
      return false;
   }
   std::memcpy(out, scriptName, baseLength);
   // Starting one character in, nameLength bytes take the slash, the rest of the name and its
   // terminator, so out needs no separate ending.
   std::memcpy(out + baseLength, fileName + 1, nameLength);
   return true;
}

bool Con::expandFilename(char* out, U32 outSize, const char* fileName)
{
   return expandOldFilename(out, outSize, fileName);
}

// Works in two steps: the first character chooses a base directory and how much of the name is
// left, then Platform::makeFullPath joins them. It answers true in every case; a failed '^' or '~'
// is only reported, and the name is then resolved as written, without a base.
bool Con::expandScriptFilename(char* out, U32 outSize, const char* fileName)
{
   char base[PathBufferSize];
   bool haveBase = false;
   const char* name = fileName;

   switch (fileName[0])
   {
      case '.':
         if (const char* fullPath = CodeBlock::getCurrentFullPath())
         {
            // For the script "/game/ui/main.cs", "./a.cs" gets the base "/game/ui" and the name
            // "a.cs".
            const char* slash = std::strrchr(fullPath, '/');
            const size_t length = slash ? size_t(slash - fullPath) : 0;
            if (length < sizeof(base))
            {
               std::memcpy(base, fullPath, length);
               base[length] = 0;
               haveBase = true;
            }
            // ".." stays whole so that it is resolved against the script's directory.
            if (fileName[1] == '/')
               name = fileName + 2;
            else if (fileName[1] != '.')
               name = fileName + 1;
         }
         break;

      case '^':
      {
         const char* slash = std::strchr(fileName + 1, '/');
         // Without a slash there is no expando to cut out, and the whole text is resolved as an
         // ordinary name.
         if (!slash)
            break;
         // The characters between '^' and the slash: in "^tools/a.cs" the slash is at 6, which
         // gives 5.
         const U32 nameLength = U32(slash - fileName - 1);
         if (const char* path = findPathExpando(fileName + 1, nameLength))
         {
            Str::copyN(base, path, sizeof(base) - 1);
            base[sizeof(base) - 1] = 0;
            haveBase = true;
            name = slash + 1;
         }
         else
         {
            // The expando's name is bounded by the text it came from, not by a fixed buffer.
            const std::string expando(fileName + 1, nameLength);
            Con::error("expandScriptFilename - Ignoring invalid path expando \"%s\"", expando.c_str());
         }
         break;
      }

      case '~':
         if (const char* modPath = CodeBlock::getCurrentModPath())
         {
            // The mod path is made full first, so that the final join below starts from a full
            // base.
            Platform::makeFullPath(modPath, base, sizeof(base));
            haveBase = true;
            name = fileName + 1;
            // The slash is optional: "~/x" and "~x" both leave "x", a relative name to join to the
            // base.
            if (*name == '/')
               ++name;
         }
         else if (const char* game = findPathExpando("game", 4))
         {
            Str::copyN(base, game, sizeof(base) - 1);
            base[sizeof(base) - 1] = 0;
            haveBase = true;
            name = fileName + 1;
            if (*name == '/')
               ++name;
         }
         else
            Con::error("expandScriptFilename - ~ expansion failed for mod and ^game when processing '%s'", fileName);
         break;

      default: break;
   }

   // A null base marks that no case supplied one, as for a plain name.
   Platform::makeFullPath(name, out, outSize, haveBase ? base : nullptr);
   return true;
}

// The reverse of the expansion: cuts a known directory off the front of path and puts its short
// form there. A path under none of them is copied unchanged, and a result too long for out is cut.
bool Con::collapseScriptFilename(char* out, U32 outSize, const char* path)
{
   // outSize is unsigned, so outSize - 1 would wrap to a huge index for 0.
   if (outSize == 0)
      return true;
   struct Candidate
   {
      const char* path;
      const char* replacement;
   };
   // Tried in order, and the first directory that path begins with wins, so the order decides when
   // one directory lies inside another.
   const Candidate candidates[] = {
      { findPathExpando("game", 4), "~" },
      { findPathExpando("tools", 5), "^tools" },
      { Platform::getCurrentDirectory(), "" },
      { Platform::getMainScriptDir(), "" },
   };
   for (const Candidate& candidate : candidates)
   {
      if (!candidate.path || !*candidate.path)
         continue;
      if (Str::compareNNoCase(path, candidate.path, Str::length(candidate.path)) != 0)
         continue;
      std::string result = candidate.replacement;
      // The separator belongs only to a non-empty short form; for the current and main script
      // directories the result is the bare relative path.
      if (!result.empty())
         result += '/';
      result += Platform::makeRelativePath(path, candidate.path);
      Str::copyN(out, result.c_str(), outSize - 1);
      out[outSize - 1] = 0;
      return true;
   }
   Str::copyN(out, path, outSize - 1);
   out[outSize - 1] = 0;
   return true;
}

// ---- FileSystem ---------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(FileSystem, "Functions allowing you to search for files, read them, write them, and "
                                         "access their properties.");

CONSOLE_FUNCTION(findFirstFile, const char*, 2, 2, "( strPattern )")
{
   return findFirst(argv[1], &ResourceManager::findMatch);
}

CONSOLE_FUNCTION(findNextFile, const char*, 2, 2, "( strPattern )")
{
   return findNext(argv[1], &ResourceManager::findMatch);
}

CONSOLE_FUNCTION(getFileCount, S32, 2, 2, "(strPattern) ")
{
   return countMatches(argv[1], &ResourceManager::findMatch);
}

CONSOLE_FUNCTION(findFirstFileMultiExpr, const char*, 2, 2, "(strPattern)")
{
   return findFirst(argv[1], &ResourceManager::findMatchAny);
}

// Uses the same cursor as findNextFile, so searches of the two kinds cannot be interleaved.
CONSOLE_FUNCTION(findNextFileMultiExpr, const char*, 2, 2,
                 "(string pattern) Returns the next file matching a search begun in findFirstFile.")
{
   return findNext(argv[1], &ResourceManager::findMatchAny);
}

CONSOLE_FUNCTION(getFileCountMultiExpr, S32, 2, 2, "(strPattern) ")
{
   return countMatches(argv[1], &ResourceManager::findMatchAny);
}

CONSOLE_FUNCTION(getFileCRC, S32, 2, 2, "(filename)")
{
   char name[PathBufferSize];
   // The result may be ignored: after a failure name is "" and the lookup runs on that.
   Con::expandFilename(name, sizeof(name), argv[1]);
   U32 crc = 0;
   // Failure reads as -1 in the script, which is also what a checksum with all bits set becomes as
   // an S32.
   if (!ResourceManager::getCrc(name, crc, 0xFFFFFFFFu))
      return -1;
   return S32(crc);
}

CONSOLE_FUNCTION(isFile, bool, 2, 2, "(fileName)")
{
   char name[PathBufferSize];
   Con::expandFilename(name, sizeof(name), argv[1]);
   if (ResourceManager::find(name))
      return true;
   // Second try, for a file that exists only in its per-user form; the known prefix is stripped
   // first so that the preferences path is built from the short name.
   const char* userName = prefsForm(Platform::stripKnownPrefix(name));
   return userName && ResourceManager::find(userName);
}

CONSOLE_FUNCTION(isWriteableFileName, bool, 2, 2, "(fileName)")
{
   char name[PathBufferSize];
   Con::expandFilename(name, sizeof(name), argv[1]);
   const char* userName = prefsForm(name);
   if (!userName || !ResourceManager::isWritablePath(userName))
      return false;
   FileStream stream;
   // A file that cannot be opened for reading is taken as not there yet, and the path check above
   // is enough. Only one that does open is tried again for writing.
   if (!stream.open(userName, FileStream::Read))
      return true;
   stream.close();
   return stream.open(userName, FileStream::ReadWrite);
}

CONSOLE_FUNCTION(getDirectoryList, const char*, 2, 3, "(strPath, intDepth)")
{
   // A lone "/" stands for the empty path, not for the root of the disk.
   const char* given = std::strcmp(argv[1], "/") == 0 ? "" : argv[1];
   char path[PathBufferSize];
   Platform::makeFullPath(given, path, sizeof(path));
   std::string base(path);
   if (base.empty() || base.back() != '/')
      base += '/';
   const S32 depth = argc > 2 ? Str::toInt(argv[2]) : 0;

   Vector<InternedString> directories;
   Platform::listDirectories(base.c_str(), directories, depth, true);
   std::string list;
   for (InternedString directory : directories)
   {
      // Empty entries are dropped so that each tab in the result separates two real names.
      if (!directory || !*directory)
         continue;
      if (!list.empty())
         list += '\t';
      list += directory;
   }
   return returnText(list);
}

CONSOLE_FUNCTION(fileSize, S32, 2, 2, "(fileName)")
{
   char name[PathBufferSize];
   Con::expandFilename(name, sizeof(name), argv[1]);
   return Platform::getFileSize(name);
}

CONSOLE_FUNCTION(fileDelete, bool, 2, 2, "(fileName)")
{
   char name[PathBufferSize];
   char fullName[PathBufferSize];
   Con::expandFilename(name, sizeof(name), argv[1]);
   // Deletion goes to the platform layer by full path, not through the resource manager that
   // isFile asks.
   Platform::makeFullPath(name, fullName, sizeof(fullName));
   return Platform::deleteFile(fullName);
}

CONSOLE_FUNCTION(fileExt, const char*, 2, 2, "(fileName)")
{
   const char* dot = std::strrchr(argv[1], '.');
   // The dot is part of the answer: "main.cs" gives ".cs". The result points into the argument
   // itself rather than into a return buffer.
   return dot ? dot : "";
}

CONSOLE_FUNCTION(fileBase, const char*, 2, 2, "fileBase(fileName)")
{
   const std::string name = withSlashes(argv[1]);
   const size_t slash = name.rfind('/');
   std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
   // The last dot counts, and it is looked for after the directories are cut off: "ui\main.gui.cs"
   // gives "main.gui". A name without a dot stays whole.
   const size_t dot = base.rfind('.');
   if (dot != std::string::npos)
      base.resize(dot);
   return returnText(base);
}

CONSOLE_FUNCTION(fileName, const char*, 2, 2, "(filePathName) Extract the filename from the full path description")
{
   const std::string name = withSlashes(argv[1]);
   const size_t slash = name.rfind('/');
   return returnText(slash == std::string::npos ? name : name.substr(slash + 1));
}

CONSOLE_FUNCTION(filePath, const char*, 2, 2, "(fileName) Extract the file path from a file's full desciption")
{
   const std::string name = withSlashes(argv[1]);
   const size_t slash = name.rfind('/');
   // The slash is dropped: "a/b/c.cs" gives "a/b". A name without a slash has no path and gives
   // "".
   return returnText(slash == std::string::npos ? std::string() : name.substr(0, slash));
}

CONSOLE_FUNCTION_GROUP_END(FileSystem);

CONSOLE_FUNCTION(expandFilename, const char*, 2, 2, "(string filename)")
{
   // The name is expanded straight into the return buffer, which therefore needs the full size
   // before the length of the result is known.
   char* out = Con::allocReturnBuffer(PathBufferSize);
   if (!Con::expandFilename(out, PathBufferSize, argv[1]))
      out[0] = 0;
   return out;
}

CONSOLE_FUNCTION(expandOldFilename, const char*, 2, 2, "(string filename)")
{
   char* out = Con::allocReturnBuffer(PathBufferSize);
   if (!Con::expandOldFilename(out, PathBufferSize, argv[1]))
      out[0] = 0;
   return out;
}
