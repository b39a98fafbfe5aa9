// Drawing a scene: which objects renderView draws and in what order (layers, sort modes, serials,
// the draw-order commands), the render counters, and what an object asks of OpenGL (its blend
// state, its debug overlays in their order and colours), read back from the recording table.

#include "scene/sceneGraph.h"
#include "support/drawRecorder.h"
#include "support/glRecorder.h"
#include "support/simTestSupport.h"

#include "gl/glConstantList.h"
#include "gl/glTypes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <string>
#include <vector>


/// A case prints as its description in one word, so the test's listed name stays the same from
/// one run to the next (a raw dump would hold addresses).
template <typename Case>
void printCaseName(const Case& c, std::ostream* out)
{
   // Turns each character that is not a letter or digit into an underscore, so "-X axis: the
   // largest x first" becomes "_X_axis__the_largest_x_first". The cast comes first because isalnum
   // is undefined for negative char values.
   for (const char* p = c.what; *p; ++p)
      *out << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

namespace
{
   /// Records its name when drawn, then draws the base overlays; optionally never integrates.
   class RecordingObject : public z2dSceneObject
   {
   public:
      // Shared by all recording objects and appended to as they draw, so the order of the names is
      // the draw order across layers. It grows until someone clears it.
      static std::vector<std::string> drawn;
      // Runs parallel to the names: clips[i] is the clip handed to the object named in drawn[i],
      // so the two must be cleared together.
      static std::vector<RectF> clips;
      // Set before the object joins a scene, so that no integration reaches the base class at any
      // time.
      bool skipIntegration = false;
      bool collisionActive = false;

      // Both entries are pushed before the base class draws, which keeps the two lists the same
      // length and lets the overlays still reach OpenGL.
      void renderObject(const RectF& view, const RectF& clip) override
      {
         drawn.push_back(getName());
         clips.push_back(clip);
         z2dSceneObject::renderObject(view, clip);
      }
      // Swallowing the call leaves the object in the scene but never integrated: it is then
      // gathered for a render and yet not drawn.
      void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override
      {
         if (!skipIntegration)
            z2dSceneObject::integrateObject(sceneTime, elapsed, stats);
      }
      bool getCollisionActiveForOverlay() const override { return collisionActive; }

      // Stand-ins for what mounting and world limits will offer the overlays.
      std::vector<Point2F> linkPoints;
      bool mounted = false;
      Point2F mountLinkPoint, parentPosition;
      bool worldLimited = false;
      RectF worldLimit;
      // Appends to the list and leaves in place whatever the caller already had there.
      void getLinkPointWorldPositions(Vector<Point2F>& positions) const override
      {
         for (const Point2F& point : linkPoints)
            positions.push_back(point);
      }
      // Both points are written even when the answer is false, so a caller has to go by the return
      // value and not by the points.
      bool getMountLine(Point2F& linkPoint, Point2F& parent) const override
      {
         linkPoint = mountLinkPoint;
         parent = parentPosition;
         return mounted;
      }
      // As with the mount line, the rectangle is filled in either way and the return value says
      // whether it counts.
      bool getWorldLimitForOverlay(RectF& limit) const override
      {
         limit = worldLimit;
         return worldLimited;
      }
   };
   std::vector<std::string> RecordingObject::drawn;
   std::vector<RectF> RecordingObject::clips;

   // A corner and an extent, not two corners: the view runs from (-100, -100) to (100, 100).
   // Positions such as (500, 500) or (900, 900) are therefore well outside it.
   const RectF kView(-100.0f, -100.0f, 200.0f, 200.0f);

   // Gives back a registered, initialised graph without a name; a test that addresses it from
   // script has to call assignName first. The caller ends the test with deleteObject on it.
   z2dSceneGraph* newGraph(bool lastInFrontSorting = true)
   {
      startSimForTests();
      z2dSceneGraph* graph = new z2dSceneGraph;
      EXPECT_TRUE(graph->registerObject());
      graph->initialise(z2dSceneGraph::DefaultContainerBinSize, z2dSceneGraph::DefaultContainerBinCount, true,
                        lastInFrontSorting);
      return graph;
   }

   // The layer, size and position are set before the object joins, so it enters the graph at its
   // final place. Objects that share a layer get their normal draw order from the order of these
   // calls, which makes the call order part of each test's set-up.
   RecordingObject* addObject(z2dSceneGraph* graph, const char* name, S32 layer, Point2F position = Point2F(0, 0),
                              Point2F size = Point2F(10, 10))
   {
      RecordingObject* object = new RecordingObject;
      EXPECT_TRUE(object->registerObject(name));
      object->setLayer(layer);
      object->setSize(size);
      object->setPosition(position);
      graph->addToScene(object);
      return object;
   }

   std::vector<std::string> drawOrder(z2dSceneGraph* graph, U32 layerMask = ~0u)
   {
      // The lists are static and still hold earlier renders; without clearing them the answer
      // would mix two frames.
      RecordingObject::drawn.clear();
      RecordingObject::clips.clear();
      // These counters are thrown away; a test that wants them calls renderView itself.
      z2dDebugStats stats;
      graph->renderView(kView, layerMask, ~0u, stats);
      return RecordingObject::drawn;
   }

   using Names = std::vector<std::string>;
}

// ---- order within a layer -----------------------------------------------------------------------

struct SortCase
{
   const char* what;
   bool lastInFront;
   // A plain number and not an enum, so that a mode that does not exist, such as 9, can be passed
   // too.
   S32 mode;
   // Counted in half sizes from the object's centre: (0, 0) sorts by the position itself, (0, 1)
   // by the bottom edge.
   Point2F sortPoint;
   // Entry i of the positions and of the sizes belongs to the i-th name, SortA to SortC, which is
   // also the order of joining.
   Point2F positions[3];
   Point2F sizes[3];
   Names expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as SortCase.
void PrintTo(const SortCase& c, std::ostream* out) { printCaseName(c, out); }

class Z2DLayerSorting : public ::testing::TestWithParam<SortCase>
{
};

// All three objects share layer 5 and the view holds them all, so nothing but the sort mode, the
// sort point and the joining order can change the answer.
TEST_P(Z2DLayerSorting, DrawsALayerInItsModesOrder)
{
   const SortCase& c = GetParam();
   z2dSceneGraph* graph = newGraph(c.lastInFront);
   graph->setLayerSortMode(5, c.mode);
   const char* names[3] = {"SortA", "SortB", "SortC"};
   for (int i = 0; i < 3; ++i)
   {
      RecordingObject* object = addObject(graph, names[i], 5, c.positions[i], c.sizes[i]);
      object->setSortPoint(c.sortPoint);
   }
   EXPECT_EQ(drawOrder(graph), c.expected) << c.what;
   graph->deleteObject();
}

const Point2F kTen(10, 10);
// The last name in an expected list is drawn last and so lies on top. In the bottom-edge case
// SortC's key is 40 + 5 = 45, after 7 and 10. For -X the positions 30, 0 and -30 give B, C, A. The
// unknown mode has y values 30, 20 and 10, which a Y sort would turn into C, B, A; getting A, B, C
// shows the fallback to the joining order.
INSTANTIATE_TEST_SUITE_P(
   Modes, Z2DLayerSorting,
   ::testing::Values(
      SortCase{"normal: oldest first, the newest on top", true, 0, {0, 0}, {{0, 0}, {0, 0}, {0, 0}}, {kTen, kTen, kTen},
               {"SortA", "SortB", "SortC"}},
      SortCase{"normal without last-in-front: the newest behind", false, 0, {0, 0}, {{0, 0}, {0, 0}, {0, 0}},
               {kTen, kTen, kTen}, {"SortC", "SortB", "SortA"}},
      SortCase{"Y axis: y = 10 after y = 5", true, 1, {0, 0}, {{0, 10}, {0, 5}, {0, -20}}, {kTen, kTen, kTen},
               {"SortC", "SortB", "SortA"}},
      // Half heights 10 and 2 with sort point (0, 1): keys 0 + 10 = 10 and 5 + 2 = 7.
      SortCase{"Y axis by the bottom edge", true, 1, {0, 1}, {{0, 0}, {0, 5}, {0, 40}}, {{4, 20}, {4, 4}, kTen},
               {"SortB", "SortA", "SortC"}},
      SortCase{"-X axis: the largest x first", true, 4, {0, 0}, {{-30, 0}, {30, 0}, {0, 0}}, {kTen, kTen, kTen},
               {"SortB", "SortC", "SortA"}},
      SortCase{"an unknown mode sorts as normal", true, 9, {0, 0}, {{0, 30}, {0, 20}, {0, 10}}, {kTen, kTen, kTen},
               {"SortA", "SortB", "SortC"}}));

TEST(Z2DSceneRender, WithoutLayerSortingALayerDrawsInGatheringOrder)
{
   z2dSceneGraph* graph = newGraph();
   // With sorting on, mode 1 would draw by y: GatherB (-30), GatherC (0), GatherA (30). The mode
   // is set to show that it has no say once sorting is off.
   graph->setLayerSortMode(2, 1);
   addObject(graph, "GatherA", 2, Point2F(0, 30));
   RecordingObject* b = addObject(graph, "GatherB", 2, Point2F(0, -30));
   addObject(graph, "GatherC", 2, Point2F(0, 0));
   // The serials now say B behind A; without sorting the container's gathering order rules,
   // which is the order its rectangle query over the view meets the objects.
   ASSERT_TRUE(graph->setLayerDrawOrder(b, z2dSceneGraph::DrawOrderBack));
   // The switch is a script field, so the graph needs a name before the script can reach it.
   graph->assignName("GatherScene");
   runScript("GatherScene.UseLayerSorting = 0;");
   Names gathered;
   // The expected order is asked of the container instead of being written down, so it does not
   // depend on the bin layout. This counts on two walks over an unchanged container meeting the
   // objects in the same order. The lambda captures nothing because it is passed as a callback, so
   // the list travels through the user pointer.
   graph->getContainer().findObjects(
      kView, ~0u, ~0u, false, false,
      [](z2dSceneObject* object, void* names) { static_cast<Names*>(names)->push_back(object->getName()); },
      &gathered);
   ASSERT_EQ(gathered.size(), 3u);
   EXPECT_EQ(drawOrder(graph), gathered);
   // Guards the check above: if the gathering order happened to equal the serials' order B, A, C,
   // the test could not tell the two apart.
   EXPECT_NE(gathered, (Names{"GatherB", "GatherA", "GatherC"})) << "the serials' order came through";
   graph->deleteObject();
}

// ---- which objects are drawn, and the counters --------------------------------------------------

TEST(Z2DSceneRender, DrawsBackLayersFirstAndCountsWhatItDrew)
{
   // The objects join in an order unlike their layers (0, 31, 7), so the expected list can come
   // only from layers being drawn from 31 down to 0.
   z2dSceneGraph* graph = newGraph();
   addObject(graph, "Front", 0);
   addObject(graph, "Back", 31);
   addObject(graph, "Middle", 7);
   RecordingObject* hidden = addObject(graph, "Hidden", 7);
   hidden->setVisible(false);
   addObject(graph, "Outside", 7, Point2F(500, 500));
   // Built by hand because addObject would add it to the scene before the flag could be set.
   RecordingObject* stranger = new RecordingObject;
   stranger->skipIntegration = true;
   ASSERT_TRUE(stranger->registerObject("NeverIntegrated"));
   graph->addToScene(stranger);
   // Far outside the view, so it is gathered only because it is always in scope.
   RecordingObject* everywhere = addObject(graph, "Everywhere", 3, Point2F(900, 900));
   everywhere->setAlwaysInScope(true);

   z2dDebugStats stats;
   // A leftover value: the 2 expected below shows that the render starts this counter afresh,
   // where adding to it would give 79.
   stats.sortedObjects = 77;
   RecordingObject::drawn.clear();
   RecordingObject::clips.clear();
   graph->renderView(kView, ~0u, ~0u, stats);
   EXPECT_EQ(RecordingObject::drawn, (Names{"Back", "Middle", "Everywhere", "Front"}));
   // Gathered: Back, Middle, Everywhere, Front and the one never integrated (skipped).
   EXPECT_EQ(stats.potRender, 5u);
   EXPECT_EQ(stats.actRender, 4u);
   // 4 drawn of 5 gathered: 4 / 5 x 100 = 80.
   EXPECT_FLOAT_EQ(stats.renderHit, 80.0f);
   EXPECT_EQ(stats.sortedObjects, 2u) << "only layer 0 held two objects (Front and NeverIntegrated)";
   // An object always in scope gets the whole view as its clip; the others their visible part.
   ASSERT_EQ(RecordingObject::clips.size(), 4u);
   // Index 2 is Everywhere, by its place in the draw order checked above.
   EXPECT_EQ(RecordingObject::clips[2], kView);
   // A 10 x 10 box around the origin lies wholly inside the view, so its visible part is the
   // entire box.
   EXPECT_EQ(RecordingObject::clips[0], RectF(-5, -5, 10, 10));

   // Everywhere, on layer 3, is absent: being always in scope does not get an object past the
   // layer mask.
   EXPECT_EQ(drawOrder(graph, (1u << 7) | (1u << 0)), (Names{"Middle", "Front"}));

   // Clearing alone is not relied on to empty the scene; the safe deletes are processed before the
   // next render.
   graph->clearScene(true);
   graph->processSafeDeletes(true);
   graph->renderView(kView, ~0u, ~0u, stats);
   EXPECT_EQ(stats.potRender, 0u);
   // With nothing gathered the ratio would be 0 / 0; the rate is defined as 100 in that case.
   EXPECT_FLOAT_EQ(stats.renderHit, 100.0f);
   graph->deleteObject();
}

// The callback runs inside renderView and destroys the graph that is rendering, so renderView must
// notice this and return without touching its members again. From then on the local pointer
// dangles; the test looks the scene up by name and does not delete it at the end.
TEST(Z2DSceneRender, AScriptDeletingTheSceneInOnUpdateSceneStopsTheRender)
{
   startSimForTests();
   runScript("function SelfDeletingScene::onUpdateScene(%this) { $UpdateSceneCalls++; %this.delete(); }");
   runScript("$UpdateSceneCalls = 0; new z2dSceneGraph(SelfDeletingScene);");
   z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(Sim::findObject("SelfDeletingScene"));
   ASSERT_NE(graph, nullptr);
   addObject(graph, "Doomed", 0);
   RecordingObject::drawn.clear();
   z2dDebugStats stats;
   graph->renderView(kView, ~0u, ~0u, stats);
   EXPECT_EQ(runScript("return $UpdateSceneCalls;"), "1");
   EXPECT_TRUE(RecordingObject::drawn.empty());
   EXPECT_EQ(Sim::findObject("SelfDeletingScene"), nullptr);
}

// ---- the draw-order commands --------------------------------------------------------------------

struct CommandCase
{
   const char* what;
   const char* method;
   // Put into the script as a bare word, whereas the command goes in quotes.
   const char* target;
   const char* command;
   const char* answer;
   // An object that has left layer 5 disappears from this list, and one that has moved in appears
   // in it.
   Names layer5;    // the draw order of layer 5 afterwards
   // Compared only if the target exists; the 0 in the row for the missing object is a filler.
   S32 targetLayer; // the target's layer afterwards
   // An empty text means that the output is not checked, not that nothing may be printed.
   const char* message;
};
void PrintTo(const CommandCase& c, std::ostream* out) { printCaseName(c, out); }

class Z2DDrawOrderCommands : public ::testing::TestWithParam<CommandCase>
{
};

// Four objects on layer 5 start in the draw order A, B, C, D, with D in front; one object on layer
// 3 and one on layer 6 serve the commands that cross layers.
TEST_P(Z2DDrawOrderCommands, MoveObjectsAsTheCommandSays)
{
   const CommandCase& c = GetParam();
   z2dSceneGraph* graph = newGraph();
   graph->assignName("CommandScene");
   addObject(graph, "CmdA", 5);
   addObject(graph, "CmdB", 5);
   addObject(graph, "CmdC", 5);
   addObject(graph, "CmdD", 5);
   addObject(graph, "CmdLayer3", 3);
   addObject(graph, "CmdLayer6", 6);
   ConsoleCapture capture;
   // The first row, for example, runs: return CommandScene.setLayerDrawOrder(CmdA, "front");
   EXPECT_EQ(runScript(std::string("return CommandScene.") + c.method + "(" + c.target + ", \"" + c.command + "\");"),
             c.answer)
      << c.what;
   EXPECT_EQ(drawOrder(graph, 1u << 5), c.layer5) << c.what;
   if (SimObject* target = Sim::findObject(c.target))
      EXPECT_EQ(static_cast<z2dSceneObject*>(target)->getLayer(), c.targetLayer) << c.what;
   if (c.message[0])
      EXPECT_TRUE(capture.contains(c.message)) << c.what;
   graph->deleteObject();
}

// Forward and backward trade places with one neighbour, so moving B forward and moving C backward
// both give A, C, B, D. A command that changes nothing answers 0, just as a refused one does, but
// without a message. CmdLayer6 going forward enters layer 5 at the back and then takes one step
// up, which puts it after CmdA and not before it.
INSTANTIATE_TEST_SUITE_P(
   Table, Z2DDrawOrderCommands,
   ::testing::Values(
      CommandCase{"front", "setLayerDrawOrder", "CmdA", "front", "1", {"CmdB", "CmdC", "CmdD", "CmdA"}, 5, ""},
      CommandCase{"front on the front-most", "setLayerDrawOrder", "CmdD", "FRONT", "0", {"CmdA", "CmdB", "CmdC", "CmdD"},
                  5, ""},
      CommandCase{"back", "setLayerDrawOrder", "CmdC", "Back", "1", {"CmdC", "CmdA", "CmdB", "CmdD"}, 5, ""},
      CommandCase{"back on the back-most", "setLayerDrawOrder", "CmdA", "back", "0", {"CmdA", "CmdB", "CmdC", "CmdD"},
                  5, ""},
      CommandCase{"forward", "setLayerDrawOrder", "CmdB", "forward", "1", {"CmdA", "CmdC", "CmdB", "CmdD"}, 5, ""},
      CommandCase{"backward", "setLayerDrawOrder", "CmdC", "backward", "1", {"CmdA", "CmdC", "CmdB", "CmdD"}, 5, ""},
      CommandCase{"unknown command", "setLayerDrawOrder", "CmdA", "sideways", "0", {"CmdA", "CmdB", "CmdC", "CmdD"}, 5,
                  "z2dSceneGraph::setLayerDrawOrder - Invalid Draw-Order Command! 'sideways'."},
      CommandCase{"no such object", "setSceneDrawOrder", "NoSuchThing", "front", "0", {"CmdA", "CmdB", "CmdC", "CmdD"},
                  0, "z2dSceneGraph::setSceneDrawOrder - Couldn't find/Invalid object 'NoSuchThing'."},
      CommandCase{"scene front from layer 3 goes to layer 0", "setSceneDrawOrder", "CmdLayer3", "front", "1",
                  {"CmdA", "CmdB", "CmdC", "CmdD"}, 0, ""},
      CommandCase{"scene back goes to layer 31", "setSceneDrawOrder", "CmdB", "back", "1", {"CmdA", "CmdC", "CmdD"}, 31,
                  ""},
      CommandCase{"scene forward from the front of a layer: back of the next layer, one step up",
                  "setSceneDrawOrder", "CmdLayer6", "forward", "1", {"CmdA", "CmdLayer6", "CmdB", "CmdC", "CmdD"}, 5,
                  ""},
      CommandCase{"scene backward from the back of a layer: front of the next layer back, one step down",
                  "setSceneDrawOrder", "CmdA", "backward", "1", {"CmdB", "CmdC", "CmdD"}, 6, ""},
      CommandCase{"scene unknown command", "setSceneDrawOrder", "CmdA", "up", "0", {"CmdA", "CmdB", "CmdC", "CmdD"}, 5,
                  "z2dSceneGraph::setSceneDrawOrder - Invalid Draw-Order Command! 'up'."}));

TEST(Z2DSceneRender, DrawOrderCommandsRefuseForeignAndLoneObjects)
{
   z2dSceneGraph* graph = newGraph();
   z2dSceneGraph* other = newGraph();
   // With no other object on its layer there is nothing to move past, so front and back both
   // answer false.
   RecordingObject* lone = addObject(graph, "Lone", 0);
   EXPECT_FALSE(graph->setLayerDrawOrder(lone, z2dSceneGraph::DrawOrderFront));
   EXPECT_FALSE(graph->setLayerDrawOrder(lone, z2dSceneGraph::DrawOrderBack));
   ConsoleCapture capture;
   // The object belongs to the first graph, and a graph refuses to reorder what is not in it.
   EXPECT_FALSE(other->setSceneDrawOrder(lone, z2dSceneGraph::DrawOrderFront));
   EXPECT_TRUE(capture.contains(std::string("z2dSceneGraph::setSceneDrawOrder - Selected object is not in specified scene! '") +
                                lone->getIdString() + "'."));
   EXPECT_EQ(lone->getLayer(), 0);
   other->deleteObject();
   graph->deleteObject();
}

// ---- blending and overlays, as OpenGL sees them -------------------------------------------------

TEST(Z2DSceneRender, BlendOptionsReachOpenGLAndTheSceneResetsThem)
{
   z2dSceneGraph* graph = newGraph();
   RecordingObject* object = addObject(graph, "Blended", 0);
   runScript("Blended.setBlending(true, \"ONE\", \"one\"); Blended.setBlendColor(\"0.5 0.25 1\");");
   // Created after the script calls, so the recording holds just what setBlendOptions asks for.
   GLRecorder gl;
   object->setBlendOptions();
   ASSERT_EQ(gl.count("glBlendFunc"), 1u);
   // GL_ONE has the value 1, and both factors were set to ONE, in different cases.
   EXPECT_EQ(gl.callsNamed("glBlendFunc")[0].arg(0), 1);
   EXPECT_EQ(gl.callsNamed("glBlendFunc")[0].arg(1), 1);
   // The colour was given as three numbers; the fourth, the alpha, comes out as 1.
   EXPECT_EQ(gl.callsNamed("glColor4f")[0].args, (std::vector<std::string>{"0.5", "0.25", "1", "1"}));

   gl.clear();
   runScript("Blended.setBlendingStatus(false);");
   object->setBlendOptions();
   EXPECT_EQ(gl.count("glBlendFunc"), 0u);
   EXPECT_EQ(gl.callsNamed("glDisable")[0].arg(0), GL_BLEND);
   // With blending off the stored colour (0.5, 0.25, 1) is not used: white is sent, so the
   // object's colour does not tint what it draws.
   EXPECT_EQ(gl.callsNamed("glColor4f")[0].args, (std::vector<std::string>{"1", "1", "1", "1"}));

   // After the last layer the scene leaves blending off and the colour white.
   gl.clear();
   z2dDebugStats stats;
   graph->renderView(kView, ~0u, ~0u, stats);
   // The checks below index from the end, which would wrap around on a list of fewer than two
   // calls.
   ASSERT_GE(gl.calls().size(), 2u);
   const std::vector<std::string> names = gl.names();
   EXPECT_EQ(names[names.size() - 2], "glDisable");
   EXPECT_EQ(gl.calls().back().name, "glColor4f");
   EXPECT_EQ(gl.calls().back().args, (std::vector<std::string>{"1", "1", "1", "1"}));
   graph->deleteObject();
}

TEST(Z2DSceneRender, OverlaysDrawInTheirOrderAndColours)
{
   z2dSceneGraph* graph = newGraph();
   // Centre (20, 10) and size 40 x 10 give the box (0, 5)-(40, 15). The sort point (0, 1) lies
   // half a height below the centre, at y = 10 + 5 = 15.
   RecordingObject* object = addObject(graph, "Overlaid", 0, Point2F(20, 10), Point2F(40, 10));
   object->setSortPoint(Point2F(0, 1));
   object->collisionActive = true;
   // The modes are named out of order on purpose: the overlays come in their own fixed order,
   // whatever order they were switched on in.
   runScript("Overlaid.setDebugOn(\"1 7 5\");");

   GLRecorder gl;
   drawOrder(graph);
   std::vector<DrawOp> ops = decodeDrawing(gl, {DrawOp::Line, DrawOp::Outline});
   // Four operations are checked by position; the fifth makes sure that the loop over the
   // collision bounds has something to check.
   ASSERT_GE(ops.size(), 5u);
   // Cyan corners then the dark-cyan clip, both the box (0, 5)-(40, 15).
   EXPECT_EQ(ops[0], DrawOp::outline(RectI(0, 5, 41, 11), ColorI(0, 255, 255)));
   EXPECT_EQ(ops[1], DrawOp::outline(RectI(0, 5, 41, 11), ColorI(0, 128, 128)));
   // The purple cross on the bottom edge's centre (20, 15), half-length 0.2 x 10.
   EXPECT_EQ(ops[2], DrawOp::line(18, 15, 22, 15, ColorI(128, 0, 128)));
   EXPECT_EQ(ops[3], DrawOp::line(20, 13, 20, 17, ColorI(128, 0, 128)));
   // Then the green collision bounds.
   for (size_t i = 4; i < ops.size(); ++i)
      EXPECT_EQ(ops[i].color, ColorI(0, 255, 0)) << ops[i];
   EXPECT_EQ(gl.callsNamed("glDisable")[0].arg(0), GL_BLEND);

   // Every overlay at once, in the fixed order: the colours as they are set.
   object->linkPoints = {Point2F(30, 10)};
   object->mounted = true;
   object->mountLinkPoint = Point2F(0, 10);
   object->parentPosition = Point2F(-20, 10);
   object->worldLimited = true;
   object->worldLimit = RectF(-50, -40, 100, 80);
   // Switching modes on adds to those already on, so 1, 5 and 7 stay lit and all eight colours
   // below appear.
   runScript("Overlaid.setDebugOn(2, 3, 4);");
   gl.clear();
   drawOrder(graph);
   std::vector<std::string> colours;
   for (const GLCall& call : gl.callsNamed("glColor4ub"))
      colours.push_back(std::to_string(call.arg(0)) + " " + std::to_string(call.arg(1)) + " " + std::to_string(call.arg(2)));
   // One entry per colour setting, not per line drawn: the two strokes of a cross share a single
   // entry.
   EXPECT_EQ(colours, (std::vector<std::string>{"0 255 255", "0 128 128", "128 0 128", "0 255 0", "255 255 0",
                                                "255 0 0", "255 0 128", "255 255 255"}));
   ops = decodeDrawing(gl, {DrawOp::Line, DrawOp::Outline});
   ASSERT_GE(ops.size(), 5u);
   // Counted from the end because the number of lines in the collision bounds, which come earlier,
   // is not fixed here.
   const size_t last = ops.size() - 1;
   EXPECT_EQ(ops[last - 4], DrawOp::line(28, 10, 32, 10, ColorI(255, 255, 0))) << "the link point's cross";
   EXPECT_EQ(ops[last - 3], DrawOp::line(30, 8, 30, 12, ColorI(255, 255, 0)));
   EXPECT_EQ(ops[last - 2], DrawOp::line(20, 10, 0, 10, ColorI(255, 0, 0))) << "object to its mount";
   EXPECT_EQ(ops[last - 1], DrawOp::line(-20, 10, 0, 10, ColorI(255, 0, 128))) << "parent to the mount";
   EXPECT_EQ(ops[last], DrawOp::outline(RectI(-50, -40, 101, 81), ColorI(255, 255, 255))) << "the world limit";

   // Bit 0 alone is the scene's banner: an object draws nothing for it.
   runScript("Overlaid.setDebugOff(2, 3, 4);");
   runScript("Overlaid.setDebugOff(1, 5, 7); Overlaid.setDebugOn(0);");
   gl.clear();
   drawOrder(graph);
   EXPECT_EQ(gl.count("glBegin"), 0u);
   graph->deleteObject();
}

// A bad mode is skipped on its own while the good ones beside it still count, but a wrong number
// of parameters refuses the whole call.
TEST(Z2DSceneRender, DebugModesAreTakenAsWordsOrArgumentsAndBadOnesSkipped)
{
   z2dSceneGraph* graph = newGraph();
   RecordingObject* object = addObject(graph, "Modes", 0);
   ConsoleCapture capture;
   runScript("Modes.setDebugOn(\"1 5 9\");");
   EXPECT_EQ(object->getDebugMask(), (1u << 1) | (1u << 5));
   EXPECT_TRUE(capture.contains("z2dSceneObject::setDebugOn() - Invalid debug mode specified (9); skipped!"));
   runScript("Modes.setDebugOff(1);");
   EXPECT_EQ(object->getDebugMask(), 1u << 5);
   runScript("Modes.setDebugOn(2, 3, 8);");
   // Mode 8 is skipped too, so the highest mode is 7; mode 5 is still on from the first call.
   EXPECT_EQ(object->getDebugMask(), (1u << 5) | (1u << 2) | (1u << 3));
   runScript("Modes.setDebugOn(\"\");");
   EXPECT_TRUE(capture.contains("z2dSceneObject::setDebugOn() - Invalid number of parameters!"));
   runScript("Modes.setDebugOn(\"1 2 3 4 5 6 7 0 1\");");
   // Each of the nine words is a valid mode by itself, so the unchanged mask shows that the count
   // alone caused the refusal.
   EXPECT_EQ(object->getDebugMask(), (1u << 5) | (1u << 2) | (1u << 3)) << "nine words are too many";

   // The contact history lives while its overlay is on and is emptied when it goes off.
   runScript("Modes.setDebugOn(6);");
   // A frame is drawn with the overlay on before the history is checked.
   drawOrder(graph);
   EXPECT_TRUE(object->getPhysics().getContactHistoryEnabled());
   // An empty contact is enough, since only the number of entries is looked at.
   z2dCollisionStatus contact;
   object->getPhysics().addContactHistory(contact);
   EXPECT_EQ(object->getPhysics().getContactHistory().size(), 1u);
   // Here no frame is drawn in between: switching the mode off must itself empty the history and
   // disable it.
   runScript("Modes.setDebugOff(6);");
   EXPECT_TRUE(object->getPhysics().getContactHistory().empty());
   EXPECT_FALSE(object->getPhysics().getContactHistoryEnabled());
   graph->deleteObject();
}

// ---- the blending methods and fields ------------------------------------------------------------

struct BlendCase
{
   const char* what;
   const char* script;   // run against the object BlendCaseObject
   const char* blending; // getBlending afterwards
   const char* color;    // getBlendColor afterwards
   const char* message;  // a warning that must appear, or ""
};
void PrintTo(const BlendCase& c, std::ostream* out) { printCaseName(c, out); }

class Z2DBlendingMethods : public ::testing::TestWithParam<BlendCase>
{
};

// Every case gets a new graph and a new object, so its script starts from the defaults that the
// first row of the table states.
TEST_P(Z2DBlendingMethods, StoreOnlyKnownFactorsAndWellFormedColours)
{
   const BlendCase& c = GetParam();
   z2dSceneGraph* graph = newGraph();
   addObject(graph, "BlendCaseObject", 0);
   ConsoleCapture capture;
   runScript(c.script);
   EXPECT_EQ(runScript("return BlendCaseObject.getBlending();"), c.blending) << c.what;
   EXPECT_EQ(runScript("return BlendCaseObject.getBlendColor();"), c.color) << c.what;
   if (c.message[0])
      EXPECT_TRUE(capture.contains(c.message)) << c.what;
   graph->deleteObject();
}

// The getters print numbers with six decimals, so the expected texts have to be spelled the same
// way.
const char* const kWhite = "1.000000 1.000000 1.000000 1.000000";
// Source and destination accept different names: SRC_COLOR is valid only as a destination here,
// DST_COLOR only as a source. For an unknown name setBlending falls back to the default factor,
// while the single setters and the fields keep the current one. The rows for keeping a factor
// therefore first set one that is not the default, such as ONE, as otherwise both outcomes would
// look alike. Both spellings of the colour method print the same message, spelled setBlendColour.
INSTANTIATE_TEST_SUITE_P(
   Table, Z2DBlendingMethods,
   ::testing::Values(
      BlendCase{"defaults", "", "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA", kWhite, ""},
      BlendCase{"names ignore case", "BlendCaseObject.setBlending(true, \"ONE\", \"one\");", "1 ONE ONE", kWhite, ""},
      BlendCase{"an unknown source falls back", "BlendCaseObject.setBlending(1, \"PURPLE\", \"ONE\");",
                "1 SRC_ALPHA ONE", kWhite,
                "z2dSceneObject::setBlending() - Invalid srcBlendFactor 'PURPLE', defaulting to SRC_ALPHA!"},
      BlendCase{"an unknown destination falls back", "BlendCaseObject.setBlending(0, \"ZERO\", \"DST_COLOR\");",
                "0 ZERO ONE_MINUS_SRC_ALPHA", kWhite,
                "z2dSceneObject::setBlending() - Invalid dstBlendFactor 'DST_COLOR', defaulting to ONE_MINUS_SRC_ALPHA!"},
      BlendCase{"setSrcBlendFactor keeps the old factor for an unknown name",
                "BlendCaseObject.setSrcBlendFactor(\"ONE\"); BlendCaseObject.setSrcBlendFactor(\"SRC_COLOR\");",
                "1 ONE ONE_MINUS_SRC_ALPHA", kWhite,
                "z2dSceneObject::setSrcBlendFactor() - Invalid srcBlendFactor 'SRC_COLOR'; the factor is kept."},
      BlendCase{"setDstBlendFactor keeps the old factor for an unknown name",
                "BlendCaseObject.setDstBlendFactor(\"src_color\"); BlendCaseObject.setDstBlendFactor(\"SRC_ALPHA_SATURATE\");",
                "1 SRC_ALPHA SRC_COLOR", kWhite,
                "z2dSceneObject::setDstBlendFactor() - Invalid dstBlendFactor 'SRC_ALPHA_SATURATE'; the factor is kept."},
      BlendCase{"the fields take names from their tables",
                "BlendCaseObject.SrcBlendFactor = \"dst_color\"; BlendCaseObject.DstBlendFactor = \"ZERO\"; "
                "BlendCaseObject.BlendingEnabled = 0;",
                "0 DST_COLOR ZERO", kWhite, ""},
      BlendCase{"the fields refuse other names and keep the factor",
                "BlendCaseObject.SrcBlendFactor = \"ONE\"; BlendCaseObject.SrcBlendFactor = \"banana\"; "
                "BlendCaseObject.DstBlendFactor = 12345;",
                "1 ONE ONE_MINUS_SRC_ALPHA", kWhite,
                "z2dSceneObject::SrcBlendFactor - Invalid blend factor 'banana'; the factor is kept."},
      BlendCase{"one three-word colour gets alpha 1", "BlendCaseObject.setBlendColor(\"1 0 0\");",
                "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA", "1.000000 0.000000 0.000000 1.000000", ""},
      BlendCase{"two numbers are refused", "BlendCaseObject.setBlendColour(1, 0);", "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA",
                kWhite, "z2dSceneObject::setBlendColour() - Invalid Number of parameters!"},
      BlendCase{"one two-word colour is refused", "BlendCaseObject.setBlendColor(\"0 0\");",
                "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA", kWhite,
                "z2dSceneObject::setBlendColour() - Invalid Number of parameters!"},
      BlendCase{"four arguments and the alpha alone",
                "BlendCaseObject.setBlendColour(0.5, 0.5, 0.5, 0.25); BlendCaseObject.setBlendAlpha(0.75);",
                "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA", "0.500000 0.500000 0.500000 0.750000", ""},
      BlendCase{"the colour field takes three or four numbers, else nothing",
                "BlendCaseObject.BlendColor = \"0 1 0\"; BlendCaseObject.BlendColor = \"7\";",
                "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA", "0.000000 1.000000 0.000000 1.000000", ""}));
