// The container's queries and the graph's picks against plain answers: rectangle, line and
// broad-phase queries against an O(N) scan of every object over random scenes (negative
// coordinates, objects wider than the wrapped grid, objects covering all of it, far-away objects,
// always-in-scope objects, moves that re-bin), and the picks against Shapely's geometry on the
// same shapes.
// ctest: PROCESSORS 2

#include "scene/sceneGraph.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   using ObjectSet = std::set<z2dSceneObject*>;

   // Receives each object a query reports. Repeats are kept, so that asSet can tell when a query
   // reported an object twice, as could happen to one that lies in several bins.
   void collect(z2dSceneObject* object, void* userData)
   {
      static_cast<std::vector<z2dSceneObject*>*>(userData)->push_back(object);
   }

   ObjectSet asSet(const std::vector<z2dSceneObject*>& list, bool& duplicates)
   {
      ObjectSet set(list.begin(), list.end());
      duplicates = set.size() != list.size();
      return set;
   }

   bool overlapsWithExtent(const RectF& a, const RectF& b)
   {
      const F32 left = std::max(a.point.x, b.point.x);
      const F32 right = std::min(a.point.x + a.extent.x, b.point.x + b.extent.x);
      const F32 top = std::max(a.point.y, b.point.y);
      const F32 bottom = std::min(a.point.y + a.extent.y, b.point.y + b.extent.y);
      // Both comparisons are strict, so rectangles that only share an edge do not overlap: 0 to 10
      // and 10 to 20 give a width of 0.
      return right - left > 0.0f && bottom - top > 0.0f;
   }

   // A scene that owns its graph and its objects. The random choices for the scene and for the
   // queries come from the one generator here, so a seed repeats a run only while the order of the
   // draws stays the same; a new draw changes those that follow it.
   class RandomScene
   {
   public:
      /// A grid of 16 bins of 20 (period 320), so that wrapping and grid-wide objects are common.
      explicit RandomScene(unsigned seed, U32 binCount = 16) : random(seed)
      {
         startSimForTests();
         graph = new z2dSceneGraph;
         EXPECT_TRUE(graph->registerObject());
         graph->initialise(20.0f, S32(binCount), true, true);
      }
      ~RandomScene()
      {
         for (z2dSceneObject* object : objects)
            object->deleteObject();
         graph->deleteObject();
      }

      F32 uniform(F32 low, F32 high) { return std::uniform_real_distribution<F32>(low, high)(random); }
      // The upper bound is included, hence the - 1. A count of 0 would wrap round to the largest
      // U32, so it must be at least 1.
      U32 below(U32 count) { return std::uniform_int_distribution<U32>(0, count - 1)(random); }
      bool chance(F32 p) { return uniform(0.0f, 1.0f) < p; }

      /// Sizes: mostly small, some wider than the period on one axis, a few covering the grid.
      Point2F randomSize()
      {
         // Kinds 0 to 6 are small, 7 and 8 long on one axis, 9 large on both. With the small
         // grid's period of 320, a side from 330 up spans a whole period, while the long ones
         // start at 300 and fall on both sides of that limit.
         const U32 kind = below(10);
         if (kind < 7)
            return Point2F(uniform(1.0f, 60.0f), uniform(1.0f, 60.0f));
         if (kind < 9)
            return chance(0.5f) ? Point2F(uniform(300.0f, 900.0f), uniform(1.0f, 30.0f))
                                : Point2F(uniform(1.0f, 30.0f), uniform(300.0f, 900.0f));
         return Point2F(uniform(330.0f, 1200.0f), uniform(330.0f, 1200.0f));
      }
      Point2F randomPosition()
      {
         if (chance(0.05f))
            return Point2F(uniform(-1.0e6f, 1.0e6f), uniform(-1.0e6f, 1.0e6f));
         return Point2F(uniform(-2000.0f, 2000.0f), uniform(-2000.0f, 2000.0f));
      }
      void place(z2dSceneObject* object)
      {
         object->setSize(randomSize());
         object->setRotation(chance(0.5f) ? 0.0f : uniform(0.0f, 360.0f));
         object->setPosition(randomPosition());
         object->updateSpatialConfig(false);
      }

      /// Objects of random layers and groups; with varied flags unless plain is asked for.
      void populate(U32 count, bool plain)
      {
         for (U32 i = 0; i < count; ++i)
         {
            z2dSceneObject* object = new z2dSceneObject;
            EXPECT_TRUE(object->registerObject());
            graph->addToScene(object, false);
            object->setLayer(S32(below(4)));
            object->setGraphGroup(S32(below(4)));
            place(object);
            // The flags make objects that queries must leave out although they lie in the right
            // place. Those marked by safeDelete stay in the list too, so that the scan can show
            // they are not reported.
            if (!plain)
            {
               object->setVisible(!chance(0.1f));
               object->setPickingAllowed(!chance(0.1f));
               if (chance(0.05f))
                  object->setEnabled(false);
               if (chance(0.03f))
                  object->setAlwaysInScope(true);
               if (chance(0.03f))
                  object->safeDelete();
            }
            objects.push_back(object);
         }
      }

      bool passes(z2dSceneObject* object, U32 layers, U32 groups, bool showInvisible, bool pickableOnly,
                  z2dSceneObject* exclude) const
      {
         return object != exclude && object->isEnabled() && !object->getSafeDeletePending() &&
                (!pickableOnly || object->getPickingAllowed()) && (showInvisible || object->getVisible()) &&
                (object->getLayerMask() & layers) && (object->getGraphGroupMask() & groups);
      }

      std::mt19937 random;
      z2dSceneGraph* graph = nullptr;
      std::vector<z2dSceneObject*> objects;
   };

   std::string describe(const RectF& area)
   {
      std::ostringstream text;
      text << "(" << area.point.x << ", " << area.point.y << ", " << area.extent.x << ", " << area.extent.y << ")";
      return text.str();
   }

   // Each round puts up to three queries to an unmoved scene and answers each again by scanning
   // the list. The masks are drawn once per round and shared by all three; the list must not be
   // empty.
   void checkQueries(RandomScene& scene, U32 rounds)
   {
      z2dSceneContainer& container = scene.graph->getContainer();
      for (U32 round = 0; round < rounds; ++round)
      {
         const U32 layers = scene.chance(0.7f) ? ~0u : scene.below(16) + 1;
         const U32 groups = scene.chance(0.7f) ? ~0u : scene.below(16) + 1;
         const bool showInvisible = scene.chance(0.5f);
         const bool pickableOnly = scene.chance(0.5f);
         z2dSceneObject* exclude = scene.chance(0.2f) ? scene.objects[scene.below(U32(scene.objects.size()))] : nullptr;

         // Rectangles, some wider than the grid.
         const Point2F corner = scene.randomPosition();
         const F32 span = scene.chance(0.2f) ? 1500.0f : 200.0f;
         const RectF area(corner.x, corner.y, scene.uniform(0.5f, span), scene.uniform(0.5f, span));
         std::vector<z2dSceneObject*> found;
         const U32 count = container.findObjects(area, layers, groups, showInvisible, pickableOnly, collect, &found, exclude);
         bool duplicates = false;
         const ObjectSet got = asSet(found, duplicates);
         EXPECT_FALSE(duplicates) << "rectangle " << describe(area);
         EXPECT_EQ(count, found.size());
         // An always-in-scope object is expected wherever the rectangle lies, yet it must still
         // pass the filter.
         ObjectSet expected;
         for (z2dSceneObject* object : scene.objects)
            if (scene.passes(object, layers, groups, showInvisible, pickableOnly, exclude) &&
                (object->getAlwaysInScope() || overlapsWithExtent(area, object->getCollisionClip())))
               expected.insert(object);
         EXPECT_EQ(got, expected) << "rectangle " << describe(area);

         // Segments: short, long, axis-parallel, and a few many periods long.
         Point2F start = scene.randomPosition();
         Point2F end = start + Point2F(scene.uniform(-600.0f, 600.0f), scene.uniform(-600.0f, 600.0f));
         // Shapes 0 and 1 make vertical and horizontal segments, and 2 makes one of up to 20000
         // across, over 60 periods of the small grid. The other three values keep the short
         // segment.
         const U32 shape = scene.below(6);
         if (shape == 0)
            end.x = start.x;
         else if (shape == 1)
            end.y = start.y;
         else if (shape == 2)
            end = start + Point2F(scene.uniform(-20000.0f, 20000.0f), scene.uniform(-3000.0f, 3000.0f));
         found.clear();
         // This query takes no pickable-only flag: it leaves out objects that may not be picked,
         // which is why the scan below passes true.
         const bool any = container.findObjectsAlongLine(start, end, layers, groups, showInvisible, collect, &found, exclude);
         const ObjectSet gotLine = asSet(found, duplicates);
         EXPECT_FALSE(duplicates);
         EXPECT_EQ(any, !found.empty());
         // The scan uses the body's own castLine, so this checks which objects the grid brings up,
         // not the geometry of the cast; line picks are held against Shapely in the last test.
         ObjectSet expectedLine;
         for (z2dSceneObject* object : scene.objects)
         {
            Point2F normal;
            F32 fraction = 0.0f;
            // Always-in-scope objects are no line candidates.
            if (!object->getAlwaysInScope() && scene.passes(object, layers, groups, showInvisible, true, exclude) &&
                object->getPhysics().castLine(start, end, normal, fraction))
               expectedLine.insert(object);
         }
         EXPECT_EQ(gotLine, expectedLine) << "line " << start.x << " " << start.y << " -> " << end.x << " " << end.y;

         // The broad phase of a random sender.
         z2dSceneObject* mover = scene.objects[scene.below(U32(scene.objects.size()))];
         // This ends the whole round, so a check placed after the broad phase would be skipped for
         // such movers.
         if (mover->getAlwaysInScope() || !mover->isEnabled())
            continue;
         mover->setCollisionActive(true, true);
         mover->setCollisionGroupMask(groups);
         mover->setCollisionLayerMask(layers);
         const Point2F velocity(scene.uniform(-5000.0f, 5000.0f), scene.uniform(-5000.0f, 5000.0f));
         mover->getPhysics().setGrossLinearVelocity(velocity);
         const F32 elapsed = 0.032f;
         found.clear();
         RectF swept;
         container.findPotentialCollisions(mover, elapsed, collect, &found, swept);
         const ObjectSet gotCandidates = asSet(found, duplicates);
         EXPECT_FALSE(duplicates);
         RectF sweptExpected = mover->getCollisionClip();
         const Point2F step = velocity * elapsed;
         // Only a negative step moves the corner, while the extent grows by the step's size either
         // way: x from 50 to 70 with a step of -100 gets a start of -50 and a width of 120, so it
         // still ends at 70.
         sweptExpected.point.x += std::min(step.x, 0.0f);
         sweptExpected.point.y += std::min(step.y, 0.0f);
         sweptExpected.extent.x += std::fabs(step.x);
         sweptExpected.extent.y += std::fabs(step.y);
         // Compared as text of six significant digits, which leaves room for rounding in the last
         // bits of the two sums.
         EXPECT_EQ(describe(swept), describe(sweptExpected));
         // Unlike the other two queries, the broad phase looks at neither visibility nor picking,
         // so passes cannot be used here.
         ObjectSet expectedCandidates;
         for (z2dSceneObject* object : scene.objects)
            if (object != mover && !object->getAlwaysInScope() && object->isEnabled() &&
                !object->getSafeDeletePending() && (object->getLayerMask() & layers) &&
                (object->getGraphGroupMask() & groups) && overlapsWithExtent(sweptExpected, object->getCollisionClip()))
               expectedCandidates.insert(object);
         EXPECT_EQ(gotCandidates, expectedCandidates) << "swept " << describe(sweptExpected);
         mover->setCollisionActive(false, false);
      }
   }
}

TEST(Z2DContainerEquivalence, QueriesMatchAScanOfEveryObjectThroughMoves)
{
   for (unsigned seed : {11u, 12u, 13u})
   {
      RandomScene scene(seed);
      scene.populate(300, false);
      checkQueries(scene, 150);
      // Moves: most re-bin, some stay inside their bins.
      for (z2dSceneObject* object : scene.objects)
         if (scene.chance(0.5f))
            scene.place(object);
         else
         {
            // A shift of 0.001 rarely leaves a bin of 20, so this tests an update that finds the
            // same bins. At a distance near a million it is lost in rounding altogether.
            object->setPosition(object->getPhysics().getPosition() + Point2F(0.001f, 0.0f));
            object->updateSpatialConfig(false);
         }
      checkQueries(scene, 150);
      // One failing seed can report many mismatches, so the first one ends the test, with its seed
      // named.
      if (::testing::Test::HasFailure())
      {
         ADD_FAILURE() << "seed " << seed;
         return;
      }
   }
}

TEST(Z2DContainerEquivalence, QueriesMatchOnTheDefaultGrid)
{
   // 256 bins of 20 make a period of 5120, more than the 4000 over which most positions are
   // spread, so far fewer objects share a bin by wrapping than in the small grid.
   RandomScene scene(21u, 256);
   scene.populate(400, false);
   checkQueries(scene, 200);
}

namespace
{
   // Needs objects and queries defined ahead of it, and prints one line per query: its index, the
   // ids found, then the ids too close to call. A point 0.0005 from an edge is uncertain, since
   // rounding may decide such a contact either way. For a line, each id found carries the fraction
   // at which the line enters the shape: 25 into a length of 100 prints as 0.250000.
   const char* kShapelyChecks = R"(
import sys
try:
    import shapely
except ImportError:
    sys.path.append('/usr/lib/python3/dist-packages')
from shapely.geometry import Polygon, Point, LineString, box

eps = 1e-3
polys = {i: Polygon(p) for i, p in objects.items()}

def report(index, expected, uncertain):
    print('Q', index, 'E', ' '.join(expected), 'U', ' '.join(str(u) for u in uncertain))

for index, (kind, args) in enumerate(queries):
    expected, uncertain = [], []
    if kind == 'point':
        pt = Point(args)
        for i, poly in polys.items():
            if poly.exterior.distance(pt) < eps:
                uncertain.append(i)
            elif poly.contains(pt):
                expected.append(str(i))
    elif kind == 'rect':
        x1, y1, x2, y2 = args
        r = box(min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))
        for i, poly in polys.items():
            if poly.intersection(r).area < eps and poly.distance(r) < eps:
                uncertain.append(i)
            elif poly.intersects(r):
                expected.append(str(i))
    elif kind == 'radius':
        x, y, radius = args
        centre = Point(x, y)
        for i, poly in polys.items():
            d = poly.distance(centre)
            if abs(d - radius) < eps:
                uncertain.append(i)
            elif d < radius:
                expected.append(str(i))
    else:
        line = LineString([args[0:2], args[2:4]])
        for i, poly in polys.items():
            crossing = poly.intersection(line)
            if poly.distance(line) < eps and crossing.length < eps:
                uncertain.append(i)
            elif poly.intersects(line):
                entry = min(line.project(Point(c)) for g in getattr(crossing, 'geoms', [crossing]) for c in g.coords)
                expected.append('%d:%.6f' % (i, entry / line.length if line.length > 0 else 0.0))
    report(index, expected, uncertain)
)";
}

TEST(Z2DContainerEquivalence, PicksMatchShapely)
{
   RandomScene scene(31u);
   // Plain objects keep their default flags, so the script needs to know their shapes alone.
   scene.populate(250, true);
   z2dSceneGraph* graph = scene.graph;

   std::ostringstream program;
   // Nine significant digits carry an F32 through text without loss, so both sides work on the
   // same numbers.
   program.precision(9);
   program << "objects = {\n";
   std::map<S32, z2dSceneObject*> byId;
   for (z2dSceneObject* object : scene.objects)
   {
      const z2dPhysics& physics = object->getPhysics();
      program << "  " << object->getId() << ": [";
      for (const Point2F& vertex : physics.getCollisionPoly())
      {
         const Point2F world = localToWorldPoint(physics.getRotationMatrix(), vertex, physics.getPosition());
         program << "(" << world.x << ", " << world.y << "), ";
      }
      program << "],\n";
      byId[S32(object->getId())] = object;
   }
   program << "}\nqueries = [\n";

   // Answer i belongs to query i of the program, so each pick must be stored in the same pass that
   // writes its text.
   std::vector<std::vector<z2dSceneObject*>> answers;
   auto near = [&]() { return Point2F(scene.uniform(-2000.0f, 2000.0f), scene.uniform(-2000.0f, 2000.0f)); };
   for (U32 i = 0; i < 120; ++i)
   {
      const Point2F a = near();
      const Point2F b = a + Point2F(scene.uniform(-400.0f, 400.0f), scene.uniform(-400.0f, 400.0f));
      const F32 radius = scene.uniform(0.5f, 300.0f);
      switch (i % 4)
      {
      case 0:
         graph->pickPointObjects(a, ~0u, ~0u, false);
         program << "  ('point', (" << a.x << ", " << a.y << ")),\n";
         break;
      case 1:
         // b may lie to the left of a or above it, so the pick gets its corners in any order; the
         // script sorts them for itself.
         graph->pickRectObjects(a, b, ~0u, ~0u, false);
         program << "  ('rect', (" << a.x << ", " << a.y << ", " << b.x << ", " << b.y << ")),\n";
         break;
      case 2:
         graph->pickRadiusObjects(a, radius, ~0u, ~0u, false);
         program << "  ('radius', (" << a.x << ", " << a.y << ", " << radius << ")),\n";
         break;
      default:
         graph->pickLineObjects(a, b, ~0u, ~0u, false);
         program << "  ('line', (" << a.x << ", " << a.y << ", " << b.x << ", " << b.y << ")),\n";
         break;
      }
      // This is a reference to the graph's own list, so its contents are copied before the next
      // pick.
      const Vector<z2dSceneObject*>& picked = graph->getPickList();
      answers.emplace_back(picked.begin(), picked.end());
   }
   program << "]\n" << kShapelyChecks;

   int status = -1;
   const std::string output = runPython(".", program.str(), {}, &status);
   ASSERT_EQ(status, 0) << output;
   std::istringstream lines(output);
   U32 checked = 0, nonEmpty = 0;
   for (std::string line; std::getline(lines, line);)
   {
      std::istringstream words(line);
      std::string word;
      U32 index = 0;
      words >> word >> index >> word;
      ASSERT_LT(index, answers.size());
      std::map<z2dSceneObject*, double> expected;
      std::set<z2dSceneObject*> uncertain;
      bool readingUncertain = false;
      while (words >> word)
      {
         if (word == "U")
         {
            readingUncertain = true;
            continue;
         }
         const size_t colon = word.find(':');
         // A line's id looks like 412:0.250000; without a colon the whole word is the id. An id
         // that belongs to no object makes at throw.
         z2dSceneObject* object = byId.at(std::stoi(word.substr(0, colon)));
         if (readingUncertain)
            uncertain.insert(object);
         else
            expected[object] = colon == std::string::npos ? 0.0 : std::stod(word.substr(colon + 1));
      }
      // Uncertain objects are dropped here and are not among the expected, so they count neither
      // for nor against. The order of the picks is kept, because for every fourth query, the
      // lines, neighbours must enter in order, within 1e-4.
      std::vector<z2dSceneObject*> got;
      for (z2dSceneObject* object : answers[index])
         if (!uncertain.count(object))
            got.push_back(object);
      std::set<z2dSceneObject*> gotSet(got.begin(), got.end());
      std::set<z2dSceneObject*> expectedSet;
      for (const auto& [object, entry] : expected)
         expectedSet.insert(object);
      EXPECT_EQ(gotSet, expectedSet) << "query " << index << ": " << line;
      // Line picks: nearest entry first.
      if (index % 4 == 3)
         for (size_t k = 1; k < got.size(); ++k)
            if (expected.count(got[k - 1]) && expected.count(got[k]))
               EXPECT_LE(expected[got[k - 1]], expected[got[k]] + 1e-4) << "line order of query " << index;
      ++checked;
      nonEmpty += expectedSet.empty() ? 0 : 1;
   }
   // Without this, output with lines missing would pass, as the loop checks only the lines it
   // reads.
   EXPECT_EQ(checked, answers.size());
   EXPECT_GT(nonEmpty, 30u);  // the scene is dense enough that most picks find something
}
