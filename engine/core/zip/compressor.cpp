/*
 * Keeps the compression methods in a linked list and builds the stream filters for them. Each
 * `Compressor` links itself in when constructed, and `findCompressor` picks one by the method id
 * of an entry. The object found then wraps the archive's stream for reading or writing, so a new
 * method needs only a class and a static instance.
 */
#include "core/zip/compressor.h"

#include "core/resizeStream.h"
#include "core/zip/centralDir.h"
#include "core/zip/zipSubStream.h"

namespace Zip
{
   namespace
   {
      // Constant-initialised, so it is null before any static compressor's constructor runs, in
      // whatever order source files are initialised.
      Compressor* gFirstCompressor = nullptr;
   }

   Compressor::Compressor(U32 method, const char* name) : mNext(gFirstCompressor), mName(name), mMethod(method)
   {
      gFirstCompressor = this;
   }

   Compressor* Compressor::findCompressor(U32 method)
   {
      // The latest registered comes first, so it wins if two share a method id.
      for (Compressor* compressor = gFirstCompressor; compressor; compressor = compressor->mNext)
         if (compressor->mMethod == method)
            return compressor;
      return nullptr;
   }

   // ---- Deflate ---------------------------------------------------------------------------------

   Stream* CompressorDeflate::createReadStream(const CentralDir* record, Stream* source)
   {
      ZipSubRStream* stream = new ZipSubRStream;
      stream->setUncompressedSize(record->mUncompressedSize);
      if (!stream->attachStream(source))
      {
         delete stream;
         return nullptr;
      }
      return stream;
   }

   Stream* CompressorDeflate::createWriteStream(const CentralDir* record, Stream* destination)
   {
      ZipSubWStream* stream = new ZipSubWStream;
      if (!stream->attachStream(destination))
      {
         delete stream;
         return nullptr;
      }
      return stream;
   }

   // ---- Stored ----------------------------------------------------------------------------------

   Stream* CompressorStored::createReadStream(const CentralDir* record, Stream* source)
   {
      // Encrypted entries carry a 12-byte header that the decrypting stream below has consumed.
      U32 size = record->mCompressedSize;
      // The stored size includes that header: an entry of 112 bytes has 100 bytes of data. A size
      // below 12 would wrap in the subtraction.
      if (record->mFlags & FileHeader::Encrypted)
      {
         if (size < 12)
            return nullptr;
         size -= 12;
      }
      ResizeFilterStream* stream = new ResizeFilterStream;
      // The window begins where the source stands now, so the caller must have moved it to the
      // data beforehand.
      const U32 start = source->getPosition();
      if (!stream->attachStream(source) || (size && !stream->setStreamOffset(start, size)))
      {
         delete stream;
         return nullptr;
      }
      if (size == 0)
      {
         // An empty window: setStreamOffset refuses a start at the very end of the source.
         stream->setStreamOffset(0, 0);
      }
      return stream;
   }

   // The result and `destination` are one object, so a caller must not delete them separately.
   Stream* CompressorStored::createWriteStream(const CentralDir*, Stream* destination)
   {
      return destination;
   }

   // Constructing these two objects is what registers the built-in methods.
   static CompressorDeflate gDeflateCompressor;
   static CompressorStored gStoredCompressor;
}
