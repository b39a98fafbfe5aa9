// The 3D shape object through its script interface, with shapes written at test time by the shape
// tests' own writer (dtsWriter.py) into the game tree: the axis swap and unit conversion of the
// vector methods, loading and refusing files, sequences by name and index with the start-time
// limits, detail levels, triggers reported in order, texture files and skins, the spin, the plane
// rotation put back every tick, copies, and what the drawing asks of OpenGL.

#include "scene/sceneGraph.h"
#include "scene/kinds/shape3D.h"
#include "dgl/gTexManager.h"
#include "scene/streamBytes.h"
#include "support/imageTools.h"
#include "support/pythonSupport.h"
#include "ts/shapeFixtures.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   /// Writes the fixtures of these tests into directory.
   void writeShapes(const std::string& directory)
   {
      // The first argument is the folder dtsWriter.py is imported from, the second the output
      // folder. Each shape starts from a new d.cube() or its own builder, so an edit to one
      // dictionary does not reach the next file. In triggers.dts the low bits give the trigger
      // number counted from one: 0x10 is bit 4, trigger 5, and 0x4 is bit 2, trigger 3. The later
      // trigger is deliberately listed first.
      const char* program = R"(
import sys
sys.path.insert(0, sys.argv[1])
import dtsWriter as d
out = sys.argv[2]
def put(name, data):
    with open(out + '/' + name, 'wb') as f:
        f.write(data)
put('cube.dts', d.write_shape(d.cube()))
put('anim.dts', d.write_shape(d.anim_shape()))
# Three detail levels and no sequences.
put('still.dts', d.write_shape(d.details_shape()))
# Triggers 3 and 5 inside the first tick of a one-second cyclic sequence.
s = d.cube()
s['triggers'] = [(0x80000010, 0.02), (0x80000004, 0.01)]
s['sequences'][0].update(duration=1.0, numTriggers=2, firstTrigger=0)
put('triggers.dts', d.write_shape(s))
# Two materials: "rock" has a PNG beside the shape, "void" has no file at all.
s = d.cube()
s['materials'] = [('rock', 3), ('void', 3)]
put('textured.dts', d.write_shape(s))
# A skin's material, named with an extension: skin set "blue", skin "hard".
s = d.cube()
s['materials'] = [('base.plain', 3)]
put('skinned.dts', d.write_shape(s))
with open(out + '/notashape.dts', 'wb') as f:
    f.write(b'DTS?' * 8)
)";
      // Starts at -1 so that a run which never sets the code fails the check below.
      int exitCode = -1;
      runPython(directory, program, {ZEMORA_TEST_SOURCE_DIR "/ts", directory}, &exitCode);
      ASSERT_EQ(exitCode, 0);
      // Gives the "rock" material of textured.dts its picture. The same file serves the loading
      // test as one that exists but is not a shape.
      ASSERT_EQ(runCommand("convert -size 4x4 xc:red " + shellQuoted(directory + "/rock.png")), 0);
      // The folder must exist before the picture is written, hence the && between the two
      // commands. The name is put together as set/set.skin.rest, where "plain" is what follows the
      // first dot of the material name "base.plain".
      ASSERT_EQ(runCommand("mkdir -p " + shellQuoted(directory + "/blue") + " && convert -size 4x4 xc:blue " +
                           shellQuoted(directory + "/blue/blue.hard.plain.png")),
                0);
   }

   // Evaluates one script expression and answers its value as text, which is why numbers and
   // booleans are compared as strings in these tests. Statements go through runScript directly.
   std::string call(const std::string& expression)
   {
      return runScript("return " + expression + ";");
   }

   // Gives each test a new 10 x 10 object named TestShape in its own scene, with no shape file
   // set. Tests reach it by name from script and through the shape pointer from C++.
   class Z2DShape3DTest : public ShapeTreeTest
   {
   protected:
      void SetUp() override
      {
         // The base class comes first because the directory used below is inherited from it. The
         // files are then written before the path is added, so they are all in place when the
         // resource manager is given the directory.
         ShapeTreeTest::SetUp();
         startSimForTests();
         writeShapes(dir.path().string());
         ResourceManager::addPath(dir.path().c_str());
         runScript("new z2dSceneGraph(ShapeTestScene); new z2dShape3D(TestShape); TestShape.setSize(10, 10);"
                   "TestShape.addToScene(ShapeTestScene);");
         // The cast gives null both for a missing object and for one of another class, so the
         // assertion below covers a failed script as well.
         shape = dynamic_cast<z2dShape3D*>(scriptObject("TestShape"));
         ASSERT_NE(shape, nullptr);
      }
      void TearDown() override
      {
         // The isObject checks let this run after a SetUp that stopped early or a test that
         // deleted the objects. The shape goes before its scene, and both go before the base class
         // takes its environment down.
         runScript("if (isObject(TestShape)) TestShape.delete(); if (isObject(ShapeTestScene)) ShapeTestScene.delete();");
         ShapeTreeTest::TearDown();
      }

      /// One tick of the object alone.
      void tick(F32 elapsed)
      {
         // Calls the object's own integration step directly, so the scene does not advance
         // anything else. The elapsed time is in seconds, and the statistics are thrown away.
         z2dDebugStats stats;
         shape->integrateObject(0.0f, elapsed, stats);
      }

      // Points at the object created by script. TearDown deletes it by name, so it must not be
      // deleted through this pointer.
      z2dShape3D* shape = nullptr;
   };
}

TEST_F(Z2DShape3DTest, VectorMethodsSwapTheAxesConvertDegreesAndRefuseOtherForms)
{
   // The rows run in order on one object, so a row's expected reading may depend on the rows
   // before it. A refused call is expected to read back the value left by the last accepted one.
   struct Case
   {
      const char* call;
      const char* result;
      const char* message; // "" for none
      const char* read;
      const char* expected;
   };
   // Script (x, y, z) is read back as (x, z, y): scale 1, 2, 3 reads 1 3 2, since the getters do
   // not swap back. Angles go in as degrees and come out as radians, so 90 reads 1.570796 and 180
   // reads 3.141593. One string of three numbers and three separate arguments are equal forms, and
   // a single number scales all axes. A scale component of zero is refused just as a negative one
   // is.
   const Case cases[] = {
      {"setShapeRotation(\"90 0 0\")", "1", "", "getShapeRotation()", "1.570796 0.000000 0.000000"},
      {"setShapeRotation(0, 90, 0)", "1", "", "getShapeRotation()", "0.000000 0.000000 1.570796"},
      {"setShapeRotation(\"1 2\")", "0", "z2dShape3D::setShapeRotation() - Invalid number of parameters!",
       "getShapeRotation()", "0.000000 0.000000 1.570796"},
      {"setShapeScale(2)", "1", "", "getShapeScale()", "2.000000 2.000000 2.000000"},
      {"setShapeScale(1, 2, 3)", "1", "", "getShapeScale()", "1.000000 3.000000 2.000000"},
      {"setShapeScale(\"1 2 3\")", "1", "", "getShapeScale()", "1.000000 3.000000 2.000000"},
      {"setShapeScale(\"0 2 3\")", "0", "z2dShape3D::setShapeScale() - Scale components cannot be negative!",
       "getShapeScale()", "1.000000 3.000000 2.000000"},
      {"setShapeScale(-1)", "0", "z2dShape3D::setShapeScale() - Scale components cannot be negative!",
       "getShapeScale()", "1.000000 3.000000 2.000000"},
      {"setShapeScale(1, 2)", "0", "z2dShape3D::setShapeScale() - Invalid number of parameters!", "getShapeScale()",
       "1.000000 3.000000 2.000000"},
      {"setShapeOffset(1, 2)", "0", "z2dShape3D::setShapeOffset() - Invalid number of parameters!",
       "getShapeOffset()", "0.000000 0.000000 0.000000"},
      {"setShapeOffset(1, 2, 3)", "1", "", "getShapeOffset()", "1.000000 3.000000 2.000000"},
      {"setShapeOffset(\"4 5 6\", 7)", "0", "z2dShape3D::setShapeOffset() - Invalid number of parameters!",
       "getShapeOffset()", "1.000000 3.000000 2.000000"},
      {"setShapeAngularVelocity(180, 0, 0)", "1", "", "getShapeAngularVelocity()", "3.141593 0.000000 0.000000"},
      {"setShapeAngularVelocity(\"1\")", "0",
       "z2dShape3D::setShapeAngularVelocity() - Invalid number of parameters!", "getShapeAngularVelocity()",
       "3.141593 0.000000 0.000000"},
      // Values as large as a float holds still read back whole.
      {"setShapeOffset(\"-3.4e38 3.4e38 -3.4e38\")", "1", "", "getShapeOffset()",
       "-339999995214436424907732413799364296704.000000 -339999995214436424907732413799364296704.000000 "
       "339999995214436424907732413799364296704.000000"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      // A new capture for each row keeps the messages of earlier rows out of the comparison.
      ConsoleCapture capture;
      EXPECT_EQ(call(std::string("TestShape.") + c.call), c.result);
      if (c.message[0])
      {
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
      }
      else
      {
         // The streamed text is evaluated only when the check fails, and then the list is not
         // empty, so front() is never called on an empty vector.
         EXPECT_TRUE(capture.texts().empty()) << capture.texts().front();
      }
      EXPECT_EQ(call(std::string("TestShape.") + c.read), c.expected);
   }
   // A fresh rotation: axis (1, 0, 0), angle 0.
   runScript("new z2dShape3D(FreshShape);");
   // The reading is an axis followed by an angle, so an unturned object still has to report a unit
   // axis.
   EXPECT_EQ(call("FreshShape.getShapeAngularRotation()"), "1.000000 0.000000 0.000000 0.000000");
   runScript("FreshShape.delete();");
}

TEST_F(Z2DShape3DTest, ShapesLoadOrAreRefusedLeavingNoShape)
{
   struct Case
   {
      const char* file;
      const char* result;
   };
   {
      // Loading the cube first matters twice: the first refusal below then has a shape to drop,
      // and the file field has a former value to keep.
      ConsoleCapture capture;
      EXPECT_EQ(call("TestShape.setShape(\"cube.dts\")"), "1");
      EXPECT_TRUE(shape->hasShape());
      EXPECT_NE(shape->getAnimationThread(), nullptr) << "the cube has a sequence";
      EXPECT_EQ(call("TestShape.getDetailLevelCount()"), "1");
   }
   // Three ways to fail: no such file, a file whose bytes are not a shape, and a valid file of
   // another type. Only the first pass starts with a shape loaded; the others show that none
   // appears.
   for (const char* file : {"missing.dts", "notashape.dts", "rock.png"})
   {
      SCOPED_TRACE(file);
      ConsoleCapture capture;
      EXPECT_EQ(call(std::string("TestShape.setShape(\"") + file + "\")"), "0");
      EXPECT_FALSE(shape->hasShape());
      // Other messages may be printed along the way, so it is enough that one of them begins with
      // this text. A find result of 0 means the match is at the very start.
      bool warned = false;
      for (const std::string& text : capture.texts())
         warned = warned || text.find("z2dShape3D::setShape() - Could not load shape '") == 0;
      EXPECT_TRUE(warned);
      EXPECT_STREQ(shape->getShapeFile(), StringTable->insert("cube.dts")) << "the file keeps its former value";
   }
   // Without a shape every per-shape method answers with its message.
   struct Refusal
   {
      // These rows rely on the loop above having left the object without a shape, and none of them
      // loads one.
      const char* call;
      const char* result;
      const char* message;
   };
   // Messages are compared whole, including the method name they print: getCurrentDetailLevel()
   // reports as getDetailLevel(). The texture list refuses with an empty string, where the other
   // methods answer "0".
   const Refusal refusals[] = {
      {"playAnimation(spin)", "0", "z2dShape3D::playAnimation() - Cannot play animation without valid shape!"},
      {"playAnimationSequence(0)", "0",
       "z2dShape3D::playAnimationSequence() - Cannot play animation sequence without valid shape!"},
      {"setTimeScale(2)", "0", "z2dShape3D::setTimeScale() - Cannot set time-scale without valid shape!"},
      {"setTriggerActive(1)", "0", "z2dShape3D::setTriggerActive() - Cannot set trigger status without valid shape!"},
      {"setDetailLevel(0)", "0", "z2dShape3D::setDetailLevel() - Cannot set current detail-level without valid shape!"},
      {"getDetailLevelCount()", "0",
       "z2dShape3D::getDetailLevelCount() - Cannot retrieve detail-level count without valid shape!"},
      {"getCurrentDetailLevel()", "0",
       "z2dShape3D::getDetailLevel() - Cannot retrieve detail-level without valid shape!"},
      {"getCurrentIntraDetailLevel()", "0",
       "z2dShape3D::getDetailIntraLevel() - Cannot retrieve detail intra-level without valid shape!"},
      {"setSkin(blue, hard)", "0",
       "z2dShape3D::setSkin() - Cannot set skin without a shape! SkinSet:blue/SkinName:hard"},
      {"getTextureFileList()", "",
       "z2dShape3D::getTextureFileList() - Cannot get a texture list from an invalid shape"},
   };
   for (const Refusal& r : refusals)
   {
      SCOPED_TRACE(r.call);
      ConsoleCapture capture;
      EXPECT_EQ(call(std::string("TestShape.") + r.call), r.result);
      EXPECT_EQ(capture.texts(), std::vector<std::string>{r.message});
   }
}

TEST_F(Z2DShape3DTest, SequencesPlayByNameAndIndexWithinTheirLimits)
{
   ASSERT_EQ(call("TestShape.setShape(\"anim.dts\")"), "1");
   TSShapeInstance* instance = shape->getShapeInstance();
   // Fetched once and read after every row, so the test also relies on playing another sequence
   // reusing this thread instead of replacing it.
   TSThread* thread = shape->getAnimationThread();
   ASSERT_NE(thread, nullptr);
   // An out-of-range start time is corrected and the call still succeeds: on the cyclic T, 1.5
   // becomes 0.9999, and -0.5 becomes 0. An unknown name or index is refused instead. With nine
   // sequences the valid indices are 0 to 8, so 9 is the first one too high.
   struct Case
   {
      const char* call;
      const char* result;
      const char* message; // "" for none
      F32 position;        // the thread's position afterwards; below 0: not checked
   };
   // T (index 4) is cyclic; A (index 0) is not.
   const Case cases[] = {
      {"playAnimation(T, 0.5)", "1", "", 0.5f},
      {"playAnimation(T, 1.5)", "1", "z2dShape3D::playAnimation() - Cannot set start-time to >1 on cyclic animations!",
       0.9999f},
      {"playAnimation(T, -0.5)", "1", "z2dShape3D::playAnimation() - Cannot set start-time to <0!", 0.0f},
      {"playAnimation(nothing)", "0",
       "z2dShape3D::playAnimationName() - Attempt to play invalid sequence name 'nothing'.", -1},
      {"playAnimationSequence(9)", "0",
       "z2dShape3D::playAnimationSequence() - Attempt to play animation sequence 9; object only has 9 animation "
       "sequences!",
       -1},
      {"playAnimationSequence(-1)", "0",
       "z2dShape3D::playAnimationSequence() - Attempt to play animation sequence -1; object only has 9 animation "
       "sequences!",
       -1},
      {"playAnimationSequence(4, 2)", "1",
       "z2dShape3D::playAnimation() - Cannot set start-time to >1 on cyclic animations!", 0.9999f},
      {"playAnimationSequence(0, 0.25)", "1", "", 0.25f},
      {"setTimeScale(2)", "1", "", -1},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      ConsoleCapture capture;
      EXPECT_EQ(call(std::string("TestShape.") + c.call), c.result);
      if (c.message[0])
      {
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
      }
      else
      {
         EXPECT_TRUE(capture.texts().empty()) << capture.texts().front();
      }
      if (c.position >= 0)
      {
         // The tolerance is ten times smaller than the gap between 0.9999 and 1, so a position
         // held at exactly 1 would fail.
         EXPECT_NEAR(thread->getPos(), c.position, 1e-5);
      }
   }
   // The rows after the last T play by index or are refused, and neither changes this field. The
   // thread itself has moved on to sequence 0.
   EXPECT_EQ(call("TestShape.animation"), "T") << "the name last played by name";
   EXPECT_EQ(thread->getSequenceIndex(), 0);
   EXPECT_FLOAT_EQ(thread->getTimeScale(), 2.0f);

   // A transition switches over time rather than at once.
   runScript("TestShape.playAnimation(A, 0, 0.5);");
   // The third argument is the transition time. No tick runs after the call, so the half second
   // has not begun to pass.
   EXPECT_TRUE(thread->isInTransition());
   (void)instance;
}

TEST_F(Z2DShape3DTest, AShapeWithoutSequencesRefusesAnimation)
{
   ASSERT_EQ(call("TestShape.setShape(\"still.dts\")"), "1");
   // With no sequence to play there is no thread, and the three calls below answer with messages
   // different from those for a missing shape.
   EXPECT_EQ(shape->getAnimationThread(), nullptr);
   // One capture spans all three calls, so their messages are checked for order as well as text.
   ConsoleCapture capture;
   EXPECT_EQ(call("TestShape.setTimeScale(2)"), "0");
   EXPECT_EQ(call("TestShape.playAnimation(spin)"), "0");
   EXPECT_EQ(call("TestShape.playAnimationSequence(0)"), "0");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "z2dShape3D::setTimeScale() - Cannot set time-scale; shape has no animations!",
                                 "z2dShape3D::playAnimation() - Cannot play animation; shape has no animations!",
                                 "z2dShape3D::playAnimationSequence() - Cannot play animation; shape has no animations!",
                              }));
}

TEST_F(Z2DShape3DTest, DetailLevelsAreCheckedAndStored)
{
   ASSERT_EQ(call("TestShape.setShape(\"still.dts\")"), "1");
   EXPECT_EQ(call("TestShape.getDetailLevelCount()"), "3");
   struct Case
   {
      const char* call;
      const char* result;
      const char* message;
      S32 level;
      F32 intra;
   };
   // A refused row expects the level and intra-detail of the row before. setDetailLevel(0, 1.5)
   // has a valid level but must not store it, so both values have to be checked before either is
   // written. Leaving out the second argument stores 0.
   const Case cases[] = {
      {"setDetailLevel(1, 0.5)", "1", "", 1, 0.5f},
      {"setDetailLevel(3)", "0", "z2dShape3D::setDetailLevel() - Cannot set detail (3); valid detail levels are 0 to 2!",
       1, 0.5f},
      {"setDetailLevel(-1)", "0",
       "z2dShape3D::setDetailLevel() - Cannot set detail (-1); valid detail levels are 0 to 2!", 1, 0.5f},
      {"setDetailLevel(0, 1.5)", "0",
       "z2dShape3D::setDetailLevel() - Cannot set intra-detail (1.500000); must be in the range 0.0 to 1.0!", 1,
       0.5f},
      {"setDetailLevel(2)", "1", "", 2, 0.0f},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      ConsoleCapture capture;
      EXPECT_EQ(call(std::string("TestShape.") + c.call), c.result);
      if (c.message[0])
      {
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
      }
      EXPECT_EQ(shape->getDetailLevel(), c.level);
      EXPECT_FLOAT_EQ(shape->getIntraDetail(), c.intra);
   }
   // The last row left intra-detail at 0, so the 1 found here can only come from writing the
   // field.
   runScript("TestShape.detailLevel = 1;");
   EXPECT_FLOAT_EQ(shape->getIntraDetail(), 1.0f) << "the field stores intra-detail 1";
}

TEST_F(Z2DShape3DTest, TriggersAreReportedInOrderOnlyWhileActive)
{
   // The callback is found through the object's name. It appends each number and a space, so the
   // string records both which triggers fired and in what order.
   runScript("$ShapeTriggers = \"\";"
             "function TestShape::onAnimationTrigger(%this, %n) { $ShapeTriggers = $ShapeTriggers @ %n @ \" \"; }");
   ASSERT_EQ(call("TestShape.setShape(\"triggers.dts\")"), "1");
   ASSERT_EQ(call("TestShape.playAnimation(spin)"), "1");
   // The sequence lasts one second, so 0.032 seconds passes both triggers, at 0.01 and 0.02.
   tick(0.032f);
   EXPECT_EQ(call("$ShapeTriggers"), "") << "reporting is off";
   EXPECT_TRUE(shape->getShapeInstance()->getTriggerState(3, false)) << "the states stay set";
   // Switching has to clear the states left by the silent tick, or those old triggers would be
   // reported on the next one.
   EXPECT_EQ(call("TestShape.setTriggerActive(1)"), "1");
   EXPECT_FALSE(shape->getShapeInstance()->getTriggerState(3, false)) << "cleared when switched";
   // Playing again goes back to the start. Without it the next tick would cover 0.032 to 0.064 and
   // meet neither trigger.
   ASSERT_EQ(call("TestShape.playAnimation(spin)"), "1");
   tick(0.032f);
   // Trigger 5 is listed first in the file but comes at 0.02, after trigger 3 at 0.01, so the
   // report does not follow the order of the file.
   EXPECT_EQ(call("$ShapeTriggers"), "3 5 ");
   EXPECT_EQ(shape->getShapeInstance()->getTriggerStates(), 0u) << "reported states are cleared";
}

TEST_F(Z2DShape3DTest, EveryTickPutsThePlaneRotationBackAndSpinsTheShape)
{
   ASSERT_EQ(call("TestShape.setShape(\"cube.dts\")"), "1");
   // The 30 degrees turn the object in the scene plane, apart from the shape's own
   // three-dimensional rotation. The tick has to undo the first and advance the second.
   runScript("TestShape.setRotation(30); TestShape.setShapeRotation(0, 0, 0);"
             "TestShape.setShapeAngularVelocity(0, 0, 90);");
   tick(0.5f);
   EXPECT_EQ(call("TestShape.getRotation()"), "0");
   // 90 degrees a second about the script's z (stored y) for half a second: 45 degrees.
   const std::string rotation = call("TestShape.getShapeAngularRotation()");
   F32 x = 0, y = 0, z = 0, angle = 0;
   // The text holds four numbers, the axis and then the angle in radians. Anything less would
   // leave part of the checks below reading zeros.
   ASSERT_EQ(std::sscanf(rotation.c_str(), "%f %f %f %f", &x, &y, &z, &angle), 4) << rotation;
   EXPECT_NEAR(angle, M_PI / 4, 1e-4);
   // Only the axis line is fixed here; fabs accepts either direction along it.
   EXPECT_NEAR(std::fabs(y), 1.0f, 1e-4) << rotation;
   // The spin accumulates in the rotation read above, while this getter answers the angles last
   // set, so the two differ after a tick.
   EXPECT_EQ(call("TestShape.getShapeRotation()"), "0.000000 0.000000 0.000000") << "the angles set stay";
}

TEST_F(Z2DShape3DTest, TextureFilesAndSkins)
{
   ASSERT_EQ(call("TestShape.setShape(\"textured.dts\")"), "1");
   // Only the texture that exists is listed, under the extension it has.
   const std::string list = call("TestShape.getTextureFileList()");
   EXPECT_NE(list.find("rock.png"), std::string::npos) << list;
   EXPECT_EQ(list.find("void"), std::string::npos) << list;
   // Entries are separated by tabs, so the absence of one shows that there is a single entry.
   EXPECT_EQ(list.find('\t'), std::string::npos) << "one entry: " << list;

   ASSERT_EQ(call("TestShape.setShape(\"skinned.dts\")"), "1");
   EXPECT_EQ(call("TestShape.setSkin(blue, hard)"), "1");
   TSMaterialList* materials = shape->getShapeInstance()->getMaterialList();
   ASSERT_NE(materials, nullptr);
   // The skin must be put into a material list belonging to this instance, so the test checks
   // ownership before looking at the material.
   ASSERT_TRUE(shape->getShapeInstance()->ownsMaterialList());
   const char* texture = materials->getMaterial(0).getName();
   ASSERT_NE(texture, nullptr) << "the skin's texture is loaded";
   // The material "base.plain" becomes "blue/blue.hard.plain": the part before the first dot gives
   // way to the set and skin. Searching for a part leaves the leading path and the extension open.
   EXPECT_NE(std::string(texture).find("blue/blue.hard.plain"), std::string::npos) << texture;
}

TEST_F(Z2DShape3DTest, ACopyTakesTheShapeAndItsSettings)
{
   // The vectors have three different components, so a copy that mixed up axes would show. The
   // animation is played before copying because its name is one of the things compared.
   runScript("TestShape.setShape(\"anim.dts\"); TestShape.setDetailLevel(0, 0.5); TestShape.setShapeScale(1, 2, 3);"
             "TestShape.setShapeOffset(4, 5, 6); TestShape.setShapeRotation(0, 90, 0);"
             "TestShape.setShapeAngularVelocity(10, 0, 0); TestShape.playAnimation(T);"
             "new z2dShape3D(ShapeCopy);");
   z2dShape3D* copy = dynamic_cast<z2dShape3D*>(scriptObject("ShapeCopy"));
   ASSERT_NE(copy, nullptr);
   shape->copyTo(copy);
   // Both objects are asked through the same getter, so axis order and units cancel out and only a
   // difference between source and copy can fail.
   for (const char* getter : {"getShapeScale()", "getShapeOffset()", "getShapeRotation()",
                              "getShapeAngularVelocity()", "getCurrentDetailLevel()"})
      EXPECT_EQ(call(std::string("ShapeCopy.") + getter), call(std::string("TestShape.") + getter)) << getter;
   EXPECT_STREQ(copy->getShapeFile(), shape->getShapeFile());
   EXPECT_FLOAT_EQ(copy->getIntraDetail(), 0.5f);
   EXPECT_EQ(call("ShapeCopy.animation"), "T");
   // TearDown knows only TestShape and the scene, so objects a test adds are deleted by the test.
   runScript("ShapeCopy.delete();");
}

TEST_F(Z2DShape3DTest, DrawingFitsTheShapeToItsBoxUnlessTheDeviceIsD3D)
{
   ASSERT_EQ(call("TestShape.setShape(\"cube.dts\")"), "1");
   const RectF view(-50, -50, 100, 100);
   gl->clear();
   // The preference is set before the draw it is meant to affect, and the recorder is cleared so
   // that only that draw is counted.
   runScript("$pref::Video::displayDevice = \"d3d\";");
   shape->renderObject(view, shape->getWorldClip());
   EXPECT_EQ(gl->count("glOrtho") + gl->count("glFrustum"), 0u) << "only the overlays draw under D3D";

   runScript("$pref::Video::displayDevice = \"OpenGL\";");
   gl->clear();
   shape->renderObject(view, shape->getWorldClip());
   const std::vector<GLCall> ortho = gl->callsNamed("glOrtho");
   // Exactly one projection is expected, and its arguments are compared as the text the recorder
   // keeps. The limits come from the shape's bounds, not from the object's 10 x 10 size.
   ASSERT_EQ(ortho.size(), 1u);
   // The cube spans -1 to 1 and has radius 2: the box's half extents and the radius in depth.
   EXPECT_EQ(ortho[0].args, (std::vector<std::string>{"-1", "1", "-1", "1", "-2", "20"}));
   EXPECT_EQ(gl->count("glDepthFunc"), 2u);
   // The preference is a script global, so it is emptied again for whatever runs next in this
   // process.
   runScript("$pref::Video::displayDevice = \"\";");
}

TEST_F(Z2DShape3DTest, TheStreamKeepsTheShapeAndItsSettingsButNotTheEulerAngles)
{
   runScript("TestShape.setShape(\"anim.dts\"); TestShape.setTriggerActive(1); TestShape.setDetailLevel(0, 0.25);"
             "TestShape.setShapeRotation(10, 20, 30); TestShape.setShapeAngularVelocity(40, 50, 60);"
             "TestShape.setShapeOffset(1, 2, 3); TestShape.setShapeScale(4, 5, 6);");
   tick(0.25f); // the spin turns the rotation away from the angles it was set from
   // Taken after the tick, because this turned rotation is what the stream must hold and what the
   // loaded object is compared with.
   const QuatF rotation = shape->getRotation();

   // The "2DS3" part as Python's struct packs it from the same values, after the scene object's
   // stream.
   const z2dBytes bytes = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(shape->saveStream(stream, z2dNextSerialiseKey(), 1)); });
   char values[512];
   // Nine significant digits are enough to carry a 32-bit float through text and back without
   // change.
   std::snprintf(values, sizeof(values), "%.9g %.9g %.9g %.9g", double(rotation.x), double(rotation.y),
                 double(rotation.z), double(rotation.w));
   // The "<" formats give little-endian values without padding. Offset and scale are packed as 1 2
   // 3 and 4 5 6, the script's order, although the getters read them swapped. Angular velocity is
   // stored in degrees, and the four rotation components go through the same radian-to-degree
   // factor.
   const std::string expected = runPython(".", R"(
import math, struct, sys
name = sys.argv[1].encode()
q = [float(v) * 180 / math.pi for v in sys.argv[2].split()]
d = 180 / math.pi
body = b'2DS3' + struct.pack('<i', 1) + struct.pack('<B', len(name)) + name
body += struct.pack('<?If', True, 0, 0.25) + struct.pack('<4f', *q)
body += struct.pack('<3f', math.radians(40) * d, math.radians(50) * d, math.radians(60) * d)
body += struct.pack('<3f', 1, 2, 3) + struct.pack('<3f', 4, 5, 6)
print(body.hex())
)", {shape->getShapeFile(), values});
   std::string written;
   for (U8 byte : bytes)
   {
      char hex[3];
      std::snprintf(hex, sizeof(hex), "%02x", byte);
      written += hex;
   }
   const std::string body = expected.substr(0, expected.find('\n'));
   // Without this the subtraction below would wrap around for a short stream, as both sizes are
   // unsigned.
   ASSERT_GE(written.size(), body.size());
   // Float rounding of the degree conversion may differ in the last bit: compare the part up to
   // the rotation exactly and the whole within one unit per float.
   const size_t fixedPart = (4 + 4 + 1 + std::strlen(shape->getShapeFile()) + 1 + 4 + 4) * 2;
   // The body is the tail of the stream, so positions are counted back from its end. With the
   // 8-letter name "anim.dts" the fixed part is 4 + 4 + 1 + 8 + 1 + 4 + 4 = 26 bytes, or 52 hex
   // digits.
   EXPECT_EQ(written.substr(written.size() - body.size(), fixedPart), body.substr(0, fixedPart));
   EXPECT_EQ(written.size() % 2, 0u);
   // A float takes 8 hex digits. Rotation, angular velocity, offset and scale make 4 + 3 + 3 + 3 =
   // 13 of them.
   const size_t tailFloats = (body.size() - fixedPart) / 8;
   for (size_t i = 0; i < tailFloats; ++i)
   {
      // Builds the value from the last byte to the first because the stream is little-endian:
      // "0000803f" becomes 0x3f800000, which is 1.0. memcpy then reinterprets the bits without
      // breaking the aliasing rules.
      auto floatAt = [](const std::string& hex, size_t at) {
         U32 value = 0;
         for (int b = 3; b >= 0; --b)
            value = (value << 8) | U32(std::stoul(hex.substr(at + size_t(b) * 2, 2), nullptr, 16));
         F32 f;
         std::memcpy(&f, &value, 4);
         return f;
      };
      const size_t at = fixedPart + i * 8;
      EXPECT_NEAR(floatAt(written, written.size() - body.size() + at), floatAt(body, at), 1e-4) << "float " << i;
   }

   // Read back into a fresh object: everything but the Euler angles, which stay as they were.
   runScript("new z2dShape3D(StreamedShape); StreamedShape.setShapeRotation(1, 2, 3);");
   z2dShape3D* loaded = dynamic_cast<z2dShape3D*>(scriptObject("StreamedShape"));
   ASSERT_NE(loaded, nullptr);
   // The angles 1, 2, 3 differ from the saved object's 10, 20, 30, so a load that overwrote them
   // would be noticed.
   const std::string eulerBefore = call("StreamedShape.getShapeRotation()");
   z2dByteReader reader(bytes);
   z2dLoadedObjects loadedObjects;
   ASSERT_TRUE(loaded->loadStream(reader.stream(), nullptr, loadedObjects, true));
   EXPECT_STREQ(loaded->getShapeFile(), shape->getShapeFile());
   EXPECT_TRUE(loaded->getTriggerActive());
   EXPECT_EQ(loaded->getDetailLevel(), 0);
   EXPECT_FLOAT_EQ(loaded->getIntraDetail(), 0.25f);
   // Compared with a tolerance because each component was converted to degrees on saving and back
   // on loading.
   EXPECT_NEAR(loaded->getRotation().x, rotation.x, 1e-5);
   EXPECT_NEAR(loaded->getRotation().y, rotation.y, 1e-5);
   EXPECT_NEAR(loaded->getRotation().z, rotation.z, 1e-5);
   EXPECT_NEAR(loaded->getRotation().w, rotation.w, 1e-5);
   for (const char* getter : {"getShapeAngularVelocity()", "getShapeOffset()", "getShapeScale()"})
      EXPECT_EQ(call(std::string("StreamedShape.") + getter), call(std::string("TestShape.") + getter)) << getter;
   EXPECT_EQ(call("StreamedShape.getShapeRotation()"), eulerBefore);

   // A body cut short changes nothing of the shape's own part.
   runScript("new z2dShape3D(ShortShape);");
   z2dShape3D* shortShape = dynamic_cast<z2dShape3D*>(scriptObject("ShortShape"));
   ASSERT_NE(shortShape, nullptr);
   // The stream ends with the scale's 12 bytes. Dropping 6 leaves its first float and half of the
   // second, so the file name and all settings before it can still be read, yet none of them may
   // be applied.
   z2dByteReader cut(z2dBytes(bytes.begin(), bytes.end() - 6));
   EXPECT_FALSE(shortShape->loadStream(cut.stream(), nullptr, loadedObjects, true));
   EXPECT_FALSE(shortShape->hasShape());
   // The scale must still be the default, not a mixture of the float that was read and the old
   // values.
   EXPECT_EQ(call("ShortShape.getShapeScale()"), "1.000000 1.000000 1.000000");
   runScript("StreamedShape.delete(); ShortShape.delete();");
}
