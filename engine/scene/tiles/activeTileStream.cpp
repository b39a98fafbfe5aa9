// The base active tile's "2DAT" stream: a header and no body. Derived kinds put their own "2DAT"
// level after it.

#include "scene/tiles/activeTile.h"

namespace
{
   const z2dStreamClass kActiveTileStream{"z2dActiveTile", z2dActiveTile::StreamHeaderId};

   bool readVersion1(z2dActiveTile&, z2dStreamReader&, const z2dStreamContext&)
   {
      return true;
   }

   bool writeVersion1(z2dActiveTile&, z2dStreamWriter&, U32, U32)
   {
      return true;
   }

   const z2dStreamVersion<z2dActiveTile> kActiveTileVersions[] = {{1, false, readVersion1, writeVersion1}};
}

bool z2dActiveTile::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   return z2dLoadVersionedStream(*this, kActiveTileStream, kActiveTileVersions, stream, {graph, &loaded, isCopy});
}

bool z2dActiveTile::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mStreamKey.claim(key))
      return true;
   return z2dSaveVersionedStream(*this, kActiveTileStream, kActiveTileVersions, stream, key, serial);
}
