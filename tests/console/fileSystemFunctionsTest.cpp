// Script-relative file names and the file-system script functions, in a temporary game tree.

#include "console/fileNameExpansion.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
   std::string call(const std::vector<std::string>& args)
   {
      return callScriptFunction(args);
   }

   /// What expandFilename gives for name while the script scriptName runs.
   std::string expandInScript(const char* scriptName, const std::string& name)
   {
      // The name is passed through a global variable, not pasted into the source, so quotes or
      // backslashes in it need no escaping. The last argument of evaluate names the file the code
      // counts as part of, and that file is what "~" and "./" are resolved against.
      Con::setVariable("$expandInput", name.c_str());
      Con::evaluate("$expandOutput = expandFilename($expandInput);", false, scriptName);
      return Con::getVariable("$expandOutput");
   }

   using FileSystemFunctionsTest = GameTreeTest;
}

TEST_F(FileSystemFunctionsTest, NamesExpandRelativeToTheRunningScript)
{
   struct Case
   {
      const char* script; ///< null: no script running
      const char* name;
      const char* expected;
   };
   // For game/scripts/a.cs, "~" stands for the first directory of the script's path, so
   // "~/data/b.png" gives game/data/b.png, while "./" stands for its whole directory,
   // game/scripts. A name with neither prefix passes through unchanged, and so does every name
   // here when no script runs.
   const Case cases[] = {
      { "game/scripts/a.cs", "~/data/b.png", "game/data/b.png" },
      { "game/scripts/a.cs", "./b.cs", "game/scripts/b.cs" },
      { "game/scripts/a.cs", "data/b.png", "data/b.png" },
      { nullptr, "~/data/b.png", "~/data/b.png" },
      { nullptr, "./b.cs", "./b.cs" },
      // A script at the top of the tree has no mod directory to resolve against.
      { "main.cs", "~/x", "" },
      { "main.cs", "./x", "" },
   };
   for (const Case& c : cases)
   {
      // A null script must not reach expandInScript, which would hand it to evaluate as the file
      // name. Calling the function directly leaves no script file to resolve against.
      if (c.script)
         EXPECT_EQ(expandInScript(c.script, c.name), c.expected) << c.script << " " << c.name;
      else
         EXPECT_EQ(call({ "expandFilename", c.name }), c.expected) << c.name;
   }

   // The capture starts after the table, so the message has to come from the single call below and
   // not from the "main.cs" rows above.
   ConsoleCapture capture;
   expandInScript("main.cs", "~/x");
   EXPECT_TRUE(capture.contains("Illegal CodeBlock path detected (no mod directory): main.cs"));
}

TEST_F(FileSystemFunctionsTest, OverlongNamesFailInsteadOfOverflowing)
{
   ConsoleCapture capture;
   const std::string longName(1024, 'n');
   // The script function has no success flag to return, so a failed expansion shows as an empty
   // string plus an error holding the complete name.
   EXPECT_EQ(call({ "expandFilename", longName }), "");
   EXPECT_TRUE(capture.contains("Buffer overflow attempting to expand filename: " + longName));

   // Eight bytes hold seven characters and the terminating zero. "12345678" would need nine bytes
   // and must fail, while "1234567" needs exactly eight and must fit. After the failure the buffer
   // has to hold an empty string, so a caller that ignores the result never reads a cut name.
   char small[8];
   EXPECT_FALSE(Con::expandFilename(small, sizeof(small), "12345678"));
   EXPECT_STREQ(small, "");
   EXPECT_TRUE(Con::expandFilename(small, sizeof(small), "1234567"));
}

TEST_F(FileSystemFunctionsTest, ScriptNamesExpandToAbsolutePathsAndCollapseBack)
{
   // The tree lies in a temporary directory, so the expected absolute paths are built from its
   // location at run time.
   const std::string root = dir.path().string();
   char out[1024];

   ConsoleCapture capture;
   // An unknown expando is no failure: the call returns true, "^tools" stays in the name as plain
   // text and the root is put in front. Only the log tells that it was ignored.
   ASSERT_TRUE(Con::expandScriptFilename(out, sizeof(out), "^tools/x.cs"));
   EXPECT_EQ(std::string(out), root + "/^tools/x.cs");
   EXPECT_TRUE(capture.contains("expandScriptFilename - Ignoring invalid path expando \"tools\""));

   // This expansion also returns true although "~" could not be resolved, so the log message is
   // what the test relies on.
   ASSERT_TRUE(Con::expandScriptFilename(out, sizeof(out), "~/x.cs"));
   EXPECT_TRUE(capture.contains("expandScriptFilename - ~ expansion failed for mod and ^game when processing '~/x.cs'"));

   ASSERT_TRUE(Con::expandScriptFilename(out, sizeof(out), "game/a.cs"));
   EXPECT_EQ(std::string(out), root + "/game/a.cs");
   // Collapsing undoes the expansion for a path below the root. A path elsewhere, such as the one
   // tried next, has no shorter form and comes back as it was.
   ASSERT_TRUE(Con::collapseScriptFilename(out, sizeof(out), (root + "/game/a.cs").c_str()));
   EXPECT_STREQ(out, "game/a.cs");
   ASSERT_TRUE(Con::collapseScriptFilename(out, sizeof(out), "/elsewhere/b.cs"));
   EXPECT_STREQ(out, "/elsewhere/b.cs");
}

TEST(FileNameParts, SplitAtSlashesAndDots)
{
   // This suite does not use the game tree fixture, so it has to start the simulation itself
   // before any script function can be called.
   startSimForTests();
   struct Case
   {
      const char* function;
      const char* name;
      const char* expected;
   };
   // In "a\b.c\d.e.f" the last slash of either kind separates the path, returned with forward
   // slashes as a/b.c, from the name d.e.f. The last dot of the name then gives the base d.e and
   // the extension .f, which keeps its dot.
   const Case cases[] = {
      { "fileBase", "a\\b.c\\d.e.f", "d.e" },
      { "fileExt", "a\\b.c\\d.e.f", ".f" },
      { "filePath", "a\\b.c\\d.e.f", "a/b.c" },
      { "fileName", "a\\b.c\\d.e.f", "d.e.f" },
      { "fileExt", "dir.v2/readme", ".v2/readme" },
      { "fileBase", "noext", "noext" },
      { "fileName", "plain.cs", "plain.cs" },
      { "filePath", "plain.cs", "" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(call({ c.function, c.name }), c.expected) << c.function << "(" << c.name << ")";
}

TEST_F(FileSystemFunctionsTest, SearchTestMeasureAndDelete)
{
   dir.writeFile("game/a.png", "1234");
   dir.writeFile("game/b.png", "5");
   dir.writeFile("game/c.txt", "");
   dir.writeFile("game/sub/deep/d.txt", "x");
   ResourceManager::addPath(dir.path().c_str(), false);

   // The order of the matches is not fixed, so either file may come first. The checks below
   // compare with this result instead of a literal name.
   const std::string first = call({ "findFirstFile", "game/*.png" });
   EXPECT_TRUE(first == "game/a.png" || first == "game/b.png") << first;
   // Counting restarts a search under way.
   EXPECT_EQ(call({ "getFileCount", "game/*.png" }), "2");
   // After the count the search hands out its first match again, then the other file, then an
   // empty string once both are used up.
   EXPECT_EQ(call({ "findNextFile", "game/*.png" }), first);
   const std::string second = call({ "findNextFile", "game/*.png" });
   EXPECT_NE(second, first);
   EXPECT_EQ(call({ "findNextFile", "game/*.png" }), "");
   // '*' runs across '/', so the deeper text file matches too.
   EXPECT_EQ(call({ "getFileCountMultiExpr", "game/*.png\tgame/*.txt" }), "4");

   EXPECT_EQ(call({ "isFile", "game/a.png" }), "1");
   EXPECT_EQ(call({ "isFile", "game/none.png" }), "0");
   // The size is that of the content "1234". A missing file and a directory both give -1, which no
   // real size can be.
   EXPECT_EQ(call({ "fileSize", "game/a.png" }), "4");
   EXPECT_EQ(call({ "fileSize", "game/none.png" }), "-1");
   EXPECT_EQ(call({ "fileSize", "game" }), "-1");
   EXPECT_NE(call({ "getFileCRC", "game/a.png" }), "-1");
   EXPECT_EQ(call({ "getFileCRC", "game/none.png" }), "-1");

   // The last argument limits the depth: with 0 only game itself is listed although it has
   // subfolders, with 5 the walk reaches sub/deep. Entries are relative to the directory asked for
   // and separated by tabs.
   EXPECT_EQ(call({ "getDirectoryList", "/", "0" }), "game");
   EXPECT_EQ(call({ "getDirectoryList", "game", "5" }), "sub\tsub/deep");

   EXPECT_EQ(call({ "fileDelete", "game/c.txt" }), "1");
   // This asks the disk directly, so the deletion is proved without relying on the script
   // functions under test.
   EXPECT_FALSE(std::filesystem::exists(dir / "game/c.txt"));
   EXPECT_EQ(call({ "fileDelete", "game/c.txt" }), "0");
}

// A name without a directory is a file of the game's folder, found like one in a subfolder.
TEST_F(FileSystemFunctionsTest, BareNamesAreFilesOfTheCurrentFolder)
{
   dir.writeFile("main.cs", "// entry");
   dir.writeFile("hello.txt", "hello");
   dir.writeFile("sub/a.txt", "a");
   ResourceManager::addPath(dir.path().c_str(), false);

   struct Case
   {
      // The member has the same name as the helper function: in the loop, c.call is the argument
      // list and plain call(...) runs it. Rows need at least two entries, because the failure
      // message prints the first two.
      std::vector<std::string> call;
      const char* expected;
   };
   const std::string crc = call({ "getFileCRC", "sub/a.txt" });
   const Case cases[] = {
      { { "isFile", "main.cs" }, "1" },
      { { "isFile", "hello.txt" }, "1" },
      { { "isFile", "sub/a.txt" }, "1" },
      { { "isFile", "./hello.txt" }, "1" },
      { { "isFile", "missing.txt" }, "0" },
      { { "isFile", "a.txt" }, "0" }, // a file of a subfolder is not one of the folder itself
      { { "fileSize", "hello.txt" }, "5" },
      { { "getFileCRC", "missing.txt" }, "-1" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(call(c.call), c.expected) << c.call[0] << "(" << c.call[1] << ")";
   // This check comes before the comparison below, which would also hold if both lookups failed
   // with -1.
   EXPECT_NE(call({ "getFileCRC", "hello.txt" }), "-1");
   EXPECT_EQ(call({ "getFileCRC", "hello.txt" }), call({ "getFileCRC", dir / "hello.txt" }));
   EXPECT_NE(crc, "-1");

   // Written and read back by bare name: object files and archive entries both ways.
   runScript("new ScriptObject(BareSaved) { note = \"kept\"; };");
   EXPECT_EQ(call({ "saveObject", "BareSaved", "saved.obj" }), "1");
   // The original is deleted before loading, so the note read back can only come from the file.
   runScript("BareSaved.delete();");
   const std::string loaded = call({ "loadObject", "saved.obj" });
   // The returned id is pasted into the script text that follows, so the test stops here if
   // loading gave 0.
   ASSERT_NE(loaded, "0");
   EXPECT_EQ(runScript("return " + loaded + ".note;"), "kept");
   runScript(loaded + ".delete();");

   // The object is kept in a global variable because each runScript call is a separate piece of
   // code. The archive is closed after writing and opened again for reading, so the entry has to
   // survive in the file.
   runScript("$bareZip = new ZipObject();");
   EXPECT_EQ(runScript("return $bareZip.openArchive(\"pack.zip\", \"Write\");"), "1");
   EXPECT_EQ(runScript("return $bareZip.addFile(\"hello.txt\", \"in/hello.txt\");"), "1");
   runScript("$bareZip.closeArchive();");
   EXPECT_EQ(runScript("return $bareZip.openArchive(\"pack.zip\");"), "1");
   EXPECT_EQ(runScript("return $bareZip.extractFile(\"in/hello.txt\", \"copy.txt\");"), "1");
   runScript("$bareZip.closeArchive(); $bareZip.delete();");
   EXPECT_EQ(TempDirectory::readFile(dir / "copy.txt"), "hello");
   // The copy was made after the path was added, so a file that appears later must be found by its
   // bare name too.
   EXPECT_EQ(call({ "isFile", "copy.txt" }), "1");
}

TEST_F(FileSystemFunctionsTest, WriteableNamesLieInThePerUserFolder)
{
   const std::string userData = dir / "userdata";
   // Pointing the data directory into the temporary tree keeps the test independent of the user's
   // real one. The environment belongs to the whole process, so the variable is removed again at
   // the end.
   setenv("XDG_DATA_HOME", userData.c_str(), 1);
   Con::setVariable("$Game::CompanyName", "Tests");
   Con::setVariable("$Game::ProductName", "Writeable");
   // No such file exists: the answer depends on where the name would lie, and ".." in the next one
   // leads out of the folder.
   EXPECT_EQ(call({ "isWriteableFileName", "saves/slot1.sav" }), "1");
   EXPECT_EQ(call({ "isWriteableFileName", "../escape.sav" }), "0");
   unsetenv("XDG_DATA_HOME");
}
