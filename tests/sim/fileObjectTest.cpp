// FileObject: reading lines of every ending, the per-user copy and write location, and object
// definitions. Fixture files are written by Python, so the bytes do not come from the engine.

#include "sim/fileObject.h"
#include "core/resManager.h"
#include "support/gameTreeSupport.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Runs each test against a fresh registered FileObject, driven by method name through the console
// as a script would, with both the game tree and the per-user folder inside the test's temporary
// directory.
class FileObjectTest : public GameTreeTest
{
protected:
   // The base fixture goes first because the steps after it use dir. XDG_DATA_HOME and the company
   // and product names together give the per-user folder that userFile spells out, so the three
   // must change together.
   void SetUp() override
   {
      GameTreeTest::SetUp();
      setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
      callScriptFunction({"setCompanyAndProduct", "Tests", "FileObject"});
      file = new FileObject;
      ASSERT_TRUE(file->registerObject());
   }
   // Tests may swap file for another object, but must leave it pointing at a live one, since it is
   // deleted here. That also closes whatever a test left open, before the base fixture is torn
   // down.
   void TearDown() override
   {
      file->deleteObject();
      unsetenv("XDG_DATA_HOME");
      GameTreeTest::TearDown();
   }

   /// Writes files of the game tree, each name with its bytes as a Python bytes expression, in one
   /// Python run.
   void writeWithPython(const std::vector<std::pair<std::string, std::string>>& files)
   {
      std::string program = "import os\n";
      // Names land inside single-quoted Python strings, so they must hold no quote or backslash. A
      // name without a folder has an empty dirname, which makedirs would reject, hence the '.'
      // fallback.
      for (const auto& [name, bytes] : files)
         program += "os.makedirs(os.path.dirname('" + name + "') or '.', exist_ok=True)\n"
                    "open('" + name + "','wb').write(" + bytes + ")\n";
      int status = 0;
      runPython(dir.path().string(), program, {}, &status);
      ASSERT_EQ(status, 0);
      ResourceManager::addPath(dir.path().c_str(), false);
   }

   // The count passed to executeArgs covers the method name and its arguments but not the object.
   // A null argument means none, while an empty string is still passed on.
   std::string call(const char* method, const char* argument = nullptr)
   {
      return argument ? Con::executeArgs(file, 2, method, argument) : Con::executeArgs(file, 1, method);
   }

   std::string userFile(const std::string& name) const { return dir / ("userdata/Tests/FileObject/" + name); }

   FileObject* file = nullptr;
};
} // namespace

TEST_F(FileObjectTest, EveryLineEndingEndsALine)
{
   // The bytes are Python source: the doubled backslashes reach Python as escapes, and Python
   // turns them into the real line endings.
   struct Case
   {
      const char* bytes;
      std::vector<std::string> lines;
   };
   // "\r\n" is one ending, but "\n\r" is two, which puts an empty line between "one" and "two". An
   // ending at the very end of the file adds no further empty line.
   const Case cases[] = {
      {"b'one\\r\\ntwo\\nthree\\r'", {"one", "two", "three"}},
      {"b'one\\r\\ntwo\\nthree'", {"one", "two", "three"}},
      {"b'one\\n\\rtwo'", {"one", "", "two"}},
      {"b'\\n\\n'", {"", ""}},
      {"b'solo'", {"solo"}},
   };
   std::vector<std::pair<std::string, std::string>> files;
   // The number is the size before the append, so files[i] belongs to cases[i].
   for (const Case& c : cases)
      files.emplace_back("game/lines" + std::to_string(files.size()) + ".txt", c.bytes);
   writeWithPython(files);
   for (size_t i = 0; i < files.size(); i++)
   {
      const Case& c = cases[i];
      SCOPED_TRACE(c.bytes);
      ASSERT_EQ(call("openForRead", files[i].first.c_str()), "1");
      std::vector<std::string> lines;
      // The longest case has three lines; the limit of 10 ends the loop if isEOF never turns to 1.
      while (call("isEOF") == "0" && lines.size() < 10)
         lines.push_back(call("readLine"));
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(call("readLine"), "");
      EXPECT_EQ(call("isEOF"), "1");
   }
}

TEST_F(FileObjectTest, PeekingLeavesThePositionAndStopsAt511Characters)
{
   // Before any open, the object answers as if at the end of a file.
   EXPECT_EQ(call("isEOF"), "1");
   EXPECT_EQ(call("readLine"), "");
   EXPECT_EQ(call("peekLine"), "");

   // The middle line is longer than the 511 characters a peek returns, so peeking cuts it while
   // readLine still gives all 600.
   writeWithPython({{"game/long.txt", "b'first\\r\\n' + b'x' * 600 + b'\\nlast'"}});
   ASSERT_EQ(call("openForRead", "game/long.txt"), "1");
   EXPECT_EQ(call("peekLine"), "first");
   EXPECT_EQ(call("peekLine"), "first");
   EXPECT_EQ(call("readLine"), "first");
   EXPECT_EQ(call("peekLine"), std::string(511, 'x'));
   EXPECT_EQ(call("readLine"), std::string(600, 'x'));
   EXPECT_EQ(call("readLine"), "last");
   EXPECT_EQ(call("isEOF"), "1");

   // A missing file leaves the object closed.
   EXPECT_EQ(call("openForRead", "missing.txt"), "0");
   EXPECT_EQ(call("isEOF"), "1");
}

TEST_F(FileObjectTest, ThePlayersCopyIsReadAndWritesGoToThePerUserFolder)
{
   // The same relative name holds different text in the two places, so the line read tells which
   // copy was opened.
   writeWithPython({{"data/settings.txt", "b'shipped\\r\\n'"}, {userFile("data/settings.txt"), "b'players\\r\\n'"}});
   ResourceManager::addPath(getPrefsPath());
   ASSERT_EQ(call("openForRead", "data/settings.txt"), "1");
   EXPECT_EQ(call("readLine"), "players");

   ASSERT_EQ(call("openForWrite", "data/x.txt"), "1");
   call("writeLine", "alpha");
   call("close");
   EXPECT_EQ(TempDirectory::readFile(userFile("data/x.txt")), "alpha\r\n");
   EXPECT_FALSE(std::filesystem::exists(dir / "data/x.txt"));

   ASSERT_EQ(call("openForAppend", "data/x.txt"), "1");
   call("writeLine", "beta");
   call("close");
   EXPECT_EQ(TempDirectory::readFile(userFile("data/x.txt")), "alpha\r\nbeta\r\n");

   // Writing truncates, and what was written reads back through the per-user copy.
   ASSERT_EQ(call("openForWrite", "data/x.txt"), "1");
   call("writeLine", "gamma");
   call("close");
   ASSERT_EQ(call("openForRead", "data/x.txt"), "1");
   EXPECT_EQ(call("readLine"), "gamma");

   // Names that would leave the per-user folder are refused.
   ConsoleCapture capture;
   // One step up from userdata/Tests/FileObject is userdata/Tests, which is where the next check
   // looks for the file.
   EXPECT_EQ(call("openForWrite", "../escape.txt"), "0");
   EXPECT_FALSE(std::filesystem::exists(dir / "userdata/Tests/escape.txt"));
}

TEST_F(FileObjectTest, AFileWrittenAnewReplacesTheOldOneAtCloseWhileAppendsGoInPlace)
{
   writeWithPython({{userFile("save.txt"), "b'old\\r\\n'"}});

   // Written anew: a save, which a game killed before the close must not lose.
   ASSERT_EQ(call("openForWrite", "save.txt"), "1");
   // Each line is 46 characters plus "\r\n", 48 bytes, so the loop writes 96000 bytes.
   for (int i = 0; i < 2000; ++i)
      call("writeLine", "a line long enough to pass the stream's buffer");
   EXPECT_EQ(TempDirectory::readFile(userFile("save.txt")), "old\r\n") << "the old file until the close";
   call("close");
   const std::string written = TempDirectory::readFile(userFile("save.txt"));
   EXPECT_EQ(written.size(), 2000u * 48u);
   EXPECT_FALSE(std::filesystem::exists(userFile("save.txt.new")));

   // Appended: a log, whose lines are on disk as they are written (past the buffer).
   ASSERT_EQ(call("openForAppend", "save.txt"), "1");
   for (int i = 0; i < 2000; ++i)
      call("writeLine", "a line long enough to pass the stream's buffer");
   // Read before the close, when the last lines may still be in the buffer, so only growth is
   // checked; the exact size of 192000 bytes is checked after it.
   EXPECT_GT(TempDirectory::readFile(userFile("save.txt")).size(), written.size());
   call("close");
   EXPECT_EQ(TempDirectory::readFile(userFile("save.txt")).size(), 2u * 2000u * 48u);

   // Deleting the object closes it like close.
   ASSERT_EQ(call("openForWrite", "save.txt"), "1");
   call("writeLine", "last");
   // No close call comes first, so the text checked below can only have reached the file through
   // the deletion. A new object then takes its place for TearDown to delete.
   file->deleteObject();
   file = new FileObject;
   ASSERT_TRUE(file->registerObject());
   EXPECT_EQ(TempDirectory::readFile(userFile("save.txt")), "last\r\n");
}

TEST_F(FileObjectTest, WriteObjectWritesADefinitionAfterItsPrefix)
{
   runScript("new ScriptObject(FileObjectWritten) { colour = \"red\"; };");
   ASSERT_EQ(call("openForWrite", "objects.cs"), "1");
   {
      ConsoleCapture capture;
      Con::executeArgs(file, 2, "writeObject", "NoSuchObjectAnywhere");
      EXPECT_TRUE(capture.contains("FileObject::writeObject - Invalid Object!"));
   }
   Con::executeArgs(file, 2, "writeObject", "FileObjectWritten");
   Con::executeArgs(file, 3, "writeObject", "FileObjectWritten", "// again\r\n");
   call("close");
   // The original has to go before the exec below, so that the colour read back comes from the
   // object the file creates.
   runScript("FileObjectWritten.delete();");

   const std::string text = TempDirectory::readFile(userFile("objects.cs"));
   const std::string opening = "new ScriptObject(FileObjectWritten) {\r\n";
   // Searching backwards from position 0 can match only at the start. The call without a prefix
   // argument therefore wrote "\r\n" ahead of the definition.
   EXPECT_EQ(text.rfind("\r\n" + opening, 0), 0u) << text;
   // Finds the end of the first definition. The comparison below skips the leading 2-byte "\r\n"
   // and takes the first text up to and including its 4-byte "};\r\n"; the second starts 10 bytes
   // later, past "// again\r\n", and runs to the end of the file.
   const size_t again = text.find("};\r\n// again\r\n" + opening);
   ASSERT_NE(again, std::string::npos) << text;
   // Both definitions are the same text.
   EXPECT_EQ(text.substr(2, again + 4 - 2), text.substr(again + 4 + 10));

   // The written text is script that makes the object again.
   runScript("exec(\"" + userFile("objects.cs") + "\");");
   EXPECT_EQ(runScript("return FileObjectWritten.colour;"), "red");
   runScript("FileObjectWritten.delete();");
}
