/*
 * Registers the base tile and its datablock class with the console, and lets a tile be added only
 * when its datablock, if set, is valid.
 */
#include "scene/tiles/activeTile.h"

#include "console/console.h"

IMPLEMENT_CO_DATABLOCK_V1(z2dActiveTileDatablock);
IMPLEMENT_CONOBJECT(z2dActiveTile);

bool z2dActiveTile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   z2dActiveTileDatablock* datablock = mDatablock;
   if (datablock && !isValidDatablock(datablock))
   {
      Con::warn("z2dActiveTile::onAdd() - z2dActiveTile Datablock is invalid! (%s)",
                datablock->getName() ? datablock->getName() : "");
      return false;
   }
   return true;
}
