// The scene's physics step with motion and collisions. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dMotionBench --benchmark_repetitions=5
// - movers/N: N objects gliding with a velocity, no collisions: ns per object per tick.
// - pileFalling, pileSettled: 2,000 bodies (every third a circle, sizes 6 to 12) dropped from a grid
//   of 40 columns into an open box 600 wide of immovable walls that only receive collisions, under
//   a constant force of 60 per second squared; RIGID response, restitution 0.2, friction 0.3,
//   density 0.01; 32 ms ticks. pileFalling times the first 60 ticks of a fresh pile, pileSettled
//   one tick after 300; potCol, actCol and contacts per tick beside the time, and the bodies left
//   inside the box.
// - box2dPileFalling, box2dPileSettled: Box2D 2.4 with the same bodies at the same places, the same
//   force, materials and 32 ms steps, at 10 world units to the metre so that its bodies (0.6 to
//   1.2 m in a 60 m box) sit in the range its tolerances are tuned for; 8 velocity and 3 position
//   iterations, no sleeping. Both sides do the whole work of a tick (forces, broad phase, narrow
//   phase, response, integration) for the same bodies; the solvers differ, so compare time per
//   tick and check that both keep their bodies.
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

#include <memory>
#include <vector>

namespace
{
   constexpr int kPileBodies = 2000;
   constexpr int kPileColumns = 40;
   constexpr int kFallingTicks = 60;
   constexpr int kSettleTicks = 300;
   constexpr F32 kTick = 0.032f;
   constexpr F32 kBoxWidth = 600.0f;
   constexpr F32 kFloorY = 300.0f; // the floor's top edge; y grows downward
   constexpr F32 kWallThickness = 40.0f;
   constexpr F32 kWallHeight = 2000.0f;
   constexpr F32 kForce = 60.0f;
   constexpr F32 kRestitution = 0.2f;
   constexpr F32 kFriction = 0.3f;
   constexpr F32 kDensity = 0.01f;
   /// Box2D's side: world units per metre.
   constexpr F32 kUnitsPerMetre = 10.0f;

   void startSim()
   {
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

   PileBody pileBody(int i)
   {
      const F32 spacing = kBoxWidth / F32(kPileColumns);
      PileBody body;
      body.position.set(-kBoxWidth * 0.5f + spacing * (F32(i % kPileColumns) + 0.5f),
                        kFloorY - spacing * (F32(i / kPileColumns) + 1.0f));
      body.size = 6.0f + F32((i * 5) % 7);
      body.circle = (i % 3) == 0;
      return body;
   }

   /// The floor and the two side walls: centre and size.
   struct Wall
   {
      Point2F centre, size;
   };
   const Wall kWalls[] = {
      {{0.0f, kFloorY + kWallThickness * 0.5f}, {kBoxWidth + 2.0f * kWallThickness, kWallThickness}},
      {{-kBoxWidth * 0.5f - kWallThickness * 0.5f, kFloorY - kWallHeight * 0.5f}, {kWallThickness, kWallHeight}},
      {{kBoxWidth * 0.5f + kWallThickness * 0.5f, kFloorY - kWallHeight * 0.5f}, {kWallThickness, kWallHeight}},
   };

   bool insideBox(F32 x, F32 y) { return y < kFloorY && x > -kBoxWidth * 0.5f && x < kBoxWidth * 0.5f; }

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
         object->setPosition(Point2F(F32(i % 100) * 20.0f, F32(i / 100) * 20.0f));
         object->getPhysics().setGrossLinearVelocity(Point2F(10.0f, 5.0f));
      }
      for (auto _ : state)
         graph->processTick();
      state.counters["ns/object"] =
         benchmark::Counter(F64(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
      graph->deleteObject();
   }

   z2dSceneGraph* buildPile(std::vector<z2dSceneObject*>& bodies)
   {
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      graph->setConstantForce(Point2F(0.0f, kForce), true);
      for (const Wall& w : kWalls)
      {
         z2dSceneObject* wall = addObject(graph);
         wall->setPosition(w.centre);
         wall->setSize(w.size);
         wall->getPhysics().setImmovable(true);
         wall->getPhysics().setCollisionResponse(z2dPhysics::RIGID);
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
         object->setRestitution(kRestitution);
         object->setFriction(kFriction);
         object->setDensity(kDensity);
         object->setCollisionActive(true, true);
         object->updateSpatialConfig(true);
         bodies.push_back(object);
      }
      return graph;
   }

   /// Times the ticks from `from` on, kFallingTicks of them when falling (a new pile each
   /// repetition of that stretch), else one tick per iteration.
   void pile(benchmark::State& state, bool falling)
   {
      startSim();
      std::vector<z2dSceneObject*> bodies;
      z2dSceneGraph* graph = buildPile(bodies);
      F64 potCol = 0, actCol = 0, contacts = 0, ticks = 0;
      if (!falling)
         for (int i = 0; i < kSettleTicks; ++i)
            graph->processTick();
      for (auto _ : state)
      {
         if (falling)
         {
            state.PauseTiming();
            graph->deleteObject();
            bodies.clear();
            graph = buildPile(bodies);
            state.ResumeTiming();
         }
         for (int i = 0; i < (falling ? kFallingTicks : 1); ++i)
         {
            graph->processTick();
            const z2dDebugStats& stats = graph->getDebugStats();
            potCol += stats.potCol;
            actCol += stats.actCol;
            contacts += stats.contacts;
            ++ticks;
         }
      }
      int inside = 0;
      for (z2dSceneObject* body : bodies)
         inside += insideBox(body->getPhysics().getPosition().x, body->getPhysics().getPosition().y);
      state.counters["potCol/tick"] = potCol / ticks;
      state.counters["actCol/tick"] = actCol / ticks;
      state.counters["contacts/tick"] = contacts / ticks;
      state.counters["inside"] = inside;
      state.counters["perTick"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
      graph->deleteObject();
   }
   void pileFalling(benchmark::State& state) { pile(state, true); }
   void pileSettled(benchmark::State& state) { pile(state, false); }

#ifdef ZEMORA_BENCH_BOX2D
   /// The pile in metres: positions, sizes and the force divided by kUnitsPerMetre; the density
   /// per square metre is the engine's per square unit times kUnitsPerMetre squared, so the
   /// masses are the engine's.
   std::unique_ptr<b2World> buildBox2DPile()
   {
      const F32 m = 1.0f / kUnitsPerMetre;
      auto world = std::make_unique<b2World>(b2Vec2(0.0f, kForce * m));
      world->SetAllowSleeping(false);
      for (const Wall& w : kWalls)
      {
         b2BodyDef def;
         def.position.Set(w.centre.x * m, w.centre.y * m);
         b2Body* wall = world->CreateBody(&def);
         b2PolygonShape shape;
         shape.SetAsBox(w.size.x * 0.5f * m, w.size.y * 0.5f * m);
         b2FixtureDef fixture;
         fixture.shape = &shape;
         fixture.friction = kFriction;
         fixture.restitution = kRestitution;
         wall->CreateFixture(&fixture);
      }
      for (int i = 0; i < kPileBodies; ++i)
      {
         const PileBody b = pileBody(i);
         b2BodyDef def;
         def.type = b2_dynamicBody;
         def.position.Set(b.position.x * m, b.position.y * m);
         b2Body* body = world->CreateBody(&def);
         b2FixtureDef fixture;
         b2CircleShape circle;
         b2PolygonShape box;
         if (b.circle)
         {
            circle.m_radius = b.size * 0.5f * m;
            fixture.shape = &circle;
         }
         else
         {
            box.SetAsBox(b.size * 0.5f * m, b.size * 0.5f * m);
            fixture.shape = &box;
         }
         fixture.density = kDensity * kUnitsPerMetre * kUnitsPerMetre;
         fixture.restitution = kRestitution;
         fixture.friction = kFriction;
         body->CreateFixture(&fixture);
      }
      return world;
   }

   void box2dPile(benchmark::State& state, bool falling)
   {
      std::unique_ptr<b2World> world = buildBox2DPile();
      F64 ticks = 0;
      if (!falling)
         for (int i = 0; i < kSettleTicks; ++i)
            world->Step(kTick, 8, 3);
      for (auto _ : state)
      {
         if (falling)
         {
            state.PauseTiming();
            world = buildBox2DPile();
            state.ResumeTiming();
         }
         for (int i = 0; i < (falling ? kFallingTicks : 1); ++i)
         {
            world->Step(kTick, 8, 3);
            ++ticks;
         }
      }
      int inside = 0;
      for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext())
         if (body->GetType() == b2_dynamicBody)
            inside += insideBox(body->GetPosition().x * kUnitsPerMetre, body->GetPosition().y * kUnitsPerMetre);
      state.counters["contacts/tick"] = F64(world->GetContactCount());
      state.counters["inside"] = inside;
      state.counters["perTick"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
   }
   void box2dPileFalling(benchmark::State& state) { box2dPile(state, true); }
   void box2dPileSettled(benchmark::State& state) { box2dPile(state, false); }
   BENCHMARK(box2dPileFalling)->Unit(benchmark::kMillisecond);
   BENCHMARK(box2dPileSettled)->Unit(benchmark::kMillisecond);
#endif
}

BENCHMARK(movers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(pileFalling)->Unit(benchmark::kMillisecond);
BENCHMARK(pileSettled)->Unit(benchmark::kMillisecond);
