// The routine table: the processor-specific products equal the plain one, and the selection
// follows the feature bits.

#include "math/mMathFn.h"

#include <gtest/gtest.h>

#include <random>

// Multiplies the same matrices with the plain and the SSE routine by calling them directly,
// without touching the installed table. The second test does change that shared table and leaves
// it on the plain C selection.
TEST(RoutineTable, SseProductEqualsPlain)
{
   // The pointer is null where the build has no SSE product, so calling it unchecked would crash.
   if (!Math::SSE::matrixMultiply)
      GTEST_SKIP() << "no SSE product in this build";
   std::mt19937 rng(7);
   std::uniform_real_distribution<F32> value(-100.0f, 100.0f);
   for (int n = 0; n < 1000; n++)
   {
      F32 a[16], b[16], plain[16], sse[16];
      for (U32 i = 0; i < 16; i++)
      {
         a[i] = value(rng);
         b[i] = value(rng);
      }
      Math::Plain::matrixMultiply(a, b, plain);
      Math::SSE::matrixMultiply(a, b, sse);
      // Each element sums four products of up to 100 * 100, so it can reach 4e4. A relative 1e-5
      // of that allows a difference of 0.4.
      for (U32 i = 0; i < 16; i++)
         ASSERT_NEAR(sse[i], plain[i], 1e-5f * 4e4f) << "matrix " << n << " element " << i;
   }

   // Unaligned matrices are fine: the product loads and stores without alignment.
   alignas(16) F32 storage[3][17];
   // Rows of 17 floats leave room for the shift by one. The three matrices then start 4, 8 and 12
   // bytes past a 16-byte boundary.
   F32* a = storage[0] + 1;
   F32* b = storage[1] + 1;
   F32* out = storage[2] + 1;
   for (U32 i = 0; i < 16; i++)
   {
      a[i] = F32(i);
      b[i] = F32(16 - i);
   }
   F32 plain[16];
   Math::Plain::matrixMultiply(a, b, plain);
   Math::SSE::matrixMultiply(a, b, out);
   for (U32 i = 0; i < 16; i++)
      EXPECT_EQ(out[i], plain[i]);
}

TEST(RoutineTable, FeatureBitsChooseTheProduct)
{
   using namespace Math;
   struct Case
   {
      U32 flags;
      char product;
   };
   // Without the special routine in the build, the selection must fall back to plain C.
   const char sse = SSE::matrixMultiply ? 'S' : 'C';
   const char threeDNow = ThreeDNow::matrixMultiply ? '3' : 'C';
   const Case cases[] = {
      {PropertyC, 'C'},
      {PropertyC | Property3DNow, 'C'}, // 3DNow counts only with MMX
      {PropertyC | PropertyMMX | Property3DNow, threeDNow},
      {PropertyC | PropertySSE, sse},
      {PropertyC | PropertyMMX | Property3DNow | PropertySSE, sse}, // SSE wins
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(installRoutines(c.flags), c.product) << "flags " << c.flags;
      EXPECT_EQ(gRoutines.matrixMultiply == Plain::matrixMultiply, c.product == 'C');
      EXPECT_EQ(gRoutines.mulDivSigned, Assembly::mulDivSigned);
   }
   // Every entry is filled.
   installRoutines(PropertyC);
   // Reading the table as an array of pointers requires that it hold nothing but pointers.
   const auto* entries = reinterpret_cast<void* const*>(&gRoutines);
   for (size_t i = 0; i < sizeof(RoutineTable) / sizeof(void*); i++)
      EXPECT_NE(entries[i], nullptr) << "entry " << i;
   // Adding or removing an entry means changing this count.
   EXPECT_EQ(sizeof(RoutineTable) / sizeof(void*), 28u);

   // Every x86-64 processor has the FPU.
   const U32 properties = processorProperties();
   EXPECT_TRUE(properties & PropertyC);
#if defined(__x86_64__)
   EXPECT_TRUE(properties & PropertyFPU);
#endif
}
