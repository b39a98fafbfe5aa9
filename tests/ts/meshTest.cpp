// What meshes hold and compute after reading: re-packed primitives, shared parent data, polygon
// counts, skinning, bounds and the shadow mask.

#include "shapeFixtures.h"

#include "support/consoleTestSupport.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace
{
   class MeshTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };

   void expectNear(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-4f)
   {
      EXPECT_NEAR(actual.x, expected.x, tolerance);
      EXPECT_NEAR(actual.y, expected.y, tolerance);
      EXPECT_NEAR(actual.z, expected.z, tolerance);
   }
}

TEST_F(MeshTest, PrimitivesAreRepackedOnReading)
{
   auto shape = readShapeFixture("primitives.dts");
   ASSERT_TRUE(shape);
   // Mesh 0: the 2-index strip is gone, the 6-index list stays as two triangles.
   const TSMesh* mesh0 = shape->meshes[0];
   ASSERT_EQ(mesh0->primitives.count, 1);
   EXPECT_EQ(mesh0->primitives[0].start, 0u);
   EXPECT_EQ(mesh0->primitives[0].numElements, 6u);
   EXPECT_EQ(mesh0->primitives[0].matIndex & TSMesh::Primitive::TypeMask, TSMesh::Primitive::Triangles);
   ASSERT_EQ(mesh0->indices.count, 6);
   const U16 expected[] = {0, 1, 2, 2, 3, 4};
   for (S32 i = 0; i < 6; i++)
      EXPECT_EQ(mesh0->indices[i], expected[i]);
   EXPECT_EQ(mesh0->getNumPolys(), 2);
   // Mesh 1: a strip of 5 and a list of 6 are five triangles.
   EXPECT_EQ(shape->meshes[1]->getNumPolys(), 5);
   EXPECT_EQ(shape->meshes[1]->primitives[1].start, 5u);
   // Mesh 3: a list of 7 keeps its two whole triangles only.
   ASSERT_EQ(shape->meshes[3]->primitives.count, 1);
   EXPECT_EQ(shape->meshes[3]->primitives[0].numElements, 6u);
   EXPECT_EQ(shape->meshes[3]->indices.count, 6);
}

TEST_F(MeshTest, FirstIndicesBeyondTheSignedRangeStayInPlace)
{
   auto shape = readShapeFixture("bigindex.dts");
   ASSERT_TRUE(shape);
   const TSMesh* mesh = shape->meshes[0];
   ASSERT_EQ(mesh->primitives.count, 2);
   EXPECT_EQ(mesh->primitives[1].start, 33000u);
   EXPECT_EQ(mesh->indices[S32(mesh->primitives[1].start) + 3], 3);
   EXPECT_EQ(mesh->getNumPolys(), 11000 + 2);
}

TEST_F(MeshTest, ChildMeshSharesItsParentsArrays)
{
   auto shape = readShapeFixture("primitives.dts");
   ASSERT_TRUE(shape);
   const TSMesh* parent = shape->meshes[0];
   const TSMesh* child = shape->meshes[2];
   EXPECT_EQ(child->parentMesh, 0);
   EXPECT_EQ(child->verts.data, parent->verts.data);
   EXPECT_EQ(child->norms.data, parent->norms.data);
   EXPECT_EQ(child->tverts.data, parent->tverts.data);
   EXPECT_EQ(child->verts.count, 6);
   EXPECT_NE(child->indices.data, parent->indices.data);
}

TEST_F(MeshTest, SortedMeshCountsTrianglesAlongFrontLinks)
{
   auto shape = readShapeFixture("sorted.dts");
   ASSERT_TRUE(shape);
   const auto* sorted = static_cast<const TSSortedMesh*>(shape->meshes[0]);
   ASSERT_EQ(sorted->getMeshType(), TSMesh::SortedMeshType);
   ASSERT_EQ(sorted->clusters.count, 4);
   EXPECT_TRUE(sorted->alwaysWriteDepth);
   // Clusters 0, 1 and 2 by front links: three fans of four indices.
   EXPECT_EQ(sorted->getNumPolys(), 6);
}

TEST_F(MeshTest, SkinPosesFromBonesAndKeepsTheLastWeightRun)
{
   auto shape = readShapeFixture("skin.dts");
   ASSERT_TRUE(shape);
   auto* skin = static_cast<TSSkinMesh*>(shape->meshes[0]);
   ASSERT_EQ(skin->getMeshType(), TSMesh::SkinMeshType);

   // Node 1 moved by (0, 5, 0); bone 1 is node 1 with its initial shift of (2, 0, 0).
   MatrixF nodes[2] = {MatrixF(true), MatrixF(true)};
   nodes[1].setPosition(Point3F(0, 5, 0));
   skin->updateSkin(nodes);
   ASSERT_EQ(skin->verts.count, 3);
   // Vertex 0's weights are split by vertex 1's entry: only the last run (bone 1 at 0.25, bone 0
   // at 0.25) counts: (3, 5, 0) / 4 + (1, 0, 0) / 4.
   expectNear(skin->verts[0], Point3F(1.0f, 1.25f, 0.0f));
   expectNear(skin->verts[1], Point3F(0, 1, 0));
   expectNear(skin->verts[2], Point3F(2, 5, 1));
   // Normals come back to unit length: (0, 3, 0) and (1, 1, 0).
   expectNear(skin->norms[1], Point3F(0, 1, 0), 2e-3f);
   expectNear(skin->norms[2], Point3F(F32(M_SQRT1_2), F32(M_SQRT1_2), 0), 2e-3f);
   // Vertex 0's normal (0, 0, 2) at weights summing to 0.5 has length 1: left as it is after the
   // fast inverse square root.
   EXPECT_NEAR(skin->norms[0].len(), 1.0f, 2e-3f);
}

TEST_F(MeshTest, FastInverseSquareRootUsesItsMagicSeedAndOneNewtonStep)
{
   for (F32 x : {0.02f, 0.5f, 1.0f, 2.0f, 9.0f, 1000.0f})
   {
      // The seed, worked out here from the bits, then one Newton step.
      const F32 seed = std::bit_cast<F32>(0x5F375A84u - (std::bit_cast<U32>(x) >> 1));
      EXPECT_FLOAT_EQ(mFastInvSqrt(x), seed * (1.5f - 0.5f * x * seed * seed)) << x;
      EXPECT_NEAR(mFastInvSqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
   }
}

TEST_F(MeshTest, BoundsOfEveryVertexUnderATransform)
{
   auto shape = readShapeFixture("cube.dts");
   ASSERT_TRUE(shape);
   MatrixF transform(true);
   transform.setPosition(Point3F(10, 0, 0));
   Box3F box;
   Point3F center;
   F32 radius = 0;
   shape->meshes[0]->computeBounds(transform, box, -1, &center, &radius);
   expectNear(box.min, Point3F(9, -1, -1));
   expectNear(box.max, Point3F(11, 1, 1));
   expectNear(center, Point3F(10, 0, 0));
   EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);
   shape->meshes[0]->computeBounds(transform, box, -1, nullptr, nullptr);
   expectNear(box.max, Point3F(11, 1, 1));
}

TEST_F(MeshTest, ShadowMaskSetsCoveredBitsOnly)
{
   auto shape = readShapeFixture("primitives.dts");
   ASSERT_TRUE(shape);
   // x from the vertex's x times 8, y from 16 less its y times 8 (rows 0 and 2 of the projection).
   MatrixF projection(true);
   projection(0, 0) = 8.0f;
   projection(2, 1) = -8.0f;
   projection(2, 2) = 0.0f;
   projection(2, 3) = 16.0f;
   const S32 dimension = 64;
   std::vector<U32> bits(size_t(dimension * dimension / 32), 0);
   TSMesh* mesh = shape->meshes[0];
   mesh->renderShadow(0, projection, dimension, bits.data(), shape->materialList);
   auto bit = [&](S32 x, S32 y) { return (bits[size_t(y * 2 + x / 32)] >> (x % 32)) & 1; };
   // Triangles (0,16) (8,8) (16,16) and (16,16) (24,8) (32,16) cover (8, 12), not (30, 5).
   size_t set = 0;
   for (U32 word : bits)
      set += size_t(std::popcount(word));
   EXPECT_GT(set, 0u);
   EXPECT_EQ(bit(30, 5), 0u);
   EXPECT_EQ(bit(8, 12), 1u);

   // A strip triangle with a repeated index sets no bits.
   std::vector<U32> strip(size_t(dimension * dimension / 32), 0);
   const Point2I points[] = {Point2I(0, 0), Point2I(10, 20), Point2I(20, 0)};
   const U16 repeated[] = {0, 0, 1};
   bitRenderStrips(repeated, 3, points, dimension, strip.data());
   const U16 repeatedLast[] = {1, 2, 2};
   bitRenderStrips(repeatedLast, 3, points, dimension, strip.data());
   for (U32 word : strip)
      EXPECT_EQ(word, 0u);
   // A dimension that is no multiple of 32 is refused (its rows would not be whole words).
   std::vector<U32> odd(64, 0);
   mesh->renderShadow(0, projection, 40, odd.data(), shape->materialList);
   for (U32 word : odd)
      EXPECT_EQ(word, 0u);
}

TEST_F(MeshTest, ShadowOfATranslucentFirstPrimitiveStaysEmpty)
{
   auto shape = readShapeFixture("translucent.dts");
   ASSERT_TRUE(shape);
   MatrixF projection(true);
   projection(0, 0) = 8.0f;
   projection(0, 3) = 16.0f;
   projection(2, 1) = 8.0f;
   projection(2, 2) = 0.0f;
   projection(2, 3) = 16.0f;
   std::vector<U32> bits(64 * 2, 0);
   shape->meshes[3]->renderShadow(0, projection, 64, bits.data(), shape->materialList);
   for (U32 word : bits)
      EXPECT_EQ(word, 0u);
   shape->meshes[0]->renderShadow(0, projection, 64, bits.data(), shape->materialList);
   size_t set = 0;
   for (U32 word : bits)
      set += size_t(std::popcount(word));
   EXPECT_GT(set, 0u);
}
