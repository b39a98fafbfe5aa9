// Turning a world point into the tile cell under it, through the layer's pan and wrap and its
// rotation. The arithmetic runs in doubles on 64-bit indices so that a far pan or a huge point
// answers "no tile" instead of overflowing an index.

#include "scene/object/sceneObjectScriptArguments.h"
#include "scene/tiles/tileGridIndex.h"
#include "scene/tiles/tileLayer.h"
#include "console/console.h"

#include <cmath>
#include <cstdio>

namespace
{
   /// The cell of one axis: the position from the area's first edge (pos, already inside the
   /// area), the split pan and the grid's count. False when the cell lies outside an unwrapped grid.
   bool pickAxis(F64 pos, F64 tileSize, const z2dTileSplit& pan, S64 count, bool wrap, S64& cell)
   {
      const F64 fromOrigin = pos + pan.fraction * tileSize;
      const F64 offset = std::trunc(fromOrigin / tileSize);
      if (!std::isfinite(offset) || offset > z2dTileIndexLimit)
         return false;
      const S64 k = S64(offset);
      if (!wrap && (pan.index + k < 0 || pan.index + k >= count))
         return false;
      cell = z2dWrapTileIndex(z2dWrapTileIndex(pan.index, count) + k, count);
      return true;
   }
}

bool z2dTileLayer::pickTile(const Point2F& worldPoint, S32& column, S32& row) const
{
   if (!mTiles)
      return false;
   z2dTileSplit panX, panY;
   if (!z2dSplitTileCoordinate(F64(mPanPosition.x) / mTileSizeX, panX) ||
       !z2dSplitTileCoordinate(F64(mPanPosition.y) / mTileSizeY, panY))
      return false;

   // The point measured from the area's first corner along the layer's own axes.
   const Point2F& origin = getWorldCorners()[0];
   const Point2F along = getPhysics().getInverseRotationMatrix().apply(worldPoint - origin);
   const Point2F& size = getPhysics().getSize();
   // Written so that NaN fails both tests.
   if (!(along.x >= 0.0f && along.x < size.x && along.y >= 0.0f && along.y < size.y))
      return false;

   S64 x = 0, y = 0;
   if (!pickAxis(along.x, mTileSizeX, panX, mTileCountX, mWrapX, x) ||
       !pickAxis(along.y, mTileSizeY, panY, mTileCountY, mWrapY, y))
      return false;
   column = S32(x);
   row = S32(y);
   return true;
}

CONSOLE_METHOD(z2dTileLayer, pickTile, const char*, 3, 4, "(\"x y\" | x, y) - The \"column row\" of the tile cell under the world point, empty when none.")
{
   Point2F point;
   S32 next = 0;
   if (!z2dScriptArguments::readVector(argc, argv, 2, 3, point, next) || next != argc)
   {
      Con::warn("z2dTileLayer::pickTile() - Invalid number of parameters!");
      return "";
   }
   S32 column = 0, row = 0;
   if (!object->pickTile(point, column, row))
      return "";
   char* buffer = Con::allocReturnBuffer(32);
   std::snprintf(buffer, 32, "%d %d", column, row);
   return buffer;
}
