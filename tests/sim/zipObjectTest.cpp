// What it costs besides its own process (Info-ZIP and Python): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/zip/zipArchive.h"
#include "sim/zipObject.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "core/zipTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   // Each test gets a new folder holding z.zip with two small entries, plus a script object in
   // $zip that has not opened it yet. Tests drive $zip through runScript and compare the returned
   // text, so numbers and flags appear as strings.
   class ZipObjectTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         dir.writeFile("src/a.txt", "aaaac"); // its CRC-32 has leading zero digits
         dir.writeFile("src/b.txt", "bravo");
         // The command runs inside src, so ../z.zip lands beside that folder and the entries carry
         // bare names. The argument order makes a.txt entry 0 and b.txt entry 1, and -0 stores
         // them uncompressed, which is why getFileEntry shows 5 for both sizes.
         ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q -0 ../z.zip a.txt b.txt"), 0);
         runScript("$zip = new ZipObject();");
      }
      void TearDown() override { runScript("$zip.delete();"); }

      std::string zipPath() const { return dir / "z.zip"; }
      // Reaches the C++ archive behind $zip for changes made without script. The result is null
      // when $zip is not a ZipObject.
      static Zip::ZipArchive* zipObjectArchive()
      {
         ZipObject* object = dynamic_cast<ZipObject*>(scriptObject("$zip"));
         return object ? object->getArchive() : nullptr;
      }
      // Members are destroyed after TearDown, so $zip is deleted while this folder object still
      // exists.
      TempDirectory dir;
   };

   TEST_F(ZipObjectTest, ModeNamesInAnyCase)
   {
      struct ModeCase
      {
         const char* mode;
         bool canWrite;
      };
      const ModeCase cases[] = {{"READ", false}, {"append", false}, {"ReadWrite", true}, {"readwrite", true}};
      // The archive as each case left it is copied aside; the tools check all the copies at once.
      std::filesystem::create_directories(dir.path() / "cases");
      for (const ModeCase& c : cases)
      {
         ASSERT_EQ(runScript("return $zip.openArchive(\"" + zipPath() + "\", \"" + c.mode + "\");"), "1") << c.mode;
         EXPECT_EQ(runScript("return $zip.openFileForWrite(\"new.txt\") != 0;"), c.canWrite ? "1" : "0") << c.mode;
         // In the writable modes this removes the entry opened one line earlier, so the next row
         // again starts without new.txt. In the others there is nothing to delete and the call
         // returns 0.
         EXPECT_EQ(runScript("return $zip.deleteFile(\"new.txt\");"), c.canWrite ? "1" : "0") << c.mode;
         runScript("$zip.closeArchive();");
         // Copied only after closeArchive, so the tools see the finished file. copy_file refuses
         // an existing target, so every row needs its own spelling of the mode.
         std::filesystem::copy_file(zipPath(), dir.path() / "cases" / (std::string(c.mode) + ".zip"));
      }
      const auto verdicts = ZipTest::checkArchives(dir / "cases");
      for (const ModeCase& c : cases)
         EXPECT_TRUE(verdicts.at(std::string(c.mode) + ".zip").sound()) << c.mode;
      EXPECT_EQ(runScript("return $zip.openArchive(\"" + (dir / "missing.zip") + "\");"), "0");
      EXPECT_EQ(runScript("return $zip.getFileEntryCount();"), "0");
   }

   TEST_F(ZipObjectTest, StreamIdsAreReusedAndOnlyOwnStreamsClose)
   {
      ASSERT_EQ(runScript("return $zip.openArchive(\"" + zipPath() + "\");"), "1");
      const std::string first = runScript("return $first = $zip.openFileForRead(\"a.txt\");");
      const std::string second = runScript("return $zip.openFileForRead(\"b.txt\");");
      EXPECT_NE(first, "0");
      EXPECT_NE(second, "0");
      EXPECT_NE(first, second);
      EXPECT_EQ(runScript("return " + second + ".readLine();"), "bravo");
      EXPECT_EQ(runScript("return " + first + ".readLine();"), "aaaac") << "open entries read independently";

      runScript("$zip.closeFile(" + first + ");");
      // The freed object now serves b.txt although it first read a.txt: an id identifies a stream
      // object, not an entry.
      EXPECT_EQ(runScript("return $zip.openFileForRead(\"b.txt\");"), first) << "a closed stream object is reused";

      ConsoleCapture capture;
      runScript("$other = new ScriptObject(); $zip.closeFile($other);");
      EXPECT_TRUE(capture.contains("ZipObject::closeFile - Invalid stream specified"));
      // Without this, the message from the first refusal would satisfy the next check too.
      capture.clear();
      runScript("$second = new ZipObject(); $second.openArchive(\"" + zipPath() + "\"); "
                "$foreign = $second.openFileForRead(\"a.txt\"); $zip.closeFile($foreign);");
      EXPECT_TRUE(capture.contains("ZipObject::closeFile - Invalid stream specified"))
         << "another ZipObject's stream is not ours to close";
      EXPECT_EQ(runScript("return $foreign.readLine();"), "aaaac") << "and it stays usable";
      runScript("$second.delete(); $other.delete();");

      runScript("$zip.closeArchive();");
      // The id in first was handed out again above and is still open here, so closing the archive
      // is what ends it.
      EXPECT_EQ(runScript("return isObject(" + first + ");"), "0") << "stream objects die with the archive";
      runScript("$zip.closeArchive();"); // nothing open: nothing happens
   }

   TEST_F(ZipObjectTest, EntriesListExtractAndWrite)
   {
      ASSERT_EQ(runScript("return $zip.openArchive(\"" + zipPath() + "\", \"readwrite\");"), "1");
      EXPECT_EQ(runScript("return $zip.getFileEntryCount();"), "2");
      EXPECT_EQ(runScript("return $zip.getFileEntry(0);"), "a.txt\t5\t5\t0\t00a2f295");
      // With two entries the valid indexes are 0 and 1; 2 is the first past the end.
      EXPECT_EQ(runScript("return $zip.getFileEntry(2);"), "");
      EXPECT_EQ(runScript("return $zip.getFileEntry(-1);"), "");

      const std::string out = dir / "out/a.txt";
      EXPECT_EQ(runScript("return $zip.extractFile(\"a.txt\", \"" + out + "\");"), "1");
      EXPECT_EQ(TempDirectory::readFile(out), "aaaac");
      // Flips one bit of the checksum held in memory for b.txt, leaving its data alone. The same
      // XOR after the check restores the value.
      zipObjectArchive()->operator[](1).mCRC32 ^= 0x100;
      EXPECT_EQ(runScript("return $zip.extractFile(\"b.txt\", \"" + (dir / "out/b.txt") + "\");"), "0")
         << "a CRC mismatch fails the extraction";
      zipObjectArchive()->operator[](1).mCRC32 ^= 0x100;

      // One script does all three steps because %s is a local variable.
      runScript("%s = $zip.openFileForWrite(\"notes/new.txt\"); %s.writeLine(\"written by script\"); $zip.closeFile(%s);");
      EXPECT_EQ(runScript("return $zip.deleteFile(\"b.txt\");"), "1");
      runScript("$zip.closeArchive();");
      // The outside tools read the file on disk, so the archive is closed first.
      EXPECT_TRUE(ZipTest::toolsAccept(zipPath()));
      EXPECT_EQ(ZipTest::listedNames(zipPath()), "a.txt\nnotes/new.txt\n");
   }
}
