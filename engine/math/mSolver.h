#pragma once
// Real roots of polynomials up to degree four. Roots are written in ascending order; entries at and
// beyond the returned count are left untouched. A leading coefficient of (nearly) zero falls
// through to the solver of the next lower degree.

#include "platform/types.h"

namespace Math
{
   /// -1e-8 < x < 1e-8.
   bool isZero(F32 x);
   /// The real cube root, odd around 0.
   F32 cubeRoot(F32 x);

   U32 solveQuadratic(F32 a, F32 b, F32 c, F32* x);
   U32 solveCubic(F32 a, F32 b, F32 c, F32 d, F32* x);
   U32 solveQuartic(F32 a, F32 b, F32 c, F32 d, F32 e, F32* x);
}
