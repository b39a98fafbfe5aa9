// Tile maps and their layers: shared definitions and their counts, the map's layer list under
// every road a layer leaves by, grids created and resized within their limits, pan and auto-pan,
// and the map's tick.

#include "scene/tiles/tileTestFixture.h"
#include "scene/tiles/activeTile.h"
#include "scene/imagemaps/animationController.h"

#include <cmath>
#include <vector>

namespace
{
   // Reads the names through the map's own count and index access, so the result is in the order
   // of the map's list. The removal test depends on this, since it compares order as well as
   // membership.
   std::vector<std::string> layerNames(z2dTileMap* map)
   {
      std::vector<std::string> names;
      for (U32 i = 0; i < map->getTileLayerCount(); ++i)
         names.push_back(map->getTileLayerAt(i)->getName());
      return names;
   }

   // Counts definitions, not cells: a static definition shared by ten cells adds one. The
   // comparison yields a bool, which adds 0 or 1.
   U32 staticNodeCount(z2dTileMap* map)
   {
      U32 count = 0;
      for (auto* node : map->getTileNodes())
         count += node->kind == z2dTileMap::cRootTileNode::Static;
      return count;
   }
}

// Runs one script after another on the same two layers, so the counts in a row include what the
// earlier rows left behind. Reordering or dropping a row changes the numbers expected in those
// after it.
TEST_F(TileTest, CellsWithTheSameFrameShareOneCountedDefinition)
{
   z2dTileLayer* layer = newLayer();
   z2dTileLayer* other = newLayer();
   ASSERT_TRUE(layer && other);
   struct Step
   {
      const char* script;
      U32 definitions;
      // The expected reference count of each definition. The list must be as long as the number in
      // definitions, because its length decides how many nodes are checked.
      std::vector<U32> counts;
   };
   // Counts are listed in the map's definition order.
   const std::vector<Step> steps = {
      {"L.setStaticTile(0, 0, TileSheet, 3);", 1, {1}},
      {"L.setStaticTile(1, 0, TileSheet, 3);", 1, {2}},
      {"O.setStaticTile(\"2 2\", TileSheet, 3);", 1, {3}},
      {"L.setStaticTile(1, 1, TileSheet, 4);", 2, {3, 1}},
      {"L.setStaticTile(1, 1, TileSheet, 3);", 1, {4}},
      {"L.clearTile(0, 0);", 1, {3}},
      {"O.clearTile(\"2 2\");", 1, {2}},
      {"L.clearTile(1, 0);", 1, {1}},
      {"L.clearTile(1, 1);", 0, {}},
   };
   // The step scripts address the layers by these names, so they must be set before the first
   // script runs. In the fifth step cell (1, 1) goes from frame 4 back to frame 3: the frame 4
   // definition loses its only cell and disappears, and frame 3 rises to 4, three cells in L and
   // one in O.
   layer->assignName("L");
   other->assignName("O");
   for (const Step& step : steps)
   {
      runScript(step.script);
      SCOPED_TRACE(step.script);
      // An assertion that ends the test, because the loop below indexes the node list and would
      // read past its end if the list were shorter than expected.
      ASSERT_EQ(map->getTileNodes().size(), step.definitions);
      for (size_t i = 0; i < step.counts.size(); ++i)
         EXPECT_EQ(map->getTileNodes()[i]->refCount, step.counts[i]);
   }
   // A layer going releases its cells' definitions.
   runScript("L.setStaticTile(0, 0, TileSheet, 1); O.setStaticTile(0, 0, TileSheet, 1); L.delete();");
   // Both layers put frame 1 in a cell, which makes one definition with a count of 2. Deleting L
   // takes its reference away, and O's cell keeps the definition alive with a count of 1.
   ASSERT_EQ(map->getTileNodes().size(), 1u);
   EXPECT_EQ(map->getTileNodes()[0]->refCount, 1u);
   // The last reference goes here, so the definition must leave the map's list although the layer
   // O itself still exists.
   runScript("O.clearLayer();");
   EXPECT_TRUE(map->getTileNodes().empty());
}

TEST_F(TileTest, ResizeKeepsTheCellsBothSizesHaveAndRefusesEmptyAxes)
{
   z2dTileLayer* layer = newLayer("4 4 1 1", "R");
   ASSERT_TRUE(layer);
   // Each cell gets the frame (x + y) % 8, so every cell says where it was.
   for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y)
         ASSERT_TRUE(layer->setStaticTile(x, y, "TileSheet", U32(x + y) % 8));

   // Capturing starts after the grid is filled, so the check for no output further down covers the
   // resize and the queries that follow it.
   ConsoleCapture capture;
   // One call shrinks the x axis from 4 to 2 and grows the y axis from 4 to 6, so cells being cut
   // and cells being added are both tested at once.
   runScript("R.resizeLayer(2, 6);");
   EXPECT_EQ(layer->getTileCountX(), 2u);
   EXPECT_EQ(layer->getTileCountY(), 6u);
   for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 6; ++y)
      {
         // Rows 4 and 5 did not exist before, so their cells must be empty and report an empty
         // type. Cell (1, 3) must still hold frame 1 + 3 = 4, and the refused calls below use that
         // cell to show that nothing moved.
         const std::string expected = y < 4 ? "static TileSheet " + std::to_string((x + y) % 8) : "";
         EXPECT_EQ(std::string(layer->getTileType(x, y)), expected) << x << " " << y;
      }
   // Columns 2-3 went: 8 cells are left, on the frames 0 to 4.
   U32 cells = 0;
   // An occupied cell holds one reference, so the sum of the reference counts is the number of
   // occupied cells. Here frames 0 to 4 contribute 1 + 2 + 2 + 2 + 1 = 8.
   for (auto* node : map->getTileNodes())
      cells += node->refCount;
   EXPECT_EQ(cells, 8u);
   // Frames 5 and 6 were used only by cells in columns 2 and 3, such as (3, 3) with frame 6, so
   // their definitions must have gone with those columns.
   EXPECT_EQ(staticNodeCount(map), 5u);
   EXPECT_TRUE(capture.lines().empty());

   struct Refused
   {
      const char* script;
      const char* warning;
   };
   // The limit is 2^30 tiles, and it is exclusive: 32768 x 32768 is exactly 2^30 and is refused.
   // 65536 x 65536 is 2^32, which becomes 0 in 32-bit arithmetic and would slip under a limit
   // checked on the wrapped product. The single-axis setters report under resizeLayer and
   // setTileSize, with the other axis filled in from the layer, as in [1073741824/6]. A lone
   // number given to setTileSize applies to both axes.
   const std::vector<Refused> refused = {
      {"R.resizeLayer(0, 5);", "z2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!"},
      {"R.resizeLayer(\"5 0\");", "z2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!"},
      {"R.setTileCountX(0);", "z2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!"},
      {"R.setTileCountY(-3);", "z2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!"},
      {"R.resizeLayer(\"1 2 3\");", "z2dTileLayer::resizeLayer() - Invalid number of parameters!"},
      {"R.resizeLayer(65536, 65536);", "z2dTileLayer::resizeLayer() - Invalid Tile Count [65536/65536]; a layer holds fewer than 1073741824 tiles!"},
      {"R.setTileCountX(1073741824);", "z2dTileLayer::resizeLayer() - Invalid Tile Count [1073741824/6]; a layer holds fewer than 1073741824 tiles!"},
      {"R.createLayer(0, 4, 1, 1);", "z2dTileLayer::createLayer() - Invalid Tile Count [0/4]; each axis needs at least one tile and the layer fewer than 1073741824 tiles!"},
      {"R.createLayer(32768, 32768, 1, 1);", "z2dTileLayer::createLayer() - Invalid Tile Count [32768/32768]; each axis needs at least one tile and the layer fewer than 1073741824 tiles!"},
      {"R.createLayer(4, 4, 0, 1);", "z2dTileLayer::createLayer() - Invalid Tile Size [0.000000/1.000000]"},
      {"R.createLayer(4, 4, 1, \"nan\");", "z2dTileLayer::createLayer() - Invalid Tile Size [1.000000/nan]"},
      {"R.setTileSize(-1);", "z2dTileLayer::setTileSize() - Invalid Tile Size [-1.000000/-1.000000]"},
      {"R.setTileSizeY(0);", "z2dTileLayer::setTileSize() - Invalid Tile Size [1.000000/0.000000]"},
   };
   for (const Refused& step : refused)
   {
      // Without this the warning of the previous step would still be in the capture and the
      // comparison of the whole list would fail.
      capture.clear();
      runScript(step.script);
      EXPECT_EQ(capture.texts(), std::vector<std::string>{step.warning}) << step.script;
      // A refused call must leave count and size as they were, so all the steps can share one
      // layer and expect the same "2 6" grid with unit tiles.
      EXPECT_EQ(runScript("return R.getTileCount() SPC R.getTileSize();"), "2 6 1.000000 1.000000") << step.script;
      EXPECT_STREQ(layer->getTileType(1, 3), "static TileSheet 4") << step.script;
   }

   // The current size is no change at all.
   capture.clear();
   runScript("R.resizeLayer(\"2 6\");");
   EXPECT_TRUE(capture.lines().empty());
   EXPECT_STREQ(layer->getTileType(1, 3), "static TileSheet 4");
   // A new grid drops every tile.
   runScript("R.createLayer(3.9, 2.2, 2, 3);");
   // Fractional tile counts are cut down to whole numbers, 3.9 to 3 and 2.2 to 2, not rounded.
   EXPECT_EQ(runScript("return R.getTileCount() SPC R.getTileSize();"), "3 2 2.000000 3.000000");
   EXPECT_TRUE(map->getTileNodes().empty());
}

TEST_F(TileTest, LayersLeaveTheMapsListInTheOrderEachRoadGives)
{
   struct Case
   {
      const char* script;
      // The names expected in the map's list after the script, in list order.
      std::vector<std::string> left;
   };
   // The order differs by road. Deleting index 0 closes the gap and keeps B before C, whereas
   // removeTileLayer on LayerA gives C, B, as when the last entry is moved into the freed place.
   // Code that holds a layer index across a removal therefore can't assume how the others shift.
   const std::vector<Case> cases = {
      {"%m.deleteTileLayer(0);", {"LayerB", "LayerC"}},
      {"%m.deleteTileLayerId(LayerB.getId());", {"LayerA", "LayerC"}},
      {"%m.removeTileLayer(LayerA);", {"LayerC", "LayerB"}},
      {"LayerB.delete();", {"LayerA", "LayerC"}},
      {"%m.deleteAllLayers();", {}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.script);
      // The three layers are made anew for each case, because the script under test and the
      // clean-up at the end of the loop leave none of them behind.
      newLayer("2 2 1 1", "LayerA");
      newLayer("2 2 1 1", "LayerB");
      newLayer("2 2 1 1", "LayerC");
      ASSERT_EQ(layerNames(map), (std::vector<std::string>{"LayerA", "LayerB", "LayerC"}));
      runScript(std::string("%m = ") + mapId + "; " + c.script);
      EXPECT_EQ(layerNames(map), c.left);
      // removeTileLayer takes LayerA off the list without deleting it, so deleteAllLayers no
      // longer reaches it and it has to be deleted by name. In the other cases it is already gone,
      // hence the isObject test. A survivor would share its name with the next case's LayerA.
      runScript(std::string("%m = ") + mapId + "; %m.deleteAllLayers(); if (isObject(LayerA)) LayerA.delete();");
   }

   ConsoleCapture capture;
   // With a single layer in the map, index 1 is the first one past the end, so the bounds check is
   // tested right at its edge.
   newLayer("2 2 1 1", "A");
   runScript(std::string("%m = ") + mapId + "; %m.deleteTileLayer(1); %m.deleteTileLayer(-1); %m.deleteTileLayerId(1); "
                                              "%m.getTileLayer(3); %m.addTileLayer(TileSheet); %m.removeTileLayer(NoSuchTileLayer);");
   // The warnings must come in the order of the calls, with nothing in between. TileSheet is an
   // existing object of another type, and it gets the same kind of message as a name that belongs
   // to no object.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "z2dTileMap::deleteTileLayer() - Invalid Tile Layer '1'!  Currently '1' Layers available.",
                                 "z2dTileMap::deleteTileLayer() - Invalid Tile Layer '-1'!  Currently '1' Layers available.",
                                 "z2dTileMap::deleteTileLayer() - Invalid TileLayer ID! (1)",
                                 "z2dTileMap::getTileLayer() - Invalid Tile Layer '3'!  Currently '1' Layers available.",
                                 "Unable to find layer TileSheet for z2dTileMap::addTileLayer",
                                 "Unable to find layer NoSuchTileLayer for z2dTileMap::removeTileLayer",
                              }));
   // After all the refused calls the one layer is still in place at index 0.
   EXPECT_EQ(runScript("return " + mapId + ".getTileLayerCount() SPC " + mapId + ".getTileLayer(0);"), "1 " + idOf(scriptObject("A")));
}

// Builds a call from each row's argument text and checks either the new layer or the refusal. A
// refusal shows in two ways: the returned id is "0" and exactly one warning is written.
TEST_F(TileTest, CreateTileLayerTakesThreeFormsAndChecksItsSizes)
{
   ConsoleCapture capture;
   struct Case
   {
      const char* arguments;
      bool made;
      const char* warning;
   };
   // The accepted forms are one string of four numbers, two strings of two, and four separate
   // arguments, all describing the same 3 x 2 grid of 1.5 x 2 tiles. Three numbers fit none of
   // them, whether in one string or apart. An infinite tile size is refused just like a zero one.
   const std::vector<Case> cases = {
      {"\"3 2 1.5 2\"", true, nullptr},
      {"\"3 2\", \"1.5 2\"", true, nullptr},
      {"3, 2, 1.5, 2", true, nullptr},
      {"\"3 2 1.5\"", false, "z2dTileMap::createTileLayer() - Invalid number of parameters!"},
      {"3, 2, 1.5", false, "z2dTileMap::createTileLayer() - Invalid number of parameters!"},
      {"0, 2, 1, 1", false, "z2dTileMap::createTileLayer() - Invalid Tile Count [0/2]"},
      {"65536, 65536, 1, 1", false, "z2dTileMap::createTileLayer() - Invalid Tile Count [65536/65536]"},
      {"3, 2, 0, 1", false, "z2dTileMap::createTileLayer() - Invalid Tile Size [0.000000/1.000000]"},
      {"3, 2, 1, \"inf\"", false, "z2dTileMap::createTileLayer() - Invalid Tile Size [1.000000/inf]"},
   };
   for (const Case& c : cases)
   {
      capture.clear();
      const std::string id = runScript("return " + mapId + ".createTileLayer(" + c.arguments + ");");
      SCOPED_TRACE(c.arguments);
      if (c.made)
      {
         // The script returns an object id as text. The cast yields null if that object is not a
         // tile layer, and the assertion then stops the test before the pointer is used.
         z2dTileLayer* layer = dynamic_cast<z2dTileLayer*>(scriptObject(id));
         ASSERT_TRUE(layer);
         EXPECT_EQ(runScript("return " + id + ".getTileCount() SPC " + id + ".getTileSize();"), "3 2 1.500000 2.000000");
         // A created layer is a child of the map, in the map's scene graph, and refers back to the
         // map. The first and the last are separate facts: a layer taken off the map stops being a
         // child but keeps its reference to the map.
         EXPECT_TRUE(layer->getIsChild());
         EXPECT_EQ(layer->getSceneGraph(), graph);
         EXPECT_EQ(layer->getTileMap(), map);
         EXPECT_TRUE(capture.lines().empty());
      }
      else
      {
         EXPECT_EQ(id, "0");
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.warning});
      }
   }
   // A map in no scene graph has no place for layers.
   runScript("$loneMap = new z2dTileMap(); TileScene.removeFromScene($loneMap);");
   // Drops whatever making the lone map and taking it out of the scene may have written, so the
   // warning found below comes from createTileLayer.
   capture.clear();
   EXPECT_EQ(runScript("return $loneMap.createTileLayer(1, 1, 1, 1);"), "0");
   EXPECT_TRUE(capture.contains("z2dTileMap::createTileLayer() - Cannot process without SceneGraph!"));
   runScript("$loneMap.delete();");
}

TEST_F(TileTest, AutoPanMovesThePanWithoutBoundAndPolarAnglesStartUpwards)
{
   z2dTileLayer* layer = newLayer("4 4 1 1", "P");
   ASSERT_TRUE(layer);
   struct Polar
   {
      F32 angle, speed;
      Point2F expected;
   };
   // The angle is in degrees, 0 points up the screen (negative y) and it grows clockwise: x =
   // speed * sin(angle), y = -speed * cos(angle). For 90 and 2 that gives (2, 0), for 180 and 1 it
   // gives (0, 1). 450 acts as 90, and -90 points left.
   for (const Polar& p : std::vector<Polar>{{90, 2, {2, 0}}, {0, 2, {0, -2}}, {180, 1, {0, 1}}, {450, 3, {3, 0}}, {-90, 1, {-1, 0}}})
   {
      runScript("P.setAutoPanPolar(" + std::to_string(p.angle) + ", " + std::to_string(p.speed) + ");");
      // A tolerance is needed because the sine or cosine of a right angle in floating point is a
      // tiny number and not exactly 0.
      EXPECT_NEAR(layer->getAutoPan().x, p.expected.x, 1e-5f) << p.angle;
      EXPECT_NEAR(layer->getAutoPan().y, p.expected.y, 1e-5f) << p.angle;
   }

   runScript("P.setPanPosition(\"1 2\"); P.setAutoPan(-5, 0);");
   EXPECT_EQ(runScript("return P.getPanPositionX() SPC P.getPanPositionY() SPC P.getAutoPanX() SPC P.getAutoPanY();"), "1 2 -5 0");
   // 4 tiles wide: about 0.8 s takes the pan past the layer's width; it goes on decreasing.
   for (int tick = 0; tick < 60; ++tick)
      graph->processTick();
   // 60 ticks of 0.032 s make 1.92 s, and at -5 tiles per second the pan moves by -9.6, from 1 to
   // -8.6.
   const F32 expected = 1.0f - 5.0f * 60 * 0.032f;
   EXPECT_NEAR(layer->getPanPosition().x, expected, 1e-3f);
   // -8.6 is more than two layer widths to the left, so a pan that was wrapped into the 4-tile
   // width would fail here.
   EXPECT_LT(layer->getPanPosition().x, -4.0f);
   EXPECT_FLOAT_EQ(layer->getPanPosition().y, 2.0f);
   // Between ticks the drawing pan lies between the last two tick positions.
   layer->interpolateObject(0.5f);
   // The last tick ended at -8.6 and the one before at -8.44, so halfway between them the drawing
   // pan is -8.52.
   EXPECT_NEAR(layer->getRenderPan().x, expected + 5.0f * 0.032f * 0.5f, 1e-3f);
   // A set position is a jump: nothing is interpolated.
   runScript("P.setPanPositionX(7);");
   // Exact equality holds because both the previous and the current pan take the new value. If
   // only the current one did, the layer would be seen sliding from about -8.6 to 7. Setting x
   // leaves y at 2.
   EXPECT_EQ(layer->getRenderPan(), Point2F(7.0f, 2.0f));

   ConsoleCapture capture;
   // A pair in one string can't be combined with a further argument, and a string of three numbers
   // is neither a single value nor a pair.
   runScript("P.setPanPosition(\"1 2\", 3); P.setAutoPan(\"1 2 3\"); P.setTileSize(\"1 2 3\");");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"z2dTileLayer::setPanPosition() - Invalid number of parameters!",
                                                       "z2dTileLayer::setAutoPan() - Invalid number of parameters!",
                                                       "z2dTileLayer::setTileSize() - Invalid number of parameters!"}));
}

TEST_F(TileTest, TheMapHidesItselfAndLayersFlipNothing)
{
   z2dTileLayer* layer = newLayer("2 2 1 1", "F");
   // The map is made visible on purpose, so that finding it hidden after the tick shows that the
   // tick did it.
   runScript(mapId + ".setVisible(true); F.setFlip(true, true);");
   EXPECT_FALSE(layer->getFlipX());
   graph->processTick();
   EXPECT_FALSE(map->getVisible());
   // Hiding the map must not carry over to its layers, which would then not be drawn.
   EXPECT_TRUE(layer->getVisible());
}

// ---- active tiles ------------------------------------------------------------------------------

namespace
{
   /// Counts its initialisations and updates, and can delete itself from its update.
   class CountingTile : public z2dActiveTile
   {
      typedef z2dActiveTile Parent;

   public:
      DECLARE_CONOBJECT(CountingTile);
      // Called when the tile is placed and again when its layer is reset, so the count tells the
      // two apart from ordinary ticks.
      void initialiseTile() override { ++initialised; }
      // Called through the map's tick, once for each tick, with the elapsed time as the second
      // argument.
      void updateTile(F32, F32 elapsed, z2dDebugStats&) override
      {
         ++updates;
         seconds += elapsed;
      }
      S32 initialised = 0, updates = 0;
      F32 seconds = 0;
   };
   // Registers the class with the console, which lets the scripts below have it created from its
   // name alone.
   IMPLEMENT_CONOBJECT(CountingTile);
}

TEST_F(TileTest, ActiveTilesAreMadeOnlyOfActiveTileClassesAndTickWithTheMap)
{
   z2dTileLayer* layer = newLayer("3 3 1 1", "T");
   ASSERT_TRUE(layer);
   ConsoleCapture capture;
   // The first three are real classes that are not active tiles, so being able to create an object
   // of the named class is not enough. The last two name no class at all.
   for (const char* refused : {"SimObject", "z2dTileLayer", "z2dSceneGraph", "NoSuchClass", ""})
   {
      capture.clear();
      EXPECT_EQ(runScript(std::string("return T.setActiveTile(1, 1, \"") + refused + "\");"), "0");
      // Two warnings are expected for one failure: the map reports the class it couldn't create,
      // then the layer reports that it got no tile.
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                    std::string("z2dTileMap::createActiveTileNode() - Couldn't create z2dActiveTile class (") + refused + ")",
                                    "z2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!"}));
      // A failed creation must not leave a half-made definition in the map's list.
      EXPECT_TRUE(map->getTileNodes().empty());
   }

   const std::string first = runScript("return T.setActiveTile(\"1 1\", CountingTile, SomeBlock);");
   const std::string second = runScript("return T.setActiveTile(2, 0, z2dActiveTile);");
   // This pointer is good only while cell (1, 1) holds the tile. After the cell is cleared the
   // test goes by the id kept in first.
   auto* counting = dynamic_cast<CountingTile*>(scriptObject(first));
   ASSERT_TRUE(counting);
   ASSERT_TRUE(dynamic_cast<z2dActiveTile*>(scriptObject(second)));
   EXPECT_EQ(counting->initialised, 1);
   EXPECT_EQ(runScript("return T.getTileType(1, 1) @ \"|\" @ T.getTileType(\"2 0\");"), "active CountingTile|active z2dActiveTile");
   // Active definitions are never shared.
   EXPECT_EQ(map->getTileNodes().size(), 2u);
   EXPECT_EQ(map->getActiveTileCount(), 2u);
   // The third argument, SomeBlock, gives the tile no datablock, and yet the tile is made and
   // ticks.
   EXPECT_FALSE(counting->getDatablock());

   for (int i = 0; i < 3; ++i)
      graph->processTick();
   EXPECT_EQ(counting->updates, 3);
   runScript("T.resetLayer();");
   // One initialisation from placing the tile and one from the reset. The three ticks in between
   // added none.
   EXPECT_EQ(counting->initialised, 2);

   // The object goes with its cell, and a deleted object leaves a cell that still clears cleanly.
   runScript("T.clearTile(1, 1);");
   EXPECT_FALSE(scriptObject(first));
   // Deletes the object behind the cell's back. The cell stays active but has no class name to
   // report, hence the type "active " with nothing after the blank, and the tick that follows has
   // to pass over the missing object.
   runScript(second + ".delete();");
   graph->processTick();
   EXPECT_EQ(runScript("return T.getTileType(2, 0);"), "active ");
   runScript("T.clearTile(2, 0);");
   EXPECT_TRUE(map->getTileNodes().empty());
   EXPECT_EQ(map->getActiveTileCount(), 0u);
}

// ---- ownership across deletions ----------------------------------------------------------------

TEST_F(TileTest, ALayerRemovedFromAMapThatIsThenDeletedIsLeftEmptyAndRefusesTiles)
{
   z2dTileLayer* layer = newLayer("3 3 1 1", "Orphan");
   ASSERT_TRUE(layer);
   // Removal only ends the parent and child relation. The layer keeps its reference to the map, so
   // deleting the map later must still reach this layer to clear that reference.
   runScript(mapId + ".removeTileLayer(Orphan);");
   EXPECT_FALSE(layer->getIsChild());
   EXPECT_EQ(layer->getTileMap(), map);
   // Still the map's client: tiles set now take its definitions.
   EXPECT_EQ(runScript("return Orphan.setStaticTile(0, 0, TileSheet, 2) SPC (Orphan.setActiveTile(1, 0, CountingTile) > 0);"), "1 1");
   EXPECT_EQ(map->getTileNodes().size(), 2u);

   // The layer stays in the scene graph; only the map goes.
   runScript(mapId + ".delete();");
   // The deleted map was the scene graph's global one, so the graph must drop its pointer as well.
   EXPECT_FALSE(graph->getGlobalTileMap());
   ASSERT_TRUE(scriptObject("Orphan"));
   // The map owned the definitions that the layer's cells referred to. Both the reference to the
   // map and the cell contents must be gone, or the layer would go on using deleted objects.
   EXPECT_EQ(layer->getTileMap(), nullptr);
   EXPECT_STREQ(layer->getTileType(0, 0), "");

   ConsoleCapture capture;
   // Without a map there is nowhere to take definitions from, so placing a static or active tile
   // is refused, and a script can't be attached to an empty cell. Clearing, resizing and resetting
   // need no definitions and must work without a warning, which is why three of the six calls add
   // nothing to the list.
   runScript("Orphan.setStaticTile(0, 0, TileSheet, 1); Orphan.setActiveTile(1, 1, z2dActiveTile); Orphan.setTileScript(0, 0, go); "
             "Orphan.clearTile(0, 0); Orphan.resizeLayer(5, 5); Orphan.resetLayer();");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"z2dTileLayer::setStaticTile() - Invalid Tile Position! (0, 0)",
                                                       "z2dTileLayer::setActiveTile() - Invalid Tile Position! (1, 1)",
                                                       "z2dTileLayer::setTileScript() - Empty Tile Position! (0, 0)"}));
   EXPECT_EQ(layer->getTileCountX(), 5u);
   runScript("Orphan.delete();");
}

// ---- animated tiles ----------------------------------------------------------------------------

TEST_F(TileTest, AnimatedCellsShareOneControllerUnlessForcedUnique)
{
   z2dTileLayer* layer = newLayer("4 4 1 1", "W");
   ASSERT_TRUE(layer);
   // The last argument asks for a controller of its own. Leaving it out and passing false both
   // mean sharing, so three cells end up with two definitions.
   EXPECT_EQ(runScript("return W.setAnimatedTile(0, 0, TileWave) SPC W.setAnimatedTile(\"1 0\", TileWave, false) SPC "
                       "W.setAnimatedTile(2, 0, TileWave, true);"),
             "1 1 1");
   ASSERT_EQ(map->getAnimationControllerCount(), 2u);
   ASSERT_EQ(map->getTileNodes().size(), 2u);
   // The casts are unchecked and rely on both nodes being animated and on the shared one, made
   // first, coming first in the list.
   auto* shared = static_cast<z2dTileMap::cAnimationTileNode*>(map->getTileNodes()[0]);
   auto* unique = static_cast<z2dTileMap::cAnimationTileNode*>(map->getTileNodes()[1]);
   EXPECT_EQ(shared->refCount, 2u);
   EXPECT_EQ(unique->refCount, 1u);
   EXPECT_EQ(runScript("return W.getTileType(1, 0);"), "animated TileWave");

   // Each controller advances once per tick, however many cells show it.
   for (int tick = 0; tick < 10; ++tick)
      graph->processTick();
   // 10 ticks of 0.032 s make 0.32 s. The shared controller serves two cells, and would show 0.64
   // if it were advanced once per cell.
   EXPECT_NEAR(shared->controller->getAnimationTime(), 0.32f, 1e-4f);
   EXPECT_NEAR(unique->controller->getAnimationTime(), 0.32f, 1e-4f);
   EXPECT_EQ(shared->controller->getCurrentImageMapFrame(), 1);
   runScript("W.resetLayer();");
   // Resetting the layer rewinds the controller, and its frame must follow at once without waiting
   // for the next tick.
   EXPECT_FLOAT_EQ(shared->controller->getAnimationTime(), 0.0f);
   EXPECT_EQ(shared->controller->getCurrentImageMapFrame(), 0);

   ConsoleCapture capture;
   EXPECT_EQ(runScript("return W.setAnimatedTile(0, 0, TileSheet);"), "0");
   EXPECT_EQ(runScript("return W.setAnimatedTile(0, 9, TileWave);"), "0");
   EXPECT_EQ(runScript("return W.setAnimatedTile(0, 0);"), "0");
   // The three refusals in call order: a datablock of the wrong type, a row beyond the 4 x 4 grid,
   // and a call without a datablock.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"z2dTileLayer::setAnimatedTile() - Invalid z2dAnimationDatablock datablock (TileSheet)",
                                                       "z2dTileLayer::setAnimatedTile() - Invalid Tile Position! (0, 9)",
                                                       "z2dTileLayer::setAnimatedTile() - Invalid number of parameters!"}));
   // The refused placing emptied (0, 0): the shared definition serves one cell now.
   EXPECT_EQ(shared->refCount, 1u);
   // These are the last cell of the shared definition and the only cell of the unique one, so both
   // definitions and their controllers go. The pointers shared and unique must not be used after
   // this.
   runScript("W.clearTile(1, 0); W.clearTile(2, 0);");
   EXPECT_EQ(map->getAnimationControllerCount(), 0u);
   EXPECT_TRUE(map->getTileNodes().empty());
}

TEST_F(TileTest, LayersTakeTheMapsPlaceSizeAndTurnWhenAsked)
{
   // The two grids differ in tile count, so equal sizes afterwards can only come from the map and
   // not from the layers' own grids.
   z2dTileLayer* first = newLayer("2 2 1 1");
   z2dTileLayer* second = newLayer("3 3 1 1");
   ASSERT_TRUE(first && second);
   runScript(mapId + ".setPosition(10, -4); " + mapId + ".setSize(6, 8); " + mapId + ".setRotation(30); " + mapId +
             ".setAllLayersToParent();");
   // Both layers are checked, since a call that reached only the first one would otherwise pass
   // unnoticed.
   for (z2dTileLayer* layer : {first, second})
   {
      EXPECT_EQ(layer->getPhysics().getPosition(), Point2F(10.0f, -4.0f));
      EXPECT_EQ(layer->getPhysics().getSize(), Point2F(6.0f, 8.0f));
      EXPECT_FLOAT_EQ(layer->getPhysics().getRotation(), 30.0f);
   }
}
