// The scene object's tick on scenes built by script and advanced tick by tick: pairs of bodies
// against an independent Python model of the step (tickModel.py), the collision-round table,
// a ball bouncing on a floor, the per-tick counters, and the mouse-lock set.

#include "scene/sceneGraph.h"
#include "gui/core/guiTypes.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   // Deletes whatever already holds the name before making the new graph, so a loop can reuse one
   // name and later scripts reach the latest graph. The answer is null when the name does not lead
   // to a z2dSceneGraph.
   z2dSceneGraph* newGraph(const std::string& name)
   {
      startSimForTests();
      runScript("if (isObject(" + name + ")) " + name + ".delete(); new z2dSceneGraph(" + name + ");");
      return dynamic_cast<z2dSceneGraph*>(scriptObject(name));
   }

   // Looks up a script variable such as $Ball after the script that set it has finished. An object
   // of another kind comes back as null through the cast.
   z2dSceneObject* sceneObject(const std::string& expression)
   {
      return dynamic_cast<z2dSceneObject*>(scriptObject(expression));
   }

   void tick(z2dSceneGraph* graph, int ticks)
   {
      for (int i = 0; i < ticks; ++i)
         graph->processTick();
   }

   /// One body of a pair: its script set-up and its line for the model.
   struct Body
   {
      // Start position and speed along x. The model takes the same two numbers for its single
      // axis, so a case compared along y has to leave both at 0.
      float x, v;
      bool immovable;
      // Pasted unquoted into the script and handed to the model as a bare word, so both sides have
      // to know the same name.
      const char* mode;
      float restitution;
   };
}

TEST(Z2DSceneTick, PairsMoveAsTheModelOfTheStepSays)
{
   struct Case
   {
      const char* name;
      int ticks;
      float gravity;
      std::vector<Body> bodies; // 10 x 10 boxes on y = 0, mass 1, in scene order
   };
   // Two 10-wide boxes centred at 0 and 12 have faces at 5 and 7, so the mover has 2 units of free
   // travel before contact; with the second box at 13 it has 3.
   const Case cases[] = {
      {"free fall under the scene's gravitic force", 5, 50.0f, {{0, 0, false, "CLAMP", 1}}},
      {"clamp stops at the contact", 2, 0.0f, {{0, 100, false, "CLAMP", 1}, {12, 0, true, "CLAMP", 1}}},
      {"bounce turns back for the rest of the tick", 1, 0.0f, {{0, 100, false, "BOUNCE", 1}, {12, 0, true, "CLAMP", 1}}},
      {"half a bounce", 3, 0.0f, {{0, 100, false, "BOUNCE", 0.5f}, {12, 0, true, "CLAMP", 1}}},
      {"rigid off an immovable box", 2, 0.0f, {{0, 150, false, "RIGID", 1}, {12, 0, true, "RIGID", 1}}},
      {"rigid head-on: the first integrated reports and moves", 1, 0.0f,
       {{0, 100, false, "RIGID", 1}, {12, -100, false, "RIGID", 1}}},
      {"rigid into a resting box", 2, 0.0f, {{0, 100, false, "RIGID", 1}, {13, 0, false, "RIGID", 1}}},
   };
   // Every case's scene first, then one run of the model for all (starting Python is slow on a
   // busy machine).
   std::vector<std::string> modelArgs;
   // One list per case, one entry per body. The Point2F is only a pair here: x holds the position
   // and y the velocity along the compared axis.
   std::vector<std::vector<Point2F>> results;
   for (const Case& c : cases)
   {
      z2dSceneGraph* graph = newGraph("PairGraph");
      ASSERT_NE(graph, nullptr);
      char force[64];
      std::snprintf(force, sizeof(force), "PairGraph.setConstantForce(\"0 %g\", true);", c.gravity);
      std::string script = force;
      // The separator goes between cases only, never before the first one.
      if (!modelArgs.empty())
         modelArgs.push_back(";");
      // A case opens with its tick count and force, then gives one argument per body. The clamp
      // case sends 2, 0.000000, "0 100 5 1 0 CLAMP 1" and "12 0 5 1 1 CLAMP 1".
      modelArgs.push_back(std::to_string(c.ticks));
      modelArgs.push_back(std::to_string(c.gravity));
      // The free-fall case moves along y, the others along x: the model's line is that axis.
      const bool vertical = c.gravity != 0.0f;
      // The index names the script variable and fixes the order of joining the scene. That order
      // matters: in the head-on case the body integrated first is the one that reports the
      // collision.
      for (size_t i = 0; i < c.bodies.size(); ++i)
      {
         const Body& b = c.bodies[i];
         char line[512];
         // Eight uses of the index are mixed with the values, so the argument list has to follow
         // the format exactly. The temporary string behind c_str() lives until the call ends,
         // which is long enough for the copy.
         std::snprintf(line, sizeof(line),
                       "$Body%zu = new z2dSceneObject() { }; $Body%zu.addToScene(PairGraph);"
                       "$Body%zu.setPosition(%g, 0); $Body%zu.setLinearVelocity(%g, 0);"
                       "$Body%zu.setCollisionActive(true, true); $Body%zu.setCollisionResponse(%s);"
                       "$Body%zu.setRestitution(%g); $Body%zu.setFriction(0);%s",
                       i, i, i, b.x, i, b.v, i, i, b.mode, i, b.restitution, i,
                       b.immovable ? (" $Body" + std::to_string(i) + ".setImmovable(true);").c_str() : "");
         script += line;
         char bodyWords[128];
         // Numbers are printed with %g as in the script, so the engine and the model start from
         // the same rounded values.
         std::snprintf(bodyWords, sizeof(bodyWords), "%g %g 5 1 %d %s %g", b.x, b.v, b.immovable ? 1 : 0, b.mode, b.restitution);
         modelArgs.push_back(bodyWords);
      }
      // The force and all bodies are set up in one run, so every body is in place before the first
      // tick.
      runScript(script);
      tick(graph, c.ticks);
      std::vector<Point2F> state;
      for (size_t i = 0; i < c.bodies.size(); ++i)
      {
         z2dSceneObject* body = sceneObject("$Body" + std::to_string(i));
         ASSERT_NE(body, nullptr);
         const Point2F& position = body->getPhysics().getPosition();
         const Point2F& velocity = body->getPhysics().getGrossLinearVelocity();
         state.emplace_back(vertical ? position.y : position.x, vertical ? velocity.y : velocity.x);
      }
      // A failed assertion above leaves the whole test, so when the comparison below runs there is
      // exactly one entry for each case.
      results.push_back(state);
   }

   // The model file is opened by its bare name, which relies on the folder passed as the first
   // argument. The answer is read as a plain run of numbers, a position and a velocity per body,
   // in the order the cases were sent.
   std::istringstream expected(runPython(ZEMORA_TEST_SOURCE_DIR "/scene", "exec(open('tickModel.py').read())", modelArgs));
   for (size_t k = 0; k < std::size(cases); ++k)
   {
      SCOPED_TRACE(cases[k].name);
      for (size_t i = 0; i < results[k].size(); ++i)
      {
         double x = 0, v = 0;
         expected >> x >> v;
         // Once a read fails the stream stays failed, and every later comparison would be against
         // meaningless numbers, so the test stops here.
         ASSERT_FALSE(expected.fail()) << "the model answered too little";
         // The tolerance leaves room for single-precision results drifting from Python's
         // double-precision ones.
         EXPECT_NEAR(results[k][i].x, x, 2e-3) << "body " << i << " position";
         EXPECT_NEAR(results[k][i].y, v, 2e-3) << "body " << i << " velocity";
      }
   }
}

TEST(Z2DSceneTick, CollisionRoundsFollowTheIterationTable)
{
   // A box between two immovable walls 2 units off each side, fast enough to cross the gap many
   // times in a tick: each round is one physical collision.
   struct Case
   {
      const char* response;
      int iterations;
      float startX; // 0 is the middle; -3 overlaps the left wall
      unsigned rounds;
   };
   // In these rows RIGID runs at least three rounds however few iterations are set, while BOUNCE
   // runs exactly as many as it is given. CLAMP stops at its first contact from the middle, and
   // takes two rounds when it starts inside a wall, whether 1 or 3 are allowed.
   const Case cases[] = {
      {"RIGID", 1, 0, 3}, {"RIGID", 2, 0, 3}, {"RIGID", 5, 0, 5}, {"BOUNCE", 1, 0, 1},
      {"BOUNCE", 4, 0, 4}, {"CLAMP", 1, 0, 1}, {"CLAMP", 1, -3, 2}, {"CLAMP", 3, -3, 2},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.response) + " x" + std::to_string(c.iterations) + " from " + std::to_string(c.startX));
      z2dSceneGraph* graph = newGraph("RoundGraph");
      char script[768];
      // The doubled percent signs become single ones, giving the script locals %l and %r for the
      // walls. The ball needs a global because it is looked up after the script has ended.
      std::snprintf(script, sizeof(script),
                    "%%l = new z2dSceneObject() { }; %%l.addToScene(RoundGraph); %%l.setPosition(-12, 0);"
                    "%%l.setCollisionActive(false, true); %%l.setImmovable(true);"
                    "%%r = new z2dSceneObject() { }; %%r.addToScene(RoundGraph); %%r.setPosition(12, 0);"
                    "%%r.setCollisionActive(false, true); %%r.setImmovable(true);"
                    "$Ball = new z2dSceneObject() { }; $Ball.addToScene(RoundGraph); $Ball.setPosition(%g, 0);"
                    "$Ball.setCollisionActive(true, false); $Ball.setCollisionResponse(%s);"
                    "$Ball.setCollisionMaxIterations(%d); $Ball.setFriction(0); $Ball.setLinearVelocity(1000, 0);",
                    c.startX, c.response, c.iterations);
      runScript(script);
      // Exactly one tick, because the counters read below are those of a single tick.
      tick(graph, 1);
      const z2dDebugStats& stats = graph->getDebugStats();
      EXPECT_EQ(stats.actCol, c.rounds);
      // Two face contacts per collision, counted before the response merges them.
      EXPECT_EQ(stats.contacts, 2 * c.rounds);
      // Each round's query offers the wall ahead.
      EXPECT_GE(stats.potCol, c.rounds);
      // The share of offered pairs that really collided, in percent: 4 offered and 3 collided
      // gives 75. The division needs potCol above zero, which the check before it covers, as each
      // row expects at least one round.
      EXPECT_FLOAT_EQ(stats.colHit, 100.0f / float(stats.potCol) * float(stats.actCol));
      const Point2F& position = sceneObject("$Ball")->getPhysics().getPosition();
      // The walls' inner faces are at -7 and 7 and the ball reaches 5 to each side, so its centre
      // has to end between -2 and 2. For the start at -3 this also shows that the overlap of 1 was
      // pushed out.
      EXPECT_GT(position.x, -2.0f - 1e-3f);
      EXPECT_LT(position.x, 2.0f + 1e-3f);
   }
}

TEST(Z2DSceneTick, ABallDroppedOnAFloorBouncesAndStaysFinite)
{
   z2dSceneGraph* graph = newGraph("BallGraph");
   // Positive y is down, so the force pulls the ball towards the floor. The floor is 20 high and
   // centred at 50.
   runScript("BallGraph.setConstantForce(\"0 100\", true);"
             "$Floor = new z2dSceneObject() { }; $Floor.addToScene(BallGraph); $Floor.setPosition(0, 50);"
             "$Floor.setSize(200, 20); $Floor.setImmovable(true); $Floor.setCollisionActive(false, true);"
             "$Ball = new z2dSceneObject() { }; $Ball.addToScene(BallGraph); $Ball.setPosition(0, 0);"
             "$Ball.setCollisionDetection(CIRCLE); $Ball.setCollisionActive(true, true);"
             "$Ball.setCollisionResponse(RIGID); $Ball.setRestitution(0.8);");
   z2dSceneObject* ball = sceneObject("$Ball");
   ASSERT_NE(ball, nullptr);
   // The floor's top is at 40; the ball's circle reaches 5 x sqrt(2) below its centre.
   const float lowest = 40.0f - 5.0f * std::sqrt(2.0f);
   int bounces = 0;
   // Starts as true so that the first turn upwards counts as a bounce.
   bool falling = true;
   for (int i = 0; i < 600; ++i)
   {
      tick(graph, 1);
      const Point2F& p = ball->getPhysics().getPosition();
      const Point2F& v = ball->getPhysics().getGrossLinearVelocity();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y)) << "tick " << i;
      ASSERT_LE(p.y, lowest + 0.01f) << "sank into the floor at tick " << i;
      ASSERT_GE(p.y, -1.0f) << "rose above its start at tick " << i;
      // A bounce is counted only on the tick where the speed changes from downward to upward, so a
      // long rise counts once.
      if (falling && v.y < 0.0f)
         ++bounces;
      // A speed of exactly 0 counts as falling, so the top of an arc or a moment of rest arms the
      // next count.
      falling = v.y >= 0.0f;
   }
   EXPECT_GE(bounces, 2);
}

TEST(Z2DSceneTick, TheMouseLockSetHoldsLockedObjectsUntilTheyGo)
{
   z2dSceneGraph* graph = newGraph("LockGraph");
   // $Lone is never added to a scene, which is what makes its lock request fail.
   runScript("$Locked = new z2dSceneObject() { }; $Locked.addToScene(LockGraph); $Locked.setMouseLocked(true);"
             "$Lone = new z2dSceneObject() { }; $Lone.setMouseLocked(true);");
   z2dSceneObject* locked = sceneObject("$Locked");
   ASSERT_NE(locked, nullptr);
   EXPECT_TRUE(graph->isMouseLocked(locked));
   EXPECT_TRUE(locked->getMouseLocked());
   EXPECT_FALSE(sceneObject("$Lone")->getMouseLocked()) << "outside a scene the lock is refused";
   runScript("$Locked.setMouseLocked(false);");
   EXPECT_TRUE(graph->getMouseLockedObjects().empty());
   // The object is deleted while still locked, so the pointer held above is dead from here on and
   // only the graph may be asked.
   runScript("$Locked.setMouseLocked(true); $Locked.delete(); $Lone.delete();");
   EXPECT_TRUE(graph->getMouseLockedObjects().empty()) << "deleting a locked object takes it out";
}

TEST(Z2DSceneTick, MouseEventsRaiseTheNamedCallbackWithModifierPointAndClicks)
{
   newGraph("MouseGraph");
   // The class field ties the object to the MouseLog namespace, where the callback is found by the
   // name given to onMouseEvent.
   runScript("function MouseLog::onMouseDown(%this, %modifier, %point, %clicks)"
             "{ $MouseHeard = %modifier @ \"|\" @ %point @ \"|\" @ %clicks; }"
             "$Clicked = new z2dSceneObject() { class = \"MouseLog\"; }; $Clicked.addToScene(MouseGraph);");
   GuiEvent event;
   event.modifier = 0x05;
   event.mouseClickCount = 2;
   sceneObject("$Clicked")->onMouseEvent("onMouseDown", event, Point2F(1.5f, -2.0f));
   // The modifier bits 0x05 arrive as the decimal 5, and the point as one string with six decimals
   // per coordinate.
   EXPECT_EQ(runScript("return $MouseHeard;"), "5|1.500000 -2.000000|2");
}
