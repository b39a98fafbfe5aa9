#include "scene/wholeFileWrite.h"

#include "console/fileNameExpansion.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platformFile.h"

#include <string>

z2dWholeFileResult z2dWriteWholeFile(const char* fullName, const std::function<bool(Stream&)>& write)
{
   if (!fullName || !*fullName || !ResourceManager::isWritablePath(fullName))
      return z2dWholeFileResult::CouldNotOpen;
   // Beside the target, so that the rename stays within one file system and the write rules that
   // allow the target allow this name too.
   const std::string newName = std::string(fullName) + ".new";
   Platform::createPath(fullName);
   bool written = false;
   {
      FileStream stream;
      if (!stream.open(newName.c_str(), FileStream::Write))
         return z2dWholeFileResult::CouldNotOpen;
      written = write(stream) && stream.flush() && stream.getStatus() != Stream::IOError;
      stream.close();
   }
   if (!written || !Platform::fileRename(newName.c_str(), fullName))
   {
      Platform::deleteFile(newName.c_str());
      return z2dWholeFileResult::CouldNotWrite;
   }
   // Known to the resource manager at once, so that a load right after the save finds it.
   FileStream known;
   if (ResourceManager::openFileForWrite(known, fullName, FileStream::WriteAppend))
      known.close();
   return z2dWholeFileResult::Written;
}

const char* z2dUserFileName(const char* fileName)
{
   char expanded[1024];
   if (!fileName || !*fileName || !Con::expandFilename(expanded, sizeof(expanded), fileName))
      return nullptr;
   const char* path = getPrefsPath(expanded);
   return path && *path ? path : nullptr;
}
