#include "math/mSolver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
   // The solvers work in single precision; these constants are single-precision values widened to
   // double, which keeps their results what callers have always seen.
   const F64 kThird = F64(F32(1.0 / 3.0));
   const F64 kTwoTwentySevenths = F64(F32(2.0 / 27.0));

   void sortAscending(F32* x, U32 count)
   {
      for (U32 i = 0; i + 1 < count; i++)
         for (U32 j = i + 1; j < count; j++)
            if (x[j] < x[i])
               std::swap(x[i], x[j]);
   }
}

namespace Math
{
   bool isZero(F32 x) { return -1e-8 < F64(x) && F64(x) < 1e-8; }

   F32 cubeRoot(F32 x)
   {
      const F32 third = F32(1.0 / 3.0);
      return x >= 0.0f ? std::pow(x, third) : -std::pow(-x, third);
   }

   U32 solveQuadratic(F32 a, F32 b, F32 c, F32* x)
   {
      if (isZero(a))
      {
         if (isZero(b))
            return 0;
         x[0] = -c / b;
         return 1;
      }
      const F32 discriminant = b * b - 4.0f * a * c;
      if (isZero(discriminant))
      {
         x[0] = -b / (2.0f * a);
         return 1;
      }
      if (discriminant > 0.0f)
      {
         const F32 root = std::sqrt(discriminant);
         x[0] = (root - b) / (2.0f * a);
         x[1] = (-b - root) / (2.0f * a);
         if (x[0] > x[1])
            std::swap(x[0], x[1]);
         return 2;
      }
      return 0;
   }

   U32 solveCubic(F32 a, F32 b, F32 c, F32 d, F32* x)
   {
      if (isZero(a))
         return solveQuadratic(b, c, d, x);

      // Reduce to the depressed cubic t^3 + 3p t + 2q = 0 with x = t - A/3.
      const F32 A = b / a, B = c / a, C = d / a;
      const F32 p = F32((B - A * A * kThird) * kThird);
      const F32 q = F32((kTwoTwentySevenths * A * A * A - B * (A * kThird) + C) * 0.5);
      const F32 D = q * q + p * p * p;

      U32 count = 0;
      if (isZero(D))
      {
         if (isZero(q))
         {
            x[0] = 0.0f;
            count = 1;
         }
         else
         {
            const F32 u = cubeRoot(-q);
            x[0] = 2.0f * u;
            x[1] = -u;
            count = 2;
         }
      }
      else if (D < 0.0f)
      {
         // Three real roots. Rounding can push the cosine a hair beyond 1; clamped, acos never
         // returns NaN for a polynomial that has real roots.
         const F32 cosine = std::clamp(F32(-q / std::sqrt(-p * p * p)), -1.0f, 1.0f);
         const F32 phi = F32(std::acos(cosine) * kThird);
         const F32 t = 2.0f * std::sqrt(-p);
         x[0] = t * std::cos(phi);
         x[1] = -t * F32(std::cos(phi + std::numbers::pi / 3.0));
         x[2] = -t * F32(std::cos(phi - std::numbers::pi / 3.0));
         count = 3;
      }
      else if (D > 0.0f)
      {
         const F32 s = std::sqrt(D);
         x[0] = cubeRoot(s - q) - cubeRoot(s + q);
         count = 1;
      }

      const F32 shift = F32(A * kThird);
      for (U32 i = 0; i < count; i++)
         x[i] -= shift;
      sortAscending(x, count);
      return count;
   }

   U32 solveQuartic(F32 a, F32 b, F32 c, F32 d, F32 e, F32* x)
   {
      if (isZero(a))
         return solveCubic(b, c, d, e, x);

      // Reduce to the depressed quartic y^4 + p y^2 + q y + r = 0 with x = y - A/4.
      const F32 A = b / a, B = c / a, C = d / a, D = e / a;
      const F32 A2 = A * A;
      const F32 p = -0.375f * A2 + B;
      const F32 q = 0.125f * A2 * A - 0.5f * A * B + C;
      const F32 r = -(3.0f / 256.0f) * A2 * A2 + 0.0625f * A2 * B - 0.25f * A * C + D;

      U32 count = 0;
      if (isZero(r))
      {
         count = solveCubic(1.0f, 0.0f, p, q, x);
         x[count++] = 0.0f;
      }
      else
      {
         // Ferrari: one root of the resolvent cubic splits the quartic into two quadratics.
         F32 resolvent[3];
         if (solveCubic(1.0f, -0.5f * p, -r, 0.5f * r * p - 0.125f * q * q, resolvent) == 0)
            return 0;
         const F32 z = resolvent[0];
         F32 u = z * z - r;
         F32 v = 2.0f * z - p;
         if (isZero(u))
            u = 0.0f;
         else if (u > 0.0f)
            u = std::sqrt(u);
         else
            return 0;
         if (isZero(v))
            v = 0.0f;
         else if (v > 0.0f)
            v = std::sqrt(v);
         else
            return 0;
         const F32 sign = q >= 0.0f ? 1.0f : -1.0f;
         count = solveQuadratic(1.0f, sign * v, z - u, x);
         count += solveQuadratic(1.0f, -sign * v, z + u, x + count);
      }

      const F32 shift = 0.25f * A;
      for (U32 i = 0; i < count; i++)
         x[i] -= shift;
      sortAscending(x, count);
      return count;
   }
}
