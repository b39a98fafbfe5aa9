// Drawing throughput under a virtual X server with Mesa's software renderer: one frame of 5,000
// bitmap quads and 1,000 strings of 40 characters through the drawing functions, beside SDL2's
// renderer drawing the same quads (SDL_RenderCopy) and the same glyph quads from the same glyph
// sheet (SDL_RenderGeometry, one call a string) in the same run. How the two do the same work:
//   - the same window size (640 x 480) and framebuffer (double-buffered RGBA, 24-bit depth, 8-bit
//     stencil, neither tested), no swap and so no vsync; each frame is cleared to black and ends by
//     reading one pixel back, so the time includes the rasteriser's work, as it works on the
//     drawing thread of this one process for both sides (LP_NUM_THREADS applies to both alike);
//   - the same 32 x 32 RGBA8 bitmap; the same 256 x 256 glyph sheet, coverage only (GL_ALPHA) on
//     the engine's side and white with the coverage as alpha on SDL's, which SDL's renderer cannot
//     take otherwise: modulated by white both give white with the coverage as alpha;
//   - nearest sampling on both (SDL's default, said outright; the engine samples a one-to-one
//     quad nearest), alpha blending on both (SDL's blend mode leaves a different alpha in the
//     window, which nothing shows);
//   - the same pixels: the last frame of each SDL run is compared with the engine's pixel for pixel
//     (differingPixels, which must be 0; litPixels says how much either drew).
// SdlBitmaps/DglBitmaps and SdlText/DglText draw one of the two loads alone. The GL calls of one
// engine frame are counted on the recording table. Run the pair with bench/runDrawPair.sh, or with a
// display, e.g. tests/support/withXvfb.sh bench/bench_drawBench.
// Each side draws a second of frames before it is timed: the first frames compile the software
// rasteriser's shaders for the states they meet, which takes longer than many warm frames, and
// without the warm-up a side whose first frame is slow would be timed by that one frame alone.

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "platform/platformFont.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "support/glRecorder.h"
#include "support/glTestContext.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
   constexpr int Width = 640, Height = 480;
   constexpr int Quads = 5000, Strings = 1000, StringLength = 40;
   constexpr U32 BitmapSide = 32;

   struct Scene
   {
      std::unique_ptr<GLTestContext> context;
      TextureHandle bitmap;
      std::unique_ptr<GFont> font;
      std::vector<std::string> strings;
      std::vector<Point2I> quadPositions, stringPositions;
      std::string error;
   };

   GBitmap* makeBitmap()
   {
      GBitmap* bitmap = new GBitmap(BitmapSide, BitmapSide, false, RGBA);
      for (U32 y = 0; y < BitmapSide; y++)
         for (U32 x = 0; x < BitmapSide; x++)
         {
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = U8(x * 8), p[1] = U8(y * 8), p[2] = 128, p[3] = U8(x + y < 40 ? 255 : 128);
         }
      return bitmap;
   }

   Scene& scene()
   {
      static Scene scene = [] {
         Scene s;
         if (!StringTable)
            _StringTable::create();
         Con::init();
         FrameAllocator::init();
         s.context.reset(new GLTestContext(Width, Height));
         if (!s.context->ok())
         {
            s.error = s.context->error();
            return s;
         }
         TextureManager::create();
         Platform::setWindowSize(Width, Height);
         s.bitmap = TextureHandle(nullptr, makeBitmap(), KeepBitmapTexture, true);
         PlatformFont* platformFont = createPlatformFont("DejaVu Sans", 16, 0);
         if (!platformFont)
         {
            s.error = "DejaVu Sans is not installed";
            return s;
         }
         s.font.reset(GFont::makeFont(platformFont, "DejaVu Sans", 16, 0));
         U32 seed = 12345;
         auto next = [&seed](U32 range) {
            seed = seed * 1664525u + 1013904223u;
            return S32((seed >> 8) % range);
         };
         for (int i = 0; i < Quads; i++)
            s.quadPositions.push_back(Point2I(next(Width - BitmapSide), next(Height - BitmapSide)));
         for (int i = 0; i < Strings; i++)
         {
            std::string text;
            for (int c = 0; c < StringLength; c++)
               text += char('!' + next(94));
            s.strings.push_back(text);
            s.stringPositions.push_back(Point2I(next(Width - 300), next(Height - 20)));
         }
         // Every glyph rasterised and uploaded before timing.
         for (const std::string& text : s.strings)
            dglDrawText(s.font.get(), Point2I(0, 0), text.c_str());
         return s;
      }();
      return scene;
   }

   /// What a frame draws: both loads, or one of them alone to see which one a difference is in.
   enum Load : int
   {
      BitmapsOnly = 1,
      TextOnly = 2,
      Both = 3,
   };
   Load gLoad = Both;

   void drawDglFrame(Scene& s)
   {
      // Cleared first, then the clip set, as a control sets its clip before it draws: a clear
      // after the clip would be an outside call taking the projection over.
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(0, 0, Width, Height));
      if (gLoad & BitmapsOnly)
         for (const Point2I& point : s.quadPositions)
            dglDrawBitmap(s.bitmap, point);
      for (int i = 0; i < ((gLoad & TextOnly) ? Strings : 0); i++)
         dglDrawText(s.font.get(), s.stringPositions[size_t(i)], s.strings[size_t(i)].c_str());
   }

   /// One frame and its read-back, apart so that a profiler can count the frames and their cost
   /// (callgrind's --toggle-collect='*read*Frame*').
   template <typename Draw>
   [[gnu::noinline]] void readDglFrame(Scene& s, Draw draw, U8* pixel)
   {
      draw(s);
      glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
   }

   /// Times frames drawn by draw, each read back by one pixel so the work is done, then counts
   /// the GL calls of one frame drawn through the batcher (the recording table turns batching off
   /// for the tests that read its calls back, so it is turned on for the count).
   template <typename Draw>
   void timeDglFrames(benchmark::State& state, Draw draw, S64 itemsPerFrame, bool countDrawArrays)
   {
      Scene& s = scene();
      if (!s.error.empty())
      {
         state.SkipWithError(s.error.c_str());
         return;
      }
      s.context->makeCurrent();
      U8 pixel[4];
      for (auto _ : state)
         readDglFrame(s, draw, pixel);
      benchmark::DoNotOptimize(pixel);
      {
         GLRecorder recorder;
         dglSetBatching(true);
         draw(s);
         dglFlush();
         state.counters["glCallsPerFrame"] = double(recorder.calls().size());
         if (countDrawArrays)
            state.counters["drawArraysPerFrame"] = double(recorder.count("glDrawArrays"));
      }
      state.SetItemsProcessed(state.iterations() * itemsPerFrame);
   }

   S64 itemsOf(Load load)
   {
      return ((load & BitmapsOnly) ? Quads : 0) + ((load & TextOnly) ? Strings * StringLength : 0);
   }

   template <Load load>
   void DglLoad(benchmark::State& state)
   {
      gLoad = load;
      timeDglFrames(state, drawDglFrame, itemsOf(load), true);
      gLoad = Both;
   }
   void DglFrame(benchmark::State& state)
   {
      DglLoad<Both>(state);
   }
   BENCHMARK(DglFrame)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
   BENCHMARK(DglLoad<BitmapsOnly>)->Name("DglBitmaps")->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
   BENCHMARK(DglLoad<TextOnly>)->Name("DglText")->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);

   /// The 2D scene's load: 10,000 quads of one 32 x 32 image, each with its own colour, through
   /// the drawing library (the peer to compare with draws the same quads one call per quad).
   constexpr int TintedQuads = 10000;

   void drawTintedFrame(Scene& s)
   {
      // Cleared first, then the clip set, as a control sets its clip before it draws: a clear
      // after the clip would be an outside call taking the projection over.
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(0, 0, Width, Height));
      for (int i = 0; i < TintedQuads; i++)
      {
         const Point2I& point = s.quadPositions[size_t(i) % s.quadPositions.size()];
         dglSetBitmapTint(ColorF(F32(i % 7) / 6.0f, F32(i % 5) / 4.0f, F32(i % 3) / 2.0f, 1.0f));
         dglDrawBitmap(s.bitmap, Point2I((point.x + i) % (Width - S32(BitmapSide)), point.y));
      }
      dglClearBitmapTint();
   }

   void DglTintedQuads(benchmark::State& state)
   {
      timeDglFrames(state, drawTintedFrame, TintedQuads, false);
   }
   // The processor time of the whole process, as the peer script reads it with os.clock: the
   // rasteriser's threads count, and a machine busy with other work does not inflate it.
   BENCHMARK(DglTintedQuads)->MeasureProcessCPUTime()->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);

   /// SDL2's renderer over its own OpenGL context on a window of the same size, with the same
   /// bitmap and the font's first glyph sheet as textures.
   struct SdlScene
   {
      SDL_Window* window = nullptr;
      SDL_Renderer* renderer = nullptr;
      SDL_Texture* bitmap = nullptr;
      SDL_Texture* atlas = nullptr;
      std::string error;
   };

   /// The window, once; the renderer and its textures are made afresh for each run by
   /// SdlRenderer: SDL's renderer does not survive another context taking a turn in between
   /// (its text came out as blank boxes after the engine's context had been current).
   SdlScene& sdlScene()
   {
      static SdlScene sdl = [] {
         SdlScene s;
         Scene& engine = scene();
         if (!engine.error.empty())
         {
            s.error = engine.error;
            return s;
         }
         SDL_Init(SDL_INIT_VIDEO);
         SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
         // Naming the driver turns SDL's command batching off unless asked for: on, as SDL has it
         // when a program leaves the driver to it.
         SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
         // Nearest sampling (SDL's default, said outright): the engine samples its one-to-one
         // quads nearest too, and the frames are compared pixel for pixel below.
         SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
         SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
         // The same framebuffer as the engine's context: double-buffered, 24-bit depth, 8-bit stencil.
         SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
         SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
         SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
         s.window = SDL_CreateWindow("drawBench", 0, 0, Width, Height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
         if (!s.window)
            s.error = std::string("no SDL window: ") + SDL_GetError();
         return s;
      }();
      return sdl;
   }

   /// SDL's renderer on the window, with the same bitmap and the font's first glyph sheet as
   /// textures, for the life of one run.
   class SdlRenderer
   {
   public:
      SdlRenderer(SdlScene& s, Scene& engine) : mScene(s)
      {
         s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
         if (!s.renderer)
         {
            s.error = std::string("no SDL renderer: ") + SDL_GetError();
            return;
         }
         const GBitmap* source = engine.bitmap.getBitmap();
         s.bitmap = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, BitmapSide,
                                      BitmapSide);
         SDL_UpdateTexture(s.bitmap, nullptr, source->getBits(), BitmapSide * 4);
         SDL_SetTextureBlendMode(s.bitmap, SDL_BLENDMODE_BLEND);

         // The glyph sheet as white with the coverage as alpha: what the GL_ALPHA upload gives.
         const GBitmap* sheet = engine.font->getSheetBitmap(0);
         std::vector<U8> rgba(size_t(GFont::SheetSize) * GFont::SheetSize * 4, 255);
         for (size_t i = 0; i < size_t(GFont::SheetSize) * GFont::SheetSize; i++)
            rgba[i * 4 + 3] = sheet->getBits()[i];
         s.atlas = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, GFont::SheetSize,
                                     GFont::SheetSize);
         SDL_UpdateTexture(s.atlas, nullptr, rgba.data(), GFont::SheetSize * 4);
         SDL_SetTextureBlendMode(s.atlas, SDL_BLENDMODE_BLEND);
      }
      ~SdlRenderer()
      {
         if (mScene.renderer)
            SDL_DestroyRenderer(mScene.renderer);
         mScene.renderer = nullptr;
         mScene.bitmap = mScene.atlas = nullptr;
      }
      SdlRenderer(const SdlRenderer&) = delete;
      SdlRenderer& operator=(const SdlRenderer&) = delete;

   private:
      SdlScene& mScene;
   };

   /// SDL2's frame: the same clear, the same quads one SDL_RenderCopy each, and each string's glyph
   /// quads in one SDL_RenderGeometry (the layout the text drawing does: pen advances, x and y
   /// origins, sheet rectangles), read back by one pixel; a whole frame when `pixel` is null.
   [[gnu::noinline]] void readSdlFrame(SdlScene& s, Scene& engine, std::vector<SDL_Vertex>& vertices,
                                       std::vector<int>& indices, U8* pixel)
   {
      SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
      SDL_RenderClear(s.renderer);
      if (gLoad & BitmapsOnly)
         for (const Point2I& point : engine.quadPositions)
         {
            const SDL_Rect destination = {point.x, point.y, BitmapSide, BitmapSide};
            SDL_RenderCopy(s.renderer, s.bitmap, nullptr, &destination);
         }
      const F32 baseline = F32(engine.font->getBaseline());
      const F32 side = F32(GFont::SheetSize);
      const SDL_Color white = {255, 255, 255, 255};
      for (int i = 0; i < ((gLoad & TextOnly) ? Strings : 0); i++)
      {
         const Point2I origin = engine.stringPositions[size_t(i)];
         const char* text = engine.strings[size_t(i)].c_str();
         int quads = 0;
         S32 pen = 0;
         for (const char* c = text; *c; c++)
         {
            const GFontCharInfo& glyph = engine.font->getCharInfo(UTF16(U8(*c)));
            if (glyph.width && glyph.height)
            {
               const F32 x0 = F32(origin.x + pen + glyph.xOrigin), y0 = F32(origin.y) + baseline - F32(glyph.yOrigin);
               const F32 x1 = x0 + F32(glyph.width), y1 = y0 + F32(glyph.height);
               const F32 u0 = F32(glyph.xOffset) / side, u1 = F32(glyph.xOffset + glyph.width) / side;
               const F32 v0 = F32(glyph.yOffset) / side, v1 = F32(glyph.yOffset + glyph.height) / side;
               SDL_Vertex* v = &vertices[size_t(quads) * 4];
               v[0] = {{x0, y1}, white, {u0, v1}};
               v[1] = {{x1, y1}, white, {u1, v1}};
               v[2] = {{x1, y0}, white, {u1, v0}};
               v[3] = {{x0, y0}, white, {u0, v0}};
               int* index = &indices[size_t(quads) * 6];
               const int base = quads * 4;
               index[0] = base, index[1] = base + 1, index[2] = base + 2;
               index[3] = base, index[4] = base + 2, index[5] = base + 3;
               quads++;
            }
            pen += glyph.xIncrement;
         }
         SDL_RenderGeometry(s.renderer, s.atlas, vertices.data(), quads * 4, indices.data(), quads * 6);
      }
      const SDL_Rect one = {0, 0, 1, 1};
      if (pixel)
         SDL_RenderReadPixels(s.renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
   }

   /// Both sides' frames compared pixel by pixel (red, green and blue: the two leave different
   /// alpha in the window, which nothing shows): the pixels where they differ, and those either
   /// side lit. Zero differing pixels means both did the same work.
   void compareFrames(benchmark::State& state, SdlScene& s, Scene& engine, std::vector<SDL_Vertex>& vertices,
                      std::vector<int>& indices)
   {
      readSdlFrame(s, engine, vertices, indices, nullptr);
      std::vector<U8> sdlPixels(size_t(Width) * Height * 4);
      SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, sdlPixels.data(), Width * 4);
      engine.context->makeCurrent();
      drawDglFrame(engine);
      dglFlush();
      const std::vector<uint8_t> enginePixels = engine.context->readBack(0, 0, Width, Height);
      size_t differing = 0, lit = 0;
      for (size_t i = 0; i < sdlPixels.size(); i += 4)
      {
         bool same = true, any = false;
         for (size_t c = 0; c < 3; c++)
         {
            same = same && sdlPixels[i + c] == enginePixels[i + c];
            any = any || sdlPixels[i + c] || enginePixels[i + c];
         }
         differing += same ? 0 : 1;
         lit += any ? 1 : 0;
      }
      state.counters["differingPixels"] = double(differing);
      state.counters["litPixels"] = double(lit);
   }

   template <Load load>
   void SdlLoad(benchmark::State& state)
   {
      gLoad = load;
      SdlScene& s = sdlScene();
      if (!s.error.empty())
      {
         state.SkipWithError(s.error.c_str());
         return;
      }
      Scene& engine = scene();
      if (engine.font->getSheetCount() != 1)
      {
         state.SkipWithError("the glyphs need more than one sheet");
         return;
      }
      const SdlRenderer renderer(s, engine);
      if (!s.renderer)
      {
         state.SkipWithError(s.error.c_str());
         return;
      }
      std::vector<SDL_Vertex> vertices(size_t(StringLength) * 4);
      std::vector<int> indices(size_t(StringLength) * 6);
      U8 pixel[4];
      for (auto _ : state)
         readSdlFrame(s, engine, vertices, indices, pixel);
      benchmark::DoNotOptimize(pixel);
      state.SetItemsProcessed(state.iterations() * itemsOf(load));
      compareFrames(state, s, engine, vertices, indices);
      engine.context->makeCurrent();
      gLoad = Both;
   }
   void SdlFrame(benchmark::State& state)
   {
      SdlLoad<Both>(state);
   }
   BENCHMARK(SdlFrame)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
   BENCHMARK(SdlLoad<BitmapsOnly>)->Name("SdlBitmaps")->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
   BENCHMARK(SdlLoad<TextOnly>)->Name("SdlText")->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
}
