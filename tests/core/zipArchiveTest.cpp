// What it costs besides its own process (Info-ZIP and Python): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/zip/zipArchive.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"
#include "zipTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>
#include <string>

namespace
{
   using Zip::ZipArchive;

   // Gives the tests a temporary folder and a known console state. gtest builds a new fixture
   // object for each test, so dir is not shared between them, and the static helpers open, use and
   // close one entry per call.
   class ZipArchiveTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         // Tests below change both variables and do not put them back, so each test has to start
         // from these values.
         Con::setVariable("$Pref::Zip::Verbose", "0");
         Con::setVariable("$Pref::Zip::Password", "");
      }

      /// The whole content of an entry read through the engine ("<null>" when it cannot be opened).
      static std::string readEntry(ZipArchive& archive, const char* path)
      {
         // A failed open gives the text "<null>", which a test can tell from the "" of an empty
         // entry that did open.
         Stream* stream = archive.openFile(path, ZipArchive::Read);
         if (!stream)
            return "<null>";
         std::string content;
         // An entry of 70000 bytes takes 23 full reads (69023 bytes) and a last one of 977.
         char buffer[3001];
         for (;;)
         {
            // read only reports success or failure, so the number of bytes that arrived is taken
            // from how far the position moved.
            const U32 before = stream->getPosition();
            // A failed read ends the loop with what was gathered so far; the caller then sees
            // content that is too short, not an error.
            if (!stream->read(sizeof(buffer), buffer))
               break;
            const U32 got = stream->getPosition() - before;
            content.append(buffer, got);
            // A short read marks the end. An entry of exactly 3001 bytes fills the buffer, so
            // while the status is still Ok it takes one more read to find the end.
            if (got < sizeof(buffer) || stream->getStatus() != Stream::Ok)
               break;
         }
         // The stream came from the archive and goes back to it; a caller may open the same entry
         // again afterwards.
         archive.closeFile(stream);
         return content;
      }

      // Returns void because gtest's ASSERT macros need that. A failed assertion leaves only this
      // helper: the calling test is marked failed but runs on.
      static void writeEntry(ZipArchive& archive, const char* path, const std::string& content)
      {
         Stream* stream = archive.openFile(path, ZipArchive::Write);
         ASSERT_NE(stream, nullptr) << path;
         // The length is passed along, so zero bytes inside the content are written too. Empty
         // content is a write of 0 bytes and must still succeed.
         ASSERT_TRUE(stream->write(U32(content.size()), content.data()));
         archive.closeFile(stream);
      }

      // A member of the fixture, so it outlives the archives and streams that are local to a test
      // body.
      TempDirectory dir;
   };

   // Packs the same four files once per row of a table of commands, then opens each archive and
   // compares every entry with the bytes that went in.
   TEST_F(ZipArchiveTest, ReadsWhatInfoZipAndPythonWriteByteExact)
   {
      // Covers a tiny text, a long text, noise that deflate cannot shrink and a file of no bytes.
      // The map sorts by name, which does not matter because entries are looked up by path and
      // only their number is compared.
      const std::map<std::string, std::string> files = {
         {"a.txt", "hello\n"},
         {"art/tree.txt", ZipTest::sampleText(70000, 1)},
         {"art/noise.bin", ZipTest::randomBytes(20000, 2)},
         {"empty.txt", ""},
      };
      for (const auto& [name, content] : files)
         dir.writeFile("src/" + name, content);
      const std::string src = dir / "src";
      // argv[1] is the archive and the rest are the files to store. The command ends in a space so
      // that the arguments can be appended. It also sets an archive comment, which puts extra
      // bytes behind the end record.
      const std::string python =
         "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); "
         "[z.write(n) for n in sys.argv[2:]]; z.comment=b'py'; z.close()\" ";
      // The W object offers only write and flush. Without tell and seek, zipfile cannot go back to
      // fill in a local header, so it puts the CRC and sizes in a data descriptor behind the data.
      const std::string pythonStreamed =
         "python3 -c \"import zipfile,sys,io; o=open(sys.argv[1],'wb'); "
         "w=type('W',(),{'write':lambda s,b:o.write(b),'flush':lambda s:o.flush()})(); "
         "z=zipfile.ZipFile(w,'w',zipfile.ZIP_DEFLATED); "
         "[z.open(n,'w').write(open(n,'rb').read()) for n in sys.argv[2:]]; z.close(); o.close()\" ";
      // The names are relative to src, where the commands run; "../f.zip" therefore lands directly
      // in dir.
      const std::string names = "a.txt art/tree.txt art/noise.bin empty.txt";

      // Each command must create ../f.zip and exit with 0. The password is what the console
      // variable holds while that archive is read.
      struct Fixture
      {
         const char* label;
         std::string command;
         const char* password;
      };
      // The row for the default password leaves the variable empty, so the archive code has to
      // supply that password itself; the next row shows that a set one is used instead.
      const Fixture fixtures[] = {
         {"deflated, extra fields", "zip -q ../f.zip " + names, ""},
         {"stored", "zip -q -0 ../f.zip " + names, ""},
         {"with an archive comment", "zip -q ../f.zip " + names + " && echo 'a comment' | zip -q -z ../f.zip", ""},
         {"data descriptors (-fd)", "zip -q -fd ../f.zip " + names, ""},
         {"streamed to a pipe", "zip -q -fz- - " + names + " | cat > ../f.zip", ""},
         {"encrypted with the default password", "zip -q -P plumtart ../f.zip " + names, ""},
         {"encrypted with a set password", "zip -q -P 'open sesame' ../f.zip " + names, "open sesame"},
         {"python", python + "../f.zip " + names, ""},
         {"python streamed", pythonStreamed + "../f.zip " + names, ""},
      };
      for (const Fixture& fixture : fixtures)
      {
         // zip adds to an archive that already exists, so without this a row would start from the
         // file of the row before it. On the first pass there is nothing to remove, which is no
         // error.
         std::filesystem::remove(dir / "f.zip");
         SCOPED_TRACE(fixture.label);
         ASSERT_EQ(ZipTest::shell(src, fixture.command), 0);
         // Set before the archive is opened, and for every row, so that the password of one row
         // does not reach the next.
         Con::setVariable("$Pref::Zip::Password", fixture.password);
         ZipArchive archive;
         ASSERT_TRUE(archive.openArchive((dir / "f.zip").c_str(), ZipArchive::Read)) << fixture.label;
         EXPECT_EQ(archive.numEntries(), files.size()) << fixture.label;
         // The comparison sits inside EXPECT_TRUE so that a mismatch prints the label and name
         // instead of up to 70000 bytes of content.
         for (const auto& [name, content] : files)
            EXPECT_TRUE(readEntry(archive, name.c_str()) == content) << fixture.label << ": " << name;
      }
   }

   // Pins the lookup rules: either slash separates folders, case matters, a trailing slash finds
   // nothing, and a directory node can be found but not opened as a file.
   TEST_F(ZipArchiveTest, TreeLookupsFollowPathsAndCase)
   {
      // Without -r, zip stores "dir" as a record of its own named "dir/". The archive thus holds
      // two records, of which only dir/a.txt may count as an entry.
      ASSERT_EQ(ZipTest::shell(dir.path().string(), "mkdir -p dir && echo x > dir/a.txt && zip -q t.zip dir dir/a.txt"), 0);
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive((dir / "t.zip").c_str()));
      ASSERT_EQ(archive.numEntries(), 1u) << "directory records are not entries";
      EXPECT_STREQ(archive[0].mFilename, "dir/a.txt");
      ASSERT_NE(archive.findNode("dir"), nullptr);
      EXPECT_TRUE(archive.findNode("dir")->mIsDirectory);
      EXPECT_EQ(archive.findNode("dir/"), nullptr);
      // The same node must come back by path and by index, here with a backslash as the separator.
      EXPECT_EQ(archive.findNode("dir\\a.txt"), archive.getEntry(0));
      EXPECT_EQ(archive.findNode("Dir/A.txt"), nullptr);
      EXPECT_EQ(archive.openFile("dir", ZipArchive::Read), nullptr);
   }

   // A file and a directory may share a name ("a" beside "a/b"): replacing the file must leave
   // the directory's entries alone, and both stay reachable after the archive is read again.
   TEST_F(ZipArchiveTest, FileAndDirectoryOfOneNameStayApart)
   {
      const std::string zipPath = dir / "same.zip";
      {
         // The inner scope ends this archive before the tools look at the file, and the second
         // half starts from a new object that knows only what was stored.
         ZipArchive archive;
         ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::Write));
         writeEntry(archive, "a", "file");
         writeEntry(archive, "a/b", "inner");
         // The directory "a" exists by now, so this write has to replace the file node and not the
         // directory node that holds "a/b".
         writeEntry(archive, "a", "file again");
         ASSERT_NE(archive.findNode("a/b"), nullptr);
         // When both exist, a lookup of the bare name gives the file.
         EXPECT_FALSE(archive.findNode("a")->mIsDirectory);
         archive.closeArchive();
      }
      EXPECT_TRUE(ZipTest::toolsAccept(zipPath));

      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::ReadWrite));
      EXPECT_EQ(readEntry(archive, "a"), "file again");
      EXPECT_EQ(readEntry(archive, "a/b"), "inner");
      // Deleting by the shared name must take only the file; "a/b" is read again after the rebuild
      // to prove it.
      ASSERT_TRUE(archive.deleteFile("a"));
      writeEntry(archive, "a", "third");
      archive.closeArchive();
      EXPECT_TRUE(ZipTest::toolsAccept(zipPath));
      // The object is reused here, so closeArchive has to leave it ready for another openArchive.
      ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::Read));
      EXPECT_EQ(readEntry(archive, "a"), "third");
      EXPECT_EQ(readEntry(archive, "a/b"), "inner");
   }

   // Builds an archive in Write mode, has the outside tools check it, then reads it back in Read
   // mode, where both adding and deleting must be refused.
   TEST_F(ZipArchiveTest, WriteModeArchivePassesTheTools)
   {
      const std::string big = ZipTest::sampleText(3 * 1024 * 1024, 9);
      {
         ZipArchive archive;
         ASSERT_TRUE(archive.openArchive((dir / "w.zip").c_str(), ZipArchive::Write));
         writeEntry(archive, "readme.txt", "first");
         writeEntry(archive, "data/big.txt", big);
         writeEntry(archive, "readme.txt", "second"); // replaces the first before anything is stored
         writeEntry(archive, "data/empty.txt", "");
         EXPECT_EQ(archive.openFile("data/", ZipArchive::Write), nullptr) << "a directory path names no file";
         EXPECT_EQ(archive.openFile("data", ZipArchive::Write), nullptr) << "a directory that holds entries";
         archive.closeArchive();
      }
      EXPECT_TRUE(ZipTest::toolsAccept(dir / "w.zip"));
      // The listing follows the order in the archive. Writing readme.txt a second time gave up its
      // first place, so it comes after data/big.txt.
      EXPECT_EQ(ZipTest::listedNames(dir / "w.zip"), "data/big.txt\nreadme.txt\ndata/empty.txt\n");

      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive((dir / "w.zip").c_str(), ZipArchive::Read));
      EXPECT_EQ(readEntry(archive, "readme.txt"), "second");
      EXPECT_TRUE(readEntry(archive, "data/big.txt") == big);
      EXPECT_EQ(readEntry(archive, "data/empty.txt"), "");
      EXPECT_EQ(archive.openFile("new.txt", ZipArchive::Write), nullptr)
         << "a Read-mode archive refuses entries it would drop";
      EXPECT_FALSE(archive.deleteFile("readme.txt"));
   }

   // Runs four changes one after the other on the same file. Each step opens what the step before
   // it left, so the expected names build up and the order of the steps matters.
   TEST_F(ZipArchiveTest, ReadWriteCyclesKeepTheArchiveSound)
   {
      const std::string zipPath = dir / "rw.zip";
      dir.writeFile("src/keep.txt", "keep me");
      dir.writeFile("src/gone.txt", "delete me");
      dir.writeFile("src/swap.txt", "old");
      ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q -fd ../rw.zip keep.txt gone.txt swap.txt"), 0);

      // One change and the listing expected after it, in archive order with a newline after each
      // name. The lambdas capture nothing, which lets them convert to a plain function pointer.
      struct Step
      {
         const char* label;
         void (*change)(ZipArchive&);
         const char* names;
      };
      // Replacing moves an entry to the end: swap.txt goes from third place to behind
      // new/added.txt. The first step changes nothing and must keep the names and their order.
      const Step steps[] = {
         {"no change (data descriptors rebuilt)", [](ZipArchive&) {}, "keep.txt\ngone.txt\nswap.txt\n"},
         {"add", [](ZipArchive& a) { writeEntry(a, "new/added.txt", "added"); },
          "keep.txt\ngone.txt\nswap.txt\nnew/added.txt\n"},
         {"replace", [](ZipArchive& a) { writeEntry(a, "swap.txt", "new"); },
          "keep.txt\ngone.txt\nnew/added.txt\nswap.txt\n"},
         {"delete", [](ZipArchive& a) { ASSERT_TRUE(a.deleteFile("gone.txt")); },
          "keep.txt\nnew/added.txt\nswap.txt\n"},
      };
      // The archive as each step left it is copied aside; the tools check all the copies at once.
      std::filesystem::create_directories(dir.path() / "steps");
      // copies[i] is the archive left by steps[i]; the loop over the verdicts relies on the two
      // sharing an index.
      std::vector<std::string> copies;
      for (const Step& step : steps)
      {
         {
            // Scoped so that the archive object is gone before its file is copied and the folder
            // is searched for leftovers.
            ZipArchive archive;
            ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::ReadWrite)) << step.label;
            step.change(archive);
            archive.closeArchive();
         }
         // The number is the count before the push, so the first copy is step0.zip.
         copies.push_back("step" + std::to_string(copies.size()) + ".zip");
         std::filesystem::copy_file(zipPath, dir.path() / "steps" / copies.back());
         // A rebuild that worked leaves neither side file next to the archive.
         EXPECT_FALSE(std::filesystem::exists(zipPath + ".new")) << step.label;
         EXPECT_FALSE(std::filesystem::exists(zipPath + ".old")) << step.label;
      }
      const auto verdicts = ZipTest::checkArchives(dir / "steps");
      for (size_t i = 0; i < copies.size(); i++)
      {
         // at() throws when a copy has no verdict, so an archive that was not checked cannot pass
         // unnoticed.
         const ZipTest::ToolVerdict& verdict = verdicts.at(copies[i]);
         EXPECT_TRUE(verdict.unzipSound) << steps[i].label << ": unzip -t";
         EXPECT_TRUE(verdict.pythonSound) << steps[i].label << ": Python's zipfile";
         EXPECT_EQ(verdict.names, steps[i].names) << steps[i].label;
      }
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::Read));
      EXPECT_EQ(readEntry(archive, "keep.txt"), "keep me");
      EXPECT_EQ(readEntry(archive, "swap.txt"), "new");
      EXPECT_EQ(readEntry(archive, "new/added.txt"), "added");
   }

   // Opens a path with no file and a file of 0 bytes; both must count as empty archives that can
   // be filled, read before the close and then stored.
   TEST_F(ZipArchiveTest, ReadWriteOfANewFileAndReadingBackPendingData)
   {
      const std::string zipPath = dir / "fresh.zip";
      dir.writeFile("empty.zip", "");
      for (const std::string& path : {zipPath, dir / "empty.zip"})
      {
         ZipArchive archive;
         ASSERT_TRUE(archive.openArchive(path.c_str(), ZipArchive::ReadWrite)) << path;
         EXPECT_EQ(archive.numEntries(), 0u);
         writeEntry(archive, "a.txt", "pending bytes");
         EXPECT_EQ(readEntry(archive, "a.txt"), "pending bytes") << "read back from the temporary file";
         // Checked only for the path that had no file, since empty.zip exists from the start.
         if (path == zipPath)
            EXPECT_FALSE(std::filesystem::exists(path)) << "a new archive is first written whole at the close";
         archive.closeArchive();
         EXPECT_TRUE(ZipTest::toolsAccept(path)) << path;
      }
      ZipArchive archive;
      EXPECT_FALSE(archive.openArchive((dir / "missing/fresh.zip").c_str(), ZipArchive::ReadWrite))
         << "a new archive goes only into a folder that exists";
   }

   // An entry written since the archive was opened is read from its temporary file; writing the
   // entry anew while that read is under way must not pull the file from under the reader.
   TEST_F(ZipArchiveTest, RewritingAnEntryWhileItIsReadKeepsTheReadersData)
   {
      const std::string zipPath = dir / "busy.zip";
      const std::string first = ZipTest::randomBytes(40000, 3); // far more than one input buffer
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::ReadWrite));
      writeEntry(archive, "a.bin", first);

      // Opened before the rewrite, so this stream reads the pending data of the first write.
      Stream* reader = archive.openFile("a.bin", ZipArchive::Read);
      ASSERT_NE(reader, nullptr);
      // Only 100 of the 40000 bytes are read before the rewrite; the other 39900 have to come
      // after it.
      std::string head(100, '\0');
      ASSERT_TRUE(reader->read(U32(head.size()), head.data()));
      writeEntry(archive, "a.bin", "second");
      std::string rest(first.size() - head.size(), '\0');
      EXPECT_TRUE(reader->read(U32(rest.size()), rest.data()));
      EXPECT_TRUE(head + rest == first) << "the reader goes on with the data it started on";
      // The reader is closed before the entry is opened again and before the archive is closed.
      archive.closeFile(reader);
      EXPECT_EQ(readEntry(archive, "a.bin"), "second");
      archive.closeArchive();

      // After the close, the stored archive must hold the second version, not the one the old
      // reader was still using.
      ASSERT_TRUE(archive.openArchive(zipPath.c_str(), ZipArchive::Read));
      EXPECT_EQ(readEntry(archive, "a.bin"), "second");
   }

   // Covers two kinds of refusal: a central directory that breaks off partway, and a file with no
   // zip records at all. In both, the file must keep its bytes even though it was opened for
   // writing.
   TEST_F(ZipArchiveTest, DamagedArchiveIsNeverRewritten)
   {
      dir.writeFile("src/a.txt", ZipTest::sampleText(5000, 1));
      dir.writeFile("src/b.txt", ZipTest::sampleText(5000, 2));
      ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q ../d.zip a.txt b.txt"), 0);
      std::string bytes = TempDirectory::readFile(dir / "d.zip");
      // Damage the second central directory record's signature.
      const size_t second = bytes.rfind("PK\x01\x02");
      // The last match is the record of b.txt, since a.txt was stored first and the end record has
      // another signature.
      ASSERT_NE(second, std::string::npos);
      // Changes the 1 in "PK", 1, 2. The end record and the record of a.txt stay readable, so the
      // damage shows only at the second record.
      bytes[second + 2] = 9;
      dir.writeFile("d.zip", bytes);
      dir.writeFile("notzip.zip", "just some text that is no archive at all");

      for (const char* name : {"d.zip", "notzip.zip"})
      {
         const std::string path = dir / name;
         const std::string before = TempDirectory::readFile(path);
         // Created before the open so that it catches the lines printed by the refusal.
         ConsoleCapture capture;
         ZipArchive archive;
         EXPECT_FALSE(archive.openArchive(path.c_str(), ZipArchive::ReadWrite)) << name;
         // Closing after a failed open must not start a rebuild either.
         archive.closeArchive();
         EXPECT_EQ(TempDirectory::readFile(path), before) << name << " must stay untouched";
         EXPECT_FALSE(capture.lines().empty()) << name << ": the refusal is reported";
      }
   }

   // The blocked path is met only at the close, so the open and the write still succeed and the
   // old archive has to survive the failed replacement.
   TEST_F(ZipArchiveTest, FailedRebuildKeepsTheOriginal)
   {
      dir.writeFile("src/a.txt", "original");
      ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q ../k.zip a.txt"), 0);
      const std::string path = dir / "k.zip";
      const std::string before = TempDirectory::readFile(path);
      // A directory holding a file where the replacement file must go makes the rebuild fail.
      dir.writeFile("k.zip.new/inside", "not the archive's");

      ConsoleCapture capture;
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive(path.c_str(), ZipArchive::ReadWrite));
      writeEntry(archive, "b.txt", "never stored");
      // No result is taken from the close here; the failure is seen in the console lines and the
      // unchanged bytes.
      archive.closeArchive();
      EXPECT_EQ(TempDirectory::readFile(path), before);
      EXPECT_FALSE(capture.lines().empty()) << "the failure is reported";
      EXPECT_TRUE(std::filesystem::is_directory(path + ".new")) << "nothing but our own file is removed";
   }

   TEST_F(ZipArchiveTest, ExtractChecksTheCrc)
   {
      dir.writeFile("src/a.txt", "extract me please");
      ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q -0 ../x.zip a.txt"), 0);
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive((dir / "x.zip").c_str(), ZipArchive::Read));
      // Starts as true, so finding false afterwards proves that extractFile set it.
      bool crcFailed = true;
      // The test does not create the out folder first, so the extraction has to.
      EXPECT_TRUE(archive.extractFile("a.txt", (dir / "out/a.txt").c_str(), &crcFailed));
      EXPECT_FALSE(crcFailed);
      EXPECT_EQ(TempDirectory::readFile(dir / "out/a.txt"), "extract me please");

      // Flips the lowest bit of the expected CRC in memory only. The stored data is still good,
      // yet the sum no longer matches, which is why b.txt gets the right content and a failure.
      archive[0].mCRC32 ^= 1;
      // SetUp turned this off; it is on for the message checked below.
      Con::setVariable("$Pref::Zip::Verbose", "1");
      ConsoleCapture capture;
      EXPECT_FALSE(archive.extractFile("a.txt", (dir / "out/b.txt").c_str(), &crcFailed));
      EXPECT_TRUE(crcFailed);
      EXPECT_TRUE(capture.contains("ZipArchive::extractFile - CRC failure extracting file a.txt"));
      EXPECT_EQ(TempDirectory::readFile(dir / "out/b.txt"), "extract me please") << "the output keeps what was written";
      EXPECT_FALSE(archive.extractFile("missing.txt", (dir / "out/c.txt").c_str()));
   }

   // Patches a plain archive so that its entry claims AES encryption. The archive itself still
   // opens; only opening the entry is refused.
   TEST_F(ZipArchiveTest, AesEntriesAreRefusedWithAMessage)
   {
      dir.writeFile("src/a.txt", "secret");
      ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q -0 ../aes.zip a.txt"), 0);
      std::string bytes = TempDirectory::readFile(dir / "aes.zip");
      // There is one entry, so this is its only central record. Flags start at byte 8, after a
      // 4-byte signature and two 2-byte versions, and the method follows at byte 10. The local
      // header stays as zip wrote it, so the refusal must rest on the central record.
      const size_t central = bytes.rfind("PK\x01\x02");
      bytes[central + 8] |= 1;  // encrypted
      bytes[central + 10] = 99; // AES
      dir.writeFile("aes.zip", bytes);

      ConsoleCapture capture;
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchive((dir / "aes.zip").c_str()));
      EXPECT_EQ(archive.openFile("a.txt", ZipArchive::Read), nullptr);
      EXPECT_TRUE(capture.contains("ZipArchive::openFile - " + (dir / "aes.zip") +
                                   ": File a.txt is AES encrypted, but AES is not supported in this version."));
   }

   // Write mode on a stream the caller owns accepts an entry and drops it at the close.
   TEST_F(ZipArchiveTest, WritingOnACallersStreamWritesNothing)
   {
      std::string bytes(64, 'q');
      // Opened for reading and writing over the string's own bytes, so a stray write would change
      // a 'q' and show in the comparison.
      MemStream stream(U32(bytes.size()), bytes.data(), true, true);
      ZipArchive archive;
      ASSERT_TRUE(archive.openArchiveStream(&stream, ZipArchive::Write));
      writeEntry(archive, "a.txt", "dropped");
      archive.closeArchive();
      EXPECT_EQ(bytes, std::string(64, 'q'));
   }
}
