#pragma once
// The compact rotation of shape files and the quaternion blend the animation uses.

#include "math/mQuat.h"
#include "platform/types.h"

/// A rotation stored as four S16 components, each the float component times 32767.
struct Quat16
{
   S16 x = 0, y = 0, z = 0, w = 32767;

   enum : S32
   {
      MaxValue = 32767,
   };

   QuatF getQuatF() const
   {
      return QuatF(F32(x) / F32(MaxValue), F32(y) / F32(MaxValue), F32(z) / F32(MaxValue), F32(w) / F32(MaxValue));
   }
   void set(const QuatF& q)
   {
      x = S16(q.x * F32(MaxValue));
      y = S16(q.y * F32(MaxValue));
      z = S16(q.z * F32(MaxValue));
      w = S16(q.w * F32(MaxValue));
   }
   bool operator==(const Quat16&) const = default;
};
static_assert(sizeof(Quat16) == 8, "stored as four 16-bit words");

/// The normalised blend of two rotations: the linear blend along the shorter arc, brought back
/// near unit length by a polynomial in its squared length (cheaper than a square root and within
/// about 2% of it for any pair).
QuatF quatInterpolate(const QuatF& a, const QuatF& b, F32 t);
