/*
 * Runs the platform's file functions against real files and checks path arithmetic, the states of
 * a File, lookup that ignores case, directory walks, the preferences and temporary folders, and
 * operations on single entries. Every test gets a fresh temporary directory from the fixture and
 * builds its own small tree there; rules with many variants are tables of cases run in a loop.
 * Some state belongs to the whole process: environment variables are put back by a scope object,
 * and the list of excluded directories is emptied after each test. Console variables are not
 * restored by the fixture, so a test that depends on one sets it first.
 */
#include "console/console.h"
#include "host/fileSystem.h"
#include "platform/platformFile.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
   /// Sets an environment variable for one test and puts the old value back.
   class ScopedEnvironment
   {
   public:
      // A null value removes the variable for the scope, which is how a test gets the fallback for
      // an unset one.
      ScopedEnvironment(const char* name, const char* value) : mName(name)
      {
         // The old value is copied before the change, since setenv may invalidate the pointer
         // getenv returned.
         if (const char* old = std::getenv(name))
            mOld = old;
         if (value)
            setenv(name, value, 1);
         else
            unsetenv(name);
      }
      // Objects for the same variable may be nested: they are destroyed in reverse order, so the
      // inner one restores the outer one's value and the outer one the original.
      ~ScopedEnvironment()
      {
         if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
         else
            unsetenv(mName.c_str());
      }

   private:
      std::string mName;
      // Empty optional means the variable did not exist, which is different from existing with an
      // empty value.
      std::optional<std::string> mOld;
   };

   class FileLayer : public testing::Test
   {
   protected:
      // The console is started once for the suite, not for each test; the tests set console
      // variables and capture its messages.
      static void SetUpTestSuite() { startConsoleForTests(); }
      // The excluded names outlive the fixture object, and a leftover one would hide directories
      // from a later walk.
      void TearDown() override { Platform::clearExcludedDirectories(); }
      TempDirectory dir;
   };

   // The size can be chosen so that a test can see a result being cut. Returning a std::string
   // copies the text before the buffer is freed.
   std::string full(const char* path, const char* base, U32 size = 1024)
   {
      std::vector<char> buffer(size);
      return Platform::makeFullPath(path, buffer.data(), size, base);
   }

   TEST_F(FileLayer, MakeFullPathResolvesDotsAgainstTheBase)
   {
      struct Case
      {
         const char* path;
         const char* base;
         // Each ".." drops one directory of the base: "../x" against "/g/h" loses h and gives
         // "/g/x". Surplus ones stop at the root, so three of them give "/x" just as two do, and
         // after a drive the root is "c:/".
         const char* expected;
      } cases[] = {
         {"/data/a.png", "/g", "/data/a.png"}, // rooted paths stay rooted at '/'
         {"a\\b", "/g", "/g/a/b"},
         {"../x", "/g/h", "/g/x"},
         {"../../x", "/g/h", "/x"},
         {"../../../x", "/g/h", "/x"},
         {"./x", "/g/h", "/g/h/x"},
         {"a/./b/../c", "/g/", "/g/a/c"},
         {"a\\b", "c:/g", "c:/g/a/b"},
         {"../../x", "c:/g/h", "c:/x"},
         {"c:/abs", "/g", "c:/abs"},
      };
      for (const Case& c : cases)
         EXPECT_EQ(full(c.path, c.base), c.expected) << c.path << " against " << c.base;
      // Eight bytes hold seven characters and the closing zero, so "/base/name" is cut to
      // "/base/n".
      EXPECT_EQ(full("name", "/base", 8), "/base/n");

      char buffer[1024];
      // With no base given, the current directory takes its place.
      const std::string current = Platform::getCurrentDirectory();
      EXPECT_EQ(std::string(Platform::makeFullPath("x", buffer, sizeof(buffer))), current + "/x");
   }

   TEST_F(FileLayer, MakeRelativeAndStripBasePaths)
   {
      struct RelativeCase
      {
         const char* path;
         const char* base;
         // The shared leading directories are dropped, then one ".." stands for each directory
         // left in the base: from "/a/x" to "/a/b/c.cs" that is up out of x and down into b. Whole
         // names are compared, without regard to case, so "/a/bc" shares only "/a" with "/a/b". A
         // path that is not rooted comes back as it was.
         const char* expected;
      } relative[] = {
         {"c:/a", "c:/a/b", ".."},
         {"/a/b/c.cs", "/a/x", "../b/c.cs"},
         {"/a/b/c", "/a/b", "c"},
         {"/A/B/c", "/a/b/", "c"},
         {"/a/bc", "/a/b", "../bc"},
         {"/a", "/a/b/c", "../.."},
         {"/a/b", "/a/b", "."},
         {"/a/b/", "/a/b", "./"},
         {"rel/x", "/a", "rel/x"},
      };
      for (const RelativeCase& c : relative)
         EXPECT_STREQ(Platform::makeRelativePath(c.path, c.base), c.expected) << c.path << " from " << c.base;

      struct StripCase
      {
         const char* path;
         const char* base;
         const char* expected; // null: no match
      } strip[] = {
         {"/game/data/x.cs", "/game", "data/x.cs"},
         {"/game/data/x.cs", "/game/", "data/x.cs"},
         {"/GAME/x", "/game", "x"},
         {"/game", "/game", ""},
         {"/gamefoo/x", "/game", nullptr}, // not a directory boundary
         {"/other/x", "/game", nullptr},
         {"/x", "", nullptr},
      };
      // Two failures must be told apart here: "" means the path is the base itself, null means it
      // does not lie under the base at all.
      for (const StripCase& c : strip)
      {
         const char* result = Platform::stripBasePath(c.path, c.base);
         if (c.expected)
            EXPECT_STREQ(result, c.expected) << c.path << " minus " << c.base;
         else
            EXPECT_EQ(result, nullptr) << c.path << " minus " << c.base;
      }

      // The last prefix tried is the preferences folder: keep it inside the test's directory.
      ScopedEnvironment xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
      Platform::setMainScriptDir(dir.path().c_str());
      const std::string inside = dir / "scripts/main.cs";
      // A path under the main script's directory loses that prefix; one under no known folder is
      // returned whole.
      EXPECT_STREQ(Platform::stripKnownPrefix(inside.c_str()), "scripts/main.cs");
      EXPECT_STREQ(Platform::stripKnownPrefix("/elsewhere/x"), "/elsewhere/x");
   }

   TEST_F(FileLayer, FileStatusMachine)
   {
      File file;
      EXPECT_EQ(file.getStatus(), File::Closed);
      // A failed open does not spoil the object: the same File is opened for writing next.
      EXPECT_EQ(file.open((dir / "missing").c_str(), File::Read), File::IOError);

      const std::string path = dir / "data.bin";
      ASSERT_EQ(file.open(path.c_str(), File::Write), File::Ok);
      EXPECT_TRUE(file.hasCapability(File::FileWrite));
      EXPECT_FALSE(file.hasCapability(File::FileRead));
      EXPECT_EQ(file.write(5, "hello"), File::Ok);
      EXPECT_EQ(file.getSize(), 5u);
      file.close();

      ASSERT_EQ(file.open(path.c_str(), File::Read), File::Ok);
      // The file has five bytes, so position 5 is just past the last one. That is reported as EOS
      // at once, before anything is read.
      EXPECT_EQ(file.setPosition(5), File::EOS);
      char out[8] = {};
      // Starts at 99 so that the 0 expected below can only have been written by read.
      U32 got = 99;
      EXPECT_EQ(file.read(1, out, &got), File::EOS); // refused, unchanged
      EXPECT_EQ(got, 0u);
      // With false the offset counts from the current position: 5 - 2 = 3, which leaves "lo" to be
      // read.
      EXPECT_EQ(file.setPosition(-2, false), File::Ok);
      EXPECT_EQ(file.getPosition(), 3u);
      EXPECT_EQ(file.read(4, out, &got), File::EOS); // two came
      EXPECT_EQ(got, 2u);
      EXPECT_EQ(std::string(out, 2), "lo");
      // Moving back takes the file out of EOS, so reading works again.
      EXPECT_EQ(file.setPosition(0), File::Ok);
      // Reading exactly up to the end is still Ok; EOS is for a read that got fewer bytes than it
      // asked for.
      EXPECT_EQ(file.read(5, out, &got), File::Ok);
      EXPECT_EQ(file.close(), File::Closed);
      EXPECT_EQ(file.getSize(), 0u);
      // After close the size is 0 and a move is answered with Closed, without an error status.
      EXPECT_EQ(file.setPosition(0), File::Closed);

      // A directory is no file.
      EXPECT_NE(file.open(dir.path().c_str(), File::Read), File::Ok);
   }

   TEST_F(FileLayer, NamesMatchWithoutCaseWhenTheSpellingDiffers)
   {
      dir.writeFile("Data/Sprites/A.PNG", "png");
      // Every part of the path differs in case from the disk, the directories as well as the file
      // name.
      const std::string loose = dir / "data/sprites/a.png";
      File file;
      ASSERT_EQ(file.open(loose.c_str(), File::Read), File::Ok);
      char out[3];
      EXPECT_EQ(file.read(3, out), File::Ok);
      EXPECT_EQ(std::string(out, 3), "png");
      file.close();
      // Backslashes are taken as separators here too.
      EXPECT_TRUE(Platform::isFile((dir / "DATA\\sprites\\a.Png").c_str()));
      EXPECT_TRUE(Platform::isDirectory((dir / "data/SPRITES").c_str()));
      EXPECT_EQ(Platform::getFileSize(loose.c_str()), 3);

      // A new file goes into the directory found that way, not into a second one.
      ASSERT_EQ(file.open((dir / "data/new.txt").c_str(), File::Write), File::Ok);
      file.close();
      EXPECT_TRUE(fs::exists(dir.path() / "Data/new.txt"));
      // This check needs a file system that tells case apart; on another one "data" would be found
      // as "Data".
      EXPECT_FALSE(fs::exists(dir.path() / "data"));

      // The exact spelling wins when both exist.
      dir.writeFile("Data/b.txt", "lower");
      // Both texts are five letters long, so the same read shows which of the two files was
      // opened.
      dir.writeFile("Data/B.txt", "upper");
      ASSERT_EQ(file.open((dir / "Data/B.txt").c_str(), File::Read), File::Ok);
      char five[5];
      file.read(5, five);
      EXPECT_EQ(std::string(five, 5), "upper");
   }

   // Directory entries come in no fixed order, so both sides are sorted before they are compared.
   // The argument is taken by value, so callers keep their order and can pass a braced list.
   std::vector<std::string> sorted(std::vector<std::string> names)
   {
      std::sort(names.begin(), names.end());
      return names;
   }

   TEST_F(FileLayer, WalksSkipExcludedNamesLinksBackAndOddEntries)
   {
      const std::string game = dir / "game";
      dir.writeFile("game/a.cs", "1");
      dir.writeFile("game/sub1/b.cs", "22");
      dir.writeFile("game/sub1/.svn/entries", "x");
      dir.writeFile("game/sub2/deep/c.cs", "333");
      dir.writeFile("game/CVS/Root", "x");
      // A walk that followed this link would enter game again and again without end.
      fs::create_directory_symlink(dir.path() / "game", dir.path() / "game/sub2/loop"); // back to the top
      fs::create_symlink(dir.path() / "nowhere", dir.path() / "game/dangling");

      // The names are given twice on purpose: listFiles below works with the list filled by hand,
      // while listDirectories, called after that list is cleared, gets them from this preference.
      Con::setVariable("$Pref::ResourceManager::excludedDirectories", ".svn;CVS");
      Platform::addExcludedDirectory(".svn");
      Platform::addExcludedDirectory("CVS");
      EXPECT_TRUE(Platform::isExcludedDirectory(".svn"));
      // Excluded names are compared with case, unlike the file lookups.
      EXPECT_FALSE(Platform::isExcludedDirectory("cvs"));

      Vector<Platform::FileInfo> files;
      ASSERT_TRUE(Platform::listFiles(game.c_str(), files, -1));
      std::vector<std::string> found;
      for (const Platform::FileInfo& info : files)
         found.push_back(std::string(info.pFullPath) + "|" + info.pFileName + "|" + std::to_string(info.fileSize));
      EXPECT_EQ(sorted(found), sorted({game + "|a.cs|1", game + "/sub1|b.cs|2", game + "/sub2/deep|c.cs|3"}));

      files.clear();
      // Depth 0 stays in the folder itself, while -1 above goes all the way down.
      Platform::listFiles(game.c_str(), files, 0);
      ASSERT_EQ(files.size(), 1u);
      EXPECT_STREQ(files[0].pFileName, "a.cs");
      Platform::clearExcludedDirectories();

      struct Case
      {
         std::string base;
         S32 depth;
         bool noBasePath;
         // Depth 0 here still lists the base and its direct children, but not sub2/deep. With
         // noBasePath the base entry goes and its text is cut from the others, so "/sub1" keeps
         // its slash, unless the base was given with a trailing one: then "sub1" is left.
         std::vector<std::string> expected;
      } cases[] = {
         {game, -1, false, {game, game + "/sub1", game + "/sub2", game + "/sub2/deep"}},
         {game, -1, true, {"/sub1", "/sub2", "/sub2/deep"}},
         {game, 0, false, {game, game + "/sub1", game + "/sub2"}},
         {game + "/", -1, false, {game + "/", game + "/sub1", game + "/sub2", game + "/sub2/deep"}},
         {game + "/", 0, true, {"sub1", "sub2"}},
      };
      for (const Case& c : cases)
      {
         Vector<InternedString> directories;
         ASSERT_TRUE(Platform::listDirectories(c.base.c_str(), directories, c.depth, c.noBasePath));
         std::vector<std::string> names(directories.begin(), directories.end());
         EXPECT_EQ(sorted(names), sorted(c.expected)) << c.base << " depth " << c.depth << " noBase " << c.noBasePath;
      }
      // The walk loaded the excluded names from the preference and dropped them again.
      EXPECT_FALSE(Platform::isExcludedDirectory(".svn"));

      EXPECT_TRUE(Platform::hasSubDirectory(game.c_str()));
      EXPECT_FALSE(Platform::hasSubDirectory((game + "/sub2/deep").c_str()));
      EXPECT_FALSE(Platform::hasSubDirectory((game + "/sub1/.svn").c_str()));
      // The excluded list is empty by now, as checked above, and still a folder whose only child
      // is .svn counts as having none.
      dir.writeFile("only/.svn/x", "");
      EXPECT_FALSE(Platform::hasSubDirectory((dir / "only").c_str()));
      EXPECT_TRUE(Platform::isSubDirectory(game.c_str(), "sub1"));
      // The name must match exactly, although isDirectory accepts another case.
      EXPECT_FALSE(Platform::isSubDirectory(game.c_str(), "SUB1"));
      EXPECT_FALSE(Platform::isSubDirectory(game.c_str(), "a.cs"));
      EXPECT_FALSE(Platform::isFile((game + "/dangling").c_str()));
   }

   TEST_F(FileLayer, PreferencesPathLivesUnderTheUserDataFolder)
   {
      // Neither of the two levels exists yet, so the check further down proves that the whole
      // chain is created.
      const std::string dataHome = dir / "xdg/data";
      ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.c_str());
      // Empty names select the built-in defaults for the two folders below the data directory.
      Con::setVariable("$Game::CompanyName", "");
      Con::setVariable("$Game::ProductName", "");

      EXPECT_STREQ(getPrefsPath("prefs.cs"), (dataHome + "/Hollowmill/Zemorakit/prefs.cs").c_str());
      EXPECT_STREQ(getPrefsPath(), (dataHome + "/Hollowmill/Zemorakit").c_str());
      EXPECT_TRUE(fs::is_directory(dataHome)); // created when missing
      Con::setVariable("$Game::CompanyName", "Acme");
      Con::setVariable("$Game::ProductName", "Rocket");
      EXPECT_STREQ(getPrefsPath("x/y.cs"), (dataHome + "/Acme/Rocket/x/y.cs").c_str());
      // Emptied again so that later tests in this process get the defaults.
      Con::setVariable("$Game::CompanyName", "");
      Con::setVariable("$Game::ProductName", "");

      // The last name is an ordinary file name with two dots in it. It is refused as well, so the
      // rule looks at the text and not at whole path parts.
      for (const char* name : {"a/../b", "..", "./prefs.cs", "x/./y", "~/prefs.cs", "prefs..cs"})
      {
         // A new capture for each name, so the message found must come from this call and not from
         // an earlier round.
         ConsoleCapture capture;
         EXPECT_EQ(getPrefsPath(name), nullptr) << name;
         EXPECT_TRUE(capture.contains(std::string("getPrefsPath - Filename (") + name + ") cannot be relative."))
            << name;
      }

      // Without XDG_DATA_HOME the folder is ~/.local/share.
      ScopedEnvironment noXdg("XDG_DATA_HOME", nullptr);
      ScopedEnvironment home("HOME", (dir / "home").c_str());
      EXPECT_STREQ(Platform::getUserDataDirectory(), (dir / "home/.local/share").c_str());
      EXPECT_TRUE(fs::is_directory(dir.path() / "home/.local/share"));
   }

   TEST_F(FileLayer, TemporaryFilesAreCreatedExclusively)
   {
      ScopedEnvironment tmp("TMPDIR", dir.path().c_str());
      EXPECT_STREQ(Platform::getTempDirectory(), dir.path().c_str());

      const char* name = Platform::makeTempFileName();
      ASSERT_NE(name, nullptr);
      // The directory's path goes into the pattern unescaped, so its dots match any character;
      // only the name after it is checked strictly, with eight and two lower-case hex digits.
      EXPECT_TRUE(std::regex_match(name, std::regex(dir.path().string() + "/zmk\\.[0-9a-f]{8}\\.[0-9a-f]{2}\\.tmp")))
         << name;
      // The name is taken: the file already exists, empty, private and no link.
      const fs::file_status status = fs::symlink_status(name);
      EXPECT_EQ(status.type(), fs::file_type::regular);
      EXPECT_EQ(fs::file_size(name), 0u);
      // No permission bit may be set for the group or for others.
      EXPECT_EQ(status.permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
      EXPECT_NE(Platform::makeTempFileName(), name);

      // A link planted at a name is never written through, whether its target exists or not.
      dir.writeFile("victim", "precious");
      const fs::path planted = dir.path() / "zmk.planted.tmp";
      fs::create_symlink(dir.path() / "victim", planted);
      // Exclusive creation fails if any entry has the name. A link counts as one, so its target is
      // not opened and "precious" survives.
      EXPECT_EQ(Host::createFileExclusive(planted.c_str()), Host::FileError::AlreadyExists);
      EXPECT_EQ(TempDirectory::readFile(dir / "victim"), "precious");
      const fs::path dangling = dir.path() / "zmk.dangling.tmp";
      // The harder case: asking whether the file exists follows the link and says no, so a check
      // followed by an ordinary create would make the target. The last check shows that it was not
      // made.
      fs::create_symlink(dir.path() / "target-not-there", dangling);
      EXPECT_EQ(Host::createFileExclusive(dangling.c_str()), Host::FileError::AlreadyExists);
      EXPECT_FALSE(fs::exists(dir.path() / "target-not-there"));

      // Placed over the first TMPDIR setting: a value that names no directory is passed over in
      // favour of /tmp.
      ScopedEnvironment bad("TMPDIR", (dir / "does-not-exist").c_str());
      EXPECT_STREQ(Platform::getTempDirectory(), "/tmp");
   }

   TEST_F(FileLayer, EntryOperations)
   {
      dir.writeFile("f.txt", "abc");
      const std::string file = dir / "f.txt";
      // A single name of 260 bytes is longer than the 255 that common Linux file systems take, so
      // renaming to it must fail, and the source must still be there afterwards.
      const std::string longName = dir.path().string() + "/" + std::string(260, 'n');
      EXPECT_FALSE(Platform::fileRename(file.c_str(), longName.c_str()));
      EXPECT_FALSE(Platform::fileRename(nullptr, file.c_str()));
      EXPECT_TRUE(fs::exists(file));
      EXPECT_TRUE(Platform::fileRename(file.c_str(), (dir / "g.txt").c_str()));
      EXPECT_TRUE(Platform::isFile((dir / "g.txt").c_str()));
      EXPECT_FALSE(Platform::isFile(""));
      EXPECT_FALSE(Platform::isFile(nullptr));

      // Only the part before the last '/' is created: p, q and r become directories, file.cs does
      // not appear.
      EXPECT_TRUE(Platform::createPath((dir / "p/q/r/file.cs").c_str()));
      EXPECT_TRUE(Platform::isDirectory((dir / "p/q/r").c_str()));
      EXPECT_FALSE(fs::exists(dir.path() / "p/q/r/file.cs"));
      EXPECT_EQ(Platform::getFileSize((dir / "p").c_str()), -1);
      // deleteFile removes an empty directory too. r is empty, whereas p still holds q and is
      // refused.
      EXPECT_TRUE(Platform::deleteFile((dir / "p/q/r").c_str()));
      EXPECT_FALSE(Platform::deleteFile((dir / "p").c_str())); // not empty
      EXPECT_TRUE(Platform::deleteFile((dir / "g.txt").c_str()));
      EXPECT_FALSE(Platform::deleteFile(longName.c_str()));

      dir.writeFile("old", "1");
      // Set back by an hour so that the order of the two files does not hang on how finely the
      // file system records time.
      fs::last_write_time(dir.path() / "old", fs::file_time_type::clock::now() - std::chrono::hours(1));
      dir.writeFile("new", "2");
      U32 oldCreated[2], oldWritten[2], newCreated[2], newWritten[2];
      ASSERT_TRUE(Platform::getFileTimes((dir / "old").c_str(), oldCreated, oldWritten));
      ASSERT_TRUE(Platform::getFileTimes((dir / "new").c_str(), newCreated, newWritten));
      EXPECT_FALSE(Platform::getFileTimes((dir / "none").c_str(), oldCreated, oldWritten));
      EXPECT_EQ(Platform::compareFileTimes(newWritten, oldWritten), 1);
      EXPECT_EQ(Platform::compareFileTimes(oldWritten, newWritten), -1);
      EXPECT_EQ(Platform::compareFileTimes(oldWritten, oldWritten), 0);
      // The second element is the high word and decides first: 2 beats 1 even though the low word
      // on the other side is the largest possible.
      const U32 highWins[2] = {0, 2}, lowOnly[2] = {0xFFFFFFFF, 1};
      EXPECT_EQ(Platform::compareFileTimes(highWins, lowOnly), 1);
      // The created time may not come after the written one, even for this file, whose written
      // time was moved into the past.
      EXPECT_LE(Platform::compareFileTimes(oldCreated, oldWritten), 0);
      // File times count 100 ns steps since 1601: anything written now is far past 2020.
      const U64 written = (U64(newWritten[1]) << 32) | newWritten[0];
      // The limit is 13222310400 seconds in 100 ns steps. Less the 11644473600 seconds from 1601
      // to 1970 that leaves 1577836800, the Unix time at which 2020 began.
      EXPECT_GT(written, 132223104000000000ull);

      EXPECT_STRNE(Platform::getExecutablePath(), "");
      // Despite the name, the result is the folder and not the program file.
      EXPECT_TRUE(Platform::isDirectory(Platform::getExecutablePath()));
   }
}
