// Random generators: the documented sequences, the default seeds handed out at start-up, and the
// ranges that used to divide by zero.

#include "math/mRandom.h"

#include <gtest/gtest.h>

#include <random>

TEST(Random, LcgIsTheMinimalStandardGenerator)
{
   MRandomLCG lcg(1);
   EXPECT_EQ(lcg.nextInt(), 16807u);
   EXPECT_EQ(lcg.nextInt(), 282475249u);

   // Seeds near the top of the range overflowed 32-bit arithmetic; the sequence must not change.
   for (S32 seed : {1, 42, 127773, 127774, 1376312589, 2147483646})
   {
      MRandomLCG ours(seed);
      std::minstd_rand0 reference(static_cast<std::minstd_rand0::result_type>(seed));
      for (int i = 0; i < 2000; i++)
         ASSERT_EQ(ours.nextInt(), reference()) << "seed " << seed << " draw " << i;
      // The seed field is the running state: seeding with it repeats what follows.
      MRandomLCG again(ours.getSeed());
      EXPECT_EQ(again.nextInt(), ours.nextInt());
   }

   MRandomLCG stuck(0);
   for (int i = 0; i < 5; i++)
      EXPECT_EQ(stuck.nextInt(), 0u);
}

TEST(Random, StartupGeneratorsTakeTheDefaultSeeds)
{
   // The default seed sequence runs 29377, 15336, 2525, 22453: the 2D scene's generator takes
   // the first, the script generator the second (the script tests draw from it, so its state
   // has moved on), and generators built later continue the sequence.
   EXPECT_EQ(gRandomGenerator.getSeed(), 29377);
   MRandomLCG next;
   EXPECT_EQ(next.getSeed(), 2525);
   MRandomR250 after;
   EXPECT_EQ(after.getSeed(), 22453);
}

TEST(Random, RangesAndFloats)
{
   MRandomLCG lcg(1);
   EXPECT_FLOAT_EQ(lcg.nextFloat(), F32(16807.0 / 2147483648.0));

   struct RangeCase
   {
      S32 lo, hi;
   };
   const RangeCase ranges[] = {{1, 6}, {-3, 3}, {5, 5}, {0, 2147483647}, {S32_MIN, -1}, {-2000000000, 2000000000}};
   for (const RangeCase& r : ranges)
   {
      MRandomLCG draws(77), twin(77);
      const U32 span = U32(r.hi) - U32(r.lo) + 1u;
      for (int i = 0; i < 200; i++)
      {
         const S32 v = draws.randI(r.lo, r.hi);
         ASSERT_GE(v, r.lo);
         ASSERT_LE(v, r.hi);
         ASSERT_EQ(v, S32(U32(r.lo) + twin.nextInt() % span));
      }
   }

   // Once a division by zero: the full 32-bit span gives the raw draw, hi below lo gives lo.
   MRandomLCG full(9), raw(9);
   EXPECT_EQ(full.randI(S32_MIN, S32_MAX), S32(raw.nextInt()));
   EXPECT_EQ(full.randI(10, 3), 10);

   MRandomLCG f(5);
   for (int i = 0; i < 100; i++)
   {
      const F32 v = f.nextFloatRange(-2.0f, 3.0f);
      ASSERT_GE(v, -2.0f);
      ASSERT_LE(v, 3.0f);
   }
}

TEST(Random, R250)
{
   MRandomR250 a(1234), b(1234), c(4321);
   U64 sum = 0;
   bool differs = false;
   const int draws = 20000;
   for (int i = 0; i < draws; i++)
   {
      const U32 v = a.nextInt();
      ASSERT_LE(v, 0x7FFFFFFFu);
      ASSERT_EQ(v, b.nextInt());
      differs |= v != c.nextInt();
      sum += v;
   }
   EXPECT_TRUE(differs);
   // Uniform over 31 bits: the mean sits near 2^30 (many draws wrap the 250-word register).
   EXPECT_NEAR(F64(sum) / draws / 1073741824.0, 1.0, 0.03);
   EXPECT_EQ(a.getSeed(), 1234);
}

TEST(Random, GlobalSeedGoesThroughTheJournal)
{
   setGlobalRandomSeed(1);
   EXPECT_EQ(getGlobalRandomSeed(), 1u);
   EXPECT_EQ(scriptRandomGenerator.nextInt(), 16807u);

   // A journal being played supplies its recorded seed in place of the argument.
   setRandomSeedJournal([](U32& seed) { seed = 42; });
   setGlobalRandomSeed(7);
   setRandomSeedJournal(nullptr);
   EXPECT_EQ(getGlobalRandomSeed(), 42u);
   EXPECT_EQ(scriptRandomGenerator.nextInt(), MRandomLCG(42).nextInt());
}
