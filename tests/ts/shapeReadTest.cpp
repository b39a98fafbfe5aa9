// Reading ".dts" files: versions and their switches, the after-read set-up, and refusing damaged
// files. The fixtures come from dtsWriter.py.

#include "shapeFixtures.h"

#include "support/consoleTestSupport.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   // The tests hand bytes straight to the reader, so they need the console for its error messages
   // but no GL context or game tree.
   class ShapeReadTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };

   /// Walks every drawn primitive of every detail: each index must name a vertex of a frame.
   void expectIndicesInsideFrames(const TSShape& shape)
   {
      for (const TSShape::Detail& detail : shape.details)
      {
         // A negative sub-shape number has no objects to walk and would index the two sub-shape
         // tables out of range.
         if (detail.subShapeNum < 0)
            continue;
         // The objects of a sub-shape form one run in the object list, so o is an offset from its
         // first.
         const S32 first = shape.subShapeFirstObject[detail.subShapeNum];
         for (S32 o = 0; o < shape.subShapeNumObjects[detail.subShapeNum]; o++)
         {
            const TSMesh* mesh = shape.getMesh(shape.objects[first + o], detail.objectDetailNum);
            // An object may have no mesh at this detail. Sorted meshes are left out, so this walk
            // says nothing about their indices.
            if (!mesh || mesh->getMeshType() == TSMesh::SortedMeshType)
               continue;
            // With no vertices per frame the bound is still 1, so index 0 passes and anything
            // higher fails. Reading the indices is itself part of the check, as a primitive
            // running past the table would be read out of bounds. A failed assertion ends only
            // this function, not the calling test.
            for (const TSMesh::Primitive& p : mesh->primitives)
               for (U32 k = 0; k < p.numElements; k++)
                  ASSERT_LT(S32(mesh->indices[S32(p.start + k)]), std::max(mesh->vertsPerFrame, 1));
         }
      }
   }

   // Packs a turn about an axis of unit length: the axis times the sine of half the angle, then
   // its cosine, each scaled by 32767 and cut towards zero. A quarter turn about z gives 0.7071 *
   // 32767 = 23169 for both z and w. The tests compare the result exactly, so the rounding here
   // must match the rounding in the files.
   Quat16 quat16(F32 x, F32 y, F32 z, F32 angle)
   {
      const F32 s = std::sin(angle / 2);
      Quat16 q;
      q.x = S16(x * s * 32767);
      q.y = S16(y * s * 32767);
      q.z = S16(z * s * 32767);
      q.w = S16(std::cos(angle / 2) * 32767);
      return q;
   }
}

TEST_F(ShapeReadTest, CubeLoadsEveryTableOfTheCurrentVersion)
{
   auto shape = readShapeFixture("cube.dts");
   ASSERT_TRUE(shape);
   EXPECT_EQ(shape->readVersion, 24);
   EXPECT_EQ(shape->exporterVersion, 0x7B);
   ASSERT_EQ(shape->nodes.count, 1);
   ASSERT_EQ(shape->objects.count, 1);
   ASSERT_EQ(shape->meshes.count, 1);
   EXPECT_STREQ(shape->getName(shape->nodes[0].nameIndex), "root");
   EXPECT_STREQ(shape->getName(shape->objects[0].nameIndex), "box");
   EXPECT_EQ(shape->objects[0].nodeIndex, 0);
   EXPECT_EQ(shape->nodes[0].firstObject, 0);
   EXPECT_FLOAT_EQ(shape->radius, 2.0f);
   EXPECT_FLOAT_EQ(shape->smallestVisibleSize, 64.0f);

   const TSMesh* mesh = shape->meshes[0];
   ASSERT_NE(mesh, nullptr);
   EXPECT_EQ(mesh->getMeshType(), TSMesh::StandardMeshType);
   EXPECT_EQ(mesh->verts.count, 8);
   // Six faces of two triangles each.
   EXPECT_EQ(mesh->getNumPolys(), 12);
   EXPECT_EQ(shape->details[0].polyCount, 12);
   EXPECT_EQ(mesh->verts[7], Point3F(1, 1, 1));
   // Every table and mesh lies in the shape's one block.
   const U8* block = shape->memoryBlock.get();
   // The end of the block is exclusive: a table starting exactly at block + memoryBlockSize would
   // be outside it.
   for (const void* p : {static_cast<const void*>(mesh), static_cast<const void*>(mesh->verts.data),
                         static_cast<const void*>(mesh->indices.data), static_cast<const void*>(shape->nodes.data),
                         static_cast<const void*>(shape->details.data)})
      EXPECT_TRUE(p >= block && p < block + shape->memoryBlockSize);

   ASSERT_EQ(shape->sequences.size(), 1u);
   const TSShape::Sequence& spin = shape->sequences[0];
   EXPECT_STREQ(shape->getName(spin.nameIndex), "spin");
   EXPECT_EQ(spin.numKeyframes, 4);
   EXPECT_TRUE(spin.isCyclic());
   EXPECT_EQ(spin.priority, 3);
   // Compared as a whole rather than masked, so any further dirty bit fails too.
   EXPECT_EQ(spin.dirtyFlags, U32(TSShape::Sequence::TransformDirty));
   // One animated node with four keyframes gives four rotations. Entry 1 is the second keyframe, a
   // quarter turn about z.
   EXPECT_EQ(shape->nodeRotations.size(), 4u);
   EXPECT_EQ(shape->nodeRotations[1], quat16(0, 0, 1, F32(M_PI / 2)));
   ASSERT_EQ(shape->groundTranslations.size(), 2u);
   EXPECT_EQ(shape->groundTranslations[1], Point3F(2, 0, 0));
   ASSERT_EQ(shape->triggers.size(), 1u);
   // Both the top bit and bit 0 are set, so the comparison is unsigned and shows that the word
   // arrives whole.
   EXPECT_EQ(shape->triggers[0].state, 0x80000001u);

   ASSERT_NE(shape->materialList, nullptr);
   ASSERT_EQ(shape->materialList->size(), 1u);
   EXPECT_STREQ(shape->materialList->getMaterialName(0), "rock.png");
   EXPECT_FLOAT_EQ(shape->materialList->getReflectionAmount(0), 0.75f);
}

TEST_F(ShapeReadTest, VersionWordLimitsAndExporterHalf)
{
   ConsoleCapture capture;
   // 25 is the first version above the limit of 24, so this pins the boundary itself.
   EXPECT_FALSE(readShapeFixture("cube_v25.dts"));
   EXPECT_TRUE(capture.contains(
      "Error: attempt to load a version 25 dts-shape, can currently only load version 24 and before."));

   // The exporter half of the version word is signed: -1 must not come back as a large positive
   // number.
   auto shape = readShapeFixture("cube_exporter_minus1.dts");
   ASSERT_TRUE(shape);
   EXPECT_EQ(shape->exporterVersion, -1);

   // A stream that ends inside the three sizes.
   capture.clear();
   // The capture was cleared just above, so the message can only come from this read.
   EXPECT_FALSE(readShapeBytes(shapeFixtureBytes("cube.dts").substr(0, 10)));
   EXPECT_TRUE(capture.contains("Error: bad shape file."));
}

TEST_F(ShapeReadTest, OlderVersionsReadTheSameModel)
{
   // The current version is the reference that each older file is compared with.
   auto current = readShapeFixture("cube.dts");
   ASSERT_TRUE(current);
   for (const char* name : {"cube_v23.dts", "cube_v22.dts", "cube_v21.dts", "cube_v20.dts", "cube_v19.dts"})
   {
      SCOPED_TRACE(name);
      auto shape = readShapeFixture(name);
      ASSERT_TRUE(shape);
      ASSERT_EQ(shape->nodes.count, 1);
      ASSERT_EQ(shape->meshes.count, 1);
      EXPECT_EQ(shape->meshes[0]->getNumPolys(), 12);
      // Compares the eight vertices byte for byte, which is stricter than comparing them as
      // floats.
      EXPECT_EQ(std::memcmp(shape->meshes[0]->verts.data, current->meshes[0]->verts.data, 8 * sizeof(Point3F)), 0);
      EXPECT_EQ(shape->sequences[0].rotationMatters, current->sequences[0].rotationMatters);
      EXPECT_EQ(shape->sequences[0].numKeyframes, 4);
      EXPECT_TRUE(shape->sequences[0].isCyclic());
      // The older shape is read through its sequence's baseRotation, so the test holds wherever
      // the conversion puts the states. The reference is indexed by k alone, as its only sequence
      // starts at 0.
      for (S32 k = 0; k < 4; k++)
         EXPECT_EQ(shape->nodeRotations[size_t(shape->sequences[0].baseRotation + k)], current->nodeRotations[size_t(k)]);
   }
}

TEST_F(ShapeReadTest, VersionTwentyOneMovesGroundFramesOutOfTheNodeStates)
{
   auto shape = readShapeFixture("cube_v21.dts");
   ASSERT_TRUE(shape);
   // Four animated states and two ground frames after the one default.
   EXPECT_EQ(shape->nodeRotations.size(), 6u);
   // Each state of this version supplies both a rotation and a translation, so the two tables have
   // the same length, and below the sequence marks the same nodes for both.
   EXPECT_EQ(shape->nodeTranslations.size(), 6u);
   EXPECT_TRUE(shape->nodeUniformScales.empty());
   EXPECT_TRUE(shape->nodeAlignedScales.empty());
   EXPECT_TRUE(shape->nodeArbitraryScaleRots.empty());
   const TSShape::Sequence& spin = shape->sequences[0];
   EXPECT_EQ(spin.translationMatters, spin.rotationMatters);
   // No node has an animated scale, in keeping with the three empty scale tables above.
   EXPECT_FALSE(spin.scaleMatters.testAll());
   // The animated states came after one default state. With that default taken out of the table,
   // their base moves from 1 to 0.
   EXPECT_EQ(spin.baseRotation, 0);
   EXPECT_EQ(spin.baseTranslation, 0);
   EXPECT_EQ(spin.baseScale, 0);
   // Counts from the start of the separate ground tables, not within the node states that the
   // frames came from.
   EXPECT_EQ(spin.firstGroundFrame, 0);
   ASSERT_EQ(shape->groundTranslations.size(), 2u);
   EXPECT_EQ(shape->groundTranslations[0], Point3F(1, 0, 0));
   // 0.2 radians about z packs to z = 3271 and w = 32603, compared exactly.
   EXPECT_EQ(shape->groundRotations[1], quat16(0, 0, 1, 0.2f));
   // Reflection amounts came in with version 21; version 20 has the default.
   EXPECT_FLOAT_EQ(shape->materialList->getReflectionAmount(0), 0.75f);
   // The temporary shape lives until the end of the full expression, long enough for its material
   // list to be read.
   EXPECT_FLOAT_EQ(readShapeFixture("cube_v20.dts")->materialList->getReflectionAmount(0), 1.0f);
}

TEST_F(ShapeReadTest, VersionsTwentyTwoAndTwentyThreeHaveNoGroundFramesButTwentyTwoHasSkins)
{
   auto v23 = readShapeFixture("cube_v23.dts");
   ASSERT_TRUE(v23);
   EXPECT_TRUE(v23->groundRotations.empty());
   // The flag divides the two versions: set for 23, clear for 22.
   EXPECT_TRUE(v23->envMapCutoffFromSize);
   EXPECT_FALSE(readShapeFixture("cube_v22.dts")->envMapCutoffFromSize);

   auto skin = readShapeFixture("skins_converted_v22.dts");
   ASSERT_TRUE(skin);
   ASSERT_EQ(skin->objects.count, 3);
   // Object 0 is the box, so object 1 is the first one made from a skin.
   const TSMesh* mesh = skin->getMesh(skin->objects[1], 0);
   ASSERT_NE(mesh, nullptr);
   EXPECT_EQ(mesh->getMeshType(), TSMesh::SkinMeshType);
}

TEST_F(ShapeReadTest, SkinsOfOlderFilesBecomeObjects)
{
   auto shape = readShapeFixture("skins_converted_v22.dts");
   ASSERT_TRUE(shape);
   // The box, then one object with skins 0 and 2 and one with skin 1 alone.
   ASSERT_EQ(shape->objects.count, 3);
   // The sub-shape's count must grow along with the object list, or a walk over its objects would
   // miss the new ones.
   EXPECT_EQ(shape->subShapeNumObjects[0], 3);
   const TSShape::Object& first = shape->objects[1];
   const TSShape::Object& second = shape->objects[2];
   // Skins 0 and 2 become meshes 0 and 1 of one object, while skin 1 stands alone in the next.
   EXPECT_EQ(first.numMeshes, 2);
   EXPECT_EQ(second.numMeshes, 1);
   // An object made from skins hangs on no node.
   EXPECT_EQ(first.nodeIndex, -1);
   const TSMesh* skin0 = shape->getMesh(first, 0);
   const TSMesh* skin2 = shape->getMesh(first, 1);
   const TSMesh* skin1 = shape->getMesh(second, 0);
   ASSERT_TRUE(skin0 && skin1 && skin2);
   // By object the order is 0, 2, 1, but in memory it stays 0, 1, 2: regrouping changes which
   // object refers to a mesh, not where the mesh lies.
   EXPECT_TRUE(skin0 < skin1 && skin1 < skin2) << "skins keep their file order in the block";
   // The new objects' default states follow the old object's; the sequence's states moved on.
   ASSERT_EQ(shape->objectStates.count, 5);
   EXPECT_FLOAT_EQ(shape->objectStates[0].vis, 1.0f);
   EXPECT_FLOAT_EQ(shape->objectStates[1].vis, 1.0f);
   EXPECT_FLOAT_EQ(shape->objectStates[2].vis, 1.0f);
   EXPECT_FLOAT_EQ(shape->objectStates[3].vis, 0.5f);
   EXPECT_FLOAT_EQ(shape->objectStates[4].vis, 0.25f);
   // One old default and two new ones come first, so the sequence's base moves from 1 to 3, where
   // its states 0.5 and 0.25 now lie.
   EXPECT_EQ(shape->sequences[0].baseObjectState, 3);
}

TEST_F(ShapeReadTest, InitSetsFadesPolygonCountsAndMergeOffsets)
{
   auto shape = readShapeFixture("details.dts");
   ASSERT_TRUE(shape);
   // Row k is detail k, holding alphaIn and then alphaOut. An alphaOut of -1 marks a detail drawn
   // without a cross-fade, and the last detail, of negative size, has 0.
   const F32 expected[3][2] = {{-1, -1}, {0, -1}, {0, 0}};
   for (S32 k = 0; k < 3; k++)
   {
      EXPECT_FLOAT_EQ(shape->alphaIn[k], expected[k][0]) << k;
      EXPECT_FLOAT_EQ(shape->alphaOut[k], expected[k][1]) << k;
   }
   // The lid has no mesh at details 1 and 2.
   EXPECT_EQ(shape->details[0].polyCount, 24);
   EXPECT_EQ(shape->details[1].polyCount, 12);
   // Box meshes share the box's span of three; the lid's starts after it.
   const TSShape::Object& box = shape->objects[0];
   for (S32 d = 0; d < 3; d++)
      EXPECT_EQ(shape->getMesh(box, d)->mergeBufferStart, 0);
   EXPECT_EQ(shape->getMesh(shape->objects[1], 0)->mergeBufferStart, 3);
   // Three places for the box and one for the lid, however many details the box has.
   EXPECT_EQ(shape->mergeBufferSize, 4);

   auto billboard = readShapeFixture("billboard.dts");
   ASSERT_TRUE(billboard);
   // These values drive the cross-fade into the billboard. At fraction 0.2 the billboard's share
   // is (0.1 + 0.15 - 0.2) / 0.15 = 1/3 with the detail at full alpha. At 0.05 the billboard is at
   // full alpha and the detail at 0.05 / 0.1 = 1/2.
   EXPECT_FLOAT_EQ(billboard->alphaIn[0], 0.15f);
   EXPECT_FLOAT_EQ(billboard->alphaOut[0], 0.1f);

   // A detail asking for an object detail beyond the object's meshes, and a missing mesh, add
   // nothing.
   auto decal = readShapeFixture("decal.dts");
   ASSERT_TRUE(decal);
   EXPECT_EQ(decal->details[0].polyCount, 12);
   EXPECT_EQ(decal->details[1].polyCount, 0);
}

TEST_F(ShapeReadTest, FirstTranslucentObjectPerSubshape)
{
   auto shape = readShapeFixture("translucent.dts");
   ASSERT_TRUE(shape);
   // An absolute index into the object list, not an offset within the sub-shape. Sub-shape 0 has
   // no translucent object, so it gets the index one past its last: 0 + 1.
   EXPECT_EQ(shape->subShapeFirstTranslucentObject[0], 1) << "first object plus count";
   EXPECT_EQ(shape->subShapeFirstTranslucentObject[1], 3);
   EXPECT_TRUE(shape->flags & TSShape::HasTranslucency);
   // The opaque cube is the counter-check that the flag is not set for every shape.
   EXPECT_FALSE(readShapeFixture("cube.dts")->flags & TSShape::HasTranslucency);
}

TEST_F(ShapeReadTest, NamesAreInternedWithoutRegardToCase)
{
   auto shape = readShapeFixture("names.dts");
   ASSERT_TRUE(shape);
   // Two spellings that differ only in case share one interned name, so comparing the entries is
   // enough. The lookup below then gives the first of them, 0 and not 4.
   EXPECT_EQ(shape->names[0], shape->names[4]);
   EXPECT_EQ(shape->findName("rOOt"), 0);
   EXPECT_EQ(shape->findName("BOX"), 1);
   // A name the shape does not hold gives -1, which cannot be mistaken for index 0.
   EXPECT_EQ(shape->findName("lid"), -1);
   EXPECT_EQ(shape->findNode("ROOT"), 0);
   EXPECT_EQ(shape->findSequence("Spin"), 0);
   EXPECT_EQ(shape->findDetail("detail0"), 0);
   EXPECT_EQ(shape->findDetail("nothing"), -1);
}

TEST_F(ShapeReadTest, DamagedFilesAreRefused)
{
   for (const char* name : {"bad_hugeN.dts", "bad_setWordCount7.dts", "bad_meshType9.dts", "bad_indexPastVerts.dts",
                            "bad_countBeyondPart.dts", "bad_meshRange.dts", "bad_parentNotYetRead.dts",
                            "bad_materialIndex.dts", "bad_nodeParent.dts", "bad_nameIndex.dts"})
   {
      SCOPED_TRACE(name);
      // A new capture for each file, so an earlier file's message cannot satisfy the check. The
      // fixture reader also reports an empty file, so a missing fixture does not pass as a refused
      // one.
      ConsoleCapture capture;
      EXPECT_FALSE(readShapeFixture(name));
      EXPECT_TRUE(capture.contains("Error: bad shape file."));
   }
}

TEST_F(ShapeReadTest, EveryTruncationAndByteFlipIsRefusedOrReadSafely)
{
   // Between them these files cover the current tables, skins turned into objects, a sorted mesh,
   // and node states split up from an older version.
   for (const char* name : {"cube.dts", "skins_converted_v22.dts", "sorted.dts", "cube_v21.dts"})
   {
      SCOPED_TRACE(name);
      const std::string bytes = shapeFixtureBytes(name);
      // Starts with no bytes at all and stops one short of the full file, so even the loss of the
      // last byte must be noticed.
      for (size_t length = 0; length < bytes.size(); length++)
         EXPECT_FALSE(readShapeBytes(bytes.substr(0, length))) << "prefix of " << length;
      // Every byte flipped in turn: the reader either refuses or gives a shape whose tables are
      // safe to walk (ASan watches the walk).
      for (size_t i = 4; i < bytes.size(); i++)
      {
         std::string damaged = bytes;
         // The mask flips bits 0, 2, 5 and 7, so the byte always changes, in both its high and its
         // low half.
         damaged[i] = char(damaged[i] ^ 0xA5);
         // Acceptance is no failure, since a changed coordinate, for instance, still makes a
         // readable shape. What counts is that its indices stay inside their frames.
         if (auto shape = readShapeBytes(damaged))
            expectIndicesInsideFrames(*shape);
      }
   }
}
