#include "scene/wholeFileWrite.h"

#include "core/resManager.h"
#include "core/wholeFileWriter.h"

z2dWholeFileResult z2dWriteWholeFile(const char* fullName, const std::function<bool(Stream&)>& write)
{
   if (!fullName || !*fullName)
      return z2dWholeFileResult::CouldNotOpen;
   // The resource manager keeps the write rules and learns of the file, so that a load right
   // after the save finds it.
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, fullName))
      return z2dWholeFileResult::CouldNotOpen;
   if (!write(stream) || !stream.commit())
      return z2dWholeFileResult::CouldNotWrite;
   return z2dWholeFileResult::Written;
}
