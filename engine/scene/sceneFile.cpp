// Scene files: the scene graph's "2DSG" stream (version 3 written, 2 still read) with every
// top-level object of its ring as a class name and that object's stream, and loadScene/saveScene.
//
// Scene files arrive from archives, mods and servers' downloads, so nothing in one is trusted: a
// class name must name a scene object kind before anything is created, counts must fit the bytes
// the file still holds, and the container's bin values pass the checks the graph applies to
// scripts. Any failure clears the scene, so a damaged file never leaves half a scene behind.

#include "scene/sceneGraph.h"
#include "scene/wholeFileWrite.h"
#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"

#include <cmath>

namespace
{
   const z2dStreamClass kSceneGraphStream{"z2dSceneGraph", z2dSceneGraph::StreamHeaderId};

   /// Each object takes at least its class name's length byte and one letter, its serial number
   /// and its stream header.
   constexpr U32 kSmallestObjectBytes = 1 + 1 + 4 + 8;

   /// A new scene object of the named class, or null. The name is looked up before anything is
   /// made, and only z2dSceneObject and its kinds pass: a file must not be able to create GUI
   /// controls, files, sockets or datablocks by naming them.
   z2dSceneObject* createSceneObject(const char* className)
   {
      AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
      if (!rep || !AbstractClassRep::isSubclassOf(rep, z2dSceneObject::getTypeClassRep()))
         return nullptr;
      ConsoleObject* created = ConsoleObject::create(className);
      z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(created);
      if (!object)
         delete created;
      return object;
   }
}

struct z2dSceneFileAccess
{
   static bool read(z2dSceneGraph& graph, z2dStreamReader& in, const z2dStreamContext& context, bool version2)
   {
      F32 binSize = 0.0f;
      U32 binCount = 0;
      bool useLayerSorting = true, lastInFrontSorting = true, paused = false, gravitic = false;
      S32 drawOrderCounter = 0;
      F32 sceneTime = 0.0f;
      Point2F force;
      in.read(binSize).read(binCount).read(useLayerSorting).read(lastInFrontSorting).read(drawOrderCounter);
      in.read(sceneTime).read(paused).read(force).read(gravitic);
      if (version2)
      {
         F32 unusedX = 0.0f, unusedY = 0.0f;
         U32 unusedCount = 0;
         in.read(unusedX).read(unusedY).read(unusedCount);
      }
      if (!in.ok())
         return false;
      // The values a script's initialise would refuse fail the load instead of being replaced.
      if (binCount < 1 || binCount > z2dSceneGraph::MaxContainerBinCount || !(binSize > 0.0f) ||
          !std::isfinite(binSize * F32(binCount)))
      {
         Con::warn("z2dSceneGraph::loadStream() - Invalid container bin size (%g) or count (%u)!", binSize, binCount);
         return false;
      }
      graph.mDrawOrderCounter = drawOrderCounter;
      graph.mSceneTime = sceneTime;
      WatchedObjectPtr<z2dSceneGraph> self(&graph);
      graph.initialise(binSize, S32(binCount), useLayerSorting, lastInFrontSorting);
      if (!self)
         return false;
      graph.setScenePause(paused);
      graph.setConstantForce(force, gravitic);

      U32 count = 0;
      if (!in.read(count).ok())
         return false;
      if (U64(count) * kSmallestObjectBytes > in.bytesLeft())
      {
         Con::warn("z2dSceneGraph::loadScene() - The file holds fewer objects than it counts (%u).", count);
         return false;
      }
      for (U32 i = 0; i < count; ++i)
         if (!readObject(graph, in, context))
            return false;
      return true;
   }

   static bool readObject(z2dSceneGraph& graph, z2dStreamReader& in, const z2dStreamContext& context)
   {
      char className[256];
      if (!in.readString(className).ok())
         return false;
      z2dSceneObject* object = createSceneObject(className);
      if (!object)
      {
         Con::warn("z2dSceneGraph::loadScene() - Could not create Classname '%s' for Scene-Load.", className);
         graph.clearScene(true);
         return false;
      }
      // In the scene before it registers, so "onAdd" and "onAddToScene" see it in this graph
      // rather than passing through the default scene.
      WatchedObjectPtr<z2dSceneGraph> self(&graph);
      graph.addToScene(object, false);
      const SimObject::Registration registration = object->tryRegisterObject();
      if (registration != SimObject::Registration::Added)
      {
         Con::warn("z2dSceneGraph::loadScene() - Could not register object-class '%s' for Scene Load.", className);
         // One its own "onAdd" deleted is gone already; a refused one is still ours.
         if (registration == SimObject::Registration::Refused)
         {
            if (self && object->getSceneGraph())
               object->getSceneGraph()->removeFromScene(object);
            delete object;
         }
         if (self)
            graph.clearScene(true);
         return false;
      }
      if (!self)
         return false;
      WatchedObjectPtr<z2dSceneObject> watched(object);
      if (object->getSceneGraph() != &graph)
         graph.addToScene(object, true);
      if (!self)
         return false;
      if (context.loaded)
         context.loaded->add(object);
      const bool read = watched && object->loadStream(in.stream(), &graph, *context.loaded, false);
      if (!self)
         return false;
      if (!read)
      {
         Con::warn("z2dSceneGraph::loadScene() - Could not read object-class '%s' for Scene-Load.", className);
         if (watched)
            object->deleteObject();
         if (self)
            graph.clearScene(true);
         return false;
      }
      return true;
   }

   static bool readVersion2(z2dSceneGraph& g, z2dStreamReader& in, const z2dStreamContext& c) { return read(g, in, c, true); }
   static bool readVersion3(z2dSceneGraph& g, z2dStreamReader& in, const z2dStreamContext& c) { return read(g, in, c, false); }

   static bool writeVersion3(z2dSceneGraph& graph, z2dStreamWriter& out, U32 key, U32 serial)
   {
      out.write(graph.mContainerBinSize).write(graph.mContainerBinCount).write(graph.mUseLayerSorting);
      out.write(graph.mLastInFrontSorting).write(graph.mDrawOrderCounter).write(graph.mSceneTime);
      out.write(graph.mScenePaused).write(graph.mConstantForce).write(graph.mConstantForceGravitic);
      // A tile map's layers are written by their map, inside its stream.
      U32 count = 0;
      for (z2dSceneObject* object = graph.firstObject(); object; object = graph.nextObject(object))
         if (!object->getIsChild())
            ++count;
      out.write(count);
      if (!out.ok())
         return false;
      for (z2dSceneObject* object = graph.firstObject(); object; object = graph.nextObject(object))
      {
         if (object->getIsChild())
            continue;
         out.writeString(object->getClassName());
         if (!out.ok() || !object->saveStream(out.stream(), key, serial))
         {
            Con::warn("z2dSceneGraph::saveScene() - Could not Write Object Class '%s'(%d) to File for Scene-Save.",
                      object->getClassName(), S32(object->getId()));
            return false;
         }
         ++serial;
      }
      return true;
   }

   static void setLoading(z2dSceneGraph& graph, bool loading) { graph.mLoadingScene = loading; }

   /// Loading deleted the graph's own tile map with the rest of the scene; the map the file brought
   /// takes its place, so layer files and scripts find the global map after a load as before it.
   static void adoptLoadedTileMap(z2dSceneGraph& graph)
   {
      if (graph.mGlobalTileMap)
         return;
      AbstractClassRep* tileMapClass = AbstractClassRep::findClassRep("z2dTileMap");
      if (!tileMapClass)
         return;
      for (z2dSceneObject* object = graph.firstObject(); object; object = graph.nextObject(object))
         if (AbstractClassRep::isSubclassOf(object->getClassRep(), tileMapClass))
         {
            graph.mGlobalTileMap = object;
            return;
         }
   }
};

namespace
{
   const z2dStreamVersion<z2dSceneGraph> kSceneGraphVersions[] = {
      {2, false, z2dSceneFileAccess::readVersion2, nullptr},
      {3, false, z2dSceneFileAccess::readVersion3, z2dSceneFileAccess::writeVersion3},
   };
}

bool z2dSceneGraph::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   return z2dLoadVersionedStream(*this, kSceneGraphStream, kSceneGraphVersions, stream, {graph, &loaded, isCopy});
}

bool z2dSceneGraph::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mStreamKey.claim(key))
      return true;
   return z2dSaveVersionedStream(*this, kSceneGraphStream, kSceneGraphVersions, stream, key, serial);
}

bool z2dSceneGraph::loadScene(const char* fileName)
{
   z2dSceneFileAccess::setLoading(*this, true);
   // The player's copy under the per-user folder when there is one, else the game's own file.
   const char* name = Con::expandFilenameForReading(fileName ? fileName : "");
   Stream* stream = ResourceManager::openStream(name);
   if (!stream)
   {
      Con::warn("z2dSceneGraph::loadScene() - Could not Open File '%s' for Scene-Load.", name);
      z2dSceneFileAccess::setLoading(*this, false);
      return false;
   }
   WatchedObjectPtr<z2dSceneGraph> self(this);
   z2dLoadedObjects loaded;
   const bool read = loadStream(*stream, this, loaded, false);
   ResourceManager::closeStream(stream);
   // A script callback run while loading may have deleted the graph itself.
   if (!self)
      return false;
   if (!read)
   {
      Con::warn("z2dSceneGraph::loadScene() - Could not read SceneGraph contents from file '%s' for Scene-Load.", name);
      clearScene(true);
      if (!self)
         return false;
   }
   if (read)
      z2dSceneFileAccess::adoptLoadedTileMap(*this);
   z2dSceneFileAccess::setLoading(*this, false);
   return read;
}

bool z2dSceneGraph::saveScene(const char* fileName)
{
   // A game never writes into its own folder: saves go under the per-user folder.
   const char* name = Con::expandFilenameForWriting(fileName);
   if (!name)
   {
      Con::warn("z2dSceneGraph::saveScene() - Could not open File '%s' for Scene-Save.", fileName ? fileName : "");
      return false;
   }
   if (!ResourceManager::isWritablePath(name))
   {
      Con::warn("z2dSceneGraph::saveScene() - Could not open File '%s' for Scene-Save.", name);
      return false;
   }
   WatchedObjectPtr<z2dSceneGraph> self(this);
   processSafeDeletes(true);
   if (!self)
      return false;
   const U32 key = nextSerialiseKey();
   const z2dWholeFileResult result = z2dWriteWholeFile(name, [&](Stream& stream) { return saveStream(stream, key, 1); });
   if (result == z2dWholeFileResult::CouldNotOpen)
   {
      Con::warn("z2dSceneGraph::saveScene() - Could not open File '%s' for Scene-Save.", name);
      return false;
   }
   if (result == z2dWholeFileResult::CouldNotWrite)
   {
      Con::warn("z2dSceneGraph::saveScene() - Could not write SceneGraph contents to file '%s' for Scene-Save.", name);
      return false;
   }
   return true;
}

CONSOLE_METHOD(z2dSceneGraph, loadScene, bool, 3, 3, "(fileName) - Replaces the scene with the one in the file; call performPostInit afterwards to mount again.")
{
   return object->loadScene(argv[2]);
}

CONSOLE_METHOD(z2dSceneGraph, saveScene, bool, 3, 3, "(fileName) - Writes the scene to the file.")
{
   return object->saveScene(argv[2]);
}
