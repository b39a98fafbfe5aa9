#pragma once
// What the zip archive self-tests share. They work in the folder "unitTests/zip" of the game:
// "zipUnitTestBaseline.zip" comes with the game and is only read; "zipUnitTestWorking.zip",
// "zipUnitTest.zip" and "WriteTons.zip" are made by the tests.

#include "core/zip/zipArchive.h"
#include "util/unitTest.h"

namespace Zip
{
   class ZipTestBase : public UnitTesting::UnitTest
   {
   public:
      ZipTestBase();

   protected:
      /// Deletes the archives a test makes from the baseline ("zipUnitTest.zip" and the working
      /// copy), when they exist.
      void cleanup();
      /// The entry's bytes read in pieces against the CRC-32 its directory record gives; false
      /// (reported when the entry opened) on any failure.
      bool testReadFile(ZipArchive& zip, const char* path);
      /// Writes text as a line into the entry name. With unique set and a buffer, the name
      /// becomes "<name>.<counter in hex>" while the archive has an entry of that name, and the
      /// name used is left in the buffer.
      bool writeFile(ZipArchive& zip, const char* name, char* buffer = nullptr, U32 bufferSize = 0,
                     bool unique = false, const char* text = nullptr);

      /// Full paths, interned (letter case kept).
      const char* mFolder;
      const char* mBaselinePath;
      const char* mWorkingPath;
      const char* mTestPath;
      const char* mTonsPath;
   };

   /// The text every entry made for reading tests holds (then a line end).
   extern const char* const gReadTestText;
}
