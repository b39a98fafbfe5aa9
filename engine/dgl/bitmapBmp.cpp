// Windows device-independent bitmaps: 8-bit paletted and 24-bit, uncompressed, bottom-up rows
// padded to four bytes. Everything else is refused rather than read as noise.

#include "console/console.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"

#include <algorithm>

bool GBitmap::readMSBmp(Stream& stream)
{
   deleteImage();
   U16 fileType = 0, reserved1 = 0, reserved2 = 0, planes = 0, bitsPerPixel = 0;
   U32 fileSize = 0, dataOffset = 0, headerSize = 0, compression = 0, imageSize = 0, colorsUsed = 0,
       colorsImportant = 0;
   S32 width = 0, height = 0, resolutionX = 0, resolutionY = 0;
   stream.read(&fileType);
   stream.read(&fileSize);
   stream.read(&reserved1);
   stream.read(&reserved2);
   stream.read(&dataOffset);
   stream.read(&headerSize);
   stream.read(&width);
   stream.read(&height);
   stream.read(&planes);
   stream.read(&bitsPerPixel);
   stream.read(&compression);
   stream.read(&imageSize);
   stream.read(&resolutionX);
   stream.read(&resolutionY);
   stream.read(&colorsUsed);
   stream.read(&colorsImportant);
   if (stream.getStatus() != Stream::Ok)
      return false;

   if ((bitsPerPixel != 8 && bitsPerPixel != 24) || compression != 0)
   {
      Con::error("Error, %s: only uncompressed 8-bit and 24-bit BMP files can be read", sourceName());
      return false;
   }
   if (height < 0)
   {
      Con::error("Error, %s: top-down BMP files cannot be read", sourceName());
      return false;
   }
   const BitmapFormat format = bitsPerPixel == 8 ? Palettized : RGB;
   if (!checkFileImageSize(U64(std::max(width, 0)), U64(height), bytesPerPixelOf(format), "BMP"))
      return false;

   GPalette* palette = nullptr;
   if (format == Palettized)
   {
      const U32 entries = colorsUsed ? colorsUsed : 256;
      if (entries > GPalette::NumColors)
      {
         Con::error("Error, %s: a BMP palette of %u colours", sourceName(), colorsUsed);
         return false;
      }
      palette = new GPalette;
      U8 fileColors[GPalette::NumColors * 4];
      if (!stream.read(entries * 4, fileColors))
      {
         delete palette;
         return false;
      }
      for (U32 i = 0; i < entries; ++i)
         palette->getColors()[i].set(fileColors[4 * i + 2], fileColors[4 * i + 1], fileColors[4 * i], 255);
   }

   allocateBitmap(U32(width), U32(height), false, format);
   setPalette(palette);
   const U32 rowBytes = U32(width) * mBytesPerPixel;
   const U32 padding = (4 - rowBytes % 4) % 4;
   for (U32 row = 0; row < U32(height); ++row)
   {
      U8* bits = getAddress(0, S32(U32(height) - 1 - row));
      U8 pad[4];
      if (!stream.read(rowBytes, bits) || (padding && !stream.read(padding, pad) && row + 1 < U32(height)))
      {
         deleteImage();
         return false;
      }
   }

   if (format == RGB)
      for (U8* pixel = mBits; pixel < mBits + mByteSize; pixel += 3)
         std::swap(pixel[0], pixel[2]);
   return true;
}
