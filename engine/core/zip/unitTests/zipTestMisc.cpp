// "Zip/Misc": copies the baseline archive, and deletes its largest entry from the copy.

#include "core/zip/unitTests/zipTest.h"

#include "core/fileStream.h"
#include "core/wholeFileWriter.h"
#include "platform/platformFile.h"

#include <cstring>
#include <string>

namespace Zip
{
   namespace
   {
      // Checks that deleting an entry reaches the file on disk. The order of the run matters:
      // leftovers are removed, the baseline is copied byte for byte, and only that copy is
      // changed. A deletion is just a flag in memory until the archive closes and is rebuilt, so
      // the file size is taken before the deletion and compared after a close and a reopen.
      class ZipTestMisc : public ZipTestBase
      {
      public:
         void run() override
         {
            cleanup();
            test(makeTestZip(), "Failed to create test zip");
            deleteTest(mWorkingPath);
         }

      private:
         /// The working archive as a byte copy of the baseline.
         bool makeTestZip()
         {
            FileStream source;
            if (!source.open(mBaselinePath, FileStream::Read))
            {
               fail("Failed to open baseline zip for read");
               return false;
            }
            // A scratch copy, made again from the baseline on every run: written whole or not at
            // all like every file the engine writes, without waiting for the disk.
            WholeFileWriter destination(WholeFileWriter::Purpose::Cache);
            if (!destination.open(mWorkingPath))
            {
               fail("Failed to open working zip for write");
               return false;
            }
            // The source position must equal its size before commit runs, so a copy that stopped
            // early never becomes the working archive.
            if (!destination.copyFrom(&source) || source.getPosition() != source.getStreamSize() ||
                !destination.commit())
            {
               fail("Failed to copy baseline zip");
               return false;
            }
            return true;
         }

         void deleteTest(const char* path)
         {
            ZipArchive zip;
            if (!zip.openArchive(path, ZipArchive::ReadWrite))
            {
               fail("Unable to open zip file");
               return;
            }

            // ReadWrite is a mode for archives only: for an entry openFile answers it with null,
            // so getting a stream is the failure here.
            if (Stream* stream = zip.openFile("readWriteTest.txt", ZipArchive::ReadWrite))
            {
               zip.closeFile(stream);
               fail("File opened successfully as read/write");
            }

            const S32 originalSize = Platform::getFileSize(path);
            if (zip.numEntries() == 0)
               fail("Baseline zip has no files.");
            else
            {
               // The strict comparison keeps the first of equal sizes: 10, 40, 40 picks index 1.
               CentralDir* largest = &zip[0];
               for (U32 i = 1; i < zip.numEntries(); i++)
                  if (zip[i].mUncompressedSize > largest->mUncompressedSize)
                     largest = &zip[i];
               // Copied: deleting and closing the archive frees the record.
               const std::string entry = largest->mFilename ? largest->mFilename : "";
               // Only the part after the last slash is kept, so "folder/a.txt" is extracted to
               // "a.txt" directly in mFolder.
               const char* slash = std::strrchr(entry.c_str(), '/');
               const std::string target = std::string(mFolder) + "/" + (slash ? slash + 1 : entry.c_str());

               // Extraction has to come before the deletion, because openFile refuses a record
               // flagged Deleted. It also fails when the CRC or the size differs from the record.
               test(zip.extractFile(entry.c_str(), target.c_str()), "Failed to extract file.");
               test(zip.deleteFile(entry.c_str()), "ZipArchive::deleteFile() failed?!");
               // The rebuild in this close leaves the flagged entry out; until then the file on
               // disk is unchanged.
               zip.closeArchive();
               if (!zip.openArchive(path, ZipArchive::ReadWrite))
               {
                  fail("Unable to re-open zip file?!");
                  return;
               }
            }
            test(Platform::getFileSize(path) != originalSize, "Zip file size didn't change when deleting a file ?!");
            // Closing a ReadWrite archive writes it anew even without changes, so the size is
            // compared first.
            zip.closeArchive();
         }
      };

      UnitTesting::TestRegistration<ZipTestMisc> gMiscRegistration("Zip/Misc");
   }
}
