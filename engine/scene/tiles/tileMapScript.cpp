// The script methods of z2dTileMap: its layers and its files.

#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

// Turns script strings into typed calls on the map, which does the range checks and the work. The
// object and method name take the first two argument slots, so script arguments start at argv[2]
// and the declared counts include those two. Layers go in by object lookup, index or id and come
// back as ids, so a script never holds a pointer.
CONSOLE_METHOD(z2dTileMap, createTileLayer, S32, 3, 6,
               "(\"countX countY sizeX sizeY\" | \"countX countY\", \"sizeX sizeY\" | countX, countY, sizeX, sizeY) - Creates a "
               "layer of this map; its id, or 0.")
{
   S32 countX = 0, countY = 0;
   F32 sizeX = 0.0f, sizeY = 0.0f;
   // One quoted string: "16 12 4 4" arrives as argc 3 with four words, giving 16 by 12 tiles of
   // size 4 by 4.
   if (argc == 3 && getWordElementCount(argv[2]) == 4)
   {
      countX = Str::toInt(getWordElement(argv[2], 0).c_str());
      countY = Str::toInt(getWordElement(argv[2], 1).c_str());
      sizeX = Str::toFloat(getWordElement(argv[2], 2).c_str());
      sizeY = Str::toFloat(getWordElement(argv[2], 3).c_str());
   }
   else if (argc == 4 && getWordElementCount(argv[2]) == 2 && getWordElementCount(argv[3]) == 2)
   {
      countX = Str::toInt(getWordElement(argv[2], 0).c_str());
      countY = Str::toInt(getWordElement(argv[2], 1).c_str());
      sizeX = Str::toFloat(getWordElement(argv[3], 0).c_str());
      sizeY = Str::toFloat(getWordElement(argv[3], 1).c_str());
   }
   else if (argc == 6)
   {
      countX = Str::toInt(argv[2]);
      countY = Str::toInt(argv[3]);
      sizeX = Str::toFloat(argv[4]);
      sizeY = Str::toFloat(argv[5]);
   }
   else
   {
      // Five slots pass the declared 3 to 6 bounds but match no form, as does a string with the
      // wrong word count.
      Con::warn("z2dTileMap::createTileLayer() - Invalid number of parameters!");
      return 0;
   }
   return object->createTileLayer(countX, countY, sizeX, sizeY);
}

CONSOLE_METHOD(z2dTileMap, addTileLayer, void, 3, 3, "(layer) - Makes the layer one of this map's.")
{
   z2dTileLayer* layer = nullptr;
   if (!Sim::findObject(argv[2], layer) || !layer)
   {
      Con::error("Unable to find layer %s for z2dTileMap::addTileLayer", argv[2]);
      return;
   }
   // The map empties the layer's cells before adopting it, but leaves a layer already in its list
   // untouched.
   object->addTileLayer(layer);
}

CONSOLE_METHOD(z2dTileMap, removeTileLayer, void, 3, 3, "(layer) - Takes the layer out of this map, its cells emptied.")
{
   z2dTileLayer* layer = nullptr;
   if (!Sim::findObject(argv[2], layer) || !layer)
   {
      Con::error("Unable to find layer %s for z2dTileMap::removeTileLayer", argv[2]);
      return;
   }
   // The layer object survives. The last layer fills the gap, so removing A from A, B, C leaves C,
   // B.
   object->removeTileLayer(layer);
}

CONSOLE_METHOD(z2dTileMap, deleteAllLayers, void, 2, 2, "() - Deletes every layer of this map.")
{
   object->deleteAllLayers();
}

CONSOLE_METHOD(z2dTileMap, deleteTileLayer, void, 3, 3, "(index) - Deletes the layer at that index.")
{
   // A negative index is beyond every count.
   object->deleteTileLayer(U32(Str::toInt(argv[2])));
}

CONSOLE_METHOD(z2dTileMap, deleteTileLayerId, void, 3, 3, "(layerId) - Deletes the layer of this map with that id.")
{
   // Only this map's list is searched, so another object's id brings a warning and no deletion.
   object->deleteTileLayerId(SimObjectId(Str::toInt(argv[2])));
}

CONSOLE_METHOD(z2dTileMap, getTileLayerCount, S32, 2, 2, "() - The number of layers.")
{
   return S32(object->getTileLayerCount());
}

CONSOLE_METHOD(z2dTileMap, getTileLayer, S32, 3, 3, "(index) - The id of the layer at that index, or -1.")
{
   // An index of -1 wraps to 4294967295 and fails the map's bound check.
   return object->getTileLayer(U32(Str::toInt(argv[2])));
}

CONSOLE_METHOD(z2dTileMap, setAllLayersToParent, void, 2, 2, "() - Gives every layer the map's position, size and rotation.")
{
   object->setAllLayersToParent();
}
