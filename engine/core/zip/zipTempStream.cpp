/*
 * Keeps data in a file that is written front to back, optionally parked, then rewound and read. A
 * successful open turns positioning off, and rewind lifts that only for its own move to 0. Parking
 * keeps just the name, by which rewind opens the file again.
 */
#include "core/zip/zipTempStream.h"

#include "platform/platformFile.h"

namespace Zip
{
   ZipTempStream::~ZipTempStream()
   {
      close();
   }

   bool ZipTempStream::open(const char* filename, AccessMode mode)
   {
      // Must run before mFilename is overwritten, or a generated file from an earlier open would
      // lose its name and never be deleted.
      close();
      if (!filename)
      {
         filename = Platform::makeTempFileName();
         if (!filename || !*filename)
            return false;
         mGeneratedName = true;
      }
      mFilename = filename;
      mAllowPositioning = true;
      const bool opened = FileStream::open(mFilename.c_str(), mode);
      mAllowPositioning = !opened;
      if (!opened && mGeneratedName)
      {
         Platform::deleteFile(mFilename.c_str());
         mGeneratedName = false;
      }
      return opened;
   }

   void ZipTempStream::close()
   {
      mParked = false;
      mAllowPositioning = true;
      FileStream::close();
      if (mGeneratedName)
         Platform::deleteFile(mFilename.c_str());
      // Keeps a second close, such as the destructor's, from deleting that name again.
      mGeneratedName = false;
   }

   bool ZipTempStream::rewind()
   {
      if (mParked)
      {
         // Written whole before it was parked: from now on it is only read.
         if (!FileStream::open(mFilename.c_str(), Read))
            return false;
         mParked = false;
      }
      mAllowPositioning = true;
      const bool ok = FileStream::setPosition(0);
      mAllowPositioning = false;
      return ok;
   }

   void ZipTempStream::park()
   {
      if (mParked || mFilename.empty())
         return;
      // The base close, since this class's own would delete a generated file.
      FileStream::close();
      mParked = true;
   }

   bool ZipTempStream::setPosition(U32 position)
   {
      return mAllowPositioning && FileStream::setPosition(position);
   }

   bool ZipTempStream::hasCapability(Capability capability) const
   {
      if (capability == StreamPosition && !mAllowPositioning)
         return false;
      return FileStream::hasCapability(capability);
   }
}
