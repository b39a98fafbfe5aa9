// Emitter files: one emitter's stream written to a file and read back into an emitter of an
// effect (saveEmitter, loadEmitter). A save replaces the old file only when the whole emitter was
// written.

#include "Z2D/z2dParticleEffect.h"
#include "Z2D/z2dParticleEmitter.h"
#include "Z2D/z2dSceneGraph.h"
#include "Z2D/z2dWholeFileWrite.h"
#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/resManager.h"

bool z2dParticleEmitter::saveEmitter(const char* fileName)
{
   // The scene is required because it hands out the serialise key used below.
   z2dParticleEffect* effect = getParentEffect();
   z2dSceneGraph* graph = effect ? effect->getSceneGraph() : nullptr;
   if (!graph)
   {
      Con::warn("z2dParticleEmitter::saveEmitter() - The emitter is not part of a Scene!");
      return false;
   }
   char expanded[1024];
   const char* name = fileName ? fileName : "";
   // When expansion fails, the name is used as given; a null name has already become an empty one.
   if (Con::expandScriptFilename(expanded, sizeof(expanded), name))
      name = expanded;
   // Checked before the effect is stopped, so a refused path leaves it running.
   if (!ResourceManager::isWritablePath(name))
   {
      Con::warn("z2dParticleEmitter::saveEmitter() - Could not open File '%s' for Emitter Save.", name);
      return false;
   }
   // From here on the effect has been stopped, even if opening or writing the file then fails;
   // nothing below starts it again.
   effect->stopForSave();
   // A fresh key per save matters because a z2dGraphField skips writing when it is handed the key
   // it saw last.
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
   // Unlike saving, loading needs just the parent effect, since no serialise key is involved.
   if (!getParentEffect())
   {
      Con::warn("z2dParticleEmitter::loadEmitter() - The emitter is not part of a Scene!");
      return false;
   }
   char expanded[1024];
   const char* name = fileName ? fileName : "";
   if (Con::expandFilename(expanded, sizeof(expanded), name))
      name = expanded;
   Stream* stream = ResourceManager::openStream(name);
   if (!stream)
   {
      Con::warn("z2dParticleEmitter::loadEmitter() - Could not Open File '%s' for Emitter Load.", name);
      return false;
   }
   const bool loaded = loadStream(*stream);
   // Closed before the result is examined, so a failed load releases the stream too.
   ResourceManager::closeStream(stream);
   if (!loaded)
   {
      Con::warn("z2dParticleEmitter::loadEmitter() - Error Loading Emitter!");
      return false;
   }
   return true;
}

// The minimum and maximum of 3 count the method name and the object as well, so a script passes
// exactly one argument, which arrives as argv[2].
CONSOLE_METHOD(z2dParticleEmitter, saveEmitter, bool, 3, 3, "(emitterFile) - Writes the emitter to a file.")
{
   return object->saveEmitter(argv[2]);
}

CONSOLE_METHOD(z2dParticleEmitter, loadEmitter, bool, 3, 3, "(emitterFile) - Reads the emitter from a file.")
{
   return object->loadEmitter(argv[2]);
}
