// Matrix products that use processor features, and the multiply-divide entries that replace the
// plain ones whatever the processor offers.

#include "math/mMathFn.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
#if defined(__SSE__)
   // Each output row is the sum of the rows of b, each scaled by the matching element of a's row:
   // one broadcast and one packed multiply per element. Unaligned loads and stores, so matrices
   // need no alignment; the destination is written row by row, which is why it must not be a
   // source.
   void matrixMultiplySSE(const F32* a, const F32* b, F32* out)
   {
      const __m128 b0 = _mm_loadu_ps(b);
      const __m128 b1 = _mm_loadu_ps(b + 4);
      const __m128 b2 = _mm_loadu_ps(b + 8);
      const __m128 b3 = _mm_loadu_ps(b + 12);
      for (U32 r = 0; r < 4; r++)
      {
         const F32* row = a + 4 * r;
         __m128 sum = _mm_mul_ps(_mm_set1_ps(row[0]), b0);
         sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[1]), b1));
         sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[2]), b2));
         sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[3]), b3));
         _mm_storeu_ps(out + 4 * r, sum);
      }
   }
#endif
}

namespace Math::Assembly
{
   // A 64-bit intermediate product, as the hand-written versions on 32-bit processors did.
   S32 mulDivSigned(S32 a, S32 b, S32 c) { return S32(S64(a) * S64(b) / S64(c)); }
   U32 mulDivUnsigned(U32 a, U32 b, U32 c) { return U32(U64(a) * U64(b) / U64(c)); }
}

namespace Math::SSE
{
#if defined(__SSE__)
   void (*const matrixMultiply)(const F32*, const F32*, F32*) = matrixMultiplySSE;
#else
   void (*const matrixMultiply)(const F32*, const F32*, F32*) = nullptr;
#endif
}

namespace Math::ThreeDNow
{
   // 64-bit processors have no 3DNow instructions, and current compilers no longer emit them.
   void (*const matrixMultiply)(const F32*, const F32*, F32*) = nullptr;
}
