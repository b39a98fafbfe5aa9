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

   /// Room for a polygon's points (polygons have at most 64).
   constexpr U32 kMaxRowPoints = 64;

   /// A polygon's points as two rows of coordinates, the point count rounded up to a multiple of
   /// four with copies of the first point: the projections then run four points a turn with no
   /// remainder, and a repeated point changes no extreme.
   struct PointRows
   {
      alignas(16) F64 x[kMaxRowPoints];
      alignas(16) F64 y[kMaxRowPoints];
      U32 padded = 0;

      void pad(U32 n)
      {
         padded = (n + 3) & ~3u;
         for (U32 i = n; i < padded; ++i)
         {
            x[i] = x[0];
            y[i] = y[0];
         }
      }
      Vec operator[](U32 i) const { return Vec(x[i], y[i]); }
   };
   static_assert(kMaxRowPoints % 4 == 0, "rows round up to four points within their room");

#if defined(__SSE2__)
   /// The least and greatest of axis.dot(point) over the rows, each still in two lanes (the
   /// points of even and of odd places); fold folds the lanes. Each projection is the same
   /// product sum as Vec::dot's, and the least and greatest of a set do not depend on the order
   /// it is visited in, so the lanes give the scalar loop's answer. The collision tests and the
   /// body's stored ranges of its own edges both take their ranges from here, so the two agree to
   /// the last bit.
   [[gnu::always_inline]] inline void rangeLanes(const PointRows& rows, const Vec& axis, __m128d& lo, __m128d& hi)
   {
      const __m128d ax = _mm_set1_pd(axis.x), ay = _mm_set1_pd(axis.y);
      const auto project = [&](U32 i) {
         return _mm_add_pd(_mm_mul_pd(ax, _mm_load_pd(rows.x + i)), _mm_mul_pd(ay, _mm_load_pd(rows.y + i)));
      };
      const __m128d p0 = project(0), p1 = project(2);
      lo = _mm_min_pd(p0, p1);
      hi = _mm_max_pd(p0, p1);
      for (U32 i = 4; i < rows.padded; i += 4)
      {
         const __m128d q0 = project(i), q1 = project(i + 2);
         lo = _mm_min_pd(lo, _mm_min_pd(q0, q1));
         hi = _mm_max_pd(hi, _mm_max_pd(q0, q1));
      }
   }
#endif

   /// The least and greatest of axis.dot(point) over the rows.
   [[gnu::always_inline]] inline void projectRange(const PointRows& rows, const Vec& axis, F64& least, F64& greatest)
   {
#if defined(__SSE2__)
      __m128d lo, hi;
      rangeLanes(rows, axis, lo, hi);
      least = _mm_cvtsd_f64(_mm_min_sd(lo, _mm_unpackhi_pd(lo, lo)));
      greatest = _mm_cvtsd_f64(_mm_max_sd(hi, _mm_unpackhi_pd(hi, hi)));
#else
      least = greatest = axis.x * rows.x[0] + axis.y * rows.y[0];
      for (U32 i = 1; i < rows.padded; ++i)
      {
         const F64 p = axis.x * rows.x[i] + axis.y * rows.y[i];
         least = p < least ? p : least;
         greatest = p > greatest ? p : greatest;
      }
#endif
   }
}
