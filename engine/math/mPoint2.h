/*
 * Small value types that start at (0, 0) and work component by component. The binary operators
 * return new points, while the compound ones and set change the object in place. Point2F adds
 * lengths; Point2F64 offers only storage and comparison, so its normalising is done by the table
 * routines, which take a pointer.
 */
#pragma once
// Two-component points: integer positions and sizes, float positions and vectors, and the
// double-precision vector that only the routine table uses.

#include "platform/types.h"

#include <cmath>

struct Point2I
{
   S32 x = 0;
   S32 y = 0;

   constexpr Point2I() = default;
   constexpr Point2I(S32 inX, S32 inY) : x(inX), y(inY) {}

   void set(S32 inX, S32 inY) { x = inX; y = inY; }

   constexpr Point2I operator+(const Point2I& o) const { return {x + o.x, y + o.y}; }
   constexpr Point2I operator-(const Point2I& o) const { return {x - o.x, y - o.y}; }
   constexpr Point2I operator*(S32 s) const { return {x * s, y * s}; }
   Point2I& operator+=(const Point2I& o) { x += o.x; y += o.y; return *this; }
   Point2I& operator-=(const Point2I& o) { x -= o.x; y -= o.y; return *this; }
   constexpr bool operator==(const Point2I&) const = default;
};

struct Point2F
{
   F32 x = 0.0f;
   F32 y = 0.0f;

   constexpr Point2F() = default;
   constexpr Point2F(F32 inX, F32 inY) : x(inX), y(inY) {}

   void set(F32 inX, F32 inY) { x = inX; y = inY; }

   // Enough for comparing distances without a square root: (3, 4) gives 25 here and 5 from len.
   F32 lenSquared() const { return x * x + y * y; }
   F32 len() const { return std::sqrt(lenSquared()); }

   constexpr Point2F operator+(const Point2F& o) const { return {x + o.x, y + o.y}; }
   constexpr Point2F operator-(const Point2F& o) const { return {x - o.x, y - o.y}; }
   constexpr Point2F operator*(F32 s) const { return {x * s, y * s}; }
   constexpr Point2F operator-() const { return {-x, -y}; }
   Point2F& operator+=(const Point2F& o) { x += o.x; y += o.y; return *this; }
   Point2F& operator-=(const Point2F& o) { x -= o.x; y -= o.y; return *this; }
   Point2F& operator*=(F32 s) { x *= s; y *= s; return *this; }
   // Exact comparison without tolerance: 0 equals -0, and a NaN component makes a point unequal
   // even to itself.
   constexpr bool operator==(const Point2F&) const = default;
};

struct Point2F64
{
   F64 x = 0.0;
   F64 y = 0.0;

   constexpr Point2F64() = default;
   constexpr Point2F64(F64 inX, F64 inY) : x(inX), y(inY) {}
   constexpr bool operator==(const Point2F64&) const = default;
};

// Adding a member or a virtual function to either type stops the build here.
static_assert(sizeof(Point2I) == 8 && sizeof(Point2F) == 8, "stored and registered as 8 bytes");
