// A tile layer's "2DTL" stream: version 3 written, version 2 (without custom data) still read.
//
// Layer files come from archives, mods and downloads, so nothing in one is trusted: counts and
// tile sizes pass the grid checks before any grid is made, the grid must not hold more cells than
// the stream has bytes left (each cell takes at least its presence byte), a cell's kind must be
// one of the three, an active tile's class must be an active tile kind before anything is created
// (setActiveTile checks it), and the collision body's reader checks its polygon.

#include "scene/tiles/activeTile.h"
#include "scene/imagemaps/animationController.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/tiles/tileLayer.h"
#include "console/console.h"
#include "sim/simManager.h"

struct z2dTileLayerStreamAccess
{
   static bool readBody(z2dTileLayer& layer, z2dStreamReader& in, const z2dStreamContext& context, bool customData)
   {
      U32 countX = 0, countY = 0;
      F32 sizeX = 0.0f, sizeY = 0.0f;
      U8 wrapX = 0, wrapY = 0;
      Point2F pan, autoPan;
      in.read(countX).read(countY).read(sizeX).read(sizeY).read(wrapX).read(wrapY).read(pan).read(autoPan);
      if (!in.ok())
         return false;
      // Checked before anything changes: a refused header leaves the layer as it was.
      if (!z2dTileLayer::isValidGridSize(countX, countY) || !z2dTileLayer::isValidTileSize(sizeX, sizeY) ||
          U64(countX) * countY > in.bytesLeft())
         return false;
      if (!layer.createLayer(countX, countY, sizeX, sizeY))
         return false;
      layer.setWrap(wrapX != 0, wrapY != 0);
      layer.setPanPosition(pan);
      layer.setAutoPan(autoPan);

      for (U32 x = 0; x < countX; ++x)
         for (U32 y = 0; y < countY; ++y)
            if (!readCell(layer, in, context, customData, S32(x), S32(y)))
               return false;
      return true;
   }

   static bool readCell(z2dTileLayer& layer, z2dStreamReader& in, const z2dStreamContext& context, bool customData, S32 x, S32 y)
   {
      U8 present = 0;
      if (!in.read(present).ok())
         return false;
      if (!present)
         return true;
      U32 kind = 0;
      if (!in.read(kind).ok())
         return false;
      char name[256];
      switch (kind)
      {
      case z2dTileMap::cRootTileNode::Static:
      {
         U32 frame = 0;
         if (!in.readString(name).read(frame).ok() || !layer.setStaticTile(x, y, name, frame))
            return false;
         break;
      }
      case z2dTileMap::cRootTileNode::Animated:
      {
         U8 unique = 0;
         if (!in.readString(name).read(unique).ok() || !layer.setAnimatedTile(x, y, name, unique != 0))
            return false;
         break;
      }
      case z2dTileMap::cRootTileNode::Active:
      {
         char datablock[256];
         if (!in.readString(name).readString(datablock).ok())
            return false;
         WatchedObjectPtr<z2dTileLayer> self(&layer);
         const S32 id = layer.setActiveTile(x, y, name, datablock);
         z2dActiveTile* object = nullptr;
         if (!id || !self || !Sim::findObject(SimObjectId(id), object) || !object)
            return false;
         z2dLoadedObjects& loaded = *context.loaded;
         if (!object->loadStream(in.stream(), context.graph, loaded, context.isCopy) || !self)
            return false;
         break;
      }
      default:
         // Any other kind has no definition data to read: what follows would be read as the
         // wrong fields.
         return false;
      }

      cTileObject* tile = nullptr;
      if (!layer.getTileObject(x, y, tile) || !tile)
         return false;
      z2dLoadedObjects& loaded = *context.loaded;
      if (!tile->physics.loadStream(in.stream(), context.graph, loaded, context.isCopy))
         return false;
      char custom[256] = "";
      char script[256] = "";
      U8 scriptActioned = 0, receiveCollision = 0, flipX = 0, flipY = 0;
      if (customData)
         in.readString(custom);
      in.readString(script).read(scriptActioned).read(receiveCollision).read(flipX).read(flipY);
      if (!in.ok())
         return false;
      tile->customData.assign(custom);
      tile->script = StringTable->insert(script, true);
      tile->scriptActioned = scriptActioned != 0;
      tile->receiveCollision = receiveCollision != 0;
      tile->flipX = flipX != 0;
      tile->flipY = flipY != 0;
      return true;
   }

   static bool readVersion2(z2dTileLayer& layer, z2dStreamReader& in, const z2dStreamContext& context)
   {
      return readBody(layer, in, context, false);
   }

   static bool readVersion3(z2dTileLayer& layer, z2dStreamReader& in, const z2dStreamContext& context)
   {
      return readBody(layer, in, context, true);
   }

   static bool writeVersion3(z2dTileLayer& layer, z2dStreamWriter& out, U32 key, U32 serial)
   {
      out.write(layer.mTileCountX).write(layer.mTileCountY).write(layer.mTileSizeX).write(layer.mTileSizeY);
      out.write(U8(layer.mWrapX)).write(U8(layer.mWrapY)).write(layer.mPanPosition).write(layer.mAutoPan);
      if (!out.ok())
         return false;
      for (U32 x = 0; x < layer.mTileCountX && out.ok(); ++x)
         for (U32 y = 0; y < layer.mTileCountY && out.ok(); ++y)
            writeCell(layer.mTiles ? layer.cellAt(x, y) : nullptr, out, key, serial);
      return out.ok();
   }

   static void writeCell(cTileObject* tile, z2dStreamWriter& out, U32 key, U32 serial)
   {
      out.write(U8(tile != nullptr));
      if (!tile)
         return;
      z2dTileMap::cRootTileNode* definition = tile->definition;
      out.write(U32(definition->kind));
      switch (definition->kind)
      {
      case z2dTileMap::cRootTileNode::Static:
      {
         auto* node = static_cast<z2dTileMap::cStaticTileNode*>(definition);
         // A map that is gone is written as an empty name; loading then fails at this cell.
         z2dImageMapDatablock* imageMap = node->imageMap.get();
         const char* name = imageMap && isValidDatablock(imageMap) ? (imageMap->getName() ? imageMap->getName() : imageMap->getIdString()) : "";
         out.writeString(name).write(node->frame);
         break;
      }
      case z2dTileMap::cRootTileNode::Animated:
         out.writeString(z2dTileLayer::animationNameOf(definition)).write(U8(definition->refCount < 2));
         break;
      case z2dTileMap::cRootTileNode::Active:
      {
         z2dActiveTile* object = static_cast<z2dTileMap::cActiveTileNode*>(definition)->getObject();
         // A deleted object leaves nothing that could be read back: the save fails rather than
         // write a file that cannot load.
         if (!object)
         {
            out.require(false);
            return;
         }
         z2dActiveTileDatablock* datablock = object->getDatablock();
         out.writeString(object->getClassName()).writeString(datablock && datablock->getName() ? datablock->getName() : "");
         out.require(object->saveStream(out.stream(), key, serial));
         break;
      }
      }
      out.require(tile->physics.saveStream(out.stream(), key, serial));
      out.writeString(tile->customData).writeString(tile->script);
      out.write(U8(tile->scriptActioned)).write(U8(tile->receiveCollision)).write(U8(tile->flipX)).write(U8(tile->flipY));
   }
};

namespace
{
   const z2dStreamClass kTileLayerStream{"z2dTileLayer", z2dTileLayer::StreamHeaderId};
   const z2dStreamVersion<z2dTileLayer> kTileLayerVersions[] = {
      {2, true, z2dTileLayerStreamAccess::readVersion2, nullptr},
      {3, false, z2dTileLayerStreamAccess::readVersion3, z2dTileLayerStreamAccess::writeVersion3},
   };
}

bool z2dTileLayer::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   WatchedObjectPtr<z2dTileLayer> self(this);
   if (!Parent::loadStream(stream, graph, loaded, isCopy) || !self)
      return false;
   return z2dLoadVersionedStream(*this, kTileLayerStream, kTileLayerVersions, stream, {graph, &loaded, isCopy});
}

bool z2dTileLayer::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mLayerStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kTileLayerStream, kTileLayerVersions, stream, key, serial);
}
