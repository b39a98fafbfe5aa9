// Collisions against a tile layer: 500 moving 12 x 12 objects over a 256 x 256 layer of 16-unit
// tiles, one tile in eight solid (collision on), every object sending with BOUNCE response, so each
// one's sweep meets the layer through the scene's own collision path every tick. Time per tick, and
// potCol/actCol per tick. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dTileCollisionBench --benchmark_repetitions=5
// Beside it, with Box2D 2.4 found (libbox2d-dev, linked by this benchmark only), the same solid
// tiles as static boxes (one tile a metre):
// - box2dWorld: a b2World with the 500 movers as dynamic boxes (no gravity, restitution 1), one
//   Step per tick; the solver runs too, so it is the upper side of the comparison.
// - box2dTreeQueries: the tiles in a b2DynamicTree, each mover's swept box of the tick queried
//   against it (broad phase alone, no narrow phase, no response): the lower side.
#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "scene/object/worldLimit.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "sim/simManager.h"
#include "benchTileSheet.h"

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
   constexpr S32 kSide = 256;
   constexpr F32 kTile = 16.0f;
   constexpr F32 kMover = 12.0f;
   constexpr int kMovers = 500;
   constexpr F32 kTickSeconds = 0.032f;

   /// The solid tiles: a fixed scatter, one cell in eight.
   bool solid(S32 x, S32 y) { return ((U32(x) * 2654435761u) ^ (U32(y) * 40503u)) % 8 == 0; }

   /// Mover i: a free cell's centre and a velocity (world units a second), from one linear congruence.
   struct Mover
   {
      Point2F position;
      Point2F velocity;
   };

   std::vector<Mover> movers()
   {
      std::vector<Mover> list;
      U32 seed = 12345;
      auto next = [&seed](U32 range) {
         seed = seed * 1664525u + 1013904223u;
         return (seed >> 8) % range;
      };
      while (list.size() < size_t(kMovers))
      {
         const S32 x = S32(next(kSide)), y = S32(next(kSide));
         const F32 vx = F32(next(200)) - 100.0f, vy = F32(next(200)) - 100.0f;
         if (solid(x, y))
            continue;
         list.push_back({Point2F((F32(x) + 0.5f) * kTile, (F32(y) + 0.5f) * kTile), Point2F(vx, vy)});
      }
      return list;
   }

   void startTiles() { startSimWithTileSheet("zemoraTileCollisionBench"); }

   void engineTick(benchmark::State& state)
   {
      startTiles();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      z2dTileMap* map = dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap());
      z2dTileLayer* layer = dynamic_cast<z2dTileLayer*>(Sim::findObject(map->createTileLayer(kSide, kSide, kTile, kTile)));
      const F32 extent = F32(kSide) * kTile;
      layer->setArea(Point2F(0.0f, 0.0f), Point2F(extent, extent));
      layer->updateSpatialConfig(false);
      U32 solidCount = 0;
      for (S32 y = 0; y < kSide; ++y)
         for (S32 x = 0; x < kSide; ++x)
         {
            layer->setStaticTile(x, y, "BenchSheet", U32(x + y) % 8);
            if (solid(x, y))
            {
               layer->setTileCollisionActive(x, y, true);
               ++solidCount;
            }
         }
      layer->setCollisionActive(false, true);
      for (const Mover& m : movers())
      {
         z2dSceneObject* object = new z2dSceneObject;
         object->registerObject();
         graph->addToScene(object, false);
         object->setPosition(m.position);
         object->setSize(Point2F(kMover, kMover));
         object->getPhysics().setGrossLinearVelocity(m.velocity);
         object->getPhysics().setCollisionResponse(z2dPhysics::BOUNCE);
         object->setCollisionActive(true, false);
         object->setWorldLimit(z2dWorldLimit::BOUNCE, Point2F(0.0f, 0.0f), Point2F(extent, extent), false);
         object->updateSpatialConfig(true);
      }
      // The first ticks place every tile body the movers meet; time the steady state.
      for (int i = 0; i < 30; ++i)
         graph->processTick();
      F64 potCol = 0, actCol = 0;
      for (auto _ : state)
      {
         graph->processTick();
         const z2dDebugStats& stats = graph->getDebugStats();
         potCol += stats.potCol;
         actCol += stats.actCol;
      }
      state.counters["solidTiles"] = F64(solidCount);
      state.counters["potCol/tick"] = benchmark::Counter(potCol, benchmark::Counter::kAvgIterations);
      state.counters["actCol/tick"] = benchmark::Counter(actCol, benchmark::Counter::kAvgIterations);
      graph->deleteObject();
   }

#ifdef ZEMORA_BENCH_BOX2D
   // Box2D's units are metres: one tile a metre, so every length and speed is divided by kTile.
   void box2dWorld(benchmark::State& state)
   {
      b2World world(b2Vec2(0.0f, 0.0f));
      b2BodyDef groundDef;
      b2Body* ground = world.CreateBody(&groundDef);
      for (S32 y = 0; y < kSide; ++y)
         for (S32 x = 0; x < kSide; ++x)
            if (solid(x, y))
            {
               b2PolygonShape box;
               box.SetAsBox(0.5f, 0.5f, b2Vec2(F32(x) + 0.5f, F32(y) + 0.5f), 0.0f);
               ground->CreateFixture(&box, 0.0f);
            }
      // The world limit: four walls around the layer.
      const F32 side = F32(kSide);
      b2EdgeShape edge;
      const b2Vec2 corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
      for (int i = 0; i < 4; ++i)
      {
         edge.SetTwoSided(corners[i], corners[(i + 1) % 4]);
         ground->CreateFixture(&edge, 0.0f);
      }
      const F32 half = kMover * 0.5f / kTile;
      for (const Mover& m : movers())
      {
         b2BodyDef def;
         def.type = b2_dynamicBody;
         def.fixedRotation = true;
         def.position.Set(m.position.x / kTile, m.position.y / kTile);
         def.linearVelocity.Set(m.velocity.x / kTile, m.velocity.y / kTile);
         b2Body* body = world.CreateBody(&def);
         b2PolygonShape box;
         box.SetAsBox(half, half);
         b2FixtureDef fixture;
         fixture.shape = &box;
         fixture.density = 1.0f;
         fixture.friction = 0.0f;
         fixture.restitution = 1.0f;
         body->CreateFixture(&fixture);
      }
      for (int i = 0; i < 30; ++i)
         world.Step(kTickSeconds, 8, 3);
      F64 contacts = 0;
      for (auto _ : state)
      {
         world.Step(kTickSeconds, 8, 3);
         contacts += world.GetContactCount();
      }
      state.counters["contacts/tick"] = benchmark::Counter(contacts, benchmark::Counter::kAvgIterations);
   }
   BENCHMARK(box2dWorld)->Unit(benchmark::kMicrosecond);

   struct TreeHits
   {
      int hits = 0;
      bool QueryCallback(int32) { ++hits; return true; }
   };

   void box2dTreeQueries(benchmark::State& state)
   {
      b2DynamicTree tree;
      for (S32 y = 0; y < kSide; ++y)
         for (S32 x = 0; x < kSide; ++x)
            if (solid(x, y))
            {
               b2AABB box;
               box.lowerBound.Set(F32(x), F32(y));
               box.upperBound.Set(F32(x) + 1.0f, F32(y) + 1.0f);
               tree.CreateProxy(box, nullptr);
            }
      std::vector<Mover> list = movers();
      for (Mover& m : list)
      {
         m.position *= 1.0f / kTile;
         m.velocity *= 1.0f / kTile;
      }
      const F32 half = kMover * 0.5f / kTile;
      const F32 side = F32(kSide);
      F64 hits = 0;
      for (auto _ : state)
      {
         TreeHits found;
         for (Mover& m : list)
         {
            // The swept box of this tick, then the move, bouncing off the layer's edges as the
            // engine's world limit does (the tiles do not turn it back: no response here).
            const Point2F to = m.position + m.velocity * kTickSeconds;
            b2AABB swept;
            swept.lowerBound.Set(std::min(m.position.x, to.x) - half, std::min(m.position.y, to.y) - half);
            swept.upperBound.Set(std::max(m.position.x, to.x) + half, std::max(m.position.y, to.y) + half);
            tree.Query(&found, swept);
            m.position = to;
            if (m.position.x < half || m.position.x > side - half)
               m.velocity.x = -m.velocity.x;
            if (m.position.y < half || m.position.y > side - half)
               m.velocity.y = -m.velocity.y;
         }
         hits += found.hits;
      }
      state.counters["hits/tick"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
   }
   BENCHMARK(box2dTreeQueries)->Unit(benchmark::kMicrosecond);
#endif
}

BENCHMARK(engineTick)->Unit(benchmark::kMicrosecond);
