// "Zip/Write": writes, overwrites and locks entries in each access mode, then writes an archive of
// five thousand entries.

#include "core/zip/unitTests/zipTest.h"

#include "core/stream.h"
#include "core/stringFunctions.h"

namespace Zip
{
   namespace
   {
      // Takes one archive path through a chosen sequence of access modes, so that each call meets
      // what the one before left on disk. Within a call, an entry is created, overwritten in the
      // same session and written again after a reopen; then a second writer on an open entry must
      // be refused. The last step fills a separate archive with many entries.
      class ZipTestWrite : public ZipTestBase
      {
      public:
         void run() override
         {
            cleanup();
            // No archive exists yet, so this checks that opening for reading fails; the next call
            // creates the file.
            testWriting(mTestPath, ZipArchive::Read);
            testWriting(mTestPath, ZipArchive::ReadWrite);
            cleanup();
            testWriting(mTestPath, ZipArchive::Write);
            // The archive now exists and is extended: "testWriteNew.txt" is taken, so the new
            // entry gets a name with a counter.
            testWriting(mTestPath, ZipArchive::ReadWrite);
            testWriting(mTestPath, ZipArchive::Write);
            testWriting(mTestPath, ZipArchive::Read);
            testWritingTons(mTonsPath);
         }

      private:
         /// An archive open for reading only refuses entries to write (they would be dropped at its
         /// close), so failures to write are no fault there.
         bool testWriting(const char* path, ZipArchive::AccessMode mode)
         {
            const bool reading = mode == ZipArchive::Read;
            ZipArchive zip;
            if (!zip.openArchive(path, mode))
            {
               // A missing archive cannot be opened for reading.
               if (!reading)
                  fail("Unable to open zip file");
               return reading;
            }

            char name[256];
            if (!writeFile(zip, "testWriteNew.txt", name, sizeof(name), true) && !reading)
               fail("Couldn't write to a file that didn't already exist");
            // The entry is still Dirty from the first write: openFile removes it together with its
            // temporary stream and creates a new one.
            if (!writeFile(zip, name, nullptr, 0, false, "This is a test of overwriting the file.") && !reading)
               fail("Couldn't write to a file that we've already written to");

            zip.closeArchive();
            if (!zip.openArchive(path, mode))
            {
               fail("Unable to re-open zip file. Strange!");
               return false;
            }
            // In ReadWrite mode this replaces an entry read from disk. In Write mode the reopened
            // archive starts empty, so the entry is created again.
            if (!writeFile(zip, name, nullptr, 0, false, "This is a test of overwriting the file again.") && !reading)
               fail("Couldn't write to a file that already existed");

            Stream* first = zip.openFile("writeLockTest.txt", ZipArchive::Write);
            if (first)
               first->writeLine("Test text to make a valid file");
            // The first stream has set the Write flag on the record, so this must return null. In
            // Read mode both calls return null.
            Stream* second = zip.openFile("writeLockTest.txt", ZipArchive::Write);
            if (second && !reading)
               fail("Opening a file for write multiple times should have failed");
            if (second)
               zip.closeFile(second);
            if (first)
               zip.closeFile(first);
            zip.closeArchive();
            return true;
         }

         void testWritingTons(const char* path)
         {
            ZipArchive zip;
            // cleanup does not delete this archive; Write mode replaces an old one when it closes.
            if (!zip.openArchive(path, ZipArchive::Write))
            {
               fail("Unable to open zip file");
               return;
            }
            for (U32 i = 0; i < 5000; i++)
            {
               char name[32];
               // Four hex digits keep the names distinct, so no entry replaces another: 255 gives
               // "file00ff.txt" and the last, 4999, "file1387.txt".
               Str::format(name, sizeof(name), "file%04x.txt", i);
               if (!writeFile(zip, name))
               {
                  char message[64];
                  Str::format(message, sizeof(message), "Failed to write file %s", name);
                  fail(message);
                  // Stopping at the first failure avoids thousands of equal reports; the entries
                  // written so far still go into the archive.
                  break;
               }
            }
            // The entries are copied from their temporary streams only now, followed by the
            // directory, whose 16-bit count has room for 65,535.
            zip.closeArchive();
         }
      };

      UnitTesting::TestRegistration<ZipTestWrite> gWriteRegistration("Zip/Write");
   }
}
