/*
 * Shrinks pixel buffers by half for mip levels and packs RGB bytes into 16-bit words. Callers go
 * through a table of function pointers that starts out holding these routines, and
 * resetBitmapRoutines restores them after entries were swapped. The RGB and RGBA entries share one
 * template that differs only in channel count, while the 5551 filter unpacks its bit fields
 * itself.
 */
#include "dgl/bitmapRoutines.h"

#include <cstring>

// The order must follow the struct's fields. The first four share one signature, so the compiler
// would accept them swapped.
BitmapRoutineTable bitmapRoutineTable = {
   bitmapExtrude5551_c, bitmapExtrudeRGB_c, bitmapExtrudeRGBA_c, bitmapExtrudePaletted_c, bitmapConvertRGB_to_5551_c,
};

void resetBitmapRoutines()
{
   bitmapRoutineTable = BitmapRoutineTable{
      bitmapExtrude5551_c, bitmapExtrudeRGB_c, bitmapExtrudeRGBA_c, bitmapExtrudePaletted_c, bitmapConvertRGB_to_5551_c,
   };
}

namespace
{
   /// The 2 x 2 (or 2 x 1, or 1 x 2) box filter with rounding, for byte channels.
   template <U32 Channels>
   void extrudeBytes(const U8* source, U8* destination, U32 height, U32 width)
   {
      // A zero side counts as one pixel, so the destination still receives at least one pixel.
      height = height ? height : 1;
      width = width ? width : 1;
      const U32 stride = width * Channels;
      if (width == 1)
      {
         // A single column: vertical pairs; a 1 x 1 source averages its one pixel with itself.
         const U32 destinationHeight = height > 1 ? height / 2 : 1;
         for (U32 y = 0; y < destinationHeight; ++y)
         {
            const U8* a = source + 2 * y * stride;
            const U8* b = height > 1 ? a + stride : a;
            for (U32 c = 0; c < Channels; ++c)
               *destination++ = U8((a[c] + b[c] + 1) >> 1);
         }
         return;
      }
      // An odd last column is dropped: width 5 gives 2 pixels from columns 0 to 3, while the
      // stride stays at 5 pixels so rows still line up.
      const U32 destinationWidth = width / 2;
      const U32 destinationHeight = height > 1 ? height / 2 : 1;
      for (U32 y = 0; y < destinationHeight; ++y)
      {
         const U8* row = source + 2 * y * stride;
         // One row high: the row below is the same row.
         const U8* below = height > 1 ? row + stride : row;
         for (U32 x = 0; x < destinationWidth; ++x)
         {
            const U8* a = row + 2 * x * Channels;
            const U8* b = below + 2 * x * Channels;
            // Adding 2 before the shift rounds to nearest: 10, 11, 12 and 14 sum to 47, and 49 >>
            // 2 gives 12.
            for (U32 c = 0; c < Channels; ++c)
               *destination++ = U8((a[c] + a[c + Channels] + b[c] + b[c + Channels] + 2) >> 2);
         }
      }
   }
}

void bitmapExtrudeRGB_c(const void* source, void* destination, U32 height, U32 width)
{
   extrudeBytes<3>(static_cast<const U8*>(source), static_cast<U8*>(destination), height, width);
}

void bitmapExtrudeRGBA_c(const void* source, void* destination, U32 height, U32 width)
{
   extrudeBytes<4>(static_cast<const U8*>(source), static_cast<U8*>(destination), height, width);
}

void bitmapExtrudePaletted_c(const void* source, void* destination, U32 height, U32 width)
{
   // Averaging palette indices means nothing: the smaller levels are cleared instead.
   (void)source;
   const U32 destinationWidth = width > 1 ? width / 2 : 1;
   const U32 destinationHeight = height > 1 ? height / 2 : 1;
   // One byte per pixel; widening to size_t first keeps the product from overflowing 32 bits.
   std::memset(destination, 0, size_t(destinationWidth) * destinationHeight);
}

void bitmapExtrude5551_c(const void* source, void* destination, U32 height, U32 width)
{
   const U16* src = static_cast<const U16*>(source);
   U16* dst = static_cast<U16*>(destination);
   // Counted in 16-bit pixels, not bytes, and doubled because width is the destination's.
   const U32 sourceStride = 2 * width;
   for (U32 y = 0; y < height; ++y)
   {
      const U16* row = src + 2 * y * sourceStride;
      const U16* below = row + sourceStride;
      for (U32 x = 0; x < width; ++x)
      {
         const U16 a = row[2 * x], b = row[2 * x + 1], c = below[2 * x], d = below[2 * x + 1];
         // Fields are averaged apart so no carry crosses into a neighbour. The result rounds down:
         // 31, 31, 31, 30 sum to 123 and give 30.
         const U32 red = (((a >> 11) & 31) + ((b >> 11) & 31) + ((c >> 11) & 31) + ((d >> 11) & 31)) >> 2;
         const U32 green = (((a >> 6) & 31) + ((b >> 6) & 31) + ((c >> 6) & 31) + ((d >> 6) & 31)) >> 2;
         const U32 blue = (((a >> 1) & 31) + ((b >> 1) & 31) + ((c >> 1) & 31) + ((d >> 1) & 31)) >> 2;
         *dst++ = U16((red << 11) | (green << 6) | (blue << 1));
      }
   }
}

void bitmapConvertRGB_to_5551_c(U8* pixels, U32 pixelCount)
{
   // Front to back is safe in place: pixel i's two output bytes never pass its three input bytes.
   for (U32 i = 0; i < pixelCount; ++i)
   {
      const U8* p = pixels + 3 * i;
      // The low three bits of each channel are dropped: (255, 128, 8) becomes 31, 16, 1 and packs
      // to 0xFC03. The word is complete before the copy below overwrites bytes it was read from.
      const U16 word = U16(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | 1);
      std::memcpy(pixels + 2 * i, &word, sizeof(word));
   }
}
