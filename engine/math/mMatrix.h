#pragma once
// The 4x4 transform, row-major: element (row r, column c) is m[4r + c]. The upper-left 3x3 block
// holds rotation and scale, m3, m7 and m11 the translation, and the fourth row is 0 0 0 1 in every
// transform the engine builds. Products compose as A x B.

#include "math/mMathFn.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"

#include <cstring>

class MatrixF
{
public:
   F32 m[16];

   /// Uninitialised unless asked for the identity.
   MatrixF() = default;
   explicit MatrixF(bool identity)
   {
      if (identity)
         setIdentity();
   }

   F32& operator[](U32 i) { return m[i]; }
   F32 operator[](U32 i) const { return m[i]; }
   F32& operator()(U32 row, U32 col) { return m[4 * row + col]; }
   F32 operator()(U32 row, U32 col) const { return m[4 * row + col]; }
   operator F32*() { return m; }
   operator const F32*() const { return m; }

   MatrixF& setIdentity()
   {
      static const F32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      std::memcpy(m, kIdentity, sizeof(m));
      return *this;
   }
   bool isIdentity() const
   {
      for (U32 i = 0; i < 16; i++)
         if (m[i] != ((i % 5) == 0 ? 1.0f : 0.0f))
            return false;
      return true;
   }

   Point3F getPosition() const { return {m[3], m[7], m[11]}; }
   void setPosition(const Point3F& p)
   {
      m[3] = p.x;
      m[7] = p.y;
      m[11] = p.z;
   }
   /// Column c of the 3x3 block.
   Point3F getColumn(U32 c) const { return {m[c], m[4 + c], m[8 + c]}; }
   void setColumn(U32 c, const Point3F& v)
   {
      m[c] = v.x;
      m[4 + c] = v.y;
      m[8 + c] = v.z;
   }

   /// this = this x other.
   MatrixF& multiply(const MatrixF& other)
   {
      MatrixF copy = *this;
      Math::matrixMultiply(copy.m, other.m, m);
      return *this;
   }
   /// this = a x b.
   MatrixF& mul(const MatrixF& a, const MatrixF& b)
   {
      if (&a == this || &b == this)
      {
         MatrixF result;
         Math::matrixMultiply(a.m, b.m, result.m);
         *this = result;
      }
      else
         Math::matrixMultiply(a.m, b.m, m);
      return *this;
   }

   /// out = 3x3 block x in (no translation).
   void mulVector(const Point3F& in, Point3F* out) const
   {
      const Point3F r(m[0] * in.x + m[1] * in.y + m[2] * in.z,
                      m[4] * in.x + m[5] * in.y + m[6] * in.z,
                      m[8] * in.x + m[9] * in.y + m[10] * in.z);
      *out = r;
   }
   /// out = 3x3 block x in + translation.
   void mulP(const Point3F& in, Point3F* out) const
   {
      const Point3F r(m[0] * in.x + m[1] * in.y + m[2] * in.z + m[3],
                      m[4] * in.x + m[5] * in.y + m[6] * in.z + m[7],
                      m[8] * in.x + m[9] * in.y + m[10] * in.z + m[11]);
      *out = r;
   }
   void mulP(Point3F& point) const { mulP(point, &point); }
   void mul(const Point4F& in, Point4F* out) const { Math::matrixMulPoint4F(m, in, out); }

   MatrixF& inverse()
   {
      Math::matrixInverse(m);
      return *this;
   }
   MatrixF& affineInverse()
   {
      Math::matrixAffineInverse(m);
      return *this;
   }
   MatrixF& transpose()
   {
      Math::matrixTranspose(m);
      return *this;
   }
   MatrixF& scale(const Point3F& s)
   {
      Math::matrixScale(m, s);
      return *this;
   }
   MatrixF& normalize()
   {
      Math::matrixNormalize(m);
      return *this;
   }
   F32 determinant() const { return Math::matrixDeterminant(m); }
};

static_assert(sizeof(MatrixF) == 64, "registered as 64 bytes");
