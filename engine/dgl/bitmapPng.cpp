// PNG reading and writing through libpng. libpng's working memory comes from the frame allocator
// and goes back in one step when the call ends; a request the allocator has no room for fails the
// call instead of stopping the engine.

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace
{
   /// The row-pointer table of a read holds this many rows.
   constexpr U32 MaxPngReadRows = 2048;
   /// Writes refuse bitmaps of this many rows or more.
   constexpr U32 MaxPngWriteRows = 4096;

   void pngError(png_structp png, png_const_charp message)
   {
      Con::error("Error reading PNG file:\n %s", message);
      png_longjmp(png, 1);
   }

   /// The trials of a hard compression fail quietly when they outgrow their scratch buffer.
   void pngQuietError(png_structp png, png_const_charp)
   {
      png_longjmp(png, 1);
   }

   void pngWarning(png_structp, png_const_charp) {}

   png_voidp pngAlloc(png_structp, png_alloc_size_t size)
   {
      const U64 needed = U64(size) + FrameAllocator::Alignment;
      if (!FrameAllocator::getBuffer() || needed > FrameAllocator::getSize() - FrameAllocator::getWaterMark())
         return nullptr;
      return FrameAllocator::alloc(U32(size));
   }

   // Everything goes back when the call restores the water mark.
   void pngFree(png_structp, png_voidp) {}

   void pngRead(png_structp png, png_bytep data, size_t length)
   {
      Stream* stream = static_cast<Stream*>(png_get_io_ptr(png));
      if (length > 0xFFFFFFFFu || BitmapStreamIO::read(*stream, U32(length), data) != length)
         png_error(png, "Read Error");
   }

   void pngWrite(png_structp png, png_bytep data, size_t length)
   {
      Stream* stream = static_cast<Stream*>(png_get_io_ptr(png));
      if (length > 0xFFFFFFFFu || BitmapStreamIO::write(*stream, U32(length), data) != length)
         png_error(png, "Write Error");
   }

   void pngFlush(png_structp) {}

   /// Holds the libpng structures of a read; the frame allocator's mark is restored afterwards.
   struct PngReadState
   {
      png_structp png = nullptr;
      png_infop info = nullptr;
      png_infop endInfo = nullptr;
      ~PngReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr); }
   };

   struct PngWriteSettings
   {
      S32 level = 6;
      S32 strategy = 0;
      S32 filters = PNG_ALL_FILTERS;
   };

   bool encodePng(const GBitmap& bitmap, Stream& stream, const PngWriteSettings& settings, bool quiet = false)
   {
      FrameAllocatorMarker marker;
      png_bytep* rows = static_cast<png_bytep*>(marker.alloc(U32(sizeof(png_bytep) * bitmap.getHeight())));
      for (U32 y = 0; y < bitmap.getHeight(); ++y)
         rows[y] = const_cast<png_bytep>(bitmap.getAddress(0, S32(y)));

      png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, quiet ? pngQuietError : pngError, pngWarning, nullptr,
                                                  pngAlloc, pngFree);
      if (!png)
         return false;
      png_infop info = png_create_info_struct(png);
      if (!info)
      {
         png_destroy_write_struct(&png, nullptr);
         return false;
      }
      if (setjmp(png_jmpbuf(png)))
      {
         png_destroy_write_struct(&png, &info);
         return false;
      }
      png_set_write_fn(png, &stream, pngWrite, pngFlush);
      png_set_compression_strategy(png, settings.strategy);
      png_set_compression_window_bits(png, 15);
      png_set_compression_level(png, settings.level);
      png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);

      const int colorType = bitmap.getFormat() == RGB    ? PNG_COLOR_TYPE_RGB
                            : bitmap.getFormat() == RGBA ? PNG_COLOR_TYPE_RGB_ALPHA
                                                         : PNG_COLOR_TYPE_GRAY;
      png_set_IHDR(png, info, bitmap.getWidth(), bitmap.getHeight(), 8, colorType, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      png_write_image(png, rows);
      png_write_end(png, nullptr);
      png_destroy_write_struct(&png, &info);
      return true;
   }
}

bool GBitmap::readPNG(Stream& stream)
{
   png_byte signature[8];
   if (BitmapStreamIO::read(stream, sizeof(signature), signature) != sizeof(signature) ||
       png_sig_cmp(signature, 0, sizeof(signature)) != 0)
      return false;

   FrameAllocatorMarker marker;
   PngReadState state;
   state.png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning, nullptr, pngAlloc, pngFree);
   if (!state.png)
      return false;
   state.info = png_create_info_struct(state.png);
   state.endInfo = state.info ? png_create_info_struct(state.png) : nullptr;
   if (!state.endInfo)
      return false;

   // Only plain data lives across the jump: everything that owns memory is in state.
   if (setjmp(png_jmpbuf(state.png)))
   {
      deleteImage();
      return false;
   }
   png_structp png = state.png;
   png_infop info = state.info;
   png_set_read_fn(png, &stream, pngRead);
   png_set_sig_bytes(png, sizeof(signature));
   // Sizes are checked below, where the refusal can name the file.
   png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
   png_read_info(png, info);

   deleteImage();
   png_uint_32 width = 0, height = 0;
   int bitDepth = 0, colorType = 0;
   png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
   if (bitDepth == 16)
      png_set_strip_16(png);
   bool transparency = false;
   if (png_get_valid(png, info, PNG_INFO_tRNS))
   {
      png_set_tRNS_to_alpha(png);
      transparency = true;
   }

   BitmapFormat format = RGB;
   switch (colorType)
   {
   case PNG_COLOR_TYPE_GRAY:
      png_set_expand(png);
      // A grey image with a transparent shade gains an alpha channel; it is then read as RGBA.
      if (transparency)
      {
         png_set_gray_to_rgb(png);
         format = RGBA;
      }
      else
         format = Alpha;
      break;
   case PNG_COLOR_TYPE_RGB:
   case PNG_COLOR_TYPE_PALETTE:
      png_set_expand(png);
      format = transparency ? RGBA : RGB;
      break;
   case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_expand(png);
      png_set_gray_to_rgb(png);
      format = RGBA;
      break;
   case PNG_COLOR_TYPE_RGB_ALPHA:
      format = RGBA;
      break;
   default:
      format = RGB;
      break;
   }
   // Before libpng sizes its row buffers from the header.
   if (height > MaxPngReadRows)
      png_error(png, "Error, cannot load pngs taller than 2048 pixels!");
   if (!checkFileImageSize(width, height, bytesPerPixelOf(format), "PNG"))
      png_longjmp(png, 1);
   png_set_interlace_handling(png);
   png_read_update_info(png, info);

   // The rows must be exactly as wide as the bitmap's: any other layout would overrun it.
   if (png_get_rowbytes(png, info) != size_t(width) * bytesPerPixelOf(format))
      png_error(png, "unexpected row layout");

   allocateBitmap(width, height, false, format);
   png_bytep* rows = static_cast<png_bytep*>(marker.alloc(U32(sizeof(png_bytep) * height)));
   for (U32 y = 0; y < height; ++y)
      rows[y] = getAddress(0, S32(y));
   png_read_image(png, rows);
   png_read_end(png, state.endInfo);
   return true;
}

bool GBitmap::writePNG(Stream& stream, bool compressHard) const
{
   if ((mFormat != RGB && mFormat != RGBA && mFormat != Alpha) || !mBits || getHeight() >= MaxPngWriteRows)
      return false;
   if (!compressHard)
      return encodePng(*this, stream, PngWriteSettings());

   // Try every zlib level, both strategies and each filter set on a scratch buffer; the first
   // smallest result wins (the default settings are among the trials, so it is never larger).
   constexpr U32 ScratchSize = 4 * 1024 * 1024;
   std::unique_ptr<U8[]> scratch(new U8[ScratchSize]);
   static const S32 filterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                    PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
   PngWriteSettings best;
   U32 bestSize = 0xFFFFFFFFu;
   for (S32 level = 0; level <= 9; ++level)
      for (S32 strategy = 0; strategy <= 1; ++strategy)
         for (S32 filters : filterSets)
         {
            MemStream trial(ScratchSize, scratch.get(), false, true);
            PngWriteSettings settings{level, strategy, filters};
            if (encodePng(*this, trial, settings, true) && trial.getPosition() < bestSize)
            {
               bestSize = trial.getPosition();
               best = settings;
            }
         }
   return encodePng(*this, stream, best);
}
