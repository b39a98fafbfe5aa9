// The scene graph's passes and membership under callbacks that delete objects, the safe-delete
// queue, and graphs and objects deleted in either order.

#include "scene/defaultScene.h"
#include "scene/sceneGraph.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
   /// Records every pass it takes part in; may delete its ring successor or itself during a tick.
   class PassRecorder : public z2dSceneObject
   {
   public:
      // The deleting actions fire only when elapsed is above zero, so a call with no elapsed time
      // is logged but deletes nothing.
      enum Action
      {
         None,
         DeleteNextInPreIntegrate,
         DeleteSelfInIntegrate,
      };
      // Shared by every recorder, so one list shows how calls to different objects interleave.
      // Nothing empties it between tests: each test clears it just before the tick it wants to
      // check.
      static std::vector<std::string> log;
      Action action = None;

      // Logs before deleting, so the deleter's own entry comes first. The successor is looked up
      // at the moment of the call; the last object in the ring has none and deletes nothing.
      void preIntegrate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override
      {
         log.push_back(std::string("pre ") + getName());
         if (action == DeleteNextInPreIntegrate && elapsed > 0.0f)
            if (z2dSceneObject* next = getSceneGraph()->nextObject(this))
               next->deleteObject();
      }
      // The base integration runs first and the name is logged while the object still exists.
      // deleteObject() destroys this object, so it has to stay the last statement and no member
      // may be touched after it.
      void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override
      {
         z2dSceneObject::integrateObject(sceneTime, elapsed, stats);
         log.push_back(std::string("int ") + getName());
         if (action == DeleteSelfInIntegrate && elapsed > 0.0f)
            deleteObject();
      }
      void onUpdate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override
      {
         log.push_back(std::string("upd ") + getName());
      }
   };
   std::vector<std::string> PassRecorder::log;

   // Returns a registered graph with an empty ring; the caller deletes it. It may be called again
   // while an earlier graph is alive, as the test that moves an object between two graphs does.
   z2dSceneGraph* newGraph()
   {
      startSimForTests();
      z2dSceneGraph* graph = new z2dSceneGraph;
      EXPECT_TRUE(graph->registerObject());
      // These tests follow the ring of their own objects: the global tile map every graph makes
      // would be one more member in each list and count.
      if (z2dSceneObject* tileMap = graph->getGlobalTileMap())
         tileMap->deleteObject();
      return graph;
   }

   // Registers the object under its name before adding it, so tests can look it up with
   // Sim::findObject. The action is set first and is therefore in place for the first tick. The
   // graph deletes whatever recorders it still holds when it is deleted itself.
   PassRecorder* newRecorder(z2dSceneGraph* graph, const char* name, PassRecorder::Action action = PassRecorder::None)
   {
      PassRecorder* object = new PassRecorder;
      object->action = action;
      EXPECT_TRUE(object->registerObject(name));
      graph->addToScene(object);
      return object;
   }

   // Lists names in ring order, which is the order of joining. The walk relies on nextObject()
   // returning null after the last member; an empty graph gives an empty list.
   std::vector<std::string> ringNames(z2dSceneGraph* graph)
   {
      std::vector<std::string> names;
      for (z2dSceneObject* object = graph->firstObject(); object; object = graph->nextObject(object))
         names.push_back(object->getName());
      return names;
   }
}

TEST(Z2DSceneGraph, PassesSurviveCallbacksDeletingTheNextObjectAndThemselves)
{
   z2dSceneGraph* graph = newGraph();
   newRecorder(graph, "PassA", PassRecorder::DeleteNextInPreIntegrate);
   newRecorder(graph, "PassB");
   newRecorder(graph, "PassC", PassRecorder::DeleteSelfInIntegrate);
   newRecorder(graph, "PassD");
   ASSERT_EQ(graph->getSceneObjectCount(), 4u);
   EXPECT_EQ(ringNames(graph), (std::vector<std::string>{"PassA", "PassB", "PassC", "PassD"}));

   PassRecorder::log.clear();
   // PassA deletes PassB while the pass stands on PassA, so a pass that had fetched its next
   // object before making the call would be left with a dangling pointer. Only one tick is run
   // here: PassA keeps its action and would delete PassD, its new successor, on another.
   graph->processTick();
   // B went before its first call of the tick; C went inside its own integration and is not
   // called again; every other object took all three passes, pass by pass.
   EXPECT_EQ(PassRecorder::log, (std::vector<std::string>{"pre PassA", "pre PassC", "pre PassD", "int PassA", "int PassC",
                                                          "int PassD", "upd PassA", "upd PassD"}));
   EXPECT_EQ(ringNames(graph), (std::vector<std::string>{"PassA", "PassD"}));
   EXPECT_EQ(graph->getSceneObjectCount(), 2u);
   EXPECT_EQ(Sim::findObject("PassB"), nullptr);
   EXPECT_EQ(Sim::findObject("PassC"), nullptr);
   graph->deleteObject();
}

TEST(Z2DSceneGraph, SafeDeleteQueuesOnceAndDropsObjectsDeletedMeanwhile)
{
   startSimForTests();
   // The callback appends each name and a space to a global, so the string shows both the order of
   // deletions and whether one was reported twice.
   runScript("function Z2DQueueGraph::onSafeDelete(%this, %id) { $Z2DQueue::deleted = $Z2DQueue::deleted @ %id.getName() @ \" \"; }");
   // The graph is made from script, not by newGraph(), because the class field is what ties it to
   // the Z2DQueueGraph callback above.
   z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(
      scriptObject(runScript("return new z2dSceneGraph() { class = \"Z2DQueueGraph\"; };")));
   ASSERT_NE(graph, nullptr);
   // The ring below lists this test's own objects only.
   if (z2dSceneObject* tileMap = graph->getGlobalTileMap())
      tileMap->deleteObject();
   PassRecorder* kept = newRecorder(graph, "QueueKept");
   PassRecorder* twice = newRecorder(graph, "QueueTwice");
   PassRecorder* gone = newRecorder(graph, "QueueGone");
   PassRecorder* busy = newRecorder(graph, "QueueBusy");
   runScript("$Z2DQueue::deleted = \"\";");
   // Three ways through the queue: queued twice, queued and then deleted directly, and queued
   // while not ready. The second must leave no stale entry behind for the tick to follow.
   twice->safeDelete();
   twice->safeDelete();
   gone->safeDelete();
   gone->deleteObject();
   busy->setSafeDeleteReady(false);
   busy->safeDelete();
   EXPECT_NE(Sim::findObject("QueueTwice"), nullptr) << "queued, not deleted at once";

   PassRecorder::log.clear();
   graph->processTick();
   // QueueTwice appears once despite two requests. QueueGone is absent, since it was deleted
   // directly and not through the queue.
   EXPECT_EQ(runScript("return $Z2DQueue::deleted;"), "QueueTwice ");
   EXPECT_EQ(Sim::findObject("QueueTwice"), nullptr);
   EXPECT_EQ(Sim::findObject("QueueBusy"), busy) << "a busy object waits";
   EXPECT_NE(std::find(PassRecorder::log.begin(), PassRecorder::log.end(), "pre QueueBusy"), PassRecorder::log.end())
      << "and keeps ticking while it is not ready";

   busy->setSafeDeleteReady(true);
   // The global was not reset, so this tick's deletion is added after the earlier one. The request
   // made while the object was busy is still queued and needs no second safeDelete().
   graph->processTick();
   EXPECT_EQ(runScript("return $Z2DQueue::deleted;"), "QueueTwice QueueBusy ");
   EXPECT_EQ(ringNames(graph), (std::vector<std::string>{"QueueKept"}));
   EXPECT_EQ(kept->getSceneGraph(), graph);
   graph->deleteObject();
   EXPECT_EQ(Sim::findObject("QueueKept"), nullptr) << "a deleted graph deletes its objects";
}

TEST(Z2DSceneGraph, GraphAndObjectsDeletedInEitherOrderLeaveNothingDangling)
{
   z2dSceneGraph* graph = newGraph();
   PassRecorder* first = newRecorder(graph, "OrderFirst");
   newRecorder(graph, "OrderSecond");
   first->deleteObject();
   EXPECT_EQ(ringNames(graph), (std::vector<std::string>{"OrderSecond"}));
   EXPECT_EQ(graph->getSceneObjectCount(), 1u);
   EXPECT_FALSE(graph->isMember(first));

   // A graph that never registered: deleting it takes its objects out of the ring silently.
   z2dSceneGraph* bare = new z2dSceneGraph;
   PassRecorder* orphan = new PassRecorder;
   ASSERT_TRUE(orphan->registerObject("OrderOrphan"));
   bare->addToScene(orphan);
   EXPECT_EQ(orphan->getSceneGraph(), bare);
   // Plain delete, as the graph was never registered. The orphan outlives it with its scene
   // pointer cleared, so the test has to delete the orphan itself.
   delete bare;
   EXPECT_EQ(orphan->getSceneGraph(), nullptr);
   orphan->deleteObject();
   graph->deleteObject();

   // The default graph deleted: objects registered afterwards join no scene.
   z2dSceneGraph* defaultGraph = newGraph();
   // The default graph reference follows the object's lifetime: deleting the graph turns it null
   // without anyone assigning to it.
   gDefaultSceneGraph = defaultGraph;
   defaultGraph->deleteObject();
   EXPECT_EQ(gDefaultSceneGraph.get(), nullptr);
   // Built by hand because newRecorder() would add it to a graph, and the point is what
   // registration alone does.
   PassRecorder* late = new PassRecorder;
   ASSERT_TRUE(late->registerObject("OrderLate"));
   EXPECT_EQ(late->getSceneGraph(), nullptr);
   late->deleteObject();
}

TEST(Z2DSceneGraph, MovingBetweenGraphsKeepsBothRingsAndCountsRight)
{
   z2dSceneGraph* left = newGraph();
   z2dSceneGraph* right = newGraph();
   PassRecorder* mover = newRecorder(left, "MoveMover");
   newRecorder(left, "MoveStay");
   // The mover is still in the left graph here. Adding it to another one has to take it out of the
   // first ring, or both graphs would list and count it.
   right->addToScene(mover);
   EXPECT_EQ(ringNames(left), (std::vector<std::string>{"MoveStay"}));
   EXPECT_EQ(ringNames(right), (std::vector<std::string>{"MoveMover"}));
   EXPECT_TRUE(right->isMember(mover));
   EXPECT_FALSE(left->isMember(mover));
   // Asking the wrong graph to remove it still removes it from its own.
   left->removeFromScene(mover);
   EXPECT_EQ(right->getSceneObjectCount(), 0u);
   EXPECT_EQ(left->getSceneObjectCount(), 1u);
   // Adding to the graph as to a set puts it in the scene.
   right->addObject(mover);
   EXPECT_EQ(mover->getSceneGraph(), right);
   left->deleteObject();
   right->deleteObject();
}

TEST(Z2DSceneGraph, InitialiseRefusesBinSettingsThatCannotBeBuilt)
{
   z2dSceneGraph* graph = newGraph();
   struct Case
   {
      F32 size;
      S32 count;
      bool accepted;
   };
   // The count is accepted from 1 to 1024, with both ends and their outside neighbours 0 and 1025
   // tried; the size must be finite and above zero.
   const Case cases[] = {
      {10.0f, 1, true}, {10.0f, 1024, true}, {10.0f, 0, false}, {10.0f, -5, false}, {10.0f, 1025, false}, {10.0f, 4096, false},
      {0.0f, 16, false}, {-1.0f, 16, false}, {std::numeric_limits<F32>::infinity(), 16, false},
      {std::numeric_limits<F32>::quiet_NaN(), 16, false},
   };
   // All rows reuse one graph, and the first refused row follows an accepted 10 x 1024. Expecting
   // 20 and 256 there shows that a refusal goes back to the defaults and does not keep the
   // previous settings.
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      graph->initialise(c.size, c.count, true, true);
      SCOPED_TRACE(std::to_string(c.size) + " x " + std::to_string(c.count));
      EXPECT_EQ(capture.texts().empty(), c.accepted);
      // The cast is evaluated only for accepted rows, so the negative count is never converted to
      // unsigned.
      EXPECT_EQ(graph->getContainerBinCount(), c.accepted ? U32(c.count) : 256u);
      EXPECT_EQ(graph->getContainerBinSize(), c.accepted ? c.size : 20.0f);
   }
   graph->deleteObject();
}

TEST(Z2DSceneGraph, DrawOrderSerialsCountInJoiningOrder)
{
   for (bool lastInFront : {true, false})
   {
      SCOPED_TRACE(lastInFront ? "last in front" : "first in front");
      z2dSceneGraph* graph = newGraph();
      graph->initialise(20.0f, 16, true, lastInFront);
      std::vector<S32> serials;
      for (const char* name : {"SerialA", "SerialB", "SerialC"})
         serials.push_back(newRecorder(graph, name)->getDrawOrder());
      // Joining again takes a new serial.
      graph->addToScene(dynamic_cast<z2dSceneObject*>(Sim::findObject("SerialA")));
      // SerialA is recorded a second time, so the first and fourth entries belong to the same
      // object: 1 then 4 with the last in front, 0 then -3 with the first in front.
      serials.push_back(dynamic_cast<z2dSceneObject*>(Sim::findObject("SerialA"))->getDrawOrder());
      // The graph's global tile map joined first, last in front, and took serial 0.
      EXPECT_EQ(serials, lastInFront ? (std::vector<S32>{1, 2, 3, 4}) : (std::vector<S32>{0, -1, -2, -3}));
      graph->deleteObject();
   }
}

TEST(Z2DSceneGraph, EmptyAndPausedGraphsTick)
{
   z2dSceneGraph* graph = newGraph();
   const U32 serial = graph->getTickSerial();
   graph->processTick();
   // One tick is 0.032 seconds, and scene time advances even with nothing in the scene.
   EXPECT_FLOAT_EQ(graph->getSceneTime(), 0.032f);
   EXPECT_EQ(graph->getTickSerial(), serial) << "an empty scene does not stamp a tick";

   PassRecorder* object = newRecorder(graph, "PausedObject");
   graph->processTick();
   EXPECT_EQ(graph->getTickSerial(), serial + 1);

   graph->setScenePause(true);
   object->safeDelete();
   PassRecorder::log.clear();
   graph->processTick();
   graph->interpolateTick(0.5f);
   // Three ticks have run but only two count, 2 x 0.032 = 0.064: neither the paused tick nor the
   // interpolation moves scene time.
   EXPECT_FLOAT_EQ(graph->getSceneTime(), 0.064f);
   EXPECT_TRUE(PassRecorder::log.empty());
   EXPECT_EQ(Sim::findObject("PausedObject"), nullptr) << "a paused scene still deletes queued objects";
   graph->deleteObject();
}

TEST(Z2DSceneGraph, ConfigurationDatablockAppliesAndOtherKindsAreRefused)
{
   startSimForTests();
   // ConfigEndless has a finite size and an allowed count, but 16 bins of 1e38 span 1.6e39, beyond
   // the largest F32 of about 3.4e38. ConfigHuge sets no size, so its message reports the default
   // 20.
   runScript("datablock z2dSceneGraphDatablock(ConfigGood) { containerBinSize = 8; containerBinCount = 32; lastInFrontSorting = false; };"
             "datablock z2dSceneGraphDatablock(ConfigHuge) { containerBinCount = 100000; };"
             "datablock z2dSceneGraphDatablock(ConfigEndless) { containerBinSize = 1e38; containerBinCount = 16; };"
             "datablock z2dBaseDatablock(ConfigOtherKind) { defaultConfig = \"x\"; };");
   struct Case
   {
      const char* config;
      const char* message; // "" for none
      F32 binSize;
      U32 binCount;
      bool lastInFront;
   };
   const Case cases[] = {
      {"ConfigGood", "", 8.0f, 32, false},
      {"ConfigHuge", "z2dSceneGraph::initialise() - Invalid container bin size (20) or count (100000); using 20 and 256.", 20.0f, 256, true},
      {"ConfigEndless", "z2dSceneGraph::initialise() - Invalid container bin size (1e+38) or count (16); using 20 and 256.", 20.0f, 256, true},
      {"ConfigOtherKind", "z2dSceneGraph::onAdd() - Configuration 'ID' is not a z2dSceneGraphDatablock; ignored.", 20.0f, 256, true},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.config);
      ASSERT_NE(Sim::findObject(c.config), nullptr);
      // Opened before the graph is created, because the configuration is applied, and refused,
      // while the graph is being registered.
      ConsoleCapture capture;
      z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(
         scriptObject(runScript(std::string("return new z2dSceneGraph() { config = ") + c.config + "; };")));
      ASSERT_NE(graph, nullptr);
      std::string message = c.message;
      // Object ids are assigned at run time, so the expected text carries a placeholder. The
      // search includes the quotes; at + 1 steps over the opening one and the length 2 replaces
      // just the letters between them.
      if (const size_t at = message.find("'ID'"); at != std::string::npos)
         message.replace(at + 1, 2, Sim::findObject(c.config)->getIdString());
      if (message.empty())
         EXPECT_TRUE(capture.texts().empty());
      else
         EXPECT_EQ(capture.texts(), std::vector<std::string>{message});
      EXPECT_EQ(graph->getContainerBinSize(), c.binSize);
      EXPECT_EQ(graph->getContainerBinCount(), c.binCount);
      EXPECT_EQ(graph->getLastInFrontSorting(), c.lastInFront);
      graph->deleteObject();
   }
}
