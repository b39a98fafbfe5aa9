// The scene window's two fixed costs.
//
// Object mouse dispatch: 10,000 boxes of 4 x 4 scattered over the 100 x 75 world units the window
// shows, so every pointer position has a few boxes under it; the pointer visits 1,000 fixed
// pixels in turn. Timed: the graph's point pick alone (pick and clear), the whole object dispatch
// of a mouse move (pick, leave, enter, move on every object that uses mouse events, with no
// script callbacks defined), and beside them Chipmunk2D's cpSpacePointQuery over the same boxes
// (libchipmunk-dev, linked by this benchmark only) at the same world points, with its default
// bounding-box tree and with a spatial hash of 4-unit cells.
//
// Frame time: one 640 x 480 scene window over an empty scene, drawn by the canvas with its swap,
// beside the same canvas showing a plain control, so the difference is the window's own share.
// Needs a display (Mesa's software renderer under a virtual X server); the mouse benchmarks do not.
// Run pinned to one CPU:
//    taskset -c 2 tests/support/withXvfb.sh build/bench/bench_z2dSceneWindowBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "scene/window/sceneWindow.h"
#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "host/glContext.h"
#include "platform/platformWindow.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#if ZEMORA_BENCH_CHIPMUNK
#include <chipmunk/chipmunk.h>
#endif

#include <chrono>
#include <random>
#include <vector>

namespace
{
   constexpr int kObjects = 10000;
   constexpr int kPointer = 1000;
   constexpr F32 kBoxSize = 4.0f;
   constexpr int kWindowWidth = 320, kWindowHeight = 240;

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
      if (!ResourceManager::isCreated())
         ResourceManager::create();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   /// The boxes' centres inside the default camera's area, and the pointer's pixels.
   struct Workload
   {
      std::vector<Point2F> centres;
      std::vector<Point2I> pixels;

      Workload()
      {
         std::mt19937 random(11);
         std::uniform_real_distribution<F32> x(-50.0f, 50.0f), y(-37.5f, 37.5f);
         for (int i = 0; i < kObjects; ++i)
            centres.emplace_back(x(random), y(random));
         std::uniform_int_distribution<S32> px(0, kWindowWidth - 1), py(0, kWindowHeight - 1);
         for (int i = 0; i < kPointer; ++i)
            pixels.emplace_back(px(random), py(random));
      }
   };

   const Workload& workload()
   {
      static const Workload w;
      return w;
   }

   /// The scene and a window over it at the canvas origin, with the default camera.
   struct MouseScene
   {
      z2dSceneGraph* graph = nullptr;
      z2dSceneWindow* window = nullptr;
      std::vector<Point2F> worldPoints; // the pointer's pixels in world units

      MouseScene()
      {
         startSim();
         graph = new z2dSceneGraph;
         graph->registerObject();
         for (const Point2F& centre : workload().centres)
         {
            z2dSceneObject* object = new z2dSceneObject;
            object->registerObject();
            object->setSize(Point2F(kBoxSize, kBoxSize));
            object->setPosition(centre);
            object->setUseMouseEvents(true);
            graph->addToScene(object, false);
         }
         Sim::findObject(Con::evaluate("return new z2dSceneWindow() { extent = \"320 240\"; useWindowMouseEvents = false;"
                                       " useObjectMouseEvents = true; };",
                                       false),
                         window);
         window->setSceneGraph(graph);
         window->calculateCurrentView();
         for (const Point2I& pixel : workload().pixels)
            worldPoints.push_back(window->windowToWorldPoint(Point2F(F32(pixel.x), F32(pixel.y))));
      }
   };

   MouseScene& mouseScene()
   {
      static MouseScene scene;
      return scene;
   }

   void zemoraPointPick(benchmark::State& state)
   {
      MouseScene& scene = mouseScene();
      size_t next = 0;
      U64 hits = 0;
      for (auto _ : state)
      {
         const Point2F& point = scene.worldPoints[next++ % scene.worldPoints.size()];
         hits += scene.graph->pickPointObjects(point, U32(-1), U32(-1), false);
         scene.graph->clearPickList();
      }
      state.counters["picksPerSecond"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
      state.counters["hitsPerPick"] = double(hits) / double(state.iterations());
   }
   BENCHMARK(zemoraPointPick);

   void zemoraObjectDispatch(benchmark::State& state)
   {
      MouseScene& scene = mouseScene();
      size_t next = 0;
      GuiEvent event;
      event.mouseClickCount = 0;
      for (auto _ : state)
      {
         event.mousePoint = workload().pixels[next++ % workload().pixels.size()];
         scene.window->onMouseMove(event);
      }
      state.counters["dispatchesPerSecond"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
   }
   BENCHMARK(zemoraObjectDispatch);

#if ZEMORA_BENCH_CHIPMUNK
   void countHit(cpShape*, cpVect, cpFloat, cpVect, void* hits) { ++*static_cast<U64*>(hits); }

   /// The same boxes as static Chipmunk shapes, in its default tree or in a spatial hash.
   struct ChipmunkScene
   {
      cpSpace* space;
      std::vector<cpShape*> shapes;

      explicit ChipmunkScene(bool hash)
      {
         space = cpSpaceNew();
         if (hash)
            cpSpaceUseSpatialHash(space, kBoxSize, kObjects * 2);
         cpBody* ground = cpSpaceGetStaticBody(space);
         for (const Point2F& c : workload().centres)
         {
            const F32 h = kBoxSize * 0.5f;
            shapes.push_back(cpSpaceAddShape(space, cpBoxShapeNew2(ground, cpBBNew(c.x - h, c.y - h, c.x + h, c.y + h), 0.0)));
         }
      }
      ~ChipmunkScene()
      {
         for (cpShape* shape : shapes)
         {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
         }
         cpSpaceFree(space);
      }
   };

   void chipmunkPointQuery(benchmark::State& state)
   {
      ChipmunkScene scene(state.range(0) != 0);
      const std::vector<Point2F>& points = mouseScene().worldPoints;
      size_t next = 0;
      U64 hits = 0;
      for (auto _ : state)
      {
         const Point2F& p = points[next++ % points.size()];
         cpSpacePointQuery(scene.space, cpv(p.x, p.y), 0.0, CP_SHAPE_FILTER_ALL, countHit, &hits);
      }
      state.counters["picksPerSecond"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
      state.counters["hitsPerPick"] = double(hits) / double(state.iterations());
      state.SetLabel(state.range(0) ? "spatial hash" : "bounding-box tree");
   }
   BENCHMARK(chipmunkPointQuery)->Arg(0)->Arg(1);
#endif

   // ---- the frame of an empty scene window -------------------------------------------------------

   constexpr int kCanvasWidth = 640, kCanvasHeight = 480;
   WglDrawable gDrawable = nullptr;

   /// The window as the canvas sees it: a fixed size, always ready, swaps through the context.
   class BenchHost : public GuiHost
   {
   public:
      Point2I getWindowSize() override { return Point2I(kCanvasWidth, kCanvasHeight); }
      bool isWindowReady() override { return true; }
      bool isWindowMinimized() override { return false; }
      void swapBuffers() override { wglSwapBuffers(gDrawable); }
      void setCursorVisible(bool) override {}
      void setCursorPos(const Point2I&) override {}
   } gHost;

   bool openContext()
   {
      static int opened = -1;
      if (opened >= 0)
         return opened == 1;
      opened = 0;
      startSim();
      if (!OpenGL::init("opengl32", "glu32"))
         return false;
      gDrawable = Host::openProbeWindow(kCanvasWidth, kCanvasHeight);
      if (!gDrawable)
         return false;
      WglPixelFormat request{};
      request.colorBits = 32;
      request.flags = WglDoubleBuffer;
      if (!wglSetPixelFormat(gDrawable, wglChoosePixelFormat(gDrawable, &request), &request))
         return false;
      WglContext context = wglCreateContext(gDrawable);
      if (!context || !wglMakeCurrent(gDrawable, context))
         return false;
      OpenGL::initExtensions();
      if (wglSwapIntervalEXT)
         wglSwapIntervalEXT(0);
      Platform::setWindowSize(kCanvasWidth, kCanvasHeight);
      TextureManager::create();
      GuiHost::install(&gHost);
      opened = 1;
      return true;
   }

   /// Frames of a canvas whose content is either an empty scene's window or a plain control.
   void canvasFrames(benchmark::State& state, bool sceneWindow)
   {
      if (!openContext())
      {
         state.SkipWithError("no OpenGL context (is DISPLAY set?)");
         return;
      }
      const char* content = sceneWindow
                               ? "$benchGraph = new z2dSceneGraph();"
                                 "$benchContent = new z2dSceneWindow() { extent = \"640 480\"; };"
                                 "$benchContent.setSceneGraph($benchGraph); return $benchContent;"
                               : "$benchContent = new GuiControl() { extent = \"640 480\"; }; return $benchContent;";
      GuiControl* root = nullptr;
      Sim::findObject(Con::evaluate(content, false), root);
      GuiCanvas* canvas = new GuiCanvas();
      canvas->registerObject();
      GuiCanvas::setCanvas(canvas);
      canvas->setContent(root);
      // The renderer's first frames are not measured.
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      for (int i = 0; i < 50 || std::chrono::steady_clock::now() < end; ++i)
         canvas->renderFrame(false, true);
      for (auto _ : state)
         canvas->renderFrame(false, true);
      canvas->deleteObject();
      Con::evaluate("$benchContent.delete(); if (isObject($benchGraph)) $benchGraph.delete(); $benchGraph = \"\";", false);
   }

   void emptySceneWindowFrame(benchmark::State& state) { canvasFrames(state, true); }
   BENCHMARK(emptySceneWindowFrame)->Unit(benchmark::kMicrosecond);

   void plainControlFrame(benchmark::State& state) { canvasFrames(state, false); }
   BENCHMARK(plainControlFrame)->Unit(benchmark::kMicrosecond);
}
