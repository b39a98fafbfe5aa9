// "Zip/Read": reads the baseline's entries and an archive the engine wrote, checking each entry's
// CRC-32, then writes and reads back entries of an archive open for reading and writing at once.

#include "core/zip/unitTests/zipTest.h"

#include "core/stream.h"

#include <string>

namespace Zip
{
   namespace
   {
      // Runs one set of entry names through two archives, the baseline and one written here, so
      // the baseline has to hold each name in this list. The written archive can be read only
      // after its close has put it in place. A third archive then stays open while entries are
      // written and read back, which takes the data from temporary streams instead of the archive
      // file.
      const char* const gReadTestEntries[] = {"test.txt", "console.log", "folder/OpenAL32.dll"};

      class ZipTestRead : public ZipTestBase
      {
      public:
         void run() override
         {
            // With the old test archive gone, readWriteTest starts from an empty one held in
            // memory.
            cleanup();
            readTest(mBaselinePath);
            test(makeTestZip(), "Failed to make test zip");
            readTest(mWorkingPath);
            readWriteTest(mTestPath);
         }

      private:
         void readTest(const char* path)
         {
            ZipArchive zip;
            if (!zip.openArchive(path, ZipArchive::Read))
            {
               fail("Unable to open zip file");
               return;
            }
            for (const char* entry : gReadTestEntries)
               test(testReadFile(zip, entry), (std::string("Failed to read ") + entry + " from zip").c_str());
            // A missing name makes openFile return null, so testReadFile must answer false, and it
            // does so without a report.
            if (testReadFile(zip, "hopefullyDoesntExist.bla.bla.foo"))
               fail("Opening a file the didn't exist succeeded");
            zip.closeArchive();
         }

         /// The working archive, written anew with the entries the read test reads.
         bool makeTestZip()
         {
            ZipArchive zip;
            if (!zip.openArchive(mWorkingPath, ZipArchive::Write))
               return false;
            // The &= below does not short-circuit: after one failed entry the others are still
            // written, and the result stays false.
            bool ok = true;
            for (const char* entry : gReadTestEntries)
               ok &= test(writeFile(zip, entry, nullptr, 0, false, gReadTestText), "Failed to write file into test zip");
            zip.closeArchive();
            return ok;
         }

         void readWriteTest(const char* path)
         {
            ZipArchive zip;
            if (!zip.openArchive(path, ZipArchive::ReadWrite))
            {
               fail("Unable to open zip file");
               return;
            }
            test(writeFile(zip, "test.txt", nullptr, 0, false, gReadTestText), "Failed to write file to test zip");
            // The entry is Dirty by now, so openFile rewinds its temporary stream and reads from
            // there.
            test(testReadFile(zip, "test.txt"), "Failed to read file back from test zip");

            if (Stream* stream = zip.openFile("writeTest.txt", ZipArchive::Write))
            {
               stream->writeLine("Test text to make a valid file");
               // The record carries the Write flag until its stream is closed, and openFile
               // returns null for such a record.
               if (Stream* reader = zip.openFile("writeTest.txt", ZipArchive::Read))
               {
                  zip.closeFile(reader);
                  fail("Succeeded in opening a file for read that's already open for write");
               }
               // This must precede closeArchive: closing marks the entry Dirty, and the rebuild
               // would otherwise look for its data in the old archive, which has none.
               zip.closeFile(stream);
            }
            else
               fail("Could not open file for write");
            zip.closeArchive();
         }
      };

      UnitTesting::TestRegistration<ZipTestRead> gReadRegistration("Zip/Read");
   }
}
