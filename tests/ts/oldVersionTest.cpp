// Files of version 18 and below, converted into the current layout: each compared table by
// table with the same model written in a current version.

#include "shapeFixtures.h"

#include "support/consoleTestSupport.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
   // The console is started before each test because the shape reader reports through it and
   // ConsoleCapture picks those reports up.
   class OldVersionTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };

   // Bytes are compared, not members, so every field of T counts and floating-point values must
   // match bit for bit, with no tolerance.
   template <typename T>
   void expectSameTable(const TSTable<T>& a, const TSTable<T>& b, const char* what)
   {
      // A fatal failure here leaves only this helper: the caller goes on with its next table. It
      // also keeps memcmp from reading past the shorter table when the counts differ.
      ASSERT_EQ(a.count, b.count) << what;
      EXPECT_EQ(std::memcmp(a.data, b.data, sizeof(T) * size_t(a.count)), 0) << what;
   }

   // The comparison goes from the flat tables to records reached by index, then to the meshes. A
   // fatal count mismatch ends this function but not the test that called it, so one run may
   // report differences from several models.
   void expectSameModel(const TSShape& old, const TSShape& current)
   {
      expectSameTable(old.nodes, current.nodes, "nodes");
      expectSameTable(old.objects, current.objects, "objects");
      expectSameTable(old.subShapeFirstObject, current.subShapeFirstObject, "subshape objects");
      expectSameTable(old.subShapeNumObjects, current.subShapeNumObjects, "subshape object counts");
      expectSameTable(old.subShapeNumNodes, current.subShapeNumNodes, "subshape node counts");
      expectSameTable(old.objectStates, current.objectStates, "object states");
      expectSameTable(old.defaultRotations, current.defaultRotations, "default rotations");
      expectSameTable(old.defaultTranslations, current.defaultTranslations, "default translations");
      // Details are compared by field, so a difference outside these three fields passes.
      ASSERT_EQ(old.details.count, current.details.count);
      for (S32 d = 0; d < old.details.count; d++)
      {
         EXPECT_EQ(old.details[d].subShapeNum, current.details[d].subShapeNum);
         EXPECT_EQ(old.details[d].polyCount, current.details[d].polyCount);
         EXPECT_EQ(old.details[d].size, current.details[d].size);
      }
      // Names must agree by position, not just as a set, because records refer to them by index,
      // as a decal does through nameIndex.
      ASSERT_EQ(old.names.size(), current.names.size());
      for (size_t i = 0; i < old.names.size(); i++)
         EXPECT_EQ(old.names[i], current.names[i]);
      EXPECT_EQ(old.nodeRotations, current.nodeRotations);
      EXPECT_EQ(old.groundRotations, current.groundRotations);
      // Sequences find their keys by start positions in the shape-wide arrays. Equal rotation
      // arrays therefore don't prove that a sequence points at its own run, and the start values
      // are checked as well.
      ASSERT_EQ(old.sequences.size(), current.sequences.size());
      for (size_t i = 0; i < old.sequences.size(); i++)
      {
         EXPECT_EQ(old.sequences[i].baseRotation, current.sequences[i].baseRotation);
         EXPECT_EQ(old.sequences[i].baseObjectState, current.sequences[i].baseObjectState);
         EXPECT_EQ(old.sequences[i].firstGroundFrame, current.sequences[i].firstGroundFrame);
         EXPECT_EQ(old.sequences[i].rotationMatters, current.sequences[i].rotationMatters);
      }
      ASSERT_EQ(old.meshes.count, current.meshes.count);
      for (S32 m = 0; m < old.meshes.count; m++)
      {
         const TSMesh* a = old.meshes[m];
         const TSMesh* b = current.meshes[m];
         // Both models must leave the same mesh slots empty. Once this holds, testing a alone is
         // enough before either pointer is followed.
         ASSERT_EQ(a == nullptr, b == nullptr);
         if (!a)
            continue;
         EXPECT_EQ(a->getMeshType(), b->getMeshType());
         EXPECT_EQ(a->verts.count, b->verts.count);
         EXPECT_EQ(a->vertsPerFrame, b->vertsPerFrame);
         ASSERT_EQ(a->indices.count, b->indices.count);
         // The 2 is the size in bytes of one U16 index. Vertices are compared by count only,
         // indices by content.
         EXPECT_EQ(std::memcmp(a->indices.data, b->indices.data, 2 * size_t(a->indices.count)), 0);
      }
   }
}

TEST_F(OldVersionTest, OldFilesConvertToTheCurrentTables)
{
   // Read once, before any capture exists, so both old files are held against the same model and
   // its own messages stay out of the captures below.
   auto current = readShapeFixture("cube_v21.dts");
   ASSERT_TRUE(current);
   for (const char* name : {"cube_v18.dts", "cube_v17.dts"})
   {
      SCOPED_TRACE(name);
      // The capture must exist before the file is read, and a new one for each file makes the
      // first text belong to this read.
      ConsoleCapture capture;
      auto old = readShapeFixture(name);
      ASSERT_TRUE(old);
      EXPECT_EQ(capture.texts().front(), "... Shape with old version.");
      expectSameModel(*old, *current);
      // Old files leave bounds to the reader: they come from every vertex.
      EXPECT_NEAR(old->meshes[0]->radius, std::sqrt(3.0f), 1e-5f);
   }

   auto skins = readShapeFixture("skins_converted_v18.dts");
   auto skinsCurrent = readShapeFixture("skins_converted_v21.dts");
   ASSERT_TRUE(skins && skinsCurrent);
   expectSameModel(*skins, *skinsCurrent);
}

TEST_F(OldVersionTest, SmallestVisibleDetailAndOldTranslucentMaterials)
{
   auto shape = readShapeFixture("old_details_v18.dts");
   ASSERT_TRUE(shape);
   // Size and level describe the same choice. Detail 2 exists too, as its polygon count shows, so
   // the smallest visible level is not simply the last one.
   EXPECT_FLOAT_EQ(shape->smallestVisibleSize, 20.0f);
   EXPECT_EQ(shape->smallestVisibleDL, 1);
   EXPECT_EQ(shape->details[2].polyCount, 12);
   // Exporters before 116: translucent materials that wrap in neither direction get zeroed mip
   // borders.
   EXPECT_EQ(shape->materialList->getFlags(0), 0x4u | TSMaterialList::MipMapZeroBorder);
   // Material 1 has bit 0x1 besides the 0x4 it shares with material 0, and material 2 has no flags
   // at all; neither gains the border flag.
   EXPECT_EQ(shape->materialList->getFlags(1), 0x5u);
   EXPECT_EQ(shape->materialList->getFlags(2), 0x0u);
   auto newer = readShapeFixture("old_details_new_exporter_v18.dts");
   ASSERT_TRUE(newer);
   // The same 0x4 comes back unchanged here, so the added flag depends on the exporter's version
   // and not on the flags alone.
   EXPECT_EQ(newer->materialList->getFlags(0), 0x4u);
}

TEST_F(OldVersionTest, VersionSixteenKeyFramesMoveToMemberOrder)
{
   auto shape = readShapeFixture("keyframes_v16.dts");
   ASSERT_TRUE(shape);
   ASSERT_EQ(shape->sequences.size(), 1u);
   const TSShape::Sequence& swing = shape->sequences[0];
   EXPECT_EQ(swing.numKeyframes, 2);
   EXPECT_EQ(swing.baseRotation, 0);
   // Two nodes times two key frames make four rotations; the indices below rely on it.
   ASSERT_EQ(shape->nodeRotations.size(), 4u);
   // Written as node 0 frame 0, node 1 frame 0, node 0 frame 1, node 1 frame 1.
   auto angleOf = [&](size_t i) { return 2.0f * std::asin(shape->nodeRotations[i].getQuatF().z); };
   // After the move, a rotation sits at node * numKeyframes + frame. Node 0 frame 1 was written
   // third, with 0.3, and lands at 0 * 2 + 1 = 1; node 1 frame 0 was written second, with 0.2, and
   // lands at 1 * 2 + 0 = 2.
   EXPECT_NEAR(angleOf(0), 0.1f, 1e-3f);
   EXPECT_NEAR(angleOf(1), 0.3f, 1e-3f);
   EXPECT_NEAR(angleOf(2), 0.2f, 1e-3f);
   EXPECT_NEAR(angleOf(3), 0.4f, 1e-3f);
}

TEST_F(OldVersionTest, DamagedOldFilesAreRefused)
{
   const std::string bytes = shapeFixtureBytes("skins_converted_v18.dts");
   // Without this, an unreadable fixture would give two loops that run zero times and a test that
   // passes.
   ASSERT_FALSE(bytes.empty());
   // Steps of 3 save time yet still cut at every offset within a four-byte word: 0, 3, 6 and 9
   // leave remainders 0, 3, 2 and 1.
   for (size_t length = 0; length < bytes.size(); length += 3)
      EXPECT_FALSE(readShapeBytes(bytes.substr(0, length))) << length;
   // The first four bytes stay intact. A changed byte may still leave a readable shape, so the
   // result is not checked: the reader only has to return.
   for (size_t i = 4; i < bytes.size(); i++)
   {
      std::string damaged = bytes;
      damaged[i] = char(damaged[i] ^ 0x5A);
      readShapeBytes(damaged);
   }
}

TEST_F(OldVersionTest, DecalMeshesKeepTheirPrimitivesAndFrames)
{
   // Version 18 stores primitives and indices as 16-bit values, 17 as 32-bit ones, and 16 lacks
   // the two dropped runs of words after the frames.
   for (const char* name : {"decal_v18.dts", "decal_v17.dts", "decal_v16.dts"})
   {
      SCOPED_TRACE(name);
      auto shape = readShapeFixture(name);
      ASSERT_TRUE(shape);
      ASSERT_EQ(shape->decals.count, 1);
      EXPECT_EQ(shape->decals[0].numMeshes, 2);
      // Start 2 with two meshes means slots 2 and 3, the last of the four; slots 0 and 1 belong to
      // the ordinary meshes.
      EXPECT_EQ(shape->decals[0].startMeshIndex, 2);
      EXPECT_EQ(shape->decals[0].objectIndex, 0);
      ASSERT_EQ(shape->meshes.count, 4);
      ASSERT_TRUE(shape->meshes[0]);
      EXPECT_EQ(shape->meshes[0]->verts.count, 8);
      EXPECT_EQ(shape->meshes[1], nullptr);
      EXPECT_EQ(shape->getName(shape->decals[0].nameIndex), std::string("decal"));

      struct Expected
      {
         std::vector<TSMesh::Primitive> primitives;
         std::vector<U16> indices;
         std::vector<S32> startPrimitive;
         S32 materialIndex;
      };
      // In the second entry, startPrimitive {0, 1} gives each frame one primitive: frame 0 uses
      // indices 0 to 2 (4, 5, 6) and frame 1, a strip, indices 3 to 5 (6, 7, 4).
      const Expected expected[] = {
         {{{0, 3, 0}}, {0, 1, 2}, {0}, 0},
         {{{0, 3, 0}, {3, 3, TSMesh::Primitive::Strip}}, {4, 5, 6, 6, 7, 4}, {0, 1}, 1},
      };
      for (S32 d = 0; d < 2; d++)
      {
         SCOPED_TRACE(d);
         TSMesh* mesh = shape->meshes[2 + d];
         ASSERT_TRUE(mesh);
         // The static_cast below checks nothing at run time, so the type has to be settled first.
         ASSERT_EQ(mesh->getMeshType(), U32(TSMesh::DecalMeshType));
         const auto* decal = static_cast<const TSDecalMesh*>(mesh);
         const Expected& want = expected[d];
         ASSERT_EQ(decal->decalPrimitives.count, S32(want.primitives.size()));
         for (S32 p = 0; p < decal->decalPrimitives.count; p++)
         {
            EXPECT_EQ(decal->decalPrimitives[p].start, want.primitives[size_t(p)].start);
            EXPECT_EQ(decal->decalPrimitives[p].numElements, want.primitives[size_t(p)].numElements);
            EXPECT_EQ(decal->decalPrimitives[p].matIndex, want.primitives[size_t(p)].matIndex);
         }
         EXPECT_EQ(std::vector<U16>(decal->decalIndices.begin(), decal->decalIndices.end()), want.indices);
         EXPECT_EQ(std::vector<S32>(decal->startPrimitive.begin(), decal->startPrimitive.end()), want.startPrimitive);
         EXPECT_EQ(decal->materialIndex, want.materialIndex);
         // Old decals have no texture generation planes, and the vertices the second one carried
         // are not kept.
         EXPECT_EQ(decal->texGenS.count, 0);
         EXPECT_EQ(decal->texGenT.count, 0);
         EXPECT_EQ(decal->verts.count, 0);
      }
   }
}

TEST_F(OldVersionTest, DamagedOldDecalsAreRefused)
{
   ConsoleCapture capture;
   EXPECT_FALSE(readShapeFixture("bad_decalFrames_v18.dts"));
   EXPECT_TRUE(capture.contains("Error: bad shape file."));
   // Every cut, including those inside a dropped run before its closing 0 word.
   for (const char* name : {"decal_v17.dts", "decal_v16.dts"})
   {
      const std::string bytes = shapeFixtureBytes(name);
      ASSERT_FALSE(bytes.empty());
      for (size_t length = 0; length < bytes.size(); length++)
      {
         // Cleared for each length, so that an error reported for an earlier cut can't satisfy the
         // check for this one.
         capture.clear();
         EXPECT_FALSE(readShapeBytes(bytes.substr(0, length))) << name << " " << length;
         EXPECT_TRUE(capture.contains("Error: bad shape file.")) << name << " " << length;
      }
   }
}
