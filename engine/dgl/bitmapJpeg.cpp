// JPEG reading and writing through libjpeg. Library errors jump back here and the call returns
// false; damaged data (a truncated file, corrupt entropy data) counts as an error, not a warning
// that leaves half an image behind.

#include "console/console.h"
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace
{
   constexpr U32 BufferSize = 4096;
   /// Rows a written JPEG may have (the same bound as the PNG writer).
   constexpr U32 MaxJpegWriteRows = 4095;
   /// Beyond this many progressive scans a file is taken as hostile (each scan re-decodes the
   /// whole coefficient buffer).
   constexpr int MaxScans = 500;
   /// libjpeg's own working memory (a progressive image keeps every coefficient).
   constexpr long MaxWorkingMemory = 768L * 1024 * 1024;

   struct ErrorManager
   {
      jpeg_error_mgr base;
      std::jmp_buf jump;
   };

   [[noreturn]] void errorExit(j_common_ptr info)
   {
      ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
      std::longjmp(errors->jump, 1);
   }

   void emitMessage(j_common_ptr info, int level)
   {
      // Level -1 is a warning about damaged data: refuse the image rather than decode noise.
      if (level < 0)
         errorExit(info);
   }

   void outputMessage(j_common_ptr) {}

   void limitScans(j_common_ptr info)
   {
      if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans)
         errorExit(info);
   }

   struct SourceManager
   {
      jpeg_source_mgr base;
      Stream* stream;
      JOCTET buffer[BufferSize];
   };

   void initSource(j_decompress_ptr) {}

   boolean fillInputBuffer(j_decompress_ptr info)
   {
      SourceManager* source = reinterpret_cast<SourceManager*>(info->src);
      const U32 count = BitmapStreamIO::read(*source->stream, BufferSize, source->buffer);
      // The end of the data before the image ends: a truncated file is an error.
      if (count == 0)
         errorExit(reinterpret_cast<j_common_ptr>(info));
      source->base.next_input_byte = source->buffer;
      source->base.bytes_in_buffer = count;
      return TRUE;
   }

   void skipInputData(j_decompress_ptr info, long count)
   {
      SourceManager* source = reinterpret_cast<SourceManager*>(info->src);
      while (count > 0)
      {
         if (size_t(count) <= source->base.bytes_in_buffer)
         {
            source->base.next_input_byte += count;
            source->base.bytes_in_buffer -= size_t(count);
            return;
         }
         count -= long(source->base.bytes_in_buffer);
         fillInputBuffer(info);
      }
   }

   void termSource(j_decompress_ptr) {}

   struct DestinationManager
   {
      jpeg_destination_mgr base;
      Stream* stream;
      JOCTET buffer[BufferSize];
   };

   void initDestination(j_compress_ptr info)
   {
      DestinationManager* destination = reinterpret_cast<DestinationManager*>(info->dest);
      destination->base.next_output_byte = destination->buffer;
      destination->base.free_in_buffer = BufferSize;
   }

   boolean emptyOutputBuffer(j_compress_ptr info)
   {
      DestinationManager* destination = reinterpret_cast<DestinationManager*>(info->dest);
      if (BitmapStreamIO::write(*destination->stream, BufferSize, destination->buffer) != BufferSize)
         errorExit(reinterpret_cast<j_common_ptr>(info));
      destination->base.next_output_byte = destination->buffer;
      destination->base.free_in_buffer = BufferSize;
      return TRUE;
   }

   void termDestination(j_compress_ptr info)
   {
      DestinationManager* destination = reinterpret_cast<DestinationManager*>(info->dest);
      const U32 count = U32(BufferSize - destination->base.free_in_buffer);
      if (count && BitmapStreamIO::write(*destination->stream, count, destination->buffer) != count)
         errorExit(reinterpret_cast<j_common_ptr>(info));
   }

   void installErrors(ErrorManager& errors)
   {
      jpeg_std_error(&errors.base);
      errors.base.error_exit = errorExit;
      errors.base.emit_message = emitMessage;
      errors.base.output_message = outputMessage;
   }

   /// Decodes into the bitmap; every libjpeg object lives in the caller's frame so that a jump
   /// back out of the library leaves nothing to clean up but jpeg_destroy.
   /// colourSpace is set to the file's colour space once the header is read.
   bool decode(GBitmap& bitmap, jpeg_decompress_struct& info, SourceManager& source, ErrorManager& errors,
               J_COLOR_SPACE& colourSpace)
   {
      if (setjmp(errors.jump))
         return false;
      jpeg_create_decompress(&info);
      info.mem->max_memory_to_use = MaxWorkingMemory;
      info.src = &source.base;
      jpeg_progress_mgr progress = {limitScans, 0, 0, 0, 0};
      info.progress = &progress;
      jpeg_read_header(&info, TRUE);
      colourSpace = info.jpeg_color_space;

      BitmapFormat format;
      if (info.out_color_space == JCS_GRAYSCALE)
         format = Alpha;
      else if (info.out_color_space == JCS_RGB)
         format = RGB;
      else
         return false;
      jpeg_calc_output_dimensions(&info);
      if (!GBitmap::checkFileImageSize(info.output_width, info.output_height, GBitmap::bytesPerPixelOf(format),
                                       "JPEG"))
         return false;

      jpeg_start_decompress(&info);
      if (U32(info.output_components) != GBitmap::bytesPerPixelOf(format))
         return false;
      bitmap.allocateBitmap(info.output_width, info.output_height, false, format);
      while (info.output_scanline < info.output_height)
      {
         JSAMPROW row = bitmap.getAddress(0, S32(info.output_scanline));
         jpeg_read_scanlines(&info, &row, 1);
      }
      jpeg_finish_decompress(&info);
      info.progress = nullptr;
      return true;
   }

   bool encode(const GBitmap& bitmap, jpeg_compress_struct& info, DestinationManager& destination,
               ErrorManager& errors)
   {
      if (setjmp(errors.jump))
         return false;
      jpeg_create_compress(&info);
      info.dest = &destination.base;
      info.image_width = bitmap.getWidth();
      info.image_height = bitmap.getHeight();
      info.input_components = int(bitmap.getBytesPerPixel());
      info.in_color_space = bitmap.getFormat() == RGB ? JCS_RGB : JCS_GRAYSCALE;
      jpeg_set_defaults(&info);
      jpeg_set_quality(&info, int(GBitmap::sJpegQuality > 100 ? 100 : GBitmap::sJpegQuality), FALSE);
      jpeg_start_compress(&info, TRUE);
      while (info.next_scanline < info.image_height)
      {
         JSAMPROW row = const_cast<JSAMPROW>(bitmap.getAddress(0, S32(info.next_scanline)));
         jpeg_write_scanlines(&info, &row, 1);
      }
      jpeg_finish_compress(&info);
      return true;
   }
}

bool GBitmap::readJPEG(Stream& stream)
{
   deleteImage();
   jpeg_decompress_struct info{};
   ErrorManager errors{};
   installErrors(errors);
   info.err = &errors.base;
   SourceManager source{};
   source.stream = &stream;
   source.base.init_source = initSource;
   source.base.fill_input_buffer = fillInputBuffer;
   source.base.skip_input_data = skipInputData;
   source.base.resync_to_restart = jpeg_resync_to_restart;
   source.base.term_source = termSource;

   J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
   const bool ok = decode(*this, info, source, errors, colourSpace);
   jpeg_destroy_decompress(&info);
   if (!ok)
   {
      // Print-shop files are whole and valid; saying "not readable" would send people hunting
      // for damage that is not there.
      if (colourSpace == JCS_CMYK || colourSpace == JCS_YCCK)
         Con::error("Error, %s: CMYK JPEG images are not supported", sourceName());
      else
         Con::error("Error, %s: not a readable JPEG image", sourceName());
      deleteImage();
   }
   return ok;
}

bool GBitmap::writeJPEG(Stream& stream) const
{
   if ((mFormat != RGB && mFormat != Alpha) || !mBits || getHeight() > MaxJpegWriteRows)
      return false;
   jpeg_compress_struct info{};
   ErrorManager errors{};
   installErrors(errors);
   info.err = &errors.base;
   DestinationManager destination{};
   destination.stream = &stream;
   destination.base.init_destination = initDestination;
   destination.base.empty_output_buffer = emptyOutputBuffer;
   destination.base.term_destination = termDestination;

   const bool ok = encode(*this, info, destination, errors);
   jpeg_destroy_compress(&info);
   return ok;
}
