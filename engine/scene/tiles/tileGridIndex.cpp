/*
 * Works out which tile cells a span of the view reaches, and whether a single tile meets a box.
 * z2dPlanTileAxisWalk splits the content coordinate with z2dSplitTileCoordinate, then derives the
 * cell count, the stride and the range lying in the grid. A repeating layer's unwrapped indices
 * can be folded back with z2dWrapTileIndex.
 */
#include "scene/tiles/tileGridIndex.h"

#include "scene/pointTransforms.h"

#include <cmath>

bool z2dSplitTileCoordinate(F64 v, z2dTileSplit& split)
{
   if (!std::isfinite(v) || std::fabs(v) > z2dTileIndexLimit)
      return false;
   if (v >= 0.0)
   {
      const F64 whole = std::floor(v);
      split.index = S64(whole);
      split.fraction = v - whole;
      return true;
   }
   // For v = -2.25 the fraction is 0.75 and the index trunc(-2.5) - 1 = -3. For v = -2 they are
   // 1.0 and -3, so index plus fraction still gives v.
   split.fraction = v - std::trunc(v) + 1.0;
   split.index = S64(std::trunc(v - split.fraction + 0.5)) - 1;
   return true;
}

S64 z2dWrapTileIndex(S64 i, S64 count)
{
   if (count <= 0)
      return 0;
   if (i >= 0 && i < count)
      return i;
   const S64 rest = i % count;
   // The % operator keeps the sign of i: -1 % 4 is -1, which becomes 3.
   return rest < 0 ? rest + count : rest;
}

bool z2dPlanTileAxisWalk(F64 spanStart, F64 spanLength, F64 contentStart, F64 tileSize, S64 tileCount, bool wrap,
                         F64 extraLength, bool wholeLess, z2dTileAxisWalk& walk, F64 shownLength)
{
   walk = z2dTileAxisWalk();
   z2dTileSplit split;
   if (!(tileSize > 0.0) || !std::isfinite(spanLength) || !std::isfinite(spanStart) ||
       !z2dSplitTileCoordinate(contentStart / tileSize, split))
      return false;
   const F64 offset = split.fraction * tileSize;
   // The offset counts because the walk starts at a tile edge before the span. With tile size 4,
   // content start 6 and span 10, the offset is 2 and ceil(12 / 4) gives 3 cells.
   F64 cells = std::ceil((spanLength + offset + extraLength) / tileSize);
   if (wholeLess && std::fabs(offset) < 0.0001)
      cells -= 1.0;
   if (!(cells > 0.0))
      return true;
   walk.first = split.index;
   walk.start = spanStart - offset;
   // Limited before the cast, as converting a double too large for S64 is undefined.
   const S64 total = cells > z2dTileIndexLimit ? S64(z2dTileIndexLimit) : S64(cells);
   if (shownLength > tileSize && std::isfinite(shownLength))
   {
      const F64 stride = std::floor(shownLength / tileSize);
      walk.stride = stride > z2dTileIndexLimit ? S64(z2dTileIndexLimit) : S64(stride);
   }
   // Both below 2^53, so the sum cannot overflow.
   const S64 steps = (total + walk.stride - 1) / walk.stride;
   walk.count = steps > z2dTileAxisWalk::MaxWalkCells ? z2dTileAxisWalk::MaxWalkCells : steps;
   S64 from = 0, to = total;
   if (!wrap)
   {
      // Unwrapped, cells outside 0..tileCount-1 show nothing: the walk skips them outright.
      from = walk.first < 0 ? -walk.first : 0;
      // With first = -2, 6 cells and a grid of 3, from is 2 and to is 5, which are tiles 0 to 2.
      to = tileCount - walk.first < total ? tileCount - walk.first : total;
   }
   if (to > from)
   {
      walk.inCellFirst = from;
      walk.inCellEnd = to;
      // The start rounds down and the end up, so a step partly in the grid still counts. With
      // stride 4 and cells 2 to 4, steps 0 and 1 remain, and cellOf moves step 0 to cell 2.
      const S64 firstStep = from / walk.stride, endStep = (to + walk.stride - 1) / walk.stride;
      walk.inFirst = firstStep;
      walk.inCount = endStep - firstStep > z2dTileAxisWalk::MaxWalkCells ? z2dTileAxisWalk::MaxWalkCells
                                                                          : endStep - firstStep;
   }
   return true;
}

bool z2dTileQuadReachesBox(const Point2F quad[4], const Point2F& boxMin, const Point2F& boxMax, F32 rotation)
{
   for (U32 i = 0; i < 4; ++i)
      if (isPointInBounds(quad[i], boxMin, boxMax) || lineRectIntersection(quad[i], quad[(i + 1) % 4], boxMin, boxMax))
         return true;
   z2dRotationMatrix turn;
   turn.setDegrees(rotation);
   // A box wholly inside the tile passes the loop above unnoticed. Turning both back by the
   // layer's rotation makes the tile axis-aligned, so A and C are enough to bound it.
   const z2dRotationMatrix inverse = turn.transposed();
   const Point2F a = inverse.apply(quad[0]), c = inverse.apply(quad[2]);
   const Point2F box[4] = {boxMin, Point2F(boxMax.x, boxMin.y), boxMax, Point2F(boxMin.x, boxMax.y)};
   for (const Point2F& corner : box)
      if (isPointInBounds(inverse.apply(corner), a, c))
         return true;
   return false;
}
