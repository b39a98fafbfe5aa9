// Tile layer and tile map files: a layer of every tile kind saved, read back by an independent
// reader (tests/scene/tiles/tileFiles.py, built on the construct library) and loaded again field by field;
// version 2 streams; maps with their layers; the LayerFile field; and hostile files that must be
// refused quickly, without an allocation burst, leaving the layer as it was.

#include "scene/tiles/tileTestFixture.h"
#include "scene/tiles/testTile.h"
#include "support/imageTools.h"

#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
   /// The Debian interpreter, which the python3-construct package installs into.
   const char* const kPython = "/usr/bin/python3";

   // The command goes into the shell line unquoted, so a caller can append a further argument to
   // it, as the version 2 test does with its source path. The file is quoted. Standard error is
   // folded into the result, so a Python traceback shows up in the failed comparison instead of
   // getting lost.
   std::string readerOutput(const std::string& command, const std::string& file)
   {
      return commandOutput(std::string(kPython) + " " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/tiles/tileFiles.py") +
                           " " + command + " " + shellQuoted(file) + " 2>&1");
   }

   // A file that cannot be opened gives an empty vector, not an error, because the iterators of a
   // failed stream compare equal at once.
   std::vector<char> readBytes(const std::filesystem::path& path)
   {
      std::ifstream in(path, std::ios::binary);
      return std::vector<char>(std::istreambuf_iterator<char>(in), {});
   }

   /// Through the resource manager, which then finds the file at once.
   void writeBytes(const std::filesystem::path& path, const std::vector<char>& bytes)
   {
      // The assertions here return from this helper alone. A failed write marks the test as
      // failed, but the caller carries on with its next statement.
      FileStream out;
      ASSERT_TRUE(ResourceManager::openFileForWrite(out, path.c_str(), FileStream::Write));
      ASSERT_TRUE(out.writeBytes(U32(bytes.size()), bytes.data()));
      out.close();
   }

   // Gives the byte offset of the first match, or npos when there is none. Callers must assert on
   // npos before doing arithmetic with the result.
   size_t find(const std::vector<char>& bytes, const std::string& text)
   {
      auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
      return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
   }

   // Overwrites four bytes in place, lowest byte first, whatever the byte order of the host: 65536
   // becomes 00 00 01 00. The vector is not grown, so at + 4 must not exceed its size.
   void putU32(std::vector<char>& bytes, size_t at, U32 value)
   {
      for (int i = 0; i < 4; ++i)
         bytes[at + i] = char((value >> (8 * i)) & 0xFF);
   }

   /// Whether some message starts with head and ends with tail (file names are shown expanded).
   bool containsMessage(const ConsoleCapture& capture, const std::string& head, const std::string& tail)
   {
      // The length test keeps head and tail from overlapping in a short message, and keeps the
      // subtraction for the tail's position from wrapping below zero.
      for (const std::string& text : capture.texts())
         if (text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
             text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            return true;
      return false;
   }

   // This is the high-water mark of the whole process, in kilobytes on Linux, and it does not fall
   // when memory is freed. The difference of two readings shows only growth beyond the earlier
   // peak; a burst that fits below that peak goes unnoticed.
   long peakResidentKb()
   {
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      return usage.ru_maxrss;
   }
}

// Adds a private save folder, a save callback and a richly filled source layer to the tile
// fixture. Tests save through script, find the result with savedFile(), and compare either the
// independent reader's listing or two dump() texts.
class TileFileTest : public TileTest
{
protected:
   void SetUp() override
   {
      // The base set-up comes first because the lines below use the test folder and the script
      // interpreter.
      TileTest::SetUp();
      // Saves go under the per-user folder, kept inside the test's tree.
      setenv("XDG_DATA_HOME", (dir / "userdata").c_str(), 1);
      // These two names become the folders below userdata, so savedFile() must spell out the same
      // "Tests/Z2D".
      callScriptFunction({"setCompanyAndProduct", "Tests", "Z2D"});
      // The callback appends a space and the layer's name, so a single save after clearing
      // $layerSaved leaves " Src" with its leading space. A layer with deleteOnSave set is deleted
      // from inside its own save, which the LayerFile test relies on.
      runScript("function z2dTileLayer::onLayerSaved(%this) { $layerSaved = $layerSaved SPC %this.getName(); "
                "if (%this.deleteOnSave) %this.delete(); }");
   }

   void TearDown() override
   {
      // The base goes first so that its clean-up still sees the same environment. The variable
      // belongs to the process, so leaving it set would point later tests at this test's folder.
      TileTest::TearDown();
      unsetenv("XDG_DATA_HOME");
   }

   /// Where a save of that name lands.
   std::filesystem::path savedFile(const std::string& name) const { return dir / ("userdata/Tests/Z2D/" + name); }

   /// Every cell of a layer as the script getters give it, and its grid.
   std::string dump(const std::string& layer)
   {
      // Cells are listed column by column, one line each, after a line with the grid settings. The
      // argument is pasted in as a script expression, so a name or an object id works. The
      // script-actioned flag is part of the text, so two layers match only if their scripts are in
      // the same state.
      return runScript("%l = " + layer + "; %t = %l.getTileCount() SPC %l.getTileSize() SPC %l.getWrapX() SPC %l.getWrapY() SPC "
                       "%l.getPanPositionX() SPC %l.getPanPositionY() SPC %l.getAutoPanX() SPC %l.getAutoPanY() @ \"\\n\";"
                       "for (%x = 0; %x < %l.getTileCountX(); %x++) for (%y = 0; %y < %l.getTileCountY(); %y++) "
                       "%t = %t @ %x SPC %y @ \":\" @ %l.getTileType(%x, %y) @ \"|\" @ %l.getTileScript(%x, %y) @ \"|\" @ "
                       "%l.getTileCustomData(%x, %y) @ \"|\" @ %l.getTileFlip(%x, %y) @ \"|\" @ %l.getTileScriptActioned(%x, %y) @ "
                       "\"|\" @ %l.getTileCollision(%x, %y) @ \"\\n\"; return %t;");
   }

   /// A 3 x 4 layer holding static, shared and unique animated and active tiles with their data.
   z2dTileLayer* makeSource()
   {
      // Six of the twelve cells are filled. The two animated tiles in row 0 share one controller,
      // while the one at (0, 1) passes true to get its own. The scriptActioned flag is set by hand
      // at the end so that the saved file holds a 1 somewhere. The result may be null, which
      // callers must assert on.
      z2dTileLayer* layer = newLayer("3 4 2 1.5", "Src");
      runScript("Src.setWrap(true, false); Src.setPanPosition(3, -2); Src.setAutoPan(0.5, 0);"
                "Src.setStaticTile(0, 0, TileSheet, 5); Src.setTileScript(0, 0, \"boom\"); Src.setTileCustomData(0, 0, \"Mud 3\");"
                "Src.setTileFlip(0, 0, true, false); Src.setTileCollisionActive(0, 0, true);"
                "Src.setTileCollisionPolyCustom(0, 0, 3, \"0 -1\", \"1 1\", \"-1 1\"); Src.setTileCollisionScale(0, 0, 0.5, 0.25);"
                "Src.setAnimatedTile(1, 0, TileWave); Src.setAnimatedTile(2, 0, TileWave); Src.setAnimatedTile(0, 1, TileWave, true);"
                "Src.setTileFlip(2, 0, false, true);"
                "Src.setActiveTile(1, 1, z2dActiveTile); Src.setTileScript(1, 1, \"active one\");"
                "Src.setStaticTile(2, 3, TileSheet, 0);");
      // As the drawing does once it raised the script.
      cTileObject* tile = nullptr;
      if (layer && layer->getTileObject(0, 0, tile) && tile)
         tile->scriptActioned = true;
      return layer;
   }
};

TEST_F(TileFileTest, ASavedLayerReadsBackIndependentlyAndLoadsFieldByField)
{
   z2dTileLayer* source = makeSource();
   ASSERT_TRUE(source);
   runScript("$layerSaved = \"\";");
   ASSERT_EQ(runScript("return Src.saveTileLayer(\"level.lyr\");"), "1");
   EXPECT_EQ(runScript("return $layerSaved;"), " Src");
   const std::string file = savedFile("level.lyr").string();
   EXPECT_STREQ(source->getLayerFile(), StringTable->insert(file.c_str()));

   // The reader also walks column by column, and leaves out empty cells. Tiles without a custom
   // polygon are listed with the full square from -1 to 1, and only (0, 0) shows its own three
   // corners and scale.
   EXPECT_EQ(readerOutput("layer", file),
             "grid 3 4 2 1.5 wrap 1 0 pan 3 -2 auto 0.5 0\n"
             "0 0 static TileSheet 5 | custom [Mud 3] script [boom] actioned 1 collision 1 flip 1 0 | scale 0.5 0.25 | 0,-1 1,1 -1,1\n"
             "0 1 animated TileWave unique 1 | custom [] script [] actioned 0 collision 0 flip 0 0 | scale 1 1 | -1,-1 1,-1 1,1 -1,1\n"
             "1 0 animated TileWave unique 0 | custom [] script [] actioned 0 collision 0 flip 0 0 | scale 1 1 | -1,-1 1,-1 1,1 -1,1\n"
             "1 1 active z2dActiveTile [] | custom [] script [active one] actioned 0 collision 0 flip 0 0 | scale 1 1 | -1,-1 1,-1 1,1 -1,1\n"
             "2 0 animated TileWave unique 0 | custom [] script [] actioned 0 collision 0 flip 0 1 | scale 1 1 | -1,-1 1,-1 1,1 -1,1\n"
             "2 3 static TileSheet 0 | custom [] script [] actioned 0 collision 0 flip 0 0 | scale 1 1 | -1,-1 1,-1 1,1 -1,1");

   // Starts as a single cell, so the load has to replace the grid as well as fill it.
   z2dTileLayer* copy = newLayer("1 1 1 1", "Dst");
   ASSERT_TRUE(copy);
   // Counted before the load, so that the later comparison measures only what loading added.
   const U32 controllers = map->getAnimationControllerCount();
   ASSERT_EQ(runScript("return Dst.loadTileLayer(\"level.lyr\");"), "1");
   // The layer reset after loading makes every script due again.
   cTileObject* tile = nullptr;
   ASSERT_TRUE(source->getTileObject(0, 0, tile) && tile);
   // The source still carries the flag set by makeSource(), while the loaded copy has it cleared.
   // Without this line the two dumps would differ at (0, 0).
   tile->scriptActioned = false;
   EXPECT_EQ(dump("Dst"), dump("Src"));
   // Loading names the file as the load found it.
   EXPECT_TRUE(std::string(copy->getLayerFile()).ends_with("level.lyr")) << copy->getLayerFile();
   // Definitions are shared map-wide: the loaded shared cells join the source's controller, the
   // unique cell gets its own.
   EXPECT_EQ(map->getAnimationControllerCount(), controllers + 1);
   // One for the source and one for the copy: active tiles are objects of their own and are not
   // shared as the animated definitions are.
   EXPECT_EQ(map->getActiveTileCount(), 2u);
   EXPECT_EQ(copy->getPanPosition(), Point2F(3.0f, -2.0f));
   // The pan used for drawing must match at once, without waiting for a tick to bring it up to the
   // loaded value.
   EXPECT_EQ(copy->getRenderPan(), Point2F(3.0f, -2.0f));
}

TEST_F(TileFileTest, VersionTwoLoadsWithoutCustomDataAndWarnsWhenAsked)
{
   ASSERT_TRUE(makeSource());
   ASSERT_EQ(runScript("return Src.saveTileLayer(\"level.lyr\");"), "1");
   const std::string v2 = (dir.path() / "old.lyr").string();
   // The first path is the file to read and v2 is the one to write. Empty output means success,
   // since an error message would land in the same text.
   ASSERT_EQ(readerOutput("version2 " + shellQuoted(savedFile("level.lyr").string()), v2), "");
   // Made known to the resource manager, as a file the game shipped would be.
   writeBytes(v2, readBytes(v2));
   // The listing tells a missing custom data field, "[-]", from one that is present but empty,
   // "[]".
   EXPECT_EQ(readerOutput("layer", v2).substr(0, 200).find("custom [-]") != std::string::npos, true);

   newLayer("1 1 1 1", "Old");
   ConsoleCapture capture;
   // With the preference off the load must print nothing at all, which is why the whole capture is
   // checked for emptiness before the second load turns the warning on.
   runScript("$pref::Z2D::warnFileDeprecated = false;");
   ASSERT_EQ(runScript("return Old.loadTileLayer(\"old.lyr\");"), "1");
   EXPECT_TRUE(capture.lines().empty());
   // The source had "Mud 3" as custom data in this cell. It comes back empty because version 2 has
   // no place for it, while the script and image frame survive.
   EXPECT_EQ(runScript("return Old.getTileCustomData(0, 0) @ \"|\" @ Old.getTileScript(0, 0) @ \"|\" @ Old.getTileType(0, 0);"),
             "|boom|static TileSheet 5");
   runScript("$pref::Z2D::warnFileDeprecated = true;");
   ASSERT_EQ(runScript("return Old.loadTileLayer(\"old.lyr\");"), "1");
   runScript("$pref::Z2D::warnFileDeprecated = false;");
   EXPECT_TRUE(capture.contains("z2dTileLayer::loadStream() - Loading Deprecated Version 2! (Save as higher version!)"));
}

TEST_F(TileFileTest, AStaticTileWhoseImageMapIsGoneSavesAnEmptyNameAndFailsToLoadThere)
{
   runScript("datablock z2dImageMapDatablock(DoomedSheet) { imageName = \"tiles\"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };");
   z2dTileLayer* layer = newLayer("2 2 1 1", "Doomed");
   ASSERT_TRUE(layer);
   // The sheet is deleted while the tile at (1, 1) still refers to it, so the save has no name
   // left to write.
   runScript("Doomed.setStaticTile(0, 0, TileSheet, 1); Doomed.setStaticTile(1, 1, DoomedSheet, 3); DoomedSheet.delete();");
   ASSERT_EQ(runScript("return Doomed.saveTileLayer(\"doomed.lyr\");"), "1");
   // The empty name shows as two spaces between "static" and the frame, which is kept as 3.
   const std::string listing = readerOutput("layer", savedFile("doomed.lyr").string());
   EXPECT_NE(listing.find("1 1 static  3 |"), std::string::npos) << listing;

   newLayer("1 1 1 1", "Reader");
   ConsoleCapture capture;
   // The cells are read column by column, so (0, 0) is already in place when (1, 1) fails. The
   // load reports failure but does not undo that cell.
   EXPECT_EQ(runScript("return Reader.loadTileLayer(\"doomed.lyr\");"), "0");
   EXPECT_TRUE(capture.contains("z2dTileLayer::setStaticTile() - z2dImageMapDatablock Datablock is invalid! ()"));
   EXPECT_TRUE(containsMessage(capture, "z2dTileMap::loadTileLayer() - Could not Read from Stream '", "doomed.lyr' for Tile-Layer Load."));
   // What was read before the failing cell stays.
   EXPECT_EQ(runScript("return Reader.getTileType(0, 0);"), "static TileSheet 1");
}

TEST_F(TileFileTest, HostileLayerFilesAreRefusedQuicklyLeavingTheLayerAsItWas)
{
   ASSERT_TRUE(makeSource());
   ASSERT_EQ(runScript("return Src.saveTileLayer(\"level.lyr\");"), "1");
   const std::vector<char> good = readBytes(savedFile("level.lyr"));
   // The offsets below are counted from this marker and not from the start of the file, so they do
   // not depend on what precedes it.
   const size_t header = find(good, "2DTL");
   ASSERT_NE(header, std::string::npos);
   // Two 32-bit counts start at +8 and two 32-bit float sizes at +16, ending at +24. The 18 bytes
   // up to +42 hold the rest of the layer settings. These offsets must follow any change to the
   // file layout, or the patches below hit other fields.
   const size_t counts = header + 8, sizes = header + 16, firstCell = header + 42;
   const size_t className = find(good, "z2dActiveTile");
   ASSERT_NE(className, std::string::npos);

   struct Hostile
   {
      // Serves as the trace label and also decides, by comparison further down, whether the
      // unchanged grid size is checked. Rewording a label here means changing it there too.
      const char* what;
      std::vector<char> bytes;
   };
   std::vector<Hostile> files;
   // Each patch works on a fresh copy of the good file, so one file carries one defect and a
   // refusal can be put down to it.
   auto patched = [&](const char* what, auto patch) {
      std::vector<char> bytes = good;
      patch(bytes);
      files.push_back({what, bytes});
   };
   // The product is 2 to the power 32, which wraps to 0 in 32-bit arithmetic, so a limit applied
   // to a 32-bit cell count would let it through.
   patched("65,536 x 65,536 cells", [&](std::vector<char>& b) { putU32(b, counts, 65536); putU32(b, counts + 4, 65536); });
   // Here the product, 900,000,000, does fit in 32 bits. The file ends 16 bytes after the start of
   // the first cell, so it cannot hold anything like that many cells.
   patched("30,000 x 30,000 cells in a few bytes", [&](std::vector<char>& b) {
      putU32(b, counts, 30000);
      putU32(b, counts + 4, 30000);
      b.resize(firstCell + 16);
   });
   patched("0 columns", [&](std::vector<char>& b) { putU32(b, counts, 0); });
   // All bits zero is also the float 0.0, so the integer helper can patch a size.
   patched("tile size 0", [&](std::vector<char>& b) { putU32(b, sizes, 0); });
   // This bit pattern is a quiet NaN, put into the second size. NaN makes every ordered comparison
   // false, so a test for "size <= 0" alone would accept it.
   patched("tile size NaN", [&](std::vector<char>& b) { putU32(b, sizes + 4, 0x7FC00000u); });
   patched("cell kind 7", [&](std::vector<char>& b) { putU32(b, firstCell + 1, 7); });
   // Both names are 13 characters long, so the replacement fits exactly and the length and
   // following fields of the file stay valid.
   patched("a class that is no active tile", [&](std::vector<char>& b) { std::memcpy(&b[className], "z2dSceneGraph", 13); });
   // The cuts fall after the marker, between the two tile sizes, before the first cell, inside the
   // first cell's kind, halfway through the file and one byte before its end.
   for (size_t cut : {header + 4, header + 20, firstCell, firstCell + 3, good.size() / 2, good.size() - 1})
      files.push_back({"cut short", std::vector<char>(good.begin(), good.begin() + std::ptrdiff_t(cut))});

   z2dTileLayer* layer = newLayer("2 3 1 1", "Victim");
   ASSERT_TRUE(layer);
   ConsoleCapture capture;
   for (const Hostile& hostile : files)
   {
      SCOPED_TRACE(hostile.what);
      writeBytes(dir.path() / "bad.lyr", hostile.bytes);
      // Gives the load something to empty in each round, since the previous round left a newly
      // created layer.
      runScript("Victim.setStaticTile(1, 1, TileSheet, 2);");
      // Cleared so that the message looked for below must come from this file and not from an
      // earlier one.
      capture.clear();
      const long before = peakResidentKb();
      EXPECT_EQ(runScript("return Victim.loadTileLayer(\"bad.lyr\");"), "0");
      // The limit is 64 MiB, as the readings are in kilobytes.
      EXPECT_LT(peakResidentKb() - before, 64 * 1024) << "an allocation burst";
      EXPECT_TRUE(containsMessage(capture, "z2dTileMap::loadTileLayer() - Could not Read from Stream '", "bad.lyr' for Tile-Layer Load."))
         << ::testing::PrintToString(capture.texts());
      // Refused before a grid was made: the size stays, the cells were emptied by the load.
      if (std::string(hostile.what) != "cut short" && std::string(hostile.what) != "cell kind 7" &&
          std::string(hostile.what) != "a class that is no active tile")
         EXPECT_EQ(runScript("return Victim.getTileCount() SPC Victim.getTileSize();"), "2 3 1.000000 1.000000");
      // A file that fails among its cells may already have replaced the grid, so the next round
      // gets its 2 by 3 layer back.
      runScript("Victim.createLayer(2, 3, 1, 1);");
   }
   EXPECT_FALSE(capture.contains("z2dSceneGraph"));
}

TEST_F(TileFileTest, AMapSavesAndLoadsItsLayers)
{
   ASSERT_TRUE(makeSource());
   newLayer("2 2 1 1", "Second");
   // A loaded map is reset: every script due again.
   runScript("Second.setStaticTile(1, 0, TileSheet, 7); Src.resetLayer();");
   // Taken after the reset, so the cleared script flags match those of the layers loaded later.
   const std::string before = dump("Src") + dump("Second");
   ASSERT_EQ(runScript("return " + mapId + ".saveTileMap(\"world.map\");"), "1");
   const std::string listing = readerOutput("map", savedFile("world.map").string());
   EXPECT_EQ(listing.substr(0, listing.find('\n')), "layers 2");
   EXPECT_NE(listing.find("1 0 static TileSheet 7"), std::string::npos) << listing;

   // Loading into the map that still holds both layers replaces them: the count stays 2 and does
   // not become 4.
   ASSERT_EQ(runScript("return " + mapId + ".loadTileMap(\"world.map\");"), "1");
   ASSERT_EQ(map->getTileLayerCount(), 2u);
   for (U32 i = 0; i < 2; ++i)
   {
      EXPECT_TRUE(map->getTileLayerAt(i)->getIsChild());
      EXPECT_EQ(map->getTileLayerAt(i)->getSceneGraph(), graph);
   }
   // The dumps are joined by position, so this also checks that the layers come back in the order
   // they were saved.
   EXPECT_EQ(dump(idOf(map->getTileLayerAt(0))) + dump(idOf(map->getTileLayerAt(1))), before);

   ConsoleCapture capture;
   runScript(mapId + ".deleteAllLayers();");
   // The three calls run from left to right, and the messages below are matched by index in that
   // order. The refused save must leave the earlier world.map intact, because the datablock load
   // at the end reads its two layers again.
   EXPECT_EQ(runScript("return " + mapId + ".saveTileMap(\"world.map\") SPC " + mapId + ".loadTileMap(\"nothing.map\") SPC " + mapId +
                       ".loadTileMapDataBlock(NoBlock);"),
             "0 0 0");
   ASSERT_EQ(capture.texts().size(), 3u) << ::testing::PrintToString(capture.texts());
   EXPECT_EQ(capture.texts()[0], "z2dTileMap::saveTileMap() - Cannot Save without at least a single Tile Layer!");
   EXPECT_TRUE(containsMessage(capture, "z2dTileMap::loadTileMap() - Could not Open File '", "nothing.map' for TileMap Load."));
   EXPECT_EQ(capture.texts()[2], "z2dTileMap::loadTileMapDataBlock() - Couldn't find TileMap datablock (NoBlock)");
   // A datablock naming the file loads it.
   runScript("datablock z2dSceneObjectDatablock(WorldBlock) { tilemapFile = \"world.map\"; };");
   EXPECT_EQ(runScript("return " + mapId + ".loadTileMapDataBlock(WorldBlock) SPC " + mapId + ".getTileLayerCount();"), "1 2");
}

TEST_F(TileFileTest, TheLayerFileFieldJoinsTheGlobalMapAndLoads)
{
   ASSERT_TRUE(makeSource());
   ASSERT_EQ(runScript("return Src.saveTileLayer(\"level.lyr\");"), "1");
   const std::string srcDump = dump("Src");
   // Takes the source out of the map and deletes it, so the new layer can get its content only
   // from the file.
   runScript(mapId + ".removeTileLayer(Src); Src.delete();");

   // Made by script outside any scene: the graph most recently added serves.
   const std::string id = runScript("return new z2dTileLayer(FromField) { LayerFile = \"level.lyr\"; };");
   z2dTileLayer* layer = dynamic_cast<z2dTileLayer*>(scriptObject("FromField"));
   ASSERT_TRUE(layer);
   EXPECT_EQ(layer->getTileMap(), map);
   EXPECT_EQ(runScript("return FromField.getTileCount();"), "3 4");
   EXPECT_TRUE(runScript("return FromField.LayerFile;").ends_with("level.lyr"));

   runScript("FromField.LayerFile = \"-\";");
   EXPECT_EQ(runScript("return FromField.LayerFile;"), "");
   EXPECT_EQ(runScript("return FromField.getTileCount();"), "3 4") << "\"-\" loads nothing";

   // A save whose callback deletes the layer still succeeds and touches nothing afterwards.
   runScript("FromField.deleteOnSave = true;");
   // The callback deletes the layer before the save call returns, so the result has to be produced
   // without using the layer again.
   EXPECT_EQ(runScript("return FromField.saveTileLayer(\"again.lyr\");"), "1");
   EXPECT_FALSE(scriptObject("FromField"));
   (void)srcDump;
}

namespace
{
   /// The test tile a cell shows, or null.
   z2dTestTile* testTileAt(z2dTileLayer* layer, S32 x, S32 y)
   {
      cTileObject* tile = nullptr;
      if (!layer || !layer->getTileObject(x, y, tile) || !tile || !tile->definition ||
          tile->definition->kind != z2dTileMap::cRootTileNode::Active)
         return nullptr;
      return dynamic_cast<z2dTestTile*>(static_cast<z2dTileMap::cActiveTileNode*>(tile->definition)->getObject());
   }
}

TEST_F(TileFileTest, ALoadedTestTileGoesOnFromItsSavedPhase)
{
   // A test tile part-way through its pulse is saved; loading the layer, and a map of it, brings
   // the tile back at that point of the pulse instead of starting it over, while scripts still
   // become due again.
   z2dTileLayer* source = newLayer("2 1 1 1", "Pulse");
   ASSERT_TRUE(source);
   ASSERT_NE(source->setActiveTile(1, 0, "z2dTestTile", ""), 0);
   runScript("Pulse.setTileScript(1, 0, \"pulse\");");
   z2dTestTile* pulsing = testTileAt(source, 1, 0);
   ASSERT_TRUE(pulsing);
   z2dDebugStats stats;
   // 0.625 is 5/8 and exact in binary floating point, so the phase can be compared for equality
   // after the trip through the file.
   pulsing->updateTile(0.0f, 0.625f, stats);
   cTileObject* sourceTile = nullptr;
   ASSERT_TRUE(source->getTileObject(1, 0, sourceTile) && sourceTile);
   // Set before saving so that the 0 expected after loading proves the flag was cleared, not
   // merely never set.
   sourceTile->scriptActioned = true;
   ASSERT_EQ(runScript("return Pulse.saveTileLayer(\"pulse.lyr\");"), "1");

   z2dTileLayer* copy = newLayer("1 1 1 1", "PulseCopy");
   ASSERT_EQ(runScript("return PulseCopy.loadTileLayer(\"pulse.lyr\");"), "1");
   z2dTestTile* loaded = testTileAt(copy, 1, 0);
   ASSERT_TRUE(loaded);
   // The copy must own a separate object; otherwise the phase check would just read the source
   // tile again.
   EXPECT_NE(loaded, pulsing);
   EXPECT_EQ(loaded->getPhase(), 0.625f);
   EXPECT_EQ(loaded->getColour().alpha, 1.0f); // initialised when it was made
   EXPECT_EQ(runScript("return PulseCopy.getTileScriptActioned(1, 0);"), "0");

   ASSERT_EQ(runScript("return " + mapId + ".saveTileMap(\"pulse.map\");"), "1");
   ASSERT_EQ(runScript("return " + mapId + ".loadTileMap(\"pulse.map\");"), "1");
   ASSERT_EQ(map->getTileLayerCount(), 2u);
   // Layer 0 comes from the source and layer 1 from the copy, so the second tile has been through
   // two saves and loads without losing its phase.
   for (U32 i = 0; i < 2; ++i)
   {
      z2dTestTile* fromMap = testTileAt(map->getTileLayerAt(i), 1, 0);
      ASSERT_TRUE(fromMap) << i;
      EXPECT_EQ(fromMap->getPhase(), 0.625f) << i;
   }
}
