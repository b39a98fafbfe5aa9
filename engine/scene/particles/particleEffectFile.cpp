// Effect files: an effect with its emitters written to a file and read back (saveEffect,
// loadEffect), and the effectFile field, through which a level file names the effect to load.
//
// A save goes to a new file that replaces the old one only when the whole effect was written, so
// a failed save never leaves half an effect file behind.

#include "scene/particles/particleEffect.h"
#include "scene/sceneGraph.h"
#include "scene/wholeFileWrite.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/fileNameExpansion.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"

bool z2dParticleEffect::saveEffect(const char* fileName)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dParticleEffect::saveEffect() - Cannot Save-Effect; not in a scene!");
      return false;
   }
   // Saved under the per-user folder, as every file a game writes; a load finds it there first.
   const char* userName = Con::expandFilenameForWriting(fileName);
   const char* name = userName ? userName : (fileName ? fileName : "");
   if (!userName || !ResourceManager::isWritablePath(name))
   {
      Con::warn("z2dParticleEffect::saveEffect() - Could not open File '%s' for Effect Save.", name);
      return false;
   }
   haltForEdit();
   const U32 key = graph->nextSerialiseKey();
   const z2dWholeFileResult result = z2dWriteWholeFile(name, [&](Stream& stream) { return saveStream(stream, key, 1); });
   if (result == z2dWholeFileResult::CouldNotOpen)
   {
      Con::warn("z2dParticleEffect::saveEffect() - Could not open File '%s' for Effect Save.", name);
      return false;
   }
   if (result == z2dWholeFileResult::CouldNotWrite)
   {
      Con::warn("z2dParticleEffect::saveEffect() - Error Saving Effect/Emitter(s)!");
      return false;
   }
   Con::executeArgs(this, 1, "onEffectSaved");
   return true;
}

bool z2dParticleEffect::loadEffect(const char* fileName)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dParticleEffect::loadEffect() - Cannot Load-Effect; not in a scene!");
      return false;
   }
   const char* name = Con::expandFilenameForReading(fileName ? fileName : "");
   Stream* stream = ResourceManager::openStream(name);
   if (!stream)
   {
      Con::warn("z2dParticleEffect::loadEffect() - Could not Open File '%s' for Effect Load.", name);
      return false;
   }
   WatchedObjectPtr<z2dParticleEffect> self(this);
   z2dLoadedObjects none;
   const bool loaded = loadStream(*stream, graph, none, true);
   ResourceManager::closeStream(stream);
   if (!self)
      return false;
   if (!loaded)
   {
      Con::warn("z2dParticleEffect::loadEffect() - Error Loading Effect/Emitter(s)!");
      return false;
   }
   setLifetime(0.0f);
   mEffectFile = StringTable->insert(name);
   return true;
}

bool z2dParticleEffect::setEffectFileField(void* object, const char* data)
{
   z2dParticleEffect* effect = static_cast<z2dParticleEffect*>(object);
   if (!effect->getSceneGraph() && !gLoadingSceneGraph)
   {
      effect->mEffectFile = StringTable->insert(data ? data : "");
      return false;
   }
   WatchedObjectPtr<z2dParticleEffect> watched(effect);
   if (!effect->getSceneGraph())
      gLoadingSceneGraph->addToScene(effect, true);
   // Joining the scene runs script, which may delete the effect or take it out again.
   if (watched && effect->getSceneGraph())
      effect->loadEffect(data);
   return false;
}

CONSOLE_METHOD(z2dParticleEffect, saveEffect, bool, 3, 3, "(effectFile) - Writes the effect and its emitters to a file.")
{
   return object->saveEffect(argv[2]);
}

CONSOLE_METHOD(z2dParticleEffect, loadEffect, bool, 3, 3, "(effectFile) - Replaces the effect by the one in a file.")
{
   return object->loadEffect(argv[2]);
}
