/*
 * Integer and float rectangles that store a corner and a size, so the right and bottom edges are
 * derived as point + extent and lie just past the area covered. Only the integer form can be
 * clipped, through intersect, which works in place.
 */
#pragma once
// Rectangles as an upper-left corner and an extent (width, height).

#include "math/mPoint2.h"

struct RectI
{
   Point2I point;
   Point2I extent;

   constexpr RectI() = default;
   constexpr RectI(const Point2I& p, const Point2I& e) : point(p), extent(e) {}
   constexpr RectI(S32 x, S32 y, S32 w, S32 h) : point(x, y), extent(w, h) {}

   void set(S32 x, S32 y, S32 w, S32 h) { point.set(x, y); extent.set(w, h); }
   constexpr bool operator==(const RectI&) const = default;

   /// Keeps only the pixels this rectangle shares with other; false (this unchanged) when they
   /// share none.
   bool intersect(const RectI& other)
   {
      // The shared area runs from the larger of the two starts to the smaller of the two ends. (0,
      // 0, 10, 10) with (6, 4, 10, 10) gives edges 6, 4, 10, 10 and so the rectangle (6, 4, 4, 6).
      const S32 left = point.x > other.point.x ? point.x : other.point.x;
      const S32 top = point.y > other.point.y ? point.y : other.point.y;
      const S32 right = point.x + extent.x < other.point.x + other.extent.x ? point.x + extent.x
                                                                           : other.point.x + other.extent.x;
      const S32 bottom = point.y + extent.y < other.point.y + other.extent.y ? point.y + extent.y
                                                                            : other.point.y + other.extent.y;
      // Rectangles that merely touch have right == left and count as disjoint; testing before set
      // keeps this one unchanged.
      if (right <= left || bottom <= top)
         return false;
      set(left, top, right - left, bottom - top);
      return true;
   }
};

struct RectF
{
   Point2F point;
   Point2F extent;

   constexpr RectF() = default;
   constexpr RectF(const Point2F& p, const Point2F& e) : point(p), extent(e) {}
   constexpr RectF(F32 x, F32 y, F32 w, F32 h) : point(x, y), extent(w, h) {}

   void set(F32 x, F32 y, F32 w, F32 h) { point.set(x, y); extent.set(w, h); }
   constexpr bool operator==(const RectF&) const = default;
};

static_assert(sizeof(RectI) == 16 && sizeof(RectF) == 16, "registered as 16 bytes");
