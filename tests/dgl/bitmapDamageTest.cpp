// Damaged and oversized image files: each is refused with a console error, never read or written
// outside a buffer (the sanitizer build runs these too). And the layouts at the edges of what the
// readers take, made byte by byte: where rows start, what a small GIF image leaves to its screen.

#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "support/consoleTestSupport.h"

#include "support/imageTools.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace
{
   // Builds image files byte by byte as strings, most of them broken in one chosen way, and feeds
   // them to readImage through memory streams. The make functions return whole files, and several
   // of their parameters are claims that may disagree with the bytes really written. The tests
   // then look at the return value, the pixels or the captured console lines. Each test first
   // calls startImageTests, which starts the console and sets up the frame allocator only if it
   // has no buffer yet, so tests can run alone or together in one process.
   void startImageTests()
   {
      startConsoleForTests();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }

   // Most significant byte first, the order PNG uses: 16385 (0x4001) becomes 00 00 40 01. Each
   // char conversion keeps only the low eight bits of the shifted value.
   std::string be32(U32 v)
   {
      return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
   }
   // Least significant byte first, for the BMP, .bm8 and .dbm headers. Signed values go through
   // U32, so a height of -4 is stored as FC FF FF FF.
   std::string le32(U32 v)
   {
      return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
   }
   std::string le16(U16 v)
   {
      return std::string{char(v), char(v >> 8)};
   }

   // The length counts data alone, while the checksum covers kind and data. Both are right for
   // whatever data is passed, so a reader that refuses the file does so for its content and not
   // for a broken chunk.
   std::string pngChunk(const std::string& kind, const std::string& data)
   {
      const std::string body = kind + data;
      const U32 crc = U32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
      return be32(U32(data.size())) + body + be32(crc);
   }

   /// An RGB PNG of the given size whose image data holds grey rows (a few stray bytes of it
   /// when withData is false: enough for the header to be read).
   std::string makePng(U32 width, U32 height, bool withData = true)
   {
      std::string png = "\x89PNG\r\n\x1a\n";
      // After the two sizes come bit depth 8, colour type 2 (RGB) and zeros for compression,
      // filter and interlace method.
      png += pngChunk("IHDR", be32(width) + be32(height) + std::string{8, 2, 0, 0, 0});
      if (withData)
      {
         std::string raw;
         // Each row starts with filter byte 0 (unfiltered), followed by width * 3 bytes that all
         // hold the low byte of y. A test can therefore tell from a pixel's value which row it
         // came from.
         for (U32 y = 0; y < height; ++y)
            raw += std::string(1, '\0') + std::string(size_t(width) * 3, char(y));
         // compressBound gives the worst-case size for the buffer. compress then overwrites size
         // with the length really used, and the string is cut to that.
         uLongf size = compressBound(uLong(raw.size()));
         std::string packed(size, '\0');
         compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()));
         packed.resize(size);
         png += pngChunk("IDAT", packed);
      }
      else
         png += pngChunk("IDAT", "\x78\x9c");
      return png + pngChunk("IEND", "");
   }

   /// A BMP whose info header claims headerSize bytes (the bytes past the first 40 are zeros, up to
   /// headerBytesWritten when given) and whose rows are claimed at dataOffset.
   std::string makeBmp(S32 width, S32 height, U16 bits, U32 compression, U32 colorsUsed, size_t dataBytes,
                       U32 headerSize = 40, U32 dataOffset = 54, size_t headerBytesWritten = 0)
   {
      // The file size and reserved fields stay 0. This header takes 14 bytes, so with a 40-byte
      // info header the palette or rows begin at 54, the default dataOffset.
      std::string bmp = "BM" + le32(0) + le16(0) + le16(0) + le32(dataOffset);
      bmp += le32(headerSize) + le32(U32(width)) + le32(U32(height)) + le16(1) + le16(bits) + le32(compression) +
             le32(0) + le32(0) + le32(0) + le32(colorsUsed) + le32(0);
      // headerBytesWritten separates the claimed size from the bytes present: claiming 124 but
      // writing 76 adds 36 zeros and ends the headers at byte 90. It must be 0 or at least 40, as
      // the subtraction is unsigned. A huge headerSize needs it too, or that many zeros would be
      // allocated.
      const size_t extra = headerBytesWritten ? headerBytesWritten - 40 : headerSize > 40 ? headerSize - 40 : 0;
      // There is no separate palette argument: dataBytes covers palette and rows together. 300
      // colours of 4 bytes and 16 pixels take 1200 + 16.
      return bmp + std::string(extra, '\0') + std::string(dataBytes, '\x11');
   }

   // levelCount, the number of offsets and byteSize are written as given and need not agree with
   // each other or with dataBytes, which sets how many pixel bytes follow. The 1024 palette bytes
   // are all 0x22, so index 5, used for every pixel, gives the same colour as any other.
   std::string makeBm8(U32 width, U32 height, U32 levelCount, std::vector<U32> offsets, U32 byteSize, size_t dataBytes)
   {
      std::string bm8 = le32(byteSize) + le32(width) + le32(height) + le32(1) + le32(levelCount);
      for (U32 offset : offsets)
         bm8 += le32(offset);
      bm8 += le32(0) + le32(0) + std::string(1024, '\x22');
      return bm8 + std::string(dataBytes, '\x05');
   }

   // Here the pixel bytes come before the dimensions, and exactly byteSize of them are written. A
   // file that holds less than it claims is made by cutting the result with substr.
   std::string makeDbm(BitmapFormat format, U32 width, U32 height, U32 levelCount, std::vector<U32> offsets,
                       U32 byteSize)
   {
      std::string dbm = le32(1) + le32(format) + le32(byteSize) + std::string(byteSize, '\x07');
      dbm += le32(width) + le32(height) + le32(levelCount);
      // The offset table has 12 slots whatever levelCount says. Unused slots are filled with
      // 0xFFFFFFFF, and a longer list would be cut to 12.
      offsets.resize(12, 0xFFFFFFFFu);
      for (U32 offset : offsets)
         dbm += le32(offset);
      // The palette comes last. For a 4x4 image with one level, 12 + 16 + 12 + 48 = 88 bytes
      // precede it, so cutting the file at 90 leaves two bytes of it.
      if (format == Palettized)
         dbm += le32(0) + le32(1) + std::string(1024, '\x33');
      return dbm;
   }

   std::string makeGifHeader(U16 width, U16 height)
   {
      // Flag byte 0x80 announces a global table of two colours, the six bytes added below. No
      // image and no trailer follow, so callers append what they need.
      std::string gif = "GIF89a" + le16(width) + le16(height) + std::string{char(0x80), 0, 0};
      return gif + std::string(6, '\x40');
   }

   /// A GIF89a file with a 4-colour global table, the background index given and one image of
   /// indices placed at (left, top) on its screen. The image data is LZW with 3-bit codes: a
   /// clear code before every two indices keeps the decoder's table from growing a bit.
   std::string makeGif(U16 screenWidth, U16 screenHeight, U8 background, const std::string& colors, U16 left, U16 top,
                       U16 width, U16 height, const std::vector<U8>& indices)
   {
      // Flag byte 0x81 announces four global colours, so colors must be exactly 12 bytes long or
      // everything after it shifts.
      std::string gif = "GIF89a" + le16(screenWidth) + le16(screenHeight) + std::string{char(0x81), char(background), 0};
      gif += colors;
      gif += "," + le16(left) + le16(top) + le16(width) + le16(height) + std::string(1, '\0');
      std::vector<U8> codes;
      // With a minimum code size of 2, codes 0 to 3 are colour indices, 4 clears the table and 5
      // ends the data. Indices {2, 3} give the codes 4, 2, 3, 5.
      for (size_t i = 0; i < indices.size(); ++i)
      {
         if (i % 2 == 0)
            codes.push_back(4);  // clear
         codes.push_back(indices[i]);
      }
      codes.push_back(5);  // end of information
      std::string packed;
      U32 bits = 0, count = 0;
      // Codes are packed from the lowest bit up. For 4, 2, 3, 5 the first three make 4 + (2 << 3)
      // + (3 << 6) = 0xD4 with one zero bit left over; 5 goes above that bit, and the final flush
      // writes 0x0A.
      for (U8 code : codes)
      {
         bits |= U32(code) << count;
         count += 3;
         while (count >= 8)
         {
            packed.push_back(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
         }
      }
      if (count)
         packed.push_back(char(bits & 0xFF));
      // Minimum code size, then one sub-block with its length in a single byte, then the empty
      // block that ends the data. The packed codes must therefore fit in 255 bytes.
      gif += std::string(1, '\x02') + std::string(1, char(packed.size())) + packed + std::string(1, '\0');
      return gif + ";";
   }

   // Taking bytes by value gives the stream a writable buffer of its own that lives until
   // readImage returns. The extension includes its dot.
   bool readAs(GBitmap& bitmap, const std::string& extension, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return readImage(bitmap, stream, extension);
   }

   /// A small JPEG whose frame header then claims another size.
   std::string jpegClaiming(U16 width, U16 height)
   {
      GBitmap image(8, 8, false, RGB);
      std::vector<U8> buffer(1 << 16);
      MemStream out(U32(buffer.size()), buffer.data());
      EXPECT_TRUE(image.writeJPEG(out));
      std::string jpeg(reinterpret_cast<char*>(buffer.data()), out.getPosition());
      // FF C0 marks a baseline frame header. Two marker bytes, two length bytes and the sample
      // precision precede the height at +5 and the width at +7, both high byte first: 40000 is
      // stored as 9C 40.
      const size_t frame = jpeg.find("\xFF\xC0");
      EXPECT_NE(frame, std::string::npos);
      jpeg[frame + 5] = char(height >> 8), jpeg[frame + 6] = char(height);
      jpeg[frame + 7] = char(width >> 8), jpeg[frame + 8] = char(width);
      return jpeg;
   }
}

TEST(BitmapDamage, DamagedFilesAreRefusedWithAnError)
{
   startImageTests();
   struct Case
   {
      const char* what;
      const char* extension;
      std::string bytes;
   };
   // The sound mip chains behind the wrong ones: a 4x4 .bm8 has levels of 16, 4 and 1 bytes, so
   // offsets 0, 16, 20 and size 21; a 4x4 RGB .dbm has 48, 12 and 3, so offsets 0, 48, 60 and size
   // 63. Each bad case departs from such a chain in a value or two. The PNG cut at 60 bytes keeps
   // 19 bytes of its packed rows, as 41 bytes come before them.
   const std::vector<Case> cases = {
      {"40,000 x 40,000 JPEG header", ".jpg", jpegClaiming(40000, 40000)},
      {"1,000,000-wide PNG", ".png", makePng(1000000, 1, false)},
      {"PNG 16,385 wide", ".png", makePng(16385, 1, false)},
      {"PNG cut inside its data", ".png", makePng(16, 16).substr(0, 60)},
      {"GIF screen of width 0", ".gif", makeGifHeader(0, 4)},
      {"GIF screen of 20,000 rows", ".gif", makeGifHeader(4, 20000)},
      {"GIF without an image", ".gif", makeGifHeader(4, 4) + ";"},
      {"BMP with 300 colours", ".bmp", makeBmp(4, 4, 8, 0, 300, 1200 + 16)},
      {"BMP with negative height", ".bmp", makeBmp(4, -4, 24, 0, 0, 48)},
      {"16-bit BMP", ".bmp", makeBmp(4, 4, 16, 0, 0, 32)},
      {"run-length BMP", ".bmp", makeBmp(4, 4, 8, 1, 2, 64)},
      {"BMP of width 0", ".bmp", makeBmp(0, 4, 24, 0, 0, 48)},
      {"BMP of 20,000 x 20,000", ".bmp", makeBmp(20000, 20000, 24, 0, 0, 64)},
      {"BMP short of rows", ".bmp", makeBmp(4, 4, 24, 0, 0, 30)},
      {".bm8 with 13 mips", ".bm8", makeBm8(4096, 1, 13, std::vector<U32>(13, 0), 8191, 8191)},
      {".bm8 with 0 mips", ".bm8", makeBm8(4, 4, 0, {}, 16, 16)},
      {".bm8 with wrong offsets", ".bm8", makeBm8(4, 4, 3, {0, 15, 20}, 21, 21)},
      {".bm8 with a wrong byte size", ".bm8", makeBm8(4, 4, 3, {0, 16, 20}, 4000, 4000)},
      {".bm8 short of data", ".bm8", makeBm8(4, 4, 3, {0, 16, 20}, 21, 10)},
      {".bm8 with mips beyond 2,048", ".bm8", makeBm8(4096, 1, 12, std::vector<U32>(12, 0), 8000, 8000)},
      {".dbm with 13 mips", ".dbm", makeDbm(RGB, 4, 4, 13, {0, 48, 60}, 63)},
      {".dbm with a wrong chain", ".dbm", makeDbm(RGB, 4, 4, 3, {0, 48, 61}, 63)},
      {".dbm of an unknown format", ".dbm", makeDbm(BitmapFormat(9), 4, 4, 1, {0}, 16)},
      {".dbm claiming more pixels than it holds", ".dbm", makeDbm(RGB, 4, 4, 1, {0}, 48).substr(0, 30)},
      {".dbm without its palette", ".dbm", makeDbm(Palettized, 4, 4, 1, {0}, 16).substr(0, 90)},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      ConsoleCapture capture;
      GBitmap bitmap;
      EXPECT_FALSE(readAs(bitmap, c.extension, c.bytes));
   }
}

TEST(BitmapDamage, BmpHeadersAndOffsetsThatDoNotFitAreRefusedWithAMessage)
{
   startImageTests();
   struct Case
   {
      const char* what;
      std::string bytes;
      const char* message;
   };
   // Each message is a fragment of the expected line, with numbers that follow from the makeBmp
   // arguments. Rows are padded to four bytes, so three 24-bit pixels take 12 bytes, and 30 bytes
   // hold 2 whole rows of the 4. A 16-colour palette takes 64 bytes from offset 54, so rows at 54
   // would lie inside it.
   const std::vector<Case> cases = {
      {"the 12-byte header of the oldest files", makeBmp(2, 2, 24, 0, 0, 16, 12, 26, 40),
       "info header of 12 bytes is the old OS/2 core layout, which cannot be read"},
      {"a 124-byte header in a 90-byte file", makeBmp(2, 2, 24, 0, 0, 0, 124, 138, 76),
       "info header of 124 bytes does not fit the file: it ends after 90 bytes"},
      {"a header of 4 GB", makeBmp(2, 2, 24, 0, 0, 16, 0xFFFFFFFFu, 54, 40),
       "info header size field says 4294967295 bytes, more than the file holds"},
      {"a header size no BMP has, with the rows right after 40 bytes", makeBmp(2, 2, 24, 0, 0, 16, 44, 54, 40),
       "info header size field says 44 bytes, which is the size of no BMP info header"},
      {"a header size field below 40", makeBmp(2, 2, 24, 0, 0, 16, 20, 54, 40), "size field says 20 bytes"},
      {"rows past the end of the file", makeBmp(2, 2, 24, 0, 0, 16, 40, 5000), "data offset 5000"},
      {"rows inside the header", makeBmp(2, 2, 24, 0, 0, 16, 124, 54), "data offset 54"},
      {"rows inside the palette", makeBmp(2, 2, 8, 0, 16, 64 + 8, 40, 54), "data offset 54"},
      {"a file cut inside its headers", makeBmp(2, 2, 24, 0, 0, 16).substr(0, 30), "ends inside its BMP headers"},
      {"a file cut inside its palette", makeBmp(2, 2, 8, 0, 16, 20, 40, 0), "ends inside its BMP palette of 16 colours"},
      {"the headers alone", makeBmp(4, 4, 24, 0, 0, 0), "ends in its BMP pixel rows: 0 of the 4 rows of 12 bytes"},
      {"rows cut short", makeBmp(3, 4, 24, 0, 0, 30), "ends in its BMP pixel rows: 2 of the 4 rows of 12 bytes"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      ConsoleCapture capture;
      GBitmap bitmap;
      EXPECT_FALSE(readAs(bitmap, ".bmp", c.bytes));
      // A refused file must leave no pixels behind in the bitmap.
      EXPECT_EQ(bitmap.getBits(), nullptr);
      // Must stop the test when nothing was printed, since back() on an empty list is undefined.
      ASSERT_FALSE(capture.lines().empty());
      EXPECT_NE(capture.lines().back().text.find(c.message), std::string::npos) << capture.lines().back().text;
   }
}

TEST(BitmapDamage, BmpRowsStartAtTheStoredOffsetOrAfterThePaletteWhenItIsZero)
{
   startImageTests();
   // One row of two pixels (blue, green, red in the file) and two bytes of padding.
   const std::string row = std::string("\x01\x02\x03\x04\x05\x06", 6) + std::string(2, '\0');
   // The offset of 59 skips five filler bytes after the headers. A reader that ignored it would
   // take "junk!" for pixels.
   const std::string stored = makeBmp(2, 1, 24, 0, 0, 0, 40, 54 + 5) + "junk!" + row;
   const std::string unset = makeBmp(2, 1, 24, 0, 0, 0, 40, 0) + row;
   for (const std::string& bytes : {stored, unset})
   {
      GBitmap bitmap;
      ASSERT_TRUE(readAs(bitmap, ".bmp", bytes));
      // The file stores blue first and the bitmap red first, so 01 02 03 reads back as 03 02 01.
      // The two padding bytes are not part of the pixels.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap.getBits()), 6), "\x03\x02\x01\x06\x05\x04");
   }
}

TEST(BitmapDamage, SizeRefusalsNameTheFile)
{
   startImageTests();
   ConsoleCapture capture;
   GBitmap bitmap;
   EXPECT_FALSE(readAs(bitmap, ".png", makePng(1000000, 1, false)));
   ASSERT_FALSE(capture.lines().empty());
   // The bytes come from a memory stream rather than a named file, and the message is expected to
   // say "image stream" in place of a path.
   EXPECT_NE(capture.lines().back().text.find("image stream"), std::string::npos);
   EXPECT_NE(capture.lines().back().text.find("1000000x1"), std::string::npos);
}

TEST(BitmapDamage, PngTallerThan2048RowsIsRefused)
{
   startImageTests();
   ConsoleCapture capture;
   GBitmap bitmap;
   EXPECT_FALSE(readAs(bitmap, ".png", makePng(1, 2049)));
   // Any captured line may carry the message, so this does not depend on it being the last one
   // printed.
   bool reported = false;
   for (const ConsoleCapture::Line& line : capture.lines())
      reported |= line.text.find("Error, cannot load pngs taller than 2048 pixels!") != std::string::npos;
   EXPECT_TRUE(reported);
   // 2048 rows is the tallest size accepted. The same bitmap object is used again, so a refusal
   // must not stop a later read from working.
   EXPECT_TRUE(readAs(bitmap, ".png", makePng(3, 2048)));
   EXPECT_EQ(bitmap.getHeight(), 2048u);
   // makePng fills row y with the low byte of y, so the last row, 2047 (0x7FF), holds 255.
   EXPECT_EQ(*bitmap.getAddress(1, 2047), U8(2047 & 0xFF));
}

TEST(BitmapDamage, GoodChainsInNativeFilesStillRead)
{
   startImageTests();
   GBitmap bm8;
   // The same chain that the damage test breaks, here with matching offsets and size, which shows
   // that those refusals come from the changed values.
   ASSERT_TRUE(readAs(bm8, ".bm8", makeBm8(4, 4, 3, {0, 16, 20}, 21, 21)));
   EXPECT_EQ(bm8.getFormat(), Palettized);
   EXPECT_EQ(bm8.getNumMipLevels(), 3u);
   ASSERT_NE(bm8.getPalette(), nullptr);
   ColorI color;
   // The pixel is index 5 and each palette byte is 0x22, so the alpha is expected to come through
   // as stored too.
   ASSERT_TRUE(bm8.getColor(3, 3, color));
   EXPECT_EQ(color, ColorI(0x22, 0x22, 0x22, 0x22));

   GBitmap dbm;
   ASSERT_TRUE(readAs(dbm, ".dbm", makeDbm(RGB, 4, 4, 3, {0, 48, 60}, 63)));
   EXPECT_EQ(dbm.getFormat(), RGB);
   EXPECT_EQ(dbm.getMipLevelOffset(2), 60u);
   // Level 2 is the single pixel at offset 60, and makeDbm fills all pixel bytes with 7.
   EXPECT_EQ(*dbm.getAddress(0, 0, 2), 7);

   GBitmap paletted;
   ASSERT_TRUE(readAs(paletted, ".dbm", makeDbm(Palettized, 2, 2, 1, {0}, 4)));
   ASSERT_NE(paletted.getPalette(), nullptr);
   EXPECT_EQ(paletted.getPalette()->getPaletteKind(), 1u);
}

TEST(BitmapEdges, GifScreenPixelsTheImageDoesNotCoverShowTheBackground)
{
   startImageTests();
   // Red, green, blue, white; a 2x1 image of blue and white at (1, 1) on a 4x3 screen.
   const std::string colors("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
   struct Case
   {
      const char* what;
      U8 background;
      BitmapFormat format;
      std::vector<U8> uncovered;  ///< every pixel outside the image
      std::vector<U8> image;      ///< the image's two pixels, left to right
   };
   // A background index other than 0 makes the result RGBA, and pixels of that index turn into
   // four zeros even inside the image. With index 2 the blue pixel vanishes; with index 1 both
   // image pixels stay opaque. Index 0 keeps RGB.
   const Case cases[] = {
      {"background index 0: opaque, in colour 0", 0, RGB, {0xFF, 0, 0}, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"background index 2: transparent, as its index is in the image", 2, RGBA, {0, 0, 0, 0},
       {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"background index 1: transparent", 1, RGBA, {0, 0, 0, 0}, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      GBitmap bitmap;
      ASSERT_TRUE(readAs(bitmap, ".gif", makeGif(4, 3, c.background, colors, 1, 1, 2, 1, {2, 3})));
      ASSERT_EQ(bitmap.getFormat(), c.format);
      ASSERT_EQ(bitmap.getWidth(), 4u);
      ASSERT_EQ(bitmap.getHeight(), 3u);
      // 3 or 4 depending on the format; the expected vectors in the cases must have matching
      // lengths.
      const U32 size = bitmap.getBytesPerPixel();
      for (U32 y = 0; y < 3; ++y)
         for (U32 x = 0; x < 4; ++x)
         {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const U8* pixel = bitmap.getAddress(S32(x), S32(y));
            const bool inImage = y == 1 && (x == 1 || x == 2);
            // The image covers x = 1 and 2 of row 1. With 4 bytes a pixel, x = 2 takes bytes 4 to
            // 7 of c.image.
            const std::vector<U8> expected =
               inImage ? std::vector<U8>(c.image.begin() + (x - 1) * size, c.image.begin() + x * size) : c.uncovered;
            EXPECT_EQ(std::vector<U8>(pixel, pixel + size), expected);
         }
   }
}
