// Copies and clones of scene objects: through the object's stream in memory (clone, copy), through
// a file (saveCopy, loadCopy), and field by field with the behaviours (cloneWithBehaviors); and a
// save that fails midway, which must leave the previous file whole.

#include "scene/sceneGraph.h"
#include "scene/kinds/trigger.h"
#include "component/behaviors/behaviorInstance.h"
#include "component/behaviors/behaviorTemplate.h"
#include "core/bitStream.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <string>

namespace
{
   /// Writes its scene object stream and then reports failure, as a kind whose own body could not
   /// be written would.
   class z2dFailingSaveObject : public z2dSceneObject
   {
      typedef z2dSceneObject Parent;

   public:
      DECLARE_CONOBJECT(z2dFailingSaveObject);
      bool saveStream(Stream& stream, U32 key, U32 serial) override
      {
         // The parent body goes into the stream first, so the caller hears of the failure only
         // after bytes have been written and has real output to drop, not an empty stream.
         Parent::saveStream(stream, key, serial);
         return false;
      }
   };

   class SceneObjectCopyTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         // Saves go under the per-user folder, kept inside the test's tree.
         setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
         // These two names become the Tests/Z2D part of the path that savedFile() builds, so both
         // places have to change together.
         callScriptFunction({"setCompanyAndProduct", "Tests", "Z2D"});
         graph = new z2dSceneGraph;
         ASSERT_TRUE(graph->registerObject());
      }
      void TearDown() override
      {
         if (graph)
            graph->deleteObject();
         unsetenv("XDG_DATA_HOME");
         GameTreeTest::TearDown();
      }
      // Registers the object before putting it in the graph. The check is an EXPECT because a
      // gtest ASSERT returns without a value and cannot stand in a function that returns a
      // pointer.
      template <class Kind = z2dSceneObject>
      Kind* newObject()
      {
         Kind* object = new Kind;
         EXPECT_TRUE(object->registerObject());
         graph->addToScene(object);
         return object;
      }
      /// The object's stream under a fresh key, its draw order blanked (the one value a copy does
      /// not take): serial and header (12 bytes), then 82 bytes of body before it.
      std::string streamWithoutDrawOrder(z2dSceneObject* object)
      {
         const U32 key = graph->nextSerialiseKey();
         InfiniteBitStream stream;
         EXPECT_TRUE(object->saveStream(stream, key, 1));
         std::string bytes(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition());
         // The draw order sits at 12 + 82 = 94 and takes bytes 94 to 97, so more than 98 bytes
         // means the blanking stays inside the stream. If the body gains or loses anything ahead
         // of the draw order, the offset and this bound have to move with it.
         EXPECT_GT(bytes.size(), 98u);
         bytes.replace(94, 4, 4, '\0');
         return bytes;
      }
      /// Where a save of that name lands.
      std::string savedFile(const std::string& name) const { return dir / ("userdata/Tests/Z2D/" + name); }

      z2dSceneGraph* graph = nullptr;
   };
}

IMPLEMENT_CONOBJECT(z2dFailingSaveObject);

TEST_F(SceneObjectCopyTest, CloneGivesTheSameKindAtTheSamePlaceWithItsOwnIdAndDrawOrder)
{
   z2dTrigger* source = newObject<z2dTrigger>();
   source->setPosition(Point2F(5.0f, 5.0f));
   source->setRotation(30.0f);
   source->setStayCallback(true);
   z2dSceneObject* clone = source->clone(false);
   ASSERT_NE(clone, nullptr);
   EXPECT_STREQ(clone->getClassName(), "z2dTrigger");
   EXPECT_NE(clone->getId(), source->getId());
   EXPECT_TRUE(clone->isProperlyAdded());
   EXPECT_EQ(clone->getSceneGraph(), graph);
   EXPECT_EQ(clone->getPhysics().getPosition(), Point2F(5.0f, 5.0f));
   EXPECT_FLOAT_EQ(clone->getPhysics().getRotation(), 30.0f);
   EXPECT_NE(clone->getDrawOrder(), source->getDrawOrder());
   // This setting is reached only through z2dTrigger, so it shows that the kind's own part of the
   // stream was carried over as well as the common part.
   EXPECT_TRUE(static_cast<z2dTrigger*>(clone)->getStayCallback());

   // A source in no scene has nothing to clone into.
   z2dSceneObject* loose = new z2dSceneObject;
   ConsoleCapture capture;
   // The object was never registered, which is why the message shows id 0 and why a plain delete,
   // not deleteObject(), ends it.
   EXPECT_EQ(loose->clone(false), nullptr);
   EXPECT_TRUE(capture.contains("z2dSceneObject::clone() - Cannot Clone Object (0); not in a scene!"));
   delete loose;
}

TEST_F(SceneObjectCopyTest, CloneWithBehaviorsCopiesThemAndIsEnabledUnlessAskedToKeepTheState)
{
   // The field's default is 1 and the instance is given 7, so a clone that only made a new
   // instance from the template would read 1 and fail below.
   runScript("new BehaviorTemplate(CopyMover) { }; CopyMover.addBehaviorField(speed, \"how fast\", int, 1);");
   z2dSceneObject* source = newObject();
   runScript("%b = CopyMover.createInstance(); %b.speed = 7; " + std::string(source->getIdString()) + ".addBehavior(%b);");
   ASSERT_EQ(source->getBehaviorCount(), 1u);
   EXPECT_EQ(runScript("return " + std::string(source->getBehaviorByIndex(0)->getIdString()) + ".speed;"), "7");
   // The source is disabled so that the two passes differ: with keepState false the clone comes
   // out enabled, with keepState true it stays disabled, hence the !keepState below.
   source->setEnabled(false);
   source->setLayer(9);
   source->getPhysics().setPosition(Point2F(1.0f, 2.0f));

   for (bool keepState : {false, true})
   {
      SCOPED_TRACE(keepState);
      z2dSceneObject* clone = source->cloneWithBehaviors(keepState);
      ASSERT_NE(clone, nullptr);
      EXPECT_EQ(clone->isEnabled(), !keepState);
      EXPECT_EQ(clone->getLayer(), 9);
      EXPECT_EQ(clone->getPhysics().getPosition(), Point2F(1.0f, 2.0f));
      EXPECT_EQ(clone->getSceneGraph(), graph);
      ASSERT_EQ(clone->getBehaviorCount(), 1u);
      BehaviorInstance* copied = clone->getBehaviorByIndex(0);
      // A shared instance would pass the template and speed checks, so the pointers have to differ
      // too.
      EXPECT_NE(copied, source->getBehaviorByIndex(0));
      EXPECT_STREQ(copied->getTemplate()->getName(), "CopyMover");
      EXPECT_EQ(runScript("return " + std::string(copied->getIdString()) + ".speed;"), "7");
   }
}

TEST_F(SceneObjectCopyTest, CopyNeedsTheSameKindAndASourceInAScene)
{
   z2dSceneObject* plain = newObject();
   z2dTrigger* trigger = newObject<z2dTrigger>();
   ConsoleCapture capture;
   // A trigger is also a scene object, yet copying from the plain kind is refused: the class
   // itself has to match. The message names the source first and the target second.
   EXPECT_FALSE(trigger->copy(plain, false));
   EXPECT_TRUE(capture.contains("z2dSceneObject::copy() - Cannot Copy; Objects are not the same type! (z2dSceneObject)->(z2dTrigger)"));

   z2dSceneObject* target = newObject();
   plain->setLayer(4);
   plain->getPhysics().setPosition(Point2F(8.0f, -8.0f));
   // Read before the copy, because the target has to keep its own draw order while the layer and
   // position checked here come from the source.
   const S32 drawOrder = target->getDrawOrder();
   ASSERT_TRUE(target->copy(plain, false));
   EXPECT_EQ(target->getLayer(), 4);
   EXPECT_EQ(target->getPhysics().getPosition(), Point2F(8.0f, -8.0f));
   EXPECT_EQ(target->getDrawOrder(), drawOrder);
}

TEST_F(SceneObjectCopyTest, SaveCopyThenLoadCopyMakesAnotherObjectEqualButForItsDrawOrder)
{
   z2dSceneObject* source = newObject();
   // Values set by hand make the stream comparison below mean something; two untouched objects
   // could match without any load.
   source->setLayer(12);
   source->setFlip(true, true);
   source->setSortPoint(Point2F(0.5f, 0.5f));
   source->getPhysics().setPosition(Point2F(3.0f, 4.0f));
   source->getPhysics().setGrossLinearVelocity(Point2F(2.0f, 0.0f));
   ASSERT_TRUE(source->saveCopy("copy.2dso"));
   EXPECT_FALSE(std::filesystem::exists(savedFile("copy.2dso.new")));
   EXPECT_FALSE(std::filesystem::exists(dir / "copy.2dso"));

   z2dSceneObject* target = newObject();
   ASSERT_TRUE(target->loadCopy("copy.2dso"));
   EXPECT_NE(target->getDrawOrder(), source->getDrawOrder());
   EXPECT_EQ(streamWithoutDrawOrder(target), streamWithoutDrawOrder(source));

   ConsoleCapture capture;
   z2dSceneObject* loose = new z2dSceneObject;
   // The file exists at this point, so the refusals come from the missing scene and not from a
   // missing file.
   EXPECT_FALSE(loose->loadCopy("copy.2dso"));
   EXPECT_FALSE(loose->saveCopy("copy.2dso"));
   EXPECT_TRUE(capture.contains("z2dSceneObject::loadCopy() - Cannot Load a copy; not in a scene!"));
   EXPECT_TRUE(capture.contains("z2dSceneObject::saveCopy() - Cannot Save a Copy; not in a scene!"));
   delete loose;
}

TEST_F(SceneObjectCopyTest, AFailedSaveLeavesThePreviousFileWhole)
{
   z2dSceneObject* good = newObject();
   ASSERT_TRUE(good->saveCopy("kept.2dso"));
   ASSERT_TRUE(graph->saveScene("kept.2dsg"));
   const std::string copyBefore = TempDirectory::readFile(savedFile("kept.2dso"));
   const std::string sceneBefore = TempDirectory::readFile(savedFile("kept.2dsg"));

   // newObject() also puts the failing object into graph, so this one object breaks both the
   // single save and the scene save. It has to come after the good saves and the two reads above,
   // or there would be no earlier scene file to protect.
   z2dFailingSaveObject* failing = newObject<z2dFailingSaveObject>();
   ConsoleCapture capture;
   EXPECT_FALSE(failing->saveCopy("kept.2dso"));
   EXPECT_TRUE(capture.contains("z2dSceneObject::saveCopy() - Error Saving Copy!"));
   EXPECT_FALSE(graph->saveScene("kept.2dsg"));
   EXPECT_TRUE(capture.contains("z2dSceneGraph::saveScene() - Could not write SceneGraph contents to file '" + (savedFile("kept.2dsg")) +
                                "' for Scene-Save."));

   EXPECT_EQ(TempDirectory::readFile(savedFile("kept.2dso")), copyBefore);
   EXPECT_EQ(TempDirectory::readFile(savedFile("kept.2dsg")), sceneBefore);
   EXPECT_FALSE(std::filesystem::exists(savedFile("kept.2dso.new")));
   EXPECT_FALSE(std::filesystem::exists(savedFile("kept.2dsg.new")));
}
