// Frame time of the GUI: the canvas's pre-render, drawing and swap over 100, 1,000 and 5,000
// mixed bordered, filled and nested controls with the mouse moving over them, next to Dear ImGui
// drawing as many framed widgets, in the same run, window and context. Needs a display: run it
// under a virtual X server with Mesa's software renderer, for instance
//    LIBGL_ALWAYS_SOFTWARE=1 tests/support/withXvfb.sh build/bench/bench_guiFrameBench
// The engine's side reports its GL calls and clip changes per frame as counters.

#include "console/console.h"
#include "sim/simManager.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "host/glContext.h"
#include "platform/event.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "guiFrame/glCallCounter.h"

#ifdef ZEMORA_BENCH_IMGUI
#include "guiFrame/imguiFrames.h"
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

WglDrawable gWindow = nullptr;

/// The window as the canvas sees it: a fixed size, always ready, swaps through the context.
class BenchHost : public GuiHost
{
public:
   Point2I getWindowSize() override { return Point2I(kWidth, kHeight); }
   bool isWindowReady() override { return true; }
   bool isWindowMinimized() override { return false; }
   void swapBuffers() override { wglSwapBuffers(gWindow); }
   void setCursorVisible(bool) override {}
   void setCursorPos(const Point2I&) override {}
} gHost;

// ---- the window, the context and the engine ---------------------------------------------------------

bool openContext()
{
   static bool opened = false;
   if (opened)
      return true;
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   if (!ResourceManager::isCreated())
      ResourceManager::create();
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   if (!OpenGL::init("opengl32", "glu32"))
      return false;
   gWindow = Host::openProbeWindow(kWidth, kHeight);
   if (!gWindow)
      return false;
   WglPixelFormat request{};
   request.colorBits = 32;
   request.flags = WglDoubleBuffer;
   if (!wglSetPixelFormat(gWindow, wglChoosePixelFormat(gWindow, &request), &request))
      return false;
   WglContext context = wglCreateContext(gWindow);
   if (!context || !wglMakeCurrent(gWindow, context))
      return false;
   OpenGL::initExtensions();
   if (wglSwapIntervalEXT)
      wglSwapIntervalEXT(0);
   Platform::setWindowSize(kWidth, kHeight);
   TextureManager::create();
   GuiHost::install(&gHost);
   Con::evaluate("new GuiControlProfile(BenchFilled) { opaque = true; fillColor = \"40 60 90 255\"; border = 1;"
                 " borderColor = \"200 200 200 255\"; };"
                 "new GuiControlProfile(BenchBevel) { border = 2; bevelColorHL = \"250 250 250 255\";"
                 " borderColorNA = \"20 20 20 255\"; };"
                 "new GuiControlProfile(BenchRaised) { opaque = true; fillColor = \"90 40 40 255\"; border = 4;"
                 " bevelColorHL = \"250 200 200 255\"; bevelColorLL = \"60 0 0 255\"; borderColor = \"0 0 0 255\"; };"
                 "new GuiControlProfile(BenchFrame) { border = 5; fillColor = \"30 90 30 255\";"
                 " borderColor = \"0 255 0 255\"; };",
                 false);
   opened = true;
   return true;
}

/// A canvas whose content holds `count` controls in a grid of 16-pixel cells (40 x 30, then over
/// again); every third is a container holding one more framed control.
GuiCanvas* buildCanvas(int count)
{
   static const char* const kProfiles[] = {"BenchFilled", "BenchBevel", "BenchRaised", "BenchFrame"};
   std::string script = "$benchRoot = new GuiControl() { extent = \"640 480\"; };";
   for (int i = 0; i < count; ++i)
   {
      const int cell = i % 1200;
      script += "$benchControl = new GuiControl() { profile = " + std::string(kProfiles[i % 4]) + "; position = \"" +
                std::to_string(cell % 40 * 16) + " " + std::to_string(cell / 40 * 16) +
                "\"; extent = \"14 14\"; };  $benchRoot.addGuiControl($benchControl);";
      if (i % 3 == 0)
         script += "$benchControl.addGuiControl(new GuiControl() { profile = BenchFrame; position = \"3 3\"; extent = \"8 8\"; });";
   }
   script += "return $benchRoot;";
   GuiControl* root = nullptr;
   Sim::findObject(Con::evaluate(script.c_str(), false), root);
   GuiCanvas* canvas = new GuiCanvas();
   canvas->registerObject();
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(root);
   return canvas;
}

Point2I mouseAt(U64 frame)
{
   return Point2I(S32(frame * 7 % kWidth), S32(frame * 3 % kHeight));
}

/// Draws untimed frames first, so loading fonts, the first fit and the renderer's first use are
/// not measured. At least 50 frames, over at least half a second. The spread that remains
/// between runs is not from Mesa's first frames: it comes from the software renderer's memory
/// churn under the GL state changes each control makes (its clip rectangle among them), which
/// allocate and free inside Mesa on every frame; read the engine's figures as medians of several
/// runs.
void warmUp(const std::function<void(U64 frame)>& frame)
{
   const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
   for (U64 i = 0; i < 50 || std::chrono::steady_clock::now() < end; ++i)
      frame(i);
}

void zemoraCanvas(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   GuiCanvas* canvas = buildCanvas(int(state.range(0)));
   U64 frame = 0;
   // Fonts, the first fit and the renderer's first use are not measured.
   warmUp([canvas](U64) { canvas->renderFrame(false, true); });
   for (auto _ : state)
   {
      MouseMoveEvent move;
      const Point2I mouse = mouseAt(frame++);
      move.xPos = mouse.x;
      move.yPos = mouse.y;
      canvas->processMouseMoveEvent(&move);
      canvas->renderFrame(false, true);
   }
   // The calls of a few more frames, counted apart from the timing.
   GLCallCounter counter;
   constexpr int kCounted = 10;
   for (int i = 0; i < kCounted; ++i)
      canvas->renderFrame(false, true);
   state.counters["glCallsPerFrame"] = double(counter.calls()) / kCounted;
   state.counters["clipChangesPerFrame"] = double(counter.viewports()) / kCounted;
   canvas->deleteObject();
}
BENCHMARK(zemoraCanvas)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

#ifdef ZEMORA_BENCH_IMGUI
void dearImGui(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   static bool started = imguiFramesStart(gWindow, kWidth, kHeight);
   if (!started)
   {
      state.SkipWithError("Dear ImGui did not start");
      return;
   }
   U64 frame = 0;
   warmUp([&state](U64) { imguiFrame(int(state.range(0)), 0, 0); });
   for (auto _ : state)
   {
      const Point2I mouse = mouseAt(frame++);
      imguiFrame(int(state.range(0)), mouse.x, mouse.y);
   }
}
BENCHMARK(dearImGui)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
#endif
} // namespace
