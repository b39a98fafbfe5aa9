#pragma once
// cTileObject: what one non-empty cell of a tile layer holds. It points to a shared definition of
// its tile map (counted in the definition's refCount) and carries the cell's own data: the two
// flips, a collision body with its on/off switch, a script handed to "onTileScript" and a custom
// data text. The layer owns it.

#include "scene/physics/physics.h"
#include "scene/tiles/tileMap.h"
#include "core/ownedText.h"
#include "core/stringTable.h"

struct cTileObject
{
   /// The scene graph's tick serial at which the collision body was last moved to the tile.
   U32 placementStamp = 0;
   z2dTileMap::cRootTileNode* definition = nullptr;
   z2dPhysics physics;
   bool receiveCollision = false;
   bool flipX = false;
   bool flipY = false;
   /// "onTileScript" has been raised for this tile since it was placed or reset.
   bool scriptActioned = false;
   /// Interned case-sensitively.
   InternedString script = "";
   /// The cell's own copy: games change per-cell state every tick, and interning each value
   /// would keep every one of them until exit.
   OwnedText customData;
};
