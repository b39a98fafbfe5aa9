// The platform font the font cache asks for glyphs, and the character-set names of its files.

#include "platform/platformFont.h"
#include "platform/platformString.h"
#include "platformSDL/font.h"

#include "host/fontRasterizer.h"
#include "platform/platformAssert.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
   // Wraps the raw pointer so that the caller owns the font. A refused font becomes an empty
   // pointer, which the tests check as a bool.
   std::unique_ptr<PlatformFont> makeFont(const char* name, U32 size)
   {
      return std::unique_ptr<PlatformFont>(createPlatformFont(name, size, 0));
   }

   /// Takes the bitmap of the shared record so the test owns it.
   std::unique_ptr<U8[]> takeBitmap(const PlatformFont::CharInfo& info)
   {
      // The record keeps its pointer after this call, so take the bitmap only once per getCharInfo
      // call; a second take would delete the same memory twice.
      return std::unique_ptr<U8[]>(info.bitmapData);
   }
}

TEST(PlatformFont, CreateRefusesWhatCannotBeAFont)
{
   EXPECT_FALSE(makeFont("DejaVu Sans", 0));
   EXPECT_FALSE(makeFont(nullptr, 16));
   EXPECT_FALSE(makeFont("Zzyzx No Such Face", 16));
}

TEST(PlatformFont, CellHeightBaselineAndGlyphRecords)
{
   auto font = makeFont("DejaVu Sans", 16);
   ASSERT_TRUE(font);
   EXPECT_NEAR(double(font->getFontHeight()), 16.0, 1.0);
   EXPECT_GT(font->getFontBaseline(), font->getFontHeight() / 2);
   EXPECT_LT(font->getFontBaseline(), font->getFontHeight());
   EXPECT_FALSE(font->isValidChar(UTF16(0)));
   EXPECT_TRUE(font->isValidChar(UTF16('A')));
   // These two bytes are one UTF-8 character, U+00E9, so the string form must decode rather than
   // test the first byte alone.
   EXPECT_TRUE(font->isValidChar("\xc3\xa9"));

   // This is a reference to the shared record, so everything about the capital is checked before
   // the space is looked up.
   const PlatformFont::CharInfo& a = font->getCharInfo(UTF16('A'));
   auto aBitmap = takeBitmap(a);
   // A glyph that brings pixels has index -1; the space below, which brings none, has 0.
   EXPECT_EQ(a.bitmapIndex, -1);
   ASSERT_TRUE(aBitmap);
   // At least one pixel must be fully covered. The bitmap must not be empty here, because
   // max_element would then return the end pointer.
   EXPECT_EQ(*std::max_element(aBitmap.get(), aBitmap.get() + a.width * a.height), 255);
   EXPECT_EQ(a.xOffset, 0u);
   EXPECT_EQ(a.yOffset, 0u);
   EXPECT_GT(a.xIncrement, 0);
   EXPECT_EQ(U32(a.yOrigin), a.height); // a capital stands on the baseline

   const PlatformFont::CharInfo& space = font->getCharInfo(UTF16(' '));
   EXPECT_EQ(space.bitmapIndex, 0);
   EXPECT_EQ(space.width, 0u);
   EXPECT_EQ(space.height, 0u);
   // There is nothing to take or free for a blank glyph, yet it still moves the pen on.
   EXPECT_EQ(space.bitmapData, nullptr);
   EXPECT_GT(space.xIncrement, 0);

   // The UTF-8 form asks about the first character.
   const PlatformFont::CharInfo& e = font->getCharInfo("\xc3\xa9tude");
   // Taken although its pixels are not checked, so that the memory is freed.
   auto eBitmap = takeBitmap(e);
   EXPECT_GT(e.height, 0u);
}

TEST(PlatformFont, RowsAreCopiedWithoutPadding)
{
   // Whatever the rasteriser's row pitch, the record's rows are exactly the glyph's width.
   Host::FontFace* face = Host::openFontFace("DejaVu Sans", 16);
   ASSERT_NE(face, nullptr);
   auto font = makeFont("DejaVu Sans", 16);
   ASSERT_TRUE(font);
   bool sawFiveWide = false;
   // Codes 33 to 126 are the printable ASCII characters after the space, which has no bitmap to
   // compare.
   for (UTF16 c = 33; c < 127; c++)
   {
      Host::GlyphImage glyph;
      ASSERT_TRUE(Host::renderGlyph(face, c, glyph));
      // Packs the rasteriser's rows by hand. With width 5 and a pitch of 8, rows start at bytes 0,
      // 8 and 16, and five bytes of each are kept.
      std::vector<U8> expected;
      for (U32 y = 0; y < glyph.height; y++)
         expected.insert(expected.end(), glyph.pixels + S64(y) * glyph.pitch, glyph.pixels + S64(y) * glyph.pitch + glyph.width);
      const PlatformFont::CharInfo& info = font->getCharInfo(c);
      auto bitmap = takeBitmap(info);
      ASSERT_EQ(info.width, glyph.width) << char(c);
      ASSERT_EQ(std::vector<U8>(bitmap.get(), bitmap.get() + info.width * info.height), expected) << char(c);
      sawFiveWide |= info.width == 5;
   }
   Host::closeFontFace(face);
   // A width of 5 is no multiple of four, so rows padded to four bytes would show up as a
   // difference. Without such a glyph the comparison could pass without testing padding.
   EXPECT_TRUE(sawFiveWide);
}

namespace
{
   class RecordingAssert : public PlatformAssert
   {
   public:
      std::vector<std::string> seen;
      bool processAssert(Type type, const char*, U32, const char* message) override
      {
         // Joins type and message, as in "Fatal-ISV: getCharSetName - ...", so one string
         // comparison checks both.
         seen.push_back(std::string(typeName(type)) + ": " + message);
         return false;
      }
   };
}

TEST(PlatformString, CharacterSetNames)
{
   EXPECT_STREQ(getCharSetName(0), "ansi");
   EXPECT_STREQ(getCharSetName(6), "chinesebig5");
   EXPECT_STREQ(getCharSetName(17), "mac");
   EXPECT_STREQ(getCharSetName(18), "baltic");

   // The test keeps this pointer to read what was recorded, and does so before the last destroy().
   // The handler in place is destroyed before this one is installed.
   RecordingAssert* handler = new RecordingAssert;
   PlatformAssert::destroy();
   PlatformAssert::create(handler);
   // 18 is the last index with a name here, so 19 is the first one past it: it yields an empty
   // string and exactly one assertion.
   EXPECT_STREQ(getCharSetName(19), "");
   ASSERT_EQ(handler->seen.size(), 1u);
   EXPECT_EQ(handler->seen[0], "Fatal-ISV: getCharSetName - unknown charset! Update table in platformString!");
   PlatformAssert::destroy();
}
