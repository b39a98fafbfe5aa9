// Sequence files added to loaded shapes, and the shape constructor datablock that adds them once
// per shape (with its network form).

#include "shapeFixtures.h"

#include "sim/simManager.h"
#include "core/bitStream.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
   bool import(TSShape& shape, const std::string& fixture)
   {
      std::string bytes = shapeFixtureBytes(fixture);
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return shape.importSequences(stream);
   }

   class SequenceImportTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };
}

TEST_F(SequenceImportTest, AddsSequencesWithTheirDataMoved)
{
   auto shape = readShapeFixture("cube.dts");
   ASSERT_TRUE(shape);
   ASSERT_TRUE(import(*shape, "run.seq"));
   ASSERT_EQ(shape->sequences.size(), 2u);
   const TSShape::Sequence& run = shape->sequences[1];
   EXPECT_STREQ(shape->getName(run.nameIndex), "run");
   // The cube had four rotations and translations and one trigger of its own.
   EXPECT_EQ(run.baseRotation, 4);
   EXPECT_EQ(run.baseTranslation, 4);
   EXPECT_EQ(run.firstTrigger, 1);
   EXPECT_EQ(shape->nodeRotations.size(), 6u);
   ASSERT_EQ(shape->triggers.size(), 2u);
   EXPECT_EQ(shape->triggers[1].state, 0x80000002u);
   EXPECT_TRUE(run.rotationMatters.test(0));
   EXPECT_EQ(shape->findSequence("run"), 1);
}

TEST_F(SequenceImportTest, NodesMapByNameAndOccurrence)
{
   auto shape = readShapeFixture("tworoots.dts");
   ASSERT_TRUE(shape);
   ASSERT_TRUE(import(*shape, "tworoots.seq"));
   // The second "root" of the file is the shape's second node of that name (node 2).
   const TSShape::Sequence& run = shape->sequences.back();
   EXPECT_TRUE(run.rotationMatters.test(0));
   EXPECT_FALSE(run.rotationMatters.test(1));
   EXPECT_TRUE(run.rotationMatters.test(2));

   // The cube has one root: a second one is refused, and nothing is added.
   auto cube = readShapeFixture("cube.dts");
   ConsoleCapture capture;
   EXPECT_FALSE(import(*cube, "tworoots.seq"));
   EXPECT_TRUE(capture.contains("Sequence import failed: sequence node \"root\" duplicated more in sequence than in shape."));
   EXPECT_EQ(cube->sequences.size(), 1u);
   EXPECT_EQ(cube->nodeRotations.size(), 4u);
}

TEST_F(SequenceImportTest, RefusedFilesAddNothing)
{
   auto shape = readShapeFixture("cube.dts");
   ASSERT_TRUE(shape);
   const size_t names = shape->names.size();
   ConsoleCapture capture;
   EXPECT_FALSE(import(*shape, "ghost.seq"));
   EXPECT_TRUE(capture.contains("Sequence import failed:  sequence node \"ghost\" not found in base shape."));
   // The name the file added for that node goes again.
   EXPECT_EQ(shape->names.size(), names);
   EXPECT_EQ(shape->findName("ghost"), -1);

   capture.clear();
   EXPECT_FALSE(import(*shape, "newer.seq"));
   EXPECT_TRUE(capture.contains("Sequence import failed:  shape exporter newer than running executable."));

   // Every truncation of a good file is refused without adding anything.
   const std::string bytes = shapeFixtureBytes("run.seq");
   for (size_t length = 0; length < bytes.size(); length++)
   {
      std::string prefix = bytes.substr(0, length);
      MemStream stream(U32(prefix.size()), prefix.data(), true, false);
      EXPECT_FALSE(shape->importSequences(stream)) << length;
      EXPECT_EQ(shape->sequences.size(), 1u);
      EXPECT_EQ(shape->nodeRotations.size(), 4u);
   }
}

TEST_F(SequenceImportTest, OldFilesMoveTheirKeyFramesIntoPlace)
{
   // Version 16 files name each sequence's first key-frame record; version 8 ones also lack
   // triggers and the decal set.
   struct Case
   {
      const char* file;
      size_t triggers;
   };
   for (const Case& c : {Case{"swing_v16.seq", 1}, Case{"swing_v8.seq", 0}})
   {
      SCOPED_TRACE(c.file);
      auto shape = readShapeFixture("oldseqbase.dts");
      ASSERT_TRUE(shape);
      ConsoleCapture capture;
      ASSERT_TRUE(import(*shape, c.file));
      EXPECT_TRUE(capture.lines().empty());
      ASSERT_EQ(shape->sequences.size(), 3u);
      const TSShape::Sequence& swing = shape->sequences[1];
      const TSShape::Sequence& pose = shape->sequences[2];
      EXPECT_STREQ(shape->getName(swing.nameIndex), "swing");
      EXPECT_STREQ(shape->getName(pose.nameIndex), "pose");
      EXPECT_EQ(swing.numKeyframes, 2);
      EXPECT_FLOAT_EQ(swing.duration, 2.0f);
      EXPECT_TRUE(swing.isCyclic());
      EXPECT_TRUE(swing.rotationMatters.test(0) && swing.rotationMatters.test(1));
      EXPECT_EQ(swing.translationMatters, swing.rotationMatters);
      EXPECT_TRUE(pose.rotationMatters.test(1) && !pose.rotationMatters.test(0));

      // The shape had three rotations of its own, so key frame 0's node states (record 0) start
      // at 3 and pose's (record 2, the file's fifth state) at 7.
      EXPECT_EQ(swing.baseRotation, 3);
      EXPECT_EQ(swing.baseTranslation, 3);
      EXPECT_EQ(pose.baseRotation, 7);
      // The exporting shape had three object states, this one five: object state 1 becomes 3.
      EXPECT_EQ(swing.baseObjectState, 3);

      // Written root 0.1, arm 0.2, root 0.3, arm 0.4 (key-frame order); read by member.
      ASSERT_EQ(shape->nodeRotations.size(), 8u);
      ASSERT_EQ(shape->nodeTranslations.size(), 8u);
      const float angles[] = {0.1f, 0.3f, 0.2f, 0.4f, 0.5f};
      const float heights[] = {1, 3, 2, 4, 5};
      for (size_t i = 0; i < 5; i++)
      {
         EXPECT_NEAR(2.0f * std::asin(shape->nodeRotations[3 + i].getQuatF().z), angles[i], 1e-3f) << i;
         EXPECT_FLOAT_EQ(shape->nodeTranslations[3 + i].z, heights[i]) << i;
      }
      // The shape's own rotations are untouched.
      EXPECT_NEAR(2.0f * std::asin(shape->nodeRotations[0].getQuatF().x), 0.7f, 1e-3f);

      ASSERT_EQ(shape->triggers.size(), 1 + c.triggers);
      if (c.triggers)
      {
         EXPECT_EQ(swing.firstTrigger, 1);
         EXPECT_EQ(shape->triggers[1].state, 2u);
         EXPECT_FLOAT_EQ(shape->triggers[1].pos, 0.25f);
      }
   }
}

TEST_F(SequenceImportTest, DamagedOldFilesAreRefusedWithoutAddingAnything)
{
   auto shape = readShapeFixture("oldseqbase.dts");
   ASSERT_TRUE(shape);
   ConsoleCapture capture;
   auto expectRefused = [&](const std::string& bytes, const std::string& what) {
      capture.clear();
      std::string copy = bytes;
      MemStream stream(U32(copy.size()), copy.data(), true, false);
      EXPECT_FALSE(shape->importSequences(stream)) << what;
      bool reported = false;
      for (const std::string& line : capture.texts())
         reported |= line.rfind("Sequence import failed:", 0) == 0;
      EXPECT_TRUE(reported) << what;
      EXPECT_EQ(shape->sequences.size(), 1u) << what;
      EXPECT_EQ(shape->nodeRotations.size(), 3u) << what;
      EXPECT_EQ(shape->triggers.size(), 1u) << what;
   };
   // Absurd record and state counts, and a first key frame outside the records.
   for (const char* file : {"bad_hugeKeyframes_v16.seq", "bad_hugeStates_v16.seq", "bad_firstKeyframe_v16.seq"})
   {
      expectRefused(shapeFixtureBytes(file), file);
      EXPECT_TRUE(capture.contains("Sequence import failed:  damaged sequence file.")) << file;
   }
   const std::string bytes = shapeFixtureBytes("swing_v16.seq");
   ASSERT_FALSE(bytes.empty());
   for (size_t length = 0; length < bytes.size(); length++)
      expectRefused(bytes.substr(0, length), std::to_string(length));
}

namespace
{
   class ShapeConstructorTest : public ShapeTreeTest
   {
   protected:
      void SetUp() override
      {
         ShapeTreeTest::SetUp();
         for (const char* file : {"cube.dts", "run.seq", "walk.seq"})
            dir.writeFile(std::string("data/") + file, shapeFixtureBytes(file));
         ResourceManager::addPath(dir.path().c_str());
      }
   };
}

TEST_F(ShapeConstructorTest, PreloadImportsOncePerShapeAndRenames)
{
   ConsoleCapture capture;
   Con::evaluate("datablock TSShapeConstructor(CubeDts) { baseShape = \"data/cube.dts\";"
                 " sequence0 = \"data/run.seq\tsprint\"; sequence2 = \"data/walk.seq\"; };");
   auto* constructor = dynamic_cast<TSShapeConstructor*>(Sim::findObject("CubeDts"));
   ASSERT_NE(constructor, nullptr);
   Resource<TSShape> shape("data/cube.dts");
   ASSERT_TRUE(shape);
   // Only sequence0: the list stops at the empty sequence1. Its sequence is renamed.
   ASSERT_EQ(shape->sequences.size(), 2u);
   EXPECT_STREQ(shape->getName(shape->sequences[1].nameIndex), "sprint");
   EXPECT_TRUE(shape->sequencesConstructed);

   // A second datablock on the same shape does nothing.
   Con::evaluate("datablock TSShapeConstructor(CubeAgain) { baseShape = \"data/cube.dts\";"
                 " sequence0 = \"data/walk.seq\"; };");
   EXPECT_NE(Sim::findObject("CubeAgain"), nullptr);
   EXPECT_EQ(shape->sequences.size(), 2u);

   // The network form: the base shape, a 7-bit count and the set fields.
   U8 buffer[2048] = {};
   BitStream out(buffer, sizeof(buffer));
   constructor->packData(&out);
   TSShapeConstructor copy;
   copy.mSequence[5] = StringTable->insert("stale");
   BitStream in(buffer, sizeof(buffer));
   copy.unpackData(&in);
   EXPECT_STREQ(copy.mShape, constructor->mShape);
   EXPECT_STREQ(copy.mSequence[0], constructor->mSequence[0]);
   EXPECT_STREQ(copy.mSequence[1], constructor->mSequence[2]);
   EXPECT_EQ(copy.mSequence[2], nullptr);
   EXPECT_EQ(copy.mSequence[5], nullptr);
   EXPECT_EQ(out.getPosition(), in.getPosition());
}

TEST_F(ShapeConstructorTest, FailedPreloadTriedAgainImportsOnlyWhatIsMissing)
{
   ConsoleCapture capture;
   Con::evaluate("datablock TSShapeConstructor(Broken) { baseShape = \"data/cube.dts\";"
                 " sequence0 = \"data/run.seq\"; sequence1 = \"data/later.seq\"; };");
   EXPECT_EQ(Sim::findObject("Broken"), nullptr);
   bool reported = false;
   for (const std::string& line : capture.texts())
      reported |= line.find("preload failed for Broken: Missing sequence data/later.seq for") != std::string::npos;
   EXPECT_TRUE(reported);
   Resource<TSShape> shape("data/cube.dts");
   ASSERT_TRUE(shape);
   EXPECT_EQ(shape->sequences.size(), 2u);
   EXPECT_FALSE(shape->sequencesConstructed);

   // The missing file arrives; the next preload takes it alone.
   dir.writeFile("data/later.seq", shapeFixtureBytes("walk.seq"));
   ResourceManager::addPath(dir.path().c_str());
   Con::evaluate("datablock TSShapeConstructor(Fixed) { baseShape = \"data/cube.dts\";"
                 " sequence0 = \"data/run.seq\"; sequence1 = \"data/later.seq\"; };");
   EXPECT_NE(Sim::findObject("Fixed"), nullptr);
   EXPECT_EQ(shape->sequences.size(), 3u);
   EXPECT_EQ(shape->triggers.size(), 3u);
   EXPECT_TRUE(shape->sequencesConstructed);

   // A file that cannot be imported fails the preload at once with its own message.
   dir.writeFile("data/bad.dts", shapeFixtureBytes("cube.dts"));
   dir.writeFile("data/bad.seq", shapeFixtureBytes("ghost.seq"));
   ResourceManager::addPath(dir.path().c_str());
   capture.clear();
   Con::evaluate("datablock TSShapeConstructor(BadSeq) { baseShape = \"data/bad.dts\"; sequence0 = \"data/bad.seq\"; };");
   reported = false;
   for (const std::string& line : capture.texts())
      reported |= line.find("Load sequence data/bad.seq failed for") != std::string::npos;
   EXPECT_TRUE(reported);
}
