// Mark-up text layout beside Pango: the same chat-like text (coloured names, links, a bigger
// face now and then), its tags written as Pango markup, laid out at the same width with the same
// font file (DejaVu Sans Mono through fontconfig on both sides). Two shapes: one reflow of 10 KB,
// 100 KB and 1 MB of mark-up, and a chat log that grows a line at a time with a layout after each
// line, where what matters is how the cost grows with the log's length. In the log both sides lay
// out only what is new: the engine goes on from the log's last line break (as the control does
// after addText), Pango lays out the new line as a paragraph of its own, kept beside the earlier
// ones (as a text view keeps one layout per paragraph).

#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "console/console.h"
#include "dgl/gFont.h"
#include "gui/controls/mlTextLayout.h"

#include <benchmark/benchmark.h>
#include <pango/pangoft2.h>

#include <string>
#include <vector>

namespace
{
constexpr S32 kWidth = 600;

void quiet(U32, const char*) {}

void startEngine()
{
   static const bool started = [] {
      if (!StringTable)
         _StringTable::create();
      Con::init();
      Con::addOutputListener(&quiet);
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
      ResourceManager::create();
      registerFontResourceLoader();
      return true;
   }();
   (void)started;
}

/// One chat line in both forms.
struct ChatLine
{
   std::string markup;
   std::string pango;
};

ChatLine chatLine(U32 index)
{
   static const char* words[] = {"hello", "there", "anyone", "up", "for", "a", "round", "of", "capture",
                                 "the", "flag", "on", "the", "northern", "map", "tonight"};
   std::string message;
   for (U32 w = 0; w < 6 + index % 9; ++w)
      message += std::string(w ? " " : "") + words[(index * 7 + w * 3) % 16];
   const std::string name = "Player" + std::to_string(index % 97);
   ChatLine line;
   line.markup = "<color:ff8800>" + name + ":<color:e0e0e0> " + message;
   line.pango = "<span foreground=\"#ff8800\">" + name + ":</span><span foreground=\"#e0e0e0\"> " + message + "</span>";
   if (index % 5 == 0)
   {
      line.markup += " <a:gamelink " + std::to_string(index) + ">join</a>";
      line.pango += " <u>join</u>";
   }
   if (index % 11 == 0)
   {
      line.markup += " <font:DejaVu Sans Mono:20>GG<font:DejaVu Sans Mono:14>";
      line.pango += " <span size=\"20480\">GG</span>";
   }
   line.markup += "\n";
   line.pango += "\n";
   return line;
}

/// Chat lines until the mark-up holds at least bytes.
void chatText(size_t bytes, std::string& markup, std::string& pango)
{
   for (U32 i = 0; markup.size() < bytes; ++i)
   {
      const ChatLine line = chatLine(i);
      markup += line.markup;
      pango += line.pango;
   }
}

MLTextStart engineStart()
{
   MLTextStart start;
   start.width = kWidth;
   start.fontFace = "DejaVu Sans Mono";
   start.fontSize = 14;
   start.fontCacheDirectory = "";
   return start;
}

struct Pango
{
   Pango()
   {
      map = pango_ft2_font_map_new();
      pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
      context = pango_font_map_create_context(map);
      layout = pango_layout_new(context);
      PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Mono");
      pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
      pango_layout_set_font_description(layout, font);
      pango_font_description_free(font);
      pango_layout_set_width(layout, kWidth * PANGO_SCALE);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
   }
   ~Pango()
   {
      g_object_unref(layout);
      g_object_unref(context);
      g_object_unref(map);
   }
   int layOut(const std::string& markup)
   {
      pango_layout_set_markup(layout, markup.c_str(), int(markup.size()));
      int width = 0, height = 0;
      pango_layout_get_pixel_size(layout, &width, &height);
      return height;
   }
   PangoFontMap* map = nullptr;
   PangoContext* context = nullptr;
   PangoLayout* layout = nullptr;
};

void BM_EngineReflow(benchmark::State& state)
{
   startEngine();
   std::string markup, pango;
   chatText(size_t(state.range(0)), markup, pango);
   WideStringBuffer text(reinterpret_cast<const UTF8*>(markup.c_str()));
   MLTextLayout layout;
   const MLTextStart start = engineStart();
   layout.reflow(text.utf16(), start); // fonts made once, as a control keeps them across reflows
   for (auto _ : state)
   {
      layout.reflow(text.utf16(), start);
      benchmark::DoNotOptimize(layout.getLargestY());
   }
   state.SetBytesProcessed(S64(state.iterations()) * S64(markup.size()));
}

void BM_PangoLayout(benchmark::State& state)
{
   std::string markup, pango;
   chatText(size_t(state.range(0)), markup, pango);
   Pango side;
   side.layOut(pango);
   for (auto _ : state)
      benchmark::DoNotOptimize(side.layOut(pango));
   state.SetBytesProcessed(S64(state.iterations()) * S64(markup.size()));
}

void BM_EngineChatLog(benchmark::State& state)
{
   startEngine();
   std::vector<ChatLine> lines;
   for (S64 i = 0; i < state.range(0); ++i)
      lines.push_back(chatLine(U32(i)));
   const MLTextStart start = engineStart();
   for (auto _ : state)
   {
      WideStringBuffer text;
      MLTextLayout layout;
      for (const ChatLine& line : lines)
      {
         text.append(reinterpret_cast<const UTF8*>(line.markup.c_str()));
         layout.reflowAppended(text.utf16(), start);
      }
      benchmark::DoNotOptimize(layout.getLargestY());
   }
}

void BM_PangoChatLog(benchmark::State& state)
{
   std::vector<ChatLine> lines;
   for (S64 i = 0; i < state.range(0); ++i)
      lines.push_back(chatLine(U32(i)));
   for (auto _ : state)
   {
      Pango side;
      std::vector<PangoLayout*> paragraphs;
      paragraphs.reserve(lines.size());
      int height = 0;
      for (const ChatLine& line : lines)
      {
         PangoLayout* paragraph = pango_layout_copy(side.layout);
         pango_layout_set_markup(paragraph, line.pango.c_str(), int(line.pango.size()));
         int width = 0, lineHeight = 0;
         pango_layout_get_pixel_size(paragraph, &width, &lineHeight);
         height += lineHeight;
         paragraphs.push_back(paragraph);
      }
      benchmark::DoNotOptimize(height);
      for (PangoLayout* paragraph : paragraphs)
         g_object_unref(paragraph);
   }
}
} // namespace

BENCHMARK(BM_EngineReflow)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoLayout)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
// Both logs grow to 10,000 lines; a line costs the same at the end as at the start when the
// times grow as the line counts do.
BENCHMARK(BM_EngineChatLog)->Arg(250)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoChatLog)->Arg(250)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
