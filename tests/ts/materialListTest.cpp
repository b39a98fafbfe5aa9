// Material lists (both stream forms, loading), the material property map and its script function,
// and a shape's material list with its image-file lists.

#include "shapeFixtures.h"

#include "sim/simManager.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
   // Runs a list's own read over bytes held in memory. The string is taken by value, so callers
   // can pass a temporary and the stream's buffer still lives until the read is over.
   template <typename List>
   bool readList(List& list, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return list.read(stream);
   }

   // Builds the binary form: a byte 1, a four-byte count in the machine's byte order, then for
   // each name one length byte and its characters without a terminator. {"rock"} becomes 10 bytes:
   // 1 + 4 + 1 + 4. A name's length has to fit in its single byte.
   std::string binaryList(std::initializer_list<std::string> names)
   {
      std::string bytes(1, '\1');
      const U32 count = U32(names.size());
      bytes.append(reinterpret_cast<const char*>(&count), 4);
      for (const std::string& name : names)
         bytes += char(name.size()) + name;
      return bytes;
   }

   class MaterialListTest : public ShapeTreeTest
   {
   };
}

TEST_F(MaterialListTest, BothStreamFormsKeepNamesWithoutDirectories)
{
   MaterialList list;
   // Both kinds of slash end a directory, while the extension stays in the name.
   ASSERT_TRUE(readList(list, binaryList({"a/b/rock.png", "c\\grass"})));
   ASSERT_EQ(list.size(), 2u);
   EXPECT_STREQ(list.getMaterialName(0), "rock.png");
   EXPECT_STREQ(list.getMaterialName(1), "grass");

   // The same list is read again, and the new names replace the old ones. The carriage return is
   // dropped and the empty line ends the text form, so sand is not taken in.
   ASSERT_TRUE(readList(list, "rock\r\ngrass\n\nsand\n"));
   ASSERT_EQ(list.size(), 2u);
   EXPECT_STREQ(list.getMaterialName(0), "rock");
   EXPECT_STREQ(list.getMaterialName(1), "grass");

   // An empty name in the binary form, and a count the stream cannot hold, fail.
   EXPECT_FALSE(readList(list, binaryList({"rock", ""})));
   std::string huge = binaryList({"rock"});
   // Bytes 1 to 4 hold the count, lowest byte first, so this turns 1 into 0x7F000001 names with
   // only one present.
   huge[4] = '\x7F';
   EXPECT_FALSE(readList(list, huge));
}

TEST_F(MaterialListTest, LoadingFindsTexturesBesideThePath)
{
   GBitmap bitmap(4, 4, false, RGB);
   std::filesystem::create_directories(dir.path() / "art");
   FileStream file;
   ASSERT_TRUE(file.open((dir / "art/rock.png").c_str(), FileStream::Write));
   ASSERT_TRUE(bitmap.writePNG(file));
   file.close();
   ResourceManager::addPath(dir.path().c_str());
   MaterialList list;
   ASSERT_TRUE(readList(list, binaryList({"rock", "lava", "grass"})));
   // Index 5 is past the three names and must change nothing. Reading the list alone has loaded no
   // texture either.
   list.load(5, "art");
   for (U32 i = 0; i < 3; i++)
      EXPECT_TRUE(list.getMaterial(i).isNull());
   list.load(0, "art");
   EXPECT_FALSE(list.getMaterial(0).isNull());
   // Lava and grass have no picture: loading all reports it.
   EXPECT_FALSE(list.load("art"));

   MaterialList copy(list);
   EXPECT_STREQ(copy.getMaterialName(0), "rock");
   // A copy owns its names, at addresses of their own, but shares the texture object.
   EXPECT_NE(copy.getMaterialName(0), list.getMaterialName(0));
   EXPECT_EQ(copy.getMaterial(0).getObject(), list.getMaterial(0).getObject());
}

TEST_F(MaterialListTest, PropertyMapFillsEntriesFromScript)
{
   ConsoleCapture capture;
   // This has to come before the map is created below: without one the function answers "0" and
   // logs an error.
   EXPECT_EQ(callScriptFunction({"addMaterialMapping", "rock", "detail: rockDetail"}), "0");
   EXPECT_TRUE(capture.contains("Error, cannot find the global material map object"));

   Con::evaluate("new MaterialPropertyMap(MaterialPropertyMap);");
   auto* map = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   ASSERT_NE(map, nullptr);
   capture.clear();
   // A value may follow its key after a tab or a space. A parameter that is not understood only
   // brings a warning; the others still count and the answer is "1".
   EXPECT_EQ(callScriptFunction({"addMaterialMapping", "rock", "detail:\trockDetail", "environment: sky 0.5",
                                 "color: 1 2 3 4 5", "sound: 7", "speed: 3"}),
             "1");
   EXPECT_TRUE(capture.contains("Warning, misunderstood material parameter: speed: 3 in materialEntry rock"));
   // The entry was added as "rock", so finding it as "ROCK" shows that case is ignored.
   const MaterialPropertyMap::MapEntry* entry = map->getMapEntry("ROCK");
   ASSERT_NE(entry, nullptr);
   EXPECT_STREQ(entry->detailTextureName, "rockDetail");
   EXPECT_STREQ(entry->environmentMapName, "sky");
   EXPECT_FLOAT_EQ(entry->environmentMapStrength, 0.5f);
   EXPECT_EQ(entry->color[0], ColorF(1, 2, 3, 4));
   // The fifth number is the alpha of a second colour that repeats the first one's red, green and
   // blue.
   EXPECT_EQ(entry->color[1], ColorF(1, 2, 3, 5));
   EXPECT_EQ(entry->sound, 7);

   capture.clear();
   // Mapping the name again reuses its entry, so the pointer taken above stays good. The entry is
   // cleared first: the detail name goes, and colour parts not given become 0.
   callScriptFunction({"addMaterialMapping", "rock", "color: 9"});
   EXPECT_TRUE(capture.contains("Warning, overwriting material properties for: rock"));
   EXPECT_EQ(map->entries().size(), 1u);
   EXPECT_EQ(entry->detailTextureName, nullptr);
   EXPECT_EQ(entry->color[0], ColorF(9, 0, 0, 0));
   // The map is global, and the first check of this test holds only while there is none.
   map->deleteObject();
}

TEST_F(MaterialListTest, ShapeListTablesByVersion)
{
   // Version 4: only flags follow the names, and each material reflects itself.
   std::string bytes = binaryList({"rock", "glass"});
   const U32 flags[] = {0x3, 0x4};
   bytes.append(reinterpret_cast<const char*>(flags), sizeof(flags));
   // The version is a static that the list's read consults to know which tables follow the names,
   // so it is set before each read.
   TSShape::smReadVersion = 4;
   TSMaterialList old;
   ASSERT_TRUE(readList(old, bytes));
   EXPECT_EQ(old.getReflectanceMapIndex(1), 1);
   EXPECT_EQ(old.getDetailMapIndex(1), -1);
   EXPECT_FLOAT_EQ(old.getDetailScale(1), 1.0f);
   // Below version 16 translucent materials are never environment-mapped.
   EXPECT_EQ(old.getFlags(1), 0x4u | TSMaterialList::NeverEnvMap);
   EXPECT_EQ(old.getFlags(0), 0x3u);
   // Version 1 has no flags: everything wraps.
   TSShape::smReadVersion = 1;
   ASSERT_TRUE(readList(old, binaryList({"rock"})));
   EXPECT_EQ(old.getFlags(0), 0x3u);
   // Below version 6 a name ending in ".ifl" is an image-file list and loses its name.
   TSShape::smReadVersion = 5;
   // The upper-case ending shows that the match ignores case.
   bytes = binaryList({"anim.IFL"});
   bytes.append(reinterpret_cast<const char*>(flags), 4);
   // After the one flag word come three more four-byte values for the single material, each -1
   // when read as a signed integer.
   bytes.append(12, '\xFF');
   ASSERT_TRUE(readList(old, bytes));
   EXPECT_EQ(old.getMaterialName(0), nullptr);
   // The static outlives this test, so later reads must not find it still at 5.
   TSShape::smReadVersion = 24;
}

TEST_F(MaterialListTest, ImageFileListsAddTheirFrames)
{
   // The lines try a carriage return, a leading tab, a duration of 0, an empty line and an
   // overlong name.
   dir.writeFile("shapes/anim.ifl", std::string("a.png 2\r\n\tb 0\n\n") + std::string(600, 'c') + " 5\n");
   dir.writeFile("shapes/ifl.dts", shapeFixtureBytes("ifl.dts"));
   ResourceManager::addPath(dir.path().c_str());
   ResourceObject* object = ResourceManager::load("shapes/ifl.dts");
   ASSERT_NE(object, nullptr);
   TSShape* shape = static_cast<TSShape*>(object->mInstance);
   ASSERT_NE(shape, nullptr);
   TSMaterialList* list = shape->materialList;
   ASSERT_EQ(list->size(), 3u);
   EXPECT_EQ(list->getMaterialName(1), nullptr);

   shape->readIflMaterials("shapes");
   EXPECT_TRUE(shape->flags & TSShape::IflInit);
   const TSShape::IflMaterial& anim = shape->iflMaterials[0];
   // Frames are appended behind the three materials the shape came with: the first lands at index
   // 3, and three of them make the size 6.
   EXPECT_EQ(anim.firstFrame, 3);
   EXPECT_EQ(anim.numFrames, 3);
   ASSERT_EQ(list->size(), 6u);
   EXPECT_STREQ(list->getMaterialName(3), "a");
   EXPECT_STREQ(list->getMaterialName(4), "b");
   // A line past 512 characters is cut there.
   EXPECT_EQ(std::string(list->getMaterialName(5)), std::string(512, 'c'));
   EXPECT_EQ(list->getFlags(3), U32(TSMaterialList::IflFrame));
   ASSERT_EQ(shape->iflFrameOffTimes.size(), 3u);
   EXPECT_FLOAT_EQ(shape->iflFrameOffTimes[0], 2.0f / 30.0f);
   // Off times add up in thirtieths of a second. The duration 0 of b counts as 1, so b ends at 2 +
   // 1 = 3.
   EXPECT_FLOAT_EQ(shape->iflFrameOffTimes[1], 3.0f / 30.0f);
   // A missing list leaves the slot showing its own texture.
   EXPECT_EQ(shape->iflMaterials[1].firstFrame, 2);
   EXPECT_EQ(shape->iflMaterials[1].numFrames, 0);

   // The slot borrows its frame's name; freeing the list frees the name once.
   list->remap(1, 4);
   EXPECT_EQ(list->getMaterialName(1), list->getMaterialName(4));
   // The copy is made while slot 1 borrows a name, and it is destroyed only after the purge below,
   // so it cannot lean on names of the original.
   TSMaterialList copy(*list);
   EXPECT_STREQ(copy.getMaterialName(1), "b");
   // The load holds a lock on the shape; it is given back first so that the purge can free the
   // shape and its list.
   ResourceManager::unlock(object);
   ResourceManager::purge();
}

TEST_F(MaterialListTest, ShapesLoadThroughTheResourceManager)
{
   dir.writeFile("box.dts", shapeFixtureBytes("cube.dts"));
   dir.writeFile("broken.dts", shapeFixtureBytes("bad_meshType9.dts"));
   ResourceManager::addPath(dir.path().c_str());
   ResourceObject* object = ResourceManager::load("box.dts");
   ASSERT_NE(object, nullptr);
   EXPECT_NE(dynamic_cast<TSShape*>(object->mInstance), nullptr);
   ResourceManager::unlock(object);
   ConsoleCapture capture;
   // A shape that fails to read yields no resource, so there is no lock to give back here.
   EXPECT_EQ(ResourceManager::load("broken.dts"), nullptr);
   EXPECT_TRUE(capture.contains("Error: bad shape file."));
}
