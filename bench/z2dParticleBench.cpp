// Particles in one 32 ms tick: nanoseconds per particle per tick for 10,000 and 100,000 live
// particles with 1-key and 8-key life graphs (ageing, the life graphs, motion, the quad matrix
// and corners; nobody dies and nothing is emitted while timed). Then the per-particle line picks
// of the collision step against 100 static boxes, beside Box2D's b2World::RayCast over the same
// boxes (libbox2d-dev, linked by this benchmark only), one ray per particle from its position to
// its next one. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dParticleBench --benchmark_repetitions=5
#include "scene/debugStats.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "math/mRandom.h"
#include "sim/simBase.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#if ZEMORA_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

namespace
{
   constexpr F32 kTick = 0.032f;
   void quiet(U32, const char*) {}

   void startSim()
   {
      static bool started = [] {
         if (!StringTable)
            _StringTable::create();
         Con::init();
         Sim::init();
         Con::addOutputListener(&quiet);
         return true;
      }();
      (void)started;
   }

   /// One effect in a new scene with one emitter; its graphs set by script.
   struct Scene
   {
      z2dSceneGraph* graph = nullptr;
      z2dParticleEffect* effect = nullptr;
      z2dParticleEmitter* emitter = nullptr;
      Scene()
      {
         startSim();
         graph = new z2dSceneGraph();
         graph->registerObject();
         effect = new z2dParticleEffect();
         effect->registerObject();
         graph->addToScene(effect);
         emitter = effect->addEmitter(nullptr);
      }
      ~Scene() { graph->deleteObject(); }
      void key(const char* name, const std::string& keys)
      {
         z2dGraphField* field = emitter->getGraphs().find(name);
         field->clearDataKeys();
         F32 time = 0, value = 0;
         const char* text = keys.c_str();
         int used = 0;
         bool first = true;
         while (std::sscanf(text, "%f %f%n", &time, &value, &used) == 2)
         {
            if (first)
               field->setDataKeyValue(0, value);
            else
               field->addDataKey(time, value);
            first = false;
            text += used;
         }
      }
      /// count particles, moving in every direction, that live far longer than the timing.
      void fill(U32 count)
      {
         gRandomGenerator.setSeed(1234);
         key("particlelife_base", "0 1000");
         key("randommotion_base", "0 0");
         for (U32 i = 0; i < count; ++i)
            emitter->createParticle();
         emitter->stopEmitter();
      }
   };

   void particleTick(benchmark::State& state)
   {
      Scene scene;
      const U32 count = U32(state.range(0));
      if (state.range(1) > 1)
      {
         // Eight keys on every life graph the tick samples.
         std::string keys;
         for (int i = 0; i < 8; ++i)
            keys += std::to_string(i / 7.0) + " " + std::to_string(0.5 + 0.5 * (i % 2)) + " ";
         for (const char* name : {"sizex_life", "sizey_life", "speed_life", "spin_life", "fixedforce_life",
                                  "randommotion_life", "red_life", "green_life", "blue_life", "visibility_life"})
            scene.key(name, keys);
      }
      scene.key("spin_base", "0 90");
      scene.fill(count);
      z2dDebugStats stats;
      for (auto _ : state)
         scene.emitter->integrateParticles(0, kTick, stats);
      benchmark::DoNotOptimize(scene.emitter->getNewestParticle()->position);
      state.counters["ns_per_particle"] =
         benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }
   BENCHMARK(particleTick)->Args({10000, 1})->Args({10000, 8})->Args({100000, 1})->Args({100000, 8})->Unit(benchmark::kMicrosecond);

   constexpr U32 kPickParticles = 10000;
   /// The 100 boxes: a 10 x 10 grid of 4 x 4 boxes 20 units apart around the origin.
   Point2F boxCentre(int i) { return Point2F(F32(i % 10) * 20.0f - 90.0f, F32(i / 10) * 20.0f - 90.0f); }

   void particleLinePicks(benchmark::State& state)
   {
      Scene scene;
      for (int i = 0; i < 100; ++i)
      {
         z2dSceneObject* box = new z2dSceneObject();
         box->registerObject();
         box->setSize(Point2F(4, 4));
         box->setPosition(boxCentre(i));
         scene.graph->addToScene(box);
      }
      // Particles spread over the grid, moving 25 units a tick: most rays cross a cell or two.
      scene.effect->setSize(Point2F(200, 200));
      scene.emitter->setEmitterType(z2dParticleEmitter::AREA);
      scene.key("speed_base", "0 100");
      scene.key("emissionforce_base", "0 7.8");
      scene.fill(kPickParticles);
      // Nothing responds: the rays stay the same every iteration.
      scene.effect->getPhysics().setCollisionResponse(z2dPhysics::RIGID);
      for (auto _ : state)
         benchmark::DoNotOptimize(scene.emitter->collideParticles(*scene.effect, kTick));
      state.counters["ns_per_particle"] = benchmark::Counter(double(kPickParticles), benchmark::Counter::kIsIterationInvariantRate |
                                                                                       benchmark::Counter::kInvert);
   }
   BENCHMARK(particleLinePicks)->Unit(benchmark::kMicrosecond);

#if ZEMORA_BENCH_BOX2D
   struct NearestHit : b2RayCastCallback
   {
      float fraction = 1.0f;
      float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float hit) override
      {
         fraction = hit;
         return hit;
      }
   };

   void box2dRayCasts(benchmark::State& state)
   {
      // The same rays as the engine's: taken from the same particles.
      Scene scene;
      scene.effect->setSize(Point2F(200, 200));
      scene.emitter->setEmitterType(z2dParticleEmitter::AREA);
      scene.key("speed_base", "0 100");
      scene.key("emissionforce_base", "0 7.8");
      scene.fill(kPickParticles);
      std::vector<std::pair<b2Vec2, b2Vec2>> rays;
      for (const z2dParticleNode* node = scene.emitter->getOldestParticle(); node; node = node->next)
         rays.push_back({b2Vec2(node->position.x, node->position.y),
                         b2Vec2(node->position.x + node->velocity.x * node->speed * kTick,
                                node->position.y + node->velocity.y * node->speed * kTick)});
      b2World world(b2Vec2(0, 0));
      b2PolygonShape shape;
      shape.SetAsBox(2.0f, 2.0f);
      for (int i = 0; i < 100; ++i)
      {
         b2BodyDef definition;
         definition.position.Set(boxCentre(i).x, boxCentre(i).y);
         world.CreateBody(&definition)->CreateFixture(&shape, 0.0f);
      }
      for (auto _ : state)
         for (const auto& [from, to] : rays)
         {
            NearestHit hit;
            world.RayCast(&hit, from, to);
            benchmark::DoNotOptimize(hit.fraction);
         }
      state.counters["ns_per_particle"] = benchmark::Counter(double(kPickParticles), benchmark::Counter::kIsIterationInvariantRate |
                                                                                       benchmark::Counter::kInvert);
   }
   BENCHMARK(box2dRayCasts)->Unit(benchmark::kMicrosecond);
#endif
}
