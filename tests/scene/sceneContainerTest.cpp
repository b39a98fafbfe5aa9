// The scene container: where the wrapped grid puts objects, which bins queries visit, when
// objects are re-binned, the broad phase's swept area and filters, and objects whose clip cannot
// be binned.

#include "scene/sceneGraph.h"
#include "platform/platformMemory.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
   class ContainerTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         graph = new z2dSceneGraph;
         ASSERT_TRUE(graph->registerObject());
         graph->initialise(20.0f, 256, true, true);
      }
      void TearDown() override
      {
         if (graph)
            graph->deleteObject();
      }

      /// An axis-aligned box object of the graph, its collision clip current.
      z2dSceneObject* box(F32 x, F32 y, F32 width, F32 height)
      {
         z2dSceneObject* object = new z2dSceneObject;
         EXPECT_TRUE(object->registerObject());
         graph->addToScene(object, false);
         place(object, x, y, width, height);
         return object;
      }
      static void place(z2dSceneObject* object, F32 x, F32 y, F32 width, F32 height)
      {
         object->setSize(Point2F(width, height));
         object->setPosition(Point2F(x + width * 0.5f, y + height * 0.5f));
         object->updateSpatialConfig(false);
      }
      std::vector<z2dSceneObject*> inRect(const RectF& area, z2dSceneObject* exclude = nullptr)
      {
         std::vector<z2dSceneObject*> found;
         graph->getContainer().findObjects(area, ~0u, ~0u, false, false, collect, &found, exclude);
         return found;
      }
      static void collect(z2dSceneObject* object, void* userData)
      {
         static_cast<std::vector<z2dSceneObject*>*>(userData)->push_back(object);
      }
      const z2dDebugStats& stats() const { return graph->getDebugStats(); }
      z2dSceneContainer& container() { return graph->getContainer(); }

      z2dSceneGraph* graph = nullptr;
   };
}

TEST_F(ContainerTest, BinRangesWrapAroundThePeriod)
{
   struct Case
   {
      F32 min, max;
      U32 first, last;
   };
   // Bins of 20, 256 per axis: the period is 5,120.
   const Case cases[] = {
      {10.0f, 10.0f, 0, 0},
      {5130.0f, 5130.0f, 0, 0},             // one period on: the same bin
      {-5.0f, -5.0f, 255, 255},             // wraps to 5,115
      {-10.0f, 10.0f, 255, 256},            // crosses the wrap: the last runs past the count
      {5119.0f, 5121.0f, 255, 256},
      {0.0f, 6000.0f, 0, 255},              // wider than the period: every bin once
      {100.0f, 100.0f + 5120.0f, 5, 260},   // exactly the period: every bin once too
      {1.0e9f, 1.0e9f, 128, 128},           // 1e9 mod 5,120 = 2,560
      {-1.0e9f, -1.0e9f, 128, 128},
      {-1.0e-5f, -1.0e-5f, 255, 255},       // rounds to the period: pulled back below it
      {5120.0f, 5120.0f, 0, 0},             // the edges of one period either side of the origin
      {-5120.0f, -5120.0f, 0, 0},
      {-5119.0f, -5119.0f, 0, 0},
      {5119.99f, 5119.99f, 255, 255},
   };
   for (const Case& c : cases)
   {
      U32 first = 0, last = 0;
      container().getBinRange(c.min, c.max, first, last);
      EXPECT_EQ(first, c.first) << c.min << " .. " << c.max;
      EXPECT_EQ(last, c.last) << c.min << " .. " << c.max;
   }
   EXPECT_EQ(container().getTotalSize(), 5120.0f);
   EXPECT_EQ(container().wrapCoordinate(-5.0f), 5115.0f);
   EXPECT_EQ(container().wrapCoordinate(-1.0e-5f), 5120.0f - F32(0.01));
}

TEST_F(ContainerTest, ObjectsOnePeriodApartShareABinButOnlyTheNearOneIsFound)
{
   z2dSceneObject* near = box(8.0f, 8.0f, 4.0f, 4.0f);
   z2dSceneObject* far = box(5128.0f, 8.0f, 4.0f, 4.0f);
   EXPECT_TRUE(container().isInBin(near, 0, 0));
   EXPECT_TRUE(container().isInBin(far, 0, 0));

   graph->getContainerDebugStats().reset();
   const std::vector<z2dSceneObject*> found = inRect(RectF(5.0f, 5.0f, 10.0f, 10.0f));
   EXPECT_EQ(found, std::vector<z2dSceneObject*>{near});
   EXPECT_EQ(stats().binSearches, 1u);

   // A query one period away finds the far one the same way.
   EXPECT_EQ(inRect(RectF(5125.0f, 5.0f, 10.0f, 10.0f)), std::vector<z2dSceneObject*>{far});
   // Negative coordinates land in the last bins.
   z2dSceneObject* negative = box(-6.0f, -6.0f, 2.0f, 2.0f);
   EXPECT_TRUE(container().isInBin(negative, 255, 255));
   EXPECT_EQ(inRect(RectF(-10.0f, -10.0f, 8.0f, 8.0f)), std::vector<z2dSceneObject*>{negative});
}

TEST_F(ContainerTest, OnlyObjectsCoveringBothAxesGoToTheLargeList)
{
   z2dSceneObject* wide = box(0.0f, 30.0f, 5120.0f, 5.0f);  // one row, every column
   EXPECT_FALSE(container().isLargeObject(wide));
   for (U32 x = 0; x < 256; ++x)
      ASSERT_TRUE(container().isInBin(wide, x, 1)) << x;
   EXPECT_FALSE(container().isInBin(wide, 0, 2));

   z2dSceneObject* huge = box(-100.0f, -100.0f, 6000.0f, 6000.0f);
   EXPECT_TRUE(container().isLargeObject(huge));
   EXPECT_EQ(container().getBinObjectCount(7, 7), 0u);

   // Both are met once by a query that visits every column.
   graph->getContainerDebugStats().reset();
   std::vector<z2dSceneObject*> found = inRect(RectF(-3000.0f, 31.0f, 6000.0f, 1.0f));
   std::sort(found.begin(), found.end());
   std::vector<z2dSceneObject*> expected{wide, huge};
   std::sort(expected.begin(), expected.end());
   EXPECT_EQ(found, expected);
   EXPECT_EQ(stats().binSearches, 256u + 1u);  // each column of the row once, then the large list
}

TEST_F(ContainerTest, ReBinningHappensOnlyWhenTheBinsChangeAndReusesReferences)
{
   z2dSceneObject* object = box(1.0f, 1.0f, 2.0f, 2.0f);
   graph->getContainerDebugStats().reset();
   const U32 inUse = container().getReferencesInUse();

   place(object, 5.0f, 5.0f, 2.0f, 2.0f);  // inside bin (0, 0)
   EXPECT_EQ(stats().binRelocations, 0u);
   place(object, 25.0f, 5.0f, 2.0f, 2.0f);  // into bin (1, 0)
   EXPECT_EQ(stats().binRelocations, 1u);
   EXPECT_TRUE(container().isInBin(object, 1, 0));
   EXPECT_FALSE(container().isInBin(object, 0, 0));

   // Warm: moving across bins back and forth takes no memory.
   const U32 allocations = Memory::getAllocationCount();
   for (int i = 0; i < 100; ++i)
      place(object, F32(i % 7) * 20.0f + 1.0f, 1.0f, 2.0f, 12.0f);
   EXPECT_EQ(Memory::getAllocationCount(), allocations);
   EXPECT_GE(stats().binRelocations, 90u);
   EXPECT_EQ(container().getReferencesInUse(), inUse);

   object->deleteObject();
   EXPECT_EQ(container().getReferencesInUse(), 0u);
}

TEST_F(ContainerTest, AMovedObjectReusesItsReferencesAndComesFirstInEveryBinItIsIn)
{
   // A move hands the object's old references to its new bins. Each must still go to the head of
   // its list, as a fresh reference did, so that queries keep meeting objects in the same order;
   // the moves grow, shrink and shift the object's bins and take it to and from the large list.
   struct Move
   {
      F32 x, y, width, height;
      U32 bins;  // references the placement needs (1 for the large list)
      bool large;
   };
   const Move moves[] = {
      {1.0f, 1.0f, 30.0f, 30.0f, 4, false},        // bins (0..1, 0..1)
      {21.0f, 1.0f, 30.0f, 30.0f, 4, false},       // one column on: two bins kept, two new
      {21.0f, 1.0f, 50.0f, 50.0f, 9, false},       // grows
      {41.0f, 41.0f, 2.0f, 2.0f, 1, false},        // shrinks into a bin it was in
      {-10.0f, -10.0f, 6000.0f, 6000.0f, 1, true}, // covers the grid
      {-10.0f, -10.0f, 28.0f, 28.0f, 4, false},    // back, across the wrap: bins 255 and 0
      {1.0f, 1.0f, 30.0f, 30.0f, 4, false},
   };
   z2dSceneObject* moving = box(201.0f, 201.0f, 30.0f, 30.0f);
   // Neighbours listed after the moving object: each move must put it back in front of them.
   std::vector<z2dSceneObject*> neighbours;
   for (F32 x = -20.0f; x <= 60.0f; x += 20.0f)
      for (F32 y = -20.0f; y <= 60.0f; y += 20.0f)
         neighbours.push_back(box(x + 5.0f, y + 5.0f, 2.0f, 2.0f));
   const U32 neighbourReferences = U32(neighbours.size());

   for (const Move& move : moves)
   {
      SCOPED_TRACE(::testing::Message() << move.x << ", " << move.y << " " << move.width << " x " << move.height);
      place(moving, move.x, move.y, move.width, move.height);
      EXPECT_EQ(container().getReferencesInUse(), neighbourReferences + move.bins);
      EXPECT_EQ(container().isLargeObject(moving), move.large);
      U32 listed = 0;
      for (U32 y = 0; y < 256; ++y)
         for (U32 x = 0; x < 256; ++x)
            if (container().isInBin(moving, x, y))
            {
               ++listed;
               EXPECT_EQ(container().getBinHeadObject(x, y), moving) << "bin " << x << ", " << y;
               // Each of these bins holds one neighbour besides: nothing was listed twice.
               EXPECT_EQ(container().getBinObjectCount(x, y), 2u) << "bin " << x << ", " << y;
            }
      EXPECT_EQ(listed, move.large ? 0u : move.bins);
   }
   // Every neighbour is still listed once and still met by a query of its own clip.
   for (z2dSceneObject* neighbour : neighbours)
   {
      const std::vector<z2dSceneObject*> found = inRect(neighbour->getCollisionClip());
      EXPECT_EQ(std::count(found.begin(), found.end(), neighbour), 1);
   }
}

TEST_F(ContainerTest, AlwaysInScopeObjectsAreInEveryRectangleButNeverCollisionCandidates)
{
   z2dSceneObject* effect = box(10000.0f, 10000.0f, 1.0f, 1.0f);
   effect->setAlwaysInScope(true);
   EXPECT_TRUE(container().getAlwaysInScopeObjects().size() == 1);
   EXPECT_EQ(container().getBinObjectCount(244, 244), 0u);  // left the bins
   EXPECT_EQ(inRect(RectF(-50.0f, 3.0f, 1.0f, 1.0f)), std::vector<z2dSceneObject*>{effect});

   z2dSceneObject* mover = box(0.0f, 0.0f, 20000.0f, 20000.0f);
   mover->setCollisionActive(true, true);
   RectF swept;
   std::vector<z2dSceneObject*> candidates;
   container().findPotentialCollisions(mover, 0.032f, collect, &candidates, swept);
   EXPECT_TRUE(candidates.empty());

   effect->setAlwaysInScope(false);
   EXPECT_TRUE(container().getAlwaysInScopeObjects().size() == 0);
   EXPECT_TRUE(inRect(RectF(-50.0f, 3.0f, 1.0f, 1.0f)).empty());
   effect->deleteObject();
}

TEST_F(ContainerTest, PotentialCollisionsSweepByVelocityAndFilter)
{
   z2dSceneObject* mover = box(0.0f, 0.0f, 10.0f, 10.0f);
   mover->setCollisionActive(true, false);
   z2dSceneObject* ahead = box(40.0f, 0.0f, 10.0f, 10.0f);
   z2dSceneObject* above = box(0.0f, -40.0f, 10.0f, 10.0f);

   struct Run
   {
      std::vector<z2dSceneObject*> candidates;
      RectF swept;
   };
   auto run = [&](F32 elapsed) {
      Run result;
      graph->getContainerDebugStats().reset();
      container().findPotentialCollisions(mover, elapsed, collect, &result.candidates, result.swept);
      return result;
   };

   mover->getPhysics().setGrossLinearVelocity(Point2F(1000.0f, 0.0f));
   Run moving = run(0.032f);  // 32 units to the right
   EXPECT_EQ(moving.candidates, std::vector<z2dSceneObject*>{ahead});
   EXPECT_FLOAT_EQ(moving.swept.point.x, 0.0f);
   EXPECT_FLOAT_EQ(moving.swept.extent.x, 42.0f);
   EXPECT_GE(stats().binCollisions, 3u);

   mover->getPhysics().setGrossLinearVelocity(Point2F(-1000.0f, 0.0f));
   Run backwards = run(0.032f);
   EXPECT_FLOAT_EQ(backwards.swept.point.x, -32.0f);
   EXPECT_TRUE(backwards.candidates.empty());

   // Forward-only bodies sweep along their facing (up, at rotation 0) whatever the velocity's way.
   mover->getPhysics().setForwardMovementOnly(true);
   EXPECT_EQ(run(0.032f).candidates, std::vector<z2dSceneObject*>{above});
   mover->getPhysics().setForwardMovementOnly(false);

   // Filters: groups, layers, disabled, pending deletion, sending switched off.
   mover->getPhysics().setGrossLinearVelocity(Point2F(1000.0f, 0.0f));
   ahead->setGraphGroup(3);
   mover->setCollisionGroupMask(1u << 2);
   EXPECT_TRUE(run(0.032f).candidates.empty());
   mover->setCollisionGroupMask(1u << 3);
   ahead->setLayer(5);
   mover->setCollisionLayerMask(~(1u << 5));
   EXPECT_TRUE(run(0.032f).candidates.empty());
   mover->setCollisionLayerMask(~0u);
   EXPECT_EQ(run(0.032f).candidates.size(), 1u);
   ahead->setEnabled(false);
   EXPECT_TRUE(run(0.032f).candidates.empty());
   ahead->setEnabled(true);
   ahead->safeDelete();
   EXPECT_TRUE(run(0.032f).candidates.empty());
   mover->setCollisionSuppress(true);
   EXPECT_EQ(container().findPotentialCollisions(mover, 0.032f, collect, &moving.candidates, moving.swept), 0u);
}

TEST_F(ContainerTest, ObjectsWithClipsThatAreNotFiniteStayOutUntilTheyAre)
{
   z2dSceneObject* object = box(0.0f, 0.0f, 4.0f, 4.0f);
   z2dSceneObject* other = box(2.0f, 2.0f, 4.0f, 4.0f);
   ConsoleCapture capture;
   const F32 nan = std::numeric_limits<F32>::quiet_NaN();
   object->setPosition(Point2F(nan, 0.0f));
   object->updateSpatialConfig(false);
   EXPECT_FALSE(object->isInContainer());
   object->updateSpatialConfig(false);  // warned once only
   object->setPosition(Point2F(std::numeric_limits<F32>::infinity(), 0.0f));
   object->updateSpatialConfig(false);
   ASSERT_EQ(capture.lines().size(), 1u);
   EXPECT_NE(capture.lines()[0].text.find(object->getIdString()), std::string::npos) << capture.lines()[0].text;
   EXPECT_EQ(inRect(RectF(-10.0f, -10.0f, 20.0f, 20.0f)), std::vector<z2dSceneObject*>{other});

   place(object, 0.0f, 0.0f, 4.0f, 4.0f);
   EXPECT_TRUE(object->isInContainer());
   EXPECT_EQ(inRect(RectF(-1.0f, -1.0f, 2.0f, 2.0f)), std::vector<z2dSceneObject*>{object});

   // Queries with areas that are not finite find nothing and never hang.
   EXPECT_TRUE(inRect(RectF(nan, 0.0f, 10.0f, 10.0f)).empty());
   EXPECT_EQ(inRect(RectF(-1.0e38f, -1.0e38f, 2.0e38f, 2.0e38f)).size(), 2u);
}

TEST_F(ContainerTest, ReInitialisingFreesEveryReference)
{
   box(0.0f, 0.0f, 100.0f, 100.0f);
   EXPECT_GT(container().getReferencesInUse(), 0u);
   graph->initialise(5.0f, 1024, true, true);
   EXPECT_EQ(container().getReferencesInUse(), 0u);
   EXPECT_EQ(container().getBinCount(), 1024u);
   z2dSceneObject* object = box(-3.0f, -3.0f, 6.0f, 6.0f);
   EXPECT_TRUE(container().isInBin(object, 1023, 1023));
   EXPECT_TRUE(container().isInBin(object, 0, 0));
}
