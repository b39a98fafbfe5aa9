// The platform's mip-level routines. They write exactly the bytes of the plain routines (the
// bitmap layer's tests and ours compare them) and are only faster: the RGB filter walks two rows
// at once without per-pixel edge tests, the 5551 filter sums all three channels of a pixel in
// one 32-bit addition, and the conversion packs two pixels per step.
#include "platformSDL/fastBitmapRoutines.h"

#include "dgl/bitmapRoutines.h"
#include "platform/platformCPU.h"

#include <cstring>

namespace
{
   /// The three 5-bit channels of an RGB5551 word spread apart so that four of them add up in
   /// one word without carrying into each other: blue at bit 1, green at 11, red at 21.
   inline U32 spread5551(U16 word)
   {
      return (U32(word & 0xF800u) << 10) | (U32(word & 0x07C0u) << 5) | U32(word & 0x003Eu);
   }

   inline U16 pack5551Sum(U32 sum)
   {
      const U32 red = (sum >> 23) & 31;
      const U32 green = (sum >> 13) & 31;
      const U32 blue = (sum >> 3) & 31;
      return U16((red << 11) | (green << 6) | (blue << 1));
   }
}

void bitmapExtrude5551_platform(const void* source, void* destination, U32 height, U32 width)
{
   const U16* src = static_cast<const U16*>(source);
   U16* dst = static_cast<U16*>(destination);
   const U32 sourceStride = 2 * width;
   for (U32 y = 0; y < height; ++y)
   {
      const U16* __restrict row = src + size_t(2) * y * sourceStride;
      const U16* __restrict below = row + sourceStride;
      for (U32 x = 0; x < width; ++x)
      {
         const U32 sum = spread5551(row[2 * x]) + spread5551(row[2 * x + 1]) + spread5551(below[2 * x]) +
                         spread5551(below[2 * x + 1]);
         *dst++ = pack5551Sum(sum);
      }
   }
}

void bitmapExtrudeRGB_platform(const void* source, void* destination, U32 height, U32 width)
{
   // Levels with a side of 1 and narrow sources take the plain filter's edge rules.
   if (width <= 3 || height <= 1)
   {
      bitmapExtrudeRGB_c(source, destination, height, width);
      return;
   }
   const U8* src = static_cast<const U8*>(source);
   U8* __restrict dst = static_cast<U8*>(destination);
   const size_t stride = size_t(width) * 3;
   const U32 destinationWidth = width / 2;
   const U32 destinationHeight = height / 2;
   for (U32 y = 0; y < destinationHeight; ++y)
   {
      const U8* __restrict a = src + 2 * y * stride;
      const U8* __restrict b = a + stride;
      for (U32 x = 0; x < destinationWidth; ++x, a += 6, b += 6, dst += 3)
      {
         dst[0] = U8((a[0] + a[3] + b[0] + b[3] + 2) >> 2);
         dst[1] = U8((a[1] + a[4] + b[1] + b[4] + 2) >> 2);
         dst[2] = U8((a[2] + a[5] + b[2] + b[5] + 2) >> 2);
      }
   }
}

void bitmapConvertRGB_to_5551_platform(U8* pixels, U32 pixelCount)
{
   // Front to back in place, two pixels (6 bytes in, 4 out) per step; an odd last pixel alone.
   U32 i = 0;
   for (; i + 1 < pixelCount; i += 2)
   {
      const U8* p = pixels + 3 * size_t(i);
      const U32 pair = U32(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | 1) |
                       (U32(((p[3] >> 3) << 11) | ((p[4] >> 3) << 6) | ((p[5] >> 3) << 1) | 1) << 16);
      std::memcpy(pixels + 2 * size_t(i), &pair, sizeof(pair));
   }
   if (i < pixelCount)
   {
      const U8* p = pixels + 3 * size_t(i);
      const U16 word = U16(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | 1);
      std::memcpy(pixels + 2 * size_t(i), &word, sizeof(word));
   }
}

void Platform::installBitmapRoutines()
{
   bitmapRoutineTable.extrude5551 = bitmapExtrude5551_platform;
   if (getProcessor().properties & CPU_PROP_MMX)
   {
      bitmapRoutineTable.extrudeRGB = bitmapExtrudeRGB_platform;
      bitmapRoutineTable.convertRGBto5551 = bitmapConvertRGB_to_5551_platform;
   }
}
