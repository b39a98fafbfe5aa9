// The crash-safe writer every save goes through: the old file stays byte for byte until the new
// one is whole on the disk, whatever goes wrong in between, and what a killed save left behind
// goes at the next save. (Saves killed for real, saver by saver, are tests/game/saveKillTest.cpp.)

#include "core/wholeFileWriter.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
   namespace fs = std::filesystem;

   const std::string OldBytes = "old contents\r\n";
   const std::string NewBytes = "the new contents, longer than the old\r\n";

   bool hasErrorMentioning(const ConsoleCapture& capture, const std::string& text)
   {
      for (const ConsoleCapture::Line& line : capture.lines())
         if (line.level == 2 && line.text.find(text) != std::string::npos)
            return true;
      return false;
   }

   class WholeFileWriterTest : public ::testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
      TempDirectory dir;
   };

   TEST_F(WholeFileWriterTest, TheOldFileStaysUntilTheCommitAndTheNewOneIsWholeAfter)
   {
      struct Case
      {
         const char* what;
         bool commit;
         std::string expected;
      };
      const Case cases[] = {
         {"committed", true, NewBytes},
         {"given up midway (dropped without a commit)", false, OldBytes},
      };
      for (const Case& entry : cases)
      {
         SCOPED_TRACE(entry.what);
         const std::string target = dir / "save.cs";
         dir.writeFile("save.cs", OldBytes);
         {
            WholeFileWriter writer;
            ASSERT_TRUE(writer.open(target.c_str()));
            writer.write(U32(NewBytes.size()), NewBytes.data());
            EXPECT_EQ(TempDirectory::readFile(target), OldBytes) << "nothing reaches the file before the commit";
            if (entry.commit)
               EXPECT_TRUE(writer.commit());
         }
         EXPECT_EQ(TempDirectory::readFile(target), entry.expected);
         EXPECT_FALSE(fs::exists(target + ".new"));
      }
   }

   TEST_F(WholeFileWriterTest, WhatAKilledSaveLeftIsRemovedByTheNextSave)
   {
      // A save killed after its first block: the old file whole, a cut new one beside it.
      dir.writeFile("prefs.cs", OldBytes);
      dir.writeFile("prefs.cs.new", std::string(9000, 'x'));
      const std::string target = dir / "prefs.cs";

      WholeFileWriter writer;
      ASSERT_TRUE(writer.open(target.c_str()));
      writer.write(U32(NewBytes.size()), NewBytes.data());
      ASSERT_TRUE(writer.commit());
      EXPECT_EQ(TempDirectory::readFile(target), NewBytes) << "none of the stale bytes came along";
      EXPECT_FALSE(fs::exists(target + ".new"));
   }

   TEST_F(WholeFileWriterTest, WhatStandsWhereTheNewFileGoesIsRemovedWithoutBeingFollowed)
   {
      // Whatever stands under "<name>.new" must never be what the save writes through: a link
      // there would send the bytes out of the folder and leave the save itself a link, a hard
      // link to another file would overwrite that file. Only a folder holding files stays.
      const std::string outsideBytes = "a file outside the save folder\n";
      struct Case
      {
         const char* what;
         std::function<void(const std::string& stale)> plant;
         bool saved;
      };
      const Case cases[] = {
         {"a killed save's file, hard-linked to a file outside",
          [&](const std::string& stale) { fs::create_hard_link(dir / "outside/kept.txt", stale); }, true},
         {"a link to a file outside",
          [&](const std::string& stale) { fs::create_symlink(dir / "outside/kept.txt", stale); }, true},
         {"a dangling link", [&](const std::string& stale) { fs::create_symlink(dir / "outside/planted.txt", stale); },
          true},
         {"a link to a folder", [&](const std::string& stale) { fs::create_directory_symlink(dir / "outside", stale); },
          true},
         {"an empty folder", [&](const std::string& stale) { fs::create_directory(stale); }, true},
         {"a folder holding files",
          [&](const std::string& stale) {
             fs::create_directory(stale);
             std::ofstream(stale + "/inside", std::ios::binary) << outsideBytes;
          },
          false},
      };
      int index = 0;
      for (const Case& entry : cases)
      {
         SCOPED_TRACE(entry.what);
         const std::string saveName = "game" + std::to_string(index++) + "/save.cs";
         const std::string target = dir / saveName;
         fs::remove_all(dir / "outside");
         dir.writeFile("outside/kept.txt", outsideBytes);
         dir.writeFile(saveName, OldBytes);
         const std::string stale = target + ".new";
         entry.plant(stale);

         ConsoleCapture capture;
         bool saved = false;
         {
            WholeFileWriter writer;
            if (writer.open(target.c_str()))
            {
               writer.write(U32(NewBytes.size()), NewBytes.data());
               saved = writer.commit();
            }
         }
         EXPECT_EQ(saved, entry.saved) << ::testing::PrintToString(capture.texts());
         EXPECT_FALSE(fs::is_symlink(target)) << "the save became a link";
         EXPECT_EQ(TempDirectory::readFile(target), entry.saved ? NewBytes : OldBytes);
         EXPECT_EQ(TempDirectory::readFile(dir / "outside/kept.txt"), outsideBytes) << "a file outside was written";
         EXPECT_FALSE(fs::exists(dir / "outside/planted.txt")) << "a file was made outside the folder";
         EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "outside"), fs::directory_iterator()), 1);
         if (entry.saved)
            EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
         else
         {
            EXPECT_EQ(TempDirectory::readFile(stale + "/inside"), outsideBytes) << "the folder is left as it was";
            EXPECT_TRUE(hasErrorMentioning(capture, "a folder holding files")) << ::testing::PrintToString(capture.texts());
         }
      }
   }

   TEST_F(WholeFileWriterTest, KeepingTheContentsAppendsAfterTheOldBytes)
   {
      // Longer than the stream's buffer, so the copy crosses blocks.
      const std::string old = std::string(20000, 'o') + "\r\n";
      dir.writeFile("binds.cs", old);
      const std::string target = dir / "binds.cs";
      WholeFileWriter writer;
      ASSERT_TRUE(writer.open(target.c_str(), true));
      EXPECT_EQ(writer.getPosition(), U32(old.size()));
      writer.write(U32(NewBytes.size()), NewBytes.data());
      ASSERT_TRUE(writer.commit());
      EXPECT_EQ(TempDirectory::readFile(target), old + NewBytes);

      // Appending to a file that is not there yet makes it.
      WholeFileWriter fresh;
      ASSERT_TRUE(fresh.open((dir / "fresh.cs").c_str(), true));
      fresh.write(U32(NewBytes.size()), NewBytes.data());
      ASSERT_TRUE(fresh.commit());
      EXPECT_EQ(TempDirectory::readFile(dir / "fresh.cs"), NewBytes);
   }

   TEST_F(WholeFileWriterTest, TheFileOnDiskIsReplacedAsItIs)
   {
      struct Case
      {
         const char* what;
         std::string asked;
      };
      // The file the game shipped is "Data/Prefs.CS"; the link leads to it from "link.cs".
      dir.writeFile("Data/Prefs.CS", OldBytes);
      fs::create_symlink(dir / "Data/Prefs.CS", dir / "link.cs");
      ::chmod((dir / "Data/Prefs.CS").c_str(), 0640);
      const Case cases[] = {
         {"a name spelt in another case", dir / "data/prefs.cs"},
         {"a symbolic link", dir / "link.cs"},
      };
      for (const Case& entry : cases)
      {
         SCOPED_TRACE(entry.what);
         dir.writeFile("Data/Prefs.CS", OldBytes);
         WholeFileWriter writer;
         ASSERT_TRUE(writer.open(entry.asked.c_str()));
         writer.write(U32(NewBytes.size()), NewBytes.data());
         ASSERT_TRUE(writer.commit());
         EXPECT_EQ(TempDirectory::readFile(dir / "Data/Prefs.CS"), NewBytes);
         EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "Data"), fs::directory_iterator()), 1)
            << "no second file beside it";
         EXPECT_TRUE(fs::is_symlink(dir / "link.cs")) << "the link still leads to the file";
         struct stat st;
         ASSERT_EQ(::stat((dir / "Data/Prefs.CS").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 0777, 0640u) << "the permissions stay";
      }
   }

   TEST_F(WholeFileWriterTest, ASaveThatCannotBeMadeLeavesTheOldFileAndSaysSo)
   {
      // Root may write anywhere, so the folders refuse by what is in the way, not by permissions.
      struct Case
      {
         const char* what;
         std::string target;
         std::string kept; // the file that must stay as it was, "" when there is none
      };
      dir.writeFile("blocker", OldBytes);
      dir.writeFile("game/save.cs", OldBytes);
      dir.writeFile("game/save.cs.new/inside", "a folder where the new file would go");
      dir.writeFile("game/folder.cs/inside", OldBytes);
      dir.writeFile("game/readOnly.cs", OldBytes);
      ::chmod((dir / "game/readOnly.cs").c_str(), 0444);
      std::vector<Case> cases = {
         {"a folder that is a file", dir / "blocker/save.cs", dir / "blocker"},
         {"the new file's name taken by a folder", dir / "game/save.cs", dir / "game/save.cs"},
         {"a folder where the file would be", dir / "game/folder.cs", dir / "game/folder.cs/inside"},
      };
      // Writing in place could not change a read-only file, so a rename must not either (root
      // may write any file, read-only or not).
      if (::geteuid() != 0)
         cases.push_back({"a read-only file", dir / "game/readOnly.cs", dir / "game/readOnly.cs"});
      for (const Case& entry : cases)
      {
         SCOPED_TRACE(entry.what);
         ConsoleCapture capture;
         WholeFileWriter writer;
         EXPECT_FALSE(writer.open(entry.target.c_str()));
         EXPECT_FALSE(writer.commit());
         EXPECT_TRUE(hasErrorMentioning(capture, entry.target)) << ::testing::PrintToString(capture.texts());
         EXPECT_EQ(TempDirectory::readFile(entry.kept), OldBytes);
      }
      EXPECT_TRUE(fs::exists(dir / "game/save.cs.new/inside")) << "nothing but a stale file of its own is removed";
      EXPECT_FALSE(fs::exists(dir / "game/folder.cs.new"));
   }

   TEST_F(WholeFileWriterTest, AWriteThatFailsMidwayLeavesTheOldFileAndSaysSo)
   {
      // A file-size limit stops the writes as a full disk would (for root too); the signal it
      // raises is ignored, so the writes fail instead.
      dir.writeFile("big.cs", OldBytes);
      const std::string target = dir / "big.cs";
      struct rlimit before;
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
      void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limited = before;
      limited.rlim_cur = 64 * 1024;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

      ConsoleCapture capture;
      bool committed = true;
      {
         WholeFileWriter writer;
         if (writer.open(target.c_str()))
         {
            const std::string block(4096, 'n');
            for (int i = 0; i < 64; ++i)
               writer.write(U32(block.size()), block.data());
            committed = writer.commit();
         }
      }
      ::setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, previous);

      EXPECT_FALSE(committed);
      EXPECT_TRUE(hasErrorMentioning(capture, target)) << ::testing::PrintToString(capture.texts());
      EXPECT_EQ(TempDirectory::readFile(target), OldBytes);
      EXPECT_FALSE(fs::exists(target + ".new"));
   }
}
