/*
 * Converts decoded YUV planes to RGB pixels by table lookup, without a multiplication per pixel.
 * convert fetches the tables through getTables, which fills them on first use, so callers need not
 * call buildTables beforehand. Each channel adds a luma entry to its chroma entries and uses the
 * sum as an index into clip, which bounds it to a byte.
 */
#include "video/theoraPlayerYuv.h"

#include "dgl/gBitmap.h"

#include <algorithm>
#include <mutex>

namespace TheoraYuv
{
   namespace
   {
      Tables gTables;
      U8 gClipStorage[1024];
      std::once_flag gBuilt;

      void fill()
      {
         // Shifts of negative values round toward minus infinity, as the formulas intend.
         for (S32 i = 0; i < 256; i++)
         {
            // Luma 16 gives 0 and 235 gives 254; the four chroma tables all give 0 at 128, so grey
            // stays grey.
            gTables.y[i] = (298 * i - 4768) >> 8;
            gTables.rv[i] = (409 * i - 52224) >> 8;
            gTables.gv[i] = (208 * i - 26496) >> 8;
            gTables.gu[i] = (100 * i - 12672) >> 8;
            gTables.bu[i] = (516 * i - 65920) >> 8;
         }
         // The sums run from -277 (y[0] + bu[0]) to 534 (y[255] + bu[255]), inside the table's
         // -384 to 639.
         for (S32 i = -384; i < 640; i++)
            gClipStorage[i + 384] = U8(i <= 0 ? 0 : (i >= 255 ? 255 : i));
         gTables.clip = gClipStorage + 384;
      }
   }

   void buildTables()
   {
      // Players on several decode threads share the tables: they are filled once and only read.
      std::call_once(gBuilt, fill);
   }

   const Tables& getTables()
   {
      buildTables();
      return gTables;
   }

   void convert(const Planes& planes, U32 offsetX, U32 offsetY, GBitmap& bitmap)
   {
      if (!planes.y || !planes.u || !planes.v || planes.yWidth <= 0 || planes.yHeight <= 0 || planes.uvWidth <= 0 ||
          planes.uvHeight <= 0 || bitmap.getFormat() != RGB || !bitmap.getBits())
         return;
      // Must precede the unsigned subtractions below, which would wrap for an offset past the
      // plane.
      if (offsetX >= U32(planes.yWidth) || offsetY >= U32(planes.yHeight))
         return;
      const Tables& t = getTables();
      const U32 width = std::min<U32>(U32(planes.yWidth) - offsetX, bitmap.getWidth());
      const U32 height = std::min<U32>(U32(planes.yHeight) - offsetY, bitmap.getHeight());
      // Chroma planes are the luma's size or half of it in each direction; anything else is held
      // to the plane's last row or column.
      const U32 xShift = planes.uvWidth < planes.yWidth ? 1 : 0;
      const U32 yShift = planes.uvHeight < planes.yHeight ? 1 : 0;
      const U32 lastChromaColumn = U32(planes.uvWidth) - 1;
      const U32 lastChromaRow = U32(planes.uvHeight) - 1;
      const U8* clip = t.clip;

      for (U32 row = 0; row < height; row++)
      {
         const U32 lumaRow = row + offsetY;
         const U32 chromaRow = std::min(lumaRow >> yShift, lastChromaRow);
         // Widened to ptrdiff_t because an unsigned row times a negative stride would wrap.
         const U8* y = planes.y + ptrdiff_t(lumaRow) * planes.yStride + offsetX;
         const U8* u = planes.u + ptrdiff_t(chromaRow) * planes.uvStride;
         const U8* v = planes.v + ptrdiff_t(chromaRow) * planes.uvStride;
         U8* out = bitmap.getAddress(0, S32(row));
         for (U32 column = 0; column < width; column++)
         {
            // The offset is added before halving: with offsetX 1, columns 0 and 1 are luma 1 and 2
            // and take chroma 0 and 1.
            const U32 chromaColumn = std::min((column + offsetX) >> xShift, lastChromaColumn);
            const S32 luma = t.y[y[column]];
            const U8 cb = u[chromaColumn];
            const U8 cr = v[chromaColumn];
            out[0] = clip[luma + t.rv[cr]];
            out[1] = clip[luma - (t.gu[cb] + t.gv[cr])];
            out[2] = clip[luma + t.bu[cb]];
            out += 3;
         }
      }
   }
}
