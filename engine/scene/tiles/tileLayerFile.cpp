// A tile layer's files and its LayerFile field.

#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/wholeFileWrite.h"
#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"

bool z2dTileLayer::setLayerFileField(void* object, const char* data)
{
   static_cast<z2dTileLayer*>(object)->setLayerFile(data);
   // The setter stores what it decides itself.
   return false;
}

void z2dTileLayer::setLayerFile(const char* fileName)
{
   if (!fileName)
      fileName = "";
   if (Str::compareNoCase(fileName, "-") == 0)
   {
      mLayerFile = "";
      return;
   }
   // The layer's own graph, or, for a layer whose fields are read before it is registered (a
   // scene file loading), the graph most recently added.
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph || !graph->getGlobalTileMap() || !*fileName)
      graph = gLoadingSceneGraph;
   z2dTileMap* globalMap = graph ? dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap()) : nullptr;
   if (!globalMap || !*fileName)
   {
      mLayerFile = StringTable->insert(fileName);
      return;
   }
   WatchedObjectPtr<z2dTileLayer> self(this);
   destroyTiles();
   createLayer(1, 1, 1.0f, 1.0f);
   if (globalMap != getTileMap())
      globalMap->addTileLayer(this);
   if (self)
      loadTileLayer(fileName);
}

bool z2dTileLayer::loadTileLayer(const char* fileName)
{
   if (!getTileMap())
   {
      Con::error("Cannot load tile layer! Layer not in a valid tile map.");
      return false;
   }
   const char* name = Con::expandFilenameForReading(fileName ? fileName : "");
   // The name is interned now: the stream's reading may run scripts that reuse the buffer.
   const InternedString file = StringTable->insert(name);
   clearLayer();
   Stream* stream = ResourceManager::openStream(file);
   if (!stream)
   {
      Con::warn("z2dTileMap::loadTileLayer() - Could not Open File '%s' for Tile-Layer Load.", file);
      return false;
   }
   WatchedObjectPtr<z2dTileLayer> self(this);
   z2dLoadedObjects loaded;
   const bool read = loadStream(*stream, getSceneGraph(), loaded, false);
   ResourceManager::closeStream(stream);
   if (!self)
      return false;
   if (!read)
   {
      Con::warn("z2dTileMap::loadTileLayer() - Could not Read from Stream '%s' for Tile-Layer Load.", file);
      return false;
   }
   // Scripts become due again and animations start over, but the active tiles keep what the file
   // gave them: initialising them again would throw away each one's saved state.
   resetLoadedLayer();
   if (!self)
      return false;
   mLayerFile = file;
   return true;
}

bool z2dTileLayer::saveTileLayer(const char* fileName)
{
   z2dTileMap* map = getTileMap();
   if (!map)
      return false;
   z2dSceneGraph* graph = map->getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dTileLayer::saveTileLayer() - Cannot Save without SceneGraph!");
      return false;
   }
   // Saved under the per-user folder, as every file a game writes; a load finds it there first.
   const char* userName = Con::expandFilenameForWriting(fileName);
   const char* name = userName ? userName : (fileName ? fileName : "");
   const InternedString file = StringTable->insert(name);
   if (!userName || !ResourceManager::isWritablePath(file))
   {
      Con::warn("z2dTileMap::saveTileLayer() - Could not open File '%s' for Tile-Layer Save.", file);
      return false;
   }
   const U32 key = graph->nextSerialiseKey();
   const z2dWholeFileResult result = z2dWriteWholeFile(file, [&](Stream& stream) { return saveStream(stream, key, 1); });
   if (result == z2dWholeFileResult::CouldNotOpen)
   {
      Con::warn("z2dTileMap::saveTileLayer() - Could not open File '%s' for Tile-Layer Save.", file);
      return false;
   }
   if (result == z2dWholeFileResult::CouldNotWrite)
   {
      Con::warn("z2dTileMap::saveTileLayer() - Could not Save to Stream '%s' for Tile-Layer Save.", file);
      return false;
   }
   // The callback may delete the layer.
   WatchedObjectPtr<z2dTileLayer> self(this);
   Con::executeArgs(this, 1, "onLayerSaved");
   if (self)
      mLayerFile = file;
   return true;
}

void z2dTileLayer::copyTo(SimObject* target)
{
   // The copy may run script that deletes either layer.
   WatchedObjectPtr<z2dTileLayer> self(this);
   SimObjectPtr held(target);
   Parent::copyTo(target);
   z2dTileLayer* layer = dynamic_cast<z2dTileLayer*>(held.get());
   if (self && layer)
      layer->setLayerFile(mLayerFile);
}

CONSOLE_METHOD(z2dTileLayer, loadTileLayer, bool, 3, 3, "(fileName) - Replaces the grid with the file's.")
{
   return object->loadTileLayer(argv[2]);
}

CONSOLE_METHOD(z2dTileLayer, saveTileLayer, bool, 3, 3, "(fileName) - Writes the layer to the file.")
{
   return object->saveTileLayer(argv[2]);
}
