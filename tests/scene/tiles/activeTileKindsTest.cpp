// The engine's own active tiles: the gun turret's facing angle and its script methods' refusals,
// the test tile's pulse, its datablock check and what a saved layer keeps of it.

#include "scene/tiles/tileTestFixture.h"
#include "scene/tiles/gunTurret.h"
#include "scene/tiles/testTile.h"
#include "scene/streamBytes.h"

#include <cstring>

#include <cmath>
#include <vector>

TEST(GunTurret, FacesItsTargetFromTheCellCentre)
{
   struct Row
   {
      Point2F target;
      F32 degrees;
   };
   // World y grows downward: "above" is the smaller y.
   const std::vector<Row> rows = {
      {{0.0f, -5.0f}, 0.0f}, {{0.0f, 5.0f}, -180.0f}, {{5.0f, 0.0f}, -90.0f}, {{-5.0f, 0.0f}, 90.0f}, {{3.0f, -3.0f}, -45.0f},
   };
   for (const Row& row : rows)
      EXPECT_NEAR(z2dGunTurret::facingAngle(Point2F(0.0f, 0.0f), row.target), row.degrees, 0.001f)
         << row.target.x << " " << row.target.y;
}

TEST_F(TileTest, GunTurretKeepsItsPictureAndTargetAndRefusesWhatCannotServe)
{
   z2dTileLayer* layer = newLayer("2 2 1 1", "L");
   ASSERT_TRUE(layer);
   const std::string id = std::to_string(layer->setActiveTile(0, 0, "z2dGunTurret", ""));
   z2dGunTurret* turret = dynamic_cast<z2dGunTurret*>(scriptObject(id));
   ASSERT_TRUE(turret);
   struct Row
   {
      std::string call, result, message;
   };
   const std::vector<Row> rows = {
      {"setFrame(0)", "0", "z2dGunTurret::setFrame() - Cannot set Frame without existing z2dImageMapDatablock Datablock!"},
      {"setImageMap(\"\")", "0", ""},
      {"setImageMap(NoSuchMap)", "0", "z2dGunTurret::setImageMap() - z2dImageMapDatablock Datablock is invalid! (NoSuchMap)"},
      {"setImageMap(TileSheet, 8)", "0", "z2dGunTurret::setImageMap() - Invalid Frame #8 for z2dImageMapDatablock Datablock! (TileSheet)"},
      {"setImageMap(TileSheet, 7)", "1", ""},
      {"setFrame(8)", "0", "z2dGunTurret::setFrame() - Invalid Frame #8 for z2dImageMapDatablock Datablock! (" + id + ")"},
      {"setFrame(2)", "1", ""},
      {"setTrackObject(NoSuchObject)", "0", "z2dGunTurret::setTrackObject() - Track Object is invalid! (NoSuchObject)"},
   };
   for (const Row& row : rows)
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return " + id + "." + row.call + ";"), row.result) << row.call;
      if (!row.message.empty())
         EXPECT_TRUE(capture.contains(row.message)) << row.call;
   }
   EXPECT_EQ(turret->getFrame(), 2u);
   z2dImageMapDatablock* sheet = turret->getImageMap();
   ASSERT_TRUE(sheet);
   EXPECT_GT(sheet->getLockCount(), 0u) << "the turret locks the map it shows";

   runScript("$A = new z2dSceneObject(); $B = new z2dSceneObject();");
   EXPECT_EQ(runScript("return " + id + ".setTrackObject($A) && " + id + ".setTrackObject($B);"), "1");
   runScript("$A.delete();");
   ASSERT_TRUE(turret->getTrackObject());
   EXPECT_EQ(std::to_string(turret->getTrackObject()->getId()), runScript("return $B.getId();"));
   runScript("$B.delete();");
   EXPECT_EQ(turret->getTrackObject(), nullptr) << "a deleted target is let go";
}

TEST_F(TileTest, TestTilePulsesChecksItsDatablockAndKeepsItsPhaseInASavedLayer)
{
   z2dTestTile lone;
   lone.initialiseTile();
   z2dDebugStats stats;
   lone.updateTile(0.0f, 0.6f, stats);
   lone.updateTile(0.0f, 0.6f, stats);
   EXPECT_NEAR(lone.getPhase(), 0.2f, 1.0e-5f);
   EXPECT_EQ(lone.getColour().alpha, 1.0f);

   runScript("datablock z2dActiveTileDatablock(PlainTileData) { note = 1; }; datablock z2dTestTileDatablock(TestTileData) { note = 1; };");
   ASSERT_TRUE(scriptObject("PlainTileData") && scriptObject("TestTileData"));
   auto registeredWith = [&](const char* datablock) {
      z2dTestTile* tile = new z2dTestTile;
      tile->setDatablock(dynamic_cast<z2dActiveTileDatablock*>(scriptObject(datablock)));
      const bool registered = tile->registerObject();
      if (registered)
         tile->deleteObject();
      else
         delete tile;
      return registered;
   };
   {
      ConsoleCapture capture;
      EXPECT_FALSE(registeredWith("PlainTileData"));
      EXPECT_TRUE(capture.contains("z2dTestTile::onAdd() - z2dTestTile Datablock is invalid! (UNKNOWN!)"));
   }
   EXPECT_TRUE(registeredWith("TestTileData"));

   // What a saved layer holds of a test tile: its phase after the base level; a tile made anew
   // (with its own offset and colour) and read from those bytes keeps its own offset and colour.
   z2dTestTile saved;
   saved.initialiseTile();
   saved.setPhase(0.375f);
   const z2dBytes bytes = z2dWrittenBytes([&](Stream& stream) { EXPECT_TRUE(saved.saveStream(stream, 777, 1)); });
   z2dTestTile fresh;
   fresh.initialiseTile();
   const F32 offset = fresh.getPhaseOffset();
   z2dByteReader reader(bytes);
   z2dLoadedObjects loaded;
   ASSERT_TRUE(fresh.loadStream(reader.stream(), graph, loaded, false));
   EXPECT_EQ(reader.position(), bytes.size());
   EXPECT_EQ(fresh.getPhase(), 0.375f);
   EXPECT_EQ(fresh.getPhaseOffset(), offset);
   // Both levels carry "2DAT"; the phase is the last four bytes.
   ASSERT_GE(bytes.size(), 4u);
   F32 phase = 0.0f;
   std::memcpy(&phase, bytes.data() + bytes.size() - 4, 4);
   EXPECT_EQ(phase, 0.375f);
   // A phase from a hostile file is folded into the pulse.
   z2dBytes hostile = bytes;
   const F32 huge = 1.0e30f;
   std::memcpy(hostile.data() + hostile.size() - 4, &huge, 4);
   z2dByteReader hostileReader(hostile);
   ASSERT_TRUE(fresh.loadStream(hostileReader.stream(), graph, loaded, false));
   EXPECT_GE(fresh.getPhase(), 0.0f);
   EXPECT_LT(fresh.getPhase(), 1.0f);
}
