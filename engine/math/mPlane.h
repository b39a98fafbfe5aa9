#pragma once
// A plane as a unit normal (x, y, z) and an offset d: p lies on it when x*p.x + y*p.y + z*p.z + d = 0.

#include "math/mPoint3.h"

struct PlaneF
{
   F32 x = 0.0f;
   F32 y = 0.0f;
   F32 z = 0.0f;
   F32 d = 0.0f;

   constexpr PlaneF() = default;
   constexpr PlaneF(F32 inX, F32 inY, F32 inZ, F32 inD) : x(inX), y(inY), z(inZ), d(inD) {}
   PlaneF(const Point3F& point, const Point3F& normal) { set(point, normal); }

   /// The plane through point with the given normal, normalised by the routine table.
   void set(const Point3F& point, const Point3F& normal);

   Point3F normal() const { return {x, y, z}; }
   /// Signed distance of p from the plane.
   F32 distToPlane(const Point3F& p) const { return x * p.x + y * p.y + z * p.z + d; }
};
