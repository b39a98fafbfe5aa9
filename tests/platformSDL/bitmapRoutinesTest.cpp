// The platform's mip routines: the processor report installs them, and they write exactly the
// bytes of the box-filter formulas (computed independently in Python) and of the plain routines.

#include "dgl/bitmapRoutines.h"
#include "platform/platformCPU.h"
#include "platformSDL/fastBitmapRoutines.h"

#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
   // The seed is fixed by the caller and std::mt19937 gives the same sequence everywhere, so a
   // mismatch can be reproduced. Each draw keeps only its low byte.
   std::vector<U8> randomBytes(size_t count, U32 seed)
   {
      std::mt19937 random(seed);
      std::vector<U8> bytes(count);
      for (U8& b : bytes)
         b = U8(random());
      return bytes;
   }

   /// What the Python formulas give for one level.
   std::vector<U8> byFormula(const char* kind, U32 width, U32 height, const std::vector<U8>& input)
   {
      // Input and result pass through files in a directory of this call's own. The result is read
      // back before the function returns and dir is destroyed.
      TempDirectory dir;
      dir.writeFile("in", std::string(input.begin(), input.end()));
      const std::string command = std::string("/usr/bin/python3 '" ZEMORA_TEST_SOURCE_DIR "/platformSDL/mipFormulas.py' ") +
                                  kind + " " + std::to_string(width) + " " + std::to_string(height) + " '" +
                                  (dir / "in") + "' '" + (dir / "out") + "'";
      // EXPECT, because a fatal ASSERT can only stand in a function that returns void. After a
      // failed command the function still goes on to read "out".
      EXPECT_EQ(std::system(command.c_str()), 0);
      const std::string out = TempDirectory::readFile(dir / "out");
      return std::vector<U8>(out.begin(), out.end());
   }

   struct Size
   {
      U32 width, height;
   };
   // Sizes of 1 in one or both directions, odd sizes and powers of two, so that halving meets its
   // rounding and its lower limit.
   const Size Sizes[] = { { 1, 1 }, { 1, 8 }, { 8, 1 }, { 2, 2 }, { 3, 5 }, { 4, 4 }, { 5, 3 }, { 17, 9 }, { 64, 32 } };
}

TEST(PlatformBitmapRoutines, RgbFilterMatchesTheFormulasAndThePlainFilter)
{
   U32 seed = 1;
   for (const Size& size : Sizes)
   {
      const std::vector<U8> source = randomBytes(size_t(size.width) * size.height * 3, seed++);
      // Each direction is halved, rounded down and kept at 1 or more: 17 x 9 gives 8 x 4 x 3 = 96
      // bytes, 1 x 8 gives 1 x 4 x 3 = 12.
      const size_t outBytes = size_t(std::max(1u, size.width / 2)) * std::max(1u, size.height / 2) * 3;
      std::vector<U8> platform(outBytes), plain(outBytes);
      // The routines take the height before the width, the reverse of Size and byFormula.
      bitmapExtrudeRGB_platform(source.data(), platform.data(), size.height, size.width);
      bitmapExtrudeRGB_c(source.data(), plain.data(), size.height, size.width);
      EXPECT_EQ(platform, plain) << size.width << "x" << size.height;
      EXPECT_EQ(platform, byFormula("rgb", size.width, size.height, source)) << size.width << "x" << size.height;
   }
}

TEST(PlatformBitmapRoutines, Rgb5551FilterAndConversionMatchTheFormulas)
{
   U32 seed = 100;
   for (const Size& size : Sizes)
   {
      // The 5551 filter takes the destination's sizes over a source twice as large.
      const std::vector<U8> source = randomBytes(size_t(size.width) * size.height * 4 * 2, seed++);
      // Two bytes per destination pixel: 3 x 5 gives 30 bytes here, from a source of 120.
      std::vector<U8> platform(size_t(size.width) * size.height * 2), plain(platform.size());
      bitmapExtrude5551_platform(source.data(), platform.data(), size.height, size.width);
      bitmapExtrude5551_c(source.data(), plain.data(), size.height, size.width);
      EXPECT_EQ(platform, plain) << size.width << "x" << size.height;
      EXPECT_EQ(platform, byFormula("5551", size.width, size.height, source)) << size.width << "x" << size.height;
   }
   for (U32 count : { 1u, 2u, 7u, 64u })
   {
      // The conversion works in place, so each routine gets its own copy and pixels stays
      // unchanged as input for the formula.
      const std::vector<U8> pixels = randomBytes(size_t(count) * 3, seed++);
      std::vector<U8> platform = pixels, plain = pixels;
      bitmapConvertRGB_to_5551_platform(platform.data(), count);
      bitmapConvertRGB_to_5551_c(plain.data(), count);
      // Three bytes per pixel shrink to two at the front of the buffer: 7 pixels go from 21 bytes
      // to 14. The tail is cut off because it is no part of the result.
      platform.resize(size_t(count) * 2);
      plain.resize(size_t(count) * 2);
      EXPECT_EQ(platform, plain) << count;
      EXPECT_EQ(platform, byFormula("convert", count, 1, pixels)) << count;
   }
}

TEST(PlatformBitmapRoutines, ProcessorReportInstallsThem)
{
   startConsoleForTests();
   // Starting from the reset table shows that the pointers checked below come from reportProcessor
   // and not from an earlier test.
   resetBitmapRoutines();
   ConsoleCapture quiet;
   reportProcessor();
   EXPECT_EQ(bitmapRoutineTable.extrude5551, &bitmapExtrude5551_platform);
   const bool mmx = Platform::getProcessor().properties & CPU_PROP_MMX;
   // Compared as a bool so that both directions are checked: with MMX the platform routine must be
   // installed, without it it must not be. The 5551 filter above is expected either way.
   EXPECT_EQ(bitmapRoutineTable.extrudeRGB == &bitmapExtrudeRGB_platform, mmx);
   EXPECT_EQ(bitmapRoutineTable.convertRGBto5551 == &bitmapConvertRGB_to_5551_platform, mmx);
   EXPECT_EQ(bitmapRoutineTable.extrudeRGBA, &bitmapExtrudeRGBA_c);
   // The table is global, so it is reset again for the tests that follow.
   resetBitmapRoutines();
}
