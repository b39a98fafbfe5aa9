/*
 * Holds four floats with exact, component-by-component equality. A default-constructed value is 0
 * throughout, w included, so code that wants a homogeneous point must set w itself.
 */
#pragma once
// The four-component vector (homogeneous points and plain quadruples).

#include "platform/types.h"

struct Point4F
{
   F32 x = 0.0f;
   F32 y = 0.0f;
   F32 z = 0.0f;
   F32 w = 0.0f;

   constexpr Point4F() = default;
   constexpr Point4F(F32 inX, F32 inY, F32 inZ, F32 inW) : x(inX), y(inY), z(inZ), w(inW) {}

   void set(F32 inX, F32 inY, F32 inZ, F32 inW) { x = inX; y = inY; z = inZ; w = inW; }
   constexpr bool operator==(const Point4F&) const = default;
};

static_assert(sizeof(Point4F) == 16, "stored and registered as 16 bytes");
