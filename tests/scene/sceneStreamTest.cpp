// Scene files and object streams against fixtures written independently from the published
// layouts (sceneStreamWriter.py, with Python's struct and zipfile, run at build time): every "2DSO" version with its
// "2DPM", scenes of both "2DSG" versions, hostile and damaged files, archives; then what the
// engine writes itself, read back and written again byte for byte.

#include "scene/sceneGraph.h"
#include "scene/kinds/trigger.h"
#include "core/resManager.h"
#include "sim/simManager.h"
#include "support/gameTreeSupport.h"
#include "scene/streamBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
   // Gives each test a fresh registered graph, a temporary game tree holding a copy of the
   // fixtures, and a save folder inside that tree. The helpers below work on that one graph: they
   // make objects in it, feed them fixture bytes, and turn them back into bytes for comparison.
   class SceneStreamTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         // The base goes first, since the steps below use its tree and call script functions.
         // TearDown undoes things in the opposite order: the graph goes before the base is torn
         // down.
         GameTreeTest::SetUp();
         // Saves go under the per-user folder, kept inside the test's tree.
         setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
         // These two names become the folders under the user data directory, so savedFile() has to
         // build its path from the same pair: userdata/Tests/Z2D/.
         callScriptFunction({"setCompanyAndProduct", "Tests", "Z2D"});
         // The copy has to come before addPath(), which makes known the files that are there when
         // it runs. A file added later needs another addPath() call, as the truncation test makes.
         std::filesystem::copy(ZEMORA_SCENE_FIXTURE_DIR, dir.path(), std::filesystem::copy_options::recursive);
         ResourceManager::addPath(dir.path().c_str());
         // Kept off so that loading the older fixtures prints no deprecation warnings. The test
         // that looks for those warnings turns it on for itself, and the next SetUp turns it off
         // again.
         Con::setBoolVariable("$pref::Z2D::warnFileDeprecated", false);
         graph = new z2dSceneGraph;
         ASSERT_TRUE(graph->registerObject());
      }
      void TearDown() override
      {
         // The graph is still null if SetUp ended early, for example by an exception from the
         // copy; gtest calls TearDown even then.
         if (graph)
            graph->deleteObject();
         unsetenv("XDG_DATA_HOME");
         GameTreeTest::TearDown();
      }

      z2dBytes fixture(const std::string& name) const
      {
         const std::string text = TempDirectory::readFile(dir / name);
         return z2dBytes(text.begin(), text.end());
      }

      /// A fresh object of the class in the graph, registered.
      template <class Kind = z2dSceneObject>
      Kind* newObject()
      {
         // The checks use EXPECT because gtest's ASSERT macros can only stand in functions that
         // return void.
         Kind* object = new Kind;
         EXPECT_TRUE(object->registerObject());
         graph->addToScene(object);
         return object;
      }

      /// Reads an object fixture into object as a scene file would (not a copy).
      bool loadObject(z2dSceneObject* object, const std::string& name)
      {
         // The list of loaded objects is new for each call, so a stream cannot be linked to an
         // object that an earlier call loaded.
         z2dByteReader reader(fixture(name));
         z2dLoadedObjects loaded;
         return object->loadStream(reader.stream(), graph, loaded, false);
      }

      /// What the object writes under a fresh key.
      z2dBytes written(z2dSceneObject* object)
      {
         // Two calls for an unchanged object use different keys but must give equal bytes: the
         // damaged-physics test compares them directly, which works only while the key leaves no
         // trace in the output.
         const U32 key = graph->nextSerialiseKey();
         return z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(object->saveStream(stream, key, 1)); });
      }

      // Walks the graph from its first object until nextObject() returns null, so the names come
      // out in ring order and a comparison checks the count, the classes and the order at once.
      std::vector<std::string> ringClasses() const
      {
         std::vector<std::string> names;
         for (z2dSceneObject* object = graph->firstObject(); object; object = graph->nextObject(object))
            names.push_back(object->getClassName());
         return names;
      }

      /// Where a save of that name lands.
      std::string savedFile(const std::string& name) const { return dir / ("userdata/Tests/Z2D/" + name); }

      // Created in SetUp and deleted in TearDown. A test that makes a second graph has to delete
      // that one itself.
      z2dSceneGraph* graph = nullptr;
   };

   std::string fileBytes(const std::string& path)
   {
      return TempDirectory::readFile(path);
   }
}

TEST_F(SceneStreamTest, EveryObjectVersionLoadsFieldByField)
{
   struct Case
   {
      const char* file;
      // The object version and the version of the physics block inside it. Checks on the object's
      // own fields switch on the first, checks on physics fields on the second.
      S32 version, physicsVersion;
   };
   const Case cases[] = {
      {"object_v8_pm2.2dso", 8, 2},
      {"object_v9_pm3.2dso", 9, 3},
      {"object_v10_pm4.2dso", 10, 4},
      {"object_v11_pm5.2dso", 11, 5},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.file);
      // A new object for each version: were one reused, a field missing from the stream would show
      // the value from the round before instead of the default.
      z2dSceneObject* object = newObject();
      ASSERT_TRUE(loadObject(object, c.file));

      EXPECT_EQ(object->getSerialId(), 1u);
      EXPECT_TRUE(object->getIntegratedOnce());
      EXPECT_TRUE(object->isEnabled());
      // What an older version lacks keeps the object's default.
      EXPECT_EQ(object->getPaused(), c.version >= 10);
      // The sort point is expected from version 11 on and the mouse events flag from version 9 on.
      // The values differ from the defaults, so a field that was skipped or read at the wrong
      // place shows up.
      EXPECT_EQ(object->getSortPoint(), c.version >= 11 ? Point2F(0.25f, -0.5f) : Point2F(0.0f, 0.0f));
      EXPECT_EQ(object->getUseMouseEvents(), c.version >= 9);
      EXPECT_FALSE(object->getVisible());
      EXPECT_FLOAT_EQ(object->getMountRotation(), 45.0f);
      EXPECT_TRUE(object->getFlipX());
      EXPECT_FALSE(object->getFlipY());
      EXPECT_EQ(object->getLayer(), 7);
      EXPECT_EQ(object->getGraphGroup(), 3);
      EXPECT_FLOAT_EQ(object->getLifetime(), 12.5f);
      EXPECT_EQ(object->getWorldLimit().mode, S32(z2dWorldLimit::CLAMP));
      EXPECT_EQ(object->getWorldLimit().min, Point2F(-100.0f, -100.0f));
      EXPECT_EQ(object->getWorldLimit().max, Point2F(100.0f, 100.0f));
      EXPECT_TRUE(object->getWorldLimit().callback);
      EXPECT_FLOAT_EQ(object->getAutoMountRotation(), 15.0f);
      EXPECT_TRUE(object->getCollisionActiveSend());
      EXPECT_TRUE(object->getCollisionActiveReceive());
      EXPECT_FALSE(object->getCollisionPhysicsSendFlag());
      EXPECT_TRUE(object->getCollisionPhysicsReceiveFlag());
      // The two masks share no bits (0 to 3 against 4 to 7), so reading them in swapped order
      // would fail here.
      EXPECT_EQ(object->getCollisionLayerMask(), 0x0Fu);
      EXPECT_EQ(object->getCollisionGroupMask(), 0xF0u);
      EXPECT_TRUE(object->getCollisionCallback());
      EXPECT_FALSE(object->getCollisionSuppress());
      EXPECT_TRUE(object->getBlendState().enabled);
      EXPECT_EQ(object->getBlendState().srcFactor, 1);
      EXPECT_EQ(object->getBlendState().dstFactor, 0);
      // 128/255 is about 0.50196. The tolerance is just over half of one 1/255 step (0.0039), so
      // the neighbouring values 127/255 and 129/255 do not pass.
      EXPECT_NEAR(object->getBlendState().color.green, 128.0f / 255.0f, 0.002f);
      EXPECT_EQ(object->getDrawOrder(), 42);
      EXPECT_FALSE(object->getIsMounted());

      // The physics values are the same in all four fixtures except where the version decides. The
      // angular velocity of 28.6479 expected for version 3 is 0.5 radians in degrees: 0.5 * 180 /
      // pi.
      const z2dPhysics& p = object->getPhysics();
      EXPECT_EQ(p.getPosition(), Point2F(5.0f, 6.0f));
      EXPECT_EQ(p.getSize(), Point2F(4.0f, 2.0f));
      EXPECT_FLOAT_EQ(p.getRotation(), 30.0f);
      EXPECT_EQ(p.getConstantForce(), Point2F(0.0f, 9.8f));
      EXPECT_TRUE(p.isConstantForceGravitic());
      EXPECT_FLOAT_EQ(p.getForceScale(), 2.0f);
      EXPECT_FLOAT_EQ(p.getDensity(), 0.5f);
      EXPECT_FLOAT_EQ(p.getFriction(), 0.25f);
      EXPECT_FLOAT_EQ(p.getRestitution(), 0.75f);
      EXPECT_EQ(p.getGrossLinearVelocity(), Point2F(1.0f, 2.0f));
      // Version 3 stored radians per second.
      EXPECT_NEAR(p.getGrossAngularVelocity(), c.physicsVersion == 3 ? 28.6479f : 10.0f, 0.001f);
      EXPECT_FLOAT_EQ(p.getMaxLinearVelocity(), 100.0f);
      EXPECT_FLOAT_EQ(p.getMaxAngularVelocity(), 200.0f);
      EXPECT_STREQ(p.getName(), "hull");
      ASSERT_EQ(p.getCollisionPolyBasis().size(), 3u);
      EXPECT_EQ(p.getCollisionPolyBasis()[1], Point2F(1.0f, 1.0f));
      // The response mode is expected from physics version 3 on; the detection mode, iterations,
      // circle settings and position target from version 4 on. Each has a different value for
      // older versions, such as 5 iterations against the default 3, so a reader that picks the
      // wrong layout is noticed.
      EXPECT_EQ(p.getCollisionResponseMode(), c.physicsVersion >= 3 ? 2 : 3);
      EXPECT_EQ(p.getCollisionDetectionMode(), c.physicsVersion >= 4 ? 1 : 2);
      EXPECT_EQ(p.getCollisionMaxIterations(), c.physicsVersion >= 4 ? 5 : 3);
      EXPECT_EQ(p.getCollisionCircleSuperscribed(), c.physicsVersion < 4);
      EXPECT_FLOAT_EQ(p.getCollisionCircleScale(), c.physicsVersion >= 4 ? 1.5f : 1.0f);
      EXPECT_EQ(p.getPositionTarget().armed, c.physicsVersion >= 4);
      if (c.physicsVersion >= 3)
      {
         EXPECT_FLOAT_EQ(p.getMass(), 3.0f);
         EXPECT_FLOAT_EQ(p.getInertialMoment(), 4.0f);
      }
      else
      {
         // Not stored: calculated from the density over the triangle scaled by half the size.
         EXPECT_TRUE(p.getAutoMassInertia());
         // Half the size (4, 2) is (2, 1), which doubles the basis triangle's area of 2 to 4; at
         // density 0.5 that makes a mass of 2.
         EXPECT_NEAR(p.getMass(), 0.5f * 4.0f, 0.0001f);
      }
      object->deleteObject();
   }
}

TEST_F(SceneStreamTest, DeprecatedObjectAndPhysicsVersionsWarnWhenAsked)
{
   Con::setBoolVariable("$pref::Z2D::warnFileDeprecated", true);
   ConsoleCapture capture;
   EXPECT_TRUE(loadObject(newObject(), "object_v8_pm2.2dso"));
   EXPECT_TRUE(capture.contains("z2dSceneObject::loadStream() - Loading Deprecated Version 8! (Save as higher version!)"));
   EXPECT_TRUE(capture.contains("z2dPhysics::loadStream() - Loading Deprecated Version 2! (Save as higher version!)"));
   // Emptied so that the check below sees only what the current version prints, which must be
   // nothing at all.
   capture.clear();
   EXPECT_TRUE(loadObject(newObject(), "object_v11_pm5.2dso"));
   // The text after the check is evaluated only when the check fails, so front() is called only
   // when there is at least one line.
   EXPECT_TRUE(capture.lines().empty()) << capture.texts().front();
}

TEST_F(SceneStreamTest, DamagedPhysicsFailsTheLoadAndChangesNothingOfTheObject)
{
   struct Case
   {
      const char* file;
      // Null where only the failure itself is checked and no particular message is required.
      const char* message;
   };
   const Case cases[] = {
      {"physics_n65.2dso", nullptr},
      {"physics_n-1.2dso", nullptr},
      {"physics_concave.2dso", "z2dPhysics::loadStream() - Collision polygon is not convex!"},
      {"physics_outside.2dso", nullptr},
      {"physics_in_place_of_object.2dso", "z2dSceneObject::loadStream() - Invalid Stream Header ID!"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.file);
      z2dSceneObject* object = newObject();
      // Values other than the defaults, so that a failed load which reset the object would also
      // change its bytes.
      object->setLayer(2);
      object->getPhysics().setPosition(Point2F(-3.0f, 4.0f));
      // Comparing serialised bytes covers every field that a save writes, so a load that applied
      // some fields before it met the damage is caught without naming them one by one.
      const z2dBytes before = written(object);
      ConsoleCapture capture;
      EXPECT_FALSE(loadObject(object, c.file));
      if (c.message)
         EXPECT_TRUE(capture.contains(c.message));
      EXPECT_EQ(written(object), before);
      object->deleteObject();
   }
}

TEST_F(SceneStreamTest, PhysicsAppliesInOrderSoLimitsClampAndAutoMassRecalculates)
{
   // The velocity is set before the stored limits: the limit in force clamps it.
   z2dSceneObject* clamped = newObject();
   // The stored velocity (1, 2) has length sqrt(5), about 2.236. The limit of 1 cuts it to length
   // 1, and the stored limit of 100, applied afterwards, does not bring the lost speed back.
   clamped->getPhysics().setMaxLinearVelocity(1.0f);
   ASSERT_TRUE(loadObject(clamped, "object_v11_pm5.2dso"));
   EXPECT_NEAR(clamped->getPhysics().getGrossLinearVelocity().len(), 1.0f, 0.0001f);
   EXPECT_FLOAT_EQ(clamped->getPhysics().getMaxLinearVelocity(), 100.0f);

   // With AutoMassInertia on, the stored mass (99) gives way to the calculated one.
   z2dSceneObject* automatic = newObject();
   ASSERT_TRUE(loadObject(automatic, "physics_auto_mass.2dso"));
   EXPECT_NEAR(automatic->getPhysics().getMass(), 2.0f, 0.0001f);

   // A zero mass is written as immovable.
   z2dSceneObject* massless = newObject();
   // Turned off before the mass is set, because with it on the calculated mass would take the
   // place of the zero.
   massless->getPhysics().setAutoMassInertia(false);
   massless->getPhysics().setMass(0.0f);
   // The flag is still off on the source object, so finding it set on the reader shows that it
   // came through the written bytes.
   EXPECT_FALSE(massless->getPhysics().getImmovableFlag());
   z2dSceneObject* reader = newObject();
   z2dByteReader bytes(written(massless));
   z2dLoadedObjects none;
   ASSERT_TRUE(reader->loadStream(bytes.stream(), graph, none, true));
   EXPECT_TRUE(reader->getPhysics().getImmovableFlag());
}

TEST_F(SceneStreamTest, ScenesOfBothVersionsLoadWithMountsRelinkedBySerial)
{
   z2dSceneObject* previous = newObject();
   // The id is kept because the load deletes the object, after which the pointer must not be used;
   // looking up the id shows that the object is gone.
   const SimObjectId previousId = previous->getId();
   ASSERT_TRUE(graph->loadScene("scene_v3.2dsg"));
   // Loading into a graph with objects deletes them first.
   EXPECT_EQ(Sim::findObject(previousId), nullptr);
   EXPECT_EQ(ringClasses(), (std::vector<std::string>{"z2dSceneObject", "z2dTrigger", "z2dSceneObject"}));
   EXPECT_FLOAT_EQ(graph->getContainerBinSize(), 25.0f);
   EXPECT_EQ(graph->getContainerBinCount(), 16u);
   EXPECT_TRUE(graph->getUseLayerSorting());
   EXPECT_FALSE(graph->getLastInFrontSorting());
   // The counter is read from the file, not worked out from the objects, whose draw orders of 5
   // and 6 are checked below.
   EXPECT_EQ(graph->getDrawOrderCounter(), 77);
   EXPECT_FLOAT_EQ(graph->getSceneTime(), 3.5f);
   EXPECT_TRUE(graph->getScenePause());
   EXPECT_EQ(graph->getConstantForce(), Point2F(0.0f, 20.0f));
   EXPECT_TRUE(graph->isConstantForceGravitic());
   EXPECT_FALSE(graph->getLoadingScene());

   z2dSceneObject* first = graph->getSceneObject(0);
   auto* trigger = dynamic_cast<z2dTrigger*>(graph->getSceneObject(1));
   z2dSceneObject* orphan = graph->getSceneObject(2);
   // Stops the test before any of the three is dereferenced. The trigger is also null if the
   // second object has another class, as dynamic_cast then fails.
   ASSERT_TRUE(first && trigger && orphan);
   EXPECT_EQ(first->getDrawOrder(), 5);
   EXPECT_EQ(orphan->getDrawOrder(), 6);
   EXPECT_FALSE(trigger->getEnterCallback());
   EXPECT_TRUE(trigger->getStayCallback());
   EXPECT_FALSE(trigger->getLeaveCallback());
   // The trigger names serial 1: mounted to the first object with the stored settings.
   EXPECT_EQ(trigger->getMountParent(), first);
   EXPECT_FALSE(trigger->getMountOwned());
   EXPECT_TRUE(trigger->getMountInheritAttributes());
   // The third names serial 9, which the file does not hold: loaded, unmounted.
   EXPECT_FALSE(orphan->getIsMounted());

   // Loaded into the same graph, so the count of 1 also shows that the three objects of the scene
   // before were removed.
   ASSERT_TRUE(graph->loadScene("scene_v2.2dsg"));
   EXPECT_EQ(graph->getSceneObjectCount(), 1u);
   EXPECT_EQ(graph->getSceneObject(0)->getPhysics().getPosition(), Point2F(5.0f, 6.0f));
}

TEST_F(SceneStreamTest, SaveLoadSaveIsByteIdenticalAndSerialsRunInRingOrder)
{
   ASSERT_TRUE(graph->loadScene("scene_v3.2dsg"));
   ASSERT_TRUE(graph->saveScene("first.2dsg"));
   // Saving twice without a change in between shows that a save alters nothing that the next one
   // writes.
   ASSERT_TRUE(graph->saveScene("second.2dsg"));
   EXPECT_EQ(fileBytes(savedFile("first.2dsg")), fileBytes(savedFile("second.2dsg")));
   // Serials count from 1 in ring order, so the object at index 0 has serial 1 and the one at
   // index 2 has serial 3.
   for (U32 i = 0; i < graph->getSceneObjectCount(); ++i)
      EXPECT_EQ(graph->getSceneObject(S32(i))->getSerialId(), i + 1);

   // A second graph loads the saved file and saves it again, so the third file matches only if
   // everything written is also read back.
   z2dSceneGraph* other = new z2dSceneGraph;
   ASSERT_TRUE(other->registerObject());
   ASSERT_TRUE(other->loadScene("first.2dsg"));
   ASSERT_TRUE(other->saveScene("third.2dsg"));
   EXPECT_EQ(fileBytes(savedFile("third.2dsg")), fileBytes(savedFile("first.2dsg")));
   // The mount must point at this graph's own first object, not at the one in the graph that wrote
   // the file.
   EXPECT_EQ(other->getSceneObject(1)->getMountParent(), other->getSceneObject(0));
   other->deleteObject();
   // Nothing is left beside the file.
   EXPECT_FALSE(std::filesystem::exists(savedFile("first.2dsg.new")));
}

TEST_F(SceneStreamTest, SafeDeletedObjectsAndChildrenAreNotWrittenAndStaleMountsNeverAre)
{
   z2dSceneObject* kept = newObject();
   z2dSceneObject* leaving = newObject();
   leaving->safeDelete();
   z2dSceneObject* parent = newObject();
   z2dSceneObject* child = newObject();
   ASSERT_GE(child->mount(parent, Point2F(0.0f, 0.0f), 0.0f, true, false, false, true), 0);
   // Written once after the graph's own tile map and the kept object, the parent holds serial 3
   // of that save.
   ASSERT_TRUE(graph->saveScene("before.2dsg"));
   // The tile map takes serial 1 and the kept object 2. The safe-deleted object takes none, or the
   // parent would have 4.
   EXPECT_EQ(parent->getSerialId(), 3u);
   // Marked as written by another object (a tile map's layer is): its serial is stale now.
   parent->setIsChild(true);
   // The parent is skipped this time and still holds 3 from the save before, while the child is
   // now the third object written. Had the child's mount been written with that old serial, it
   // would name the child itself.
   ASSERT_TRUE(graph->saveScene("after.2dsg"));
   (void)kept;

   z2dSceneGraph* other = new z2dSceneGraph;
   ASSERT_TRUE(other->registerObject());
   ASSERT_TRUE(other->loadScene("after.2dsg"));
   // The tile map, the kept object and the child, which lost its stale mount.
   ASSERT_EQ(other->getSceneObjectCount(), 3u);
   // Index 2 is the child here. In the file loaded next, which has the parent as well, index 2 is
   // the parent and index 3 the child.
   EXPECT_FALSE(other->getSceneObject(2)->getIsMounted());
   ASSERT_TRUE(other->loadScene("before.2dsg"));
   ASSERT_EQ(other->getSceneObjectCount(), 4u);
   EXPECT_EQ(other->getSceneObject(3)->getMountParent(), other->getSceneObject(2));
   other->deleteObject();
}

TEST_F(SceneStreamTest, RefusedScenesNameTheReasonCreateNothingAndLeaveTheGraphEmpty)
{
   struct Case
   {
      const char* file;
      const char* message;
   };
   // Versions 1 and 4 lie on either side of the two that load. The huge count is the largest
   // signed 32-bit value, and the load must report that the objects ran out. The last case has a
   // valid count, but 1e38 * 16 is 1.6e39, beyond the largest float of about 3.4e38.
   const Case cases[] = {
      {"scene_v1.2dsg", "z2dSceneGraph::loadStream() - Could not find handler for Version 1!"},
      {"scene_v4.2dsg", "z2dSceneGraph::loadStream() - Could not find handler for Version 4!"},
      {"scene_class_NoSuchClass.2dsg", "z2dSceneGraph::loadScene() - Could not create Classname 'NoSuchClass' for Scene-Load."},
      {"scene_class_GuiControl.2dsg", "z2dSceneGraph::loadScene() - Could not create Classname 'GuiControl' for Scene-Load."},
      {"scene_class_TCPObject.2dsg", "z2dSceneGraph::loadScene() - Could not create Classname 'TCPObject' for Scene-Load."},
      {"scene_class_FileObject.2dsg", "z2dSceneGraph::loadScene() - Could not create Classname 'FileObject' for Scene-Load."},
      {"scene_class_z2dSceneObjectDatablock.2dsg",
       "z2dSceneGraph::loadScene() - Could not create Classname 'z2dSceneObjectDatablock' for Scene-Load."},
      {"scene_huge_count.2dsg", "z2dSceneGraph::loadScene() - The file holds fewer objects than it counts (2147483647)."},
      {"scene_bad_bins.2dsg", "z2dSceneGraph::loadStream() - Invalid container bin size (25) or count (0)!"},
      {"scene_endless_bins.2dsg", "z2dSceneGraph::loadStream() - Invalid container bin size (1e+38) or count (16)!"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.file);
      // A good scene is loaded first in every round, so the refused load has objects to remove and
      // the empty graph checked below is its own doing.
      ASSERT_TRUE(graph->loadScene("scene_v3.2dsg"));
      std::vector<SimObjectId> before;
      for (z2dSceneObject* object = graph->firstObject(); object; object = graph->nextObject(object))
         before.push_back(object->getId());
      // Measured while the good scene is loaded and expected unchanged once its objects are gone,
      // so those do not count here; an object created by the refused load and left in the root
      // group would.
      const U32 rootCount = Sim::getRootGroup()->size();
      ConsoleCapture capture;
      EXPECT_FALSE(graph->loadScene(c.file));
      // Two messages are required: the one for this case's reason, then the general one that names
      // the file.
      EXPECT_TRUE(capture.contains(c.message));
      EXPECT_TRUE(capture.contains(std::string("z2dSceneGraph::loadScene() - Could not read SceneGraph contents from file '") +
                                   c.file + "' for Scene-Load."));
      EXPECT_EQ(graph->getSceneObjectCount(), 0u);
      // The objects of the scene before went; nothing came in their place.
      for (SimObjectId id : before)
         EXPECT_EQ(Sim::findObject(id), nullptr);
      EXPECT_EQ(Sim::getRootGroup()->size(), rootCount);
   }
}

TEST_F(SceneStreamTest, EveryTruncationOfAValidSceneFailsCleanly)
{
   const z2dBytes whole = fixture("scene_v3.2dsg");
   const U32 rootCount = Sim::getRootGroup()->size();
   // Made known once; each load opens the file again and sees its new length.
   dir.writeFile("cut.2dsg", "");
   // SetUp's addPath() ran before this file existed, so the path is added again to make the file
   // known.
   ResourceManager::addPath(dir.path().c_str());
   // Runs from an empty file to one byte short of the whole, so the scene has to need its very
   // last byte: a prefix that still loaded would fail the test.
   for (size_t length = 0; length < whole.size(); ++length)
   {
      SCOPED_TRACE(length);
      dir.writeFile("cut.2dsg", std::string(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
      // A new capture for each length, so that the message has to come from this load and not from
      // a shorter one before it.
      ConsoleCapture capture;
      EXPECT_FALSE(graph->loadScene("cut.2dsg"));
      EXPECT_TRUE(capture.contains("z2dSceneGraph::loadScene() - Could not read SceneGraph contents from file 'cut.2dsg' for Scene-Load."));
      EXPECT_EQ(graph->getSceneObjectCount(), 0u);
      EXPECT_EQ(Sim::getRootGroup()->size(), rootCount);
   }
}

TEST_F(SceneStreamTest, ScenesLoadFromStoredAndDeflatedArchiveEntries)
{
   // The same scene is expected from both entries as from the loose version 3 file: the same three
   // classes in the same order, with the trigger mounted to the first object.
   for (const char* name : {"scenes/stored/scene.2dsg", "scenes/deflated/scene.2dsg"})
   {
      SCOPED_TRACE(name);
      ASSERT_TRUE(graph->loadScene(name));
      EXPECT_EQ(ringClasses(), (std::vector<std::string>{"z2dSceneObject", "z2dTrigger", "z2dSceneObject"}));
      EXPECT_EQ(graph->getSceneObject(1)->getMountParent(), graph->getSceneObject(0));
   }
}
