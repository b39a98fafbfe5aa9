#pragma once
// YUV to RGB for the video player: integer tables shared by every player, and the conversion of a
// decoded frame's planes into an RGB bitmap. The conversion stays inside the planes and the
// bitmap whatever the picture offset, the plane sizes or the chroma subsampling say, so a frame
// whose header lies about its geometry cannot make it read or write out of bounds.

#include "platform/types.h"

class GBitmap;

namespace TheoraYuv
{
   struct Tables
   {
      S32 y[256];
      S32 rv[256];
      S32 gv[256];
      S32 gu[256];
      S32 bu[256];
      /// Indices -384 to 639: at most 0 gives 0, 256 and above 255.
      const U8* clip;
   };

   /// Fills the tables (the first call; they never change afterwards).
   void buildTables();
   const Tables& getTables();

   /// One decoded frame as the decoder hands it out. Strides may be negative (rows bottom-up).
   struct Planes
   {
      S32 yWidth = 0, yHeight = 0, yStride = 0;
      S32 uvWidth = 0, uvHeight = 0, uvStride = 0;
      const U8* y = nullptr;
      const U8* u = nullptr;
      const U8* v = nullptr;
   };

   /// Writes the frame into an RGB bitmap from its top-left: luma (offsetX + c, offsetY + r) becomes
   /// pixel (c, r), for as much of the luma plane past the offset as the bitmap holds.
   void convert(const Planes& planes, U32 offsetX, U32 offsetY, GBitmap& bitmap);
}
