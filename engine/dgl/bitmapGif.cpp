// GIF reading through giflib: the first image of the file, placed on its logical screen. Pixels
// of the background colour index are transparent when that index is not 0. Screen pixels the
// image does not cover show the background colour: transparent black when the background index
// is not 0, else the screen's colour 0 (opaque). The image rectangle
// is clipped to the screen, and an index the colour table does not have reads as transparent
// black (opaque black in an RGB bitmap). An interlaced image's rows arrive in four passes (every
// eighth row from row 0, every eighth from row 4, every fourth from row 2, every second from row 1)
// and are put back in their places.

#include "console/console.h"
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
   int gifRead(GifFileType* file, GifByteType* buffer, int length)
   {
      if (length <= 0)
         return 0;
      Stream* stream = static_cast<Stream*>(file->UserData);
      return int(BitmapStreamIO::read(*stream, U32(length), buffer));
   }

   struct GifCloser
   {
      GifFileType* file;
      ~GifCloser()
      {
         int error = 0;
         if (file)
            DGifCloseFile(file, &error);
      }
   };
}

bool GBitmap::readGIF(Stream& stream)
{
   deleteImage();
   int error = 0;
   GifCloser gif{DGifOpen(&stream, gifRead, &error)};
   if (!gif.file)
      return false;
   GifFileType* file = gif.file;

   for (;;)
   {
      GifRecordType record;
      if (DGifGetRecordType(file, &record) == GIF_ERROR)
         return false;
      if (record == TERMINATE_RECORD_TYPE)
         return false;
      if (record == EXTENSION_RECORD_TYPE)
      {
         int code = 0;
         GifByteType* block = nullptr;
         if (DGifGetExtension(file, &code, &block) == GIF_ERROR)
            return false;
         while (block)
            if (DGifGetExtensionNext(file, &block) == GIF_ERROR)
               return false;
         continue;
      }
      if (record == IMAGE_DESC_RECORD_TYPE)
         break;
   }

   if (DGifGetImageDesc(file) == GIF_ERROR)
      return false;
   const U32 screenWidth = U32(std::max(0, file->SWidth));
   const U32 screenHeight = U32(std::max(0, file->SHeight));
   const BitmapFormat format = file->SBackGroundColor != 0 ? RGBA : RGB;
   if (!checkFileImageSize(screenWidth, screenHeight, bytesPerPixelOf(format), "GIF screen"))
      return false;

   const ColorMapObject* colors = file->Image.ColorMap ? file->Image.ColorMap : file->SColorMap;
   if (!colors || !colors->Colors || colors->ColorCount <= 0)
      return false;

   allocateBitmap(screenWidth, screenHeight, false, format);
   // An image smaller than its screen leaves the rest to the background, which is what a viewer
   // shows there before the image is drawn over it.
   if (format == RGBA)
      std::memset(mBits, 0, mByteSize);
   else
   {
      const ColorMapObject* screenColors = file->SColorMap ? file->SColorMap : colors;
      GifColorType backdrop = {0, 0, 0};
      if (screenColors->Colors && screenColors->ColorCount > 0)
         backdrop = screenColors->Colors[0];
      for (U8* pixel = mBits; pixel + 3 <= mBits + mByteSize; pixel += 3)
         pixel[0] = backdrop.Red, pixel[1] = backdrop.Green, pixel[2] = backdrop.Blue;
   }
   const S64 left = std::max(0, file->Image.Left);
   const S64 top = std::max(0, file->Image.Top);
   const U32 imageWidth = file->Image.Width > 0 ? U32(file->Image.Width) : screenWidth;
   const U32 imageHeight = file->Image.Height > 0 ? U32(file->Image.Height) : screenHeight;
   const U32 background = U32(file->SBackGroundColor);
   const U32 colorCount = U32(colors->ColorCount);

   // The image row each decoded line belongs to, in the order the file stores them.
   std::vector<U32> rowOrder;
   rowOrder.reserve(imageHeight);
   if (file->Image.Interlace)
   {
      constexpr U32 passStart[] = {0, 4, 2, 1}, passStep[] = {8, 8, 4, 2};
      for (U32 pass = 0; pass < 4; ++pass)
         for (U32 y = passStart[pass]; y < imageHeight; y += passStep[pass])
            rowOrder.push_back(y);
   }
   else
      for (U32 y = 0; y < imageHeight; ++y)
         rowOrder.push_back(y);

   std::vector<GifPixelType> line(imageWidth);
   for (const U32 y : rowOrder)
   {
      // Every row is decoded, even those below the screen, so damage anywhere is noticed.
      if (DGifGetLine(file, line.data(), int(imageWidth)) == GIF_ERROR)
      {
         deleteImage();
         return false;
      }
      const S64 row = top + y;
      if (row >= S64(screenHeight))
         continue;
      const U32 visible = U32(std::clamp<S64>(S64(screenWidth) - left, 0, imageWidth));
      U8* out = visible ? getAddress(S32(left), S32(row)) : nullptr;
      for (U32 x = 0; x < visible; ++x)
      {
         const U32 index = line[x];
         if (format == RGBA)
         {
            if (index == background || index >= colorCount)
               std::memset(out, 0, 4);
            else
            {
               const GifColorType& color = colors->Colors[index];
               out[0] = color.Red, out[1] = color.Green, out[2] = color.Blue, out[3] = 255;
            }
            out += 4;
         }
         else
         {
            if (index >= colorCount)
               std::memset(out, 0, 3);
            else
            {
               const GifColorType& color = colors->Colors[index];
               out[0] = color.Red, out[1] = color.Green, out[2] = color.Blue;
            }
            out += 3;
         }
      }
   }
   return true;
}
