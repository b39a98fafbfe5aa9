#pragma once
// Double-precision vector helpers of the collision tests and responses. The tests square
// coordinates and velocities: in float, a body far out (coordinates near 1e19) or a huge velocity
// would overflow into infinities and their differences into NaN. Results go back to float once,
// held to the largest finite floats.

#include "scene/pointTransforms.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace z2dCollisionGeometry
{
   struct Vec
   {
      F64 x = 0.0;
      F64 y = 0.0;

      Vec() = default;
      Vec(F64 inX, F64 inY) : x(inX), y(inY) {}
      explicit Vec(const Point2F& p) : x(p.x), y(p.y) {}

      Vec operator+(const Vec& o) const { return {x + o.x, y + o.y}; }
      Vec operator-(const Vec& o) const { return {x - o.x, y - o.y}; }
      Vec operator-() const { return {-x, -y}; }
      Vec operator*(F64 k) const { return {x * k, y * k}; }
      F64 dot(const Vec& o) const { return x * o.x + y * o.y; }
      F64 cross(const Vec& o) const { return x * o.y - y * o.x; }
      F64 lengthSquared() const { return x * x + y * y; }
      F64 length() const { return std::sqrt(x * x + y * y); }
      /// (-y, x): a quarter turn.
      Vec perp() const { return {-y, x}; }
      Vec rotated(const z2dRotationMatrix& r) const { return {r.m[0] * x + r.m[1] * y, r.m[2] * x + r.m[3] * y}; }
      /// Unit length; a zero or unmeasurable vector gives (0, 0), never NaN.
      Vec unit() const
      {
         const F64 l = length();
         if (!(l > 0.0) || !std::isfinite(l))
            return {0.0, 0.0};
         return {x / l, y / l};
      }
      /// Scaled to the length; a zero vector stays zero.
      Vec scaledTo(F64 newLength) const { return unit() * newLength; }
      bool isZero() const { return x == 0.0 && y == 0.0; }
   };

   /// A double as a float, held to the largest finite floats (NaN stays NaN).
   inline F32 toFloat(F64 value)
   {
      constexpr F64 kLargest = std::numeric_limits<F32>::max();
#if defined(__SSE2__)
      // One max and one min instruction instead of branches: every result of the collision tests
      // passes here. Each keeps its second operand when the comparison fails, as NaN fails both.
      const __m128d atLeast = _mm_max_sd(_mm_set_sd(-kLargest), _mm_set_sd(value));
      return F32(_mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(kLargest), atLeast)));
#else
      return F32(value > kLargest ? kLargest : value < -kLargest ? -kLargest : value);
#endif
   }

   inline Point2F toPoint(const Vec& v)
   {
#if defined(__SSE2__)
      // Both coordinates at once, as toFloat holds each.
      constexpr F64 kLargest = std::numeric_limits<F32>::max();
      const __m128d atLeast = _mm_max_pd(_mm_set1_pd(-kLargest), _mm_set_pd(v.y, v.x));
      const __m128 both = _mm_cvtpd_ps(_mm_min_pd(_mm_set1_pd(kLargest), atLeast));
      return Point2F(_mm_cvtss_f32(both), _mm_cvtss_f32(_mm_shuffle_ps(both, both, 1)));
#else
      return Point2F(toFloat(v.x), toFloat(v.y));
#endif
   }
}
