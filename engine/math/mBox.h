/*
 * Stores a box as two corners taken exactly as given, so callers put min and max in order; the
 * centre is their midpoint either way.
 */
#pragma once
// The axis-aligned box.

#include "math/mPoint3.h"

struct Box3F
{
   Point3F min;
   Point3F max;

   constexpr Box3F() = default;
   constexpr Box3F(const Point3F& inMin, const Point3F& inMax) : min(inMin), max(inMax) {}

   void getCenter(Point3F* out) const
   {
      out->x = (min.x + max.x) * 0.5f;
      out->y = (min.y + max.y) * 0.5f;
      out->z = (min.z + max.z) * 0.5f;
   }
   constexpr bool operator==(const Box3F&) const = default;
};

static_assert(sizeof(Box3F) == 24, "registered as 24 bytes");
