// A* over tile layers. Layers here are unrotated grids of unit tiles placed so that cell (x, y)
// spans (x, y) to (x + 1, y + 1): its centre is (x + 0.5, y + 0.5). Walls are tiles whose custom
// data is "10". Reachability and costs on random grids are checked against NetworkX on a graph
// built with the same neighbour and corner rules by a separate script.

#include "scene/paths/pathAStar.h"
#include "scene/paths/pathGrid.h"
#include "scene/tiles/tileTestFixture.h"
#include "support/pythonSupport.h"

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   // Checks path searches over small tile layers drawn as text, mostly through the script calls a
   // game would use. A test turns rows of characters into a layer, puts a fresh grid over it, asks
   // the grid for a path and gets the object back from its id. Path records hold positions scaled
   // to the layer, so a helper turns them back into cells for comparison. The grid, the scene and
   // the console are reached by global script names, so a grid pointer is good only until the next
   // grid is made. Two tests need no scene and exercise record merging and the open list directly.
   class AStarTest : public TileTest
   {
   protected:
      /// A layer of columns x rows unit tiles from (0, 0), each cell's custom data from the rows
      /// of text: '#' a wall ("10"), a digit that weight, '?' a word that is no number, '.' none.
      z2dTileLayer* layerOf(const std::vector<std::string>& cells)
      {
         // The first row sets the width, so the list must not be empty and the rows must be
         // equally long.
         const S32 rows = S32(cells.size()), columns = S32(cells[0].size());
         z2dTileLayer* layer = newLayer(std::to_string(columns) + " " + std::to_string(rows) + " 1 1");
         layer->setArea(Point2F(0.0f, 0.0f), Point2F(F32(columns), F32(rows)));
         // The corners picking measures from follow at once, as a scene tick would bring them.
         layer->updateSpatialConfig(false);
         for (S32 y = 0; y < rows; ++y)
            for (S32 x = 0; x < columns; ++x)
            {
               const char c = cells[y][x];
               // A '.' cell gets no tile at all, so it is open because it has no custom data, not
               // because its weight is 0.
               if (c == '.')
                  continue;
               layer->setStaticTile(x, y, "TileSheet", 0);
               // The one-character string is a temporary that lives until this whole statement
               // ends. Moving the expression into a const char* variable first would leave the
               // pointer dangling before the call.
               layer->setTileCustomData(x, y, c == '#' ? "10" : c == '?' ? "grass" : std::string(1, c).c_str());
            }
         return layer;
      }

      // Replaces the grid named Grid, so pointers to the earlier grid and its paths must not be
      // used afterwards. TileScene has to exist already. Pass null to get a grid without a layer.
      // The diagonal setting is made here, before a path exists, because a path takes it over when
      // it is created.
      pathGrid2d* gridOver(z2dTileLayer* layer, bool diagonal = true)
      {
         runScript("if (isObject(Grid)) Grid.delete(); new pathGrid2d(Grid); Grid.addToScene(TileScene);");
         pathGrid2d* grid = dynamic_cast<pathGrid2d*>(scriptObject("Grid"));
         grid->setDiagonalMovement(diagonal);
         if (layer)
            EXPECT_TRUE(grid->setTileLayer(layer));
         return grid;
      }

      // Gives null when the lookup finds nothing or finds an object of another type, so callers
      // assert on the result before using it.
      pathAStar2d* pathOf(S32 id) { return dynamic_cast<pathAStar2d*>(Sim::findObject(SimObjectId(id))); }

      /// The cells the records after the start point stand on.
      std::vector<std::pair<S32, S32>> cellsOf(pathGrid2d* grid, pathAStar2d* path)
      {
         std::vector<std::pair<S32, S32>> cells;
         // Record 0 is the exact start point, which need not be a cell centre, so it is skipped.
         // An empty path gives an empty list.
         for (size_t i = 1; i < path->getRecords().size(); ++i)
         {
            const Point2F p = path->getRecords()[i].position;
            // Positions run from -1 to 1 across the layer. With 4 columns, the centre of cell 1 is
            // stored as -0.25, and (-0.25 + 1) * 4 / 2 - 0.5 gives 1 again. Rounding absorbs small
            // float errors that a plain cast would turn into the cell before.
            cells.emplace_back(S32(std::lround((p.x + 1.0f) * grid->getColumns() / 2.0f - 0.5f)),
                               S32(std::lround((p.y + 1.0f) * grid->getRows() / 2.0f - 0.5f)));
         }
         return cells;
      }

      static Point2F centre(S32 x, S32 y) { return Point2F(x + 0.5f, y + 0.5f); }
   };
}

TEST_F(AStarTest, AStraightRunGivesItsRecordsAnglesAndDistance)
{
   pathGrid2d* grid = gridOver(layerOf({"....", "....", "...."}), false);
   // The destination is off centre in cell (3, 0). The path still ends at that cell's centre, so
   // the distance is 3.0 and not 2.7.
   pathAStar2d* path = pathOf(grid->createPath(centre(0, 0), Point2F(3.2f, 0.7f), false, false));
   ASSERT_TRUE(path);
   ASSERT_EQ(path->getRecords().size(), 4u);
   EXPECT_EQ(path->getSteps(), 3u);
   EXPECT_FLOAT_EQ(path->getDistance(), 3.0f);
   // Three steps give four records. The last has no step after it and carries the angle of the
   // step that led to it.
   for (const pathAStarRecord& record : path->getRecords())
      EXPECT_FLOAT_EQ(record.angle, 90.0f);
   EXPECT_EQ(cellsOf(grid, path), (std::vector<std::pair<S32, S32>>{{1, 0}, {2, 0}, {3, 0}}));
   const std::string id = std::to_string(path->getId());
   // The list holds three of the four points: the end point is left out and has to be read with
   // getNodeWorldCoords(3).
   EXPECT_EQ(runScript("return " + id + ".getPathCoordsList();"), "0.500000 0.500000 1.500000 0.500000 2.500000 0.500000");
   EXPECT_EQ(runScript("return " + id + ".getNodeWorldCoords(3);"), "3.500000 0.500000");
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return " + id + ".getNodeWorldCoords(4);"), "InvalidNode");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"pathAStar2d::getNodeWorldCoords() -- node (4) does not exist!"});
   }
   EXPECT_EQ(runScript("return " + id + ".getLinearWorld(0) SPC \"|\" SPC " + id + ".getSplineWorld(0);"),
             "0.500000 0.500000 | 0.500000 0.500000");
   // Distance is measured from the start point, so 1.5 along the row from x = 0.5 is x = 2.0.
   EXPECT_EQ(runScript("return " + id + ".getLinearWorld(1.5);"), "2.000000 0.500000");
   runScript(id + ".clear();");
   // The script's clear() leaves the step count and the distance as they were.
   EXPECT_EQ(runScript("return " + id + ".getSteps() SPC " + id + ".getDistance();"), "3 3");

   // With merging on, the three equal steps become one record of length 3, followed by the end
   // point. The step count drops to 1 while the distance stays 3.
   pathAStar2d* merged = pathOf(grid->createPath(centre(0, 0), Point2F(3.2f, 0.7f), false, true));
   ASSERT_TRUE(merged);
   ASSERT_EQ(merged->getRecords().size(), 2u);
   EXPECT_FLOAT_EQ(merged->getRecords()[0].length, 3.0f);
   EXPECT_EQ(merged->getSteps(), 1u);
   EXPECT_FLOAT_EQ(merged->getDistance(), 3.0f);
}

TEST_F(AStarTest, CustomDataWallsWeightsAndCorners)
{
   struct Case
   {
      const char* what;
      std::vector<std::string> cells;
      bool diagonal, cutCorners;
      Point2F to;
      std::vector<std::pair<S32, S32>> expected; // cells after the start
   };
   // Going straight takes 2 steps and the way round takes 4. Weight 5 makes the straight way cost
   // 2 + 5 = 7, so the detour wins; weight 1 makes it 2 + 1 = 3, so the cell is crossed. In the
   // corner cases the wall at (1, 0) touches the diagonal from (0, 0) to (1, 1).
   const std::vector<Case> cases = {
      {"a wall is never entered", {".#.", "..."}, false, false, centre(2, 0), {{0, 1}, {1, 1}, {2, 1}, {2, 0}}},
      {"weight 5 costs 5 more: the way round is cheaper", {".5.", "..."}, false, false, centre(2, 0), {{0, 1}, {1, 1}, {2, 1}, {2, 0}}},
      {"a weight below the detour's cost is crossed", {".1.", "..."}, false, false, centre(2, 0), {{1, 0}, {2, 0}}},
      {"a word that is no number counts 0", {".?.", "..."}, false, false, centre(2, 0), {{1, 0}, {2, 0}}},
      {"no corner cutting past a wall", {".#", ".."}, true, false, centre(1, 1), {{0, 1}, {1, 1}}},
      {"corner cutting steps past it", {".#", ".."}, true, true, centre(1, 1), {{1, 1}}},
      {"a diagonal between open cells", {"..", ".."}, true, false, centre(1, 1), {{1, 1}}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      // Each case gets a new scene, so the fixture's graph, map and mapId must be read again
      // before layerOf makes a layer; graph would otherwise still point at the deleted scene.
      runScript("if (isObject(TileScene)) TileScene.delete(); new z2dSceneGraph(TileScene);");
      graph = dynamic_cast<z2dSceneGraph*>(scriptObject("TileScene"));
      map = dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap());
      mapId = std::to_string(map->getId());
      pathGrid2d* grid = gridOver(layerOf(c.cells), c.diagonal);
      pathAStar2d* path = pathOf(grid->createPath(centre(0, 0), c.to, c.cutCorners, false));
      ASSERT_TRUE(path);
      EXPECT_EQ(cellsOf(grid, path), c.expected);
   }
}

TEST_F(AStarTest, WeightFiveCostsFiveMoreThanTheStep)
{
   // A single row leaves no way round, so the weighted cell has to be crossed.
   pathGrid2d* grid = gridOver(layerOf({"..5.."}), false);
   ASSERT_TRUE(pathOf(grid->createPath(centre(0, 0), centre(4, 0), false, false)));
   // The destination's own weight is not added; the cell of weight 5 is.
   EXPECT_FLOAT_EQ(grid->node(4, 0).g, 4.0f + 5.0f);
   // A cell's weight is already part of its own cost: reaching cell 2 takes 2 steps plus 5, and
   // the two steps after it add 1 each.
   EXPECT_FLOAT_EQ(grid->node(2, 0).g, 2.0f + 5.0f);
}

TEST_F(AStarTest, StepAnglesPointAlongEachStep)
{
   pathGrid2d* grid = gridOver(layerOf({"...", "...", "..."}), true);
   struct Case
   {
      Point2F to;
      F32 angle;
   };
   // Angles are in degrees, clockwise from up, and y grows downwards: the cell above is 0, right
   // is 90, below is 180, left is 270 and the upper right is 45.
   for (const Case& c : std::vector<Case>{{centre(1, 0), 0.0f}, {centre(2, 1), 90.0f}, {centre(1, 2), 180.0f},
                                          {centre(0, 1), 270.0f}, {centre(2, 0), 45.0f}})
   {
      pathAStar2d* path = pathOf(grid->createPath(centre(1, 1), c.to, false, false));
      ASSERT_TRUE(path);
      ASSERT_EQ(path->getRecords().size(), 2u);
      EXPECT_FLOAT_EQ(path->getRecords()[0].angle, c.angle);
      EXPECT_FLOAT_EQ(path->getRecords()[1].angle, c.angle);
   }
   // One cell: the start point and the cell's centre.
   pathAStar2d* here = pathOf(grid->createPath(Point2F(1.2f, 1.5f), centre(1, 1), false, false));
   ASSERT_TRUE(here);
   EXPECT_EQ(here->getSteps(), 1u);
   EXPECT_FLOAT_EQ(here->getRecords()[0].angle, 90.0f);
   // The start keeps its exact position and is not moved to the cell centre, so the one step runs
   // from x = 1.2 to 1.5.
   EXPECT_NEAR(here->getDistance(), 0.3f, 1e-5f);
}

TEST(AStarRecords, MergingComparesRoundedAnglesWithoutWrapping)
{
   struct Case
   {
      std::vector<F32> angles;
      size_t kept;
   };
   // The last two records are never compared.
   const std::vector<Case> cases = {
      {{45.0f, 49.0f, 180.0f, 270.0f}, 3}, {{45.0f, 50.0f, 180.0f, 270.0f}, 4}, {{359.0f, 1.0f, 180.0f, 270.0f}, 4},
      {{44.6f, 49.4f, 180.0f, 270.0f}, 3}, {{44.4f, 49.5f, 180.0f, 270.0f}, 4}, {{90.0f, 90.0f, 90.0f, 90.0f}, 2},
      {{90.0f, 90.0f}, 2},
   };
   for (const Case& c : cases)
   {
      std::vector<pathAStarRecord> records;
      for (F32 angle : c.angles)
         records.push_back({Point2F(0, 0), angle, 1.0f});
      pathMergeRecords(records);
      EXPECT_EQ(records.size(), c.kept) << c.angles[0] << " " << c.angles[1];
      // Each record starts with length 1, so the total equals the number of angles. It must
      // survive merging, which means a dropped record's length goes to the one that is kept.
      F32 total = 0.0f;
      for (const pathAStarRecord& record : records)
         total += record.length;
      EXPECT_FLOAT_EQ(total, F32(c.angles.size()));
   }
}

TEST(AStarRecords, TheOpenListGrowsPastItsReservedRoomAndPopsInOrder)
{
   // Room for 4 entries against 40000 pushes forces the list to grow many times while it keeps its
   // order.
   pathOpenList list(4);
   std::mt19937 random(7);
   std::uniform_real_distribution<float> value(0.0f, 1000.0f);
   for (int i = 0; i < 40000; ++i)
      list.push({F32(i), 0.0f, value(random)});
   EXPECT_EQ(list.size(), 40000u);
   // Below the smallest value that can be drawn, so the first comparison holds. Equal values may
   // follow each other, hence less-or-equal in the loop.
   F32 previous = -1.0f;
   while (!list.empty())
   {
      EXPECT_LE(previous, list.top().f);
      previous = list.top().f;
      list.pop();
   }
   // The list is already empty here; one more pop has to be harmless.
   list.pop();
   EXPECT_TRUE(list.empty());
}

TEST_F(AStarTest, DiagonalSettingIsCopiedIntoEachNewPath)
{
   pathGrid2d* grid = gridOver(layerOf({"...", "...", "..."}), true);
   pathAStar2d* before = pathOf(grid->createPath(centre(0, 0), centre(2, 2), false, false));
   ASSERT_TRUE(before);
   EXPECT_EQ(before->getSteps(), 2u);
   runScript("Grid.setDiagonalMovement(false);");
   // The older path keeps the setting it was made with, so calculating it again still takes 2
   // diagonal steps. Only the path created after the change needs 4 straight ones.
   EXPECT_TRUE(before->calculate(centre(0, 0), centre(2, 2), false, false));
   EXPECT_EQ(before->getSteps(), 2u);
   pathAStar2d* after = pathOf(grid->createPath(centre(0, 0), centre(2, 2), false, false));
   ASSERT_TRUE(after);
   EXPECT_EQ(after->getSteps(), 4u);
}

TEST_F(AStarTest, RefusedRequestsWarnAndLeaveThePathEmpty)
{
   // Column 2 is a wall from top to bottom, so the cells to its right are open but cannot be
   // reached from the left.
   layerOf({"..#..", "..#..", "..#.#"})->assignName("Walled");
   gridOver(dynamic_cast<z2dTileLayer*>(scriptObject("Walled")));
   runScript("$P = Grid.createPath(\"0.5 0.5\", \"1.5 1.5\", false, false);");
   struct Case
   {
      const char* call;
      std::vector<std::string> messages;
      const char* result;
   };
   const char* offGrid = "PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are not on the grid";
   const char* blocked = "PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are blocked";
   // A result is the call's own value followed by the path's steps and distance. The first four
   // calls reach the search or its checks on the points and empty the path; the unreachable
   // destination does so without a message. The other calls are turned down earlier or do not
   // search, so the path keeps its single diagonal step of length 1.41421. The message counting
   // '1' path also shows that the refused createPath added none.
   const std::vector<Case> cases = {
      {"$P.calculate(\"-3 0.5\", \"1.5 1.5\")", {offGrid}, "0 0 0"},
      {"$P.calculate(\"0.5 0.5\", \"9 9\")", {offGrid}, "0 0 0"},
      {"$P.calculate(\"0.5 0.5\", \"2.5 0.5\")", {blocked}, "0 0 0"},
      {"$P.calculate(\"0.5 0.5\", \"4.5 0.5\")", {}, "0 0 0"},
      {"$P.calculate(\"0.5\", \"1.5 1.5\")", {"pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!"}, "0 1 1.41421"},
      {"Grid.createPath(\"0.5\", \"1.5 1.5\", 0, 0)", {"pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!"}, "0 1 1.41421"},
      {"$P.getLinearWorld(-1)", {"pathAStar2d::getCurrentNode( distance ) - less than zero"}, "false 1 1.41421"},
      {"$P.getSplineWorld(9)", {"pathAStar2d::getCurrentNode( distance ) - greater than path distance"}, "false 1 1.41421"},
      {"$P.getLinearAngle(9)", {"pathAStar2d::getCurrentNode( distance ) - greater than path distance"}, "-1 1 1.41421"},
      {"Grid.deletePath(5)", {"pathGrid2d::getPath( index ) - Invalid Path '5'! Currently '1' Paths available."}, "0 1 1.41421"},
      {"Grid.getPath(5)", {"pathGrid2d::getPath( index ) - Invalid Path '5'! Currently '1' Paths available."}, "-1 1 1.41421"},
      {"Grid.setTileLayer(NoSuchLayer)", {"pathGrid2d::setTileLayer - Couldn't find object 'NoSuchLayer'."}, "0 1 1.41421"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      // Restores a known path before each case, since some cases empty it. It runs before the
      // capture starts, so its output is not counted.
      runScript("$P.calculate(\"0.5 0.5\", \"1.5 1.5\");");
      ConsoleCapture capture;
      // The script evaluates from left to right, so steps and distance are read after the call has
      // had its effect.
      const std::string result = runScript(std::string("return ") + c.call + " SPC $P.getSteps() SPC $P.getDistance();");
      EXPECT_EQ(capture.texts(), c.messages);
      EXPECT_EQ(result, c.result);
   }
   // setWeight marks the start as blocked for the next calculation only: it resets the nodes.
   runScript("$P.calculate(\"0.5 0.5\", \"1.5 1.5\"); Grid.setWeight(0, 0, 10);");
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return $P.calculate(\"0.5 0.5\", \"1.5 1.5\") SPC $P.getSteps();"), "0 0");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{blocked});
   }
   // A failed calculation leaves the nodes as they were: a calculation that passes its tests
   // resets them from the custom data.
   EXPECT_EQ(runScript("return $P.calculate(\"1.5 0.5\", \"1.5 1.5\") SPC $P.calculate(\"0.5 0.5\", \"1.5 1.5\");"), "1 1");
   {
      ConsoleCapture capture;
      runScript("Grid.deletePathId(12345678);");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"pathGrid2d::deletePathId() - Invalid Path ID! (12345678)"});
   }
   // Out of range weights are ignored, the rest follow the custom data rule.
   runScript("Grid.setWeight(-1, 0, 10); Grid.setWeight(99, 0, 10); Grid.setWeight(1, 1, -4);");
   EXPECT_EQ(runScript("return $P.calculate(\"0.5 0.5\", \"1.5 1.5\") SPC $P.getSteps();"), "1 1");
}

TEST_F(AStarTest, GridsWithoutLayersAndPathsWithoutGrids)
{
   runScript("new z2dTileLayer(EmptyLayer); EmptyLayer.addToScene(TileScene);");
   gridOver(nullptr);
   {
      ConsoleCapture capture;
      // Without a layer createPath gives -1, unlike the 0 it gives for badly formed points.
      EXPECT_EQ(runScript("return Grid.createPath(\"0 0\", \"1 1\", 0, 0) SPC Grid.getTileLayer();"), "-1 0");
      EXPECT_EQ(runScript("return Grid.setTileLayer(EmptyLayer);"), "0");
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{"pathGrid2d::createPath( sX / sy , dX dY ) - No tileLayer set!",
                                                           "Tile Layer Size is invalid"}));
   }
   {
      // Too many cells to search: refused before any node is made.
      z2dTileLayer* huge = newLayer("4097 4097 1 1");
      ASSERT_TRUE(huge);
      ConsoleCapture capture;
      EXPECT_FALSE(dynamic_cast<pathGrid2d*>(scriptObject("Grid"))->setTileLayer(huge));
      EXPECT_EQ(capture.texts(),
                std::vector<std::string>{"pathGrid2d::setTileLayer - Tile Layer is too large to search (4097 x 4097 cells)."});
   }
   ConsoleCapture capture;
   // A path made by script alone belongs to no grid. The calculation and the two distance queries
   // each warn once, while getSteps just reports 0, which makes three messages.
   EXPECT_EQ(runScript("$Loose = new pathAStar2d(); return $Loose.calculate(\"0 0\", \"1 1\") SPC $Loose.getLinearWorld(0) SPC"
                       "$Loose.getLinearAngle(0) SPC $Loose.getSteps();"),
             "0 false -1 0");
   EXPECT_EQ(capture.texts().size(), 3u);
   // No grid owns this path, so the test has to delete it.
   runScript("$Loose.delete();");
}

TEST_F(AStarTest, AngleAtADistanceLooksTenAheadOrTenBack)
{
   // Tiles of 5: right 15 along row 0, then down 10: a path of distance 25.
   z2dTileLayer* layer = newLayer("4 3 5 5");
   layer->setArea(Point2F(0.0f, 0.0f), Point2F(20.0f, 15.0f));
   // This layer is built by hand because layerOf makes only unit tiles, so it needs the same
   // update before points can be picked on it.
   layer->updateSpatialConfig(false);
   // Walls fill columns 0 to 2 of the lower two rows, leaving only row 0 and the last column open.
   // The route is therefore fixed: 3 steps of 5 right and 2 steps of 5 down.
   for (S32 y = 1; y < 3; ++y)
      for (S32 x = 0; x < 3; ++x)
      {
         layer->setStaticTile(x, y, "TileSheet", 0);
         layer->setTileCustomData(x, y, "10");
      }
   pathGrid2d* grid = gridOver(layer, false);
   const std::string id = std::to_string(grid->createPath(Point2F(2.5f, 2.5f), Point2F(17.5f, 12.5f), false, false));
   EXPECT_EQ(runScript("return " + id + ".getDistance();"), "25");
   // From the point at 10 (on the row) to the one at 20 (down the last column).
   EXPECT_EQ(runScript("return " + id + ".getLinearAngle(20);"), "135");
   // The angle runs towards the point 10 further on while that point is still on the path. From 15
   // it is exactly the end at 25, so the answer is straight down, 180. From 20 it would be 30,
   // past the end, so the query above looks back: from (12.5, 2.5) to (17.5, 7.5) is 135.
   EXPECT_EQ(runScript("return " + id + ".getLinearAngle(0) SPC " + id + ".getLinearAngle(15);"), "90 180");
   EXPECT_EQ(runScript("return " + id + ".getLinearWorld(20);"), "17.500000 7.500000");
}

TEST_F(AStarTest, DeletedLayersAndPathsAreDroppedBeforeTheyAreUsed)
{
   z2dTileLayer* layer = layerOf({"...", "..."});
   layer->assignName("DoomedLayer");
   gridOver(layer);
   runScript("$A = Grid.createPath(\"0.5 0.5\", \"2.5 1.5\", 0, 0); $B = Grid.createPath(\"0.5 0.5\", \"1.5 0.5\", 0, 0);");
   // Deleting a path object directly also takes it out of the grid's list, and the paths behind it
   // move up: $B is now index 0.
   EXPECT_EQ(runScript("$A.delete(); return Grid.getPathCount() SPC (Grid.getPath(0) == $B);"), "1 1");
   runScript("Grid.setDebugDraw(true); $B.calculate(\"0.5 0.5\", \"2.5 1.5\");");
   pathGrid2d* grid = dynamic_cast<pathGrid2d*>(scriptObject("Grid"));
   // One marker for each record: the start point and the 2 steps to (2, 1).
   EXPECT_EQ(grid->getMarkerCount(), 3u);
   runScript("DoomedLayer.delete();");
   // The grid and $B outlive the layer. The grid must notice that it is gone and refuse, both for
   // a new path and for a calculation on an existing one.
   EXPECT_EQ(runScript("return Grid.getTileLayer() SPC Grid.createPath(\"0 0\", \"1 1\", 0, 0) SPC $B.calculate(\"0.5 0.5\", \"1.5 0.5\");"),
             "0 -1 0");
   runScript("Grid.deleteAllPaths(); $C = 0;");
   // deleteAllPaths deletes the path objects themselves, not just the grid's entries for them.
   EXPECT_EQ(runScript("return isObject($B) SPC Grid.getPathCount();"), "0 0");
   runScript("Grid.delete();");
}

TEST_F(AStarTest, DeletingTheGridDeletesItsPathsAndMarkers)
{
   gridOver(layerOf({"....", "...."}));
   runScript("Grid.setDebugDraw(true); $A = Grid.createPath(\"0.5 0.5\", \"3.5 1.5\", 0, 0);");
   const std::string before = runScript("return TileScene.getSceneObjectCount();");
   runScript("Grid.delete();");
   EXPECT_EQ(runScript("return isObject($A);"), "0");
   // At least four objects must be gone. The grid accounts for only one of them, so its markers
   // have to disappear with it.
   EXPECT_LT(std::stoi(runScript("return TileScene.getSceneObjectCount();")), std::stoi(before) - 3);
}

TEST_F(AStarTest, RandomGridsAgreeWithNetworkX)
{
   // Each pair holds start x, start y, end x, end y, while cells is indexed by row first:
   // cells[y][x].
   struct Grid
   {
      std::vector<std::string> cells;
      bool diagonal, cut;
      std::vector<std::array<S32, 4>> pairs;
   };
   // A fixed seed keeps the grids the same from run to run, so a failure can be repeated.
   std::mt19937 random(20240611);
   const S32 columns = 18, rows = 12;
   std::vector<Grid> grids;
   // Each rule is diagonal movement, then corner cutting. The nine grids cycle through the three
   // rules, so each rule is tried on two grids with walls and one open grid.
   const bool rules[][2] = {{true, false}, {true, true}, {false, false}};
   for (int g = 0; g < 9; ++g)
   {
      Grid grid;
      grid.diagonal = rules[g % 3][0];
      grid.cut = rules[g % 3][1];
      // The last three are open: there the cost must be the shortest one.
      const double obstacles = g < 6 ? 0.3 : 0.0;
      std::bernoulli_distribution wall(obstacles);
      for (S32 y = 0; y < rows; ++y)
      {
         std::string row;
         for (S32 x = 0; x < columns; ++x)
            row += wall(random) ? '#' : '.';
         grid.cells.push_back(row);
      }
      std::uniform_int_distribution<S32> cx(0, columns - 1), cy(0, rows - 1);
      while (grid.pairs.size() < 12)
      {
         // Values in braces are evaluated from left to right, so the four draws always fill x, y,
         // x, y in that order.
         const std::array<S32, 4> pair = {cx(random), cy(random), cx(random), cy(random)};
         // Both ends must be open and must differ, so a failed search can only mean that there is
         // no way through.
         if (grid.cells[pair[1]][pair[0]] == '.' && grid.cells[pair[3]][pair[2]] == '.' &&
             (pair[0] != pair[2] || pair[1] != pair[3]))
            grid.pairs.push_back(pair);
      }
      grids.push_back(grid);
   }
   std::string input;
   for (const Grid& grid : grids)
   {
      // For each grid the script reads a line with the size and the two rules, then the rows, then
      // one line per pair. A line of "--" separates the grids.
      input += std::to_string(columns) + " " + std::to_string(rows) + " " + (grid.diagonal ? "1" : "0") + " " +
               (grid.cut ? "1" : "0") + "\n";
      for (const std::string& row : grid.cells)
         input += row + "\n";
      for (const std::array<S32, 4>& pair : grid.pairs)
         input += std::to_string(pair[0]) + " " + std::to_string(pair[1]) + " " + std::to_string(pair[2]) + " " +
                  std::to_string(pair[3]) + "\n";
      input += "--\n";
   }
   // Removes the last "--" and its line break, so the separator stands only between grids.
   input.resize(input.size() - 3);
   int status = -1;
   std::istringstream expected(runPython(".", TempDirectory::readFile(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/paths/gridPathLengths.py"),
                                         {input}, &status));
   // Stops here if the script failed, since the comparisons below would otherwise read missing
   // results.
   ASSERT_EQ(status, 0);

   int reached = 0;
   for (size_t g = 0; g < grids.size(); ++g)
   {
      const Grid& desc = grids[g];
      runScript("if (isObject(TileScene)) TileScene.delete(); new z2dSceneGraph(TileScene);");
      graph = dynamic_cast<z2dSceneGraph*>(scriptObject("TileScene"));
      map = dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap());
      mapId = std::to_string(map->getId());
      pathGrid2d* grid = gridOver(layerOf(desc.cells), desc.diagonal);
      for (const std::array<S32, 4>& pair : desc.pairs)
      {
         SCOPED_TRACE(testing::Message() << "grid " << g << " from " << pair[0] << "," << pair[1] << " to " << pair[2] << ","
                                         << pair[3]);
         int reachable = 0;
         double length = 0;
         // Results come in the order the pairs were written. This read has to stay ahead of the
         // continue below, or later pairs would be compared with the wrong answers.
         expected >> reachable >> length;
         // A local path, not made by createPath, so it is gone before the next grid replaces this
         // one. Its second argument is true when diagonal steps are not allowed.
         pathAStar2d path(grid, !desc.diagonal);
         const bool found = path.calculate(centre(pair[0], pair[1]), centre(pair[2], pair[3]), desc.cut, false);
         EXPECT_EQ(found, reachable == 1);
         if (!found)
         {
            EXPECT_EQ(path.getSteps(), 0u);
            continue;
         }
         ++reached;
         // Around walls the path found may be longer than the shortest one but cannot be shorter.
         // The margin covers adding up single-precision lengths.
         EXPECT_GE(path.getDistance(), length - 1e-3);
         if (g >= 6)
            EXPECT_NEAR(path.getDistance(), length, 1e-3);
         // Walks the path from the start cell and checks each step against the rules, so a path
         // with a plausible length but a forbidden move still fails.
         std::pair<S32, S32> at(pair[0], pair[1]);
         for (const std::pair<S32, S32>& next : cellsOf(grid, &path))
         {
            const S32 dx = next.first - at.first, dy = next.second - at.second;
            EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy));
            EXPECT_TRUE(desc.diagonal || !(dx && dy));
            EXPECT_EQ(desc.cells[next.second][next.first], '.');
            // A diagonal step passes two cells that share the corner: from (0, 0) to (1, 1) these
            // are (1, 0) and (0, 1). Both must be open unless corners may be cut.
            if (dx && dy && !desc.cut)
               EXPECT_TRUE(desc.cells[at.second][next.first] == '.' && desc.cells[next.second][at.first] == '.');
            at = next;
         }
         EXPECT_EQ(at, std::make_pair(pair[2], pair[3]));
      }
   }
   // Guards against a run in which almost nothing was reachable. The three open grids give 36
   // paths at most, so more than 40 also needs some through the walled ones.
   EXPECT_GT(reached, 40);
}
