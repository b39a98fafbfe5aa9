// Where a text object's characters go, against the fixed-advance font of the font tests (every
// glyph advances 11 pixels, the font is 20 pixels high, so a line height of 20 world units makes
// one font pixel one world unit): wrapping, long words, double spaces, justification, a leading
// new line, the shared line height, the auto-size rectangle per alignment, the font picked for a
// line height on screen, and the cut of a glyph at the clip edges.

#include "scene/kinds/textLayout.h"
#include "dgl/fontTestSupport.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
   struct Placed
   {
      F32 x, y;
   };

   struct LayoutCase
   {
      const char* name;
      const char16_t* text;
      F32 width, height;
      S32 align;
      bool wrap;
      F32 lineHeight;
      std::vector<Placed> expected; // one per unit, then the terminator
   };

   std::vector<z2dTextCharRecord> layOut(GFont& font, const std::u16string& text, const z2dTextLayoutParams& params)
   {
      std::vector<z2dTextCharRecord> records;
      z2dTextLayout::layout(reinterpret_cast<const UTF16*>(text.c_str()), U32(text.size()), font, params, records);
      return records;
   }

   z2dTextLayoutParams paramsOf(const LayoutCase& c)
   {
      z2dTextLayoutParams params;
      params.objectSize = Point2F(c.width, c.height);
      params.align = c.align;
      params.wordWrap = c.wrap;
      params.lineHeight = c.lineHeight;
      return params;
   }
}

TEST(Z2DTextLayout, PlacesEveryUnitAsTheLinesBreakAndAlign)
{
   startConsoleForTests();
   std::unique_ptr<GFont> font(makeFixedFont());
   const LayoutCase cases[] = {
      // The word that would cross the right edge moves whole; its space stays at the line's end.
      {"whole word wraps", u"ab cd", 40, 40, z2dTextAlignLeft, true, 20,
       {{-20, -20}, {-9, -20}, {2, -20}, {-20, 0}, {-9, 0}, {2, 0}}},
      // A word longer than the line breaks between characters.
      {"long word breaks", u"abcdef", 40, 40, z2dTextAlignLeft, true, 20,
       {{-20, -20}, {-9, -20}, {2, -20}, {-20, 0}, {-9, 0}, {2, 0}}},
      // Right-aligned, the broken line ends at the right edge with its last character inside.
      {"long word breaks, right", u"abcdef", 40, 40, z2dTextAlignRight, true, 20,
       {{-13, -20}, {-2, -20}, {9, -20}, {-13, 0}, {-2, 0}, {9, 0}}},
      // The first of two spaces sees an empty word after it, so the break comes at the second.
      {"double space", u"ab  cd", 50, 40, z2dTextAlignLeft, true, 20,
       {{-25, -20}, {-14, -20}, {-3, -20}, {8, -20}, {-25, 0}, {-14, 0}, {-3, 0}}},
      // Justify spreads a wrapped line's free space (5) over its space; the last line stays.
      {"justify", u"ab cd ef", 60, 40, z2dTextAlignJustify, true, 20,
       {{-30, -20}, {-19, -20}, {-8, -20}, {8, -20}, {19, -20}, {25, -20}, {-30, 0}, {-19, 0}, {-8, 0}}},
      // A line ended by a new line closes its paragraph: it stays as laid out.
      {"justify keeps a paragraph's end", u"ab cd\nef", 60, 40, z2dTextAlignJustify, true, 20,
       {{-30, -20}, {-19, -20}, {-8, -20}, {3, -20}, {14, -20}, {25, -20}, {-30, 0}, {-19, 0}, {-8, 0}}},
      // Justify without spaces spreads the free space between the characters.
      {"justify a broken word", u"abcdef", 40, 40, z2dTextAlignJustify, true, 20,
       {{-20, -20}, {-5.5f, -20}, {9, -20}, {-20, 0}, {-9, 0}, {2, 0}}},
      // A text that starts with a new line: the empty first line has nothing to align.
      {"leading new line", u"\nab", 60, 40, z2dTextAlignCenter, false, 20, {{-30, -20}, {-11, 0}, {0, 0}, {11, 0}}},
      {"centre", u"ab", 60, 20, z2dTextAlignCenter, false, 20, {{-11, -10}, {0, -10}, {11, -10}}},
      // Line height 0: the object's 30 units shared by three lines, 10 apart.
      {"shared line height", u"a\nb\nc", 40, 30, z2dTextAlignLeft, false, 0,
       {{-20, -15}, {-14.5f, -15}, {-20, -5}, {-14.5f, -5}, {-20, 5}, {-14.5f, 5}}},
      // A tab advances three spaces.
      {"tab", u"a\tb", 80, 20, z2dTextAlignLeft, false, 20, {{-40, -10}, {-29, -10}, {4, -10}, {15, -10}}},
   };
   for (const LayoutCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      const std::vector<z2dTextCharRecord> records = layOut(*font, c.text, paramsOf(c));
      ASSERT_EQ(records.size(), std::u16string(c.text).size() + 2);
      for (size_t i = 0; i < c.expected.size(); ++i)
      {
         SCOPED_TRACE("unit " + std::to_string(i));
         EXPECT_NEAR(records[i].x, c.expected[i].x, 1e-4);
         EXPECT_NEAR(records[i].y, c.expected[i].y, 1e-4);
      }
   }
}

TEST(Z2DTextLayout, SharedLineHeightScalesTheCharactersAndStepsByTheLine)
{
   startConsoleForTests();
   std::unique_ptr<GFont> font(makeFixedFont());
   z2dTextLayoutParams params;
   params.objectSize = Point2F(40, 30);
   params.lineHeight = 0;
   params.lineSpacing = 4; // font pixels: 2 world units at half scale
   const std::u16string text = u"a\nb\nc";
   const UTF16* units = reinterpret_cast<const UTF16*>(text.c_str());
   const Point2F scale = z2dTextLayout::characterScale(params, units, U32(text.size()), *font);
   EXPECT_FLOAT_EQ(scale.y, 0.5f) << "10 units a line over a 20-pixel font";
   EXPECT_FLOAT_EQ(z2dTextLayout::lineStep(params, units, U32(text.size()), *font), 12.0f);
   const std::vector<z2dTextCharRecord> records = layOut(*font, text, params);
   EXPECT_FLOAT_EQ(records[2].y - records[0].y, 12.0f);
   EXPECT_FLOAT_EQ(records[4].y - records[2].y, 12.0f);
   // Auto-size measures the same step: three lines of 12.
   EXPECT_FLOAT_EQ(z2dTextLayout::autoSize(units, U32(text.size()), *font, params).y, 36.0f);
}

TEST(Z2DTextLayout, AutoSizeFitsTheTextAndKeepsTheAlignedCorner)
{
   startConsoleForTests();
   std::unique_ptr<GFont> font(makeFixedFont());
   z2dTextLayoutParams params;
   params.objectSize = Point2F(10, 10);
   params.lineHeight = 20;
   params.aspectRatio = 0.5f;
   const std::u16string word = u"abcde";
   const Point2F size =
      z2dTextLayout::autoSize(reinterpret_cast<const UTF16*>(word.c_str()), U32(word.size()), *font, params);
   EXPECT_FLOAT_EQ(size.x, 5 * 11 * 0.5f) << "five advances times sx";
   EXPECT_FLOAT_EQ(size.y, 20.0f) << "one line";

   const std::u16string lines = u"ab\na\tb";
   EXPECT_FLOAT_EQ(
      z2dTextLayout::autoSize(reinterpret_cast<const UTF16*>(lines.c_str()), U32(lines.size()), *font, params).x,
      (11 + 33 + 11) * 0.5f)
      << "the widest line, a tab as three spaces";

   struct CornerCase
   {
      S32 align;
      Point2F expected;
   };
   const Point2F position(100, 50), oldSize(10, 10), newSize(55, 20);
   const CornerCase corners[] = {
      {z2dTextAlignLeft, Point2F(122.5f, 55)},    // top-left stays at (95, 45)
      {z2dTextAlignJustify, Point2F(122.5f, 55)}, // as Left
      {z2dTextAlignRight, Point2F(77.5f, 55)},    // top-right stays at (105, 45)
      {z2dTextAlignCenter, Point2F(100, 55)},     // the top edge's centre stays
   };
   for (const CornerCase& c : corners)
   {
      SCOPED_TRACE(c.align);
      const Point2F moved = z2dTextLayout::autoSizePosition(position, oldSize, newSize, c.align);
      EXPECT_FLOAT_EQ(moved.x, c.expected.x);
      EXPECT_FLOAT_EQ(moved.y, c.expected.y);
   }
}

TEST(Z2DTextLayout, FindFontForSizeTakesTheSmallestNotBelowElseTheLargest)
{
   const std::vector<S32> sizes = {12, 24, 48};
   EXPECT_EQ(z2dTextLayout::findFontForSize(sizes, 30), 2);
   EXPECT_EQ(z2dTextLayout::findFontForSize(sizes, 10), 0);
   EXPECT_EQ(z2dTextLayout::findFontForSize(sizes, 60), 2);
   EXPECT_EQ(z2dTextLayout::findFontForSize(sizes, 24), 1);
   EXPECT_EQ(z2dTextLayout::findFontForSize(sizes, 0), 0) << "no size on screen: the first";
   EXPECT_EQ(z2dTextLayout::findFontForSize({48, 12, 24}, 13), 2) << "in any order of adding";
   EXPECT_EQ(z2dTextLayout::findFontForSize({}, 13), -1);
}

TEST(Z2DTextLayout, AGlyphCutByTheClipShowsThePartInside)
{
   // A glyph 10 x 10 world units over texels (20, 40) to (30, 50) of a 100-pixel sheet.
   const RectF texels(20, 40, 10, 10);
   const Point2F sheet(100, 100);
   z2dGlyphQuad quad;
   ASSERT_TRUE(z2dTextLayout::clipGlyphQuad(RectF(-4, 0, 10, 10), texels, sheet, nullptr, quad));
   EXPECT_FLOAT_EQ(quad.u0, 0.2f);
   EXPECT_FLOAT_EQ(quad.u1, 0.3f);

   const RectF clip(0, 0, 100, 100);
   // Crossing the left edge at 0: the right 60 % of the quad and of the texels remain.
   ASSERT_TRUE(z2dTextLayout::clipGlyphQuad(RectF(-4, 0, 10, 10), texels, sheet, &clip, quad));
   EXPECT_FLOAT_EQ(quad.left, 0.0f);
   EXPECT_FLOAT_EQ(quad.right, 6.0f);
   EXPECT_NEAR(quad.u0, 0.24f, 1e-6);
   EXPECT_NEAR(quad.u1, 0.30f, 1e-6);
   // Crossing the right edge: the left part.
   ASSERT_TRUE(z2dTextLayout::clipGlyphQuad(RectF(96, 0, 10, 10), texels, sheet, &clip, quad));
   EXPECT_NEAR(quad.u0, 0.20f, 1e-6);
   EXPECT_NEAR(quad.u1, 0.24f, 1e-6);
   // Crossing the top edge: the lower part; the bottom edge: the upper part.
   ASSERT_TRUE(z2dTextLayout::clipGlyphQuad(RectF(10, -5, 10, 10), texels, sheet, &clip, quad));
   EXPECT_NEAR(quad.v0, 0.45f, 1e-6);
   EXPECT_NEAR(quad.v1, 0.50f, 1e-6);
   ASSERT_TRUE(z2dTextLayout::clipGlyphQuad(RectF(10, 95, 10, 10), texels, sheet, &clip, quad));
   EXPECT_NEAR(quad.v0, 0.40f, 1e-6);
   EXPECT_NEAR(quad.v1, 0.45f, 1e-6);
   // Cut at both sides: the middle.
   const RectF narrow(2, 0, 4, 100);
   ASSERT_TRUE(z2dTextLayout::clipGlyphQuad(RectF(0, 0, 10, 10), texels, sheet, &narrow, quad));
   EXPECT_NEAR(quad.u0, 0.22f, 1e-6);
   EXPECT_NEAR(quad.u1, 0.26f, 1e-6);
   // Wholly outside: nothing.
   EXPECT_FALSE(z2dTextLayout::clipGlyphQuad(RectF(-20, 0, 10, 10), texels, sheet, &clip, quad));
}
