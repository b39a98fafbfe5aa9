// The path's curves and its object-keeping. Segment lengths are checked against SciPy's
// integral of each curve's speed, built by a separate script from the curve definitions; the
// Bezier tangent must be continuous through every node, the closing one of odd and even counts
// included, and objects moving backwards must travel the curve forwards ones do. The rest: the
// refusals with their messages, and callbacks that delete riders or the path itself.

#include "scene/paths/path.h"
#include "scene/sceneGraph.h"
#include "support/consoleTestSupport.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   std::string testFile(const char* name) { return std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/paths/" + name; }

   std::string readFile(const std::string& path)
   {
      FILE* file = std::fopen(path.c_str(), "rb");
      std::string text;
      if (!file)
         return text;
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
         text.append(buffer, got);
      std::fclose(file);
      return text;
   }

   z2dPath* newPath(const std::string& name, const std::vector<std::vector<float>>& nodes)
   {
      startSimForTests();
      runScript("if (isObject(" + name + ")) " + name + ".delete(); if (!isObject(PathScene)) new z2dSceneGraph(PathScene);"
                "new z2dPath(" + name + "); " + name + ".addToScene(PathScene);");
      z2dPath* path = dynamic_cast<z2dPath*>(scriptObject(name));
      for (const std::vector<float>& node : nodes)
         path->addNode(Point2F(node[0], node[1]), node[2], node[3], -1);
      return path;
   }

   F32 cross(const Point2F& a, const Point2F& b) { return a.x * b.y - a.y * b.x; }
   F32 dot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }
   Point2F minus(const Point2F& a, const Point2F& b) { return Point2F(a.x - b.x, a.y - b.y); }
}

TEST(Z2DPath, SegmentLengthsMatchTheIntegralOfEachCurvesSpeed)
{
   // Odd and even counts (the closing segment differs), turned nodes, a zero weight, and two
   // nodes on one spot.
   const std::vector<std::vector<std::vector<float>>> paths = {
      {{0, 0, 0, 10}, {100, 0, 30, 20}, {100, 80, -45, 5}},
      {{0, 0, 0, 10}, {60, -20, 90, 25}, {90, 40, 10, 0}, {20, 70, 200, 15}},
      {{-5, -5, 0, 3}, {40, 10, 15, 8}, {40, 10, 15, 8}, {0, 50, 0, 12}, {-30, 20, 300, 6}},
   };
   // One run of the script for every path: starting SciPy is the slow part.
   std::string input;
   for (const std::vector<std::vector<float>>& nodes : paths)
   {
      for (const std::vector<float>& node : nodes)
         input += std::to_string(node[0]) + " " + std::to_string(node[1]) + " " + std::to_string(node[2]) + " " +
                  std::to_string(node[3]) + "\n";
      input += "--\n";
   }
   input.resize(input.size() - 3);
   int status = -1;
   std::istringstream expected(runPython(".", readFile(testFile("pathSegmentLengths.py")), {input}, &status));
   ASSERT_EQ(status, 0);
   for (size_t p = 0; p < paths.size(); ++p)
   {
      SCOPED_TRACE(p);
      z2dPath* path = newPath("LengthPath", paths[p]);
      for (S32 i = 0; i < path->getNodeCount(); ++i)
      {
         double bezier = -1, bezierEnd = 0, catmull = -1, catmullEnd = 0;
         expected >> bezier >> bezierEnd >> catmull >> catmullEnd;
         // Within one 0.001 sampling step: the samples run on to t = 1.001 (an arc of 0.001 times
         // the end speed past the node), and the polyline cuts the corners by far less.
         EXPECT_NEAR(path->getNode(i).bezierLength, bezier, 0.0011 * bezierEnd + 1e-4 * bezier + 1e-3) << "segment " << i;
         EXPECT_NEAR(path->getNode(i).catmullLength, catmull, 0.0011 * catmullEnd + 1e-4 * catmull + 1e-3) << "segment " << i;
      }
   }
}

TEST(Z2DPath, BezierTangentIsContinuousThroughEveryNodeBothWays)
{
   for (int count = 2; count <= 7; ++count)
   {
      SCOPED_TRACE(count);
      std::vector<std::vector<float>> nodes;
      for (int i = 0; i < count; ++i)
      {
         const float a = float(i) * 6.2831853f / float(count);
         nodes.push_back({100.0f * std::cos(a), 80.0f * std::sin(a), float(i * 37 % 360), float(5 + i * 3)});
      }
      z2dPath* path = newPath("TangentPath", nodes);
      for (int i = 0; i < count; ++i)
      {
         const z2dBezierSegment in = path->bezierSegment((i + count - 1) % count, i, 1);
         const z2dBezierSegment out = path->bezierSegment(i, (i + 1) % count, 1);
         const Point2F arriving = minus(in.end, in.control2);
         const Point2F leaving = minus(out.control1, out.start);
         EXPECT_NEAR(cross(arriving, leaving), 0.0f, 1e-2f * std::sqrt(dot(arriving, arriving) * dot(leaving, leaving)))
            << "node " << i;
         EXPECT_GT(dot(arriving, leaving), 0.0f) << "node " << i;

         // Backwards along the same segment: the same points in reverse.
         const z2dBezierSegment back = path->bezierSegment((i + 1) % count, i, -1);
         for (float t : {0.0f, 0.25f, 0.5f, 0.9f})
         {
            const Point2F a = out.pointAt(t), b = back.pointAt(1.0f - t);
            EXPECT_NEAR(a.x, b.x, 1e-3f);
            EXPECT_NEAR(a.y, b.y, 1e-3f);
         }
      }
   }
}

TEST(Z2DPath, ZeroWeightsMakeAClosedPolygon)
{
   z2dPath* path = newPath("PolygonPath", {{0, 0, 0, 0}, {30, 0, 45, 0}, {0, 40, 90, 0}});
   for (S32 i = 0; i < 3; ++i)
   {
      const z2dBezierSegment segment = path->bezierSegment(i, (i + 1) % 3, 1);
      const Point2F along = minus(segment.end, segment.start);
      const Point2F middle = segment.pointAt(0.37f);
      EXPECT_NEAR(cross(along, minus(middle, segment.start)), 0.0f, 1e-2f) << "segment " << i;
      EXPECT_NEAR(path->getNode(i).bezierLength, std::sqrt(dot(along, along)), 1e-2f);
   }
}

TEST(Z2DPath, SegmentsOfNoLengthCountAsPassed)
{
   EXPECT_EQ(z2dSegmentFraction(0.5f, 0.0f), 1.0f);
   EXPECT_EQ(z2dSegmentFraction(0.5f, 0.00005f), 1.0f);
   EXPECT_EQ(z2dSegmentFraction(0.0f, 0.0f), 1.0f);
   EXPECT_FLOAT_EQ(z2dSegmentFraction(2.0f, 8.0f), 0.25f);
   EXPECT_EQ(z2dSegmentFraction(9.0f, 8.0f), 1.0f);

   // A rider on a curve whose nodes share one spot still moves on, with finite numbers.
   z2dPath* path = newPath("SpotPath", {{5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, 0}});
   runScript("SpotPath.setPathType(CATMULL); new z2dSceneObject(SpotRider); SpotRider.addToScene(PathScene);"
             "SpotPath.attachObject(SpotRider, 10, 1, 0, 2);");
   z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("PathScene"));
   for (int i = 0; i < 5; ++i)
      graph->processTick();
   const std::string position = runScript("return SpotRider.getPosition();");
   EXPECT_EQ(position, "5.000000 5.000000");
   EXPECT_EQ(path->getAttachedCount(), 1u);
   runScript("SpotRider.delete();");
}

TEST(Z2DPath, RefusalsPrintTheirMessages)
{
   struct Case
   {
      const char* call;
      const char* message;
   };
   const std::vector<Case> cases = {
      {"RefusePath.attachObject(RefusePath, 10);", "z2dPath::attachObject - Can't attach to self!"},
      {"RefusePath.attachObject(NoSuchThing, 10);", "Invalid z2dSceneObject passed to Path::attachObject."},
      {"RefusePath.detachObject(NoSuchThing);", "Invalid object passed to z2dPath::detachObject."},
      {"RefusePath.clear(); RefusePath.attachObject(RefuseRider, 10);", "z2dPath::attachObject - The path has no nodes to attach to!"},
      {"RefusePath.removeNode(0); RefusePath.removeNode(0);", "z2dPath has no nodes. Detaching all objects."},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      newPath("RefusePath", {{0, 0, 0, 10}, {10, 0, 0, 10}});
      runScript("if (isObject(RefuseRider)) RefuseRider.delete(); new z2dSceneObject(RefuseRider); RefuseRider.addToScene(PathScene);");
      ConsoleCapture capture;
      runScript(c.call);
      EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(runScript("return RefusePath.getAttachedObjectCount() SPC RefuseRider.getAttachedToPath();"), "0 0");
   }
}

TEST(Z2DPath, CallbacksMayDeleteRidersAndThePath)
{
   // Three riders reach node 0 in the first tick; the first callback deletes another rider, the
   // second deletes the path while it is still walking its list.
   newPath("Unused", {});
   runScript("new z2dPath(DeletingPath) { class = DeletingPathLog; }; DeletingPath.addToScene(PathScene);"
             "DeletingPath.addNode(\"0 0\"); DeletingPath.addNode(\"50 0\");"
             "for (%i = 0; %i < 3; %i++) { %r[%i] = new z2dSceneObject(); %r[%i].addToScene(PathScene);"
             "DeletingPath.attachObject(%r[%i], 10, 1, 0, 0, WRAP, 0, true); }"
             "$Riders = %r[0] SPC %r[1] SPC %r[2]; $Calls = 0;"
             "function DeletingPathLog::onReachNode(%this, %o, %n, %f) { $Calls++;"
             "  if ($Calls == 1) getWord($Riders, 2).delete(); else %this.delete(); }");
   z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("PathScene"));
   graph->processTick();
   graph->processTick();
   EXPECT_EQ(runScript("return $Calls SPC isObject(DeletingPath);"), "2 0");
   EXPECT_EQ(runScript("return getWord($Riders, 0).getAttachedToPath() SPC getWord($Riders, 1).getAttachedToPath();"), "0 0");
   runScript("getWord($Riders, 0).delete(); getWord($Riders, 1).delete();");
}
