// The player's YUV tables and frame conversion: the tables' formulas, and that a frame converts
// inside its planes and the bitmap for any geometry (offsets, odd sizes, subsampling), which
// AddressSanitizer checks on planes allocated to their exact size.

#include "video/theoraPlayerYuv.h"
#include "dgl/gBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
   TEST(YuvTables, FollowTheirFormulas)
   {
      const TheoraYuv::Tables& t = TheoraYuv::getTables();
      EXPECT_EQ(t.y[16], 0);
      EXPECT_EQ(t.y[0], -19) << "negative values round toward minus infinity";
      EXPECT_EQ(t.y[235], 254);
      EXPECT_EQ(t.rv[128], (409 * 128 - 52224) >> 8);
      EXPECT_EQ(t.gv[0], -104);
      EXPECT_EQ(t.gu[255], (100 * 255 - 12672) >> 8);
      EXPECT_EQ(t.bu[0], -258);
      EXPECT_EQ(t.clip[-384], 0);
      EXPECT_EQ(t.clip[0], 0);
      EXPECT_EQ(t.clip[1], 1);
      EXPECT_EQ(t.clip[255], 255);
      EXPECT_EQ(t.clip[639], 255);
   }

   /// Planes of the given sizes, each in a buffer of exactly its size.
   struct Frame
   {
      std::unique_ptr<U8[]> y, u, v;
      TheoraYuv::Planes planes;
      Frame(S32 yWidth, S32 yHeight, S32 uvWidth, S32 uvHeight)
      {
         y.reset(new U8[size_t(yWidth * yHeight)]);
         u.reset(new U8[size_t(uvWidth * uvHeight)]);
         v.reset(new U8[size_t(uvWidth * uvHeight)]);
         for (S32 i = 0; i < yWidth * yHeight; i++)
            y[i] = U8(i % 220 + 16);
         std::memset(u.get(), 90, size_t(uvWidth * uvHeight));
         std::memset(v.get(), 170, size_t(uvWidth * uvHeight));
         planes = {yWidth, yHeight, yWidth, uvWidth, uvHeight, uvWidth, y.get(), u.get(), v.get()};
      }
   };

   TEST(YuvConversion, StaysInsideThePlanesAndTheBitmap)
   {
      struct Case
      {
         S32 yWidth, yHeight, uvWidth, uvHeight;
         U32 offsetX, offsetY, bitmapWidth, bitmapHeight;
         U32 convertedWidth, convertedHeight;
      };
      const Case cases[] = {
         {16, 16, 8, 8, 0, 0, 16, 16, 16, 16},     // the plain case
         {336, 256, 168, 128, 7, 5, 336, 256, 329, 251}, // odd offsets: the planes end first
         {17, 15, 9, 8, 1, 1, 20, 20, 16, 14},     // odd plane sizes, rounded-up chroma
         {16, 16, 7, 7, 0, 0, 16, 16, 16, 16},     // chroma smaller than half: held at its edge
         {16, 16, 16, 16, 3, 0, 8, 8, 8, 8},       // 4:4:4 chroma, a bitmap smaller than the picture
         {32, 16, 16, 16, 0, 0, 32, 16, 32, 16},   // 4:2:2 chroma
         {16, 16, 8, 8, 16, 0, 16, 16, 0, 0},      // an offset past the plane converts nothing
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(testing::Message() << c.yWidth << "x" << c.yHeight << " offset " << c.offsetX << "," << c.offsetY);
         Frame frame(c.yWidth, c.yHeight, c.uvWidth, c.uvHeight);
         GBitmap bitmap(c.bitmapWidth, c.bitmapHeight, false, RGB);
         std::memset(bitmap.getBits(), 0xEE, bitmap.getByteSize());
         TheoraYuv::convert(frame.planes, c.offsetX, c.offsetY, bitmap);
         U32 writtenWidth = 0, writtenHeight = 0;
         for (U32 row = 0; row < c.bitmapHeight; row++)
            for (U32 column = 0; column < c.bitmapWidth; column++)
            {
               const U8* pixel = bitmap.getAddress(S32(column), S32(row));
               if (pixel[0] != 0xEE || pixel[1] != 0xEE || pixel[2] != 0xEE)
               {
                  writtenWidth = std::max(writtenWidth, column + 1);
                  writtenHeight = std::max(writtenHeight, row + 1);
               }
            }
         EXPECT_EQ(writtenWidth, c.convertedWidth);
         EXPECT_EQ(writtenHeight, c.convertedHeight);
      }
   }

   TEST(YuvConversion, TakesEachPixelsOwnChromaSample)
   {
      // Chroma columns alternate between two colours: with an odd offset the first pixel
      // belongs to the second chroma column.
      Frame frame(8, 2, 4, 1);
      for (S32 i = 0; i < 4; i++)
         frame.v[i] = i % 2 ? 240 : 16;
      std::memset(frame.y.get(), 128, 16);
      GBitmap bitmap(7, 2, false, RGB);
      TheoraYuv::convert(frame.planes, 1, 0, bitmap);
      const TheoraYuv::Tables& t = TheoraYuv::getTables();
      const U8 redOfSecond = t.clip[t.y[128] + t.rv[240]];
      const U8 redOfFirst = t.clip[t.y[128] + t.rv[16]];
      const U8 expected[7] = {redOfFirst, redOfSecond, redOfSecond, redOfFirst, redOfFirst, redOfSecond, redOfSecond};
      for (S32 column = 0; column < 7; column++)
         EXPECT_EQ(bitmap.getAddress(column, 1)[0], expected[column]) << "column " << column;
   }

   TEST(YuvConversion, ReadsBottomUpPlanesThroughNegativeStrides)
   {
      Frame frame(4, 2, 2, 1);
      std::memset(frame.y.get(), 16, 4);
      std::memset(frame.y.get() + 4, 235, 4);
      TheoraYuv::Planes planes = frame.planes;
      // The bottom row first in memory: the top row starts at the second row of the buffer.
      planes.y = frame.y.get() + 4;
      planes.yStride = -4;
      std::memset(frame.u.get(), 128, 2);
      std::memset(frame.v.get(), 128, 2);
      GBitmap bitmap(4, 2, false, RGB);
      TheoraYuv::convert(planes, 0, 0, bitmap);
      EXPECT_GT(bitmap.getAddress(0, 0)[1], 240);
      EXPECT_LT(bitmap.getAddress(0, 1)[1], 10);
   }
}
