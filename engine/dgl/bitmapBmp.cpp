// Windows device-independent bitmaps: 8-bit paletted and 24-bit, uncompressed, bottom-up rows
// padded to four bytes. Everything else is refused rather than read as noise.
//
// The info header is 40 bytes or one of its longer versions (the 108- and 124-byte ones are what
// most tools write today); the palette follows the header, whatever its size, and the rows start
// where the file header's data offset says. An offset of 0 is taken to mean "right after the
// palette", which is where the rows of files whose writers left the field empty always were.
// A refused file is named with what is wrong with it: where it ends early, which header field
// cannot be right.

#include "console/console.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"

#include <algorithm>

namespace
{
   /// The 14-byte file header and the 40 bytes every info header version starts with.
   constexpr U32 FileHeaderSize = 14;
   constexpr U32 SmallestInfoHeader = 40;
   /// The old core header (16-bit sides, 3-byte palette entries), which this reader does not take.
   constexpr U32 CoreInfoHeader = 12;

   /// The info header sizes writers use: the 40-byte one, its 52-, 56-, 108- and 124-byte
   /// successors, and the 64-byte second OS/2 version.
   bool isKnownInfoHeaderSize(U32 size)
   {
      return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
   }

   /// Reads count bytes away; false when the stream ends first.
   bool skipBytes(Stream& stream, U64 count)
   {
      U8 scratch[256];
      while (count > 0)
      {
         const U32 piece = U32(std::min<U64>(count, sizeof(scratch)));
         if (!stream.read(piece, scratch))
            return false;
         count -= piece;
      }
      return true;
   }
}

bool GBitmap::readMSBmp(Stream& stream)
{
   deleteImage();
   const U32 start = stream.getPosition();
   const U32 streamSize = stream.getStreamSize();
   // Zero for streams that cannot tell (packed entries read on the fly): the reads then find the end.
   const U64 bytesAvailable = streamSize > start ? U64(streamSize - start) : 0;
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
   if (headerSize == CoreInfoHeader)
   {
      Con::error("Error, %s: a BMP info header of 12 bytes is the old OS/2 core layout, which cannot be read; only "
                 "the 40-byte header and its longer versions can",
                 sourceName());
      return false;
   }
   if (stream.getStatus() != Stream::Ok)
   {
      Con::error("Error, %s: the file ends inside its BMP headers (they take %u bytes)", sourceName(),
                 FileHeaderSize + SmallestInfoHeader);
      return false;
   }

   const bool knownHeader = isKnownInfoHeaderSize(headerSize);
   if (headerSize < SmallestInfoHeader)
   {
      Con::error("Error, %s: the BMP info header size field says %u bytes; a BMP info header has at least 40",
                 sourceName(), headerSize);
      return false;
   }
   if (bytesAvailable && FileHeaderSize + U64(headerSize) > bytesAvailable)
   {
      if (knownHeader)
         Con::error("Error, %s: a BMP info header of %u bytes does not fit the file: it ends after %llu bytes",
                    sourceName(), headerSize, (unsigned long long)bytesAvailable);
      else
         Con::error("Error, %s: the BMP info header size field says %u bytes, more than the file holds and the size "
                    "of no BMP info header",
                    sourceName(), headerSize);
      return false;
   }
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

   const U32 entries = format == Palettized ? (colorsUsed ? colorsUsed : 256) : 0;
   if (entries > GPalette::NumColors)
   {
      Con::error("Error, %s: a BMP palette of %u colours", sourceName(), colorsUsed);
      return false;
   }
   const U64 paletteEnd = FileHeaderSize + U64(headerSize) + 4 * U64(entries);
   const U64 rowsStart = dataOffset ? dataOffset : paletteEnd;
   if (bytesAvailable && paletteEnd > bytesAvailable)
   {
      Con::error("Error, %s: the file ends inside its BMP palette of %u colours", sourceName(), entries);
      return false;
   }
   if (rowsStart < paletteEnd && !knownHeader)
   {
      // The offset puts the rows where a header of a size no writer uses would still run: the
      // size field is the one that is wrong.
      Con::error("Error, %s: the BMP info header size field says %u bytes, which is the size of no BMP info header "
                 "and runs past the pixel data offset %u",
                 sourceName(), headerSize, dataOffset);
      return false;
   }
   if (rowsStart < paletteEnd || (bytesAvailable && rowsStart > bytesAvailable))
   {
      Con::error("Error, %s: the BMP pixel data offset %u does not fit the file", sourceName(), dataOffset);
      return false;
   }
   // The rest of a longer info header (colour masks, colour space) describes nothing read here.
   if (!skipBytes(stream, headerSize - SmallestInfoHeader))
   {
      Con::error("Error, %s: the file ends inside its BMP info header of %u bytes", sourceName(), headerSize);
      return false;
   }

   GPalette* palette = nullptr;
   if (format == Palettized)
   {
      palette = new GPalette;
      U8 fileColors[GPalette::NumColors * 4];
      if (!stream.read(entries * 4, fileColors))
      {
         Con::error("Error, %s: the file ends inside its BMP palette of %u colours", sourceName(), entries);
         delete palette;
         return false;
      }
      for (U32 i = 0; i < entries; ++i)
         palette->getColors()[i].set(fileColors[4 * i + 2], fileColors[4 * i + 1], fileColors[4 * i], 255);
   }
   if (!skipBytes(stream, rowsStart - paletteEnd))
   {
      Con::error("Error, %s: the file ends before its BMP pixel data at offset %u", sourceName(), dataOffset);
      delete palette;
      return false;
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
         Con::error("Error, %s: the file ends in its BMP pixel rows: %u of the %u rows of %u bytes are there",
                    sourceName(), row, U32(height), rowBytes + padding);
         deleteImage();
         return false;
      }
   }

   if (format == RGB)
      for (U8* pixel = mBits; pixel < mBits + mByteSize; pixel += 3)
         std::swap(pixel[0], pixel[2]);
   return true;
}
