#pragma once
// Images the benchmarks decode and upload: photo-like pictures (smooth gradients with some noise,
// different per seed), so compressors and decoders do realistic work.

#include "dgl/gBitmap.h"

inline GBitmap* makePhotoLikeImage(U32 side, int seed)
{
   GBitmap* image = new GBitmap(side, side, false, RGB);
   U32 state = U32(seed) * 2654435761u + 1;
   for (U32 y = 0; y < side; ++y)
      for (U32 x = 0; x < side; ++x)
      {
         state = state * 1664525u + 1013904223u;
         U8* p = image->getAddress(S32(x), S32(y));
         p[0] = U8((x + seed * 7) / 2 + (state >> 29));
         p[1] = U8((y + x) / 4 + (state >> 30));
         p[2] = U8(((x * y) >> 10) + seed);
      }
   return image;
}
