/*
 * Chooses between a file's expanded path and its counterpart under the per-user folder. Reading
 * falls back to the expanded path when the resource manager knows no file there; writing has no
 * such fallback and gives null instead.
 */
#include "console/userFileCopy.h"

#include "console/fileNameExpansion.h"
#include "core/resManager.h"
#include "platform/platformFile.h"

InternedString Con::expandFilenameForReading(const char* fileName)
{
   char expanded[1024];
   Con::expandFilename(expanded, sizeof(expanded), fileName);
   const char* prefs = getPrefsPath(expanded);
   if (prefs && *prefs && ResourceManager::find(prefs))
      return StringTable->insert(prefs);
   return StringTable->insert(expanded);
}

InternedString Con::expandFilenameForWriting(const char* fileName)
{
   char expanded[1024];
   if (!fileName || !*fileName || !Con::expandFilename(expanded, sizeof(expanded), fileName))
      return nullptr;
   const char* path = getPrefsPath(expanded);
   return path && *path ? path : nullptr;
}
