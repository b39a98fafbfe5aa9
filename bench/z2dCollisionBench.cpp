// Collision tests per second between two bodies: circle-circle, circle-quad, quad-quad,
// 8-gon-8-gon and 64-gon-64-gon, static (overlapping, no motion) and swept (apart, closing within
// the step). Beside them, Box2D's narrow phase on the same shapes in the same run: the manifold
// functions (b2CollideCircles, b2CollidePolygonAndCircle, b2CollidePolygons) for the static pairs
// and b2TimeOfImpact for the swept ones. A manifold holds Box2D's points and normal in one body's
// own frame; the engine's status holds them in the world with the depth, so box2dWorldCollision
// times the manifold with its b2WorldManifold as well, the same answer in the same form. Box2D's
// polygons stop at 8 points, so the 64-gon stands alone. The two sides of a pair sit next to each other and take turns: the repetitions of every
// case run in a shuffled order (random interleaving is on unless the command line turns it off),
// so a slow stretch of the machine falls on both sides alike. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dCollisionBench --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true
#include "scene/physics/physics.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if ZEMORA_BENCH_BOX2D
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>
#endif

namespace
{
   enum Pair
   {
      CircleCircle,
      CircleQuad,
      QuadQuad,
      OctagonOctagon,
      Polygon64,
   };

   /// Points of each side's shape; 0 for a circle.
   void pointsOf(Pair pair, U32& source, U32& destination)
   {
      switch (pair)
      {
      case CircleCircle: source = destination = 0; break;
      case CircleQuad: source = 0; destination = 4; break;
      case QuadQuad: source = destination = 4; break;
      case OctagonOctagon: source = destination = 8; break;
      case Polygon64: source = destination = 64; break;
      }
   }

   /// The source: overlapping the destination by 2 (static) or 20 to its left, closing at 100
   /// per second over a step of 1 (swept). Rotated a little so that no axes line up.
   constexpr F32 kSweptStart = -30.0f;
   constexpr F32 kStaticStart = -8.0f;
   constexpr F32 kSpeed = 100.0f;
   constexpr F32 kSourceAngle = 10.0f, kDestinationAngle = -20.0f;

   void setUpBody(z2dPhysics& body, U32 points, const Point2F& position, const Point2F& velocity, F32 angle)
   {
      body.initialise(nullptr, "");
      body.setCollisionCircleSuperscribed(false);
      if (points == 0)
         body.setCollisionDetection(z2dPhysics::CIRCLE);
      else
      {
         body.setCollisionDetection(z2dPhysics::POLYGON);
         body.setCollisionPolyPrimitive(points);
      }
      body.setRotation(angle);
      body.setPosition(position);
      body.setGrossLinearVelocity(velocity);
   }

   void z2dCollision(benchmark::State& state)
   {
      if (!StringTable)
         _StringTable::create();
      const Pair pair = Pair(state.range(0));
      const bool swept = state.range(1) != 0;
      U32 sourcePoints = 0, destinationPoints = 0;
      pointsOf(pair, sourcePoints, destinationPoints);
      z2dPhysics source, destination;
      setUpBody(source, sourcePoints, Point2F(swept ? kSweptStart : kStaticStart, 1),
                Point2F(swept ? kSpeed : 0.0f, 0), kSourceAngle);
      setUpBody(destination, destinationPoints, Point2F(0, 0), Point2F(0, 0), kDestinationAngle);
      z2dCollisionStatus status;
      status.sourcePhysics = &source;
      status.destinationPhysics = &destination;
      int found = 0;
      for (auto _ : state)
      {
         found += z2dPhysics::calculateCollision(1.0f, status);
         benchmark::DoNotOptimize(status);
      }
      if (found != int(state.iterations()))
         state.SkipWithError("the pair did not collide");
      state.SetItemsProcessed(state.iterations());
   }




#if ZEMORA_BENCH_BOX2D
   /// The same shapes for Box2D: a circle of radius 5 or the primitive polygon of the engine's
   /// 10 x 10 body.
   struct Box2DShape
   {
      b2CircleShape circle;
      b2PolygonShape polygon;
      bool isCircle = false;
      const b2Shape* get() const { return isCircle ? static_cast<const b2Shape*>(&circle) : &polygon; }
   };

   void setUpShape(Box2DShape& shape, U32 points)
   {
      shape.isCircle = points == 0;
      shape.circle.m_radius = 5.0f;
      if (points == 4)
         shape.polygon.SetAsBox(5.0f, 5.0f);
      else if (points > 0)
      {
         std::vector<b2Vec2> vertices;
         const F32 step = 2.0f * b2_pi / F32(points);
         F32 angle = b2_pi / F32(points);
         for (U32 i = 0; i < points; ++i)
         {
            angle += step;
            vertices.push_back(b2Vec2(5.0f * std::cos(angle), 5.0f * std::sin(angle)));
         }
         shape.polygon.Set(vertices.data(), int32(points));
      }
   }

   /// world: each manifold is also turned into world points, normal and separations
   /// (b2WorldManifold), as the engine's status holds them.
   void box2dCollisionOf(benchmark::State& state, bool world)
   {
      const Pair pair = Pair(state.range(0));
      const bool swept = state.range(1) != 0;
      U32 sourcePoints = 0, destinationPoints = 0;
      pointsOf(pair, sourcePoints, destinationPoints);
      Box2DShape a, b;
      setUpShape(a, sourcePoints);
      setUpShape(b, destinationPoints);
      const F32 angleA = kSourceAngle * b2_pi / 180.0f, angleB = kDestinationAngle * b2_pi / 180.0f;
      int found = 0;
      if (!swept)
      {
         const b2Transform xfA(b2Vec2(kStaticStart, 1), b2Rot(angleA)), xfB(b2Vec2(0, 0), b2Rot(angleB));
         b2Manifold manifold;
         for (auto _ : state)
         {
            // Box2D's polygon-circle function takes the polygon first.
            if (a.isCircle && b.isCircle)
               b2CollideCircles(&manifold, &a.circle, xfA, &b.circle, xfB);
            else if (a.isCircle)
               b2CollidePolygonAndCircle(&manifold, &b.polygon, xfB, &a.circle, xfA);
            else
               b2CollidePolygons(&manifold, &a.polygon, xfA, &b.polygon, xfB);
            found += manifold.pointCount > 0;
            benchmark::DoNotOptimize(manifold);
            if (world)
            {
               b2WorldManifold inWorld;
               if (a.isCircle && !b.isCircle)
                  inWorld.Initialize(&manifold, xfB, b.get()->m_radius, xfA, a.get()->m_radius);
               else
                  inWorld.Initialize(&manifold, xfA, a.get()->m_radius, xfB, b.get()->m_radius);
               benchmark::DoNotOptimize(inWorld);
            }
         }
      }
      else
      {
         b2TOIInput input;
         input.proxyA.Set(a.get(), 0);
         input.proxyB.Set(b.get(), 0);
         input.sweepA = {b2Vec2(0, 0), b2Vec2(kSweptStart, 1), b2Vec2(kSweptStart + kSpeed, 1), angleA, angleA, 0};
         input.sweepB = {b2Vec2(0, 0), b2Vec2(0, 0), b2Vec2(0, 0), angleB, angleB, 0};
         input.tMax = 1.0f;
         b2TOIOutput output;
         for (auto _ : state)
         {
            b2TimeOfImpact(&output, &input);
            found += output.state == b2TOIOutput::e_touching;
            benchmark::DoNotOptimize(output);
         }
      }
      if (found != int(state.iterations()))
         state.SkipWithError("the pair did not collide");
      state.SetItemsProcessed(state.iterations());
   }

   void box2dCollision(benchmark::State& state) { box2dCollisionOf(state, false); }
   void box2dWorldCollision(benchmark::State& state) { box2dCollisionOf(state, true); }
#endif

   void registerPair(const char* name, void (*function)(benchmark::State&), int pair, int swept)
   {
      benchmark::RegisterBenchmark(name, function)->Args({pair, swept})->ArgNames({"pair", "swept"});
   }
}

int main(int argc, char** argv)
{
   for (int pair = CircleCircle; pair <= Polygon64; ++pair)
      for (int swept = 0; swept < 2; ++swept)
      {
         registerPair("z2dCollision", z2dCollision, pair, swept);
#if ZEMORA_BENCH_BOX2D
         if (pair <= OctagonOctagon)
            registerPair("box2dCollision", box2dCollision, pair, swept);
         if (pair <= OctagonOctagon && !swept)
            registerPair("box2dWorldCollision", box2dWorldCollision, pair, swept);
#endif
      }
   // Interleaving first, so that a flag on the command line can still turn it off.
   std::vector<char*> arguments(argv, argv + argc);
   char interleave[] = "--benchmark_enable_random_interleaving=true";
   arguments.insert(arguments.begin() + 1, interleave);
   int count = int(arguments.size());
   benchmark::Initialize(&count, arguments.data());
   if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
      return 1;
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
