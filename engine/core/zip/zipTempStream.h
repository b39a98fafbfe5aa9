#pragma once
// The temporary file that holds a zip entry's data from the moment it is written until the
// archive is rebuilt. Data goes in strictly in order, so positioning is refused except for the
// rewind that reads it back. A generated file is deleted when the stream closes or dies.

#include "core/fileStream.h"
#include "platform/types.h"

#include <string>

namespace Zip
{
   class CentralDir;

   class ZipTempStream : public FileStream
   {
   public:
      explicit ZipTempStream(CentralDir* record = nullptr) : mRecord(record) {}
      ~ZipTempStream() override;

      /// A null name opens a new temporary file with a generated name.
      bool open(const char* filename, AccessMode mode);
      /// Closes the file and deletes it when its name was generated.
      void close();
      bool openTemp() { return open(nullptr, ReadWrite); }

      /// Back to position 0 (opening a parked file again for reading); false when that failed.
      bool rewind();
      /// Closes the file but keeps it until the stream closes. An entry that waits for the
      /// archive's rebuild then holds no file descriptor, so one session can write thousands of
      /// entries under the usual limit of open files.
      void park();

      bool setPosition(U32 position) override;
      bool hasCapability(Capability capability) const override;

      /// Read streams of the entry that stand on this file right now: the file must outlive them
      /// even when the entry is replaced meanwhile.
      void addReader() { ++mReaders; }
      void dropReader()
      {
         if (mReaders)
            --mReaders;
      }
      bool hasReaders() const { return mReaders != 0; }

      CentralDir* getCentralDir() const { return mRecord; }
      const char* getFilename() const { return mFilename.c_str(); }

   private:
      CentralDir* mRecord;
      bool mGeneratedName = false;
      std::string mFilename;
      bool mAllowPositioning = false;
      bool mParked = false;
      U32 mReaders = 0;
   };
}
