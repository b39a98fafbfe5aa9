/*
 * Stores the normalised normal and chooses d so that point satisfies the equation.
 */
#include "math/mPlane.h"

#include "math/mMathFn.h"

void PlaneF::set(const Point3F& point, const Point3F& inNormal)
{
   Point3F n = inNormal;
   Math::normalizePoint3F(&n);
   x = n.x;
   y = n.y;
   z = n.z;
   d = -Point3F::dot(point, n);
}
