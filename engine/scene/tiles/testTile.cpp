/*
 * Draws each tile as an untextured quad whose random colour is scaled by a brightness that climbs
 * and drops back. initialiseTile picks the colour and offset, updateTile advances the phase, and
 * renderTile adds phase and offset, so tiles ticked together still pulse apart.
 */
#include "scene/tiles/testTile.h"

#include "console/console.h"
#include "math/mRandom.h"
#include "dgl/dglScene.h"

#include <cmath>

IMPLEMENT_CO_DATABLOCK_V1(z2dTestTileDatablock);
IMPLEMENT_CONOBJECT(z2dTestTile);

bool z2dTestTile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   z2dActiveTileDatablock* datablock = getDatablock();
   if (datablock)
   {
      // The parent accepts any valid active tile datablock; the cast also demands this kind's own
      // class, and when it fails there is no name to report.
      z2dTestTileDatablock* own = dynamic_cast<z2dTestTileDatablock*>(datablock);
      if (!own || !isValidDatablock(own))
      {
         const char* name = own && own->getName() ? own->getName() : "UNKNOWN!";
         Con::warn("z2dTestTile::onAdd() - z2dTestTile Datablock is invalid! (%s)", name);
         return false;
      }
   }
   return true;
}

void z2dTestTile::initialiseTile()
{
   mPhase = 0.0f;
   mPhaseOffset = gRandomGenerator.nextFloat();
   mColour.blue = gRandomGenerator.nextFloat();
   mColour.green = gRandomGenerator.nextFloat();
   mColour.red = gRandomGenerator.nextFloat();
   mColour.alpha = 1.0f;
}

void z2dTestTile::updateTile(F32, F32 elapsed, z2dDebugStats&)
{
   const F32 phase = std::fmod(mPhase + elapsed, 1.0f);
   // An elapsed time that is no number must not stop the pulse for good.
   mPhase = std::isfinite(phase) ? phase : 0.0f;
}

void z2dTestTile::renderTile(const RectF&, const RectF&, const Point2F quad[4])
{
   // The wrapped sum restarts from dark: offset 0.75 plus phase 0.5 gives 0.25.
   const F32 brightness = std::fmod(mPhaseOffset + mPhase, 1.0f);
   dglSceneNoTexture();
   dglSceneColor(brightness * mColour.red, brightness * mColour.green, brightness * mColour.blue, 1.0f);
   dglSceneBegin(DglSceneMode::Quads);
   for (U32 i = 0; i < 4; ++i)
      dglSceneVertex(quad[i].x, quad[i].y);
   dglSceneEnd();
   // Back to white, so this tile's colour does not tint later drawing.
   dglSceneColor(1.0f, 1.0f, 1.0f, 1.0f);
}
