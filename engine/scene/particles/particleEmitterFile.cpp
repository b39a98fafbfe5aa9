// Emitter files: one emitter's stream written to a file and read back into an emitter of an
// effect (saveEmitter, loadEmitter). A save replaces the old file only when the whole emitter was
// written.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/sceneGraph.h"
#include "scene/wholeFileWrite.h"
#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"

bool z2dParticleEmitter::saveEmitter(const char* fileName)
{
   z2dParticleEffect* effect = getParentEffect();
   z2dSceneGraph* graph = effect ? effect->getSceneGraph() : nullptr;
   if (!graph)
   {
      Con::warn("z2dParticleEmitter::saveEmitter() - The emitter is not part of a Scene!");
      return false;
   }
   // Saved under the per-user folder, as every file a game writes; a load finds it there first.
   const char* userName = Con::expandFilenameForWriting(fileName);
   const char* name = userName ? userName : (fileName ? fileName : "");
   if (!userName || !ResourceManager::isWritablePath(name))
   {
      Con::warn("z2dParticleEmitter::saveEmitter() - Could not open File '%s' for Emitter Save.", name);
      return false;
   }
   effect->stopForSave();
   const U32 key = graph->nextSerialiseKey();
   const z2dWholeFileResult result = z2dWriteWholeFile(name, [&](Stream& stream) { return saveStream(stream, key, 1); });
   if (result == z2dWholeFileResult::CouldNotOpen)
   {
      Con::warn("z2dParticleEmitter::saveEmitter() - Could not open File '%s' for Emitter Save.", name);
      return false;
   }
   if (result == z2dWholeFileResult::CouldNotWrite)
   {
      Con::warn("z2dParticleEmitter::saveEmitter() - Error Saving Emitter!");
      return false;
   }
   return true;
}

bool z2dParticleEmitter::loadEmitter(const char* fileName)
{
   if (!getParentEffect())
   {
      Con::warn("z2dParticleEmitter::loadEmitter() - The emitter is not part of a Scene!");
      return false;
   }
   const char* name = Con::expandFilenameForReading(fileName ? fileName : "");
   Stream* stream = ResourceManager::openStream(name);
   if (!stream)
   {
      Con::warn("z2dParticleEmitter::loadEmitter() - Could not Open File '%s' for Emitter Load.", name);
      return false;
   }
   const bool loaded = loadStream(*stream);
   ResourceManager::closeStream(stream);
   if (!loaded)
   {
      Con::warn("z2dParticleEmitter::loadEmitter() - Error Loading Emitter!");
      return false;
   }
   return true;
}

CONSOLE_METHOD(z2dParticleEmitter, saveEmitter, bool, 3, 3, "(emitterFile) - Writes the emitter to a file.")
{
   return object->saveEmitter(argv[2]);
}

CONSOLE_METHOD(z2dParticleEmitter, loadEmitter, bool, 3, 3, "(emitterFile) - Reads the emitter from a file.")
{
   return object->loadEmitter(argv[2]);
}
