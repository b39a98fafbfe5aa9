/*
 * Owns a tile layer's grid array and the tiles in it, and moves the pan along with the simulation.
 * createLayer and resizeLayer allocate a new array before they touch the old one, so a refused
 * request leaves the grid as it was. Tiles leave through releaseTile, which gives the definition
 * back to the tile map and then deletes the tile, so they have to go while the map is still set.
 * Each integration step records an earlier and a later pan, and interpolateObject blends them into
 * the drawn one.
 */
#include "scene/tiles/tileLayer.h"

#include "scene/object/sceneObjectScriptArguments.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "math/mMathFn.h"

#include <cmath>
#include <cstdlib>

IMPLEMENT_CONOBJECT(z2dTileLayer);

void z2dTileLayer::registerPersistentFields()
{
   // Before the scene object's fields: a layer read from a file gets its grid before the rest.
   addProtectedField("LayerFile", TypeFilename, Offset(mLayerFile, z2dTileLayer), &setLayerFileField,
                     &defaultProtectedGetFunction, 1, nullptr, "");
   Parent::registerPersistentFields();
}

z2dTileLayer::~z2dTileLayer()
{
   // Tiles go first: releaseTile hands their definitions back through mTileMap, which the next
   // call clears.
   destroyTiles();
   setTileMap(nullptr);
}

bool z2dTileLayer::onAdd()
{
   if (!Parent::onAdd())
      return false;
   resetPanInterpolation();
   return true;
}

void z2dTileLayer::onRemove()
{
   // Only the cells are emptied here; the array itself stays until destroyTiles.
   clearLayer();
   Parent::onRemove();
}

void z2dTileLayer::setTileMap(z2dTileMap* map)
{
   z2dTileMap* old = mTileMap;
   if (old == map)
      return;
   if (old)
      old->removeClientLayer(this);
   mTileMap = map;
   if (map)
      map->addClientLayer(this);
}

// ---- grid ------------------------------------------------------------------------------------------

bool z2dTileLayer::isValidGridSize(S64 countX, S64 countY)
{
   // Bounding each axis first keeps the product below 2^60, so the 64-bit multiplication cannot
   // overflow. 32768 x 32767 passes, while 32768 x 32768 is exactly 2^30 and is refused.
   if (countX < 1 || countY < 1 || countX >= S64(MaxCellCount) || countY >= S64(MaxCellCount))
      return false;
   return U64(countX) * U64(countY) < MaxCellCount;
}

bool z2dTileLayer::isValidTileSize(F32 sizeX, F32 sizeY)
{
   // Infinity would pass the comparison with zero, hence the separate finite test.
   return std::isfinite(sizeX) && std::isfinite(sizeY) && sizeX > 0.0f && sizeY > 0.0f;
}

bool z2dTileLayer::createLayer(S64 countX, S64 countY, F32 sizeX, F32 sizeY)
{
   if (!isValidGridSize(countX, countY))
   {
      Con::warn("z2dTileLayer::createLayer() - Invalid Tile Count [%lld/%lld]; each axis needs at least one tile and the "
                "layer fewer than %llu tiles!",
                (long long)countX, (long long)countY, (unsigned long long)MaxCellCount);
      return false;
   }
   if (!isValidTileSize(sizeX, sizeY))
   {
      Con::warn("z2dTileLayer::createLayer() - Invalid Tile Size [%f/%f]", sizeX, sizeY);
      return false;
   }
   // Zeroed by the system's pages, untouched until used: a large grid costs address space only.
   cTileObject** tiles = static_cast<cTileObject**>(std::calloc(size_t(countX) * size_t(countY), sizeof(cTileObject*)));
   if (!tiles)
   {
      Con::warn("z2dTileLayer::createLayer() - Cannot allocate %lld x %lld tiles!", (long long)countX, (long long)countY);
      return false;
   }
   // Has to run before the counts change, because clearLayer walks the old array with the old
   // counts.
   destroyTiles();
   mTiles = tiles;
   mTileCountX = U32(countX);
   mTileCountY = U32(countY);
   mTileSizeX = sizeX;
   mTileSizeY = sizeY;
   return true;
}

bool z2dTileLayer::resizeLayer(S64 countX, S64 countY)
{
   if (countX < 1 || countY < 1)
   {
      Con::warn("z2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!");
      return false;
   }
   // Without a grid this succeeds and makes none. The comparison is in 64 bits, so a huge count
   // cannot be cut down to one that matches the present size.
   if (!mTiles || (U64(countX) == mTileCountX && U64(countY) == mTileCountY))
      return true;
   if (!isValidGridSize(countX, countY))
   {
      Con::warn("z2dTileLayer::resizeLayer() - Invalid Tile Count [%lld/%lld]; a layer holds fewer than %llu tiles!",
                (long long)countX, (long long)countY, (unsigned long long)MaxCellCount);
      return false;
   }
   cTileObject** tiles = static_cast<cTileObject**>(std::calloc(size_t(countX) * size_t(countY), sizeof(cTileObject*)));
   if (!tiles)
   {
      Con::warn("z2dTileLayer::resizeLayer() - Cannot allocate %lld x %lld tiles!", (long long)countX, (long long)countY);
      return false;
   }
   const U32 newX = U32(countX), newY = U32(countY);
   for (U32 y = 0; y < mTileCountY; ++y)
   {
      for (U32 x = 0; x < mTileCountX; ++x)
      {
         cTileObject* tile = cellAt(x, y);
         if (!tile)
            continue;
         // A kept tile changes index because the row width changes: cell (1, 2) is 1 + 2 * 4 = 9
         // in a grid 4 wide and 1 + 2 * 6 = 13 in one 6 wide.
         if (x < newX && y < newY)
            tiles[size_t(x) + size_t(y) * newX] = tile;
         else
            releaseTile(tile);
      }
   }
   std::free(mTiles);
   mTiles = tiles;
   mTileCountX = newX;
   mTileCountY = newY;
   return true;
}

void z2dTileLayer::releaseTile(cTileObject* tile)
{
   if (!tile)
      return;
   // The definition is read from the tile, so it is given back before the delete.
   if (z2dTileMap* map = mTileMap)
      map->releaseTileNode(tile->definition);
   delete tile;
}

void z2dTileLayer::clearLayer()
{
   if (!mTiles)
      return;
   const size_t count = size_t(mTileCountX) * mTileCountY;
   for (size_t i = 0; i < count; ++i)
   {
      // Emptied before the release: releasing an active tile deletes an object whose removal
      // may reach back into this layer.
      if (cTileObject* tile = mTiles[i])
      {
         mTiles[i] = nullptr;
         releaseTile(tile);
      }
   }
}

void z2dTileLayer::destroyTiles()
{
   clearLayer();
   std::free(mTiles);
   // Null marks the layer as having no grid and makes a second call harmless; the counts keep
   // their old values.
   mTiles = nullptr;
}

bool z2dTileLayer::setTileSize(F32 sizeX, F32 sizeY)
{
   if (!isValidTileSize(sizeX, sizeY))
   {
      Con::warn("z2dTileLayer::setTileSize() - Invalid Tile Size [%f/%f]", sizeX, sizeY);
      return false;
   }
   mTileSizeX = sizeX;
   mTileSizeY = sizeY;
   // Each placed tile's body holds its own copy of the size, so a change has to reach them all.
   if (mTiles)
   {
      const size_t count = size_t(mTileCountX) * mTileCountY;
      for (size_t i = 0; i < count; ++i)
         if (mTiles[i])
            mTiles[i]->physics.setSize(Point2F(sizeX, sizeY));
   }
   return true;
}

// ---- pan -------------------------------------------------------------------------------------------

void z2dTileLayer::setPanPosition(const Point2F& position)
{
   mPanPosition = position;
   resetPanInterpolation();
}

void z2dTileLayer::setAutoPanPolar(F32 angleDegrees, F32 speed)
{
   // Whole turns are dropped and the sign is kept: 450 becomes 90, -450 becomes -90.
   mAutoPan = z2dScriptArguments::polarVector(std::fmod(angleDegrees, 360.0f), speed);
}

void z2dTileLayer::resetPanInterpolation()
{
   mPrePan = mPostPan = mRenderPan = mPanPosition;
}

void z2dTileLayer::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   // The pan grows without bound: wrapping is applied where tiles are looked up.
   if (std::fabs(mAutoPan.x) >= 0.0001f)
      mPanPosition.x += elapsed * mAutoPan.x;
   if (std::fabs(mAutoPan.y) >= 0.0001f)
      mPanPosition.y += elapsed * mAutoPan.y;

   if (mCursorIconActive)
   {
      mCursorBlinkTimer -= elapsed;
      if (mCursorBlinkTimer <= 0.0f)
      {
         // The timer restarts in full and drops the overshoot, so one step toggles the cursor at
         // most once.
         mCursorBlinkTimer = mCursorBlinkTime;
         mCursorVisible = !mCursorVisible;
      }
   }

   // The last step's end becomes this step's start, so this must follow the pan update and keep
   // its order.
   mPrePan = mPostPan;
   mPostPan = mPanPosition;
   mRenderPan = mPrePan;
   Parent::integrateObject(sceneTime, elapsed, stats);
}

void z2dTileLayer::interpolateObject(F32 fraction)
{
   // The fraction weighs the earlier pan: 1 gives mPrePan, 0 gives mPostPan. From 10 to 14, a
   // fraction of 0.25 gives 2.5 + 10.5 = 13.
   mRenderPan.x = fraction * mPrePan.x + (1.0f - fraction) * mPostPan.x;
   mRenderPan.y = fraction * mPrePan.y + (1.0f - fraction) * mPostPan.y;
   Parent::interpolateObject(fraction);
}
