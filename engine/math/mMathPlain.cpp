// The plain versions of every routine table entry, written for clarity; Math::init installs them
// first and then replaces a few by processor-specific versions.

#include "math/mMathFn.h"
#include "math/mPlane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Math
{
   // p must not have zero length: the factor would be infinite and the components NaN.
   void normalizePoint3F64To(Point3F64* p, F64 len)
   {
      const F64 factor = len / std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z);
      p->x *= factor;
      p->y *= factor;
      p->z *= factor;
   }
}

// Unqualified names below must find these functions and not the Math:: wrappers of the same
// names, which call through the table: hence the named namespace.
namespace Math::Plain
{
   // The product is formed in 64 bits, so only the quotient has to fit in 32: 100000 * 100000 /
   // 50000 passes through 10000000000 and returns 200000. The signed quotient is truncated towards
   // zero, and c must not be 0.
   S32 mulDivSigned(S32 a, S32 b, S32 c) { return S32(S64(a) * S64(b) / S64(c)); }
   U32 mulDivUnsigned(U32 a, U32 b, U32 c) { return U32(U64(a) * U64(b) / U64(c)); }

   // Cubic through the two middle points: t = 0 leaves 0.5 * 2 * p1 = p1, and at t = 1 the
   // coefficients of p0, p1 and p3 cancel and leave p2. The outer points only shape the tangents,
   // (p2 - p0) / 2 at the start.
   F32 catmullRom(F32 t, F32 p0, F32 p1, F32 p2, F32 p3)
   {
      return 0.5f * ((3.0f * p1 - 3.0f * p2 + p3 - p0) * t * t * t
                     + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t
                     + (p2 - p0) * t
                     + 2.0f * p1);
   }

   // The two-component versions have no branch for zero length, unlike normalizePoint3F, so
   // callers must pass a non-zero vector.
   void normalizePoint2F(Point2F* p)
   {
      const F32 factor = 1.0f / std::sqrt(p->x * p->x + p->y * p->y);
      p->x *= factor;
      p->y *= factor;
   }
   void normalizePoint2FTo(Point2F* p, F32 len)
   {
      const F32 factor = len / std::sqrt(p->x * p->x + p->y * p->y);
      p->x *= factor;
      p->y *= factor;
   }
   void normalizePoint2F64(Point2F64* p)
   {
      const F64 factor = 1.0 / std::sqrt(p->x * p->x + p->y * p->y);
      p->x *= factor;
      p->y *= factor;
   }
   void normalizePoint2F64To(Point2F64* p, F64 len)
   {
      const F64 factor = len / std::sqrt(p->x * p->x + p->y * p->y);
      p->x *= factor;
      p->y *= factor;
   }

   void normalizePoint3F(Point3F* p)
   {
      const F32 squared = p->x * p->x + p->y * p->y + p->z * p->z;
      // A zero vector becomes the unit z axis instead of NaN. Vectors so short that their squares
      // underflow to 0 take this branch too. PlaneF::set and matrixNormalize reach this function
      // through the table and so get a unit vector even from a zero one.
      if (squared == 0.0f)
      {
         p->set(0.0f, 0.0f, 1.0f);
         return;
      }
      const F32 factor = 1.0f / std::sqrt(squared);
      *p *= factor;
   }
   void normalizePoint3FTo(Point3F* p, F32 len)
   {
      // There is no fallback direction here: the length of p must not be zero.
      const F32 factor = len / std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z);
      *p *= factor;
   }
   // Weights a by 1 - t and b by t, so t = 0 gives a and t = 1 gives b; t is not clamped, and
   // values outside that range extrapolate. The three results are computed before out is written,
   // so out may be a or b.
   void lerpPoint3F(const Point3F* a, const Point3F* b, F32 t, Point3F* out)
   {
      const F32 u = 1.0f - t;
      out->set(a->x * u + b->x * t, a->y * u + b->y * t, a->z * u + b->z * t);
   }
   void normalizePoint3F64(Point3F64* p)
   {
      const F64 factor = 1.0 / std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z);
      p->x *= factor;
      p->y *= factor;
      p->z *= factor;
   }
   void lerpPoint3F64(const Point3F64* a, const Point3F64* b, F64 t, Point3F64* out)
   {
      const F64 u = 1.0 - t;
      *out = Point3F64(a->x * u + b->x * t, a->y * u + b->y * t, a->z * u + b->z * t);
   }

   // The offset counts bytes, not points, which lets the bulk routines read positions embedded in
   // larger records.
   const Point3F& pointAt(const void* base, S64 byteOffset)
   {
      return *reinterpret_cast<const Point3F*>(static_cast<const U8*>(base) + byteOffset);
   }
   void dotPoint3FBulk(const Point3F* v, const void* base, U32 count, S32 stride, F32* out)
   {
      // The offset is widened to 64 bits before multiplying: element 100000000 with stride 32 lies
      // 3200000000 bytes in, beyond the range of S32.
      for (U32 i = 0; i < count; i++)
         out[i] = Point3F::dot(*v, pointAt(base, S64(i) * stride));
   }
   void dotPoint3FBulkIndexed(const Point3F* v, const void* base, U32 count, S32 stride, const U32* index, F32* out)
   {
      // The index picks the source point, while results are packed in index order: index {7, 2}
      // puts the product for point 7 in out[0] and for point 2 in out[1].
      for (U32 i = 0; i < count; i++)
         out[i] = Point3F::dot(*v, pointAt(base, S64(stride) * index[i]));
   }

   void matrixIdentity(F32* m)
   {
      static const F32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      std::memcpy(m, kIdentity, sizeof(kIdentity));
   }

   // Expects a unit quaternion; another length would bring scale and skew into the block. The
   // signs agree with matrixFromEuler: for a turn by angle a about z, z = sin(a/2) and w =
   // cos(a/2), so m[1] = 2zw = sin(a), the same element that receives sz there.
   void quatToMatrix(F32 x, F32 y, F32 z, F32 w, F32* m)
   {
      const F32 xx = x * x, yy = y * y, zz = z * z;
      const F32 xy = x * y, xz = x * z, yz = y * z;
      const F32 xw = x * w, yw = y * w, zw = z * w;
      m[0] = 1.0f - 2.0f * (yy + zz);
      m[1] = 2.0f * (xy + zw);
      m[2] = 2.0f * (xz - yw);
      m[4] = 2.0f * (xy - zw);
      m[5] = 1.0f - 2.0f * (xx + zz);
      m[6] = 2.0f * (yz + xw);
      m[8] = 2.0f * (xz + yw);
      m[9] = 2.0f * (yz - xw);
      m[10] = 1.0f - 2.0f * (xx + yy);
      m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
      m[15] = 1.0f;
   }

   void matrixFromEuler(const EulerF& e, F32* m)
   {
      if (e.x == 0.0f && e.y == 0.0f && e.z == 0.0f)
      {
         Math::matrixIdentity(m);
         return;
      }
      // A zero angle contributes sine 0 and cosine 1; a single-axis rotation is written directly
      // so that its untouched elements are plain zeros.
      F32 sx = 0.0f, cx = 1.0f, sy = 0.0f, cy = 1.0f, sz = 0.0f, cz = 1.0f;
      if (e.x != 0.0f)
         Math::sinCos(e.x, sx, cx);
      if (e.y != 0.0f)
         Math::sinCos(e.y, sy, cy);
      if (e.z != 0.0f)
         Math::sinCos(e.z, sz, cz);

      // The single-axis cases below write only four elements, so the identity must be in place
      // first. It also supplies the zero translation and the fourth row for the general case.
      matrixIdentity(m);
      if (e.y == 0.0f && e.z == 0.0f)
      {
         m[5] = cx;
         m[6] = sx;
         m[9] = -sx;
         m[10] = cx;
         return;
      }
      if (e.x == 0.0f && e.z == 0.0f)
      {
         m[0] = cy;
         m[2] = -sy;
         m[8] = sy;
         m[10] = cy;
         return;
      }
      if (e.x == 0.0f && e.y == 0.0f)
      {
         m[0] = cz;
         m[1] = sz;
         m[4] = -sz;
         m[5] = cz;
         return;
      }
      // General case, the product Y x X x Z of the single-axis matrices above: a column vector is
      // turned about z first, then x, then y. Changing the order changes the result whenever two
      // or more angles are non-zero.
      m[0] = cz * cy - sx * sy * sz;
      m[1] = sx * cz * sy + sz * cy;
      m[2] = -cx * sy;
      m[4] = -cx * sz;
      m[5] = cx * cz;
      m[6] = sx;
      m[8] = sx * sz * cy + cz * sy;
      m[9] = sz * sy - sx * cz * cy;
      m[10] = cx * cy;
   }

   void matrixFromEulerPoint(const EulerF& e, const Point3F& p, F32* m)
   {
      // The rotation comes first because it clears the translation elements that are filled in
      // next.
      Math::matrixFromEuler(e, m);
      m[3] = p.x;
      m[7] = p.y;
      m[11] = p.z;
   }

   // Expands the 3x3 block along its first column; translation and fourth row are ignored. With 0
   // 0 0 1 as the fourth row this equals the full determinant. A pure scale by 2, 3 and 4 gives
   // 24.
   F32 matrixDeterminant(const F32* m)
   {
      return m[0] * (m[5] * m[10] - m[6] * m[9])
             + m[4] * (m[2] * m[9] - m[1] * m[10])
             + m[8] * (m[1] * m[6] - m[2] * m[5]);
   }

   // Inverts the 3x3 block as its cofactors divided by the determinant, which must not be zero.
   // The fourth row is neither read nor written, so it has to be 0 0 0 1 for the result to be the
   // inverse.
   void matrixInverse(F32* m)
   {
      const F32 f = 1.0f / Math::matrixDeterminant(m);
      // Every cofactor reads original elements, so the results are collected here before any are
      // stored in m.
      F32 r[9];
      r[0] = f * (m[5] * m[10] - m[6] * m[9]);
      r[1] = f * (m[2] * m[9] - m[1] * m[10]);
      r[2] = f * (m[1] * m[6] - m[2] * m[5]);
      r[3] = f * (m[6] * m[8] - m[4] * m[10]);
      r[4] = f * (m[0] * m[10] - m[2] * m[8]);
      r[5] = f * (m[2] * m[4] - m[0] * m[6]);
      r[6] = f * (m[4] * m[9] - m[5] * m[8]);
      r[7] = f * (m[1] * m[8] - m[0] * m[9]);
      r[8] = f * (m[0] * m[5] - m[1] * m[4]);
      const F32 tx = -m[3], ty = -m[7], tz = -m[11];
      m[0] = r[0]; m[1] = r[1]; m[2] = r[2];
      m[4] = r[3]; m[5] = r[4]; m[6] = r[5];
      m[8] = r[6]; m[9] = r[7]; m[10] = r[8];
      // The new translation is the inverted block applied to the negated old one, so the block
      // must already be stored. With scale 2 and translation 6 on x, m[0] is 0.5 and m[3] becomes
      // -3: x = 5 maps to 16 and back to 16 * 0.5 - 3 = 5.
      m[3] = m[0] * tx + m[1] * ty + m[2] * tz;
      m[7] = m[4] * tx + m[5] * ty + m[6] * tz;
      m[11] = m[8] * tx + m[9] * ty + m[10] * tz;
   }

   // Uses the transpose of the 3x3 block as its inverse, which holds only for a pure rotation or
   // reflection. A block scaled by 2 would stay scaled by 2 instead of becoming 0.5; such matrices
   // need matrixInverse.
   void matrixAffineInverse(F32* m)
   {
      std::swap(m[1], m[4]);
      std::swap(m[2], m[8]);
      std::swap(m[6], m[9]);
      const F32 tx = m[3], ty = m[7], tz = m[11];
      // Reads the block after the swaps: the new translation is the old one turned back and
      // negated.
      m[3] = -(m[0] * tx + m[1] * ty + m[2] * tz);
      m[7] = -(m[4] * tx + m[5] * ty + m[6] * tz);
      m[11] = -(m[8] * tx + m[9] * ty + m[10] * tz);
   }

   // Transposes all 16 elements, so a translation moves into the fourth row; the diagonal stays in
   // place.
   void matrixTranspose(F32* m)
   {
      std::swap(m[1], m[4]);
      std::swap(m[2], m[8]);
      std::swap(m[3], m[12]);
      std::swap(m[6], m[9]);
      std::swap(m[7], m[13]);
      std::swap(m[11], m[14]);
   }

   void matrixScale(F32* m, const Point3F& s)
   {
      // Scales the first three columns, which is m x diag(s): a point is scaled before it is
      // rotated, and the translation column stays as it was.
      for (U32 r = 0; r < 4; r++)
      {
         m[4 * r] *= s.x;
         m[4 * r + 1] *= s.y;
         m[4 * r + 2] *= s.z;
      }
   }

   // Rebuilds the 3x3 block with perpendicular unit columns. The first column keeps its direction,
   // the second stays in the plane of the first two, and the stored third is never read. Scale is
   // lost; translation and fourth row are kept.
   void matrixNormalize(F32* m)
   {
      Point3F col0(m[0], m[4], m[8]);
      Point3F col1(m[1], m[5], m[9]);
      Point3F col2;
      mCross(col0, col1, &col2);
      mCross(col2, col0, &col1);
      // Normalising after both cross products is enough, since the lengths of their inputs do not
      // change the directions.
      Math::normalizePoint3F(&col0);
      Math::normalizePoint3F(&col1);
      Math::normalizePoint3F(&col2);
      const Point3F cols[3] = {col0, col1, col2};
      for (U32 c = 0; c < 3; c++)
      {
         m[c] = cols[c].x;
         m[4 + c] = cols[c].y;
         m[8 + c] = cols[c].z;
      }
   }

   void matrixMulPoint4F(const F32* m, const Point4F& v, Point4F* out)
   {
      // The result is completed before it is stored, so out may point to v.
      const Point4F r(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                      m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                      m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                      m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
      *out = r;
   }

   void matrixMulScalePlane(const F32* m, const Point3F& scale, const PlaneF& in, PlaneF* out)
   {
      // A point of the plane goes through the scale and the full transform; the normal goes
      // through the rotation with the inverse scale, so that it stays perpendicular.
      const Point3F onPlane(-in.d * in.x * scale.x, -in.d * in.y * scale.y, -in.d * in.z * scale.z);
      // Assumes m holds rotation and translation only, with the scale passed separately. For the
      // plane (1, 0, 0, -2), scale 3 and an identity m, the point is (6, 0, 0) and the normal
      // (1/3, 0, 0), from which set makes (1, 0, 0, -6).
      const Point3F point(m[0] * onPlane.x + m[1] * onPlane.y + m[2] * onPlane.z + m[3],
                          m[4] * onPlane.x + m[5] * onPlane.y + m[6] * onPlane.z + m[7],
                          m[8] * onPlane.x + m[9] * onPlane.y + m[10] * onPlane.z + m[11]);
      // Each scale component must be non-zero. The length of n does not matter, because set
      // normalises it.
      const Point3F n(in.x / scale.x, in.y / scale.y, in.z / scale.z);
      const Point3F normal(m[0] * n.x + m[1] * n.y + m[2] * n.z,
                           m[4] * n.x + m[5] * n.y + m[6] * n.z,
                           m[8] * n.x + m[9] * n.y + m[10] * n.z);
      out->set(point, normal);
   }

   // Replaces the box by the axis-aligned box that encloses its transformed form, without visiting
   // the eight corners. A rotation can make it larger, so repeated use lets the box grow.
   void matrixMulBox(const F32* m, Point3F* min, Point3F* max)
   {
      const Point3F inMin = *min, inMax = *max;
      // Both corners start at the translation, and each matrix element then adds its own smallest
      // and largest contribution.
      Point3F outMin(m[3], m[7], m[11]);
      Point3F outMax = outMin;
      for (U32 r = 0; r < 3; r++)
         for (U32 c = 0; c < 3; c++)
         {
            const F32 a = m[4 * r + c] * inMin[c];
            const F32 b = m[4 * r + c] * inMax[c];
            // A negative element swaps which corner gives the minimum: -1 with the range 1 to 3
            // gives a = -1 and b = -3, so -3 goes to outMin and -1 to outMax.
            outMin[r] += std::min(a, b);
            outMax[r] += std::max(a, b);
         }
      *min = outMin;
      *max = outMax;
   }
}

namespace Math::Plain
{
   // Each output row is written while a and b are still being read, so out must not overlap
   // either.
   void matrixMultiply(const F32* a, const F32* b, F32* out)
   {
      for (U32 r = 0; r < 4; r++)
         for (U32 c = 0; c < 4; c++)
            out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
   }

   // Being constexpr, this lets gRoutines below be initialised before any static constructor runs.
   // The initialisers must follow the member order of RoutineTable, and a member left out would be
   // a null pointer.
   constexpr RoutineTable kPlainRoutines = {
      .mulDivSigned = mulDivSigned,
      .mulDivUnsigned = mulDivUnsigned,
      .catmullRom = catmullRom,
      .normalizePoint2F = normalizePoint2F,
      .normalizePoint2FTo = normalizePoint2FTo,
      .normalizePoint2F64 = normalizePoint2F64,
      .normalizePoint2F64To = normalizePoint2F64To,
      .normalizePoint3F = normalizePoint3F,
      .normalizePoint3FTo = normalizePoint3FTo,
      .lerpPoint3F = lerpPoint3F,
      .normalizePoint3F64 = normalizePoint3F64,
      .lerpPoint3F64 = lerpPoint3F64,
      .dotPoint3FBulk = dotPoint3FBulk,
      .dotPoint3FBulkIndexed = dotPoint3FBulkIndexed,
      .quatToMatrix = quatToMatrix,
      .matrixFromEuler = matrixFromEuler,
      .matrixFromEulerPoint = matrixFromEulerPoint,
      .matrixIdentity = matrixIdentity,
      .matrixInverse = matrixInverse,
      .matrixAffineInverse = matrixAffineInverse,
      .matrixTranspose = matrixTranspose,
      .matrixScale = matrixScale,
      .matrixNormalize = matrixNormalize,
      .matrixDeterminant = matrixDeterminant,
      .matrixMultiply = matrixMultiply,
      .matrixMulPoint4F = matrixMulPoint4F,
      .matrixMulScalePlane = matrixMulScalePlane,
      .matrixMulBox = matrixMulBox,
   };

   void installAll(RoutineTable& t)
   {
      t = kPlainRoutines;
   }
}

namespace Math
{
   // Until Math::init runs the table holds the plain versions: code that runs before start-up
   // (static constructors, tests) gets correct results instead of a null call.
   RoutineTable gRoutines = Plain::kPlainRoutines;
}
