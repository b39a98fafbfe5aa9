// The scene window's camera without a display: the view derivation and the interpolation against
// an independent Python model (cameraModel.py), moves on the tick with their history and undo, the
// shake's end, the mount's refusals and spring, and the script forms of the camera methods.

#include "scene/window/sceneWindow.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace
{
   // Runs the Python model once with all the cases as arguments and returns its printed numbers in
   // order. Nothing marks where one case's answer ends, so callers must know how many numbers a
   // case yields and check the total before indexing.
   std::vector<double> modelNumbers(const std::vector<std::string>& cases)
   {
      std::istringstream out(runPython(ZEMORA_TEST_SOURCE_DIR "/scene/window", "exec(open('cameraModel.py').read())", cases));
      std::vector<double> numbers;
      // Extraction stops at the end or at the first token that is no number, so a model error
      // shows up as a short list.
      for (double v; out >> v;)
         numbers.push_back(v);
      return numbers;
   }

   // Gives each test its own window, CamWindow, with an extent of 320 x 240. Tests may also create
   // CamObject, which is removed here, but a CamGraph is not: a test that makes one has to delete
   // it itself.
   class SceneWindowCamera : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         runScript("new z2dSceneWindow(CamWindow) { extent = \"320 240\"; };");
         window = dynamic_cast<z2dSceneWindow*>(scriptObject("CamWindow"));
         // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
         // unchecked.
         ASSERT_NE(window, nullptr);
      }
      // The isObject guards let this run after tests that made no CamObject and after a SetUp that
      // failed.
      void TearDown() override { runScript("if (isObject(CamWindow)) CamWindow.delete(); if (isObject(CamObject)) CamObject.delete();"); }

      z2dSceneWindow* window = nullptr;
   };
}

// Calls the static view calculation directly, so no window is needed. Each case becomes one "view"
// line for the model, which answers six numbers: the view's minimum x and y, its maximum x and y,
// and the world units per pixel in x and y.
TEST(SceneWindowCameraArithmetic, ViewsMatchTheModel)
{
   struct Case
   {
      const char* what;
      RectF area;
      F32 zoom;
      Point2I extent;
      bool limited;
      Point2F limitMin, limitMax;
   };
   // Zoom scales about the area's centre: the 100 x 75 area around (0, 0) at zoom 2 becomes 50 x
   // 37.5, from (-25, -18.75) to (25, 18.75). A limit then shifts the view: one from -50 to -30
   // against a minimum of -40 moves to -40 to -20. Where the limit is smaller than the view, the
   // centres are matched, here at (20, 22.5).
   const Case cases[] = {
      {"new window default", RectF(-50, -37.5f, 100, 75), 1, Point2I(320, 240), false, {}, {}},
      {"zoom two halves the view", RectF(-50, -37.5f, 100, 75), 2, Point2I(320, 240), false, {}, {}},
      {"zoom half doubles it", RectF(10, 20, 40, 30), 0.5f, Point2I(640, 480), false, {}, {}},
      {"zoom zero gives a unit view", RectF(0, 0, 10, 10), 0, Point2I(100, 100), false, {}, {}},
      {"negative zoom gives a unit view", RectF(0, 0, 10, 10), -2, Point2I(100, 100), false, {}, {}},
      {"zero extent counts one pixel", RectF(0, 0, 10, 10), 1, Point2I(0, 0), false, {}, {}},
      {"limit pushes the view right and down", RectF(-50, -50, 20, 20), 1, Point2I(200, 200), true, {-40, -40}, {40, 40}},
      {"limit pushes the view left and up", RectF(30, 30, 20, 20), 1, Point2I(200, 200), true, {-40, -40}, {40, 40}},
      {"limit smaller than the view centres it", RectF(0, 0, 100, 100), 1, Point2I(200, 200), true, {10, 20}, {30, 25}},
      {"zoomed view inside the limit stays", RectF(-20, -20, 40, 40), 4, Point2I(320, 200), true, {-40, -40}, {40, 40}},
   };
   std::vector<std::string> args;
   for (const Case& c : cases)
   {
      std::ostringstream line;
      // Nine significant digits carry a 32-bit float through text without loss; the stream's
      // default of six could hand the model a slightly different input.
      line.precision(9);
      line << "view " << c.area.point.x << ' ' << c.area.point.y << ' ' << c.area.extent.x << ' ' << c.area.extent.y << ' '
           << c.zoom << ' ' << c.extent.x << ' ' << c.extent.y;
      // The four limit numbers are left out when there is no limit, so the model gets seven
      // numbers or eleven.
      if (c.limited)
         line << ' ' << c.limitMin.x << ' ' << c.limitMin.y << ' ' << c.limitMax.x << ' ' << c.limitMax.y;
      args.push_back(line.str());
   }
   const std::vector<double> expected = modelNumbers(args);
   // Must be fatal: the loop below reads six numbers per case and would run past the end of a
   // short answer.
   ASSERT_EQ(expected.size(), std::size(cases) * 6);
   for (size_t k = 0; k < std::size(cases); ++k)
   {
      const Case& c = cases[k];
      SCOPED_TRACE(c.what);
      z2dSceneWindow::CameraView camera;
      camera.area = c.area;
      camera.zoom = c.zoom;
      z2dSceneWindow::ViewLimit limit;
      limit.active = c.limited;
      limit.min = c.limitMin;
      limit.max = c.limitMax;
      // The limit is filled in by hand, so its size has to be kept in step with its two corners
      // here.
      limit.size = c.limitMax - c.limitMin;
      z2dSceneWindow::calculateCameraView(camera, limit, c.extent);
      const double* e = &expected[k * 6];
      EXPECT_NEAR(camera.viewMin.x, e[0], 1e-4);
      EXPECT_NEAR(camera.viewMin.y, e[1], 1e-4);
      EXPECT_NEAR(camera.viewMax.x, e[2], 1e-4);
      EXPECT_NEAR(camera.viewMax.y, e[3], 1e-4);
      EXPECT_NEAR(camera.worldPerPixel.x, e[4], 1e-6);
      EXPECT_NEAR(camera.worldPerPixel.y, e[5], 1e-6);
      // The cases with a zero extent or a zero zoom are the ones where a plain division would give
      // infinity.
      EXPECT_TRUE(std::isfinite(camera.worldPerPixel.x) && std::isfinite(camera.worldPerPixel.y));
      // The view is held both as two corners and as a rectangle; the rectangle is compared with
      // the same model numbers so that the two cannot drift apart.
      EXPECT_NEAR(camera.viewArea.point.x, e[0], 1e-4);
      EXPECT_NEAR(camera.viewArea.extent.y, e[3] - e[1], 1e-4);
   }
}

TEST(SceneWindowCameraArithmetic, InterpolationMatchesTheModel)
{
   // The first and last fractions lie outside 0 to 1, so the handling of an overrun at either end
   // is compared as well.
   const F32 fractions[] = {-0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f};
   std::vector<std::string> args;
   // Mode 7 is neither of the two modes the other tests use, so the fallback for an unknown mode
   // is compared too. Three modes by seven fractions make 21 lines.
   for (S32 mode : {0, 1, 7})
      for (F32 t : fractions)
         args.push_back("interp " + std::to_string(mode) + " 10 110 " + std::to_string(t));
   const std::vector<double> expected = modelNumbers(args);
   ASSERT_EQ(expected.size(), args.size());
   // Expected values are matched by position alone, so these loops must nest and run in the same
   // order as those that built the arguments.
   size_t k = 0;
   for (S32 mode : {0, 1, 7})
      for (F32 t : fractions)
      {
         SCOPED_TRACE(args[k]);
         EXPECT_NEAR(z2dSceneWindow::interpolateCamera(mode, 10, 110, t), expected[k], 1e-4);
         ++k;
      }
   // SIGMOID starts a hair off the start; the move's completion, not the curve, lands it exactly.
   const F32 atStart = z2dSceneWindow::interpolateCamera(z2dSceneWindow::SIGMOID, 0, 1, 0);
   // Over the 100-unit range used above, an offset below 4e-7 comes to less than 4e-5, which is
   // why that comparison can pass with a tolerance of 1e-4.
   EXPECT_GT(atStart, 2e-7f);
   EXPECT_LT(atStart, 4e-7f);
   EXPECT_NEAR(z2dSceneWindow::interpolateCamera(z2dSceneWindow::SIGMOID, 10, 110, 1), 110.0f, 1e-4);
   // Names are matched without regard to case, and an unknown name falls back to SIGMOID instead
   // of being refused.
   EXPECT_EQ(z2dSceneWindow::interpolationModeFromName("linear"), z2dSceneWindow::LINEAR);
   EXPECT_EQ(z2dSceneWindow::interpolationModeFromName("Sigmoid"), z2dSceneWindow::SIGMOID);
   EXPECT_EQ(z2dSceneWindow::interpolationModeFromName("bogus"), z2dSceneWindow::SIGMOID);
}

TEST_F(SceneWindowCamera, ANewWindowFramesTheDefaultArea)
{
   // Script reports the area as two corners, while the RectF in C++ holds a corner and an extent:
   // (-50, -37.5) with 100 x 75 reads as -50 -37.5 50 37.5.
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraArea();"), "-50.000000 -37.500000 50.000000 37.500000");
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraZoom();"), "1");
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraPosition();"), "0.000000 0.000000");
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraSize();"), "100.000000 75.000000");
   EXPECT_EQ(runScript("return CamWindow.getIsCameraMoving();"), "0");
}

TEST_F(SceneWindowCamera, MovesFollowTheTickAgainstTheModel)
{
   // The model's arguments are mode, start, end, seconds and ticks. It follows the area's left
   // edge, not its centre: a 100-wide area centred on 0 starts at -50, and centred on 100 it
   // starts at 50.
   const std::vector<double> expected =
      modelNumbers({"move 0 -50 50 0.32 1", "move 0 -50 50 0.32 5", "move 0 -50 50 0.32 11", "move 0 -50 50 0.32 12",
                    "move 1 -50 50 0.32 6"});
   ASSERT_EQ(expected.size(), 5u);
   runScript("CamWindow.setCameraInterpolationMode(LINEAR); CamWindow.setTargetCameraPosition(100, 0);"
             "CamWindow.startCameraMove(0.32);");
   // At 0.032 seconds a tick, 0.32 seconds are ten ticks, so the last two checkpoints lie around
   // the end of the move. The tick count carries on from one checkpoint to the next.
   const S32 checkpoints[] = {1, 5, 11, 12};
   S32 ticks = 0;
   for (size_t i = 0; i < std::size(checkpoints); ++i)
   {
      while (ticks < checkpoints[i])
      {
         window->processTick();
         ++ticks;
      }
      EXPECT_NEAR(window->getCurrentCamera().area.point.x, expected[i], 1e-3) << "after " << ticks << " ticks";
   }
   EXPECT_FALSE(window->getIsCameraMoving());
   // Compared exactly, since a finished move must land on the target itself and not merely near
   // it.
   EXPECT_EQ(window->getCurrentCamera().area.point.x, 50.0f);

   // SIGMOID, and the per-frame smoothing between two ticks lies between them.
   runScript("CamWindow.setCurrentCameraPosition(0, 0); CamWindow.setCameraInterpolationMode(SIGMOID);"
             "CamWindow.setTargetCameraPosition(100, 0); CamWindow.startCameraMove(0.32);");
   // Six ticks match the last model line, the one for mode 1.
   for (int i = 0; i < 6; ++i)
      window->processTick();
   EXPECT_NEAR(window->getCurrentCamera().area.point.x, expected[4], 1e-3);
   // After a tick the area still shows the state before it, and the frame's interpolation brings
   // it towards the new one. The value has to be saved before the next tick overwrites the area.
   window->interpolateTick(0.5f);
   const F32 between = window->getCurrentCamera().area.point.x;
   window->processTick();
   EXPECT_GT(between, expected[4]);
   EXPECT_LT(between, window->getCurrentCamera().area.point.x);
   // Twenty more ticks go well past the ten the move lasts, so completion has replaced the curve's
   // near miss with exactly 50.
   for (int i = 0; i < 20; ++i)
      window->processTick();
   EXPECT_EQ(window->getCurrentCamera().area.point.x, 50.0f);
}

TEST_F(SceneWindowCamera, HistoryKeepsSixtyFourMovesAndUndoWalksBack)
{
   // A zero time jumps at once and still records where the move began.
   runScript("CamWindow.setTargetCameraPosition(10, 0); CamWindow.startCameraMove(0);");
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraPosition();"), "10.000000 0.000000");
   EXPECT_EQ(window->getCameraHistorySize(), 1u);
   // These 64 moves start at 10, 20 and so on up to 640. With the first one, from 0, that makes 65
   // starts for 64 places.
   for (int i = 2; i <= 65; ++i)
      runScript("CamWindow.setTargetCameraPosition(" + std::to_string(i * 10) + ", 0); CamWindow.startCameraMove(0);");
   EXPECT_EQ(window->getCameraHistorySize(), 64u);
   // Each undo goes back one move; the oldest (from 0) was dropped, so 64 undos end at 10.
   for (int i = 0; i < 70; ++i)
      runScript("CamWindow.undoCameraMove(0);");
   // The last six of the 70 undos meet an empty history and must leave the camera alone. Reaching
   // zero also shows that an undo does not record itself as a new move.
   EXPECT_EQ(window->getCameraHistorySize(), 0u);
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraPosition();"), "10.000000 0.000000");
   // Same target as current: nothing recorded; a negative time completes at once.
   runScript("CamWindow.startCameraMove(1);");
   // This relies on the undos having brought the target back along with the camera; a target left
   // at 650 would have started a move and recorded it.
   EXPECT_EQ(window->getCameraHistorySize(), 0u);
   runScript("CamWindow.setTargetCameraZoom(2); CamWindow.startCameraMove(-1);");
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraZoom();"), "2");
   EXPECT_FALSE(window->getIsCameraMoving());
}

TEST_F(SceneWindowCamera, ScriptFormsOfAreasAndPositions)
{
   struct Case
   {
      const char* call;
      const char* area;
   };
   // The rows build on one another, so their order matters. A position without a size keeps the
   // size of the row before: "5 5" after a 20 x 10 area gives -5 0 to 15 10, and (3, 3) after a 2
   // x 2 one gives 2 2 to 4 4. The first row passes its corners in reverse and gets them back
   // sorted.
   const Case cases[] = {
      {"setCurrentCameraArea(\"10 20 -10 -20\")", "-10.000000 -20.000000 10.000000 20.000000"},
      {"setCurrentCameraArea(\"0 0\", \"4 3\")", "0.000000 0.000000 4.000000 3.000000"},
      {"setCurrentCameraArea(1, 2, 3, 5)", "1.000000 2.000000 3.000000 5.000000"},
      {"setCurrentCameraPosition(\"0 0 20 10\")", "-10.000000 -5.000000 10.000000 5.000000"},
      {"setCurrentCameraPosition(\"5 5\")", "-5.000000 0.000000 15.000000 10.000000"},
      {"setCurrentCameraPosition(\"0 0\", \"2 2\")", "-1.000000 -1.000000 1.000000 1.000000"},
      {"setCurrentCameraPosition(3, 3)", "2.000000 2.000000 4.000000 4.000000"},
      {"setCurrentCameraPosition(0, 0, 8, 6)", "-4.000000 -3.000000 4.000000 3.000000"},
   };
   for (const Case& c : cases)
   {
      runScript(std::string("CamWindow.") + c.call + ";");
      EXPECT_EQ(runScript("return CamWindow.getCurrentCameraArea();"), c.area) << c.call;
   }
   // The target area counts its corners inclusively: one unit larger.
   runScript("CamWindow.setTargetCameraArea(0, 0, 10, 10); CamWindow.completeCameraMove(); CamWindow.startCameraMove(0);");
   // From 0 to 10 counted inclusively is 10 - 0 + 1 = 11 on both axes.
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraSize();"), "11.000000 11.000000");

   ConsoleCapture capture;
   runScript("CamWindow.setCurrentCameraArea(\"1 2 3\");"
             "CamWindow.setTargetCameraArea(1, 2, 3);"
             "CamWindow.setCurrentCameraPosition(\"1 2 3\");"
             "CamWindow.setViewLimitOn(\"1 2\");");
   const std::vector<std::string> texts = capture.texts();
   const std::vector<std::string> expected = {
      "z2dSceneWindow::setCurrentCameraArea() - Invalid number of parameters!",
      "z2dSceneWindow::setTargetCameraArea() - Invalid number of parameters!",
      "z2dSceneWindow::setCurrentCameraPosition() - Invalid number of parameters!",
      "z2dSceneWindow::setViewLimitOn() - Invalid number of parameters!",
   };
   // Comparing the whole list, not searching it, also fails on an extra message or a changed
   // order.
   EXPECT_EQ(texts, expected);
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraSize();"), "11.000000 11.000000");
}

TEST_F(SceneWindowCamera, ShakeDecaysAndAZeroTimeEndsAtTheNextTick)
{
   // The sign of the magnitude is dropped. Over 0.32 seconds, or ten ticks, a shake of 10 loses 1
   // a tick, hence 9 after the first.
   window->startCameraShake(-10, 0.32f);
   EXPECT_TRUE(window->getIsCameraShaking());
   window->processTick();
   EXPECT_NEAR(window->getShakeMagnitude(), 9.0f, 1e-4);
   // Starting again replaces the running shake. With no time left it still counts as shaking until
   // a tick has run.
   window->startCameraShake(5, 0);
   EXPECT_TRUE(window->getIsCameraShaking());
   window->processTick();
   EXPECT_FALSE(window->getIsCameraShaking());
   window->startCameraShake(5, 1);
   // Zero magnitude together with zero time is the immediate stop: it needs no tick, unlike the
   // zero time above.
   window->startCameraShake(0, 0);
   EXPECT_FALSE(window->getIsCameraShaking());
}

// Covers the mounted state from refusal to release: which calls are turned down, that a zoom still
// works, how the spring closes in on a moved object, and that deleting the object ends the mount.
TEST_F(SceneWindowCamera, AMountedCameraRefusesSettersAndFollowsBySpring)
{
   runScript("new z2dSceneGraph(CamGraph); CamWindow.setSceneGraph(CamGraph);"
             "new z2dSceneObject(CamObject) { scenegraph = CamGraph; }; CamObject.setPosition(\"20 10\");");
   ConsoleCapture capture;
   // The third mount is the one that succeeds, so eight calls leave seven messages. The setters
   // after it are refused because it holds; run before it, they would have been accepted.
   runScript("CamWindow.mount(NoSuchThing);"
             "CamWindow.mount(CamObject, 1);"
             "CamWindow.mount(CamObject, \"0 0\", 10, true);"
             "CamWindow.setCurrentCameraArea(0, 0, 1, 1);"
             "CamWindow.setCurrentCameraPosition(0, 0);"
             "CamWindow.setTargetCameraArea(0, 0, 1, 1);"
             "CamWindow.setTargetCameraPosition(0, 0);"
             "CamWindow.undoCameraMove(1);");
   const std::vector<std::string> expected = {
      "z2dSceneWindow::mount() - Couldn't find/Invalid object 'NoSuchThing'.",
      "z2dSceneWindow::mount() - Invalid number of parameters!",
      "z2dSceneWindow::setCurrentCameraArea - Cannot use this command when camera is mounted!",
      "z2dSceneWindow::setCurrentCameraPosition - Cannot use this command when camera is mounted!",
      "z2dSceneWindow::setTargetCameraArea - Cannot use this command when camera is mounted!",
      "z2dSceneWindow::setTargetCameraPosition - Cannot use this command when camera is mounted!",
      "z2dSceneWindow::undoCameraMove - Cannot use this command when camera is mounted!",
   };
   EXPECT_EQ(capture.texts(), expected);
   EXPECT_EQ(runScript("return CamWindow.getIsCameraMounted();"), "1");
   // No tick has run since the mount, so its last argument, true, put the camera on the object at
   // once instead of letting the spring pull it there.
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraPosition();"), "20.000000 10.000000");
   // A zoom-only move is allowed while mounted.
   runScript("CamWindow.setTargetCameraZoom(2); CamWindow.startCameraMove(0);");
   EXPECT_EQ(runScript("return CamWindow.getCurrentCameraZoom();"), "2");

   // Spring: u = 0.032 x 10 = 0.32 of the way to the goal each tick, stepped by the object's tick.
   auto* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CamGraph"));
   ASSERT_NE(graph, nullptr);
   runScript("CamObject.setPosition(\"120 10\");");
   graph->processTick();
   // Despite its name, this holds the x of the area's centre: the left corner plus half the width.
   const F32 corner1 = window->getCurrentCamera().area.point.x + window->getCurrentCamera().area.extent.x * 0.5f;
   EXPECT_NEAR(corner1, 20.0f, 1e-3); // the area shows the previous tick's corner
   graph->processTick();
   const F32 corner2 = window->getCurrentCamera().area.point.x + window->getCurrentCamera().area.extent.x * 0.5f;
   // The second tick brings the first step into view: 32 of the 100 units, so 52.
   EXPECT_NEAR(corner2, 20.0f + 100.0f * 0.32f, 1e-3);
   // Interpolating with 0 shows the newest tick in full. The second step covers 0.32 of the
   // remaining 68 units, 21.76, which puts the centre at 73.76.
   graph->interpolateTick(0.0f);
   EXPECT_NEAR(window->getCurrentCamera().area.point.x + window->getCurrentCamera().area.extent.x * 0.5f,
               20.0f + 100.0f * (0.32f + 0.68f * 0.32f), 1e-3);

   // Deleting the object takes it out of its scene, which frees the camera at once.
   runScript("CamObject.delete();");
   // Checked without a tick in between, so the release must come from the deletion itself.
   EXPECT_FALSE(window->getIsCameraMounted());
   runScript("CamGraph.delete();");
}

namespace
{
   /// The centre of the window's current camera area, as "x y".
   std::string cameraCentre(const z2dSceneWindow* window)
   {
      const RectF& area = window->getCurrentCamera().area;
      char text[64];
      // %g drops trailing zeros and rounds to six significant digits, so a centre of 20.000001
      // after a rotation still reads "20". That does not help near zero, where a tiny remainder
      // would print as such; the expected centres below avoid 0.
      std::snprintf(text, sizeof(text), "%g %g", area.point.x + area.extent.x * 0.5f, area.point.y + area.extent.y * 0.5f);
      return text;
   }
}

// The camera follows a mount node of its own on the object, moved by the object's tick: each case
// mounts on a fresh 10 x 10 object at (20, 10) (link points one half-size out), does something,
// and reads the mount, the object's link points and where the camera looks.
TEST_F(SceneWindowCamera, TheCameraMountIsAMountNodeOfTheObjectMovedByItsTick)
{
   struct Case
   {
      const char* name;
      const char* setup;   // before the mount
      const char* mount;   // the mount call's arguments after the object
      const char* after;   // then; "TICK" runs one scene tick and frame, "WINDOWTICK" the window's
      // Kept as text because they are compared with what script returns.
      const char* mounted, *linkCount, *centre;
   };
   // Link points are in half-sizes, so "1 0" on the 10 x 10 object at (20, 10) lies 5 units out,
   // at (25, 10). A quarter turn swings it to (20, 15) and a flip to (15, 10). Dismounting leaves
   // the camera where it was. The link count tells a node added by the mount, which goes with it,
   // from one that was there before, which stays.
   const Case cases[] = {
      {"the mount adds a node and looks at it", "", "\"1 0\"", "", "1", "1", "25 10"},
      {"dismounting removes the node", "", "\"1 0\"", "CamWindow.dismount();", "0", "0", "25 10"},
      {"a node at the same offset is shared and stays", "CamObject.addLinkPoint(1, 0);", "\"1 0\"",
       "CamWindow.dismount();", "0", "1", "25 10"},
      {"the window's own tick no longer follows", "", "\"0 0\"", "CamObject.setPosition(50, 10); WINDOWTICK",
       "1", "1", "20 10"},
      {"the object's tick follows", "", "\"0 0\"", "CamObject.setPosition(50, 10); TICK", "1", "1", "50 10"},
      {"the node turns with the object", "", "\"1 0\"", "CamObject.setRotation(90); TICK", "1", "1", "20 15"},
      {"the node flips with the object", "", "\"1 0\"", "CamObject.setFlipX(true); TICK", "1", "1", "15 10"},
      {"leaving the scene dismounts", "", "\"1 0\"", "CamGraph.removeFromScene(CamObject);", "0", "0", "25 10"},
      {"removing every link point lets go at the next tick", "", "\"1 0\"",
       "CamObject.removeAllLinkPoints(); TICK", "0", "0", "25 10"},
      {"a second window on the object takes over", "", "\"1 0\"",
       "new z2dSceneWindow(OtherCam) { extent = \"320 240\"; }; OtherCam.setSceneGraph(CamGraph);"
       "OtherCam.mount(CamObject, \"-1 0\"); $other = OtherCam.getIsCameraMounted(); OtherCam.delete();",
       "0", "0", "25 10"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // Some cases end while still mounted; deleting their object here releases the window before
      // the next case mounts it again.
      runScript("if (isObject(CamObject)) CamObject.delete(); if (isObject(CamGraph)) CamGraph.delete();"
                "new z2dSceneGraph(CamGraph); CamWindow.setSceneGraph(CamGraph);"
                "new z2dSceneObject(CamObject) { scenegraph = CamGraph; }; CamObject.setPosition(\"20 10\");");
      // Looked up anew in each case, since the previous graph and object have just been deleted.
      auto* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CamGraph"));
      auto* object = dynamic_cast<z2dSceneObject*>(scriptObject("CamObject"));
      ASSERT_TRUE(graph && object);
      runScript(c.setup);
      runScript(std::string("CamWindow.mount(CamObject, ") + c.mount + ");");
      // The object must point back at the window, as its tick is what moves the camera.
      EXPECT_EQ(object->getMountedCamera(), window);
      std::string after = c.after;
      // WINDOWTICK has to be looked for first because it contains TICK. The other way round, TICK
      // would match inside it, the wrong tick would run and a stray "WINDOW" would be left in the
      // script. One occurrence of each word is handled.
      for (const char* word : {"WINDOWTICK", "TICK"})
         if (const size_t at = after.find(word); at != std::string::npos)
         {
            // The script before the word has to run first, so that the tick sees the object's new
            // state.
            runScript(after.substr(0, at));
            // A tick puts the camera's new corner in mountCurrent; the frame after it shows it.
            if (std::string(word) == "TICK")
            {
               graph->processTick();
               graph->interpolateTick(0.0f);
            }
            else
            {
               window->processTick();
               window->interpolateTick(0.0f);
            }
            // Dropping the word and what came before it leaves the rest for the call after the
            // loop, which runs the whole text when no word was found.
            after = after.substr(at + std::strlen(word));
         }
      runScript(after);
      EXPECT_EQ(runScript("return CamWindow.getIsCameraMounted();"), c.mounted);
      EXPECT_EQ(runScript("return CamObject.getLinkCount();"), c.linkCount);
      EXPECT_EQ(cameraCentre(window), c.centre);
      // Both ends of the link must agree: once the window is no longer mounted, the object must
      // not go on naming it as its camera.
      EXPECT_EQ(object->getMountedCamera() == window, std::string(c.mounted) == "1");
   }
   // The window that took over was mounted until it went; its deletion gave back its node.
   EXPECT_EQ(runScript("return $other;"), "1");
   // TearDown removes the window and the object, but not this graph.
   runScript("CamGraph.delete();");
}
