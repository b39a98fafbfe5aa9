// Fonts: glyph packing into sheets, measuring and line breaking, platform font fallbacks and
// the names cache files get.

#include "dgl/gFont.h"

#include "core/stringFunctions.h"
#include "dgl/gBitmap.h"
#include "dgl/fontTestSupport.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
   class FontTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };

   U32 sheetNumber(const char* name, const char* prefix)
   {
      EXPECT_EQ(std::string(name).rfind(prefix, 0), 0u) << name;
      return U32(Str::toInt(name + std::strlen(prefix)));
   }
}

TEST_F(FontTest, GlyphsPackIntoRowsAndSheets)
{
   std::unique_ptr<GFont> font(makeFixedFont());
   ASSERT_EQ(font->getSheetCount(), 1u);
   // 10-pixel glyphs: 25 fit a row (the 26th would start at x 250 and reach 260).
   for (UTF16 c = 0x100; c < 0x100 + 26; c++)
      font->getCharInfo(c);
   EXPECT_EQ(font->getCharInfo(0x100 + 24).xOffset, 240u);
   EXPECT_EQ(font->getCharInfo(0x100 + 25).xOffset, 0u);
   EXPECT_EQ(font->getCharInfo(0x100 + 25).yOffset, 20u);

   // Rows are the font's height (20): the row that would start at y 240 goes to a new sheet.
   for (UTF16 c = 0x100 + 26; c < 0x100 + 301; c++)
      font->getCharInfo(c);
   EXPECT_EQ(font->getCharInfo(0x100 + 299).yOffset, 220u);
   EXPECT_EQ(font->getCharInfo(0x100 + 299).bitmapIndex, 0);
   const GFontCharInfo& first = font->getCharInfo(0x100 + 300);
   EXPECT_EQ(first.bitmapIndex, 1);
   EXPECT_EQ(first.xOffset, 0u);
   EXPECT_EQ(first.yOffset, 0u);
   ASSERT_EQ(font->getSheetCount(), 2u);
   EXPECT_EQ(sheetNumber(font->getSheetName(1), "newfont_"), sheetNumber(font->getSheetName(0), "newfont_") + 1);

   // The coverage landed where the record says, and nowhere else in its cell.
   const GBitmap* sheet = font->getSheetBitmap(0);
   const GFontCharInfo& glyph = font->getCharInfo(0x100 + 30);
   EXPECT_EQ(*sheet->getAddress(S32(glyph.xOffset), S32(glyph.yOffset)), U8(0x100 + 30));
   EXPECT_EQ(*sheet->getAddress(S32(glyph.xOffset + 9), S32(glyph.yOffset + 11)), U8(0x100 + 30));
   EXPECT_EQ(*sheet->getAddress(S32(glyph.xOffset), S32(glyph.yOffset + 12)), 0);
   EXPECT_TRUE(font->isDirty());
}

TEST_F(FontTest, GlyphsAreRasterisedOnceAndMissingOnesGetTheEmptyRecord)
{
   FixedPlatformFont* platform = new FixedPlatformFont;
   std::unique_ptr<GFont> font(makeFixedFont(platform));
   font->getCharInfo('a');
   font->getCharInfo('a');
   EXPECT_EQ(platform->requests, 1u);
   const GFontCharInfo& tab = font->getCharInfo('\t');
   EXPECT_EQ(tab.width, 0u);
   EXPECT_EQ(tab.xIncrement, 0);
   EXPECT_EQ(font->getRemapEntry('\t'), -1);
   EXPECT_FALSE(font->isValidChar(UTF16('\t')));
   EXPECT_TRUE(font->isValidChar(UTF16('b'))); // not mapped yet, but the platform has it
   const GFontCharInfo& space = font->getCharInfo(' ');
   EXPECT_EQ(space.bitmapIndex, 0);
   EXPECT_EQ(space.xIncrement, 11);
}

TEST_F(FontTest, MeasuringFollowsAdvancesTabsAndTheLastGlyphsOverhang)
{
   FixedPlatformFont* platform = new FixedPlatformFont;
   platform->xIncrement = 8; // narrower than the 10-pixel glyphs
   std::unique_ptr<GFont> font(makeFixedFont(platform));
   const UTF16 text[] = { 'a', 'b', 'c', 0 };
   EXPECT_EQ(font->getStrNWidth(text, 3), 24u);
   EXPECT_EQ(font->getStrNWidth(text, 100), 24u); // stops at the terminator
   EXPECT_EQ(font->getStrNWidthPrecise(text, 2), 16u + 2u);
   EXPECT_EQ(font->getStrWidth("abc"), 24u);
   EXPECT_EQ(font->getStrWidthPrecise("abc"), 26u);
   EXPECT_EQ(font->getStrWidth(""), 0u);
   EXPECT_EQ(font->getStrWidth(nullptr), 0u);
   // A tab the font cannot render counts three spaces.
   EXPECT_EQ(font->getStrWidth("a\tb"), font->getStrWidth("a   b"));
   // UTF-8 counts characters: e with an acute accent is one unit.
   EXPECT_EQ(font->getStrNWidth("\xc3\xa9xyz", 2), 16u);
}

TEST_F(FontTest, MeasuringALongUtf8TextNeedsNoScratchMemory)
{
   std::unique_ptr<GFont> font(makeFixedFont());
   std::string text;
   for (int i = 0; i < 200000; i++)
      text += "\xc3\xa9";
   EXPECT_EQ(font->getStrWidth(text.c_str()), 200000u * 11u);
}

TEST_F(FontTest, BreakPositionPrefersTheLastSpace)
{
   std::unique_ptr<GFont> font(makeFixedFont()); // advance 11, glyph width 10
   const UTF16 text[] = { 'a', 'b', ' ', 'c', 'd', 0 };
   // Four advances fit (44 of 50); d does not.
   EXPECT_EQ(font->getBreakPos(text, 5, 50, true), 3u);
   EXPECT_EQ(font->getBreakPos(text, 5, 50, false), 4u);
   EXPECT_EQ(font->getBreakPos(text, 5, 1000, true), 5u);
   EXPECT_EQ(font->getBreakPos(text, 2, 1000, true), 2u);
   const UTF16 withTab[] = { 'a', '\t', 'b', 'c', 0 };
   EXPECT_EQ(font->getBreakPos(withTab, 4, 30, true), 2u); // the tab breaks like a space
}

TEST_F(FontTest, CacheFileNamesRefuseFaceNamesThatWouldFormAPath)
{
   char name[256];
   EXPECT_TRUE(GFont::getFontCacheFilename("Arial", 14, sizeof(name), name, "cache", 0));
   EXPECT_STREQ(name, "cache/Arial 14 (ansi).uft");
   EXPECT_TRUE(GFont::getFontCacheFilename("Lucida Console", 12, sizeof(name), name, "fonts", 17));
   EXPECT_STREQ(name, "fonts/Lucida Console 12 (mac).uft");
   for (const char* unsafe : { "../evil", "a/b", "a\\b", "c:x", "tab\there", "..", "" })
   {
      EXPECT_FALSE(GFont::isSafeFaceName(unsafe)) << unsafe;
      EXPECT_FALSE(GFont::getFontCacheFilename(unsafe, 14, sizeof(name), name, "cache", 0)) << unsafe;
      EXPECT_STREQ(name, "");
   }
   EXPECT_TRUE(GFont::isSafeFaceName("Times New Roman.2")); // one dot is fine
   EXPECT_FALSE(GFont::getFontCacheFilename(std::string(300, 'x').c_str(), 14, 256, name, "cache", 0));
}

TEST_F(FontTest, PlatformFontFallbacksPrintAndRetry)
{
   struct Case
   {
      const char* face;
      const char* message;
   };
   // Each face here is unknown to the system: arial, lucida console and anything else fall
   // back until a face exists (Helvetica, or Monaco's alias), printing one message per miss that
   // names the face that was missing.
   for (const Case& c : { Case{ "Zzyzx Unknown", "Loading platform font failed, trying font fallbacks... ('Zzyzx Unknown' 16)" },
                          Case{ "lucida console", "Loading platform font failed, trying font fallbacks... ('lucida console' 16)" } })
   {
      ConsoleCapture capture;
      std::unique_ptr<PlatformFont> font(GFont::createPlatformFontWithFallback(c.face, 16, 0));
      EXPECT_TRUE(font) << c.face;
      EXPECT_EQ(capture.texts(), std::vector<std::string>{ c.message }) << c.face;
   }
   ConsoleCapture capture;
   EXPECT_EQ(GFont::createPlatformFontWithFallback("DejaVu Sans", 0, 0), nullptr);
   const std::vector<std::string> expected = { "Loading platform font failed, trying font fallbacks... ('DejaVu Sans' 0)",
                                               "Loading platform font failed, trying font fallbacks... ('Helvetica' 0)",
                                               "Font fallback utterly failed." };
   EXPECT_EQ(capture.texts(), expected);
}
