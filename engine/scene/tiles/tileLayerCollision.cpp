// A tile layer in the scene's collisions: each receiving tile in the queried area answers with its
// own body, moved to the tile once per scene tick however many objects ask; a layer-wide polygon
// is cut into the tiles it covers.

#include "scene/tiles/polygonSquareClip.h"
#include "scene/sceneGraph.h"
#include "scene/tiles/tileGridIndex.h"
#include "scene/tiles/tileLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The result is one list owned by the layer and refilled by each call, so a caller must finish
// with it before asking again; the bodies in it belong to the tiles. An unrotated layer computes
// the cells under the area directly, while a rotated one walks its visible cells and tests each
// against the area.
const Vector<z2dPhysics*>& z2dTileLayer::getCollisionAreaPolys(const RectF& area)
{
   mTileCollisionBodies.clear();
   z2dSceneGraph* graph = getSceneGraph();
   if (!mTiles || !graph)
      return mTileCollisionBodies;
   const RectF& worldClip = getWorldClip();
   // The area is cut to the layer's world clip: 10 to 20 against a clip of 0 to 15 leaves 10 to
   // 15. Areas that only touch still pass the test below.
   const F32 left = std::max(area.point.x, worldClip.point.x), top = std::max(area.point.y, worldClip.point.y);
   const F32 right = std::min(area.point.x + area.extent.x, worldClip.point.x + worldClip.extent.x);
   const F32 bottom = std::min(area.point.y + area.extent.y, worldClip.point.y + worldClip.extent.y);
   if (!(left <= right && top <= bottom))
      return mTileCollisionBodies;
   const U32 stamp = graph->getTickSerial();
   const Point2F* corners = getWorldCorners();
   const F32 rotation = getPhysics().getRotation();

   auto place = [&](cTileObject* tile, const Point2F& centre) {
      if (!tile->receiveCollision)
         return;
      if (tile->placementStamp != stamp)
      {
         tile->placementStamp = stamp;
         tile->physics.setPosition(centre);
         // Tiny angles become exactly 0 under the same threshold that chooses the unrotated path
         // below, so bodies and cell positions agree.
         tile->physics.setRotation(std::fabs(rotation) < 0.0001f ? 0.0f : rotation);
      }
      mTileCollisionBodies.push_back(&tile->physics);
   };

   if (std::fabs(rotation) < 0.0001f)
   {
      // A query area of no width still meets the tiles along its line: one cell at least.
      z2dTileAxisWalk columns, rows;
      // The third argument is how far into the tiles the area begins: with the layer's corner at
      // -50, left at -20 and a pan of 10 it is 40.
      if (!z2dPlanTileAxisWalk(left, std::max(right - left, 1.0e-6f), F64(left - corners[0].x) + mPanPosition.x,
                               mTileSizeX, mTileCountX, mWrapX, 0.0, false, columns) ||
          !z2dPlanTileAxisWalk(top, std::max(bottom - top, 1.0e-6f), F64(top - corners[0].y) + mPanPosition.y,
                               mTileSizeY, mTileCountY, mWrapY, 0.0, false, rows))
         return mTileCollisionBodies;
      for (S64 r = rows.inFirst; r < rows.inFirst + rows.inCount; ++r)
      {
         // A wrapping layer can run past its last row, so the index is brought back into the grid,
         // while r itself keeps counting for the position.
         const U32 row = U32(z2dWrapTileIndex(rows.first + r, mTileCountY));
         // The centre lies half a tile past the row's start: a start of 100, a tile size of 8 and
         // r = 2 give 120.
         const F32 y = F32(rows.start + (F64(r) + 0.5) * mTileSizeY);
         for (S64 c = columns.inFirst; c < columns.inFirst + columns.inCount; ++c)
         {
            const U32 column = U32(z2dWrapTileIndex(columns.first + c, mTileCountX));
            if (cTileObject* tile = cellAt(column, row))
               place(tile, Point2F(F32(columns.start + (F64(c) + 0.5) * mTileSizeX), y));
         }
      }
      return mTileCollisionBodies;
   }

   const Point2F ex = corners[1] - corners[0], ey = corners[3] - corners[0];
   const F32 lengthX = ex.len(), lengthY = ey.len();
   // A layer with no width or height has no direction for its tiles, and the divisions below would
   // be by zero.
   if (!(lengthX > 0.0f && lengthY > 0.0f))
      return mTileCollisionBodies;
   z2dTileAxisWalk columns, rows;
   if (!z2dPlanTileAxisWalk(0.0, lengthX, mPanPosition.x, mTileSizeX, mTileCountX, mWrapX, 0.5, true, columns) ||
       !z2dPlanTileAxisWalk(0.0, lengthY, mPanPosition.y, mTileSizeY, mTileCountY, mWrapY, 0.5, true, rows))
      return mTileCollisionBodies;
   // The world steps of one column and one row. With an edge 100 long and tiles of 10, each step
   // is a tenth of that edge.
   const Point2F tx = ex * (mTileSizeX / lengthX), ty = ey * (mTileSizeY / lengthY);
   const Point2F origin = corners[0] + tx * F32(columns.start / mTileSizeX) + ty * F32(rows.start / mTileSizeY);
   const Point2F boxMin(left, top), boxMax(right, bottom);
   for (S64 r = rows.inFirst; r < rows.inFirst + rows.inCount; ++r)
   {
      const U32 row = U32(z2dWrapTileIndex(rows.first + r, mTileCountY));
      for (S64 c = columns.inFirst; c < columns.inFirst + columns.inCount; ++c)
      {
         const U32 column = U32(z2dWrapTileIndex(columns.first + c, mTileCountX));
         cTileObject* tile = cellAt(column, row);
         // place tests the switch too; testing it here spares the quad test for tiles that would
         // be dropped.
         if (!tile || !tile->receiveCollision)
            continue;
         const Point2F a = origin + tx * F32(c) + ty * F32(r);
         const Point2F quad[4] = {a, a + tx, a + tx + ty, a + ty};
         if (z2dTileQuadReachesBox(quad, boxMin, boxMax, rotation))
            place(tile, a + (tx + ty) * 0.5f);
      }
   }
   return mTileCollisionBodies;
}

// Here -1 to +1 spans the whole layer. Covered tiles are switched on and get their piece; cells
// outside the polygon keep their collision as it was. Covered cells that are empty only cause the
// setters' warnings.
bool z2dTileLayer::setCollisionPolyCustom(U32 count, const Point2F* points)
{
   if (!mTiles || count == 0 || !points)
      return false;
   // Only the cells under the polygon's bounds can receive a part of it; the others would all be
   // cut to nothing, so they are not visited (a layer can hold a great many cells).
   F32 minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
   for (U32 i = 1; i < count; ++i)
   {
      minX = std::min(minX, points[i].x);
      maxX = std::max(maxX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
   }
   // A bound that is not finite could reach the S64 conversions below, whose result would then be
   // undefined.
   if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY)))
      return false;
   // Turns -1 to +1 into cell numbers, widened by one cell on each side against rounding and then
   // clamped. With 10 cells, 0 to 0.5 gives 5 and 7.5, hence cells 4 to 8. Bounds wholly beside
   // the layer give first above last, so the loops do nothing.
   auto cellRange = [](F32 low, F32 high, U32 cells, S64& first, S64& last) {
      first = S64(std::floor(std::max(0.0, (F64(low) + 1.0) * 0.5 * cells)) ) - 1;
      last = S64(std::floor(std::min(F64(cells), (F64(high) + 1.0) * 0.5 * cells))) + 1;
      first = std::max<S64>(first, 0);
      last = std::min<S64>(last, S64(cells) - 1);
   };
   S64 firstX, lastX, firstY, lastY;
   cellRange(minX, maxX, mTileCountX, firstX, lastX);
   cellRange(minY, maxY, mTileCountY, firstY, lastY);
   std::vector<Point2F> mapped(count);
   for (S64 x = firstX; x <= lastX; ++x)
   {
      for (S64 y = firstY; y <= lastY; ++y)
      {
         // Moves the points into this cell's own -1 to +1 space. With 4 columns, x = 0 becomes +1
         // for column 1 and -1 for column 2, the edge they share.
         for (U32 i = 0; i < count; ++i)
            mapped[i].set(F32(mTileCountX) * (points[i].x + 1.0f) - 2.0f * F32(x) - 1.0f,
                          F32(mTileCountY) * (points[i].y + 1.0f) - 2.0f * F32(y) - 1.0f);
         const std::vector<Point2F> clipped = z2dClipPolygonToSquare(mapped.data(), count);
         if (clipped.empty())
            continue;
         setTileCollisionActive(S32(x), S32(y), true);
         // Cutting can add corners, so the setter's limit applies to each piece and not only to
         // the polygon passed in.
         setTileCollisionPolyCustom(S32(x), S32(y), U32(clipped.size()), clipped.data());
      }
   }
   return true;
}
