#pragma once
// The rotation quaternion (x, y, z, w).

#include "math/mEuler.h"
#include "platform/types.h"

class MatrixF;
struct AxisAngleF;

struct QuatF
{
   F32 x = 0.0f;
   F32 y = 0.0f;
   F32 z = 0.0f;
   F32 w = 1.0f;

   constexpr QuatF() = default;
   constexpr QuatF(F32 inX, F32 inY, F32 inZ, F32 inW) : x(inX), y(inY), z(inZ), w(inW) {}

   void set(F32 inX, F32 inY, F32 inZ, F32 inW) { x = inX; y = inY; z = inZ; w = inW; }

   QuatF& setFromEuler(const EulerF& e);
   /// The axis is used as given (not normalised).
   QuatF& setFromAxisAngle(const AxisAngleF& a);
   QuatF& setFromMatrix(const MatrixF& m);
   /// this = this (x) other, this on the left.
   QuatF& multiply(const QuatF& other);
   /// Unit length; a zero quaternion becomes the identity rotation.
   QuatF& normalize();
   /// The rotation matrix; the identity when the vector part is (nearly) zero.
   void toMatrix(MatrixF* out) const;
};
