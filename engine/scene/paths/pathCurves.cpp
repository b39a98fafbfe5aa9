/*
 * Evaluates cubic Bezier and Catmull-Rom segments at a parameter t and measures their length. Both
 * z2dSampledLength overloads pass their first point to one template, which sums about a thousand
 * chords.
 */
#include "scene/paths/pathCurves.h"

#include "math/mMathFn.h"

#include <algorithm>
#include <cmath>

Point2F z2dBezierSegment::pointAt(F32 t) const
{
   const F32 u = 1.0f - t;
   const F32 a = u * u * u;
   const F32 b = 3.0f * u * u * t;
   const F32 c = 3.0f * u * t * t;
   const F32 d = t * t * t;
   return Point2F(a * start.x + b * control1.x + c * control2.x + d * end.x,
                  a * start.y + b * control1.y + c * control2.y + d * end.y);
}

Point2F z2dCatmullSegment::pointAt(F32 t) const
{
   return Point2F(Math::catmullRom(t, p0.x, p1.x, p2.x, p3.x), Math::catmullRom(t, p0.y, p1.y, p2.y, p3.y));
}

namespace
{
   template <class Segment>
   F32 sampledLength(const Segment& segment, Point2F first)
   {
      F32 length = 0.0f;
      Point2F previous = first;
      for (F32 t = 0.0f; t < 1.001f; t += 0.001f)
      {
         const Point2F point = segment.pointAt(t);
         length += std::sqrt((point.x - previous.x) * (point.x - previous.x) + (point.y - previous.y) * (point.y - previous.y));
         previous = point;
      }
      return length;
   }
}

F32 z2dSampledLength(const z2dBezierSegment& segment)
{
   return sampledLength(segment, segment.start);
}

F32 z2dSampledLength(const z2dCatmullSegment& segment)
{
   // The curve starts at p1, not p0; measuring from p0 would add the gap between them to the
   // length.
   return sampledLength(segment, segment.p1);
}

F32 z2dSegmentFraction(F32 distance, F32 length)
{
   // The negated test also catches a NaN length. Otherwise 3 of 12 gives 0.25, and 15 of 12 is
   // held at 1.
   if (!(length >= 0.0001f))
      return 1.0f;
   return std::min(distance / length, 1.0f);
}
