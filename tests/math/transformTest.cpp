// Vectors, matrices, quaternions and their conversions, checked against geometry rather than
// against the formulas: composed transforms act like applying them in turn, inverses undo,
// conversions round-trip, and rotations keep lengths.

#include "math/mAngAxis.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mQuat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
   constexpr F32 kPi = 3.14159265f;

   class Transform : public ::testing::Test
   {
   protected:
      void SetUp() override { Math::installRoutines(Math::PropertyC); }

      std::mt19937 rng{12345};
      F32 uniform(F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); }
      Point3F randomPoint(F32 range = 10.0f) { return {uniform(-range, range), uniform(-range, range), uniform(-range, range)}; }
      Point3F randomAxis()
      {
         Point3F a = randomPoint(1.0f);
         Math::normalizePoint3F(&a);
         return a;
      }
      /// A rotation about a random axis, then a translation.
      MatrixF randomRigid()
      {
         MatrixF m;
         AxisAngleF(randomAxis(), uniform(-3.0f, 3.0f)).toMatrix(&m);
         m.setPosition(randomPoint());
         return m;
      }
   };

   void expectPointNear(const Point3F& a, const Point3F& b, F32 tolerance = 1e-4f)
   {
      EXPECT_NEAR(a.x, b.x, tolerance);
      EXPECT_NEAR(a.y, b.y, tolerance);
      EXPECT_NEAR(a.z, b.z, tolerance);
   }
   void expectMatrixNear(const MatrixF& a, const MatrixF& b, F32 tolerance = 1e-5f)
   {
      for (U32 i = 0; i < 16; i++)
         EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
   }
}

TEST_F(Transform, ProductComposesLikeApplyingInTurn)
{
   for (int n = 0; n < 20; n++)
   {
      const MatrixF a = randomRigid(), b = randomRigid();
      MatrixF ab = a;
      ab.multiply(b);
      const Point3F p = randomPoint();
      Point3F viaB, viaBoth, direct;
      b.mulP(p, &viaB);
      a.mulP(viaB, &viaBoth);
      ab.mulP(p, &direct);
      expectPointNear(direct, viaBoth);

      // mulVector ignores the translation; the in-place mulP keeps its input until done.
      Point3F v;
      ab.mulVector(p, &v);
      expectPointNear(v, direct - ab.getPosition());
      Point3F inPlace = p;
      ab.mulP(inPlace);
      expectPointNear(inPlace, direct);
   }
}

TEST_F(Transform, InversesUndo)
{
   for (int n = 0; n < 20; n++)
   {
      MatrixF m = randomRigid();
      // A general inverse also has to undo scale.
      m.scale(Point3F(uniform(0.5f, 2.0f), uniform(0.5f, 2.0f), uniform(0.5f, 2.0f)));
      MatrixF inverse = m;
      inverse.inverse();
      MatrixF product;
      product.mul(m, inverse);
      expectMatrixNear(product, MatrixF(true), 1e-4f);

      const MatrixF rigid = randomRigid();
      MatrixF affine = rigid;
      affine.affineInverse();
      MatrixF general = rigid;
      general.inverse();
      expectMatrixNear(affine, general, 1e-4f);
      EXPECT_NEAR(rigid.determinant(), 1.0f, 1e-5f);
   }
}

TEST_F(Transform, ConversionsRoundTrip)
{
   // Angles up to pi exercise every branch of the matrix-to-quaternion conversion (the trace
   // turns negative past 2pi/3, and the largest diagonal element picks the axis).
   const Point3F axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}};
   const F32 angles[] = {0.3f, 1.5f, 2.5f, 3.1f};
   for (const Point3F& axis : axes)
      for (F32 angle : angles)
      {
         SCOPED_TRACE(testing::Message() << "axis " << axis.x << " " << axis.y << " " << axis.z << " angle " << angle);
         MatrixF m;
         AxisAngleF(axis, angle).toMatrix(&m);
         AxisAngleF back;
         back.setFromMatrix(m);
         // q and -q are the same rotation: angle a about v equals 2pi - a about -v.
         if (back.angle > kPi)
            back.set(-back.axis, 2.0f * kPi - back.angle);
         EXPECT_NEAR(back.angle, angle, 1e-3f);
         expectPointNear(back.axis, axis, 1e-3f);

         // The quaternion from the matrix gives the matrix back.
         QuatF q;
         q.setFromMatrix(m);
         MatrixF again;
         q.toMatrix(&again);
         expectMatrixNear(again, m, 1e-5f);

         // Rotations keep lengths.
         const Point3F p(1, 2, 3);
         Point3F r;
         m.mulVector(p, &r);
         EXPECT_NEAR(r.len(), p.len(), 1e-4f);
      }
}

TEST_F(Transform, EulerMatrixAndQuaternionAgree)
{
   // The Euler matrix rotates one way, the Euler quaternion the other: the quaternion's matrix is
   // the transpose (inverse) of the Euler matrix, for single axes and for mixtures.
   const EulerF cases[] = {{0.7f, 0, 0}, {0, -1.2f, 0}, {0, 0, 2.0f}, {0.3f, 0.4f, 0.5f}, {-1.0f, 0.2f, 2.5f}};
   for (const EulerF& e : cases)
   {
      MatrixF fromEuler;
      Math::matrixFromEuler(e, fromEuler.m);
      QuatF q;
      q.setFromEuler(e);
      MatrixF fromQuat;
      q.toMatrix(&fromQuat);
      fromQuat.transpose();
      expectMatrixNear(fromQuat, fromEuler, 1e-5f);
   }
   MatrixF zero;
   Math::matrixFromEulerPoint(EulerF(0, 0, 0), Point3F(1, 2, 3), zero.m);
   MatrixF expected(true);
   expected.setPosition(Point3F(1, 2, 3));
   expectMatrixNear(zero, expected, 0.0f);
}

TEST_F(Transform, QuaternionProductComposesRotations)
{
   for (int n = 0; n < 10; n++)
   {
      QuatF a, b;
      a.setFromAxisAngle(AxisAngleF(randomAxis(), uniform(-3, 3)));
      b.setFromAxisAngle(AxisAngleF(randomAxis(), uniform(-3, 3)));
      QuatF ab = a;
      ab.multiply(b);
      MatrixF ma, mb, mab;
      a.toMatrix(&ma);
      b.toMatrix(&mb);
      ab.toMatrix(&mab);
      // With these matrices the quaternion product composes in the opposite order.
      MatrixF product;
      product.mul(mb, ma);
      expectMatrixNear(mab, product, 1e-5f);
   }
}

TEST_F(Transform, DegenerateInputs)
{
   QuatF zero(0, 0, 0, 0);
   zero.normalize();
   EXPECT_EQ(zero.w, 1.0f);
   EXPECT_EQ(zero.x, 0.0f);

   MatrixF m;
   QuatF(0, 0, 0, 0.5f).toMatrix(&m);
   EXPECT_TRUE(m.isIdentity());

   Point3F p(0, 0, 0);
   Math::normalizePoint3F(&p);
   EXPECT_EQ(p, Point3F(0, 0, 1));

   // w a rounding step beyond 1 (as a matrix conversion can give) is still no rotation, not NaN.
   AxisAngleF aa;
   aa.setFromQuat(QuatF(0, 0, 0, 1.0000001f));
   EXPECT_EQ(aa.angle, 0.0f);
   EXPECT_EQ(aa.axis, Point3F(1, 0, 0));
   aa.setFromQuat(QuatF(0, 0, 0, -1.0000001f));
   EXPECT_FALSE(std::isnan(aa.angle));
}

TEST_F(Transform, NormalizeRestoresOrthonormalBlock)
{
   MatrixF m = randomRigid();
   // Skew and stretch the block a little, as accumulated rounding would.
   m[0] *= 1.05f;
   m[1] += 0.03f;
   m[9] -= 0.04f;
   m.normalize();
   for (U32 c = 0; c < 3; c++)
   {
      EXPECT_NEAR(m.getColumn(c).len(), 1.0f, 1e-5f);
      EXPECT_NEAR(Point3F::dot(m.getColumn(c), m.getColumn((c + 1) % 3)), 0.0f, 1e-5f);
   }
   EXPECT_NEAR(m.determinant(), 1.0f, 1e-5f);
}

TEST_F(Transform, BoxAndPlaneTransforms)
{
   for (int n = 0; n < 10; n++)
   {
      const MatrixF m = randomRigid();
      const Point3F lo(-1, -2, -3), hi(4, 5, 6);
      Point3F boxMin = lo, boxMax = hi;
      Math::matrixMulBox(m.m, &boxMin, &boxMax);
      // The transformed box is the bounds of the eight transformed corners.
      Point3F expectMin(1e9f, 1e9f, 1e9f), expectMax(-1e9f, -1e9f, -1e9f);
      for (U32 corner = 0; corner < 8; corner++)
      {
         Point3F c((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
         m.mulP(c);
         for (U32 i = 0; i < 3; i++)
         {
            expectMin[i] = std::min(expectMin[i], c[i]);
            expectMax[i] = std::max(expectMax[i], c[i]);
         }
      }
      expectPointNear(boxMin, expectMin);
      expectPointNear(boxMax, expectMax);

      // A plane taken through a scale and the transform still holds the images of its points.
      const PlaneF plane(Point3F(1, 2, 3), randomAxis() * 3.0f);
      EXPECT_NEAR(plane.normal().len(), 1.0f, 1e-6f);
      EXPECT_NEAR(plane.distToPlane(Point3F(1, 2, 3)), 0.0f, 1e-5f);
      const Point3F scale(2.0f, 0.5f, 3.0f);
      PlaneF moved;
      Math::matrixMulScalePlane(m.m, scale, plane, &moved);
      for (int k = 0; k < 5; k++)
      {
         // A point of the plane: project a random point onto it.
         Point3F q = randomPoint();
         q -= plane.normal() * plane.distToPlane(q);
         Point3F image(q.x * scale.x, q.y * scale.y, q.z * scale.z);
         m.mulP(image);
         EXPECT_NEAR(moved.distToPlane(image), 0.0f, 1e-3f);
      }
   }
}

TEST_F(Transform, TableScalarsAndBulkRoutines)
{
   // The 64-bit intermediate keeps products beyond 32 bits exact.
   EXPECT_EQ(Math::mulDivSigned(2000000000, 3, 4), 1500000000);
   EXPECT_EQ(Math::mulDivSigned(-2000000000, 3, 4), -1500000000);
   EXPECT_EQ(Math::mulDivUnsigned(4000000000u, 3u, 4u), 3000000000u);

   // The spline passes through its inner control points.
   EXPECT_FLOAT_EQ(Math::catmullRom(0.0f, 7, 1, 5, -3), 1.0f);
   EXPECT_FLOAT_EQ(Math::catmullRom(1.0f, 7, 1, 5, -3), 5.0f);

   struct Vertex
   {
      Point3F position;
      F32 pad[2];
   };
   const Vertex vertices[3] = {{{1, 0, 0}, {}}, {{0, 2, 0}, {}}, {{1, 1, 1}, {}}};
   const Point3F v(2, 3, 4);
   F32 out[3];
   Math::dotPoint3FBulk(&v, vertices, 3, sizeof(Vertex), out);
   EXPECT_EQ(out[0], 2.0f);
   EXPECT_EQ(out[1], 6.0f);
   EXPECT_EQ(out[2], 9.0f);
   const U32 index[2] = {2, 0};
   Math::dotPoint3FBulkIndexed(&v, vertices, 2, sizeof(Vertex), index, out);
   EXPECT_EQ(out[0], 9.0f);
   EXPECT_EQ(out[1], 2.0f);

   Point2F p2(3, 4);
   Math::normalizePoint2FTo(&p2, 10.0f);
   EXPECT_FLOAT_EQ(p2.x, 6.0f);
   Point3F a(0, 0, 0), b(10, 20, 30), mid;
   Math::lerpPoint3F(&a, &b, 0.25f, &mid);
   EXPECT_EQ(mid, Point3F(2.5f, 5, 7.5f));
}
