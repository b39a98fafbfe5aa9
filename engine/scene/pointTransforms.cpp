/*
 * Moves points between an object's frame and the world with a matrix the caller supplies, and
 * tests points and segments against upright boxes. The corner conversion sends each corner through
 * the single-point one. The segment test clips x and then y, both narrowing one shared entry and
 * exit interval. Nothing is kept between calls.
 */
#include "scene/pointTransforms.h"

#include <cmath>

void z2dRotationMatrix::setDegrees(F32 degrees)
{
   // Angles this close to zero give the exact identity, free of sine and cosine rounding.
   if (std::fabs(degrees) < 0.0001f)
   {
      *this = z2dRotationMatrix();
      return;
   }
   // One turn is added to a negative angle: -90 becomes 270, giving a sine of -1 and a cosine of
   // about 0.
   const F32 radians = (degrees < 0.0f ? degrees + 360.0f : degrees) * 0.017453292519943295f;
   const F32 s = std::sin(radians);
   const F32 c = std::cos(radians);
   m[0] = c;
   m[1] = -s;
   m[2] = s;
   m[3] = c;
}

Point2F localToWorldPoint(const z2dRotationMatrix& rotation, const Point2F& local, const Point2F& position)
{
   return rotation.apply(local) + position;
}

Point2F worldToLocalPoint(const z2dRotationMatrix& rotation, const Point2F& world, const Point2F& position)
{
   return rotation.apply(world - position);
}

Point2F rotatePointAbout(const z2dRotationMatrix& rotation, const Point2F& point, const Point2F& centre)
{
   return centre + rotation.apply(point - centre);
}

void localToWorldCorners(const z2dRotationMatrix& rotation, const Point2F local[4], const Point2F& position,
                         Point2F world[4])
{
   for (int i = 0; i < 4; ++i)
      world[i] = localToWorldPoint(rotation, local[i], position);
}

bool isPointInBounds(const Point2F& point, const Point2F& cornerA, const Point2F& cornerB)
{
   const F32 minX = cornerA.x < cornerB.x ? cornerA.x : cornerB.x;
   const F32 maxX = cornerA.x < cornerB.x ? cornerB.x : cornerA.x;
   const F32 minY = cornerA.y < cornerB.y ? cornerA.y : cornerB.y;
   const F32 maxY = cornerA.y < cornerB.y ? cornerB.y : cornerA.y;
   return point.x >= minX && point.x <= maxX && point.y >= minY && point.y <= maxY;
}

namespace
{
   /// One axis of the slab test: narrows [entry, exit]; false when the segment misses the slab.
   bool clipAxis(F32 s, F32 t, F32 lo, F32 hi, F32& entry, F32& exit)
   {
      F32 axisEntry;
      F32 axisExit;
      if (t > s)
      {
         if (hi < s || t < lo)
            return false;
         // From s = 0 to t = 10 against the slab 2..6, entry is 0.2 and exit is 0.6.
         axisEntry = s < lo ? (lo - s) / (t - s) : 0.0f;
         axisExit = t > hi ? (hi - s) / (t - s) : 1.0f;
      }
      else
      {
         if (hi < t || s < lo)
            return false;
         // With t equal to s, the rejection above has already placed s inside the slab, so neither
         // division runs.
         axisEntry = s > hi ? (hi - s) / (t - s) : 0.0f;
         axisExit = t < lo ? (lo - s) / (t - s) : 1.0f;
      }
      if (axisEntry > entry)
         entry = axisEntry;
      if (axisExit < exit)
         exit = axisExit;
      return entry <= exit;
   }
}

bool lineRectIntersection(const Point2F& start, const Point2F& end, const Point2F& boxMin, const Point2F& boxMax,
                          F32* entry)
{
   F32 in = 0.0f;
   F32 out = 1.0f;
   if (!clipAxis(start.x, end.x, boxMin.x, boxMax.x, in, out) || !clipAxis(start.y, end.y, boxMin.y, boxMax.y, in, out))
      return false;
   // A miss returns earlier and leaves the caller's value untouched.
   if (entry)
      *entry = in;
   return true;
}
