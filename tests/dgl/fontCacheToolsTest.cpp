// The font cache functions as a tool script calls them: their exact report lines, caches found
// and written through the resource manager, and strips exported and imported again.

#include "dgl/gFont.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/stringFunctions.h"
#include "dgl/fontTestSupport.h"
#include "dgl/gBitmap.h"
#include "support/gameTreeSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
   // Runs the font cache script functions and the GFont calls beneath them inside a temporary game
   // folder, then checks console lines, files on disk and glyph records. SetUp points the per-user
   // folder into that game folder, so cache files land where both the resource manager and the
   // tests can find them. The script calls and GFont::create meet at the same font when face, size
   // and the "cache" directory agree, so a test can change a font through one and inspect it
   // through the other. Fonts write their files when the resource manager lets go of them, so
   // handles are released before the manager is destroyed or purged.
   class FontCacheToolsTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         // The buffer stays allocated after a test ends, so later tests in the same process reuse
         // it instead of calling init again.
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init(3 * 1024 * 1024);
         registerBitmapResourceLoaders();
         registerFontResourceLoader();
         setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
         // This must match the directory the tests pass to GFont::create, or the script functions
         // would work on a different cache.
         Con::setVariable("$GUI::fontCacheDirectory", "cache");
      }
      void TearDown() override
      {
         // A fresh resource manager for the next test: no cache found here is seen there.
         ResourceManager::destroy();
         // Unset only after the manager is gone, because destroying it can still write font files
         // under this folder.
         unsetenv("XDG_DATA_HOME");
         GameTreeTest::TearDown();
      }

      /// The cache file's name as the resource manager lists it (relative to the game's folder).
      std::string cacheFile(const char* face, U32 size)
      {
         // Size 16 of DejaVu Sans ends in "cache/DejaVu Sans 16 (ansi).uft"; the tests that pass
         // charset 0 get the "(ansi)" part.
         return std::string("userdata/Hollowmill/Zemorakit/cache/") + face + " " + std::to_string(size) + " (ansi).uft";
      }
   };

   const std::string Separator(74, '-');

   /// Whether some console line holds the text.
   bool mentions(const ConsoleCapture& capture, const std::string& text)
   {
      // Matches any part of a line, so callers can leave out paths and numbers that vary.
      for (const ConsoleCapture::Line& line : capture.lines())
         if (line.text.find(text) != std::string::npos)
            return true;
      return false;
   }
}

TEST_F(FontCacheToolsTest, PopulateDumpAndWrite)
{
   ConsoleCapture capture;
   // The letters are out of order on purpose: the report must give the lowest and highest code,
   // 0x61 and 0x63, not the first and last added.
   callScriptFunction({ "populateFontCacheString", "DejaVu Sans", "16", "cab" });
   // The end of a range is exclusive. 100 is 0x64, so an inclusive end would add 'd' and the
   // report would show four characters up to 0x64.
   callScriptFunction({ "populateFontCacheRange", "DejaVu Sans", "16", "100", "100" }); // empty: silent
   EXPECT_EQ(capture.texts(), std::vector<std::string>{});
   callScriptFunction({ "dumpFontCacheStatus" });
   const std::vector<std::string> report = { Separator,
                                             "   Font Cache Usage Report (1 fonts found)",
                                             "   'DejaVu Sans' 16pt",
                                             "      - 1 texture sheets, 3 mapped characters.",
                                             "      - Codepoints range from 0x61 to 0x63.",
                                             "      - Platform font is present." };
   EXPECT_EQ(capture.texts(), report);

   capture.clear();
   callScriptFunction({ "writeFontCache" });
   const std::string file = cacheFile("DejaVu Sans", 16);
   const std::vector<std::string> written = { Separator, "   Writing font cache to disk (1 fonts found)",
                                              "      o Writing '" + file + "' to disk..." };
   EXPECT_EQ(capture.texts(), written);
   EXPECT_TRUE(std::filesystem::exists(dir / file));
}

TEST_F(FontCacheToolsTest, RangesOutOfOrderAreRefusedOnce)
{
   // Gives the "all fonts" calls a font to work on. 'x' is 120, outside both ranges tried below.
   callScriptFunction({ "populateFontCacheString", "DejaVu Sans", "12", "x" });
   ConsoleCapture capture;
   callScriptFunction({ "populateAllFontCacheRange", "80", "64" });
   callScriptFunction({ "populateAllFontCacheRange", "90", "80" });
   // Two calls give two lines: one refusal per call.
   EXPECT_EQ(capture.texts(), std::vector<std::string>(2, "populateAllFontCacheRange - range start is after end!"));
   capture.clear();
   callScriptFunction({ "populateFontCacheRange", "DejaVu Sans", "12", "90", "80" });
   EXPECT_EQ(capture.texts(), std::vector<std::string>{ "populateFontCacheRange - range start is after end!" });
   // Finds the font the script calls used; a count of one means that only 'x' was ever added.
   Resource<GFont> font = GFont::create("DejaVu Sans", 12, "cache", 0);
   ASSERT_TRUE(font);
   EXPECT_EQ(font->getGlyphCount(), 1u);
}

TEST_F(FontCacheToolsTest, ACacheInAUserFolderOutsideTheGameIsReadAtTheNextStart)
{
   // The per-user folder usually lies outside the game's folder, where the resource manager
   // indexes nothing: the file written at exit must still be what the next start reads.
   TempDirectory home;
   setenv("XDG_DATA_HOME", (home / "userdata").c_str(), 1);
   {
      Resource<GFont> font = GFont::create("DejaVu Sans", 16, "cache", 0);
      ASSERT_TRUE(font);
      // Measuring maps a, b and c, which leaves the font with something to write.
      font->getStrWidth("cab");
      EXPECT_EQ(font->getGlyphCount(), 3u);
   }
   // The next start: the font goes with the resource manager, writing its file.
   ResourceManager::destroy();
   ASSERT_TRUE(std::filesystem::exists(home.path() / "userdata/Hollowmill/Zemorakit/cache/DejaVu Sans 16 (ansi).uft"));
   // A new manager starts without loaders, so both are registered again as in SetUp.
   ResourceManager::create();
   registerBitmapResourceLoaders();
   registerFontResourceLoader();
   Resource<GFont> again = GFont::create("DejaVu Sans", 16, "cache", 0);
   ASSERT_TRUE(again);
   // Nothing has been measured since the restart, so the three glyphs can only have come from the
   // file.
   EXPECT_EQ(again->getGlyphCount(), 3u);
}

TEST_F(FontCacheToolsTest, UnsafeFaceNamesNeverReachTheFileSystem)
{
   ConsoleCapture capture;
   {
      Resource<GFont> font = GFont::create("../../escape", 16, "cache", 0);
      ASSERT_TRUE(font); // made in memory, from the fallback face
      font->getStrWidth("abc");
      EXPECT_EQ(font->getCacheFilePath(), nullptr);
   }
   ResourceManager::purge();
   callScriptFunction({ "duplicateCachedFont", "DejaVu Sans", "16", "../../copy" });
   EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape 16 (ansi).uft"));
   // Two steps up from the cache folder is this folder, where the unsafe names would land if they
   // were joined to the path.
   EXPECT_FALSE(std::filesystem::exists(dir.path() / "userdata/Hollowmill/escape 16 (ansi).uft"));
   EXPECT_FALSE(std::filesystem::exists(dir.path() / "userdata/Hollowmill/copy 16 (ansi).uft"));
   size_t warnings = 0;
   for (const ConsoleCapture::Line& line : capture.lines())
      warnings += line.text.find("cannot name a cache file") != std::string::npos;
   // One warning for the font and one for the copy's name.
   EXPECT_EQ(warnings, 2u);
}

TEST_F(FontCacheToolsTest, ExportThenImportWidensEveryGlyph)
{
   // These must agree with the "2" and "1" passed as text below. A glyph 10 wide takes 10 + 2 * 2
   // + 1 = 15 columns of the strip.
   const U32 padding = 2, kerning = 1;
   Resource<GFont> font = GFont::create("DejaVu Sans", 16, "cache", 0);
   ASSERT_TRUE(font);
   // A capital with a ring and an acute rises above the ascent: it must be exported whole.
   font->getStrWidth("Hi\xc7\xba!");
   std::vector<GFontCharInfo> before;
   // Copies the records, since the import changes the font's own.
   for (U32 i = 0; i < font->getGlyphCount(); i++)
      before.push_back(font->getGlyph(i));
   callScriptFunction({ "exportCachedFont", "DejaVu Sans", "16", dir / "strip.png", "2", "1" });
   {
      // The block closes the file before the import opens it.
      FileStream stream;
      ASSERT_TRUE(stream.open((dir / "strip.png").c_str(), FileStream::Read));
      GBitmap strip;
      ASSERT_TRUE(strip.readPNG(stream));
      U32 width = 0;
      for (const GFontCharInfo& info : before)
         width += info.width + 2 * padding + kerning;
      EXPECT_EQ(strip.getWidth(), width);
   }
   callScriptFunction({ "importCachedFont", "DejaVu Sans", "16", dir / "strip.png", "2", "1" });
   ASSERT_EQ(font->getGlyphCount(), before.size());
   for (U32 i = 0; i < font->getGlyphCount(); i++)
   {
      const GFontCharInfo& now = font->getGlyph(i);
      if (before[i].width == 0)
         continue;
      // The cut keeps padding and kerning as part of the glyph, so 10 wide becomes 15, and the
      // height grows by 4. The advance grows by the kerning alone.
      EXPECT_EQ(now.width, before[i].width + 2 * padding + kerning) << i;
      EXPECT_EQ(now.height, before[i].height + 2 * padding) << i;
      EXPECT_EQ(now.xIncrement, before[i].xIncrement + S32(kerning)) << i;
   }
   // Glyphs rasterised after the import go below the imported ones.
   const GFontCharInfo& later = font->getCharInfo('Q');
   for (U32 i = 0; i + 1 < font->getGlyphCount(); i++)
   {
      const GFontCharInfo& other = font->getGlyph(i);
      if (other.bitmapIndex != later.bitmapIndex || other.width == 0)
         continue;
      // Two cells are apart if the new one lies below, right or left of the other. Lying above is
      // not accepted.
      EXPECT_TRUE(later.yOffset >= other.yOffset + other.height || later.xOffset >= other.xOffset + other.width ||
                  other.xOffset >= later.xOffset + later.width)
         << i;
   }
}

TEST_F(FontCacheToolsTest, ImportOfAMissingStripLeavesTheFontAlone)
{
   Resource<GFont> font = GFont::create("DejaVu Sans", 16, "cache", 0);
   ASSERT_TRUE(font);
   font->getStrWidth("ab");
   const GFontCharInfo before = font->getGlyph(0);
   ConsoleCapture capture;
   font->importStrip((dir / "absent.png").c_str(), 0, 0);
   EXPECT_TRUE(capture.contains("GFont::importStrip - could not load file '" + (dir / "absent.png") + "'!"));
   // The sheet count and the first record together show that a failed load replaces nothing.
   EXPECT_EQ(font->getSheetCount(), 1u);
   EXPECT_EQ(font->getGlyph(0).xOffset, before.xOffset);
   EXPECT_EQ(font->getGlyph(0).width, before.width);
}

TEST_F(FontCacheToolsTest, TallGlyphsImportInRowsAndSpillToASecondSheet)
{
   FixedPlatformFont* platform = new FixedPlatformFont;
   platform->height = 40;
   platform->baseline = 32;
   platform->glyphWidth = 30;
   platform->glyphHeight = 30;
   // Made directly rather than through the resource manager, so the test owns it.
   std::unique_ptr<GFont> font(GFont::makeFont(platform, "Fixed", 40, 0));
   // 8 glyphs of 30 fit a 256 row; 8 rows of 30 fit a sheet (the ninth would reach 270).
   for (UTF16 c = 0x100; c < 0x100 + 65; c++)
      font->getCharInfo(c);
   font->exportStrip((dir / "tall.png").c_str(), 0, 0);
   font->importStrip((dir / "tall.png").c_str(), 0, 0);
   ASSERT_EQ(font->getSheetCount(), 2u);
   // Glyph 63 is in row 63 / 8 = 7, at y 7 * 30 = 210, and ends at 240. Glyph 64 needs a ninth row
   // and so starts the second sheet at y 0.
   EXPECT_EQ(font->getCharInfo(0x100 + 63).yOffset, 210u);
   EXPECT_EQ(font->getCharInfo(0x100 + 63).bitmapIndex, 0);
   EXPECT_EQ(font->getCharInfo(0x100 + 64).bitmapIndex, 1);
   EXPECT_EQ(font->getCharInfo(0x100 + 64).yOffset, 0u);
   // The pixels came back where the records say.
   const GFontCharInfo& glyph = font->getCharInfo(0x100 + 9);
   // The platform font fills each glyph with the low byte of its code, here 0x09. Sampling 5
   // pixels in stays clear of the neighbouring cells.
   EXPECT_EQ(*font->getSheetBitmap(U32(glyph.bitmapIndex))->getAddress(S32(glyph.xOffset + 5), S32(glyph.yOffset + 5)),
             U8(0x100 + 9));
}

TEST_F(FontCacheToolsTest, SizesBeyondTheLargestAreTakenDownToItWithAWarning)
{
   // At 65,536 pixels the rasteriser once took seconds and gigabytes for one font.
   for (const char* size : { "65536", "2147483647", "-1" })
   {
      // A fresh capture each round makes every size earn its own warning.
      ConsoleCapture capture;
      // "-1" becomes 4294967295 here, so a negative size is treated as one that is too large, and
      // the warning prints that number.
      const U32 asked = U32(Str::toInt(size));
      Resource<GFont> font = GFont::create("DejaVu Sans", asked, "cache", 0);
      ASSERT_TRUE(font) << size;
      EXPECT_EQ(font->getSize(), GFont::MaxSize) << size;
      EXPECT_LE(font->getHeight(), U32(GFont::MaxMetric)) << size;
      EXPECT_TRUE(capture.contains("GFont::create - font size " + std::to_string(asked) +
                                   " is larger than 512 pixels; using 512."))
         << size;
      EXPECT_GT(font->getStrWidth("Wide"), 0u);
   }
   // The copy tool names its file after the size the font was made at.
   ConsoleCapture capture;
   callScriptFunction({ "duplicateCachedFont", "DejaVu Sans", "99999", "Copy" });
   EXPECT_TRUE(mentions(capture, "duplicateCachedFont - font size 99999 is larger than 512 pixels; using 512."));
   EXPECT_TRUE(mentions(capture, "/Copy 512 (")) << capture.texts().back();
}

TEST_F(FontCacheToolsTest, ExtremePaddingAndKerningAreRefusedBeforeAnythingIsCut)
{
   Resource<GFont> font = GFont::create("DejaVu Sans", 16, "cache", 0);
   ASSERT_TRUE(font);
   font->getStrWidth("ab");
   // A plain strip that can be read, so the refusals below come from the padding and kerning and
   // not from a missing file.
   callScriptFunction({ "exportCachedFont", "DejaVu Sans", "16", dir / "strip.png", "0", "0" });
   ASSERT_TRUE(std::filesystem::exists(dir / "strip.png"));
   const GFontCharInfo before = font->getGlyph(1);
   struct Case
   {
      const char* padding;
      const char* kerning;
      // Says only whether the export is refused; the import must be refused in all four cases.
      bool stripTooLarge;
   };
   // Padding 200 still makes a strip that can be written, but no cut fits a sheet.
   for (const Case& c : { Case{ "2147483647", "0", true }, Case{ "0", "2147483647", true },
                          Case{ "2147483647", "2147483647", true }, Case{ "200", "0", false } })
   {
      ConsoleCapture capture;
      // Without this, a file left by an earlier round could pass for a new export.
      std::filesystem::remove(dir / "wide.png");
      // Twice 2147483647 plus a width of 10 wraps to 8 in 32 unsigned bits, so a size check on a
      // wrapped sum would let it through. Padding 200 adds 400 to each glyph, more than a
      // 256-pixel sheet holds.
      callScriptFunction({ "exportCachedFont", "DejaVu Sans", "16", dir / "wide.png", c.padding, c.kerning });
      EXPECT_EQ(std::filesystem::exists(dir / "wide.png"), !c.stripTooLarge) << c.padding << " " << c.kerning;
      if (c.stripTooLarge)
      {
         EXPECT_TRUE(mentions(capture, "too large to write.")) << c.padding << " " << c.kerning;
      }
      callScriptFunction({ "importCachedFont", "DejaVu Sans", "16", dir / "strip.png", c.padding, c.kerning });
      EXPECT_TRUE(mentions(capture, "make glyphs larger than a font sheet.")) << c.padding << " " << c.kerning;
      // Unchanged width and advance show that the refusal comes before any record is rewritten.
      EXPECT_EQ(font->getGlyph(1).width, before.width);
      EXPECT_EQ(font->getGlyph(1).xIncrement, before.xIncrement);
   }
}
