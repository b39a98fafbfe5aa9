// Frame time of the GUI: the canvas's pre-render, drawing and swap over 100, 1,000 and 5,000
// mixed bordered, filled and nested controls with the mouse moving over them, next to Dear ImGui
// drawing as many framed widgets, in the same run, window and context. Needs a display: run it
// under a virtual X server with Mesa's software renderer, for instance
//    LIBGL_ALWAYS_SOFTWARE=1 tests/support/withXvfb.sh build/bench/bench_guiFrameBench
// The engine's side reports its GL calls and clip changes per frame as counters.
//
// Beside them: a text list of 100,000 rows in a scroll control held at its bottom, next to Dear
// ImGui's list clipper over as many rows; and filling a text list with 1,000 and 10,000 rows next
// to measuring the same rows once with FreeType's own advances (the ratio stays flat when each row
// is measured once).
//
// And the tree view: inserting 10,000 items, and frames of a tree of 10,000 expanded items in a
// scroll control held at its middle (its rebuild every 31 frames included), next to Dear ImGui
// drawing a tree of as many open nodes through its list clipper.

#include "console/console.h"
#include "sim/simManager.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "dgl/gBitmap.h"
#include "host/glContext.h"
#include "platform/event.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "guiFrame/glCallCounter.h"

#ifdef ZEMORA_BENCH_IMGUI
#include "guiFrame/imguiFrames.h"
#endif

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#endif

#include <cstdio>
#include <vector>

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

// ---- a long text list ---------------------------------------------------------------------------------

constexpr int kListRows = 100000;

/// The text of row i: two columns.
std::string rowText(int i)
{
   char text[48];
   std::snprintf(text, sizeof(text), "row %d\tcolumn %d", i, i % 97);
   return text;
}

/// A text list with the profile's font, awake; its cell width follows its widest row.
GuiTextListCtrl* makeList(GuiControl* parent)
{
   Con::evaluate("if (!isObject(BenchListProfile)) new GuiControlProfile(BenchListProfile) { fontType = \"DejaVu Sans\";"
                 " fontSize = 14; fontColor = \"230 230 230 255\"; fillColorHL = \"40 40 120 255\"; };",
                 false);
   GuiTextListCtrl* list = nullptr;
   Sim::findObject(Con::evaluate("return new GuiTextListCtrl() { profile = BenchListProfile; columns = \"0 80\"; };", false), list);
   if (parent)
      parent->addObject(list);
   else
      list->awaken();
   return list;
}

void zemoraTextList(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   GuiControl* root = nullptr;
   Sim::findObject(Con::evaluate("return new GuiControl() { extent = \"640 480\"; new GuiScrollCtrl(BenchScroll) {"
                                 " extent = \"640 480\"; hScrollBar = \"alwaysOff\"; }; };",
                                 false),
                   root);
   GuiCanvas* canvas = new GuiCanvas();
   canvas->registerObject();
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(root);
   GuiScrollCtrl* scroll = nullptr;
   Sim::findObject("BenchScroll", scroll);
   GuiTextListCtrl* list = makeList(scroll);
   for (int i = 0; i < int(state.range(0)); ++i)
      list->addEntry(i, rowText(i).c_str());
   list->setSelectedCell(Point2I(0, int(state.range(0)) - 1));
   scroll->scrollTo(0, 0x7fffffff);
   U64 frame = 0;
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
   GLCallCounter counter;
   constexpr int kCounted = 10;
   for (int i = 0; i < kCounted; ++i)
      canvas->renderFrame(false, true);
   state.counters["glCallsPerFrame"] = double(counter.calls()) / kCounted;
   canvas->deleteObject();
}
BENCHMARK(zemoraTextList)->Arg(kListRows)->Unit(benchmark::kMillisecond);

/// Filling a list row by row (the list awake, so every row is measured with its font).
void zemoraAddRows(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   const int rows = int(state.range(0));
   std::vector<std::string> texts;
   for (int i = 0; i < rows; ++i)
      texts.push_back(rowText(i));
   GuiTextListCtrl* list = makeList(nullptr);
   Con::evaluate((std::string(list->getIdString()) + ".fitParentWidth = false;").c_str(), false);
   for (auto _ : state)
   {
      state.PauseTiming();
      list->clear();
      state.ResumeTiming();
      for (int i = 0; i < rows; ++i)
         list->addEntry(i, texts[size_t(i)].c_str());
   }
   state.SetItemsProcessed(state.iterations() * rows);
   list->deleteObject();
}
BENCHMARK(zemoraAddRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- the tree view ---------------------------------------------------------------------------------

constexpr int kTreeNodes = 10000;

/// A profile for trees with a bitmap array of 13 line-art pieces, registered as a texture so no
/// file is needed.
void makeTreeProfile()
{
   static TextureHandle art;
   if (art)
      return;
   constexpr U32 Piece = 16;
   GBitmap* bitmap = new GBitmap(13 * (Piece + 1), Piece + 2, false, RGBA);
   for (U32 y = 0; y < bitmap->getHeight(); ++y)
      for (U32 x = 0; x < bitmap->getWidth(); ++x)
      {
         const bool separator = y == 0 || y == Piece + 1 || x % (Piece + 1) == Piece;
         U8* pixel = bitmap->getAddress(S32(x), S32(y));
         pixel[0] = separator ? 0 : U8(40 + x % 200), pixel[1] = separator ? 0 : 120, pixel[2] = separator ? 0 : 180;
         pixel[3] = 255;
      }
   art = TextureHandle("benchTreeArt", bitmap, KeepBitmapTexture);
   Con::evaluate("new GuiControlProfile(BenchTreeProfile) { bitmap = \"benchTreeArt\"; fontType = \"DejaVu Sans\";"
                 " fontSize = 14; fontColor = \"230 230 230 255\"; fillColorHL = \"40 40 120 255\"; };",
                 false);
}

/// 100 parents of 99 children each, parents expanded: all 10,000 items visible.
void fillTree(GuiTreeViewCtrl* tree, int nodes)
{
   S32 parent = 0;
   char text[32];
   for (int i = 0; i < nodes; ++i)
   {
      const bool group = i % 100 == 0;
      std::snprintf(text, sizeof(text), group ? "group %d" : "item %d", i);
      const S32 id = tree->insertItem(group ? 0 : parent, text, "", "", 0, 0);
      if (group)
         parent = id;
   }
}

void zemoraTreeInsert(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   makeTreeProfile();
   GuiTreeViewCtrl* tree = nullptr;
   Sim::findObject(Con::evaluate("return new GuiTreeViewCtrl() { profile = BenchTreeProfile; };", false), tree);
   for (auto _ : state)
   {
      state.PauseTiming();
      tree->destroyTree();
      state.ResumeTiming();
      fillTree(tree, int(state.range(0)));
   }
   state.SetItemsProcessed(state.iterations() * state.range(0));
   tree->deleteObject();
}
BENCHMARK(zemoraTreeInsert)->Arg(kTreeNodes)->Unit(benchmark::kMillisecond);

void zemoraTreeView(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   makeTreeProfile();
   GuiControl* root = nullptr;
   Sim::findObject(Con::evaluate("return new GuiControl() { extent = \"640 480\"; new GuiScrollCtrl(BenchTreeScroll) {"
                                 " extent = \"640 480\"; hScrollBar = \"alwaysOff\"; new GuiTreeViewCtrl(BenchTree) {"
                                 " profile = BenchTreeProfile; }; }; };",
                                 false),
                   root);
   GuiCanvas* canvas = new GuiCanvas();
   canvas->registerObject();
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(root);
   GuiTreeViewCtrl* tree = nullptr;
   GuiScrollCtrl* scroll = nullptr;
   Sim::findObject("BenchTree", tree);
   Sim::findObject("BenchTreeScroll", scroll);
   if (!tree || !scroll)
   {
      state.SkipWithError("the tree did not wake");
      canvas->deleteObject();
      return;
   }
   fillTree(tree, int(state.range(0)));
   for (GuiTreeViewCtrl::Item* item = tree->getFirstRoot(); item; item = item->next)
      tree->setItemExpanded(item->id, true);
   tree->buildVisibleTree(false);
   scroll->scrollTo(0, tree->getExtent().y / 2);
   U64 frame = 0;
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
   state.counters["visibleRows"] = double(tree->getVisibleList().size());
   canvas->deleteObject();
}
BENCHMARK(zemoraTreeView)->Arg(kTreeNodes)->Unit(benchmark::kMillisecond);

#ifdef ZEMORA_BENCH_IMGUI
/// Dear ImGui's platform and renderer backends start once per process: every case shares them
/// (starting them again aborts inside the library).
bool imguiStarted()
{
   static const bool started = imguiFramesStart(gWindow, kWidth, kHeight);
   return started;
}

void dearImGuiTree(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   if (!imguiStarted())
   {
      state.SkipWithError("Dear ImGui did not start");
      return;
   }
   U64 frame = 0;
   warmUp([&state](U64) { imguiTreeFrame(int(state.range(0)), 0, 0); });
   for (auto _ : state)
   {
      const Point2I mouse = mouseAt(frame++);
      imguiTreeFrame(int(state.range(0)), mouse.x, mouse.y);
   }
}
BENCHMARK(dearImGuiTree)->Arg(kTreeNodes)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEMORA_BENCH_FREETYPE
/// The same rows measured once each with FreeType's advances, at the list's size.
void freeTypeMeasureRows(benchmark::State& state)
{
   std::string faceFile;
   if (FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans'", "r"))
   {
      char buffer[1024];
      for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
         faceFile.append(buffer, got);
      pclose(pipe);
   }
   FT_Library library = nullptr;
   FT_Face face = nullptr;
   if (FT_Init_FreeType(&library) || FT_New_Face(library, faceFile.c_str(), 0, &face))
   {
      state.SkipWithError("FreeType could not open DejaVu Sans");
      return;
   }
   FT_Set_Pixel_Sizes(face, 0, 14);
   const int rows = int(state.range(0));
   std::vector<std::string> texts;
   for (int i = 0; i < rows; ++i)
      texts.push_back(rowText(i));
   for (auto _ : state)
   {
      FT_Pos widest = 0;
      for (const std::string& text : texts)
      {
         // Both columns, as the list measures them.
         FT_Pos width = 0;
         for (char c : text)
         {
            if (c == '\t')
            {
               width = std::max<FT_Pos>(width, 80 << 16);
               continue;
            }
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(U8(c))), FT_LOAD_DEFAULT, &advance);
            width += advance;
         }
         widest = std::max(widest, width);
      }
      benchmark::DoNotOptimize(widest);
   }
   state.SetItemsProcessed(state.iterations() * rows);
   FT_Done_Face(face);
   FT_Done_FreeType(library);
}
BENCHMARK(freeTypeMeasureRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEMORA_BENCH_IMGUI
void dearImGuiList(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   if (!imguiStarted())
   {
      state.SkipWithError("Dear ImGui did not start");
      return;
   }
   U64 frame = 0;
   warmUp([&state](U64) { imguiListFrame(int(state.range(0)), 0, 0); });
   for (auto _ : state)
   {
      const Point2I mouse = mouseAt(frame++);
      imguiListFrame(int(state.range(0)), mouse.x, mouse.y);
   }
}
BENCHMARK(dearImGuiList)->Arg(kListRows)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZEMORA_BENCH_IMGUI
void dearImGui(benchmark::State& state)
{
   if (!openContext())
   {
      state.SkipWithError("no OpenGL context (is DISPLAY set?)");
      return;
   }
   if (!imguiStarted())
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
