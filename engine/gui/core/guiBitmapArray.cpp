/*
 * Walks down column 0 to find the bands between separator rows, then cuts each band at the
 * separator pixels along its top row.
 */
#include "gui/core/guiBitmapArray.h"

#include "core/color.h"
#include "dgl/gBitmap.h"

bool cutBitmapArray(const GBitmap& bitmap, std::vector<RectI>& rects)
{
   rects.clear();
   ColorI separator;
   if (!bitmap.getColor(0, 0, separator))
      return false;

   const S32 width = S32(bitmap.getWidth());
   const S32 height = S32(bitmap.getHeight());
   auto isSeparator = [&](S32 x, S32 y) {
      ColorI color;
      // A pixel that cannot be read counts as part of a piece.
      return bitmap.getColor(U32(x), U32(y), color) && color == separator;
   };

   S32 y = 0;
   while (y < height)
   {
      if (isSeparator(0, y))
      {
         ++y;
         continue;
      }
      for (S32 x = 0; x < width;)
      {
         if (isSeparator(x, y))
         {
            ++x;
            continue;
         }
         const S32 x0 = x;
         while (x < width && !isSeparator(x, y))
            ++x;
         // Height follows the piece's left column alone, whatever its other columns hold.
         S32 y1 = y;
         while (y1 < height && !isSeparator(x0, y1))
            ++y1;
         rects.push_back(RectI(x0, y, x - x0, y1 - y));
      }
      // On to the next separator row.
      while (y < height && !isSeparator(0, y))
         ++y;
   }
   // A bitmap of one colour also succeeds, with no pieces.
   return true;
}
