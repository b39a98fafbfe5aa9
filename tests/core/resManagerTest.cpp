/*
 * Tests the resource manager from file lookup to loaded object. Each test gets an empty temporary
 * directory as its current directory and a new manager with a loader for text files. The tests
 * then build folders and zip archives, add them as paths, and follow names through finding,
 * loading, locking, purging and reading by stream. They also cover which of several copies of a
 * name wins, where writing is allowed, and how archive entries with false sizes or checksums are
 * refused. Some steps go through script calls, so those bindings are covered too.
 */
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/findMatch.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platformFile.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "zipTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   /// A loaded text file: the loader the tests register for ".txt".
   class TextResource : public ResourceInstance
   {
   public:
      std::string text;
      // Counts living instances, so that TearDown can tell whether the manager freed what it was
      // given.
      static int alive;
      TextResource() { ++alive; }
      ~TextResource() override { --alive; }
   };
   int TextResource::alive = 0;

   ResourceInstance* loadText(Stream& stream)
   {
      TextResource* resource = new TextResource;
      resource->text.resize(stream.getStreamSize());
      // An empty file may make readFully report failure, yet it is a valid empty text; the read
      // counts as failed just when bytes were expected.
      if (!stream.readFully(U32(resource->text.size()), resource->text.data()) && !resource->text.empty())
      {
         delete resource;
         return nullptr;
      }
      return resource;
   }

   std::string textOf(ResourceObject* object)
   {
      // The cast relies on the object having been loaded from a ".txt" name or filled with a
      // TextResource by the test.
      return object && object->mInstance ? static_cast<TextResource*>(object->mInstance)->text : "<none>";
   }

   /// Each test runs in a fresh temporary directory that is also the current directory, with a
   /// fresh manager that loads ".txt" files.
   class ResManagerTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         // Must be read before the directory changes, since TearDown returns to it.
         mOldDirectory = Platform::getCurrentDirectory();
         ASSERT_TRUE(Platform::setCurrentDirectory(dir.path().c_str()));
         ResourceManager::create();
         ResourceManager::registerExtension(".txt", loadText);
      }
      void TearDown() override
      {
         // The manager goes first: instances that are unlocked but not purged are still alive
         // until then, and the count below expects zero.
         ResourceManager::destroy();
         // Leaves the temporary directory before the dir member is destroyed, which happens after
         // TearDown.
         Platform::setCurrentDirectory(mOldDirectory.c_str());
         EXPECT_EQ(TextResource::alive, 0) << "every instance is freed";
      }

      /// Reads a name through the manager's stream ("<null>" when it cannot be opened).
      static std::string readThrough(const char* name)
      {
         Stream* stream = ResourceManager::openStream(name);
         if (!stream)
            return "<null>";
         std::string content(stream->getStreamSize(), '\0');
         stream->readFully(U32(content.size()), content.data());
         // The stream goes back through the manager rather than being deleted here.
         ResourceManager::closeStream(stream);
         return content;
      }

      TempDirectory dir;
      std::string mOldDirectory;
   };

   TEST_F(ResManagerTest, LoadLockPurgeAndReload)
   {
      dir.writeFile("game/a.txt", "alpha");
      dir.writeFile("game/b.dat", "no loader");
      ResourceManager::addPath("game");

      ResourceObject* object = ResourceManager::load("game/a.txt");
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(textOf(object), "alpha");
      // A second load hands out the same object and adds a lock, so two unlock calls are needed
      // below.
      EXPECT_EQ(ResourceManager::load("game/a.txt"), object);
      EXPECT_EQ(object->lockCount, 2);
      EXPECT_EQ(object->mInstance->mSourceResource, object);
      ResourceInstance* instance = object->mInstance;

      U32 crc = 0;
      EXPECT_FALSE(ResourceManager::getCrc("game/a.txt", crc)) << "a locked resource";
      ResourceManager::unlock(object);
      ResourceManager::unlock(object);
      EXPECT_EQ(object->mInstance, instance) << "unlocked instances stay until a purge";

      // With the lock count at zero the purge frees the instance. The object stays because a file
      // on disk stands behind it.
      runScript("purgeResources();");
      EXPECT_EQ(object->mInstance, nullptr);
      EXPECT_EQ(ResourceManager::find("game/a.txt"), object) << "a file object outlives the purge";
      EXPECT_EQ(textOf(ResourceManager::load("game/a.txt")), "alpha") << "and loads again";
      ResourceManager::unlock(object);

      // The raw register from the given start value, no final inversion.
      ASSERT_TRUE(ResourceManager::getCrc("game/a.txt", crc, 0xFFFFFFFFu));
      // The result is the uninverted register, so flipping all its bits gives the usual CRC-32 of
      // "alpha".
      EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xD0E0396Au);
      EXPECT_FALSE(ResourceManager::getCrc("game/missing.txt", crc));

      ConsoleCapture capture;
      EXPECT_EQ(ResourceManager::load("game/b.dat"), nullptr);
      EXPECT_TRUE(capture.contains("ResourceObject::construct: NULL resource create function for 'b.dat'."));
      // The failed load must not leave a lock behind.
      EXPECT_EQ(ResourceManager::find("game/b.dat")->lockCount, 0);
   }

   TEST_F(ResManagerTest, AddedInstancesAndTheMissingFileLog)
   {
      TextResource* made = new TextResource;
      made->text = "in memory";
      // On success the manager takes over the instance; the last argument asks for a lock from the
      // start.
      ASSERT_TRUE(ResourceManager::add("mem/x.txt", made, true));
      ResourceObject* object = ResourceManager::find("mem/x.txt");
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->lockCount, 1) << "the extra lock keeps it";
      TextResource* second = new TextResource;
      // A refused add leaves the instance with the caller, who has to delete it.
      EXPECT_FALSE(ResourceManager::add("mem/x.txt", second)) << "the name already has an instance";
      delete second;

      ResourceManager::unlock(object);
      ResourceManager::purge();
      // No file stands behind this name, so the purge removes the object too, unlike a file
      // object, which stays.
      EXPECT_EQ(ResourceManager::find("mem/x.txt"), nullptr) << "an added object goes with its instance";

      ResourceManager::setLogNotFound(true);
      ResourceManager::find("nope/a.txt");
      ResourceManager::find("nope/a.txt");
      ResourceManager::find("nope/b.txt");
      Vector<char*> missing;
      // Three failed lookups of two distinct names give two entries, since a repeated name is
      // logged once.
      ASSERT_TRUE(ResourceManager::takeNotFoundList(missing));
      ASSERT_EQ(missing.size(), 2u);
      EXPECT_STREQ(missing[0], "nope/a.txt");
      // Taking the list hands its strings to the caller, to be released with the array form of
      // delete. The manager's own list is then empty, as the next call shows.
      for (char* name : missing)
         delete[] name;
      EXPECT_FALSE(ResourceManager::takeNotFoundList(missing));
      ResourceManager::setLogNotFound(false);
   }

   TEST_F(ResManagerTest, WritablePaths)
   {
      const std::string root = dir.path().string();
      EXPECT_TRUE(ResourceManager::isWritablePath((root + "/anything/x").c_str())) << "no write path set";
      ResourceManager::setWritePaths("a;b");
      struct WriteCase
      {
         std::string name;
         bool writable;
      };
      // Names are judged after ".." is resolved: "a/../b/x.txt" ends in b and passes,
      // "b/../c/x.txt" ends in c and fails. A root must match a whole folder name, so "bfoo" is
      // not "b". Case is ignored, and a name without an extension is refused.
      const WriteCase cases[] = {
         {"b/x.txt", true},
         {"a/deeper/x.txt", true},
         {root + "/b/x.txt", true},
         {"B/x.txt", true},
         {"b/x", false},
         {"c/x.txt", false},
         {"b/../../x.txt", false},
         {"b/../c/x.txt", false},
         {"a/../b/x.txt", true},
         {"bfoo/x.txt", false},
         {"../b/x.txt", false},
      };
      for (const WriteCase& c : cases)
         EXPECT_EQ(ResourceManager::isWritablePath(c.name.c_str()), c.writable) << c.name;

      FileStream stream;
      EXPECT_FALSE(ResourceManager::openFileForWrite(stream, "c/out.txt", FileStream::Write));
      // The folder b/new does not exist yet, so opening for write has to create it.
      ASSERT_TRUE(ResourceManager::openFileForWrite(stream, "b/new/out.txt", FileStream::Write));
      stream.write(3, "new");
      stream.close();
      EXPECT_EQ(readThrough("b/new/out.txt"), "new") << "a written file is known at once";
   }

   TEST_F(ResManagerTest, MountOrder)
   {
      // A loose file shadows an archive's copy; a later-scanned archive stands before an
      // earlier one; entries whose names leave the archive's folder are not mounted.
      dir.writeFile("src/a.txt", "from game.zip");
      dir.writeFile("src/only.txt", "only in game.zip");
      dir.writeFile("game/a.txt", "loose");
      dir.writeFile("src/x/b.txt", "from d/pack.zip");
      dir.writeFile("src/b.txt", "from d/pack/x.zip");
      dir.writeFile("src/evil.txt", "escape");
      const std::string src = dir / "src";
      // An archive's entries appear under a folder named after it: x/b.txt in d/pack.zip and b.txt
      // in d/pack/x.zip both become d/pack/x/b.txt.
      ASSERT_EQ(ZipTest::shell(src, "zip -q ../game.zip a.txt only.txt && mkdir -p ../d/pack && zip -q ../d/pack.zip x/b.txt "
                                    "&& zip -q ../d/pack/x.zip b.txt"),
                0);
      // Python's writestr takes the entry name as given, which allows names that climb out of the
      // archive's folder or start at the root. The ordinary ok.txt shows that the rest of the
      // archive is still mounted.
      ASSERT_EQ(ZipTest::shell(src, "python3 -c \"import zipfile; z=zipfile.ZipFile('../d/bad.zip','w'); "
                                    "z.writestr('../evil.txt','x'); z.writestr('/abs.txt','y'); z.writestr('ok.txt','z')\""),
                0);

      ResourceManager::addPath("game");
      // Capturing has to start before the scan, because the warning is printed while the archive
      // is being mounted.
      ConsoleCapture capture;
      ResourceManager::addPath(".", true);
      EXPECT_EQ(readThrough("game/a.txt"), "loose");
      EXPECT_TRUE(ResourceManager::find("game/a.txt")->isFile());
      EXPECT_EQ(readThrough("game/only.txt"), "only in game.zip");

      EXPECT_EQ(readThrough("d/bad/ok.txt"), "z");
      EXPECT_EQ(ResourceManager::find("evil.txt"), nullptr);
      // From the mount folder d/bad the name "../evil.txt" would lead to d/evil.txt, so that place
      // is checked as well as the root.
      EXPECT_EQ(ResourceManager::find("d/evil.txt"), nullptr);
      bool warned = false;
      for (const auto& line : capture.texts())
         warned |= line.find("'../evil.txt' is not mounted") != std::string::npos;
      EXPECT_TRUE(warned);

      // d/pack/x.zip and d/pack.zip both offer d/pack/x/b.txt: the one scanned later wins.
      ResourceManager::destroy();
      // A new manager forgets the earlier scan, so the two addPath calls alone decide the order:
      // x.zip is seen first, then pack.zip, which takes over the name.
      ResourceManager::create();
      ResourceManager::addPath("d/pack");
      EXPECT_EQ(readThrough("d/pack/x/b.txt"), "from d/pack/x.zip");
      ResourceManager::addPath("d");
      EXPECT_EQ(readThrough("d/pack/x/b.txt"), "from d/pack.zip");
   }

   TEST_F(ResManagerTest, RemovingAnArchiveKeepsItWhileItsEntriesAreMounted)
   {
      dir.writeFile("src/inner.txt", "inside");
      ASSERT_EQ(ZipTest::shell(dir / "src", "mkdir -p ../mods && zip -q ../mods/pack.zip inner.txt"), 0);
      runScript("addResPath(\"mods\");");
      ASSERT_NE(ResourceManager::find("mods/pack.zip"), nullptr);

      // The archive file matches, its entry does not: the archive must stay open for the entry.
      runScript("removeResPath(\"*pack.zip\");");
      EXPECT_NE(ResourceManager::find("mods/pack.zip"), nullptr);
      EXPECT_EQ(readThrough("mods/pack/inner.txt"), "inside");

      // This pattern matches the archive and its entry alike, so nothing holds the archive open
      // and both disappear.
      runScript("removeResPath(\"*mods*\");");
      EXPECT_EQ(ResourceManager::find("mods/pack/inner.txt"), nullptr);
      EXPECT_EQ(ResourceManager::find("mods/pack.zip"), nullptr);
   }

   TEST_F(ResManagerTest, ModPathsAndMatches)
   {
      dir.writeFile("base/main.txt", "base");
      dir.writeFile("base/sub/one.txt", "one");
      dir.writeFile("src/extra.txt", "extra");
      ASSERT_EQ(ZipTest::shell(dir / "src", "zip -q ../addon.zip extra.txt"), 0);
      ResourceManager::addPath("stale-source-free");
      dir.writeFile("old/gone.txt", "old");
      ResourceManager::addPath("old");

      // No folder called addon exists, just addon.zip, so a mod path may also name an archive.
      runScript("setModPaths(\"base;addon\");");
      EXPECT_EQ(runScript("return getModPaths();"), "base;addon");
      EXPECT_EQ(readThrough("addon/extra.txt"), "extra");
      EXPECT_EQ(ResourceManager::find("old/gone.txt"), nullptr) << "objects outside the mod paths go";

      ConsoleCapture capture;
      runScript("setModPaths(\"nothing-here\");");
      EXPECT_TRUE(capture.contains("setModPaths: invalid mod path directory name: 'nothing-here'"));
      // One bad name rejects the whole call, so the paths and objects of the earlier list are
      // still in use.
      EXPECT_EQ(runScript("return getModPaths();"), "base;addon") << "the old list stays";
      EXPECT_NE(ResourceManager::find("base/main.txt"), nullptr);
      EXPECT_EQ(runScript("return isUsingVFS();"), "0");

      // Three mounted names end in .txt (main, one and extra), so the limit of 2 is what ends the
      // search.
      FindMatch all("*.txt", 2);
      EXPECT_EQ(ResourceManager::findMatches(&all), 2);
      EXPECT_EQ(all.numMatches(), 2u);
      const char* name = nullptr;
      ASSERT_NE(ResourceManager::findMatch("*sub/one.txt", &name), nullptr);
      EXPECT_STREQ(name, "base/sub/one.txt") << "names are made relative to the current directory";
   }

   // An archive's sizes and checksums are outside input: an entry that claims four gigabytes in a
   // few bytes costs nothing, and one whose bytes do not match its CRC-32 is refused, whether it is
   // read for its checksum or run as a script.
   TEST_F(ResManagerTest, ZipEntriesAreReadInBoundedPiecesAndCheckedWhole)
   {
      // Python writes the archive, then the sizes and the checksum are patched in both headers.
      const char* patch =
         "import struct,zipfile\n"
         "z=zipfile.ZipFile('pack.zip','w',zipfile.ZIP_DEFLATED)\n"
         "z.writestr('good.cs','$good = 1;'); z.writestr('huge.cs','$huge = 1;'); z.writestr('bent.cs','$bent = 1;')\n"
         "z.close(); data=bytearray(open('pack.zip','rb').read())\n"
         "def patch(name, offsetLocal, offsetCentral, value):\n"
         "  for signature, offset in ((b'PK\\x03\\x04', offsetLocal), (b'PK\\x01\\x02', offsetCentral)):\n"
         "    at = data.find(signature)\n"
         "    while at >= 0:\n"
         "      nameAt = at + (30 if signature == b'PK\\x03\\x04' else 46)\n"
         "      if data[nameAt:nameAt + len(name)] == name: struct.pack_into('<I', data, at + offset, value)\n"
         "      at = data.find(signature, at + 4)\n"
         "patch(b'huge.cs', 22, 24, 0xFFFFFFF0)\n"
         "patch(b'bent.cs', 14, 16, 0x12345678)\n"
         "open('pack.zip','wb').write(data)\n";
      // The script rewrites a header when the entry name beside it matches, in the local and the
      // central copy alike, so the two agree on the false value and good.cs keeps its true ones.
      dir.writeFile("patch.py", patch);
      ASSERT_EQ(ZipTest::shell(dir.path(), "python3 patch.py"), 0);
      ResourceManager::addPath(".");

      ConsoleCapture capture;
      auto reported = [&](const std::string& text) {
         for (const std::string& line : capture.texts())
            if (line.find(text) != std::string::npos)
               return true;
         return false;
      };
      U32 crc = 0;
      EXPECT_TRUE(ResourceManager::getCrc("pack/good.cs", crc));
      // Called without a start value, getCrc gives the register run from all ones with no final
      // inversion.
      EXPECT_EQ(crc, crc32Update("$good = 1;", 10, 0xFFFFFFFFu));
      EXPECT_FALSE(ResourceManager::getCrc("pack/huge.cs", crc));
      // The claimed size 0xFFFFFFF0 is 4294967280 in decimal.
      EXPECT_TRUE(reported("pack/huge.cs ends before the 4294967280 bytes it claims.")) << capture.texts().back();
      EXPECT_FALSE(ResourceManager::getCrc("pack/bent.cs", crc));
      EXPECT_TRUE(reported("pack/bent.cs is damaged: its CRC-32 does not match.")) << capture.texts().back();

      Con::setBoolVariable("$Scripts::ignoreDSOs", true);
      // The three results are joined as text, so "100" means that the first script ran and the
      // other two were refused.
      EXPECT_EQ(runScript("return exec(\"pack/good.cs\") @ exec(\"pack/huge.cs\") @ exec(\"pack/bent.cs\");"), "100");
      Con::setBoolVariable("$Scripts::ignoreDSOs", false);
      EXPECT_STREQ(Con::getVariable("$good"), "1");
      EXPECT_STREQ(Con::getVariable("$huge"), "");
      // The text of bent.cs is intact and would set $bent if run. The empty variable shows that
      // the checksum is compared before any statement executes.
      EXPECT_STREQ(Con::getVariable("$bent"), "");
   }
}
