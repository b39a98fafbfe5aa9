// A tile map's "2DTM" stream (version 2): the scene object's stream, the layer count and every
// layer's whole stream. Each layer read joins the map before its own stream is read, so its
// cells can take the map's definitions.

#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "sim/simManager.h"

namespace
{
   /// The least a layer's stream takes: the serial number and the "2DSO" and "2DTL" headers.
   constexpr U32 kSmallestLayerBytes = 4 + 8 + 8;
}

struct z2dTileMapStreamAccess
{
   static bool readVersion2(z2dTileMap& map, z2dStreamReader& in, const z2dStreamContext& context)
   {
      S32 count = 0;
      if (!in.read(count).ok())
         return false;
      if (count <= 0)
         return true;
      // A damaged count must not make layers the stream cannot hold.
      if (U64(count) * kSmallestLayerBytes > in.bytesLeft())
         return false;
      WatchedObjectPtr<z2dTileMap> self(&map);
      z2dSceneGraph* graph = map.getSceneGraph() ? map.getSceneGraph() : context.graph;
      for (S32 i = 0; i < count; ++i)
      {
         z2dTileLayer* layer = new z2dTileLayer;
         layer->setTileMap(&map);
         layer->setIsChild(true);
         // The layer's "onAdd" may delete it or the map.
         if (!Sim::registerOrDelete(layer) || !self)
            return false;
         WatchedObjectPtr<z2dTileLayer> watched(layer);
         if (graph)
            graph->addToScene(layer);
         if (!self || !watched)
            return false;
         map.watchForDeletion(layer);
         map.mLayers.push_back(layer);
         if (!layer->loadStream(in.stream(), context.graph, *context.loaded, context.isCopy))
            return false;
         if (!self)
            return false;
      }
      return true;
   }

   static bool writeVersion2(z2dTileMap& map, z2dStreamWriter& out, U32 key, U32 serial)
   {
      out.write(S32(map.mLayers.size()));
      for (z2dTileLayer* layer : map.mLayers)
         if (out.ok())
            out.require(layer->saveStream(out.stream(), key, serial));
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kTileMapStream{"z2dTileMap", z2dTileMap::StreamHeaderId};
   const z2dStreamVersion<z2dTileMap> kTileMapVersions[] = {
      {2, false, z2dTileMapStreamAccess::readVersion2, z2dTileMapStreamAccess::writeVersion2},
   };
}

bool z2dTileMap::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   WatchedObjectPtr<z2dTileMap> self(this);
   if (!Parent::loadStream(stream, graph, loaded, isCopy) || !self)
      return false;
   return z2dLoadVersionedStream(*this, kTileMapStream, kTileMapVersions, stream, {graph, &loaded, isCopy});
}

bool z2dTileMap::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mMapStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kTileMapStream, kTileMapVersions, stream, key, serial);
}
