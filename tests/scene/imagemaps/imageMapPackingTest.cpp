// Packing frames onto texture pages: the page sizes the search finds for the small cases worth
// knowing by heart, the minimum-width bound, and a property test over random frame sets under an
// injected limit: no two frames overlap, every frame with its padding lies on its page, pages are
// powers of two within the limit, and record i is frame i.

#include "scene/imagemaps/imageMapPacking.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
   // Padding adds two texels to each dimension, one for each side of the frame.
   cFrameIn frame(S32 index, S32 width, S32 height, bool pad)
   {
      cFrameIn in;
      in.frameIndex = index;
      in.srcWidth = width;
      in.srcHeight = height;
      in.paddedWidth = width + (pad ? 2 : 0);
      in.paddedHeight = height + (pad ? 2 : 0);
      return in;
   }

   // Zero is ruled out first because the bit test alone would accept it. A power of two shares no
   // bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64.
   bool isPow2(U32 value) { return value && (value & (value - 1)) == 0; }
}

TEST(ImageMapPacking, SmallCasesFindTheirKnownPages)
{
   struct PageCase
   {
      S32 width, height;
      bool pad, preferPerf;
      U32 pageWidth, pageHeight;
      S32 pageX, pageY;
   };
   // Padding decides the page size: 100 becomes 102 and needs 128, and a 1 by 2046 frame becomes 3
   // by 2048 and needs a page of 4 by 2048. The picture itself then sits at (1, 1), inside its
   // ring.
   const PageCase cases[] = {
      {64, 64, false, true, 64, 64, 0, 0},
      {100, 100, true, true, 128, 128, 1, 1},
      {256, 128, false, true, 256, 128, 0, 0},
      {2048, 1, false, true, 2048, 1, 0, 0},
      {1, 2046, true, false, 4, 2048, 1, 1},
   };
   for (const PageCase& test : cases)
   {
      std::vector<cFrameIn> frames{frame(0, test.width, test.height, test.pad)};
      z2dPackingResult result;
      packImageMapFrames(frames, 2048, test.preferPerf, test.pad, result);
      ASSERT_EQ(result.pages.size(), 1u) << test.width << "x" << test.height;
      EXPECT_EQ(result.pages[0].width, test.pageWidth) << test.width << "x" << test.height;
      EXPECT_EQ(result.pages[0].height, test.pageHeight) << test.width << "x" << test.height;
      ASSERT_EQ(result.frames.size(), 1u);
      EXPECT_EQ(result.frames[0].pageX, test.pageX);
      EXPECT_EQ(result.frames[0].pageY, test.pageY);
      // In a frame record pageWidth is the width of the frame on its page without padding, whereas
      // in the case table it is the width of the page.
      EXPECT_EQ(result.frames[0].pageWidth, test.width);
      EXPECT_EQ(result.totalTexels, test.pageWidth * test.pageHeight);
      // Padding counts as used space: the 100 by 100 frame leaves 128 * 128 - 102 * 102 = 5980
      // texels.
      EXPECT_EQ(result.unusedTexels, result.totalTexels - U32(test.width + (test.pad ? 2 : 0)) * U32(test.height + (test.pad ? 2 : 0)));
      EXPECT_TRUE(frames.empty()) << "packing consumes the frames";
   }
}

TEST(ImageMapPacking, MinimumWidthSumsFramesThatCannotStack)
{
   // Tallest first: padded heights 40 and 30.
   const std::vector<cFrameIn> frames{frame(0, 20, 38, true), frame(1, 10, 28, true)};
   // The padded heights add up to 70, which is over 64, so the frames must stand side by side and
   // their padded widths are summed to 34.
   EXPECT_EQ(getMinimumPageWidth(frames, 64), 22u + 12u);
   // With 128 to fill, both frames fit in one column and the result is 12, less than the 22 of the
   // wider frame. It is a lower bound, not a width sure to hold every frame.
   EXPECT_EQ(getMinimumPageWidth(frames, 128), 12u);
   EXPECT_EQ(getMinimumPageWidth({}, 64), 0u);
}

TEST(ImageMapPacking, ALimitThatIsNoPowerOfTwoMeasuresAreasAgainstThePaddedTexture)
{
   std::vector<cFrameIn> frames{frame(0, 90, 90, false)};
   z2dPackingResult result;
   // The page has to stay within 100, yet the area fractions are taken against the power-of-two
   // texture that will hold it.
   packImageMapFrames(frames, 100, true, false, result);
   ASSERT_EQ(result.pages.size(), 1u);
   EXPECT_LE(result.pages[0].width, 100u);
   EXPECT_LE(result.pages[0].height, 100u);
   // The page becomes a 128-texel texture: the frame covers 90 of its 128 texels.
   EXPECT_FLOAT_EQ(result.frames[0].areaWidth, 90.0f / 128.0f);
}

TEST(ImageMapPacking, RandomFrameSetsPackWithoutOverlapInsidePowerOfTwoPages)
{
   // A fixed seed makes the rounds repeatable. The checks below are rules that hold for any frame
   // set, so none of them depends on the exact numbers drawn.
   std::mt19937 random(20261215);
   for (int round = 0; round < 60; ++round)
   {
      // Shifts of 6 to 10 give limits from 64 to 1024.
      const U32 limit = 1u << std::uniform_int_distribution<int>(6, 10)(random);
      const bool pad = random() & 1;
      const bool preferPerf = random() & 1;
      const int count = std::uniform_int_distribution<int>(1, 120)(random);
      // Leaves room for the ring, so even the largest frame still fits on a page once padded.
      std::uniform_int_distribution<int> side(1, int(limit) - (pad ? 2 : 0));
      std::uniform_int_distribution<int> smallSide(1, 40);
      std::vector<cFrameIn> frames;
      for (int i = 0; i < count; ++i)
      {
         // About one frame in ten may be as large as the limit allows, while the others stay at 41
         // texels or less per side.
         const bool large = random() % 10 == 0;
         frames.push_back(frame(i, large ? side(random) : smallSide(random) % int(limit - 2) + 1,
                                large ? side(random) : smallSide(random) % int(limit - 2) + 1, pad));
      }
      // Packing empties its input, so the sizes are copied first for the comparisons below.
      const std::vector<cFrameIn> inputs = frames;
      z2dPackingResult result;
      packImageMapFrames(frames, limit, preferPerf, pad, result);
      SCOPED_TRACE("round " + std::to_string(round) + " limit " + std::to_string(limit));

      // Stops the test on a mismatch, since the loop below uses the same index for both lists.
      ASSERT_EQ(result.frames.size(), inputs.size());
      U64 total = 0;
      std::vector<int> perPage(result.pages.size(), 0);
      for (size_t p = 0; p < result.pages.size(); ++p)
      {
         const z2dPackedPage& page = result.pages[p];
         EXPECT_EQ(page.pageIndex, S32(p));
         EXPECT_TRUE(isPow2(page.width) && isPow2(page.height)) << page.width << "x" << page.height;
         EXPECT_LE(page.width, limit);
         EXPECT_LE(page.height, limit);
         total += U64(page.width) * page.height;
      }
      EXPECT_EQ(result.totalTexels, total);
      // Width of the border on one side, used below to turn a frame's place back into its padded
      // box.
      const S32 ring = pad ? 1 : 0;
      for (size_t i = 0; i < result.frames.size(); ++i)
      {
         const cFrameOut& out = result.frames[i];
         ASSERT_EQ(out.frameIndex, S32(i)) << "record i is frame i";
         EXPECT_EQ(out.pageWidth, inputs[i].srcWidth);
         EXPECT_EQ(out.pageHeight, inputs[i].srcHeight);
         ASSERT_GE(out.page, 0);
         ASSERT_LT(size_t(out.page), result.pages.size());
         ++perPage[size_t(out.page)];
         const z2dPackedPage& page = result.pages[size_t(out.page)];
         EXPECT_GE(out.pageX - ring, 0);
         EXPECT_GE(out.pageY - ring, 0);
         EXPECT_LE(U32(out.pageX + out.pageWidth + ring), page.width);
         EXPECT_LE(U32(out.pageY + out.pageHeight + ring), page.height);
         // Pages here are powers of two already, so the fractions can be checked directly against
         // the page size.
         EXPECT_FLOAT_EQ(out.areaLeft, F32(out.pageX) / F32(page.width));
         EXPECT_FLOAT_EQ(out.areaRight, out.areaLeft + F32(out.pageWidth) / F32(page.width));
         // Comparing each frame with the earlier ones covers every pair once.
         for (size_t j = 0; j < i; ++j)
         {
            const cFrameOut& other = result.frames[j];
            if (other.page != out.page)
               continue;
            // Two padded boxes are apart if one ends at or before the start of the other on either
            // axis, so touching is allowed. A padded frame 10 wide at x = 1 ends at 12, so its
            // right-hand neighbour may have pageX 13.
            const bool apart = out.pageX + out.pageWidth + ring <= other.pageX - ring ||
                               other.pageX + other.pageWidth + ring <= out.pageX - ring ||
                               out.pageY + out.pageHeight + ring <= other.pageY - ring ||
                               other.pageY + other.pageHeight + ring <= out.pageY - ring;
            ASSERT_TRUE(apart) << "frames " << j << " and " << i << " overlap";
         }
      }
      // The frames tallied from their own records must match the count each page keeps.
      for (size_t p = 0; p < result.pages.size(); ++p)
         EXPECT_EQ(perPage[p], result.pages[p].frameCount);
   }
}

TEST(ImageMapPacking, FramesSpillOntoFurtherPages)
{
   std::vector<cFrameIn> frames;
   for (int i = 0; i < 9; ++i)
      frames.push_back(frame(i, 30, 30, true));
   z2dPackingResult result;
   packImageMapFrames(frames, 64, true, true, result);
   // A padded frame is 32 by 32, so a 64 by 64 page holds four and nine frames need at least three
   // pages.
   EXPECT_GT(result.pages.size(), 2u);
   S32 placed = 0;
   for (const z2dPackedPage& page : result.pages)
      placed += page.frameCount;
   EXPECT_EQ(placed, 9);
   for (size_t i = 0; i < result.frames.size(); ++i)
      EXPECT_EQ(result.frames[i].frameIndex, S32(i));
}

TEST(ImageMapPacking, LargeFrameSetsKeepTheirPlaces)
{
   // Thousands of frames make deep free-area trees, where a search that skips subtrees must still
   // find the first free leaf in tree order that a plain walk finds. The figures are those of a
   // plain walk of every node: page count, unused texels, and a hash of every frame's page and
   // place with every page's size.
   struct LargeCase
   {
      int count, smallest, largest;
      U32 limit;
      bool preferPerf, pad;
      size_t pages;
      U32 unused;
      U64 placesHash;
   };
   // The figures belong to the exact sizes drawn below, so changing the seed, the ranges or the
   // order of draws makes them all invalid.
   const LargeCase cases[] = {
      {3000, 1, 64, 512u, true, true, 16u, 656023u, 0xfc84c37fef4a856aull},
      {3000, 4, 200, 1024u, false, false, 41u, 10238232u, 0x04e496c9ecc2fbb9ull},
      {1500, 1, 300, 700u, true, false, 106u, 17632274u, 0xc1d2aa937fdb2f73ull},
      {4000, 8, 128, 2048u, false, true, 7u, 7761734u, 0xd83698057fdda62full},
   };
   for (const LargeCase& test : cases)
   {
      // Seeding from the row's own values gives each case its own sequence, so rows can be added
      // or moved without affecting the others.
      std::mt19937 random(unsigned(test.count + test.largest));
      std::uniform_int_distribution<int> side(test.smallest, test.largest);
      std::vector<cFrameIn> frames;
      for (int i = 0; i < test.count; ++i)
      {
         // Width is drawn in a statement of its own because C++ does not fix the order in which
         // arguments are evaluated, and swapped draws would change every place and the hash.
         const int width = side(random);
         frames.push_back(frame(i, width, side(random), test.pad));
      }
      z2dPackingResult result;
      packImageMapFrames(frames, test.limit, test.preferPerf, test.pad, result);
      U64 hash = 1469598103934665603ull;
      // Multiplying after each step makes the result depend on order as well as values. The
      // unsigned product simply wraps at 64 bits.
      auto mix = [&hash](U64 value) { hash = (hash ^ value) * 1099511628211ull; };
      for (const cFrameOut& out : result.frames)
      {
         mix(U64(out.page));
         mix(U64(out.pageX));
         mix(U64(out.pageY));
      }
      for (const z2dPackedPage& page : result.pages)
      {
         mix(page.width);
         mix(page.height);
      }
      EXPECT_EQ(result.pages.size(), test.pages) << test.count << " frames under " << test.limit;
      EXPECT_EQ(result.unusedTexels, test.unused) << test.count << " frames under " << test.limit;
      EXPECT_EQ(hash, test.placesHash) << test.count << " frames under " << test.limit;
   }
}
