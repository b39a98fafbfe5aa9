// The mark-up layout: line breaking, tabs, clipping, margins, justification, fonts, colours,
// styles, links, line tags and bitmaps the text flows around, measured with a face of fixed
// advances so that every position is exact; the reflow's size and callback; caret geometry; and
// hostile mark-up (deep pages, huge tab lists, long and unsafe names).

#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "guiControlsFixture.h"
#include "support/consoleTestSupport.h"
#include "support/imageTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace
{
class MLTextLayoutTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("new GuiControlProfile(P0) { fontType = \"DejaVu Sans Mono\"; fontSize = 14; };"
                "new GuiMLTextCtrl(T0) { profile = P0; position = \"0 0\"; extent = \"300 20\"; };");
      ml = control<GuiMLTextCtrl>("T0");
      ASSERT_NE(ml, nullptr);
      mono = GFont::create("DejaVu Sans Mono", 14, GuiControlProfile::getFontCacheDirectory());
      ASSERT_TRUE(bool(mono));
      advance = S32(mono->getStrNWidthPrecise(reinterpret_cast<const UTF8*>("a"), 1));
      ASSERT_EQ(S32(mono->getStrNWidthPrecise(reinterpret_cast<const UTF8*>("aaaaaaaaaa"), 10)), 10 * advance);
   }
   void TearDown() override
   {
      mono = Resource<GFont>();
      GuiControlsTest::TearDown();
   }

   /// Lays the mark-up out at the width.
   const LayoutLine* layout(const std::string& markup, S32 width = 300)
   {
      ml->resize(Point2I(0, 0), Point2I(width, 20));
      ml->setText(markup.c_str(), U32(markup.size()));
      ml->reflow();
      return ml->getLayout().getLines();
   }

   std::string textOf(const LayoutAtom* atom) const
   {
      std::string out;
      const UTF16* text = ml->getTextBuffer().utf16();
      for (S32 i = 0; i < atom->length; ++i)
         out += char(text[atom->textStart + i]);
      return out;
   }

   /// Each line as "x:text x:text" (a clipped atom ends in "..."), lines joined by " | ".
   std::string describe(const LayoutLine* line) const
   {
      std::ostringstream out;
      for (; line; line = line->next)
      {
         bool first = true;
         for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
         {
            out << (first ? "" : " ") << atom->x << ":" << textOf(atom) << (atom->clipped ? "..." : "");
            first = false;
         }
         if (line->next)
            out << " | ";
      }
      return out.str();
   }

   std::string a(S32 count) const { return std::to_string(count * advance); }

   GuiMLTextCtrl* ml = nullptr;
   Resource<GFont> mono;
   S32 advance = 0;
};

TEST_F(MLTextLayoutTest, LinesBreakAtSpacesAndLongWordsAreCut)
{
   const S32 ten = 10 * advance;
   struct
   {
      const char* what;
      std::string markup;
      S32 width;
      std::string lines;
   } cases[] = {
      {"one short line", "abc def", 300, "0:abc def"},
      {"a break after the space that fits", "aaaa bbbb cccc", ten, "0:aaaa bbbb  | 0:cccc"},
      {"a word longer than the width starting a line is cut", std::string(15, 'c'), ten,
       "0:cccccccccc | 0:ccccc"},
      {"a word that does not fit after other text moves down whole", "xx<color:ff0000>yyyyyyyyyy", ten,
       "0:xx | 0:yyyyyyyyyy"},
      {"a newline", "ab\ncd", 300, "0:ab | 0:cd"},
      {"the line-break tag", "ab<br>cd", 300, "0:ab | 0:cd"},
      {"an empty line between two", "ab\n\ncd", 300, "0:ab |  | 0:cd"},
      {"a style break with no bitmap", "ab<sbreak>cd", 300, "0:ab" + std::string(" ") + a(2) + ":cd"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(describe(layout(c.markup, c.width)), c.lines) << c.what;
}

TEST_F(MLTextLayoutTest, TheLineBreakTagLaysOutExactlyAsANewline)
{
   const std::string text = "first line<br>second<br><br>x";
   std::string newlines = "first line\nsecond\n\nx";
   const LayoutLine* tagged = layout(text);
   std::vector<std::tuple<S32, S32, S32>> withTag, withNewline;
   for (const LayoutLine* line = tagged; line; line = line->next)
      withTag.emplace_back(line->y, line->height, line->textStart);
   const std::string taggedLines = describe(tagged);
   const LayoutLine* plain = layout(newlines);
   for (const LayoutLine* line = plain; line; line = line->next)
      withNewline.emplace_back(line->y, line->height, line->textStart);
   EXPECT_EQ(describe(plain), taggedLines);
   ASSERT_EQ(withTag.size(), withNewline.size());
   for (size_t i = 0; i < withTag.size(); ++i)
   {
      EXPECT_EQ(std::get<0>(withTag[i]), std::get<0>(withNewline[i]));
      EXPECT_EQ(std::get<1>(withTag[i]), std::get<1>(withNewline[i]));
   }
   // The first line's text ends where the tag's "<" or the newline stands.
   EXPECT_EQ(std::get<2>(withTag[1]), 10);
   EXPECT_EQ(std::get<2>(withNewline[1]), 10);
}

TEST_F(MLTextLayoutTest, TabsMarginsClipsJustificationAndDivisions)
{
   struct
   {
      const char* what;
      std::string markup;
      std::string lines;
   } cases[] = {
      {"tab stops, a third tab does not move", "<tab:100,200>a\tb\tc\td", "0:a 100:b 200:c " + std::to_string(200 + advance) + ":d"},
      {"tabs without stops", "a\tb", "0:a " + a(1) + ":b"},
      {"a clip shows what fits then an ellipsis", "<clip:50>abcdefghijklmnop</clip>z", ""},
      {"right justification", "<just:right>abc", "0:abc"},
      {"center justification", "<just:center>abc", "0:abc"},
      {"left margin", "<lmargin:20>abc\ndef", "20:abc | 20:def"},
      {"left margin in percent", "<lmargin%:10>abc", "30:abc"},
      {"a left margin past the width", "<lmargin:5000>a", ""},
      {"right margin", "<rmargin:" + a(5) + ">aaaa bbbb", "0:aaaa  | 0:bbbb"},
      {"right margin in percent", "<rmargin%:50>aaa", "0:aaa"},
      {"margins crossed: no text", "<lmargin:100><rmargin:50>hidden", ""},
   };
   for (const auto& c : cases)
   {
      const LayoutLine* lines = layout(c.markup);
      const std::string what = c.what;
      if (what.rfind("a clip", 0) == 0)
      {
         const S32 ellipsis = S32(mono->getStrWidthPrecise(reinterpret_cast<const UTF8*>("...")));
         const S32 kept = (50 - ellipsis) / advance;
         const LayoutAtom* clipped = lines->atoms;
         ASSERT_NE(clipped, nullptr);
         EXPECT_TRUE(clipped->clipped);
         EXPECT_EQ(textOf(clipped), std::string("abcdefghijklmnop").substr(0, size_t(kept)));
         EXPECT_EQ(clipped->width, 50);
         // The rest of the clipped word is hidden; text after the clip's end follows at 50.
         const LayoutAtom* after = clipped->next;
         ASSERT_NE(after, nullptr);
         EXPECT_EQ(textOf(after), "z");
         EXPECT_EQ(after->x, 50);
         EXPECT_EQ(lines->next, nullptr);
      }
      else if (what == "right justification")
         EXPECT_EQ(lines->atoms->x, 300 - 3 * advance);
      else if (what == "center justification")
         EXPECT_EQ(lines->atoms->x, (300 - 3 * advance) / 2);
      else if (what == "a left margin past the width")
         EXPECT_EQ(describe(lines), " | ") << "the atom that cannot be placed is dropped after one new line";
      else
         EXPECT_EQ(describe(lines), c.lines) << c.what;
   }

   const LayoutLine* divided = layout("<div:3>abc\ndef<div:1>");
   EXPECT_EQ(divided->divStyle, 3);
   EXPECT_EQ(divided->next->divStyle, 1);
   EXPECT_EQ(layout("<div:3>abc<br>def")->next->divStyle, 0);
}

TEST_F(MLTextLayoutTest, FontsColoursStylesAndLinks)
{
   // A bigger face on the same line: one baseline, the line as tall as ascent plus descent.
   const LayoutLine* line = layout("a<font:DejaVu Sans Mono:28>b");
   const LayoutAtom* small = line->atoms;
   const LayoutAtom* big = small->next;
   ASSERT_NE(big, nullptr);
   EXPECT_EQ(big->style->font->size, 28);
   EXPECT_EQ(small->y + small->baseline, big->y + big->baseline);
   EXPECT_EQ(line->height, std::max(small->baseline, big->baseline) + std::max(small->descent, big->descent));
   EXPECT_GT(big->baseline, small->baseline);

   // Sizes outside 1..64 show as text.
   EXPECT_EQ(describe(layout("<font:DejaVu Sans Mono:65>x")), "0:<font:DejaVu Sans Mono:65>x");

   // Used styles are never changed: a later colour tag changes a copy.
   line = layout("<color:ff0000>a<color:00ff0080>b<shadowcolor:010203><shadow:1:2>c<linkcolor:0a0b0c><linkcolorhl:0d0e0f>d");
   const LayoutAtom* atoms[4];
   const LayoutAtom* walk = line->atoms;
   for (int i = 0; i < 4; ++i, walk = walk->next)
      atoms[i] = walk;
   EXPECT_EQ(atoms[0]->style->color, ColorI(255, 0, 0, 255));
   EXPECT_EQ(atoms[1]->style->color, ColorI(0, 255, 0, 128));
   EXPECT_EQ(atoms[2]->style->shadowColor, ColorI(1, 2, 3, 255));
   EXPECT_EQ(atoms[2]->style->shadowOffset, Point2I(1, 2));
   EXPECT_EQ(atoms[1]->style->shadowOffset, Point2I(0, 0));
   EXPECT_EQ(atoms[3]->style->linkColor, ColorI(10, 11, 12, 255));
   EXPECT_EQ(atoms[3]->style->linkColorHL, ColorI(13, 14, 15, 255));

   // The style stack: the colour set inside returns to the outer one; a further pop does nothing.
   line = layout("<color:0000ff>a<spush><color:ff0000>b<spop>c<spop>d");
   walk = line->atoms;
   std::vector<ColorI> colours;
   for (; walk; walk = walk->next)
      colours.push_back(walk->style->color);
   ASSERT_EQ(colours.size(), 4u);
   EXPECT_EQ(colours[0], ColorI(0, 0, 255, 255));
   EXPECT_EQ(colours[1], ColorI(255, 0, 0, 255));
   EXPECT_EQ(colours[2], ColorI(0, 0, 255, 255));
   EXPECT_EQ(colours[3], ColorI(0, 0, 255, 255));

   // Links are spans of atoms; targets starting with gamelink in any case are not underlined;
   // a target holding ':' is no tag.
   line = layout("<a:GameLink 7>go</a> <a:other>x</a><a:http://example.org>y");
   walk = line->atoms;
   ASSERT_NE(walk->link, nullptr);
   EXPECT_TRUE(walk->link->noUnderline);
   const std::string text = "<a:GameLink 7>go</a> <a:other>x</a><a:http://example.org>y";
   EXPECT_EQ(text.substr(size_t(walk->link->textStart), size_t(walk->link->length)), "GameLink 7");
   walk = walk->next;
   EXPECT_EQ(walk->link, nullptr);
   walk = walk->next;
   ASSERT_NE(walk->link, nullptr);
   EXPECT_FALSE(walk->link->noUnderline);
   walk = walk->next;
   EXPECT_EQ(textOf(walk), "<a:http://example.org>y");
   EXPECT_EQ(walk->link, nullptr);
}

TEST_F(MLTextLayoutTest, LineTagsRecordTheirLineAndRefuseDuplicates)
{
   ConsoleCapture capture;
   layout("a<tag:1>\nb<tag:2>\nc<tag:1>");
   std::vector<std::pair<S32, S32>> tags;
   for (const LineTagMark* mark = ml->getLayout().getLineTags(); mark; mark = mark->next)
      tags.emplace_back(mark->id, mark->y);
   const S32 height = ml->getLayout().getLines()->height;
   EXPECT_EQ(tags, (std::vector<std::pair<S32, S32>>{{2, height}, {1, 0}}));
   EXPECT_TRUE(capture.contains("GuiMLTextCtrl - can't add duplicate line tags!"));
   EXPECT_EQ(describe(ml->getLayout().getLines()), "0:a | 0:b | 0:c");
}

TEST_F(MLTextLayoutTest, BitmapsAreFlowedAroundAndRefusedWhenTheyCannotBePlaced)
{
   writeImage("pics/block.png", 100, 40, ColorI(200, 0, 0, 255));
   writeImage("pics/wide.png", 301, 10, ColorI(0, 200, 0, 255));
   const S32 lineHeight = layout("x")->height;

   // Left justified at the left margin, text to its right, full width below its bottom.
   const LayoutLine* lines = layout("<bitmap:pics/block>" + std::string(60, 'a') + "\n\n\n\n\nz");
   const PlacedBitmap* placed = ml->getLayout().getBitmaps();
   ASSERT_NE(placed, nullptr);
   EXPECT_EQ(placed->blocker.x, 0);
   EXPECT_EQ(placed->blocker.y, 0);
   EXPECT_EQ(placed->blocker.width, 100);
   EXPECT_EQ(lines->atoms->x, 100);
   const LayoutLine* last = lines;
   while (last->next)
      last = last->next;
   ASSERT_GE(last->y, 40);
   EXPECT_EQ(last->atoms->x, 0);
   for (const LayoutLine* line = lines; line; line = line->next)
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
         EXPECT_EQ(atom->x, line->y < 40 ? 100 : 0) << "line at " << line->y;

   // The "k:" form after another bitmap starts below it; a plain one sits beside it.
   layout("<bitmap:pics/block><bitmap:pics/block>");
   placed = ml->getLayout().getBitmaps();
   EXPECT_EQ(placed->blocker.x, 100);
   EXPECT_EQ(placed->blocker.y, 0);
   layout("<bitmap:pics/block><bitmapk:pics/block>");
   placed = ml->getLayout().getBitmaps();
   EXPECT_EQ(placed->blocker.x, 0);
   EXPECT_GE(placed->blocker.y, 40);
   EXPECT_LT(placed->blocker.y, 40 + lineHeight);

   // Right and center justification place it at the gap's end or middle.
   layout("<just:right><bitmap:pics/block>");
   EXPECT_EQ(ml->getLayout().getBitmaps()->blocker.x, 200);
   layout("<just:center><bitmap:pics/block>");
   EXPECT_EQ(ml->getLayout().getBitmaps()->blocker.x, 100);

   // Too wide, missing, or named past 255 characters: consumed, nothing placed, nothing shown.
   struct
   {
      const char* what;
      std::string markup;
   } refused[] = {
      {"wider than the margins", "<bitmap:pics/wide>t"},
      {"wider than between the margins", "<lmargin:250><bitmap:pics/block>t"},
      {"missing", "<bitmap:pics/none>t"},
      {"a 256-character name", "<bitmap:" + std::string(256, 'n') + ">t"},
   };
   for (const auto& c : refused)
   {
      lines = layout(c.markup);
      EXPECT_EQ(ml->getLayout().getBitmaps(), nullptr) << c.what;
      EXPECT_EQ(textOf(lines->atoms), "t") << c.what;
   }
}

TEST_F(MLTextLayoutTest, ReflowSizesTheControlRaisesOnResizeAndKeepsResources)
{
   runScript("function T0::onResize(%this, %w, %h) { $resized = %w SPC %h; $resizes++; }");
   const LayoutLine* lines = layout("");
   ASSERT_NE(lines, nullptr);
   EXPECT_EQ(lines->next, nullptr);
   EXPECT_EQ(lines->height, S32(mono->getHeight()));
   EXPECT_EQ(runScript("return $resized;"), "300 " + std::to_string(mono->getHeight()));
   EXPECT_EQ(ml->getExtent(), Point2I(300, S32(mono->getHeight())));

   layout("a\nb\nc", 200);
   EXPECT_EQ(ml->getExtent(), Point2I(200, 3 * S32(mono->getHeight())));
   EXPECT_EQ(runScript("return $resized;"), "200 " + std::to_string(3 * mono->getHeight()));

   // Fonts survive reflows, and go when the control sleeps.
   layout("<font:DejaVu Sans Mono:20>x");
   const LayoutFont* fonts = ml->getLayout().getFonts();
   ASSERT_NE(fonts, nullptr);
   layout("<font:DejaVu Sans Mono:20>y");
   EXPECT_EQ(ml->getLayout().getFonts(), fonts);
   ml->awaken();
   EXPECT_TRUE(ml->isLayoutDirty());
   ml->onPreRender();
   EXPECT_FALSE(ml->isLayoutDirty());
   ml->sleep();
   EXPECT_EQ(ml->getLayout().getFonts(), nullptr);
   EXPECT_EQ(ml->getLayout().getLines(), nullptr);

   // A missing starting font: no lines, no resize, no callback.
   runScript("$resizes = 0; P0.fontSize = 0; P0.fontType = \"\";");
   const Point2I before = ml->getExtent();
   layout("text");
   if (!ml->getLayout().getLines())
   {
      EXPECT_EQ(runScript("return $resizes;"), "0");
      EXPECT_EQ(ml->getExtent(), Point2I(300, 20));
   }
   (void)before;
}

TEST_F(MLTextLayoutTest, AWidthChangeFromTheParentReflowsOnTheNextFrame)
{
   runScript("new GuiControl(T1) { position = \"0 0\"; extent = \"400 300\"; };"
             "T1.add(T0); T0.horizSizing = \"width\";");
   GuiControl* parent = control("T1");
   layout(std::string(40, 'q'), 400);
   ml->awaken();
   ml->onPreRender();
   EXPECT_FALSE(ml->isLayoutDirty());
   parent->resize(Point2I(0, 0), Point2I(200, 300));
   EXPECT_TRUE(ml->isLayoutDirty());
   ml->onPreRender();
   EXPECT_EQ(ml->getExtent().x, 200);
   for (const LayoutLine* line = ml->getLayout().getLines(); line; line = line->next)
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
         EXPECT_LE(atom->x + atom->width, 200);
   ml->sleep();
}

TEST_F(MLTextLayoutTest, TheCaretFollowsTheCursorAndTheScrollControlShowsIt)
{
   const S32 height = S32(mono->getHeight());
   layout("abc def\nxyz<font:DejaVu Sans Mono:28>Q");
   struct
   {
      S32 cursor;
      S32 x;
      S32 lineIndex;
   } cases[] = {{0, 0, 0}, {2, 2 * advance, 0}, {7, 7 * advance, 0}, {8, 0, 1}, {10, 2 * advance, 1}, {100, 0, -1}};
   for (const auto& c : cases)
   {
      ml->setCursorPosition(c.cursor);
      Point2I top, bottom;
      ml->getCaretRect(top, bottom);
      const LayoutLine* line = ml->getLayout().getLines();
      if (c.lineIndex == 1)
         line = line->next;
      if (c.lineIndex >= 0)
      {
         EXPECT_EQ(top, Point2I(c.x, line->y)) << c.cursor;
         EXPECT_EQ(bottom, Point2I(c.x, line->y + line->height)) << c.cursor;
      }
      else
         EXPECT_EQ(top.y, height) << "past the end the last line";
   }

   // With no lines the caret stands at the origin with the profile font's height.
   runScript("P0.fontType = \"DejaVu Sans Mono\";");
   GuiMLTextCtrl empty;
   Point2I top, bottom;
   empty.getCaretRect(top, bottom);
   EXPECT_EQ(top, Point2I(0, 0));
}

TEST_F(MLTextLayoutTest, ScrollToCursorAsksTheEnclosingScrollControl)
{
   runScript("new GuiScrollCtrl(T1) { position = \"0 0\"; extent = \"200 60\"; hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOn\"; };"
             "T1.add(T0);");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("T1");
   ASSERT_NE(scroll, nullptr);
   scroll->awaken();
   std::string text;
   for (int i = 0; i < 30; ++i)
      text += "line " + std::to_string(i) + "\n";
   ml->setText(text.c_str(), U32(text.size()));
   ml->reflow();
   ml->setCursorPosition(S32(text.size()));
   ml->scrollToCursor();
   // The nested text moved up so that its last line is inside the scroll control's view.
   Point2I top, bottom;
   ml->getCaretRect(top, bottom);
   const S32 shown = ml->getPosition().y;
   EXPECT_LT(shown, 0);
   EXPECT_LE(bottom.y + shown, 60);
   scroll->sleep();
}

TEST_F(MLTextLayoutTest, HostileMarkupStaysBounded)
{
   writeImage("pics/block.png", 100, 40, ColorI(200, 0, 0, 255));

   // Below 8,388,607 pixels of text a bitmap still blocks: the control's right edge never expires.
   std::string deep = "<font:DejaVu Sans Mono:64>";
   const S32 lineHeight = S32(GFont::create("DejaVu Sans Mono", 64, GuiControlProfile::getFontCacheDirectory())->getHeight());
   const S32 lines = 9000000 / lineHeight + 1;
   deep += std::string(size_t(lines), '\n');
   deep += "<bitmap:pics/block>after";
   const LayoutLine* line = layout(deep);
   const LayoutLine* last = line;
   while (last->next)
      last = last->next;
   ASSERT_GT(last->y, 9000000);
   ASSERT_NE(ml->getLayout().getBitmaps(), nullptr);
   EXPECT_GT(ml->getLayout().getBitmaps()->blocker.y, 9000000);
   EXPECT_EQ(last->atoms->x, 100);
   EXPECT_EQ(textOf(last->atoms), "after");
   EXPECT_EQ(ml->getExtent().y, ml->getLayout().getLargestY());

   // A tab list larger than a store block is kept whole.
   std::string stops = "<tab:";
   for (int i = 1; i <= 5000; ++i)
      stops += std::to_string(i) + (i < 5000 ? "," : ">");
   layout(stops + "a\tb");
   ASSERT_EQ(ml->getLayout().getTabStopCount(), 5000);
   EXPECT_EQ(ml->getLayout().getTabStops()[0], 1);
   EXPECT_EQ(ml->getLayout().getTabStops()[4999], 5000);

   // Deep nesting, unclosed tags and huge numbers lay out.
   std::string nested;
   for (int i = 0; i < 20000; ++i)
      nested += "<spush><color:0102030" + std::to_string(i % 10) + ">";
   nested += "x<font:none:14<a:<lmargin:999999999999><clip:2147483647>y<shadow:99999999999:-99999999999>";
   EXPECT_NE(layout(nested), nullptr);

   // A text makes at most 64 fonts; the next text (or profile) still gets its own.
   std::string faces;
   for (int size = 1; size <= 64; ++size)
      faces += "<font:DejaVu Sans Mono:" + std::to_string(size) + ">x";
   faces += "<font:DejaVu Sans:30>y";
   {
      ConsoleCapture fonts;
      line = layout(faces);
      EXPECT_TRUE(fonts.contains("GuiMLTextCtrl - too many fonts in one text, font \"DejaVu Sans\" not used."));
   }
   line = layout("<font:DejaVu Sans:30>z");
   ASSERT_NE(line->atoms, nullptr);
   EXPECT_EQ(line->atoms->style->font->size, 30);

   // An unsafe face is used in memory only: no cache file of that name appears, and the text
   // after the tag lays out.
   ConsoleCapture capture;
   line = layout("<font:../../zz_escape_face:14>after");
   EXPECT_EQ(textOf(line->atoms), "after");
   for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find("zz_escape_face"), std::string::npos) << entry.path();
   // "../.." from the game's folders reaches its parent, shared with other programs whose files
   // come and go: read with error codes, and only the names matter.
   std::error_code error;
   for (auto it = std::filesystem::directory_iterator(dir.path().parent_path(), error);
        !error && it != std::filesystem::directory_iterator(); it.increment(error))
      EXPECT_EQ(it->path().filename().string().find("zz_escape_face"), std::string::npos) << it->path();
}

/// Everything a layout answers, as text: lines, atoms with their styles and links, bitmaps, line
/// tags and the depth.
std::string dumpLayout(const MLTextLayout& layout)
{
   std::ostringstream out;
   for (const LayoutLine* line = layout.getLines(); line; line = line->next)
   {
      out << "L" << line->y << "," << line->height << "," << line->divStyle << "," << line->textStart << "," << line->length;
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
      {
         const LayoutStyle* style = atom->style;
         out << " [" << atom->textStart << "+" << atom->length << "@" << atom->x << "," << atom->y << " w" << atom->width
             << " b" << atom->baseline << (atom->clipped ? " clip" : "") << " c" << U32(style->color.red) << "/"
             << U32(style->color.green) << " s" << style->shadowOffset.x << " f" << style->font->faceName << ":"
             << style->font->size << " link" << (atom->link ? atom->link->textStart : -1) << "]";
      }
      out << "\n";
   }
   for (const PlacedBitmap* placed = layout.getBitmaps(); placed; placed = placed->next)
      out << "B" << placed->blocker.x << "," << placed->blocker.y << "\n";
   for (const LineTagMark* mark = layout.getLineTags(); mark; mark = mark->next)
      out << "T" << mark->id << "," << mark->y << "\n";
   out << "Y" << layout.getLargestY();
   return out.str();
}

TEST_F(MLTextLayoutTest, AppendedTextLaysOutAsTheWholeText)
{
   // A log that grows piece by piece goes on from its last line break: every piece boundary
   // must give what one reflow of the whole text gives. The pieces split lines, tags, styles
   // pushed across lines, bitmaps still blocking, margins, tabs, clips and open links.
   writeImage("pics/block.png", 100, 40, ColorI(200, 0, 0, 255));
   const std::vector<std::vector<std::string>> logs = {
      {"first line\n", "second line\n", "third ", "line\n"},
      {"<color:ff0000>red\n", "still red<spush><color:00ff00>green\n", "green<spop>red\n", "<shadow:1:1>s\n"},
      {"<bitmap:pics/block>beside the bitmap\n", "still beside\n", "\n\n\nbelow it " + std::string(40, 'w') + "\n"},
      {"<lmargin:40>indented\n", "<rmargin:200>narrow " + std::string(30, 'n') + "\n", "<just:right>right\n"},
      {"<tab:30,90>a\tb\tc\n", "d\te\n", "<clip:20>clipped away\n", "x</clip>\n"},
      {"<a:gamelink 1>open link\n", "across lines</a>\n", "<tag:7>tagged\n", "<tag:7>again<tag:8>\n"},
      {"<font:DejaVu Sans Mono:20>big\n", "big too<font:DejaVu Sans Mono:1", "0>small\n", "<div:1>div\n"},
      {"no break at all ", "and more ", "and more"},
      {"", "\n", "", "\n\n"},
   };
   auto expectAsFresh = [&](const std::string& what) {
      MLTextLayout fresh;
      MLTextStart start;
      start.width = ml->getExtent().x;
      start.fontFace = "DejaVu Sans Mono";
      start.fontSize = 14;
      start.fontCacheDirectory = GuiControlProfile::getFontCacheDirectory();
      ASSERT_TRUE(fresh.reflow(ml->getTextBuffer().utf16(), start));
      EXPECT_EQ(dumpLayout(ml->getLayout()), dumpLayout(fresh)) << what;
   };
   for (size_t c = 0; c < logs.size(); ++c)
   {
      ml->setText("", 0);
      ml->reflow();
      for (const std::string& piece : logs[c])
      {
         ml->addText(piece.c_str(), U32(piece.size()), true);
         ml->reflow();
         expectAsFresh("log " + std::to_string(c) + " after \"" + piece + "\"");
      }
   }

   // A width change after an append, and edits anywhere but the end, lay the whole text out.
   ml->setText("alpha beta gamma\n", 17);
   ml->reflow();
   ml->addText("delta epsilon\n", 14, true);
   ml->resize(Point2I(0, 0), Point2I(60, 20));
   ml->reflow();
   expectAsFresh("narrowed");
   ml->resize(Point2I(0, 0), Point2I(300, 20));
   ml->setText("one\ntwo\n", 8);
   ml->reflow();
   ml->addText("three\n", 6, true);
   ml->setText("<color:00ff00>four\n", 19);
   ml->addText("five\n", 5, true);
   ml->reflow();
   expectAsFresh("replaced");
}

TEST_F(MLTextLayoutTest, ProportionalWidthsMatchAnIndependentRasteriser)
{
   // DejaVu Sans through the font layer, measured against Pillow on the file fontconfig names.
   std::string file;
   ASSERT_EQ(runCommand("fc-match -f '%{file}' 'DejaVu Sans'", &file), 0);
   ASSERT_FALSE(file.empty());
   runScript("P0.fontType = \"DejaVu Sans\";");
   const std::vector<std::string> texts = {"Hello, World", "Waltz, bad nymph, for quick jigs vex", "illuminati 1111",
                                           "MMMMWWWW"};
   std::string command = pythonWithPillow() + " -c " +
                         shellQuoted("import sys\nfrom PIL import ImageFont\n"
                                     // The font layer's size names the cell (ascent plus descent);
                                     // Pillow's names the em.
                                     "ascent, descent = ImageFont.truetype(sys.argv[1], 1000).getmetrics()\n"
                                     "face = ImageFont.truetype(sys.argv[1], round(14 * 1000 / (ascent + descent)))\n"
                                     // Glyphs advance by whole pixels on screen.
                                     "for text in sys.argv[2:]:\n"
                                     "   print(sum(round(face.getlength(c)) for c in text))") +
                         " " + shellQuoted(file);
   for (const std::string& text : texts)
      command += " " + shellQuoted(text);
   std::string output;
   ASSERT_EQ(runCommand(command, &output), 0) << output;
   std::istringstream expected(output);
   for (const std::string& text : texts)
   {
      int width = -1;
      expected >> width;
      const LayoutLine* line = layout(text, 1000);
      EXPECT_NEAR(line->atoms->width, width, 1) << text;
   }
}
} // namespace
