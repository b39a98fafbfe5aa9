// One renderView of a scene of 10,000 objects spread over 32 layers, in a real OpenGL context
// (Mesa's llvmpipe under a virtual X server), with a stub kind whose renderObject draws one
// untextured quad: gathering, the per-layer sort (Normal by serial, or Y Axis by the sort point)
// and the draw calls. A variant whose stub draws nothing leaves the scene's own share: gathering
// and sorting. Each frame ends by reading one pixel back, so the time includes the rasteriser's.
// Run it with a display, pinned to one CPU:
//    taskset -c 2 tests/support/withXvfb.sh bench/bench_z2dRenderViewBench --benchmark_repetitions=5
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "gl/platformGL.h"
#include "sim/simManager.h"
#include "support/glTestContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
   constexpr int kObjects = 10000;
   constexpr int kWidth = 640, kHeight = 480;
   bool gDrawQuads = true;

   class StubKind : public z2dSceneObject
   {
   public:
      void renderObject(const RectF&, const RectF&) override
      {
         if (!gDrawQuads)
            return;
         const Point2F* corners = getWorldCorners();
         glBegin(GL_QUADS);
         for (int i = 0; i < 4; ++i)
            glVertex2f(corners[i].x, corners[i].y);
         glEnd();
      }
   };

   struct Fixture
   {
      std::unique_ptr<GLTestContext> context;
      z2dSceneGraph* graph = nullptr;
   };

   Fixture& fixture()
   {
      static Fixture f = [] {
         Fixture made;
         if (!StringTable)
            _StringTable::create();
         Con::init();
         Sim::init();
         made.context = std::make_unique<GLTestContext>(kWidth, kHeight);
         if (!made.context->ok())
            return made;
         made.graph = new z2dSceneGraph;
         made.graph->registerObject();
         std::mt19937 random(7);
         std::uniform_real_distribution<float> x(-320.0f, 320.0f), y(-240.0f, 240.0f);
         for (int i = 0; i < kObjects; ++i)
         {
            StubKind* object = new StubKind;
            object->registerObject();
            object->setLayer(i % 32);
            object->setSize(Point2F(8.0f, 8.0f));
            object->setPosition(Point2F(x(random), y(random)));
            object->setSortPoint(Point2F(0.0f, 1.0f));
            made.graph->addToScene(object, false);
         }
         glViewport(0, 0, kWidth, kHeight);
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         glOrtho(-320, 320, 240, -240, -1, 1);
         glMatrixMode(GL_MODELVIEW);
         glLoadIdentity();
         return made;
      }();
      return f;
   }

   void renderScene(benchmark::State& state, S32 sortMode, bool drawQuads)
   {
      Fixture& f = fixture();
      if (!f.graph)
      {
         state.SkipWithError(f.context ? f.context->error().c_str() : "no context");
         return;
      }
      for (U32 layer = 0; layer < 32; ++layer)
         f.graph->setLayerSortMode(layer, sortMode);
      gDrawQuads = drawQuads;
      z2dDebugStats stats;
      for (auto _ : state)
      {
         glClear(GL_COLOR_BUFFER_BIT);
         f.graph->renderView(RectF(-320, -240, 640, 480), ~0u, ~0u, stats);
         benchmark::DoNotOptimize(f.context->pixel(1, 1));
      }
      state.counters["drawn"] = stats.actRender;
      state.counters["sorted"] = stats.sortedObjects;
   }

   void normalSortingWithQuads(benchmark::State& state) { renderScene(state, 0, true); }
   void yAxisSortingWithQuads(benchmark::State& state) { renderScene(state, 1, true); }
   void normalSortingGatherAndSortOnly(benchmark::State& state) { renderScene(state, 0, false); }
   void yAxisSortingGatherAndSortOnly(benchmark::State& state) { renderScene(state, 1, false); }
}

BENCHMARK(normalSortingWithQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(yAxisSortingWithQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(normalSortingGatherAndSortOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(yAxisSortingGatherAndSortOnly)->Unit(benchmark::kMillisecond);
