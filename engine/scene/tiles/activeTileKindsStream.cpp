// The "2DAT" levels of the engine's own active tile kinds, each after the base level: the turret's
// is empty (its picture and target belong to the running game), the test tile's holds its phase
// (its offset and colour are drawn afresh when it is made).

#include "scene/tiles/gunTurret.h"
#include "scene/tiles/testTile.h"

#include <cmath>

namespace
{
   const z2dStreamClass kTurretStream{"z2dGunTurret", z2dActiveTile::StreamHeaderId};
   const z2dStreamClass kTestTileStream{"z2dTestTile", z2dActiveTile::StreamHeaderId};

   bool readTurret(z2dGunTurret&, z2dStreamReader&, const z2dStreamContext&) { return true; }
   bool writeTurret(z2dGunTurret&, z2dStreamWriter&, U32, U32) { return true; }
   const z2dStreamVersion<z2dGunTurret> kTurretVersions[] = {{1, false, readTurret, writeTurret}};

   bool readTestTile(z2dTestTile& tile, z2dStreamReader& in, const z2dStreamContext&)
   {
      F32 phase = 0.0f;
      if (!in.read(phase).ok())
         return false;
      // A phase from outside is folded into the pulse rather than trusted.
      tile.setPhase(std::isfinite(phase) ? phase - std::floor(phase) : 0.0f);
      return true;
   }
   bool writeTestTile(z2dTestTile& tile, z2dStreamWriter& out, U32, U32) { return out.write(tile.getPhase()).ok(); }
   const z2dStreamVersion<z2dTestTile> kTestTileVersions[] = {{1, false, readTestTile, writeTestTile}};
}

bool z2dGunTurret::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kTurretStream, kTurretVersions, stream, {graph, &loaded, isCopy});
}

bool z2dGunTurret::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!Parent::saveStream(stream, key, serial))
      return false;
   if (!mTurretStreamKey.claim(key))
      return true;
   return z2dSaveVersionedStream(*this, kTurretStream, kTurretVersions, stream, key, serial);
}

bool z2dTestTile::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kTestTileStream, kTestTileVersions, stream, {graph, &loaded, isCopy});
}

bool z2dTestTile::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!Parent::saveStream(stream, key, serial))
      return false;
   if (!mTestTileStreamKey.claim(key))
      return true;
   return z2dSaveVersionedStream(*this, kTestTileStream, kTestTileVersions, stream, key, serial);
}
