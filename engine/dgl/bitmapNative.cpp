// The engine's own bitmap files: ".bm8" (paletted with its mip chain) and ".dbm" (a dump of any
// format). The stored chain must be the one the sides give, and the file must hold every byte.

#include "console/console.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"

#include <cstring>
#include <memory>

bool GBitmap::readBmp8(Stream& stream)
{
   deleteImage();
   U32 byteSize = 0, width = 0, height = 0, bytesPerPixel = 0, levelCount = 0;
   stream.read(&byteSize);
   stream.read(&width);
   stream.read(&height);
   stream.read(&bytesPerPixel);
   stream.read(&levelCount);
   if (stream.getStatus() != Stream::Ok)
      return false;
   if (levelCount == 0 || levelCount > MaxMipLevels || bytesPerPixel != 1)
   {
      Con::error("Error, %s: a paletted bitmap with %u mip levels of %u bytes a pixel", sourceName(), levelCount,
                 bytesPerPixel);
      return false;
   }
   U32 offsets[MaxMipLevels];
   for (U32 i = 0; i < levelCount; ++i)
      stream.read(&offsets[i]);
   std::unique_ptr<GPalette> palette(new GPalette);
   if (!palette->read(stream))
      return false;
   if (!adoptStoredChain(width, height, levelCount, offsets, byteSize, Palettized))
      return false;
   if (!stream.read(mByteSize, mBits))
   {
      deleteImage();
      return false;
   }
   setPalette(palette.release());
   return true;
}

bool GBitmap::read(Stream& stream)
{
   deleteImage();
   U32 version = 0, formatCode = 0, byteSize = 0;
   stream.read(&version);
   stream.read(&formatCode);
   stream.read(&byteSize);
   if (stream.getStatus() != Stream::Ok)
      return false;
   // The pixels come before the sides: their size must at least fit what is left of the file
   // and what any reader accepts (level 0 plus a third for the chain).
   const U64 remaining = U64(stream.getStreamSize()) - stream.getPosition();
   if (formatCode > Luminance || byteSize == 0 || byteSize > remaining ||
       U64(byteSize) > U64(MaxFileLevelBytes) * 4 / 3 + 64)
   {
      Con::error("Error, %s: not a readable bitmap dump", sourceName());
      return false;
   }
   std::unique_ptr<U8[]> pixels(new U8[byteSize]);
   if (!stream.read(byteSize, pixels.get()))
      return false;
   U32 width = 0, height = 0, levelCount = 0, offsets[MaxMipLevels];
   stream.read(&width);
   stream.read(&height);
   stream.read(&levelCount);
   for (U32& offset : offsets)
      stream.read(&offset);
   if (stream.getStatus() != Stream::Ok)
      return false;
   const BitmapFormat format = BitmapFormat(formatCode);
   std::unique_ptr<GPalette> palette;
   if (format == Palettized)
   {
      palette.reset(new GPalette);
      if (!palette->read(stream))
         return false;
   }
   if (levelCount > MaxMipLevels)
   {
      Con::error("Error, %s: a bitmap with %u mip levels", sourceName(), levelCount);
      return false;
   }
   if (!adoptStoredChain(width, height, levelCount, offsets, byteSize, format))
      return false;
   std::memcpy(mBits, pixels.get(), mByteSize);
   setPalette(palette.release());
   return true;
}
