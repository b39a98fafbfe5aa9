// One 32 ms tick of 10,000 free 2D bodies: forces, damping and the spatial update with the tick
// history, as a scene graph will drive every object's physics. Beside it, Box2D stepping 10,000
// free bodies for the same tick: with mass data only (integration alone, the like-for-like
// figure), and with a box each whose collision filter matches nothing (integration plus the
// broad phase's upkeep, no contact ever made). Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dPhysicsBench --benchmark_repetitions=5
#include "scene/physics/physics.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "math/mRandom.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#if ZEMORA_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

namespace
{
   constexpr int kBodies = 10000;
   constexpr F32 kTick = 0.032f;
   const Point2F kGravity(0.0f, 10.0f);

   void z2dFreeBodies(benchmark::State& state)
   {
      if (!StringTable)
         _StringTable::create();
      gRandomGenerator.setSeed(1234);
      std::vector<std::unique_ptr<z2dPhysics>> bodies;
      for (int i = 0; i < kBodies; ++i)
      {
         auto body = std::make_unique<z2dPhysics>();
         body->initialise(nullptr, "");
         body->setPosition(Point2F(F32(i % 100) * 20.0f, F32(i / 100) * 20.0f));
         body->setGrossLinearVelocity(Point2F(getRandomF(-50, 50), getRandomF(-50, 50)));
         body->setGrossAngularVelocity(getRandomF(-90, 90));
         body->setDamping(0.1f);
         body->setConstantForce(kGravity, true);
         bodies.push_back(std::move(body));
      }
      for (auto _ : state)
         for (auto& body : bodies)
         {
            z2dPhysics& p = *body;
            p.addForce(p.getConstantForce() * (p.isConstantForceGravitic() ? p.getMass() : 1.0f));
            p.updateNetVelocity(kTick);
            p.updateGrossVelocity(kTick);
            p.updateSpatials(p.getPositionTargetTime(kTick), false);
            p.updateTickPosition();
            p.updateTickRotation();
         }
      benchmark::DoNotOptimize(bodies.front()->getPosition());
      state.counters["ns_per_body"] = benchmark::Counter(double(kBodies), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
   }
   BENCHMARK(z2dFreeBodies)->Unit(benchmark::kMicrosecond);

#if ZEMORA_BENCH_BOX2D
   /// withShapes: each body carries a box whose filter matches nothing, so the broad phase keeps
   /// its proxies and rejects every pair; without, bodies have mass data only (integration alone).
   void box2dBodies(benchmark::State& state, bool withShapes)
   {
      gRandomGenerator.setSeed(1234);
      b2World world(b2Vec2(kGravity.x, kGravity.y));
      b2PolygonShape box;
      box.SetAsBox(5.0f, 5.0f);
      for (int i = 0; i < kBodies; ++i)
      {
         b2BodyDef definition;
         definition.type = b2_dynamicBody;
         definition.position.Set(F32(i % 100) * 20.0f, F32(i / 100) * 20.0f);
         definition.linearVelocity.Set(getRandomF(-50, 50), getRandomF(-50, 50));
         definition.angularVelocity = getRandomF(-90, 90) * 0.017453292f;
         definition.linearDamping = 0.1f;
         definition.angularDamping = 0.1f;
         definition.allowSleep = false;
         b2Body* body = world.CreateBody(&definition);
         if (withShapes)
         {
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 0.01f;
            fixture.filter.maskBits = 0;
            body->CreateFixture(&fixture);
         }
         else
         {
            b2MassData mass;
            mass.mass = 1.0f;
            mass.center.SetZero();
            mass.I = 100.0f / 6.0f;
            body->SetMassData(&mass);
         }
      }
      for (auto _ : state)
         world.Step(kTick, 8, 3);
      benchmark::DoNotOptimize(world.GetBodyList()->GetPosition());
      state.counters["ns_per_body"] = benchmark::Counter(double(kBodies), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
   }
   void box2dFreeBodies(benchmark::State& state) { box2dBodies(state, false); }
   void box2dFreeBodiesWithShapes(benchmark::State& state) { box2dBodies(state, true); }
   BENCHMARK(box2dFreeBodies)->Unit(benchmark::kMicrosecond);
   BENCHMARK(box2dFreeBodiesWithShapes)->Unit(benchmark::kMicrosecond);
#endif
}
