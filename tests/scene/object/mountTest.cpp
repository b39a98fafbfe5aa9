// The mount's checks in their order with their messages, and what a refused mount leaves: every
// mount as it was. Each case starts from the same small scene: A, B and C in graph G, Far in
// graph H, Loose in no scene, and B carrying link point 1.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
   void freshScene()
   {
      startSimForTests();
      runScript("if (isObject(A)) A.delete(); if (isObject(B)) B.delete(); if (isObject(C)) C.delete();"
                "if (isObject(Far)) Far.delete(); if (isObject(Loose)) Loose.delete();"
                "if (isObject(G)) G.delete(); if (isObject(H)) H.delete();"
                "new z2dSceneGraph(G); new z2dSceneGraph(H);"
                "new z2dSceneObject(A) { scenegraph = G; }; new z2dSceneObject(B) { scenegraph = G; };"
                "new z2dSceneObject(C) { scenegraph = G; }; new z2dSceneObject(Far) { scenegraph = H; };"
                "B.addLinkPoint(0, 0);");
      runScript("new z2dSceneObject(Loose); Loose.removeFromScene();");
   }

   struct Case
   {
      const char* setup;
      const char* call;
      const char* message;  // the one warning expected, "" for none
      const char* result;
   };
}

TEST(Z2DMount, RefusedMountsPrintTheirMessageAndLeaveEveryMountAsItWas)
{
   // A message that repeats an argument gets it quoted here: a bare word takes the spelling it was
   // first written with anywhere in the process.
   const std::vector<Case> cases = {
      {"", "A.mount(NoSuch)", "z2dSceneObject::mount() - Couldn't find/Invalid object 'NoSuch'.", "-1"},
      {"", "A.mount(B, 1)", "z2dSceneObject::mount() - Invalid number of parameters!", "-1"},
      {"", "A.mount(B, \"1 2 3\")", "z2dSceneObject::mount() - Invalid number of parameters!", "-1"},
      {"", "A.mountToLinkpoint(\"B\", 5)", "z2dSceneObject::mountToLinkpoint() - Couldn't find linkpointID 5 on object B", "-1"},
      {"", "A.mountToLinkpoint(NoSuch)", "z2dSceneObject::mountToLinkpoint() - Couldn't find/Invalid object 'NoSuch'.", "-1"},
      {"", "Loose.mount(B)", "z2dSceneObject::mount() - Object '%L' is not in a SceneGraph!", "-1"},
      {"", "A.mount(A)", "z2dSceneObject::mount() - Cannot mount to myself! ('%A')", "-1"},
      {"", "A.mount(Loose)", "z2dSceneObject::mount() - Object '%L' is not in a SceneGraph!", "-1"},
      {"", "A.mount(Far)", "z2dSceneObject::mount() - Object '%F' is not in the same SceneGraph!", "-1"},
      {"B.mount(A);", "A.mount(B)", "z2dSceneObject::mount() - Cannot mount to object that's mounted to me! ('%A')", "-1"},
      {"B.mount(C); C.mount(A);", "A.mount(B)", "z2dSceneObject::mount() - Cannot mount to object that's mounted to me! ('%A')", "-1"},
      {"A.mountToLinkpoint(B, 1);", "A.mountToLinkpoint(\"B\", 1)", "z2dSceneObject::mountToLinkpoint() - Already mounted to B at linkpoint 1", "1"},
      {"", "A.removeLinkPoint(3)", "z2dSceneObject::removeMountNode() - Couldn't find mount-ID (3)", ""},
      {"", "A.addLinkPoint(1)", "z2dSceneObject::addLinkPoint() - Invalid number of parameters!", "-1"},
      {"", "A.setLinkPoint(1, 2)", "z2dSceneObject::setLinkPoint() - Invalid number of parameters!", ""},
      {"", "Loose.dismount()", "z2dSceneObject::dismount - Object '%L' is not in a SceneGraph!.", "0"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      freshScene();
      runScript(c.setup);
      const std::string before = runScript("return A.getMountedParent() SPC B.getMountedParent() SPC C.getMountedParent()"
                                           " SPC B.getLinkCount() SPC A.getLinkCount();");
      std::string message = c.message;
      for (const char* name : {"A", "L", "F"})
      {
         const std::string key = std::string("%") + name;
         const size_t at = message.find(key);
         if (at != std::string::npos)
            message.replace(at, key.size(),
                            runScript(std::string("return ") + (name[0] == 'L' ? "Loose" : name[0] == 'F' ? "Far" : "A") +
                                      ".getId();"));
      }
      ConsoleCapture capture;
      // Void methods (an empty expected result) run as statements.
      const std::string result = runScript(std::string(c.result[0] ? "return " : "") + c.call + ";");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{message});
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(runScript("return A.getMountedParent() SPC B.getMountedParent() SPC C.getMountedParent()"
                          " SPC B.getLinkCount() SPC A.getLinkCount();"),
                before);
   }
}

TEST(Z2DMount, ChainMountedChildFirstTicksParentsFirst)
{
   freshScene();
   auto* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("G"));
   ASSERT_NE(graph, nullptr);
   // The ring starts A, B, C. A on B gives B, A, C; then B on C moves B's whole subtree (B, A)
   // to just after C.
   runScript("A.mount(B); B.mount(C);");
   // By id: a name keeps the spelling it was first written with anywhere in the process.
   std::vector<std::string> order;
   for (z2dSceneObject* object = graph->firstObject(); object; object = graph->nextObject(object))
      if (object->getName())
         order.push_back(std::to_string(object->getId()));
   EXPECT_EQ(order, (std::vector<std::string>{runScript("return C.getId();"), runScript("return B.getId();"),
                                              runScript("return A.getId();")}));
}

TEST(Z2DMount, TheOverlaysReadTheLinkPointsAndTheMountLine)
{
   freshScene();
   // B is 20 x 10 at (100, 50) with a second link point on its right edge; A mounts there rigidly.
   runScript("B.setSize(20, 10); B.setPosition(100, 50); $RightPoint = B.addLinkPoint(1, 0);"
             "A.mountToLinkpoint(B, $RightPoint);");
   auto* a = dynamic_cast<z2dSceneObject*>(scriptObject("A"));
   auto* b = dynamic_cast<z2dSceneObject*>(scriptObject("B"));
   ASSERT_TRUE(a && b);
   ASSERT_TRUE(a->getIsMounted());

   Vector<Point2F> points;
   b->getLinkPointWorldPositions(points);
   ASSERT_EQ(points.size(), 2u);
   EXPECT_EQ(points[0], Point2F(100, 50));
   EXPECT_EQ(points[1], Point2F(110, 50));

   Point2F linkPoint, parentPosition;
   ASSERT_TRUE(a->getMountLine(linkPoint, parentPosition));
   EXPECT_EQ(linkPoint, Point2F(110, 50));
   EXPECT_EQ(parentPosition, Point2F(100, 50));

   runScript("A.dismount();");
   EXPECT_FALSE(a->getMountLine(linkPoint, parentPosition)) << "a dismounted object draws no mount line";
   Vector<Point2F> none;
   a->getLinkPointWorldPositions(none);
   EXPECT_TRUE(none.empty());
}

// A rigid chain of 20,000 links, each mounted on the one before: built link by link it never walks
// the chain again, and moving its root moves every link at once, level by level rather than one
// stack frame per link (which overflowed the stack at this length).
TEST(Z2DMount, ALongRigidChainIsBuiltAndMovedWithoutWalkingItPerLink)
{
   startSimForTests();
   auto* graph = new z2dSceneGraph;
   ASSERT_TRUE(graph->registerObject());
   constexpr int kLinks = 20000;
   std::vector<z2dSceneObject*> chain;
   chain.reserve(kLinks);
   for (int i = 0; i < kLinks; ++i)
   {
      auto* link = new z2dSceneObject;
      ASSERT_TRUE(link->registerObject());
      link->setSize(Point2F(2.0f, 2.0f));
      graph->addToScene(link, false);
      // Each link sits one unit right of the one before: a link point on the right edge.
      if (!chain.empty())
         ASSERT_GE(link->mount(chain.back(), Point2F(1.0f, 0.0f), 0.0f, true, true, true, true), 0) << i;
      chain.push_back(link);
   }
   EXPECT_EQ(chain.back()->getPhysics().getPosition(), Point2F(F32(kLinks - 1), 0.0f));

   chain.front()->setPosition(Point2F(100.0f, 50.0f));
   EXPECT_EQ(chain[1]->getPhysics().getPosition(), Point2F(101.0f, 50.0f));
   EXPECT_EQ(chain.back()->getPhysics().getPosition(), Point2F(100.0f + F32(kLinks - 1), 50.0f));

   // The chain still refuses to close into a loop, and a tick follows the root as well.
   EXPECT_EQ(chain.front()->mount(chain.back(), Point2F(0.0f, 0.0f), 0.0f, true, true, true, true), -1);
   chain.front()->setPosition(Point2F(0.0f, 0.0f));
   graph->processTick();
   EXPECT_EQ(chain.back()->getPhysics().getPosition(), Point2F(F32(kLinks - 1), 0.0f));
   graph->deleteObject();
}

namespace
{
   // The ring order mounting promises, kept the plain way: the mover's subtree, breadth first
   // (children in the order they first mounted there), to just after its new parent.
   struct RingModel
   {
      struct Entry
      {
         int child;
         int count;
      };
      std::vector<int> ring, parent;
      std::vector<std::vector<Entry>> children;

      explicit RingModel(int objects) : parent(objects, -1), children(objects)
      {
         for (int i = 0; i < objects; ++i)
            ring.push_back(i);
      }
      void dismount(int child)
      {
         for (Entry& entry : children[parent[child]])
            if (entry.child == child)
               --entry.count;
         parent[child] = -1;
      }
      void mount(int child, int newParent)
      {
         if (parent[child] >= 0)
            dismount(child);
         std::vector<int> order{child};
         for (size_t i = 0; i < order.size(); ++i)
            for (const Entry& entry : children[order[i]])
               if (entry.count > 0 && parent[entry.child] == order[i])
                  order.push_back(entry.child);
         for (int node : order)
            ring.erase(std::find(ring.begin(), ring.end(), node));
         ring.insert(std::find(ring.begin(), ring.end(), newParent) + 1, order.begin(), order.end());
         parent[child] = newParent;
         for (Entry& entry : children[newParent])
            if (entry.child == child)
            {
               ++entry.count;
               return;
            }
         children[newParent].push_back({child, 1});
      }
   };
}

// A chain built from its far end moves its recorded run in one splice; branching, dismounting and
// remounting void the record and go back to the walk. Either way the ring must come out exactly
// as the breadth-first walk orders it.
TEST(Z2DMount, FarEndChainsAndBranchesKeepTheWalksRingOrder)
{
   startSimForTests();
   auto* graph = new z2dSceneGraph;
   ASSERT_TRUE(graph->registerObject());
   constexpr int kObjects = 12;
   std::vector<z2dSceneObject*> objects;
   for (int i = 0; i < kObjects; ++i)
   {
      objects.push_back(new z2dSceneObject);
      ASSERT_TRUE(objects.back()->registerObject());
      graph->addToScene(objects.back(), false);
   }
   // {child, parent}; a parent of -1 dismounts.
   const std::vector<std::pair<int, int>> steps = {
      {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5},  // a chain from its far end: 5, 4, 3, 2, 1, 0
      {5, 8},                                  // the whole chain after a later object
      {9, 3}, {10, 9},                         // a branch in its middle
      {8, 11},                                 // breadth first through the branch
      {4, -1}, {2, 7}, {3, 0}, {6, 10},        // torn apart and put together again
      {7, 11}, {9, 3}, {6, 4}, {5, 4}, {11, 6},
   };
   RingModel model(kObjects);
   for (const auto& [child, parent] : steps)
   {
      SCOPED_TRACE(std::to_string(child) + " on " + std::to_string(parent));
      if (parent < 0)
      {
         ASSERT_TRUE(objects[child]->dismount());
         model.dismount(child);
      }
      else
      {
         ASSERT_GE(objects[child]->mount(objects[parent], Point2F(0.0f, 0.0f), 0.0f, true, false, true, true), 0);
         model.mount(child, parent);
      }
      std::vector<int> ring;
      for (z2dSceneObject* object = graph->firstObject(); object; object = graph->nextObject(object))
      {
         // The graph's own objects (its global tile map) are not the case's.
         const auto found = std::find(objects.begin(), objects.end(), object);
         if (found != objects.end())
            ring.push_back(int(found - objects.begin()));
      }
      ASSERT_EQ(ring, model.ring);
   }
   graph->deleteObject();
}
