// GBitmap's layout, mip filters, pixel reads and rectangle copies.

#include "dgl/bitmapRoutines.h"
#include "dgl/gBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
   // Copies as many bytes as the vector holds, which must not exceed what the bitmap has from that
   // level on. A shorter vector leaves the remaining bytes as they were.
   void fill(GBitmap& bitmap, U32 level, const std::vector<U8>& bytes)
   {
      std::memcpy(bitmap.getBits(level), bytes.data(), bytes.size());
   }

   // The size is that of the one level, so bytes of the following levels stay out of the
   // comparison.
   std::vector<U8> bytesOf(const GBitmap& bitmap, U32 level)
   {
      const U8* bits = bitmap.getBits(level);
      return std::vector<U8>(bits, bits + size_t(bitmap.getWidth(level)) * bitmap.getHeight(level) *
                                             bitmap.getBytesPerPixel());
   }
}

TEST(GBitmapLayout, ChainOffsetsAndSizes)
{
   struct Case
   {
      U32 width, height;
      BitmapFormat format;
      bool mips;
      // One offset for each level expected, so the length of the list is also the expected level
      // count.
      std::vector<U32> offsets;
      U32 byteSize;
   };
   // Each level starts where the one before it ends: 4 x 4 RGB takes 48 bytes, 2 x 2 takes 12 and
   // 1 x 1 takes 3, giving offsets 0, 48, 60 and 63 bytes in all. Sides halve rounding down and
   // stop at 1, so 3 x 5 goes to 1 x 2 and then 1 x 1. A 1 x 1 bitmap asked for a chain still gets
   // a second 1 x 1 level.
   const Case cases[] = {
      {4, 4, RGB, true, {0, 48, 60}, 63},
      {1, 1, RGBA, true, {0, 4}, 8},
      {8, 2, Alpha, true, {0, 16, 20, 22}, 23},
      {3, 5, RGB5551, true, {0, 30, 34}, 36},
      {4, 4, RGB, false, {0}, 48},
      // More than twelve levels would be needed: level 0 alone.
      {4096, 1, Alpha, true, {0}, 4096},
      {2048, 1, Alpha, true, {0, 2048, 3072, 3584, 3840, 3968, 4032, 4064, 4080, 4088, 4092, 4094}, 4095},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mips " << c.mips);
      GBitmap bitmap(c.width, c.height, c.mips, c.format);
      // This stops the case before the loop compares offsets of levels that do not exist.
      ASSERT_EQ(bitmap.getNumMipLevels(), c.offsets.size());
      for (U32 level = 0; level < c.offsets.size(); ++level)
         EXPECT_EQ(bitmap.getMipLevelOffset(level), c.offsets[level]) << level;
      // The entry just past the last level must hold the marker for unused, not a stale offset.
      EXPECT_EQ(bitmap.getMipLevelOffset(U32(c.offsets.size())), U32(GBitmap::UnusedOffset));
      EXPECT_EQ(bitmap.getByteSize(), c.byteSize);
   }
}

TEST(GBitmapLayout, FreshBuffersReadFFAndReallocationKeepsThePrefix)
{
   GBitmap bitmap(2, 2, false, RGB);
   for (U32 i = 0; i < bitmap.getByteSize(); ++i)
      EXPECT_EQ(bitmap.getBits()[i], 0xFF);
   fill(bitmap, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
   // The buffer grows from 12 bytes to 48. The old bytes stay at the front as plain bytes, not
   // rearranged for the new width, and the 36 new ones read FF.
   bitmap.allocateBitmap(4, 4, false, RGB);
   ASSERT_EQ(bitmap.getByteSize(), 48u);
   for (U32 i = 0; i < 48; ++i)
      EXPECT_EQ(bitmap.getBits()[i], i < 12 ? i + 1 : 0xFF) << i;

   // A default bitmap already has a format but neither levels nor memory, so even level 0 has no
   // offset.
   GBitmap empty;
   EXPECT_EQ(empty.getFormat(), RGB);
   EXPECT_EQ(empty.getNumMipLevels(), 0u);
   EXPECT_EQ(empty.getBits(), nullptr);
   EXPECT_EQ(empty.getMipLevelOffset(0), U32(GBitmap::UnusedOffset));
}

TEST(GBitmapMips, BoxFiltersRoundAsSpecifiedAtTheEdges)
{
   // 1 x 8 RGBA: vertical pairs, (a + b + 1) >> 1.
   GBitmap column(1, 8, false, RGBA);
   std::vector<U8> pixels;
   // Each channel changes by its own step, so a filter that mixed up channels or rows would show.
   for (U8 row = 0; row < 8; ++row)
      pixels.insert(pixels.end(), {U8(row * 10), U8(row * 3 + 1), U8(255 - row), U8(row % 2)});
   fill(column, 0, pixels);
   column.extrudeMipLevels();
   // The first pixel averages rows 0 and 1: (0 + 10 + 1) >> 1 = 5, (1 + 4 + 1) >> 1 = 3, (255 +
   // 254 + 1) >> 1 = 255 and (0 + 1 + 1) >> 1 = 1.
   EXPECT_EQ(bytesOf(column, 1), (std::vector<U8>{5, 3, 255, 1, 25, 9, 253, 1, 45, 15, 251, 1, 65, 21, 249, 1}));
   // Each level is made from the one above it, so rounding adds up: red goes from 5, 25, 45, 65 to
   // 15, 55 and then to (15 + 55 + 1) >> 1 = 35.
   EXPECT_EQ(bytesOf(column, 3), (std::vector<U8>{35, 12, 252, 1}));

   // 8 x 1 RGB: horizontal pairs counted twice, (2a + 2b + 2) >> 2.
   GBitmap row(8, 1, false, RGB);
   fill(row, 0, {0, 0, 0, 1, 2, 3, 10, 10, 10, 13, 11, 10, 100, 0, 0, 101, 0, 0, 7, 7, 7, 8, 8, 8});
   row.extrudeMipLevels();
   // The first pixel comes from (0, 0, 0) and (1, 2, 3): (0 + 2 + 2) >> 2 = 1, (0 + 4 + 2) >> 2 =
   // 1 and (0 + 6 + 2) >> 2 = 2.
   EXPECT_EQ(bytesOf(row, 1), (std::vector<U8>{1, 1, 2, 12, 11, 10, 101, 0, 0, 8, 8, 8}));

   // 2 x 2 RGB: (a + b + c + d + 2) >> 2.
   GBitmap square(2, 2, false, RGB);
   fill(square, 0, {1, 0, 255, 2, 0, 255, 2, 1, 254, 2, 1, 255});
   square.extrudeMipLevels();
   // Red is (1 + 2 + 2 + 2 + 2) >> 2 = 2. Blue sums to 1019, and adding 2 gives 1021 >> 2 = 255,
   // so the sum must be held in more than eight bits.
   EXPECT_EQ(bytesOf(square, 1), (std::vector<U8>{2, 1, 255}));
}

TEST(GBitmapMips, PalettedLevelsAreZeroedAndUnfilteredFormatsStayFF)
{
   // Palette indices cannot be averaged into a meaningful index, so the smaller levels are
   // expected to be zero.
   GBitmap paletted(4, 4, false, Palettized);
   paletted.extrudeMipLevels();
   ASSERT_EQ(paletted.getNumMipLevels(), 3u);
   EXPECT_EQ(bytesOf(paletted, 1), std::vector<U8>(4, 0));
   EXPECT_EQ(bytesOf(paletted, 2), std::vector<U8>(1, 0));

   for (BitmapFormat format : {Alpha, Intensity, Luminance, RGB565})
   {
      GBitmap bitmap(4, 4, false, format);
      // 0x10 differs from the FF of a fresh buffer, so a smaller level that was copied or filtered
      // from level 0 would be noticed.
      std::memset(bitmap.getBits(), 0x10, bitmap.getByteSize());
      bitmap.extrudeMipLevels();
      for (U32 level = 1; level < bitmap.getNumMipLevels(); ++level)
         for (U8 byte : bytesOf(bitmap, level))
            EXPECT_EQ(byte, 0xFF);
   }
}

TEST(GBitmapMips, Filter5551AveragesWithoutRoundingAndHandlesSidesOfOne)
{
   // Five bits each of red, green and blue from the top down, with alpha in the lowest bit.
   auto pack = [](U32 r, U32 g, U32 b, U32 a) { return U16((r << 11) | (g << 6) | (b << 1) | a); };
   GBitmap square(2, 2, false, RGB5551);
   // The sums show the truncation: red is 31 + 30 + 31 + 31 = 123, and 123 >> 2 = 30 where
   // rounding would give 31. Green, blue and alpha each sum to 3 and become 0.
   const U16 block[4] = {pack(31, 0, 1, 1), pack(30, 1, 1, 1), pack(31, 2, 0, 1), pack(31, 0, 1, 0)};
   std::memcpy(square.getBits(), block, sizeof(block));
   square.extrudeMipLevels();
   U16 result;
   std::memcpy(&result, square.getBits(1), 2);
   EXPECT_EQ(result, pack(30, 0, 0, 0));

   // A 4 x 1 level: each pixel averages the two it has.
   GBitmap row(4, 1, false, RGB5551);
   const U16 pixels[4] = {pack(2, 4, 6, 1), pack(4, 8, 9, 1), pack(31, 31, 31, 1), pack(0, 0, 0, 1)};
   std::memcpy(row.getBits(), pixels, sizeof(pixels));
   row.extrudeMipLevels();
   U16 level1[2];
   std::memcpy(level1, row.getBits(1), sizeof(level1));
   // (2 + 4) / 2 = 3, (4 + 8) / 2 = 6 and (6 + 9) / 2 = 7, rounded down. The alpha bit comes out
   // clear although both pixels have it set.
   EXPECT_EQ(level1[0], pack(3, 6, 7, 0));
   EXPECT_EQ(level1[1], pack(15, 15, 15, 0));
   std::memcpy(&result, row.getBits(2), 2);
   // The last level averages (3, 6, 7) with (15, 15, 15), giving 9, 10 and 11.
   EXPECT_EQ(result, pack(9, 10, 11, 0));
}

TEST(GBitmapMips, ClearBordersZeroesTheOuterRingOfSmallerLevels)
{
   GBitmap bitmap(8, 8, false, Alpha);
   std::memset(bitmap.getBits(), 0x40, 64);
   // The argument asks for cleared borders. Level 0 must keep its content, as the first check
   // below shows.
   bitmap.extrudeMipLevels(true);
   EXPECT_EQ(bitmap.getBits(0)[0], 0x40);
   // Level 1 is 4 x 4: the ring is zero, the inner 2 x 2 keeps 0xFF.
   const std::vector<U8> level1 = bytesOf(bitmap, 1);
   for (U32 y = 0; y < 4; ++y)
      for (U32 x = 0; x < 4; ++x)
         EXPECT_EQ(level1[y * 4 + x], (x == 0 || y == 0 || x == 3 || y == 3) ? 0 : 0xFF);
   // In a 2 x 2 level every pixel lies on the ring, so nothing of it is left.
   EXPECT_EQ(bytesOf(bitmap, 2), std::vector<U8>(4, 0));
}

TEST(GBitmapMips, TooLargeForAChainKeepsOneLevel)
{
   // One side is a pixel longer than 2048, the longest that the layout cases give a full chain.
   // The call must leave level 0 and its size as they were.
   GBitmap bitmap(2049, 4, false, RGBA);
   bitmap.extrudeMipLevels();
   EXPECT_EQ(bitmap.getNumMipLevels(), 1u);
   EXPECT_EQ(bitmap.getByteSize(), 2049u * 4 * 4);
}

TEST(GBitmapMips, InstalledRoutinesAreUsedAndTheirResultMustMatch)
{
   // Static, because a lambda with captures could not convert to the plain function pointer that
   // the table holds.
   static int calls = 0;
   bitmapRoutineTable.extrudeRGB = [](const void* s, void* d, U32 h, U32 w) {
      calls++;
      bitmapExtrudeRGB_c(s, d, h, w);
   };
   GBitmap bitmap(4, 4, false, RGB);
   bitmap.extrudeMipLevels();
   // The table is shared by all bitmaps, so the counting routine is taken out as soon as it has
   // done its work.
   resetBitmapRoutines();
   // 4 x 4 goes to 2 x 2 and then to 1 x 1, one call for each new level.
   EXPECT_EQ(calls, 2);
   EXPECT_EQ(bitmapRoutineTable.extrudeRGB, &bitmapExtrudeRGB_c);

   // The conversion packs the top five bits of each channel with the alpha bit set.
   U8 rgb[6] = {0xFF, 0x80, 0x07, 0x08, 0x10, 0xF8};
   // The conversion works in place: two pixels of three bytes become two words in the first four
   // bytes of the same buffer.
   bitmapRoutineTable.convertRGBto5551(rgb, 2);
   U16 words[2];
   std::memcpy(words, rgb, 4);
   // Dropping the low three bits turns 0xFF into 31, 0x80 into 16 and 0x07 into 0.
   EXPECT_EQ(words[0], U16((31 << 11) | (16 << 6) | (0 << 1) | 1));
   EXPECT_EQ(words[1], U16((1 << 11) | (2 << 6) | (31 << 1) | 1));
}

TEST(GBitmapPixels, GetColorPerFormat)
{
   struct Case
   {
      BitmapFormat format;
      std::vector<U8> bytes;
      bool ok;
      ColorI color;
   };
   // The 5551 bytes are the word's low byte first: 3E F8 is 0xF83E, with red 31, green 0, blue 31
   // and alpha clear. Its channels come back unscaled in 0 to 31, while the alpha bit becomes 0 or
   // 255. RGB565 is refused, and so is a paletted bitmap without a palette.
   const Case cases[] = {
      {RGB5551, {0xFF, 0xFF}, true, ColorI(31, 31, 31, 255)},
      {RGB5551, {0x3E, 0xF8}, true, ColorI(31, 0, 31, 0)},
      {RGB, {1, 2, 3}, true, ColorI(1, 2, 3, 255)},
      {RGBA, {1, 2, 3, 4}, true, ColorI(1, 2, 3, 4)},
      {Alpha, {9}, true, ColorI(9, 9, 9, 9)},
      {Luminance, {8}, true, ColorI(8, 8, 8, 8)},
      {Intensity, {7}, true, ColorI(7, 7, 7, 7)},
      {RGB565, {1, 2}, false, ColorI()},
      {Palettized, {1}, false, ColorI()},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.format);
      GBitmap bitmap(1, 1, false, c.format);
      fill(bitmap, 0, c.bytes);
      ColorI color;
      EXPECT_EQ(bitmap.getColor(0, 0, color), c.ok);
      // After a refused read the colour is not looked at.
      if (c.ok)
      {
         EXPECT_EQ(color, c.color);
      }
      // The bitmap is 1 x 1, so these are the first positions past its right and bottom edges.
      EXPECT_FALSE(bitmap.getColor(1, 0, color));
      EXPECT_FALSE(bitmap.getColor(0, 1, color));
   }

   GBitmap paletted(1, 1, false, Palettized);
   // The stored byte is an index: 3 must come back as the palette's entry 3, not as a grey of 3.
   paletted.getBits()[0] = 3;
   GPalette* palette = new GPalette;
   palette->getColors()[3] = ColorI(10, 20, 30, 40);
   paletted.setPalette(palette);
   ColorI color;
   ASSERT_TRUE(paletted.getColor(0, 0, color));
   EXPECT_EQ(color, ColorI(10, 20, 30, 40));
}

TEST(GBitmapPixels, CopyRectCopiesOnlyRectanglesThatFitBothBitmaps)
{
   GBitmap source(4, 3, false, Alpha);
   // Each source byte is its own index, y * 4 + x, so a copied byte tells which pixel it came
   // from.
   for (U32 i = 0; i < 12; ++i)
      source.getBits()[i] = U8(i);
   struct Case
   {
      RectI rect;
      Point2I to;
      bool copies;
   };
   // The second row only just fits: 1 + 4 and 2 + 3 both reach the destination's size of 5. A
   // rectangle that does not fit is dropped whole, not trimmed to the part that would.
   const Case cases[] = {
      {RectI(1, 1, 2, 2), Point2I(0, 0), true},
      {RectI(0, 0, 4, 3), Point2I(1, 2), true},
      {RectI(0, 0, 4, 3), Point2I(2, 2), false},   // past the destination's right edge
      {RectI(1, 0, 4, 1), Point2I(0, 0), false},   // past the source's right edge
      {RectI(-1, 0, 2, 1), Point2I(0, 0), false},  // negative source position
      {RectI(0, 0, 2, 1), Point2I(-1, 0), false},  // negative destination position
      {RectI(2, 0, -2, 1), Point2I(0, 0), false},  // negative width
      {RectI(0, 2, 1, -2), Point2I(0, 0), false},  // negative height
      {RectI(0, 0, 1, 0), Point2I(0, 0), false},   // no rows
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.rect.point.x << "," << c.rect.point.y << " " << c.rect.extent.x << "x"
                                      << c.rect.extent.y << " to " << c.to.x << "," << c.to.y);
      GBitmap destination(5, 5, false, Alpha);
      destination.copyRect(source, c.rect, c.to);
      bool changed = false;
      for (S32 y = 0; y < 5; ++y)
         for (S32 x = 0; x < 5; ++x)
         {
            // Maps a destination pixel back to its source: in the first case (1, 1) comes from (2,
            // 2), whose byte is 2 * 4 + 2 = 10. Outside the copied rectangle these positions may
            // be out of range and are not used.
            const S32 sx = x - c.to.x + c.rect.point.x, sy = y - c.to.y + c.rect.point.y;
            const bool inside = c.copies && x >= c.to.x && y >= c.to.y && x < c.to.x + c.rect.extent.x &&
                                y < c.to.y + c.rect.extent.y;
            EXPECT_EQ(*destination.getAddress(x, y), inside ? U8(sy * 4 + sx) : 0xFF) << x << "," << y;
            // Source bytes stop at 11, so a byte other than FF can only have been copied.
            changed |= *destination.getAddress(x, y) != 0xFF;
         }
      EXPECT_EQ(changed, c.copies);
   }

   // The formats differ in bytes per pixel, so the copy must be refused. The source is zeroed so
   // that a single byte copied would show against FF.
   GBitmap rgb(4, 4, false, RGB), rgba(4, 4, false, RGBA);
   std::memset(rgba.getBits(), 0, rgba.getByteSize());
   rgb.copyRect(rgba, RectI(0, 0, 2, 2), Point2I(0, 0));
   for (U32 i = 0; i < rgb.getByteSize(); ++i)
      EXPECT_EQ(rgb.getBits()[i], 0xFF);
}
