// The A* search over the grid's cells and the records it leaves.
//
// The search ends as soon as an expanded cell has the destination among its neighbours (in the
// neighbour table's order), not when the destination leaves the open list: a path a little
// longer than the best one is accepted for a search that stops early.
#include "scene/paths/pathAStar.h"
#include "scene/paths/pathGrid.h"
#include "scene/tiles/tileLayer.h"

#include "console/console.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CONOBJECT(pathAStar2d);

namespace
{
   struct Step
   {
      S32 dx, dy;
      F32 cost;
   };
   // The four edge neighbours first (up, right, down, left), then the diagonals.
   const Step kSteps[8] = {
      {0, -1, 1.0f},       {1, 0, 1.0f},       {0, 1, 1.0f},        {-1, 0, 1.0f},
      {1, -1, 1.414214f}, {1, 1, 1.414214f}, {-1, 1, 1.414214f}, {-1, -1, 1.414214f},
   };

   F32 worldDistance(const Point2F& a, const Point2F& b)
   {
      return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
   }
}

F32 pathDirectionAngle(const Point2F& a, const Point2F& b)
{
   F32 angle = F32(std::atan2(F64(b.x - a.x), F64(a.y - b.y)) * 180.0 / 3.141592653589793);
   angle = std::fmod(angle, 360.0f);
   if (angle < 0.0f)
      angle += 360.0f;
   // fmod of a tiny negative number plus 360 can round to 360 itself.
   return angle >= 360.0f ? 0.0f : angle;
}

pathAStar2d::pathAStar2d(pathGrid2d* grid, bool noDiagonal) : mGrid(grid), mNoDiagonal(noDiagonal)
{
}

pathGrid2d* pathAStar2d::getGrid() const
{
   return mGrid.get();
}

void pathAStar2d::emptyPath()
{
   mRecords.clear();
   mSteps = 0;
   mDistance = 0.0f;
}

bool pathAStar2d::clear()
{
   mOpenList.clear();
   if (pathGrid2d* grid = mGrid.get())
   {
      grid->resetNodes();
      if (grid->getDebugDraw())
         grid->clearSymbols();
      grid->clearMarkers();
   }
   return true;
}

bool pathAStar2d::calculate(const Point2F& start, const Point2F& destination, bool cutCorners, bool optimise)
{
   pathGrid2d* grid = mGrid.get();
   if (!grid)
   {
      Con::warn("pathAStar2d::calculate() - The path has no grid!");
      emptyPath();
      return false;
   }
   if (grid->getDebugDraw())
      grid->clearSymbols();
   z2dTileLayer* layer = grid->getTileLayer();
   S32 startX = 0, startY = 0, destX = 0, destY = 0;
   if (!layer || !layer->pickTile(start, startX, startY) || !layer->pickTile(destination, destX, destY) ||
       !grid->isInside(startX, startY) || !grid->isInside(destX, destY))
   {
      Con::warn("PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are not on the grid");
      emptyPath();
      return false;
   }
   if (!grid->node(startX, startY).walkable || !grid->node(destX, destY).walkable)
   {
      Con::warn("PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are blocked");
      emptyPath();
      return false;
   }
   clear();

   if (startX == destX && startY == destY)
   {
      // One cell: the search below only meets the destination as a neighbour, so it would leave
      // the cell and come back. The answer is the start point and the cell's centre.
      buildPath(destX, destY, startX, startY, start);
      if (optimise)
         optimisePath();
      return true;
   }

   const U32 neighbours = mNoDiagonal ? 4 : 8;
   mOpenList.push({F32(startX), F32(startY), 0.0f});
   mOpenListPeak = 1;
   while (!mOpenList.empty())
   {
      const pathOpenList::Entry top = mOpenList.top();
      mOpenList.pop();
      const S32 cx = S32(top.x), cy = S32(top.y);
      pathGrid2d::Node& current = grid->node(cx, cy);
      current.open = 0;
      const F32 gC = current.g;
      for (U32 i = 0; i < neighbours; ++i)
      {
         const S32 nx = cx + kSteps[i].dx, ny = cy + kSteps[i].dy;
         if (i >= 4 && !cutCorners && !(grid->isWalkable(nx, cy) && grid->isWalkable(cx, ny)))
            continue;
         if (nx == destX && ny == destY)
         {
            pathGrid2d::Node& dest = grid->node(nx, ny);
            dest.g = kSteps[i].cost + gC;
            dest.parentX = F32(cx);
            dest.parentY = F32(cy);
            dest.h = 0.0f;
            dest.f = dest.g;
            dest.open = 1;
            buildPath(destX, destY, startX, startY, start);
            if (optimise)
               optimisePath();
            return true;
         }
         if (!grid->isInside(nx, ny))
            continue;
         pathGrid2d::Node& next = grid->node(nx, ny);
         if (!next.walkable || !next.open)
            continue;
         const F32 g = kSteps[i].cost + gC + F32(next.weight);
         const F32 h = std::sqrt(F32((nx - destX) * (nx - destX) + (ny - destY) * (ny - destY)));
         const F32 f = g + h;
         if (next.parentX == -1.0f || g < next.g)
         {
            mOpenList.push({F32(nx), F32(ny), f});
            mOpenListPeak = std::max(mOpenListPeak, mOpenList.size());
            next.g = g;
            next.h = h;
            next.f = f;
            next.parentX = F32(cx);
            next.parentY = F32(cy);
            next.open = 1;
         }
      }
   }
   emptyPath();
   return false;
}

void pathAStar2d::insertRecord(const pathAStarRecord& record)
{
   // Built from the destination back and turned round once at the end.
   mRecords.push_back(record);
   pathGrid2d* grid = mGrid.get();
   if (grid && grid->getDebugDraw())
      grid->addMarker(record);
}

void pathAStar2d::buildPath(S32 destX, S32 destY, S32 startX, S32 startY, const Point2F& start)
{
   pathGrid2d* grid = mGrid.get();
   const U32 columns = grid->getColumns(), rows = grid->getRows();
   auto centre = [columns, rows](S32 x, S32 y) {
      return Point2F(F32(2 * x + 1) / F32(columns) - 1.0f, F32(2 * y + 1) / F32(rows) - 1.0f);
   };
   auto world = [grid, &centre](S32 x, S32 y) { return grid->getWorldPoint(centre(x, y)); };

   mRecords.clear();
   mDistance = 0.0f;
   const pathGrid2d::Node& dest = grid->node(destX, destY);
   S32 x = destX, y = destY;
   if (destX != startX || destY != startY)
   {
      const S32 parentX = S32(dest.parentX), parentY = S32(dest.parentY);
      insertRecord({centre(destX, destY), pathDirectionAngle(world(parentX, parentY), world(destX, destY)), 0.0f});
      // Each cell's parent lies nearer the start; the walk is bounded by the cell count all the
      // same, so no damaged chain can loop.
      const size_t limit = size_t(columns) * rows;
      for (size_t walked = 0; walked < limit; ++walked)
      {
         const pathGrid2d::Node& child = grid->node(x, y);
         const S32 px = S32(child.parentX), py = S32(child.parentY);
         if (!grid->isInside(px, py))
            break;
         const S32 childX = x, childY = y;
         x = px;
         y = py;
         if (x == startX && y == startY)
            break;
         const F32 length = worldDistance(world(childX, childY), world(x, y));
         mDistance += length;
         insertRecord({centre(x, y), pathDirectionAngle(world(x, y), world(childX, childY)), length});
      }
   }
   else
   {
      // One cell: its centre, reached from the start point.
      const Point2F firstWorld = world(destX, destY);
      insertRecord({centre(destX, destY), pathDirectionAngle(start, firstWorld), 0.0f});
   }
   const Point2F first = grid->getWorldPoint(mRecords.back().position);
   z2dTileLayer* layer = grid->getTileLayer();
   const F32 length = worldDistance(start, first);
   mDistance += length;
   insertRecord({layer ? layer->getLocalPoint(start) : grid->getLocalPoint(start), pathDirectionAngle(start, first), length});
   std::reverse(mRecords.begin(), mRecords.end());
   mSteps = U32(mRecords.size() - 1);
}

void pathMergeRecords(std::vector<pathAStarRecord>& records)
{
   // The pair of the last two records is never compared, so the destination record stays; the
   // comparison does not wrap at 360.
   size_t i = 0;
   while (records.size() >= 2 && i < records.size() - 2)
   {
      const F32 a = std::floor(records[i].angle + 0.5f);
      const F32 b = std::floor(records[i + 1].angle + 0.5f);
      if (b - 5.0f < a && a < b + 5.0f)
      {
         records[i].length += records[i + 1].length;
         records.erase(records.begin() + i + 1);
      }
      else
         ++i;
   }
}

void pathAStar2d::optimisePath()
{
   pathMergeRecords(mRecords);
   mSteps = mRecords.empty() ? 0 : U32(mRecords.size() - 1);
   pathGrid2d* grid = mGrid.get();
   if (grid && grid->getDebugDraw())
   {
      grid->clearMarkers();
      for (const pathAStarRecord& record : mRecords)
         grid->addMarker(record);
   }
}
