// The scene object's spatial state: the argument forms of its script methods with their refusals,
// and its corners and clips for both flips and several rotations against Python's trigonometry.

#include "scene/sceneGraph.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
   /// A registered graph and a registered object in it, made by script.
   struct Scene
   {
      // Tests end by deleting the graph through this pointer and not through the script global,
      // which the next newScene call rebinds to another graph.
      z2dSceneGraph* graph;
      z2dSceneObject* object;
   };

   // Each test passes its own object name, because the name is also how the later script snippets
   // reach the object. Both pointers come from dynamic_cast, so an object of another class comes
   // back as null; callers assert on the object before they use it.
   Scene newScene(const std::string& objectName)
   {
      startSimForTests();
      // The object is created loose and then added to the graph in a second step, since an object
      // outside a scene has no spatial state to test.
      runScript("$Z2DTestGraph = new z2dSceneGraph();"
                "new z2dSceneObject(" + objectName + ") { };" + objectName + ".addToScene($Z2DTestGraph);");
      return {dynamic_cast<z2dSceneGraph*>(scriptObject("$Z2DTestGraph")),
              dynamic_cast<z2dSceneObject*>(scriptObject(objectName))};
   }
}

// The rows run in order on one object and build on each other. A refused call is therefore proved
// harmless by reading back the value an earlier row stored: setPosition(5) must still read the "3
// 4" set two rows above it.
TEST(Z2DSceneObject, SpatialMethodsTakeTheirArgumentFormsAndRefuseOthers)
{
   Scene scene = newScene("FormObject");
   ASSERT_NE(scene.object, nullptr);
   struct Case
   {
      // The call and the getter are pasted after "FormObject.", so both must be written as bare
      // method calls without the closing semicolon.
      const char* call;      // run on FormObject
      const char* message;   // the one warning expected, "" for none
      const char* read;      // a getter read afterwards
      const char* expected;
   };
   // Some expected values need working out. setArea("6 6", "2 4") gives its corners in reverse and
   // still spans 2..6 by 4..6, so the centre is 4 5. setArea(0, 0, 10, 20) puts the centre at 5
   // 10, which is why getPositionY reads 10 after setPositionX(9) has changed x alone. A mount
   // rotation of -370 loses one full turn and keeps its sign, giving -10.
   const Case cases[] = {
      {"setPosition(\"1 2\")", "", "getPosition()", "1.000000 2.000000"},
      {"setPosition(3, 4)", "", "getPosition()", "3.000000 4.000000"},
      {"setPosition(\"5 6\", 7)", "z2dSceneObject::setPosition() - Invalid number of parameters!", "getPosition()", "3.000000 4.000000"},
      {"setPosition(5)", "z2dSceneObject::setPosition() - Invalid number of parameters!", "getPosition()", "3.000000 4.000000"},
      {"setPosition(\"\")", "z2dSceneObject::setPosition() - Invalid number of parameters!", "getPosition()", "3.000000 4.000000"},
      {"setSize(5)", "", "getSize()", "5.000000 5.000000"},
      {"setSize(5, 6)", "", "getSize()", "5.000000 6.000000"},
      {"setSize(\"7 8\")", "", "getSize()", "7.000000 8.000000"},
      {"setSize(\"7 8\", 9)", "z2dSceneObject::setSize() - Invalid number of parameters!", "getSize()", "7.000000 8.000000"},
      {"setSize(\"1 2 3\")", "z2dSceneObject::setSize() - Invalid number of parameters!", "getSize()", "7.000000 8.000000"},
      {"setSortPoint(\"0.5 -0.5\")", "", "getSortPoint()", "0.500000 -0.500000"},
      {"setSortPoint(1)", "z2dSceneObject::setSortPoint() - Invalid number of parameters!", "getSortPoint()", "0.500000 -0.500000"},
      {"setArea(\"0 0 4 2\")", "", "getSize()", "4.000000 2.000000"},
      {"setArea(\"6 6\", \"2 4\")", "", "getPosition()", "4.000000 5.000000"},
      {"setArea(0, 0, 10, 20)", "", "getSize()", "10.000000 20.000000"},
      {"setArea(\"0 0\", 1, 2)", "z2dSceneObject::setArea() - Invalid number of parameters!", "getSize()", "10.000000 20.000000"},
      {"setArea(\"0 0 1\")", "z2dSceneObject::setArea() - Invalid number of parameters!", "getSize()", "10.000000 20.000000"},
      {"setLayer(31)", "", "getLayer()", "31"},
      {"setLayer(32)", "z2dSceneObject::setLayer() - Invalid Layer '32' (0-31).", "getLayer()", "31"},
      {"setLayer(-1)", "z2dSceneObject::setLayer() - Invalid Layer '-1' (0-31).", "getLayer()", "31"},
      {"setGraphGroup(4)", "", "getGraphGroup()", "4"},
      {"setGraphGroup(40)", "z2dSceneObject::setGroup() - Invalid Group '40' (0-31).", "getGraphGroup()", "4"},
      {"setMountRotation(-370)", "", "getMountRotation()", "-10"},
      {"setAutoMountRotation(15)", "", "getAutoMountRotation()", "15"},
      {"setFlip(1, 0)", "", "getFlip()", "1 0"},
      {"setPositionX(9)", "", "getPositionY()", "10"},
      {"getLocalPoint(1)", "z2dSceneObject::getLocalPoint() - Invalid number of parameters!", "getPositionX()", "9"},
      {"getWorldPoint(\"1 1\", 2)", "z2dSceneObject::getWorldPoint() - Invalid number of parameters!", "getPositionX()", "9"},
      {"getIsPointInObject(\"1\")", "z2dSceneObject::getIsPointInObject() - Invalid number of parameters!", "getPositionX()", "9"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      // A fresh capture for each row keeps the warnings of one call apart from those of the row
      // before.
      ConsoleCapture capture;
      runScript(std::string("FormObject.") + c.call + ";");
      // An empty message means silence is expected. Otherwise the whole list is compared, so a
      // second warning fails the row as surely as a wrong text.
      if (c.message[0])
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
      else
         EXPECT_TRUE(capture.texts().empty());
      EXPECT_EQ(runScript(std::string("return FormObject.") + c.read + ";"), c.expected);
   }
   // Layer 31 is the top bit of the 32-bit mask, hence the unsigned 1; shifting a signed 1 that
   // far would leave the positive range. The refused 32 and -1 came after it in the table.
   EXPECT_EQ(scene.object->getLayerMask(), 1u << 31) << "a refused layer keeps the mask";
   EXPECT_EQ(scene.object->getGraphGroupMask(), 1u << 4);
   scene.graph->deleteObject();
}

// Python prints one row for each of the 3 rotations and 4 flip pairs. A row holds 15 numbers: the
// rotation, the two flips, four world corners as x y pairs, then the bounds as left, top, right
// and bottom. The loop consumes them in exactly that order, from one string stream.
TEST(Z2DSceneObject, CornersAndClipsMatchPythonForFlipsAndRotations)
{
   Scene scene = newScene("CornerObject");
   ASSERT_NE(scene.object, nullptr);
   // Corners in the order the engine keeps them: unflipped (-hx,-hy) (hx,-hy) (hx,hy) (-hx,hy);
   // a flip in x swaps 0/1 and 2/3, then one in y swaps 0/3 and 1/2; the world corners rotate by
   // the angle (clockwise on screen, y down) and move to the position.
   const char* program = R"(
import math, sys
w, h, px, py = 6.0, 4.0, 10.0, -3.0
for rot in (0.0, 30.0, 90.0):
    for fx in (0, 1):
        for fy in (0, 1):
            hx, hy = w / 2, h / 2
            c = [(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)]
            if fx: c[0], c[1], c[2], c[3] = c[1], c[0], c[3], c[2]
            if fy: c[0], c[3], c[1], c[2] = c[3], c[0], c[2], c[1]
            a = math.radians(rot)
            world = [(x * math.cos(a) - y * math.sin(a) + px, x * math.sin(a) + y * math.cos(a) + py) for x, y in c]
            xs = [p[0] for p in world]; ys = [p[1] for p in world]
            print(rot, fx, fy, ' '.join('%.6f %.6f' % p for p in world), '%.6f %.6f %.6f %.6f' % (min(xs), min(ys), max(xs), max(ys)))
)";
   std::istringstream rows(runPython(".", program));
   std::string line;
   int count = 0;
   while (std::getline(rows, line))
   {
      std::istringstream row(line);
      F32 rotation = 0.0f;
      int flipX = 0, flipY = 0;
      row >> rotation >> flipX >> flipY;
      SCOPED_TRACE(line);
      scene.object->setFlip(flipX != 0, flipY != 0);
      scene.object->setSize(Point2F(6.0f, 4.0f));
      scene.object->setPosition(Point2F(10.0f, -3.0f));
      scene.object->setRotation(rotation);
      // Builds the corners from the values just set, so the direct reads of getWorldCorners below
      // do not depend on a tick having run.
      scene.object->updateSpatialConfig(true);
      // For rotation 90 without flips, corner 0 starts at (-3, -2), turns to (2, -3) and moves by
      // (10, -3) to (12, -6). The order matters as well as the places: a flip leaves the same four
      // points but exchanges their indices.
      for (int i = 0; i < 4; ++i)
      {
         F32 x = 0.0f, y = 0.0f;
         row >> x >> y;
         EXPECT_NEAR(scene.object->getWorldCorners()[i].x, x, 1e-4f) << "corner " << i;
         EXPECT_NEAR(scene.object->getWorldCorners()[i].y, y, 1e-4f) << "corner " << i;
      }
      // The bounds follow the eight corner numbers in the row. At 90 degrees the 6 by 4 box stands
      // 4 wide and 6 high, so they are 8 -6 12 0.
      F32 left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
      row >> left >> top >> right >> bottom;
      // Only used in the failure messages, to show the expected bounds in the same form as the
      // script's answer.
      char expected[128];
      std::snprintf(expected, sizeof(expected), "%f %f %f %f", left, top, right, bottom);
      const std::string area = runScript("return CornerObject.getArea();");
      // Starting at zero gives the comparisons defined values even if the script answers fewer
      // than four numbers.
      F32 got[4] = {};
      std::sscanf(area.c_str(), "%f %f %f %f", &got[0], &got[1], &got[2], &got[3]);
      EXPECT_NEAR(got[0], left, 1e-4f) << area << " vs " << expected;
      EXPECT_NEAR(got[1], top, 1e-4f) << area << " vs " << expected;
      EXPECT_NEAR(got[2], right, 1e-4f) << area << " vs " << expected;
      EXPECT_NEAR(got[3], bottom, 1e-4f) << area << " vs " << expected;
      ++count;
   }
   // Without this count, a Python run that printed nothing would skip the loop and let the test
   // pass with no corner compared.
   EXPECT_EQ(count, 12);
   scene.graph->deleteObject();
}

// One object is taken through a chain of changes, and every step relies on the size, position,
// flip and rotation the steps before it left behind.
TEST(Z2DSceneObject, SpatialStateIsBuiltOnlyInASceneAndRepeatedFlipsChangeNothing)
{
   startSimForTests();
   runScript("new z2dSceneObject(LooseObject) { };");
   z2dSceneObject* loose = dynamic_cast<z2dSceneObject*>(scriptObject("LooseObject"));
   ASSERT_NE(loose, nullptr);
   // The object was never added to a scene, so its area is all zeros although its position and
   // size have defaults.
   EXPECT_EQ(runScript("return LooseObject.getArea();"), "0.000000 0.000000 0.000000 0.000000");

   Scene scene = newScene("FlipObject");
   z2dSceneObject* object = scene.object;
   ASSERT_NE(object, nullptr);
   // Unflipped, corner 0 is (-5, -5) and corner 2 is (5, 5). The flip in x exchanges 0 with 1 and
   // 2 with 3, which gives the two values checked below.
   object->setFlip(true, false);
   object->updateSpatialConfig(true);
   EXPECT_EQ(object->getLocalCorners()[0], Point2F(5.0f, -5.0f));
   EXPECT_EQ(object->getLocalCorners()[2], Point2F(-5.0f, 5.0f));
   // The update must have cleared the dirty flag here, or the check after the repeated setFlip
   // would prove nothing.
   EXPECT_FALSE(object->getPhysics().getSpatialDirty());
   object->setFlip(true, false);
   EXPECT_FALSE(object->getPhysics().getSpatialDirty()) << "the same flips are no change";

   // setSizeX waits for the next tick, setWidth shows at once.
   runScript("FlipObject.setSizeX(20);");
   // The area still shows the old width of 10; the tick below turns the new 20 into -10..10.
   EXPECT_EQ(runScript("return FlipObject.getArea();"), "-5.000000 -5.000000 5.000000 5.000000");
   scene.graph->processTick();
   EXPECT_EQ(runScript("return FlipObject.getArea();"), "-10.000000 -5.000000 10.000000 5.000000");
   runScript("FlipObject.setWidth(4);");
   EXPECT_EQ(runScript("return FlipObject.getArea();"), "-2.000000 -5.000000 2.000000 5.000000");

   // Disabled objects keep no spatial state; enabling rebuilds it.
   runScript("FlipObject.setEnabled(false); FlipObject.setPosition(100, 0);");
   // The minimum is still that of the 4 by 10 box around the origin. Once enabled, the box is
   // built around x = 100 and its left edge is 100 - 2 = 98.
   EXPECT_EQ(runScript("return FlipObject.getAreaMin();"), "-2.000000 -5.000000");
   runScript("FlipObject.Enabled = true;");
   EXPECT_EQ(runScript("return FlipObject.getAreaMin();"), "98.000000 -5.000000");

   // Local points are measured in half sizes from the centre. With a half width of 2, world x 102
   // gives (102 - 100) / 2 = 1. The flip in x is still set and does not change the sign.
   EXPECT_EQ(runScript("return FlipObject.getLocalPoint(100, 0);"), "0.000000 0.000000");
   EXPECT_EQ(runScript("return FlipObject.getLocalPoint(\"102 0\");"), "1.000000 0.000000");
   runScript("FlipObject.setRotation(90);");
   // Going to world space and back must return the same point, which also checks that the two
   // conversions undo the rotation in matching directions.
   EXPECT_EQ(runScript("return FlipObject.getLocalPoint(FlipObject.getWorldPoint(\"0.5 -0.25\"));"), "0.500000 -0.250000");
   // The loose object belongs to no graph, so it is deleted on its own.
   loose->deleteObject();
   scene.graph->deleteObject();
}

// Mirroring one axis reverses the winding of a polygon, so the points must then be listed
// backwards to stay counter-clockwise. Mirroring both axes reverses it twice and the original
// order stands.
TEST(Z2DSceneObject, FlipsMirrorTheCollisionPolygonAndKeepItCounterClockwise)
{
   Scene scene = newScene("MirrorObject");
   z2dSceneObject* object = scene.object;
   ASSERT_NE(object, nullptr);
   // A lopsided triangle, counter-clockwise, on the default 10 x 10 object (half size 5).
   const Point2F basis[] = {{-1.0f, -1.0f}, {1.0f, -0.5f}, {0.0f, 1.0f}};
   // The points are given in the unit square -1..1 and scaled by the half size, so (1, -0.5)
   // becomes (5, -2.5).
   object->getPhysics().setCollisionPolyCustom(3, basis);
   struct Case
   {
      bool flipX, flipY;
      Point2F expected[3];
   };
   // In the flip in x, the points (-5, -5), (5, -2.5), (0, 5) become (5, -5), (-5, -2.5), (0, 5),
   // and are then listed from last to first. All coordinates are exact in binary, so they can be
   // compared with plain equality.
   const Case cases[] = {
      {false, false, {{-5.0f, -5.0f}, {5.0f, -2.5f}, {0.0f, 5.0f}}},
      {true, false, {{0.0f, 5.0f}, {-5.0f, -2.5f}, {5.0f, -5.0f}}}, // one mirror: walked backwards
      {false, true, {{0.0f, -5.0f}, {5.0f, 2.5f}, {-5.0f, 5.0f}}},
      {true, true, {{5.0f, 5.0f}, {-5.0f, 2.5f}, {0.0f, -5.0f}}},
   };
   for (const Case& entry : cases)
   {
      SCOPED_TRACE(std::to_string(entry.flipX) + " " + std::to_string(entry.flipY));
      object->setFlip(entry.flipX, entry.flipY);
      const Vector<Point2F>& poly = object->getPhysics().getCollisionPoly();
      // An assertion and not an expectation, because the loop below indexes three points.
      ASSERT_EQ(poly.size(), 3u);
      // The shoelace sum over the edges is twice the signed area, and positive means
      // counter-clockwise with y taken as pointing up. The unflipped triangle gives 37.5 + 25 + 25
      // = 87.5.
      F64 twiceArea = 0.0;
      for (U32 i = 0; i < 3; ++i)
      {
         EXPECT_EQ(poly[i], entry.expected[i]) << i;
         const Point2F& next = poly[(i + 1) % 3];
         twiceArea += F64(poly[i].x) * next.y - F64(next.x) * poly[i].y;
      }
      EXPECT_GT(twiceArea, 0.0) << "counter-clockwise";
   }
   scene.graph->deleteObject();
}
