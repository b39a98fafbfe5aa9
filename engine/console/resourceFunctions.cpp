// The script functions of the resource manager: its search paths, the mod paths and purging.

#include "console/console.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <vector>

CONSOLE_FUNCTION(addResPath, void, 2, 3, "(path, [ignoreZips=false]) Add a path to the resource manager")
{
   // argc is tested first because argv[2] exists only when the script passed the optional flag;
   // without it the flag is false.
   ResourceManager::addPath(argv[1], true, argc > 2 && Str::toBool(argv[2]));
}

CONSOLE_FUNCTION(removeResPath, void, 2, 2,
                 "(pathExpression) Remove a path from the resource manager. Path is an expression as in "
                 "findFirstFile()")
{
   ResourceManager::removePath(argv[1]);
}

CONSOLE_FUNCTION(setModPaths, void, 2, 2,
                 "( path ) Use the setModPaths function to set the current mod path to the value specified in "
                 "path.\n@param path A string containing a semi-colon (;) separated list of game and mod "
                 "paths.\n@return No return value.\n@sa getModPaths")
{
   // A private copy, since the split below writes terminators into the text. It holds 511
   // characters, and snprintf cuts a longer list there.
   char buffer[512];
   std::snprintf(buffer, sizeof(buffer), "%s", argv[1]);
   std::vector<const char*> paths;
   char* start = buffer;
   for (char* p = buffer;; ++p)
   {
      if (*p == ';' || *p == 0)
      {
         // Must be noted before the next line overwrites the character, or every separator would
         // look like the end of the list.
         const bool end = *p == 0;
         *p = 0;
         // Empty pieces are skipped: "a;;b" gives two paths, "a" and "b", and an empty text gives
         // none.
         if (*start)
            paths.push_back(start);
         if (end)
            break;
         start = p + 1;
      }
   }
   // The pointers lead into buffer, so they are good only until this function returns.
   ResourceManager::setModPaths(U32(paths.size()), paths.data());
}

CONSOLE_FUNCTION(getModPaths, const char*, 1, 1,
                 "() Use the getModPaths function to get the current mod path information.\n@return Returns a "
                 "string equivalent to the complete current mod path, that is all pads that are visible to the "
                 "file manager.\n@sa setModPaths")
{
   // Hands on the resource manager's own text, without building a copy in a console return buffer.
   return ResourceManager::getModPaths();
}

CONSOLE_FUNCTION(purgeResources, void, 1, 1,
                 "() Use the purgeResources function to purge all game resources.\n@return No return value.\n@sa "
                 "clearTextureHolds, dumpResourceStats, dumpTextureStats, flushTextureCache")
{
   ResourceManager::purge();
}

CONSOLE_FUNCTION(isUsingVFS, bool, 1, 1, "()\n@return Returns true if using Virtual File System")
{
   return ResourceManager::isUsingVFS();
}
