// What a GL call through the binding's table costs, next to a call of libGL's own symbol and a
// call through libepoxy's dispatch, in the same run and on the same context. glColor4f is the
// trivial entry: the driver only stores the colour. Needs a display (run it under xvfb-run).

#include "host/glContext.h"
#include "gl/platformGL.h"

#include <benchmark/benchmark.h>

#ifndef ZEMORA_BENCH_TABLE_ONLY
// Defined in glDispatch/, each in a file of its own: their headers cannot meet this one's.
void directColor4f(float value);
void epoxyColor4f(float value);
#endif

namespace
{
   constexpr int kCalls = 10'000'000;

   bool openContext()
   {
      static bool opened = false;
      if (opened)
         return true;
      if (!OpenGL::init("opengl32", "glu32"))
         return false;
      WglDrawable window = Host::openProbeWindow(64, 64);
      if (!window)
         return false;
      WglPixelFormat request{};
      request.colorBits = 32;
      if (!wglSetPixelFormat(window, wglChoosePixelFormat(window, &request), &request))
         return false;
      WglContext context = wglCreateContext(window);
      opened = context && wglMakeCurrent(window, context);
      return opened;
   }

   void needContext(benchmark::State& state)
   {
      if (!openContext())
         state.SkipWithError("no OpenGL context (is DISPLAY set?)");
   }

   void throughTable(benchmark::State& state)
   {
      needContext(state);
      float value = 0.5f;
      for (auto _ : state)
      {
         glColor4f(value, value, value, 1.0f);
         benchmark::ClobberMemory();
      }
   }

#ifndef ZEMORA_BENCH_TABLE_ONLY
   void libGLSymbol(benchmark::State& state)
   {
      needContext(state);
      for (auto _ : state)
      {
         directColor4f(0.5f);
         benchmark::ClobberMemory();
      }
   }

   void epoxyDispatch(benchmark::State& state)
   {
      needContext(state);
      for (auto _ : state)
      {
         epoxyColor4f(0.5f);
         benchmark::ClobberMemory();
      }
   }
#endif
}

BENCHMARK(throughTable)->Iterations(kCalls)->Repetitions(5)->ReportAggregatesOnly(true);
#ifndef ZEMORA_BENCH_TABLE_ONLY
BENCHMARK(libGLSymbol)->Iterations(kCalls)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(epoxyDispatch)->Iterations(kCalls)->Repetitions(5)->ReportAggregatesOnly(true);
#endif
