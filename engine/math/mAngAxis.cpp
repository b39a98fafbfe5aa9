#include "math/mAngAxis.h"

#include "math/mMatrix.h"
#include "math/mQuat.h"

#include <algorithm>
#include <cmath>

AxisAngleF& AxisAngleF::setFromQuat(const QuatF& q)
{
   // A quaternion built from a matrix can carry w a rounding step beyond 1; clamping keeps acos
   // and the square root below from turning that into NaN.
   const F32 w = std::clamp(q.w, -1.0f, 1.0f);
   angle = 2.0f * std::acos(w);
   const F32 s = std::sqrt(1.0f - w * w);
   if (s == 0.0f)
      axis.set(1.0f, 0.0f, 0.0f);
   else
      axis.set(q.x / s, q.y / s, q.z / s);
   return *this;
}

AxisAngleF& AxisAngleF::setFromMatrix(const MatrixF& m)
{
   QuatF q;
   q.setFromMatrix(m);
   return setFromQuat(q);
}

void AxisAngleF::toMatrix(MatrixF* out) const
{
   QuatF q;
   q.setFromAxisAngle(*this);
   q.toMatrix(out);
}
