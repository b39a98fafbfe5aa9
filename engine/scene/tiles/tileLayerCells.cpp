// Single cells of a tile layer: placing static and active tiles, clearing cells, and each cell's
// own data (flips, collision switch, polygon and scale, script, custom data). Placing a tile over
// another keeps the cell's own data, so an editor can swap a cell's picture without losing its
// collision shape or script.

#include "scene/tiles/activeTile.h"
#include "scene/imagemaps/animationController.h"
#include "scene/imagemaps/animationDatablock.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/tiles/tileLayer.h"
#include "console/console.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstring>

namespace
{
   /// Interned case-sensitively: scripts and custom data keep their case.
   InternedString intern(const char* text)
   {
      // Null text becomes the empty string, so a script stored through here can be dereferenced
      // without a null test, as getTileScriptActioned does.
      return StringTable->insert(text ? text : "", true);
   }
}

// The return value and the tile answer two different questions. False means there is no grid or
// the cell lies outside it; true with a null tile means a real cell that is empty. Callers that
// need a tile must test both.
bool z2dTileLayer::getTileObject(S32 x, S32 y, cTileObject*& tile) const
{
   tile = nullptr;
   // Compared unsigned, so negative coordinates are outside too.
   if (!mTiles || U32(x) >= mTileCountX || U32(y) >= mTileCountY)
      return false;
   tile = cellAt(U32(x), U32(y));
   return true;
}

// The caller must have checked the position and already raised the definition's refCount, because
// neither is done here. The new tile starts as an immovable body of one tile's size with a
// four-edged collision polygon; restoreCellData then puts the cell's former data on top of that.
cTileObject* z2dTileLayer::createTileObject(U32 x, U32 y, z2dTileMap::cRootTileNode* definition)
{
   // The placing methods have emptied the cell already, but the set-up of an active tile runs game
   // code that may have filled it again. Overwriting the pointer without this call would lose that
   // tile.
   clearTile(S32(x), S32(y));
   cTileObject* tile = new cTileObject;
   tile->definition = definition;
   char name[32];
   // Cell 3, 7 gives the name "3 7". Two S32 values take at most 11 characters each, so 24 bytes
   // hold the longest name with its space and terminator.
   std::snprintf(name, sizeof(name), "%d %d", S32(x), S32(y));
   tile->physics.initialise(this, name);
   tile->physics.setAutoMassInertia(false);
   tile->physics.setImmovable(true);
   tile->physics.setSize(Point2F(mTileSizeX, mTileSizeY));
   tile->physics.setCollisionPolyPrimitive(4);
   tile->physics.setCollisionDetection(z2dPhysics::POLYGON);
   cellAt(x, y) = tile;
   return tile;
}

// A position outside the grid or an empty cell is quietly ignored, so callers need not check
// first.
void z2dTileLayer::clearTile(S32 x, S32 y)
{
   cTileObject* tile = nullptr;
   if (!getTileObject(x, y, tile) || !tile)
      return;
   // The cell is emptied before the tile is released, so a lookup of this cell during the release
   // finds nothing instead of a tile on its way out.
   cellAt(U32(x), U32(y)) = nullptr;
   releaseTile(tile);
}

// The data has to be copied out before clearTile, which gives up the tile holding it. For an empty
// cell kept stays as the caller passed it in. The position must be checked beforehand, since
// cellAt is used directly.
void z2dTileLayer::keepAndClear(U32 x, U32 y, KeptCellData& kept)
{
   if (cTileObject* tile = cellAt(x, y))
   {
      kept.flipX = tile->flipX;
      kept.flipY = tile->flipY;
      kept.receiveCollision = tile->receiveCollision;
      kept.script = tile->script;
      kept.customData = tile->customData;
      // The polygon is carried over only from a tile that receives collisions. One whose switch is
      // off gives up its polygon when its cell is replaced.
      if (tile->receiveCollision)
      {
         const Vector<Point2F>& basis = tile->physics.getCollisionPolyBasis();
         kept.polygon.assign(basis.begin(), basis.end());
      }
   }
   clearTile(S32(x), S32(y));
}

// This works through the public setters, so it must follow createTileObject: on a cell still empty
// each setter would warn and change nothing. Going through setTileScript also clears
// scriptActioned, so a carried-over script counts as not yet actioned on the new tile.
void z2dTileLayer::restoreCellData(S32 x, S32 y, const KeptCellData& kept)
{
   setTileFlip(x, y, kept.flipX, kept.flipY);
   setTileCollisionActive(x, y, kept.receiveCollision);
   setTileScript(x, y, kept.script);
   setTileCustomData(x, y, kept.customData.c_str());
   // Whatever made the old polygon, primitive or custom, it comes back as a custom one; with the
   // switch off the new tile keeps the unit quad.
   if (kept.receiveCollision && !kept.polygon.empty())
      setTileCollisionPolyCustom(x, y, U32(kept.polygon.size()), kept.polygon.data());
}

// A bad position is refused before anything changes. After that the old tile is cleared first, so
// an invalid image map or frame returns false with the cell empty. On success the cell refers to a
// definition that every tile with the same image map and frame can share.
bool z2dTileLayer::setStaticTile(S32 x, S32 y, const char* imageMapName, U32 frame)
{
   cTileObject* tile = nullptr;
   z2dTileMap* map = mTileMap;
   // Definitions live in the map: a layer without one has no place to take them from.
   if (!getTileObject(x, y, tile) || !map)
   {
      Con::warn("z2dTileLayer::setStaticTile() - Invalid Tile Position! (%d, %d)", x, y);
      return false;
   }
   KeptCellData kept;
   keepAndClear(U32(x), U32(y), kept);

   z2dImageMapDatablock* imageMap = nullptr;
   if (!imageMapName || !*imageMapName || !Sim::findObject(imageMapName, imageMap) || !isValidDatablock(imageMap))
   {
      Con::warn("z2dTileLayer::setStaticTile() - z2dImageMapDatablock Datablock is invalid! (%s)",
                imageMapName ? imageMapName : "");
      return false;
   }
   // Frames count from 0, so a map of 4 frames accepts 0 to 3. A negative number converted to U32
   // becomes huge and is refused here as well.
   if (frame >= imageMap->getFrameCount())
   {
      Con::warn("z2dTileLayer::setStaticTile() - Invalid Frame selected for z2dImageMapDatablock Datablock! (%s, %d)",
                imageMapName, S32(frame));
      return false;
   }
   // The search comes after the old tile was cleared, so releasing that tile's reference cannot
   // affect the node found here, even when the same picture is placed again.
   z2dTileMap::cStaticTileNode* node = map->findStaticTileNode(imageMap, frame);
   if (!node)
   {
      node = map->createStaticTileNode();
      node->imageMap = imageMap;
      node->frame = frame;
   }
   // Each tile holds one reference to its definition. It is taken here because createTileObject
   // only stores the pointer.
   ++node->refCount;
   createTileObject(U32(x), U32(y), node);
   restoreCellData(x, y, kept);
   return true;
}

// Works in the same order as setStaticTile, so a failure after the position check leaves the cell
// empty. Tiles that share a node also share its one controller and therefore play in step;
// forceUnique gives this tile a node and controller of its own.
bool z2dTileLayer::setAnimatedTile(S32 x, S32 y, const char* animationName, bool forceUnique)
{
   cTileObject* tile = nullptr;
   z2dTileMap* map = mTileMap;
   if (!getTileObject(x, y, tile) || !map)
   {
      Con::warn("z2dTileLayer::setAnimatedTile() - Invalid Tile Position! (%d, %d)", x, y);
      return false;
   }
   KeptCellData kept;
   keepAndClear(U32(x), U32(y), kept);

   z2dAnimationDatablock* animation = nullptr;
   if (!animationName || !*animationName || !Sim::findObject(animationName, animation) || !isValidDatablock(animation))
   {
      Con::warn("z2dTileLayer::setAnimatedTile() - Invalid z2dAnimationDatablock datablock (%s)", animationName ? animationName : "");
      return false;
   }
   z2dTileMap::cAnimationTileNode* node = forceUnique ? nullptr : map->findAnimationTileNode(animation);
   if (!node)
      node = map->createAnimationTileNode(animationName);
   // Creating the node can fail even though the datablock passed its checks. No reference has been
   // counted yet, so there is nothing to give back.
   if (!node)
   {
      Con::warn("z2dTileLayer::setAnimatedTile() - Invalid z2dAnimationDatablock datablock (%s)", animationName);
      return false;
   }
   ++node->refCount;
   createTileObject(U32(x), U32(y), node);
   restoreCellData(x, y, kept);
   return true;
}

// Returns the id of the new object, or 0 on failure. Unlike pictures and animations, active tiles
// are not looked up for sharing: each call creates a node with its own object.
S32 z2dTileLayer::setActiveTile(S32 x, S32 y, const char* className, const char* datablockName)
{
   cTileObject* tile = nullptr;
   z2dTileMap* map = mTileMap;
   if (!getTileObject(x, y, tile) || !map)
   {
      Con::warn("z2dTileLayer::setActiveTile() - Invalid Tile Position! (%d, %d)", x, y);
      return 0;
   }
   KeptCellData kept;
   keepAndClear(U32(x), U32(y), kept);

   // Both watches must exist before createActiveTileNode, because they are what tells afterwards
   // whether the layer and the map survived it. The position is also looked up again then, since
   // the grid may have been replaced by one of another size.
   WatchedObjectPtr<z2dTileLayer> self(this);
   WatchedObjectPtr<z2dTileMap> watchedMap(map);
   z2dTileMap::cActiveTileNode* node = map->createActiveTileNode(className, datablockName);
   if (!node)
   {
      Con::warn("z2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!");
      return 0;
   }
   z2dActiveTile* object = node->getObject();
   // The object's own set-up runs game code: it may have taken the layer, the map or itself away.
   if (!self || !watchedMap || mTileMap != map || !object || !getTileObject(x, y, tile))
   {
      if (watchedMap)
      {
         // The node was not yet given to a tile, so one reference is counted for releaseTileNode
         // to drop. If the map is gone, the node is not touched at all.
         ++node->refCount;
         watchedMap->releaseTileNode(node);
      }
      return 0;
   }
   const S32 id = S32(object->getId());
   ++node->refCount;
   createTileObject(U32(x), U32(y), node);
   restoreCellData(x, y, kept);
   return id;
}

// ---- cell data -------------------------------------------------------------------------------------

namespace
{
   /// The tile of a cell a setter may change, or null after the method's warning.
   cTileObject* editableTile(const z2dTileLayer& layer, S32 x, S32 y, const char* method)
   {
      cTileObject* tile = nullptr;
      // Setters warn about both cases, with separate messages for a cell outside the grid and one
      // that is merely empty. The getters below answer the same cases silently.
      if (!layer.getTileObject(x, y, tile))
      {
         Con::warn("z2dTileLayer::%s() - Invalid Tile Position! (%d, %d)", method, x, y);
         return nullptr;
      }
      if (!tile)
         Con::warn("z2dTileLayer::%s() - Empty Tile Position! (%d, %d)", method, x, y);
      return tile;
   }
}

bool z2dTileLayer::setTileScript(S32 x, S32 y, const char* script)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileScript");
   if (!tile)
      return false;
   tile->script = intern(script);
   // Cleared even when the same text is set again, so setting a script always makes it count as
   // not yet actioned.
   tile->scriptActioned = false;
   return true;
}

bool z2dTileLayer::setTileCustomData(S32 x, S32 y, const char* text)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileCustomData");
   if (!tile)
      return false;
   tile->customData.assign(text);
   return true;
}

// Only the switch changes. The polygon stays with the body, so turning collisions off and on again
// brings back the same shape.
bool z2dTileLayer::setTileCollisionActive(S32 x, S32 y, bool on)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileCollisionActive");
   if (!tile)
      return false;
   tile->receiveCollision = on;
   return true;
}

bool z2dTileLayer::setTileCollisionPolyPrimitive(S32 x, S32 y, U32 edgeCount)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileCollisionPolyPrimitive");
   if (!tile)
      return false;
   if (edgeCount == 0)
   {
      Con::warn("z2dTileLayer::setTileCollisionPolyPrimitive() - Invalid Polygon Edge Count '%d' (>1).", S32(edgeCount));
      return false;
   }
   // The count is unsigned, so a negative number passed by a caller arrives as a very large one
   // and is refused here.
   if (edgeCount > U32(z2dPhysics::MaxPolygonVertices))
   {
      Con::warn("z2dTileLayer::setTileCollisionPolyPrimitive() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
                S32(edgeCount), S32(z2dPhysics::MaxPolygonVertices));
      return false;
   }
   tile->physics.setCollisionPolyPrimitive(edgeCount);
   return true;
}

// Points are in the tile's own space, where -1 to +1 spans the tile and 0, 0 is its centre.
// Everything is checked before the body is touched, so a refused polygon leaves the old one in
// place. The collision switch is not changed.
bool z2dTileLayer::setTileCollisionPolyCustom(S32 x, S32 y, U32 count, const Point2F* points)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileCollisionPolyCustom");
   if (!tile)
      return false;
   // The script reader checks the count too; streams come here directly.
   if (count == 0 || !points)
   {
      Con::warn("z2dTileLayer::setTileCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", S32(count));
      return false;
   }
   if (count > U32(z2dPhysics::MaxPolygonVertices))
   {
      Con::warn("z2dTileLayer::setTileCollisionPolyCustom() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
                S32(count), S32(z2dPhysics::MaxPolygonVertices));
      return false;
   }
   for (U32 i = 0; i < count; ++i)
   {
      const Point2F& p = points[i];
      // Written as a negated range test so that a coordinate that is not a number is refused too:
      // every comparison with it is false.
      if (!(p.x >= -1.0f && p.x <= 1.0f && p.y >= -1.0f && p.y <= 1.0f))
      {
         Con::warn("z2dTileLayer::setTileCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(%f,%f)'",
                   p.x, p.y);
         return false;
      }
   }
   tile->physics.setCollisionPolyCustom(count, points);
   return true;
}

bool z2dTileLayer::setTileCollisionScale(S32 x, S32 y, const Point2F& scale)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileCollisionScale");
   if (!tile)
      return false;
   // The negated form also catches values that are not numbers. The test after it takes care of
   // infinity, so accepted scales are above 0 and at most 1.
   if (!(scale.x > 0.0f && scale.y > 0.0f))
   {
      Con::warn("z2dTileLayer::setTileCollisionScale() - Collision Scales must be greater than zero! '%f,%f'.", scale.x,
                scale.y);
      return false;
   }
   if (scale.x > 1.0f || scale.y > 1.0f)
   {
      Con::warn("z2dTileLayer::setTileCollisionScale() - Collision Scales cannot be greater than one! '%f,%f'.", scale.x,
                scale.y);
      return false;
   }
   tile->physics.setCollisionPolyScale(scale);
   return true;
}

// Only the two flags are stored; the collision polygon is not mirrored here.
bool z2dTileLayer::setTileFlip(S32 x, S32 y, bool flipX, bool flipY)
{
   cTileObject* tile = editableTile(*this, x, y, "setTileFlip");
   if (!tile)
      return false;
   tile->flipX = flipX;
   tile->flipY = flipY;
   return true;
}

const char* z2dTileLayer::getTileScript(S32 x, S32 y) const
{
   cTileObject* tile = nullptr;
   // getTileObject must run first, as it fills in the tile that the second test reads. The &&
   // binds before the ?:, so both tests decide between the script and the empty string.
   return getTileObject(x, y, tile) && tile ? tile->script : "";
}

bool z2dTileLayer::getTileScriptActioned(S32 x, S32 y) const
{
   cTileObject* tile = nullptr;
   // A tile with an empty script answers false whatever its flag says.
   return getTileObject(x, y, tile) && tile && *tile->script && tile->scriptActioned;
}

const char* z2dTileLayer::getTileCustomData(S32 x, S32 y) const
{
   cTileObject* tile = nullptr;
   return getTileObject(x, y, tile) && tile ? tile->customData : "";
}

// On false flipX and flipY keep the caller's values.
bool z2dTileLayer::getTileFlip(S32 x, S32 y, bool& flipX, bool& flipY) const
{
   cTileObject* tile = nullptr;
   if (!getTileObject(x, y, tile) || !tile)
      return false;
   flipX = tile->flipX;
   flipY = tile->flipY;
   return true;
}

void z2dTileLayer::resetLayer()
{
   resetCells(true);
}

void z2dTileLayer::resetLoadedLayer()
{
   resetCells(false);
}

// Walks the cells as one flat array. A definition shared by several tiles is reset once for each
// of them, which simply restarts the same animation again.
void z2dTileLayer::resetCells(bool activeTilesToo)
{
   if (!mTiles)
      return;
   // The layer may be deleted during the walk, so self is tested before any member is read on each
   // pass. The product is taken in size_t so that large grids do not overflow 32 bits.
   WatchedObjectPtr<z2dTileLayer> self(this);
   // The count is read again each time: an active tile's initialisation runs game code.
   for (size_t i = 0; self && mTiles && i < size_t(mTileCountX) * mTileCountY; ++i)
   {
      cTileObject* tile = mTiles[i];
      if (!tile)
         continue;
      // Cleared before the definition is reset, because the game code run there may remove this
      // tile; it is not read again afterwards.
      tile->scriptActioned = false;
      resetTileDefinition(tile->definition, activeTilesToo);
   }
}

// Static tiles have no state to restart and fall through both branches. A controller without a
// datablock, or a node whose object is gone, is skipped.
void z2dTileLayer::resetTileDefinition(z2dTileMap::cRootTileNode* definition, bool activeTilesToo)
{
   if (!definition)
      return;
   if (definition->kind == z2dTileMap::cRootTileNode::Animated)
   {
      // Played again from its first frame: the animation time starts over at 0.
      z2dAnimationController* controller = static_cast<z2dTileMap::cAnimationTileNode*>(definition)->controller;
      if (controller->getAnimationDatablock())
         controller->playAnimation(controller->getAnimationName(), false, 0, false);
   }
   else if (definition->kind == z2dTileMap::cRootTileNode::Active && activeTilesToo)
   {
      if (z2dActiveTile* object = static_cast<z2dTileMap::cActiveTileNode*>(definition)->getObject())
         object->initialiseTile();
   }
}

// Gives a kind and its details as words, such as "static bricks 3" for frame 3 of an image map
// named bricks. Outside the grid, or for an empty cell, the result is the empty string.
const char* z2dTileLayer::getTileType(S32 x, S32 y) const
{
   cTileObject* tile = nullptr;
   if (!getTileObject(x, y, tile) || !tile || !tile->definition)
      return "";
   const U32 size = 256;
   char* buffer = Con::allocReturnBuffer(size);
   // Ended at once, so a kind that matches no case still returns an empty string.
   buffer[0] = '\0';
   switch (tile->definition->kind)
   {
   case z2dTileMap::cRootTileNode::Static:
   {
      const auto* node = static_cast<const z2dTileMap::cStaticTileNode*>(tile->definition);
      z2dImageMapDatablock* imageMap = node->imageMap.get();
      if (!imageMap)
         return "";
      std::snprintf(buffer, size, "static %s %d", imageMap->getName() ? imageMap->getName() : imageMap->getIdString(),
                    S32(node->frame));
      break;
   }
   case z2dTileMap::cRootTileNode::Animated:
      std::snprintf(buffer, size, "animated %s", animationNameOf(tile->definition));
      break;
   case z2dTileMap::cRootTileNode::Active:
   {
      z2dActiveTile* object = static_cast<const z2dTileMap::cActiveTileNode*>(tile->definition)->getObject();
      std::snprintf(buffer, size, "active %s", object ? object->getClassName() : "");
      break;
   }
   }
   return buffer;
}

// The text is the switch, the two scales, the point count and then the points. A receiving tile of
// full scale with four points starts "1 1.000000 1.000000 4 " and continues with eight numbers.
const char* z2dTileLayer::getTileCollision(S32 x, S32 y) const
{
   cTileObject* tile = nullptr;
   if (!getTileObject(x, y, tile) || !tile)
      return "";
   const U32 size = 4096;
   char* buffer = Con::allocReturnBuffer(size);
   const Vector<Point2F>& polygon = tile->physics.getCollisionPolyBasis();
   const Point2F& scale = tile->physics.getCollisionPolyScale();
   int used = std::snprintf(buffer, size, "%d %f %f %d ", S32(tile->receiveCollision), scale.x, scale.y, S32(polygon.size()));
   for (U32 i = 0; i < polygon.size(); ++i)
   {
      // Each point is formatted apart so its length is known before it is added, and no half point
      // is ever written. The longest float takes 47 characters in this format, so two with their
      // spaces need 96 of the 128 bytes.
      char point[128];
      const int length = std::snprintf(point, sizeof(point), "%f %f ", polygon[i].x, polygon[i].y);
      if (used + length >= int(size - 1))
      {
         Con::warn("z2dTileLayer::getTileCollision() - Too many collision-points to return to scripts!");
         break;
      }
      // The extra byte copies the terminator, so the buffer is a complete string after every
      // point.
      std::memcpy(buffer + used, point, size_t(length) + 1);
      used += length;
   }
   return buffer;
}

// Accepts null and definitions of other kinds, and turns a missing name into the empty string, so
// the result can go straight into a format.
const char* z2dTileLayer::animationNameOf(const z2dTileMap::cRootTileNode* definition)
{
   if (!definition || definition->kind != z2dTileMap::cRootTileNode::Animated)
      return "";
   const char* name = static_cast<const z2dTileMap::cAnimationTileNode*>(definition)->controller->getAnimationName();
   return name ? name : "";
}
