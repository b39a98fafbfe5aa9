/*
 * Holds a rotation as an axis and an angle and converts it to and from quaternions and matrices,
 * the matrix conversions passing through a quaternion.
 */
#pragma once
// A rotation by an angle (radians) about an axis.

#include "math/mPoint3.h"

class MatrixF;
struct QuatF;

struct AxisAngleF
{
   Point3F axis{1.0f, 0.0f, 0.0f};
   F32 angle = 0.0f;

   constexpr AxisAngleF() = default;
   constexpr AxisAngleF(const Point3F& inAxis, F32 inAngle) : axis(inAxis), angle(inAngle) {}

   void set(const Point3F& inAxis, F32 inAngle) { axis = inAxis; angle = inAngle; }

   AxisAngleF& setFromQuat(const QuatF& q);
   AxisAngleF& setFromMatrix(const MatrixF& m);
   void toMatrix(MatrixF* out) const;
};
