#pragma once
// The compression methods the archive knows, found by their zip method id. Each method gives the
// stream filter that reads an entry's stored bytes as plain data and the one that turns written
// data into the entry's stored bytes. Stored (0) and Deflate (8) are built in.

#include "platform/types.h"

class Stream;

namespace Zip
{
   class CentralDir;

   class Compressor
   {
   public:
      Compressor(U32 method, const char* name);
      virtual ~Compressor() = default;

      /// A stream that reads the entry's data from `source` (positioned at the data), or null.
      /// The caller gives a returned filter back through ZipArchive::closeFile.
      virtual Stream* createReadStream(const CentralDir* record, Stream* source) = 0;
      /// A stream that writes the entry's data into `destination`, or null.
      virtual Stream* createWriteStream(const CentralDir* record, Stream* destination) = 0;

      U32 getMethod() const { return mMethod; }
      const char* getName() const { return mName; }

      static Compressor* findCompressor(U32 method);

   private:
      Compressor* mNext;
      const char* mName;
      U32 mMethod;
   };

   class CompressorDeflate : public Compressor
   {
   public:
      CompressorDeflate() : Compressor(8, "Deflate") {}
      Stream* createReadStream(const CentralDir* record, Stream* source) override;
      Stream* createWriteStream(const CentralDir* record, Stream* destination) override;
   };

   class CompressorStored : public Compressor
   {
   public:
      CompressorStored() : Compressor(0, "Stored") {}
      Stream* createReadStream(const CentralDir* record, Stream* source) override;
      /// Stored data needs no filter: the destination itself is returned.
      Stream* createWriteStream(const CentralDir* record, Stream* destination) override;
   };
}
