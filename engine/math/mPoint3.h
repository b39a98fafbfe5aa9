#pragma once
// Three-component vectors: the float point used everywhere, and the double-precision one that only
// the routine table uses.

#include "platform/types.h"

#include <cmath>

struct Point3F
{
   F32 x = 0.0f;
   F32 y = 0.0f;
   F32 z = 0.0f;

   constexpr Point3F() = default;
   constexpr Point3F(F32 inX, F32 inY, F32 inZ) : x(inX), y(inY), z(inZ) {}

   void set(F32 inX, F32 inY, F32 inZ) { x = inX; y = inY; z = inZ; }

   static constexpr F32 dot(const Point3F& a, const Point3F& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
   F32 lenSquared() const { return dot(*this, *this); }
   F32 len() const { return std::sqrt(lenSquared()); }

   /// Component access in x, y, z order (the box and matrix routines walk the axes by index).
   F32& operator[](U32 i) { return i == 0 ? x : (i == 1 ? y : z); }
   F32 operator[](U32 i) const { return i == 0 ? x : (i == 1 ? y : z); }

   constexpr Point3F operator+(const Point3F& o) const { return {x + o.x, y + o.y, z + o.z}; }
   constexpr Point3F operator-(const Point3F& o) const { return {x - o.x, y - o.y, z - o.z}; }
   constexpr Point3F operator*(F32 s) const { return {x * s, y * s, z * s}; }
   constexpr Point3F operator-() const { return {-x, -y, -z}; }
   Point3F& operator+=(const Point3F& o) { x += o.x; y += o.y; z += o.z; return *this; }
   Point3F& operator-=(const Point3F& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
   Point3F& operator*=(F32 s) { x *= s; y *= s; z *= s; return *this; }
   constexpr bool operator==(const Point3F&) const = default;
};

/// out = a x b. out may be a or b.
inline void mCross(const Point3F& a, const Point3F& b, Point3F* out)
{
   const Point3F r(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
   *out = r;
}

struct Point3F64
{
   F64 x = 0.0;
   F64 y = 0.0;
   F64 z = 0.0;

   constexpr Point3F64() = default;
   constexpr Point3F64(F64 inX, F64 inY, F64 inZ) : x(inX), y(inY), z(inZ) {}
   constexpr bool operator==(const Point3F64&) const = default;
};

static_assert(sizeof(Point3F) == 12, "stored and registered as 12 bytes");
