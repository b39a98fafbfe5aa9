// The scene's physics step with motion and collisions. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dMotionBench --benchmark_repetitions=5
// - movers/N: N objects gliding with a velocity, no collisions: ns per object per tick.
// - pile: 2,000 circles and boxes of mixed sizes in a walled box under a constant force, all
//   sending and receiving with RIGID response, timed once settled; potCol, actCol and contacts per
//   tick beside the time. box2dPile: Box2D 2.4 stepping the same bodies at 32 ms (the solvers
//   differ: compare time per tick).
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

#include <vector>

namespace
{
   constexpr int kPileBodies = 2000;
   constexpr int kSettleTicks = 300;
   // Distance from the centre to the inner face of each wall: walls are 20 thick and centred 10
   // further out, at 410, so the bodies have 800 by 800 to move in.
   constexpr F32 kBoxHalf = 400.0f;
   constexpr F32 kGravity = 50.0f;

   void startSim()
   {
      // The library may call a benchmark function several times in one process, so this flag lets
      // the console and simulation start on the first call alone.
      static bool started = false;
      if (started)
         return;
      started = true;
      if (!StringTable)
         _StringTable::create();
      Con::init();
      Sim::init();
   }

   /// Body i of the pile: where it starts, its size, and whether it is a circle.
   struct PileBody
   {
      Point2F position;
      F32 size;
      bool circle;
   };

   // Depends on nothing but i, so the engine's pile and the Box2D pile start from identical
   // bodies.
   PileBody pileBody(int i)
   {
      const int columns = 50;
      const F32 spacing = 14.0f;
      PileBody body;
      // Rows of 50, 14 apart, starting 30 inside the low corner. Body 53 is column 3, row 1, at
      // (-328, -356). The largest size is 9, so neighbours start with a gap between them.
      body.position.set(-kBoxHalf + 30.0f + F32(i % columns) * spacing, -kBoxHalf + 30.0f + F32(i / columns) * spacing);
      // Sizes run from 4 to 9. Since 7 leaves 1 when divided by 6, this repeats with i % 6, so
      // circles (even i) get 4, 6 or 8 and boxes 5, 7 or 9.
      body.size = 4.0f + F32((i * 7) % 6);
      body.circle = (i % 2) == 0;
      return body;
   }

   z2dSceneObject* addObject(z2dSceneGraph* graph)
   {
      z2dSceneObject* object = new z2dSceneObject;
      object->registerObject();
      graph->addToScene(object, false);
      return object;
   }

   void movers(benchmark::State& state)
   {
      startSim();
      const int count = int(state.range(0));
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      for (int i = 0; i < count; ++i)
      {
         z2dSceneObject* object = addObject(graph);
         // Rows of 100, 20 apart: object 250 starts at (1000, 40). More objects add rows and leave
         // the spacing as it is.
         object->setPosition(Point2F(F32(i % 100) * 20.0f, F32(i / 100) * 20.0f));
         object->getPhysics().setGrossLinearVelocity(Point2F(10.0f, 5.0f));
      }
      for (auto _ : state)
         graph->processTick();
      // The rate is count times iterations over the elapsed time, and kInvert turns it into time
      // per object: 1,000 objects at 50 us a tick give 50 ns.
      state.counters["ns/object"] =
         benchmark::Counter(F64(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
      graph->deleteObject();
   }

   void pile(benchmark::State& state)
   {
      startSim();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      // The force points towards positive y, so the bodies gather at the second wall, the one at y
      // = 410.
      graph->setConstantForce(Point2F(0.0f, kGravity), true);
      // Four immovable walls.
      const Point2F wallPositions[] = {{0, -kBoxHalf - 10}, {0, kBoxHalf + 10}, {-kBoxHalf - 10, 0}, {kBoxHalf + 10, 0}};
      // Full sizes, 840 by 20: each wall reaches 420 either way, so walls overlap at the corners
      // and leave no gap.
      const Point2F wallSizes[] = {{2 * kBoxHalf + 40, 20}, {2 * kBoxHalf + 40, 20}, {20, 2 * kBoxHalf + 40}, {20, 2 * kBoxHalf + 40}};
      for (int i = 0; i < 4; ++i)
      {
         z2dSceneObject* wall = addObject(graph);
         wall->setPosition(wallPositions[i]);
         wall->setSize(wallSizes[i]);
         wall->getPhysics().setImmovable(true);
         wall->setCollisionActive(false, true);
         wall->updateSpatialConfig(true);
      }
      for (int i = 0; i < kPileBodies; ++i)
      {
         const PileBody b = pileBody(i);
         z2dSceneObject* object = addObject(graph);
         object->setPosition(b.position);
         object->setSize(Point2F(b.size, b.size));
         if (b.circle)
            object->getPhysics().setCollisionDetection(z2dPhysics::CIRCLE);
         object->getPhysics().setCollisionResponse(z2dPhysics::RIGID);
         object->getPhysics().setRestitution(0.2f);
         object->setCollisionActive(true, true);
         object->updateSpatialConfig(true);
      }
      // Runs before the timed loop, so the fall and the first impacts stay out of the result. Each
      // call of this function builds and settles a new pile.
      for (int i = 0; i < kSettleTicks; ++i)
         graph->processTick();
      F64 potCol = 0, actCol = 0, contacts = 0;
      for (auto _ : state)
      {
         graph->processTick();
         const z2dDebugStats& stats = graph->getDebugStats();
         // Read after every tick and summed; kAvgIterations below divides by the tick count, so
         // readings of 10, 12 and 14 report 12.
         potCol += stats.potCol;
         actCol += stats.actCol;
         contacts += stats.contacts;
      }
      state.counters["potCol/tick"] = benchmark::Counter(potCol, benchmark::Counter::kAvgIterations);
      state.counters["actCol/tick"] = benchmark::Counter(actCol, benchmark::Counter::kAvgIterations);
      state.counters["contacts/tick"] = benchmark::Counter(contacts, benchmark::Counter::kAvgIterations);
      graph->deleteObject();
   }

#ifdef ZEMORA_BENCH_BOX2D
   void box2dPile(benchmark::State& state)
   {
      b2World world(b2Vec2(0.0f, kGravity));
      const b2Vec2 wallPositions[] = {{0, -kBoxHalf - 10}, {0, kBoxHalf + 10}, {-kBoxHalf - 10, 0}, {kBoxHalf + 10, 0}};
      // SetAsBox takes half extents, so these are half of the sizes in pile: 420 by 10 for an 840
      // by 20 wall.
      const b2Vec2 wallHalves[] = {{kBoxHalf + 20, 10}, {kBoxHalf + 20, 10}, {10, kBoxHalf + 20}, {10, kBoxHalf + 20}};
      for (int i = 0; i < 4; ++i)
      {
         // A new b2BodyDef is static, which keeps the walls in place without a density.
         b2BodyDef def;
         def.position = wallPositions[i];
         b2Body* wall = world.CreateBody(&def);
         b2PolygonShape shape;
         shape.SetAsBox(wallHalves[i].x, wallHalves[i].y);
         wall->CreateFixture(&shape, 0.0f);
      }
      for (int i = 0; i < kPileBodies; ++i)
      {
         const PileBody b = pileBody(i);
         b2BodyDef def;
         def.type = b2_dynamicBody;
         def.position.Set(b.position.x, b.position.y);
         b2Body* body = world.CreateBody(&def);
         b2FixtureDef fixture;
         // Both shapes are declared outside the branches because fixture.shape merely points at
         // one until CreateFixture, which makes its own copy.
         b2CircleShape circle;
         b2PolygonShape box;
         if (b.circle)
         {
            circle.m_radius = b.size * 0.5f;
            fixture.shape = &circle;
         }
         else
         {
            box.SetAsBox(b.size * 0.5f, b.size * 0.5f);
            fixture.shape = &box;
         }
         // Mass follows area: a box of size 9 weighs 0.81.
         fixture.density = 0.01f;
         fixture.restitution = 0.2f;
         body->CreateFixture(&fixture);
      }
      // The same step as the timed one, with 8 velocity and 3 position iterations; 300 of them
      // simulate 9.6 seconds.
      for (int i = 0; i < kSettleTicks; ++i)
         world.Step(0.032f, 8, 3);
      for (auto _ : state)
         world.Step(0.032f, 8, 3);
      // A single reading after the last step, where pile reports an average. Box2D's count
      // includes pairs whose bounding boxes overlap without the shapes touching.
      state.counters["contacts/tick"] = F64(world.GetContactCount());
   }
   BENCHMARK(box2dPile)->Unit(benchmark::kMillisecond);
#endif
}

// Each Arg arrives as state.range(0), the object count. The unit applies to the time columns and
// not to the ns/object counter.
BENCHMARK(movers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(pile)->Unit(benchmark::kMillisecond);
