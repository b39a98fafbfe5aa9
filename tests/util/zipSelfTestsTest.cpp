// The zip archives' self-tests, run by the runner in a temporary game folder: the archives they
// leave behind are read by Info-ZIP's unzip and Python's zipfile, and the read test passes on
// baselines those tools made. Without the folder of fixtures every zip test reports its failure.

#include "util/unitTest.h"
#include "core/zipTestSupport.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
   const std::string gFixtures = std::string(ZEMORA_TEST_SOURCE_DIR) + "/util/data/unitTests";

   /// Name, method, CRC-32, compressed size and a digest of the data of every entry, one per line.
   std::string describeEntries(const std::string& archive)
   {
      return runPython(std::filesystem::path(archive).parent_path().string(),
                       "import sys, zipfile, hashlib\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "for i in z.infolist():\n"
                       "    print(i.filename, i.compress_type, i.CRC, i.compress_size,\n"
                       "          hashlib.sha1(z.read(i)).hexdigest())\n",
                       {archive});
   }

   /// The text of one entry as Python reads it.
   std::string entryText(const std::string& archive, const std::string& name)
   {
      return runPython(std::filesystem::path(archive).parent_path().string(),
                       "import sys, zipfile\n"
                       "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n",
                       {archive, name});
   }

   std::string removeLine(const std::string& lines, const std::string& start)
   {
      std::string result;
      size_t begin = 0;
      while (begin < lines.size())
      {
         size_t end = lines.find('\n', begin);
         end = end == std::string::npos ? lines.size() : end + 1;
         const std::string line = lines.substr(begin, end - begin);
         if (line.rfind(start, 0) != 0)
            result += line;
         begin = end;
      }
      return result;
   }

   class ZipSelfTestsTest : public GameTreeTest
   {
   protected:
      std::string zipFolder() const { return dir / "unitTests/zip"; }
      std::string zipPath(const std::string& name) const { return zipFolder() + "/" + name; }

      void copyBaseline()
      {
         std::filesystem::create_directories(zipFolder());
         std::filesystem::copy_file(gFixtures + "/zip/zipUnitTestBaseline.zip", zipPath("zipUnitTestBaseline.zip"));
      }

      /// Runs the tests of the prefix; the failure lines they printed.
      std::vector<std::string> run(const char* prefix, UnitTesting::TestRun& tally)
      {
         ConsoleCapture capture;
         UnitTesting::runMatching(prefix, &tally);
         std::vector<std::string> failures;
         for (const std::string& text : capture.texts())
            if (text.rfind("** Failed: ", 0) == 0)
               failures.push_back(text);
         return failures;
      }
   };

   TEST_F(ZipSelfTestsTest, MiscAloneLeavesTheWorkingCopyWithoutTheLargestEntry)
   {
      copyBaseline();
      UnitTesting::TestRun tally;
      EXPECT_EQ(run("Zip/Misc", tally), std::vector<std::string>{});
      EXPECT_EQ(tally.testsRun, 1);
      EXPECT_EQ(tally.failures, 0);

      const std::string working = zipPath("zipUnitTestWorking.zip");
      EXPECT_TRUE(ZipTest::toolsAccept(working));
      const std::string baseline = describeEntries(zipPath("zipUnitTestBaseline.zip"));
      ASSERT_NE(baseline.find("folder/OpenAL32.dll "), std::string::npos) << baseline;
      // Every other entry kept as it was: method, CRC, compressed size and data.
      EXPECT_EQ(describeEntries(working), removeLine(baseline, "folder/OpenAL32.dll "));
      // The entry was extracted into the test folder before it went.
      EXPECT_EQ(TempDirectory::readFile(zipPath("OpenAL32.dll")), entryText(zipPath("zipUnitTestBaseline.zip"), "folder/OpenAL32.dll"));
   }

   /// A lower limit of open files for the life of the object (the usual desktop default is 1,024).
   class OpenFileLimit
   {
   public:
      explicit OpenFileLimit(rlim_t limit)
      {
         getrlimit(RLIMIT_NOFILE, &mPrevious);
         rlimit lowered = mPrevious;
         lowered.rlim_cur = std::min(limit, mPrevious.rlim_cur);
         setrlimit(RLIMIT_NOFILE, &lowered);
      }
      ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &mPrevious); }

   private:
      rlimit mPrevious;
   };

   TEST_F(ZipSelfTestsTest, WriteAloneLeavesSoundArchivesWithTheNewestTexts)
   {
      copyBaseline();
      UnitTesting::TestRun tally;
      {
         // Five thousand new entries wait for the archive's rebuild without a file open each.
         OpenFileLimit limit(512);
         EXPECT_EQ(run("Zip/Write", tally), std::vector<std::string>{});
      }
      EXPECT_EQ(tally.testsRun, 1);

      const auto verdicts = ZipTest::checkArchives(zipFolder());
      ASSERT_EQ(verdicts.count("WriteTons.zip"), 1u);
      EXPECT_TRUE(verdicts.at("WriteTons.zip").sound());
      std::string names;
      for (int i = 0; i < 5000; i++)
      {
         char name[32];
         std::snprintf(name, sizeof(name), "file%04x.txt\n", i);
         names += name;
      }
      // Compared whole, reported short: five thousand names would drown the report.
      const std::string& listed = verdicts.at("WriteTons.zip").names;
      EXPECT_TRUE(listed == names) << std::count(listed.begin(), listed.end(), '\n') << " names listed, from \""
                                   << listed.substr(0, 13) << "\" to \"" << listed.substr(listed.size() > 13 ? listed.size() - 13 : 0)
                                   << "\"";
      EXPECT_NE(names.find("file1387.txt\n"), std::string::npos);

      // Every overwritten entry once, with the text written last.
      ASSERT_EQ(verdicts.count("zipUnitTest.zip"), 1u);
      EXPECT_TRUE(verdicts.at("zipUnitTest.zip").sound());
      EXPECT_EQ(verdicts.at("zipUnitTest.zip").names, "testWriteNew.txt\nwriteLockTest.txt\n");
      EXPECT_EQ(entryText(zipPath("zipUnitTest.zip"), "testWriteNew.txt"), "This is a test of overwriting the file again.\r\n");
      EXPECT_EQ(entryText(zipPath("zipUnitTest.zip"), "writeLockTest.txt"), "Test text to make a valid file\r\n");
   }

   TEST_F(ZipSelfTestsTest, ReadPassesOnBaselinesMadeByOtherTools)
   {
      struct Maker
      {
         const char* tool;
         const char* command; ///< run in a folder holding the three files; writes ../baseline.zip
      };
      // Stored and deflated entries from each tool.
      const Maker makers[] = {
         {"Info-ZIP", "zip -q -n .dll ../baseline.zip test.txt console.log folder/OpenAL32.dll"},
         {"Python", "python3 -c \"import zipfile\n"
                    "with zipfile.ZipFile('../baseline.zip', 'w') as z:\n"
                    "    z.write('test.txt', compress_type=zipfile.ZIP_DEFLATED)\n"
                    "    z.write('console.log', compress_type=zipfile.ZIP_STORED)\n"
                    "    z.write('folder/OpenAL32.dll', compress_type=zipfile.ZIP_DEFLATED)\""},
      };
      dir.writeFile("src/test.txt", ZipTest::sampleText(3000, 1));
      dir.writeFile("src/console.log", ZipTest::sampleText(9000, 2));
      dir.writeFile("src/folder/OpenAL32.dll", ZipTest::randomBytes(12000, 3));
      std::filesystem::create_directories(zipFolder());
      for (const Maker& maker : makers)
      {
         SCOPED_TRACE(maker.tool);
         std::filesystem::remove(dir / "baseline.zip");
         ASSERT_EQ(ZipTest::shell(dir / "src", maker.command), 0);
         std::filesystem::copy_file(dir / "baseline.zip", zipPath("zipUnitTestBaseline.zip"),
                                    std::filesystem::copy_options::overwrite_existing);
         UnitTesting::TestRun tally;
         EXPECT_EQ(run("Zip/Read", tally), std::vector<std::string>{});
         EXPECT_EQ(tally.testsRun, 1);
         EXPECT_GT(tally.subTests, 0);
      }
   }

   TEST_F(ZipSelfTestsTest, WithoutTheFixtureFolderEveryZipTestReportsItsOpenFailure)
   {
      UnitTesting::TestRun tally;
      ConsoleCapture capture;
      EXPECT_FALSE(UnitTesting::runMatching("zip", &tally));
      EXPECT_EQ(tally.testsRun, 3);

      // The failures each test printed, by the test that printed them.
      std::string current;
      std::vector<std::string> withOpenFailure;
      for (const std::string& text : capture.texts())
      {
         if (text.rfind("-- Testing: ", 0) == 0)
            current = text.substr(12);
         else if (text == "** Failed: Unable to open zip file" &&
                  (withOpenFailure.empty() || withOpenFailure.back() != current))
            withOpenFailure.push_back(current);
      }
      std::sort(withOpenFailure.begin(), withOpenFailure.end());
      EXPECT_EQ(withOpenFailure, (std::vector<std::string>{"Zip/Misc", "Zip/Read", "Zip/Write"}));
      EXPECT_TRUE(capture.contains("** Failed: Failed to open baseline zip for read"));
      EXPECT_FALSE(std::filesystem::exists(dir / "unitTests"));
   }
}
