// Single cells of a tile layer from script: every argument form of the per-cell methods with its
// warnings, what re-tiling a cell keeps, and the collision text of a tile.

#include "scene/tiles/tileTestFixture.h"

#include <vector>

namespace
{
   // Corner order and the trailing space are part of the text: getTileCollision's answer is
   // compared as a whole string. In that answer the corners follow the active switch, the two
   // scales and the corner count.
   const char* const kUnitQuad = "-1.000000 -1.000000 1.000000 -1.000000 1.000000 1.000000 -1.000000 1.000000 ";
}

// Each row is one script call on the same layer, so the table reads as a session. The first group
// fills cell (0, 0) and clears it again, which is why the second group can use it as the empty
// cell. The later groups work on the two cells filled below.
TEST_F(TileTest, EveryCellMethodFormAnswersAndWarnsAsItShould)
{
   z2dTileLayer* layer = newLayer("4 4 1 1", "C");
   ASSERT_TRUE(layer);
   // Cell (2, 3) takes the script, data, flip and polygon rows. Cell (1, 1) takes the scale rows,
   // so its polygon stays the unit quad throughout. With four cells each way, valid positions run
   // from 0 to 3, and 4 is the first one refused.
   ASSERT_TRUE(layer->setStaticTile(2, 3, "TileSheet", 0));
   ASSERT_TRUE(layer->setStaticTile(1, 1, "TileSheet", 0));
   // A cell can be given as two arguments or as one string, and the rows cover both forms with too
   // few and too many words. In a custom polygon three corners need six numbers, so five are
   // refused with "expected '6'". A single scale goes to both axes, so 0.5 reads back as 0.500000
   // 0.500000. After a group of refusals the value is read again: the scale is still 0.750000
   // 1.000000, as the last accepted call set it.
   struct Row
   {
      // The call without layer name or semicolon, since the loop adds both. Its first word also
      // decides how the row is run.
      std::string call;
      std::string result;
      // The complete console output of the call in order, not a sample of it. An empty list means
      // the call has to be silent.
      std::vector<std::string> messages;
   };
   // In order: later rows see what earlier ones did.
   const std::vector<Row> rows = {
      // placing
      {"setStaticTile(9, 9, TileSheet)", "0", {"z2dTileLayer::setStaticTile() - Invalid Tile Position! (9, 9)"}},
      {"setStaticTile(\"-1 0\", TileSheet)", "0", {"z2dTileLayer::setStaticTile() - Invalid Tile Position! (-1, 0)"}},
      {"setStaticTile(\"0 0 0\", TileSheet)", "0", {"z2dTileLayer::setStaticTile() - Invalid number of parameters!"}},
      {"setStaticTile(0, 0)", "0", {"z2dTileLayer::setStaticTile() - Invalid number of parameters!"}},
      {"setStaticTile(\"0 0\", TileSheet, 1, 2)", "0", {"z2dTileLayer::setStaticTile() - Invalid number of parameters!"}},
      {"setStaticTile(0, 0, TileSheet, 8)", "0", {"z2dTileLayer::setStaticTile() - Invalid Frame selected for z2dImageMapDatablock Datablock! (TileSheet, 8)"}},
      {"setStaticTile(0, 0, TileSheet, -1)", "0", {"z2dTileLayer::setStaticTile() - Invalid Frame selected for z2dImageMapDatablock Datablock! (TileSheet, -1)"}},
      {"setStaticTile(0, 0, NoSuchMap)", "0", {"z2dTileLayer::setStaticTile() - z2dImageMapDatablock Datablock is invalid! (NoSuchMap)"}},
      {"setStaticTile(0, 0, C)", "0", {"z2dTileLayer::setStaticTile() - z2dImageMapDatablock Datablock is invalid! (C)"}},
      {"setStaticTile(\"0 0\", TileSheet)", "1", {}},
      {"getTileType(\"0 0\")", "static TileSheet 0", {}},
      {"setStaticTile(0, 0, TileSheet, 7)", "1", {}},
      {"getTileType(0, 0)", "static TileSheet 7", {}},
      {"setActiveTile(4, 0, z2dActiveTile)", "0", {"z2dTileLayer::setActiveTile() - Invalid Tile Position! (4, 0)"}},
      {"setActiveTile(0, 0)", "0", {"z2dTileLayer::setActiveTile() - Invalid number of parameters!"}},
      {"clearTile(7, 7)", "", {}},
      {"clearTile(3, 3)", "", {}},
      {"clearTile(\"3\")", "", {"z2dTileLayer::clearTile() - Invalid number of parameters!"}},
      {"clearTile(0, 0)", "", {}},
      {"getTileType(0, 0)", "", {}},
      {"getTileType(0)", "", {"z2dTileLayer::getTileType() - Invalid number of parameters!"}},
      // cell data: positions
      {"setTileScript(-1, 0, go)", "0", {"z2dTileLayer::setTileScript() - Invalid Tile Position! (-1, 0)"}},
      {"setTileScript(0, 0, go)", "0", {"z2dTileLayer::setTileScript() - Empty Tile Position! (0, 0)"}},
      {"setTileCustomData(0, 4, w)", "0", {"z2dTileLayer::setTileCustomData() - Invalid Tile Position! (0, 4)"}},
      {"setTileCustomData(\"0 0\", w)", "0", {"z2dTileLayer::setTileCustomData() - Empty Tile Position! (0, 0)"}},
      {"setTileCollisionActive(4, 4, 1)", "0", {"z2dTileLayer::setTileCollisionActive() - Invalid Tile Position! (4, 4)"}},
      {"setTileCollisionActive(0, 0, 1)", "0", {"z2dTileLayer::setTileCollisionActive() - Empty Tile Position! (0, 0)"}},
      {"setTileCollisionPolyPrimitive(9, 0, 3)", "0", {"z2dTileLayer::setTileCollisionPolyPrimitive() - Invalid Tile Position! (9, 0)"}},
      {"setTileCollisionPolyPrimitive(0, 0, 3)", "0", {"z2dTileLayer::setTileCollisionPolyPrimitive() - Empty Tile Position! (0, 0)"}},
      {"setTileCollisionPolyCustom(9, 0, 1, \"0 0\")", "0", {"z2dTileLayer::setTileCollisionPolyCustom() - Invalid Tile Position! (9, 0)"}},
      {"setTileCollisionPolyCustom(0, 0, 1, \"0 0\")", "0", {"z2dTileLayer::setTileCollisionPolyCustom() - Empty Tile Position! (0, 0)"}},
      {"setTileCollisionScale(9, 0, 1)", "0", {"z2dTileLayer::setTileCollisionScale() - Invalid Tile Position! (9, 0)"}},
      {"setTileCollisionScale(\"0 0 1\")", "0", {"z2dTileLayer::setTileCollisionScale() - Empty Tile Position! (0, 0)"}},
      {"setTileFlip(9, 0, 1, 1)", "0", {"z2dTileLayer::setTileFlip() - Invalid Tile Position! (9, 0)"}},
      {"setTileFlip(0, 0, 1, 1)", "0", {"z2dTileLayer::setTileFlip() - Empty Tile Position! (0, 0)"}},
      // cell data: forms
      {"setTileScript(\"2 3\", go, ignored)", "1", {}},
      {"setTileScript(2, 3)", "0", {"z2dTileLayer::setTileScript() - Invalid number of parameters!"}},
      {"getTileScript(\"2 3\")", "go", {}},
      {"getTileScript(2)", "", {"z2dTileLayer::getTileScript() - Invalid number of parameters!"}},
      {"getTileScriptActioned(2, 3)", "0", {}},
      {"getTileScriptActioned(\"2 3 4\")", "0", {"z2dTileLayer::getTileScriptActioned() - Invalid number of parameters!"}},
      {"setTileCustomData(2, 3, \"Heavy Mud\")", "1", {}},
      {"setTileCustomData(\"2 3\", a, b)", "0", {"z2dTileLayer::setTileCustomData() - Invalid number of parameters!"}},
      {"getTileCustomData(2, 3)", "Heavy Mud", {}},
      {"getTileCustomData(\"2\")", "", {"z2dTileLayer::getTileCustomData() - Invalid number of parameters!"}},
      {"setTileCollisionActive(\"2 3\", true)", "1", {}},
      {"setTileCollisionActive(2, 3)", "0", {"z2dTileLayer::setTileCollisionActive() - Invalid number of parameters!"}},
      {"setTileFlip(\"2 3\", 1, 0)", "1", {}},
      {"setTileFlip(2, 3, 1)", "0", {"z2dTileLayer::setTileFlip() - Invalid number of parameters!"}},
      {"getTileFlip(2, 3)", "1 0", {}},
      {"getTileFlip(0, 0)", "", {}},
      {"getTileFlip(\"2\")", "", {"z2dTileLayer::getTileFlip() - Invalid number of parameters!"}},
      // the collision polygon
      {"setTileCollisionPolyPrimitive(\"2 3\", 64)", "1", {}},
      {"setTileCollisionPolyPrimitive(2, 3, 65)", "0", {"z2dTileLayer::setTileCollisionPolyPrimitive() - Cannot generate a 65 edged collision polygon.  Maximum is 64!"}},
      {"setTileCollisionPolyPrimitive(2, 3, 0)", "0", {"z2dTileLayer::setTileCollisionPolyPrimitive() - Invalid Polygon Edge Count '0' (>1)."}},
      {"setTileCollisionPolyPrimitive(2, 3, -2)", "0", {"z2dTileLayer::setTileCollisionPolyPrimitive() - Invalid Polygon Edge Count '0' (>1)."}},
      {"setTileCollisionPolyPrimitive(2, 3)", "0", {"z2dTileLayer::setTileCollisionPolyPrimitive() - Invalid number of parameters!"}},
      {"setTileCollisionPolyCustom(\"2 3\", 3, \"0 -1\", \"1 1\", \"-1 1\")", "1", {}},
      {"setTileCollisionPolyCustom(\"2 3\", 3, \"0 -1\", \"1.5 0\", \"-1 1\")", "0", {"z2dTileLayer::setTileCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(1.500000,0.000000)'"}},
      {"setTileCollisionPolyCustom(\"2 3\", 4, \"0 -1\", \"1 1\", \"-1 1\")", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon '3'; expected '4'!"}},
      {"setTileCollisionPolyCustom(2, 3, 3, 0, -1, 1, 1, -1, 1)", "1", {}},
      {"setTileCollisionPolyCustom(2, 3, 3, 0, -1, 1, 1, -1)", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '5'; expected '6'!"}},
      {"setTileCollisionPolyCustom(2, 3, 3, \"0 -1 1 1 -1 1\")", "1", {}},
      {"setTileCollisionPolyCustom(2, 3, 3, \"0 -1 1 1\")", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '4'; expected '6'!"}},
      {"setTileCollisionPolyCustom(\"2 3\", 3, \"0 -1\", \"1\", \"-1 1\")", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid vertex found at vertex '1'"}},
      {"setTileCollisionPolyCustom(\"2 3\", 65, \"0 0\")", "0", {"z2dSceneObject::setCollisionPolyCustom() - Cannot generate a 65 edged collision polygon.  Maximum is 64!"}},
      {"setTileCollisionPolyCustom(\"2 3\", 0, \"0 0\")", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '0' (>0)."}},
      {"setTileCollisionPolyCustom(\"2 3\", 3, \"\")", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '0' (>0)."}},
      {"setTileCollisionPolyCustom(2, 3, 3)", "0", {"z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '0' (>0)."}},
      {"setTileCollisionPolyCustom(\"2 3 4\", 3, \"0 0\")", "0", {"z2dTileLayer::setTileCollisionPolyCustom() - Invalid number of parameters!"}},
      {"getTileCollision(\"2 3\")", "1 1.000000 1.000000 3 0.000000 -1.000000 1.000000 1.000000 -1.000000 1.000000 ", {}},
      // the collision scale
      {"setTileCollisionScale(\"1 1 0.5\")", "1", {}},
      {"getTileCollision(1, 1)", std::string("0 0.500000 0.500000 4 ") + kUnitQuad, {}},
      {"setTileCollisionScale(\"1 1 0.25 0.75\")", "1", {}},
      {"setTileCollisionScale(\"1 1\", \"0.5 0.25\")", "1", {}},
      {"setTileCollisionScale(\"1 1\", 0.125)", "1", {}},
      {"setTileCollisionScale(1, 1, 0.75, 1)", "1", {}},
      {"getTileCollision(1, 1)", std::string("0 0.750000 1.000000 4 ") + kUnitQuad, {}},
      {"setTileCollisionScale(1, 1, 0)", "0", {"z2dTileLayer::setTileCollisionScale() - Collision Scales must be greater than zero! '0.000000,0.000000'."}},
      {"setTileCollisionScale(1, 1, 1.2, 1)", "0", {"z2dTileLayer::setTileCollisionScale() - Collision Scales cannot be greater than one! '1.200000,1.000000'."}},
      {"setTileCollisionScale(\"1 1\")", "0", {"z2dTileLayer::setTileCollisionScale() - Invalid number of parameters!"}},
      {"setTileCollisionScale(\"1 1 1 1 1\")", "0", {"z2dTileLayer::setTileCollisionScale() - Invalid number of parameters!"}},
      {"setTileCollisionScale(\"1 1\", \"1 1 1\")", "0", {"z2dTileLayer::setTileCollisionScale() - Invalid number of parameters!"}},
      {"setTileCollisionScale(1, 1)", "0", {"z2dTileLayer::setTileCollisionScale() - Invalid number of parameters!"}},
      {"getTileCollision(1, 1)", std::string("0 0.750000 1.000000 4 ") + kUnitQuad, {}},
      {"getTileCollision(0, 0)", "", {}},
      {"getTileCollision(\"1\")", "", {"z2dTileLayer::getTileCollision() - Invalid number of parameters!"}},
   };
   ConsoleCapture capture;
   for (const Row& row : rows)
   {
      // Needed on every pass, because one capture serves all rows and the texts are compared as a
      // whole list.
      capture.clear();
      // clearTile answers nothing: its rows are run as statements.
      const bool answers = row.call.rfind("clearTile", 0) != 0;
      // A clearTile row runs without "return", gives an empty string and so matches its empty
      // result. For the others the script's answer is compared as text, so "1" stands for true and
      // numbers have to match to the last digit.
      EXPECT_EQ(runScript((answers ? "return C." : "C.") + row.call + ";"), row.result) << row.call;
      EXPECT_EQ(capture.texts(), row.messages) << row.call;
   }
}

// Placing a tile on an occupied cell replaces the tile but carries the cell's script, custom data,
// flip and collision over to the new one. The script's actioned mark is not carried over, so the
// script is due again.
TEST_F(TileTest, RetilingACellKeepsItsOwnDataAndMakesItsScriptDueAgain)
{
   z2dTileLayer* layer = newLayer("4 4 1 1", "K");
   ASSERT_TRUE(layer);
   // The tile has to be placed first, because the other setters refuse an empty cell. Each value
   // differs from what a fresh tile has, so a value lost in re-tiling shows up.
   runScript("K.setStaticTile(1, 2, TileSheet, 1); K.setTileScript(1, 2, \"boom\"); K.setTileCustomData(1, 2, \"Mud\");"
             "K.setTileFlip(1, 2, true, true); K.setTileCollisionActive(1, 2, true);"
             "K.setTileCollisionPolyCustom(1, 2, 3, \"0 -1\", \"1 1\", \"-1 1\"); K.setTileCollisionScale(1, 2, 0.5);");
   cTileObject* tile = nullptr;
   // Checks both the answer and the pointer, as the next step writes through it. The pointer is
   // for this tile only and is not used again once the cell is re-tiled.
   ASSERT_TRUE(layer->getTileObject(1, 2, tile) && tile);
   // As the drawing does once it has raised the script.
   tile->scriptActioned = true;
   EXPECT_EQ(runScript("return K.getTileScriptActioned(1, 2);"), "1");

   struct Retile
   {
      // A whole script expression that has to come out as 1. Placing an active tile answers with
      // the new object's id, so that row adds "> 0" to turn it into a truth value.
      const char* call;
      const char* type;
   };
   // The passes build on each other: static to static, static to active, then active back to
   // static. Each one starts from what the previous pass left, so data lost in any change stays
   // lost and is noticed.
   for (const Retile& r : {Retile{"K.setStaticTile(1, 2, TileSheet, 5)", "static TileSheet 5"},
                           Retile{"K.setActiveTile(1, 2, z2dActiveTile) > 0", "active z2dActiveTile"},
                           Retile{"K.setStaticTile(\"1 2\", TileSheet, 5)", "static TileSheet 5"}})
   {
      SCOPED_TRACE(r.call);
      EXPECT_EQ(runScript(std::string("return ") + r.call + ";"), "1");
      EXPECT_EQ(runScript("return K.getTileType(1, 2);"), r.type);
      // Four answers joined with bars, so an empty one still shows its place. The final 0 is the
      // cleared mark: it was set to 1 by hand before the first pass.
      EXPECT_EQ(runScript("return K.getTileScript(1, 2) @ \"|\" @ K.getTileCustomData(1, 2) @ \"|\" @ K.getTileFlip(1, 2) @ "
                          "\"|\" @ K.getTileScriptActioned(1, 2);"),
                "boom|Mud|1 1|0");
      // The polygon comes back as a custom one; the scale is not carried over.
      EXPECT_EQ(runScript("return K.getTileCollision(1, 2);"),
                "1 1.000000 1.000000 3 0.000000 -1.000000 1.000000 1.000000 -1.000000 1.000000 ");
   }
   // The old definitions went with the old tiles: one static frame is all the map holds.
   ASSERT_EQ(map->getTileNodes().size(), 1u);
   // The active tile of the second pass was replaced in the third, and its definition must have
   // been removed with it.
   EXPECT_EQ(map->getActiveTileCount(), 0u);

   // With the collision off the new tile keeps the switch off and has the unit quad.
   runScript("K.setTileCollisionActive(1, 2, false); K.setStaticTile(1, 2, TileSheet, 6);");
   // The triangle is given up here although it survived the earlier passes: the polygon is carried
   // over only while the cell's collision is on.
   EXPECT_EQ(runScript("return K.getTileCollision(1, 2);"), std::string("0 1.000000 1.000000 4 ") + kUnitQuad);
   // The script does not depend on the collision switch and is still kept.
   EXPECT_EQ(runScript("return K.getTileScript(1, 2);"), "boom");

   // A refused placing leaves the cell empty: the old tile and its data are gone.
   ConsoleCapture capture;
   // The old tile is removed even though the new one is then refused, so a failed call is not
   // without effect. Code that wants to keep the old tile has to make sure of the image map and
   // frame beforehand.
   EXPECT_EQ(runScript("return K.setStaticTile(1, 2, Missing, 0);"), "0");
   // A lone bar means that both answers are empty: the cell has no type and no script left.
   EXPECT_EQ(runScript("return K.getTileType(1, 2) @ \"|\" @ K.getTileScript(1, 2);"), "|");
   // That was the last tile using a definition, so the map holds none now.
   EXPECT_TRUE(map->getTileNodes().empty());
   // From here the cell is already empty, so these two calls only add their messages to the
   // capture.
   EXPECT_EQ(runScript("return K.setStaticTile(1, 2, TileSheet, 8);"), "0");
   EXPECT_EQ(runScript("return K.setActiveTile(1, 2, SimGroup);"), "0");
   // Four messages from three refused calls, because the active tile is reported twice, first by
   // the map that cannot create the class and then by the layer. The list is exact, so it also
   // shows that reading the empty cell above printed nothing.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "z2dTileLayer::setStaticTile() - z2dImageMapDatablock Datablock is invalid! (Missing)",
                                 "z2dTileLayer::setStaticTile() - Invalid Frame selected for z2dImageMapDatablock Datablock! (TileSheet, 8)",
                                 "z2dTileMap::createActiveTileNode() - Couldn't create z2dActiveTile class (SimGroup)",
                                 "z2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!",
                              }));
}

TEST_F(TileTest, AFreshTileHasTheUnitQuadAndResetMakesScriptsDueAgain)
{
   // Two tiles with the same frame are placed on this layer and only one gets a script, so any
   // difference between them below comes from the script.
   z2dTileLayer* layer = newLayer("2 2 1 1", "Q");
   ASSERT_TRUE(layer);
   runScript("Q.setStaticTile(0, 1, TileSheet, 2); Q.setStaticTile(1, 1, TileSheet, 2); Q.setTileScript(1, 1, \"go\");");
   // A fresh tile has its collision off, both scales at 1 and four corners, without any collision
   // call having been made.
   EXPECT_EQ(runScript("return Q.getTileCollision(0, 1);"), std::string("0 1.000000 1.000000 4 ") + kUnitQuad);
   cTileObject* plain = nullptr;
   cTileObject* scripted = nullptr;
   ASSERT_TRUE(layer->getTileObject(0, 1, plain) && layer->getTileObject(1, 1, scripted));
   // The body takes the layer's tile size, which is 1 by 1 here.
   EXPECT_EQ(plain->physics.getSize(), Point2F(1.0f, 1.0f));
   EXPECT_TRUE(plain->physics.getImmovableFlag());
   EXPECT_FALSE(plain->physics.getAutoMassInertia());
   // The enum is cast so that both sides of the comparison have the same integer type.
   EXPECT_EQ(plain->physics.getCollisionDetectionMode(), S32(z2dPhysics::POLYGON));
   // A new tile size reaches every tile's body.
   runScript("Q.setTileSize(2, 3);");
   // Read through the pointer fetched before the change: resizing updates the tiles in place and
   // does not make new ones.
   EXPECT_EQ(plain->physics.getSize(), Point2F(2.0f, 3.0f));

   // Both marks are set by hand, as no drawing happens here that would raise the script.
   plain->scriptActioned = true;
   scripted->scriptActioned = true;
   // The plain tile answers 0 although its mark is set, because a tile without a script never
   // counts as actioned. Only the scripted one shows its mark.
   EXPECT_EQ(runScript("return Q.getTileScriptActioned(0, 1) SPC Q.getTileScriptActioned(1, 1);"), "0 1");
   runScript("Q.resetLayer();");
   // Looks at the field itself, since the script method would answer 0 for this tile with or
   // without the reset. This is what shows that resetLayer clears tiles without a script too.
   EXPECT_FALSE(plain->scriptActioned);
   // For the scripted tile the answer does change, from 1 to 0, so its script is due again.
   EXPECT_EQ(runScript("return Q.getTileScriptActioned(0, 1) SPC Q.getTileScriptActioned(1, 1);"), "0 0");
}
