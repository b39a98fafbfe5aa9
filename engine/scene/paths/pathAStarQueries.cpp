// Positions and directions at a distance along a calculated path, by straight lines between the
// records or by a Catmull-Rom spline through them. Records are turned into world points through
// the grid when asked, so the answers follow the grid as it moves.
#include "scene/paths/pathAStar.h"
#include "scene/paths/pathGrid.h"

#include "console/console.h"
#include "math/mMathFn.h"

#include <algorithm>

Point2F pathAStar2d::recordWorldPoint(U32 index) const
{
   const pathGrid2d* grid = mGrid.get();
   const Point2F& local = mRecords[index].position;
   return grid ? grid->getWorldPoint(local) : local;
}

void pathAStar2d::getCurrentNode(F32 distance, U32& index, F32& fraction) const
{
   index = mSteps;
   fraction = 0.0f;
   if (distance > mDistance)
   {
      Con::warn("pathAStar2d::getCurrentNode( distance ) - greater than path distance");
      return;
   }
   F32 before = 0.0f;
   for (U32 i = 0; i < mSteps && i < mRecords.size(); ++i)
   {
      const F32 length = mRecords[i].length;
      if (distance <= before + length)
      {
         index = i;
         // A record of no length (a start point on its cell's centre) is passed at once.
         fraction = length > 0.0f ? (distance - before) / length : 1.0f;
         return;
      }
      before += length;
   }
}

bool pathAStar2d::getLinearPoint(F32 distance, Point2F& point) const
{
   if (mRecords.empty())
      return false;
   U32 i;
   F32 t;
   getCurrentNode(distance, i, t);
   if (i >= mSteps || i + 1 >= mRecords.size())
   {
      point = recordWorldPoint(std::min<U32>(i, U32(mRecords.size() - 1)));
      return true;
   }
   const Point2F a = recordWorldPoint(i), b = recordWorldPoint(i + 1);
   point.set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
   return true;
}

bool pathAStar2d::getSplinePoint(F32 distance, Point2F& point) const
{
   if (mRecords.empty())
      return false;
   U32 i;
   F32 t;
   getCurrentNode(distance, i, t);
   const U32 last = U32(mRecords.size() - 1);
   if (i >= mSteps || i + 1 > last)
   {
      point = recordWorldPoint(std::min(i, last));
      return true;
   }
   const Point2F p0 = recordWorldPoint(i > 0 ? i - 1 : 0);
   const Point2F p1 = recordWorldPoint(i);
   const Point2F p2 = recordWorldPoint(i + 1);
   const Point2F p3 = recordWorldPoint(i + 1 == last ? i + 1 : i + 2);
   point.set(Math::catmullRom(t, p0.x, p1.x, p2.x, p3.x), Math::catmullRom(t, p0.y, p1.y, p2.y, p3.y));
   return true;
}

bool pathAStar2d::getAngle(F32 distance, bool spline, S32& angle) const
{
   F32 from = distance, to = distance + 10.0f;
   if (mDistance < to)
   {
      from = distance - 10.0f;
      to = distance;
   }
   Point2F a, b;
   const bool found = spline ? getSplinePoint(from, a) && getSplinePoint(to, b) : getLinearPoint(from, a) && getLinearPoint(to, b);
   if (!found)
      return false;
   angle = S32(pathDirectionAngle(a, b));
   return true;
}
