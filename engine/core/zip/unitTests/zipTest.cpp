/*
 * Gives the zip tests their common ground: the paths of the archives they use, the removal of
 * archives left by a run, and helpers that write an entry and read one back. `testReadFile` checks
 * the data it reads against the CRC in the entry's directory record, so it tests the stream
 * filters and the directory together.
 */
#include "core/zip/unitTests/zipTest.h"

#include "core/crc.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Zip
{
   const char* const gReadTestText =
      "This is a test file for reading from a zip created with the zip code.\r\n"
      "It is pointless by itself, but needs to be long enough that it gets compressed.\r\n";

   namespace
   {
      const char* internPath(const std::string& folder, const char* name)
      {
         // The joined string is a temporary, so the path is interned to outlive this call.
         return StringTable->insert((folder + "/" + name).c_str(), true);
      }
   }

   ZipTestBase::ZipTestBase()
   {
      const std::string folder = std::string(Platform::getMainScriptDir()) + "/unitTests/zip";
      mFolder = StringTable->insert(folder.c_str(), true);
      mBaselinePath = internPath(folder, "zipUnitTestBaseline.zip");
      mWorkingPath = internPath(folder, "zipUnitTestWorking.zip");
      mTestPath = internPath(folder, "zipUnitTest.zip");
      mTonsPath = internPath(folder, "WriteTons.zip");
   }

   void ZipTestBase::cleanup()
   {
      // The baseline and `WriteTons.zip` archives are left in place.
      for (const char* path : {mTestPath, mWorkingPath})
         if (Platform::isFile(path))
            Platform::deleteFile(path);
   }

   bool ZipTestBase::testReadFile(ZipArchive& zip, const char* path)
   {
      // An entry that does not open gives false without calling `fail`, leaving the caller to
      // judge whether that is an error.
      Stream* stream = zip.openFile(path, ZipArchive::Read);
      if (!stream)
         return false;

      CentralDir* record = zip.findEntry(path);
      if (!record)
      {
         zip.closeFile(stream);
         fail("testReadFile - File opened successfully, but couldn't find central directory. This is bad.");
         return false;
      }

      bool ok = true;
      // CRC-32 starts from all ones and is inverted at the end, so an entry without data gives 0.
      U32 crc = 0xFFFFFFFF;
      U8 buffer[1024];
      // Also bounded by the size: a read of nothing left would never reach the end status.
      while (stream->getStatus() != Stream::EOS)
      {
         const U32 position = stream->getPosition();
         const U32 size = stream->getStreamSize();
         if (position >= size)
            break;
         // The last block is cut to what remains: 2500 bytes are read as 1024, 1024 and 452.
         const U32 length = std::min<U32>(sizeof(buffer), size - position);
         if (!stream->read(length, buffer))
         {
            fail("testReadFile - Couldn't read from stream");
            ok = false;
            break;
         }
         crc = crc32Update(buffer, length, crc);
      }
      // Skipped after a failed read, where the CRC would cover only part of the data.
      if (ok && ~crc != record->mCRC32)
      {
         fail("testReadFile - File failed CRC check");
         ok = false;
      }
      zip.closeFile(stream);
      return ok;
   }

   bool ZipTestBase::writeFile(ZipArchive& zip, const char* name, char* buffer, U32 bufferSize, bool unique,
                               const char* text)
   {
      const char* entryName = name;
      // A unique name needs a buffer to build it in; without one, `name` is used as it stands.
      if (unique && buffer && bufferSize)
      {
         Str::format(buffer, bufferSize, "%s", name);
         U16 counter = 1;
         while (zip.findEntry(buffer))
         {
            // The suffix is hexadecimal: when `name` is taken, `name.0001` is tried first and
            // `name.000a` tenth. The 16-bit counter returns to 0 after ffff, which ends the
            // search.
            Str::format(buffer, bufferSize, "%s.%04x", name, counter++);
            if (counter == 0)
            {
               fail("writeFile - got stuck in an infinite loop looking for a unique filename");
               return false;
            }
         }
         // The caller finds the name really used in its buffer and can read the entry back by it.
         entryName = buffer;
      }

      Stream* stream = zip.openFile(entryName, ZipArchive::Write);
      if (!stream)
         return false;
      stream->writeLine(text ? text : "This is a test of writing to a file.");
      zip.closeFile(stream);
      return true;
   }
}
