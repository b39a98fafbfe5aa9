#pragma once
// ZipStatFilter passes reads and writes through and keeps, in a central directory record, the
// number of bytes passed (the uncompressed size) and their CRC-32. Detaching finishes the CRC.

#include "core/resizeStream.h"
#include "platform/types.h"

namespace Zip
{
   class CentralDir;

   class ZipStatFilter : public FilterStream
   {
   public:
      explicit ZipStatFilter(CentralDir* record = nullptr) : mRecord(record) {}
      ~ZipStatFilter() override;

      /// Starts the count and the CRC; fails without a record.
      bool attachStream(Stream* stream) override;
      /// Complements the CRC once, giving the standard CRC-32.
      void detachStream() override;
      Stream* getStream() override { return mStream; }

      bool readBytes(U32 size, void* destination) override;
      bool writeBytes(U32 size, const void* source) override;

      CentralDir* getCentralDir() const { return mRecord; }

   private:
      void count(const void* bytes, U32 size);

      Stream* mStream = nullptr;
      CentralDir* mRecord;
   };
}
