#pragma once
// Rotation angles about the x, y and z axes, in radians.

#include "platform/types.h"

struct EulerF
{
   F32 x = 0.0f;
   F32 y = 0.0f;
   F32 z = 0.0f;

   constexpr EulerF() = default;
   constexpr EulerF(F32 inX, F32 inY, F32 inZ) : x(inX), y(inY), z(inZ) {}
   void set(F32 inX, F32 inY, F32 inZ) { x = inX; y = inY; z = inZ; }
};
