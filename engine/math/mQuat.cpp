/*
 * Builds a rotation quaternion from Euler angles, an axis and angle, or a matrix, and combines,
 * normalises or converts the result back to a matrix. The setters overwrite all four components
 * and return the object, so calls can be chained. Neither they nor multiply call normalize; that
 * step is left to the caller.
 */
#include "math/mQuat.h"

#include "math/mAngAxis.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"

#include <cmath>

QuatF& QuatF::setFromEuler(const EulerF& e)
{
   // Half angles with their sign reversed.
   F32 sx, cx, sy, cy, sz, cz;
   Math::sinCos(-e.x * 0.5f, sx, cx);
   Math::sinCos(-e.y * 0.5f, sy, cy);
   Math::sinCos(-e.z * 0.5f, sz, cz);
   x = sx * cy * cz + cx * sy * sz;
   y = cx * sy * cz - sx * cy * sz;
   z = cx * cy * sz - sx * sy * cz;
   w = cx * cy * cz + sx * sy * sz;
   return *this;
}

QuatF& QuatF::setFromAxisAngle(const AxisAngleF& a)
{
   F32 s, c;
   Math::sinCos(a.angle * 0.5f, s, c);
   x = a.axis.x * s;
   y = a.axis.y * s;
   z = a.axis.z * s;
   w = c;
   return *this;
}

QuatF& QuatF::setFromMatrix(const MatrixF& mat)
{
   const F32* m = mat.m;
   const F32 trace = m[0] + m[5] + m[10];
   if (trace > 0.0f)
   {
      // A positive trace makes w larger than 0.5, so the division below stays well away from zero.
      // The identity has trace 3: s = 2, w = 1 and x = y = z = 0.
      F32 s = std::sqrt(trace + 1.0f);
      w = s * 0.5f;
      s = 0.5f / s;
      x = (m[6] - m[9]) * s;
      y = (m[8] - m[2]) * s;
      z = (m[1] - m[4]) * s;
      return *this;
   }

   // Start from the largest diagonal element; ties keep the lower index.
   U32 i = 0;
   if (m[5] > m[0])
      i = 1;
   if (m[10] > m[5 * i])
      i = 2;
   const U32 j = (i + 1) % 3;
   const U32 k = (j + 1) % 3;
   F32 q[3];
   // A half turn about x has the diagonal 1, -1, -1: i = 0, s = sqrt(1 + 2 + 1) = 2, so x = 1 and
   // w = 0.
   F32 s = std::sqrt(m[5 * i] - (m[5 * j] + m[5 * k]) + 1.0f);
   q[i] = s * 0.5f;
   s = 0.5f / s;
   q[j] = (m[4 * j + i] + m[4 * i + j]) * s;
   q[k] = (m[4 * k + i] + m[4 * i + k]) * s;
   w = (m[4 * j + k] - m[4 * k + j]) * s;
   x = q[0];
   y = q[1];
   z = q[2];
   return *this;
}

QuatF& QuatF::multiply(const QuatF& o)
{
   // Built aside because each component needs the old values of all four.
   const QuatF r(w * o.x + x * o.w + y * o.z - z * o.y,
                 w * o.y + y * o.w + z * o.x - x * o.z,
                 w * o.z + z * o.w + x * o.y - y * o.x,
                 w * o.w - x * o.x - y * o.y - z * o.z);
   *this = r;
   return *this;
}

QuatF& QuatF::normalize()
{
   const F32 len = std::sqrt(x * x + y * y + z * z + w * w);
   if (len == 0.0f)
   {
      set(0.0f, 0.0f, 0.0f, 1.0f);
      return *this;
   }
   const F32 inv = 1.0f / len;
   x *= inv;
   y *= inv;
   z *= inv;
   w *= inv;
   return *this;
}

void QuatF::toMatrix(MatrixF* out) const
{
   if (x * x + y * y + z * z < 1e-19f)
   {
      Math::matrixIdentity(out->m);
      return;
   }
   Math::quatToMatrix(x, y, z, w, out->m);
}
