// The ".uft" font cache file: its exact layout, round trips, and every malformed file the reader
// must refuse (a refused file makes the caller build a new font, as a wrong version does).

#include "dgl/gFont.h"

#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "dgl/fontTestSupport.h"
#include "dgl/gBitmap.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
   class FontCacheFileTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         if (!FrameAllocator::getBuffer())
            FrameAllocator::init(3 * 1024 * 1024);
      }
   };

   std::string written(GFont& font)
   {
      std::vector<U8> buffer(4 << 20);
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      EXPECT_TRUE(font.write(stream));
      return std::string(reinterpret_cast<const char*>(buffer.data()), stream.getPosition());
   }

   bool readBack(GFont& font, const std::string& bytes)
   {
      std::string copy = bytes;
      MemStream stream(U32(copy.size()), copy.data(), true, false);
      return font.read(stream);
   }

   U32 wordAt(const std::string& bytes, size_t at)
   {
      U32 value;
      std::memcpy(&value, bytes.data() + at, 4);
      return value;
   }

   std::string word(U32 value)
   {
      return std::string(reinterpret_cast<const char*>(&value), 4);
   }

   /// A sheet as a font writes it: cleared, with a 10 x 12 glyph of value glyph at the corner.
   std::string sheetPng(U32 width, U32 height, BitmapFormat format, U8 glyph = 0)
   {
      GBitmap bitmap(width, height, false, format);
      std::memset(bitmap.getBits(), 0, bitmap.getByteSize());
      for (U32 y = 0; y < 12 && y < height; y++)
         for (U32 x = 0; x < 10 && x < width; x++)
            *bitmap.getAddress(S32(x), S32(y)) = glyph;
      std::vector<U8> buffer(1 << 20);
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      EXPECT_TRUE(bitmap.writePNG(stream));
      return std::string(reinterpret_cast<const char*>(buffer.data()), stream.getPosition());
   }

   /// Builds a ".uft" file from its parts, so a test can get any one field wrong.
   struct UftBuilder
   {
      U32 version = 3;
      std::string face = "Fixed";
      /// Size, character set, height, baseline, ascent, descent.
      std::vector<U32> header = { 20, 0, 20, 16, 16, 4 };
      std::vector<std::vector<U32>> glyphs = { { 0, 0, 0, 10, 12, 1, 12, 11 } }; // sheet first
      std::vector<std::string> sheets = { sheetPng(256, 256, Alpha, 'A') };
      U32 currentX = 10, currentY = 0, currentSheet = 0;
      U32 lowest = 0x41, highest = 0x41;
      std::vector<S32> remap = { 0 };
      S32 remapLengthAdjust = 0;

      std::string bytes() const
      {
         std::string out = word(version);
         out += char(face.size());
         out += face;
         for (U32 value : header)
            out += word(value);
         out += word(U32(glyphs.size()));
         for (const std::vector<U32>& g : glyphs)
         {
            const U16 sheet = U16(g[0]);
            out += std::string(reinterpret_cast<const char*>(&sheet), 2);
            for (size_t i = 1; i < 8; i++)
               out += word(g[i]);
         }
         out += word(U32(sheets.size()));
         for (const std::string& sheet : sheets)
            out += sheet;
         out += word(currentX) + word(currentY) + word(currentSheet) + word(lowest) + word(highest);
         if (lowest <= highest)
         {
            std::string entries;
            for (S32 entry : remap)
               entries += word(__builtin_bswap32(U32(entry)));
            uLongf length = compressBound(uLong(entries.size()));
            std::string compressed(length, '\0');
            compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                      reinterpret_cast<const Bytef*>(entries.data()), uLong(entries.size()), 9);
            compressed.resize(length);
            out += word(U32(S64(length) + remapLengthAdjust));
            out += compressed;
         }
         return out;
      }
   };
}

TEST_F(FontCacheFileTest, FontWithoutGlyphsWritesAnEmptyTable)
{
   std::unique_ptr<GFont> font(makeFixedFont());
   const std::string bytes = written(*font);
   // The file ends with lowest 0x7FFFFFFF and highest 0: no length, no table.
   EXPECT_EQ(wordAt(bytes, bytes.size() - 8), 0x7FFFFFFFu);
   EXPECT_EQ(wordAt(bytes, bytes.size() - 4), 0u);
   GFont read;
   ASSERT_TRUE(readBack(read, bytes));
   for (U32 unit = 0; unit < GFont::RemapSize; unit++)
      ASSERT_EQ(read.getRemapEntry(UTF16(unit)), -1) << unit;
   EXPECT_STREQ(read.getFontFaceName(), "Fixed");
   EXPECT_EQ(read.getHeight(), 20u);
   EXPECT_EQ(read.getBaseline(), 16u);
   EXPECT_EQ(read.getDescent(), 4u);
   EXPECT_EQ(read.getSheetCount(), 1u);
}

TEST_F(FontCacheFileTest, OneMappedUnitWritesAOneEntryTable)
{
   std::unique_ptr<GFont> font(makeFixedFont());
   font->getCharInfo('A');
   const std::string bytes = written(*font);
   // The written file is exactly what the layout describes, field for field.
   UftBuilder expected;
   EXPECT_EQ(bytes, expected.bytes());
   EXPECT_FALSE(font->isDirty());
}

TEST_F(FontCacheFileTest, WriteReadWriteGivesTheSameBytes)
{
   std::unique_ptr<GFont> font(makeFixedFont());
   for (UTF16 c : { UTF16('a'), UTF16(' '), UTF16(0x416), UTF16(0xFFFD), UTF16('z') })
      font->getCharInfo(c);
   const std::string first = written(*font);
   GFont read;
   ASSERT_TRUE(readBack(read, first));
   EXPECT_EQ(read.getRemapEntry(0x416), 2);
   EXPECT_EQ(read.getGlyph(1).width, 0u); // the space has an advance but no bitmap
   EXPECT_EQ(read.getGlyph(1).xIncrement, 11);
   EXPECT_EQ(written(read), first);
}

TEST_F(FontCacheFileTest, MalformedFilesAreRefused)
{
   struct Case
   {
      const char* what;
      void (*spoil)(UftBuilder&);
   };
   const Case cases[] = {
      { "version 2", [](UftBuilder& b) { b.version = 2; } },
      { "sheet index past the sheets", [](UftBuilder& b) { b.glyphs[0][0] = 1; } },
      { "glyph leaving the sheet", [](UftBuilder& b) { b.glyphs[0][1] = 250; } },
      { "glyph far outside", [](UftBuilder& b) { b.glyphs[0][2] = 0xFFFFFFF0u; } },
      { "small sheet", [](UftBuilder& b) { b.sheets[0] = sheetPng(16, 16, Alpha); } },
      { "colour sheet", [](UftBuilder& b) { b.sheets[0] = sheetPng(256, 256, RGB); } },
      { "sheet that is no image", [](UftBuilder& b) { b.sheets[0] = std::string(300, 'x'); } },
      { "glyph count past the file", [](UftBuilder&) {} }, // patched below
      { "highest above 0xFFFF", [](UftBuilder& b) { b.lowest = 0x41; b.highest = 0x10041; } },
      { "remap entry past the glyphs", [](UftBuilder& b) { b.remap = { 1 }; } },
      { "remap entry below -1", [](UftBuilder& b) { b.remap = { -2 }; } },
      { "current sheet past the sheets", [](UftBuilder& b) { b.currentSheet = 1; } },
      { "remap length past the file", [](UftBuilder& b) { b.remapLengthAdjust = 1000; } },
      { "remap of the wrong size", [](UftBuilder& b) { b.remap = { 0, 0 }; } },
      // Sizes and metrics beyond any real face: a font made at such a size takes the
      // rasteriser seconds and gigabytes, and such metrics overflow the sums text drawing makes.
      { "size 0x7FFFFFFF", [](UftBuilder& b) { b.header[0] = 0x7FFFFFFFu; } },
      { "size just above the largest", [](UftBuilder& b) { b.header[0] = GFont::MaxSize + 1; } },
      { "height 0x7FFFFFFF", [](UftBuilder& b) { b.header[2] = 0x7FFFFFFFu; } },
      { "baseline 0xFFFFFFFF", [](UftBuilder& b) { b.header[3] = 0xFFFFFFFFu; } },
      { "ascent 0x80000000", [](UftBuilder& b) { b.header[4] = 0x80000000u; } },
      { "descent past the largest metric", [](UftBuilder& b) { b.header[5] = GFont::MaxMetric + 1; } },
      { "x origin -2^31", [](UftBuilder& b) { b.glyphs[0][5] = 0x80000000u; } },
      { "y origin 2^31 - 1", [](UftBuilder& b) { b.glyphs[0][6] = 0x7FFFFFFFu; } },
      { "x increment 2^31 - 1", [](UftBuilder& b) { b.glyphs[0][7] = 0x7FFFFFFFu; } },
      { "x increment below the least metric", [](UftBuilder& b) { b.glyphs[0][7] = U32(-GFont::MaxMetric - 1); } },
      { "glyph without a sheet 2^31 wide",
        [](UftBuilder& b) { b.glyphs.push_back({ 0xFFFF, 0, 0, 0x80000000u, 0, 0, 0, 11 }); } },
      { "current x past the sheet", [](UftBuilder& b) { b.currentX = 0x7FFFFFF0u; } },
      { "current y below -1", [](UftBuilder& b) { b.currentY = 0xFFFFFFF0u; } },
   };
   {
      UftBuilder valid;
      GFont font;
      ASSERT_TRUE(readBack(font, valid.bytes())) << "the unspoilt file must read";
   }
   {
      // The largest size and metrics still read.
      UftBuilder largest;
      largest.header = { GFont::MaxSize, 0, U32(GFont::MaxMetric), U32(GFont::MaxMetric), U32(GFont::MaxMetric), 0 };
      largest.glyphs[0] = { 0, 0, 0, 10, 12, U32(-GFont::MaxMetric), U32(GFont::MaxMetric), U32(GFont::MaxMetric) };
      largest.glyphs.push_back({ 0xFFFF, 0, 0, U32(GFont::MaxMetric), U32(GFont::MaxMetric), 0, 0, 1 });
      largest.currentX = largest.currentY = GFont::SheetSize;
      GFont font;
      ASSERT_TRUE(readBack(font, largest.bytes())) << "the largest metrics must read";
   }
   for (const Case& c : cases)
   {
      UftBuilder builder;
      c.spoil(builder);
      std::string bytes = builder.bytes();
      if (std::string(c.what) == "glyph count past the file")
         bytes.replace(4 + 1 + builder.face.size() + 24, 4, word(0x10000000u));
      GFont font;
      EXPECT_FALSE(readBack(font, bytes)) << c.what;
   }
   // Every cut-short version of a valid file is refused too, never read past.
   const std::string valid = UftBuilder().bytes();
   for (size_t length = 0; length < valid.size(); length += 7)
   {
      GFont font;
      EXPECT_FALSE(readBack(font, valid.substr(0, length))) << length;
   }
}

TEST_F(FontCacheFileTest, AFileStatingAnAbsurdSizeIsRefusedBeforeAnyFontIsMade)
{
   // Read as a resource, a size of 2^31 - 1 once had the rasteriser build a face at that size
   // (seconds of work and gigabytes); the file is refused as it is read instead.
   UftBuilder builder;
   builder.header[0] = 0x7FFFFFFFu;
   std::string bytes = builder.bytes();
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   ConsoleCapture capture;
   std::unique_ptr<ResourceInstance> font(loadFontCacheResource(stream));
   EXPECT_EQ(font, nullptr);
   EXPECT_TRUE(capture.contains("GFont::read - font size 2147483647 is larger than 512 pixels."));
}

TEST_F(FontCacheFileTest, ACachedFontLooksForItsFaceOnlyForAGlyphTheFileLacks)
{
   // Finding a face reads the system's whole font configuration: a font read from its cache file
   // leaves that until a glyph outside the file is asked for. The face here is on no system, so
   // the look-up shows as the fallback's message.
   UftBuilder builder;
   builder.face = "Zzyzx Unknown";
   std::string bytes = builder.bytes();
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   ConsoleCapture capture;
   std::unique_ptr<ResourceInstance> instance(loadFontCacheResource(stream));
   GFont* font = dynamic_cast<GFont*>(instance.get());
   ASSERT_NE(font, nullptr);
   EXPECT_EQ(font->getCharInfo('A').width, 10u);
   EXPECT_TRUE(font->isValidChar(UTF16('A')));
   EXPECT_TRUE(capture.texts().empty());

   font->getCharInfo('B');
   EXPECT_TRUE(capture.contains("Loading platform font failed, trying font fallbacks... ('Zzyzx Unknown' 20)"));
   // Found once: the fallback's face answers the next miss without another look-up.
   EXPECT_TRUE(font->hasPlatformFont());
   const size_t lines = capture.texts().size();
   font->getCharInfo('C');
   EXPECT_EQ(capture.texts().size(), lines);
   EXPECT_GT(font->getCharInfo('C').xIncrement, 0);
}

TEST_F(FontCacheFileTest, RemapOfTheWrongInflatedSizeIsReported)
{
   UftBuilder builder;
   builder.lowest = 0x41;
   builder.highest = 0x42; // two entries expected, one stored
   ConsoleCapture capture;
   GFont font;
   EXPECT_FALSE(readBack(font, builder.bytes()));
   EXPECT_TRUE(capture.contains("GFont::read - invalid remap table data!"));
}

TEST_F(FontCacheFileTest, AnIndependentReaderAgreesWithAWrittenCache)
{
   PlatformFont* platform = createPlatformFont("DejaVu Sans", 16, 0);
   ASSERT_NE(platform, nullptr);
   std::unique_ptr<GFont> font(GFont::makeFont(platform, "DejaVu Sans", 16, 0));
   font->getStrWidth("The quick brown fox jumps over the lazy dog 0123456789 !?@#%&*()[]{}");
   for (UTF16 c = 0x400; c < 0x480; c++) // enough Cyrillic to need a second sheet row or more
      font->getCharInfo(c);
   TempDirectory dir;
   const std::string bytes = written(*font);
   dir.writeFile("font.uft", bytes);
   std::string faceFile;
   if (FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans'", "r"))
   {
      char buffer[1024];
      size_t got;
      while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
         faceFile.append(buffer, got);
      pclose(pipe);
   }
   const std::string command = "/usr/bin/python3 '" ZEMORA_TEST_SOURCE_DIR "/dgl/uftReader.py' '" + (dir / "font.uft") + "' '" +
                               faceFile + "' 2>&1";
   std::string output;
   if (FILE* pipe = popen(command.c_str(), "r"))
   {
      char buffer[1024];
      size_t got;
      while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
         output.append(buffer, got);
      pclose(pipe);
   }
   EXPECT_EQ(output.substr(0, 3), "OK ") << output;
}
