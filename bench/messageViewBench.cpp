// Chat views: pushing 10,000 lines of 200 characters into a message vector with two views
// attached (each wraps every line), and one line of 5,000 characters wrapped by one view, next to
// Pango (pangoft2) wrapping the same lines at the same width with the same face, in the same run.
// Pango is linked here for the comparison only. Run pinned to one processor, for instance
//    taskset -c 2 build/bench/bench_messageViewBench --benchmark_repetitions=5
#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "gui/controls/guiMessageVectorCtrl.h"
#include "gui/controls/messageVector.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_PANGO
#include <pango/pangoft2.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Width in pixels for both the script-made views and the Pango layout, so a change here keeps the
// two sides wrapping at the same width.
constexpr int kViewWidth = 400;
constexpr int kFontPixels = 14;

// Sets up the engine once per process, then runs a script that creates the objects the benchmarks
// later find by name. Returns false if the temporary directory or the root control is missing, and
// callers then skip their benchmark. The started flag is set only at the end, so a failed attempt
// is never taken for a finished one.
bool startEngine()
{
   static bool started = false;
   if (started)
      return true;
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   if (!ResourceManager::isCreated())
      ResourceManager::create();
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   // mkdtemp overwrites the six X characters in place, so this must be a writable array. A new
   // directory for each process keeps fonts cached by an earlier run out of this one.
   char directory[] = "/tmp/messageViewBench.XXXXXX";
   if (!mkdtemp(directory))
      return false;
   // The order inside the script matters: the cache directory is set first, and the profile exists
   // before the views that name it. The views are declared inside BenchRoot, which makes them its
   // children. With the width of 400 their extent reads "400 16".
   Con::evaluate(("$GUI::fontCacheDirectory = \"" + std::string(directory) + "\";"
                  "new GuiControlProfile(BenchChatProfile) { fontType = \"DejaVu Sans\"; fontSize = " +
                  std::to_string(kFontPixels) + "; };"
                  "new GuiControl(BenchRoot) { extent = \"900 600\";"
                  "  new GuiMessageVectorCtrl(BenchView1) { profile = BenchChatProfile; extent = \"" +
                  std::to_string(kViewWidth) + " 16\"; };"
                  "  new GuiMessageVectorCtrl(BenchView2) { profile = BenchChatProfile; extent = \"" +
                  std::to_string(kViewWidth) + " 16\"; }; };"
                  "new MessageVector(BenchChat);")
                    .c_str(),
                 false);
   GuiControl* root = nullptr;
   if (!Sim::findObject("BenchRoot", root))
      return false;
   root->awaken();
   started = true;
   return true;
}

/// Words of varied length, as chat is.
std::string chatText(size_t length, unsigned seed)
{
   static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "message",
                                        "player", "joined", "http://example.org/x", "ok", "wow", "again"};
   std::string text;
   while (text.size() < length)
   {
      // A linear congruential step in wrapping unsigned arithmetic, so a seed gives the same text
      // on both sides of the comparison. The word is picked from the upper bits because the low
      // bits of such a generator repeat quickly. Seed 0 becomes 12345, whose upper bits are 0,
      // giving "the"; seed 1 becomes 1103527590, giving 16838 % 15 = 8, "message".
      seed = seed * 1103515245u + 12345u;
      text += words[(seed >> 16) % 15];
      text += ' ';
   }
   // The loop stops at or beyond the wanted length, so the cut gives exactly that many characters
   // and may end inside a word.
   text.resize(length);
   return text;
}

// Call only after startEngine() has succeeded, otherwise the lookup leaves the pointer null.
// Benchmark functions run several times per process, so the isAttached field on BenchView1 makes
// the script attach both views only once. The "http" pattern is set before attaching and matches
// the link among the generated words.
MessageVector* attachedChat()
{
   MessageVector* chat = nullptr;
   Sim::findObject("BenchChat", chat);
   Con::evaluate("BenchView1.allowedMatches[0] = \"http\"; BenchView2.allowedMatches[0] = \"http\";"
                 "if (!BenchView1.isAttached) { BenchView1.attach(BenchChat); BenchView2.attach(BenchChat); BenchView1.isAttached = 1; }",
                 false);
   return chat;
}

void EnginePush10000Lines(benchmark::State& state)
{
   if (!startEngine())
   {
      state.SkipWithError("the engine did not start");
      return;
   }
   MessageVector* chat = attachedChat();
   std::vector<std::string> lines;
   for (unsigned i = 0; i < 10000; ++i)
      lines.push_back(chatText(200, i));
   for (auto _ : state)
   {
      // Inserting at the current line count appends, so the vector grows from empty to 10,000
      // lines in each iteration.
      for (const std::string& line : lines)
         chat->insertLine(chat->getNumLines(), line.c_str(), 0);
      // Clearing is kept out of the measured time, and it gives every iteration the same empty
      // vector to start from.
      state.PauseTiming();
      chat->clear();
      state.ResumeTiming();
   }
   // A line counts as one item although two views wrap it, which matters when comparing this rate
   // with Pango's single wrap per line.
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(EnginePush10000Lines)->Unit(benchmark::kMillisecond);

void EngineWrapOneLine5000(benchmark::State& state)
{
   if (!startEngine())
   {
      state.SkipWithError("the engine did not start");
      return;
   }
   MessageVector* chat = attachedChat();
   // Leaves BenchView1 as the only view that wraps the line, to match the single Pango layout.
   Con::evaluate("BenchView2.detach();", false);
   const std::string line = chatText(5000, 7);
   for (auto _ : state)
   {
      chat->insertLine(0, line.c_str(), 0);
      state.PauseTiming();
      chat->clear();
      state.ResumeTiming();
   }
   // Restores the state that isAttached stands for. attachedChat() would not attach BenchView2
   // again, so without this a later push benchmark would run with one view.
   Con::evaluate("BenchView2.attach(BenchChat);", false);
}
BENCHMARK(EngineWrapOneLine5000)->Unit(benchmark::kMicrosecond);

#ifdef ZEMORA_BENCH_PANGO
/// One layout of the width and face the views use, the font map's resolution at 72 so that
/// points are pixels.
PangoLayout* pangoLayout()
{
   // Made once and kept for the whole process, so creating the font map and layout is not timed.
   // Both Pango benchmarks share it and only replace its text.
   static PangoLayout* layout = nullptr;
   if (layout)
      return layout;
   PangoFontMap* map = pango_ft2_font_map_new();
   pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
   PangoContext* context = pango_font_map_create_context(map);
   PangoFontDescription* face = pango_font_description_from_string("DejaVu Sans");
   // An absolute size is given in device units times PANGO_SCALE: 14 * 1024 = 14336.
   pango_font_description_set_absolute_size(face, kFontPixels * PANGO_SCALE);
   pango_context_set_font_description(context, face);
   layout = pango_layout_new(context);
   pango_layout_set_width(layout, kViewWidth * PANGO_SCALE);
   pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
   return layout;
}

void PangoWrap10000Lines(benchmark::State& state)
{
   PangoLayout* layout = pangoLayout();
   std::vector<std::string> lines;
   // The same seeds and length as in EnginePush10000Lines, so both sides wrap identical lines.
   for (unsigned i = 0; i < 10000; ++i)
      lines.push_back(chatText(200, i));
   for (auto _ : state)
      for (const std::string& line : lines)
      {
         pango_layout_set_text(layout, line.c_str(), int(line.size()));
         // Pango lays out lazily: setting the text does not wrap it. Asking for the line count
         // forces that work, so without this call the loop would time little more than a string
         // copy.
         benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
      }
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(PangoWrap10000Lines)->Unit(benchmark::kMillisecond);

void PangoWrapOneLine5000(benchmark::State& state)
{
   PangoLayout* layout = pangoLayout();
   const std::string line = chatText(5000, 7);
   for (auto _ : state)
   {
      pango_layout_set_text(layout, line.c_str(), int(line.size()));
      benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
   }
}
BENCHMARK(PangoWrapOneLine5000)->Unit(benchmark::kMicrosecond);
#endif
} // namespace
