/*
 * Blends two rotations component by component, then scales the result by one of two quadratics
 * chosen by its squared length.
 */
#include "ts/tsTransform.h"

QuatF quatInterpolate(const QuatF& a, const QuatF& b, F32 t)
{
   QuatF from = a;
   // A quaternion and its negation are the same rotation, so the flip changes only the path.
   if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f)
      from = QuatF(-a.x, -a.y, -a.z, -a.w);
   QuatF q(from.x + (b.x - from.x) * t, from.y + (b.y - from.y) * t, from.z + (b.z - from.z) * t,
           from.w + (b.w - from.w) * t);
   const F32 l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
   const F32 factor = l < 0.857f ? l * (l * 0.699368f - 1.819985f) + 2.126369f
                                 : l * (l * 0.454012f - 1.403517f) + 1.949542f;
   q.x *= factor;
   q.y *= factor;
   q.z *= factor;
   q.w *= factor;
   return q;
}
