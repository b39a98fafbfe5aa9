// Feeds arbitrary bytes to every image reader (PNG, JPEG, GIF, BMP, ".bm8", ".dbm"). Each must
// refuse or read the input without crashing, hanging or touching memory outside its buffers; a
// bitmap that was read must be as large as its sides say.
//
// Seeds written by other programs (the images of tests/tools/makeImageFixtures.py): bmp24V5.bmp
// and bmp8V5.bmp are ImageMagick's `convert source.png picture.bmp` (the 8-bit one with `-type
// Palette -compress None`): the 124-byte header, rows at the stored offset;
// gifInterlacedByConvert.gif is `convert source.png -interlace GIF picture.gif`, and cmyk.jpg is
// Pillow's save of a CMYK image.

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   FrameAllocator::init();
   return 0;
}

namespace
{
   void check(const GBitmap& bitmap)
   {
      const U64 level0 = U64(bitmap.getWidth()) * bitmap.getHeight() * bitmap.getBytesPerPixel();
      if (bitmap.getBits() && (bitmap.getByteSize() < level0 || bitmap.getNumMipLevels() == 0))
         std::abort();
      // Touch the last byte of level 0 so that a short buffer shows under the sanitizer.
      if (bitmap.getBits() && level0)
      {
         volatile U8 last = bitmap.getBits()[level0 - 1];
         (void)last;
      }
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 18))
      return 0;
   using Reader = bool (GBitmap::*)(Stream&);
   static const Reader readers[] = {&GBitmap::readPNG,   &GBitmap::readJPEG,  &GBitmap::readGIF,
                                    &GBitmap::readMSBmp, &GBitmap::readBmp8,  &GBitmap::read};
   std::vector<uint8_t> bytes(data, data + size);
   for (Reader reader : readers)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      GBitmap bitmap;
      if ((bitmap.*reader)(stream))
         check(bitmap);
      if (FrameAllocator::getWaterMark() != 0)
         std::abort();
   }
   return 0;
}
