// Tile map files: a map's "2DTM" stream with its layers, and the datablock that names one.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObjectDatablock.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "scene/wholeFileWrite.h"
#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "console/userFileCopy.h"
#include "core/resManager.h"
#include "sim/simManager.h"

#include <string>
#include <vector>

bool z2dTileMap::saveTileMap(const char* fileName)
{
   if (mLayers.empty())
   {
      Con::warn("z2dTileMap::saveTileMap() - Cannot Save without at least a single Tile Layer!");
      return false;
   }
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dTileMap::saveTileMap() - Cannot Save without SceneGraph!");
      return false;
   }
   // Saved under the per-user folder, as every file a game writes; a load finds it there first.
   const char* userName = Con::expandFilenameForWriting(fileName);
   const char* name = userName ? userName : (fileName ? fileName : "");
   if (!userName || !ResourceManager::isWritablePath(name))
   {
      Con::warn("z2dTileMap::saveTileMap() - Could not open File '%s' for TileMap Save.", name);
      return false;
   }
   const U32 key = graph->nextSerialiseKey();
   const z2dWholeFileResult result = z2dWriteWholeFile(name, [&](Stream& stream) { return saveStream(stream, key, 1); });
   if (result == z2dWholeFileResult::CouldNotOpen)
   {
      Con::warn("z2dTileMap::saveTileMap() - Could not open File '%s' for TileMap Save.", name);
      return false;
   }
   if (result == z2dWholeFileResult::CouldNotWrite)
   {
      Con::warn("z2dTileMap::saveTileMap() - Could not Save to Stream '%s' for TileMap Save.", name);
      return false;
   }
   return true;
}

bool z2dTileMap::loadTileMap(const char* fileName)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dTileMap::loadTileMap() - Cannot Load without SceneGraph!");
      return false;
   }
   const char* name = Con::expandFilenameForReading(fileName ? fileName : "");
   WatchedObjectPtr<z2dTileMap> self(this);
   deleteAllLayers();
   Stream* stream = ResourceManager::openStream(name);
   if (!stream)
   {
      Con::warn("z2dTileMap::loadTileMap() - Could not Open File '%s' for TileMap Load.", name);
      return false;
   }
   z2dLoadedObjects loaded;
   const bool read = self && loadStream(*stream, graph, loaded, false);
   ResourceManager::closeStream(stream);
   if (!self)
      return false;
   if (!read)
   {
      Con::warn("z2dTileMap::loadTileMap() - Could not Read from Stream '%s' for TileMap Load.", name);
      return false;
   }
   // A copy: a layer's reset runs game code (active tiles), which may delete layers.
   std::vector<WatchedObjectPtr<z2dTileLayer>> layers(mLayers.begin(), mLayers.end());
   for (auto& layer : layers)
   {
      if (!layer)
         continue;
      // Active tiles keep the state their streams gave them (see z2dTileLayer::resetLoadedLayer).
      layer->resetLoadedLayer();
      if (!layer)
         continue;
      layer->setEnabled(true);
      layer->setVisible(true);
      layer->setModStaticFields(true);
      layer->setModDynamicFields(true);
   }
   if (!self)
      return false;
   setLifetime(0.0f);
   return true;
}

bool z2dTileMap::loadTileMapDataBlock(const char* name)
{
   if (!getSceneGraph())
   {
      Con::warn("z2dTileMap::loadTileMapDataBlock() - Cannot process without SceneGraph!");
      return false;
   }
   // The name is looked up as given: expanded like a file name it would be a path, which names
   // no datablock. The expanded form is tried after it, for names that are written as paths.
   z2dSceneObjectDatablock* datablock = nullptr;
   const char* given = name ? name : "";
   char expanded[1024];
   if ((!Sim::findObject(given, datablock) || !isValidDatablock(datablock)) && name &&
       Con::expandFilename(expanded, sizeof(expanded), name))
   {
      datablock = nullptr;
      Sim::findObject(expanded, datablock);
   }
   if (!datablock || !isValidDatablock(datablock))
   {
      Con::warn("z2dTileMap::loadTileMapDataBlock() - Couldn't find TileMap datablock (%s)", given);
      return false;
   }
   setConfigDatablock(datablock->getName() ? datablock->getName() : datablock->getIdString());
   // The file name is copied: loading runs scripts that may change the datablock's fields.
   const char* field = datablock->getFieldValue(StringTable->insert("tilemapFile"));
   const std::string file = field ? field : "";
   return loadTileMap(file.c_str());
}

CONSOLE_METHOD(z2dTileMap, loadTileMap, bool, 3, 3, "(fileName) - Replaces the map's layers with the file's.")
{
   return object->loadTileMap(argv[2]);
}

CONSOLE_METHOD(z2dTileMap, saveTileMap, bool, 3, 3, "(fileName) - Writes the map with its layers.")
{
   return object->saveTileMap(argv[2]);
}

CONSOLE_METHOD(z2dTileMap, loadTileMapDataBlock, bool, 3, 3, "(datablock) - Configures the map from the datablock and loads its tilemapFile.")
{
   return object->loadTileMapDataBlock(argv[2]);
}
