// Where a tile layer's pan puts its tiles: the split of a content coordinate into a tile index and
// a fraction (the first drawn edge), the wrap of an index into the grid, and picking a cell under a
// world point on a 10 x 10 layer of unit tiles spanning (0, 0) to (10, 10).

#include "scene/tiles/tileTestFixture.h"
#include "scene/tiles/tileGridIndex.h"

#include <cmath>
#include <limits>
#include <vector>

TEST(TileGridIndex, SplitsPansIntoIndexAndFractionLikeTheFirstDrawnEdge)
{
   struct Row
   {
      double value;
      S64 index;
      double fraction;
   };
   const std::vector<Row> rows = {
      {2.5, 2, 0.5},   // pan 2.5: column 2 starts half a tile before the area's edge
      {0.0, 0, 0.0},
      {3.0, 3, 0.0},
      {-2.5, -3, 0.5}, // pan -2.5: columns start at -3, half a tile before the edge
      {-22.5, -23, 0.5},
      {-3.0, -4, 1.0}, // a whole negative pan: one index lower with a whole tile of offset
      {-0.25, -1, 0.75},
   };
   for (const Row& row : rows)
   {
      z2dTileSplit split;
      ASSERT_TRUE(z2dSplitTileCoordinate(row.value, split)) << row.value;
      EXPECT_EQ(split.index, row.index) << row.value;
      EXPECT_DOUBLE_EQ(split.fraction, row.fraction) << row.value;
      // Whatever the form, the first edge lies at the same content position.
      EXPECT_DOUBLE_EQ(double(split.index) + split.fraction, row.value) << row.value;
   }
   z2dTileSplit split;
   EXPECT_FALSE(z2dSplitTileCoordinate(std::numeric_limits<double>::quiet_NaN(), split));
   EXPECT_FALSE(z2dSplitTileCoordinate(std::numeric_limits<double>::infinity(), split));
   EXPECT_FALSE(z2dSplitTileCoordinate(-1.0e30, split));
}

TEST(TileGridIndex, WrapsIndicesByTheTrueRemainder)
{
   struct Row
   {
      S64 index, count, wrapped;
   };
   const std::vector<Row> rows = {
      {0, 10, 0}, {9, 10, 9}, {10, 10, 0}, {12, 10, 2}, {-3, 10, 7}, {-23, 10, 7}, {-10, 10, 0}, {-4, 10, 6},
   };
   for (const Row& row : rows)
      EXPECT_EQ(z2dWrapTileIndex(row.index, row.count), row.wrapped) << row.index << " in " << row.count;
}

// Tiles smaller than a pixel are walked a pixel's worth of whole tiles per step: the work follows
// the view's pixels, not its tiles (a wrapped layer of 0.001-unit tiles in a 100-unit view once
// walked 4,096 x 4,096 cells a frame and showed only the first 4 units of it).
TEST(TileGridIndex, TilesSmallerThanAPixelAreWalkedAPixelAtATime)
{
   struct Row
   {
      const char* name;
      F64 span, pan, tile;
      S64 tileCount;
      bool wrap;
      F64 pixel;
      S64 stride, count, inFirst, inCount;
      S64 firstCell, lastCell; // the cells standing for the first and last steps in the grid
   };
   const Row rows[] = {
      {"tiles larger than a pixel: one a step", 10, 0, 1, 100, true, 0.5, 1, 10, 0, 10, 0, 9},
      {"no pixel given: one a step", 10, 0, 1, 100, true, 0, 1, 10, 0, 10, 0, 9},
      {"wrapped 0.001-unit tiles, 0.3125-unit pixels", 100, 0, 0.001, 64, true, 0.3125, 312, 321, 0, 321, 0,
       320 * 312},
      {"a pixel of two and a half tiles steps two", 10, 0, 1, 100, true, 2.5, 2, 5, 0, 5, 0, 8},
      // Unwrapped, a pan of -2 starts the walk at index -3 (a whole negative pan keeps a whole tile
      // of offset), so the grid's 5 cells are cells 3 to 7 of it: the step over cells 2 and 3
      // stands for cell 3, the first inside the grid.
      {"unwrapped: standing cells kept in the grid", 12, -2, 1, 5, false, 2, 2, 7, 1, 3, 3, 6},
   };
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.name);
      z2dTileAxisWalk walk;
      ASSERT_TRUE(z2dPlanTileAxisWalk(0.0, row.span, row.pan, row.tile, row.tileCount, row.wrap, 0.0, false, walk,
                                      row.pixel));
      EXPECT_EQ(walk.stride, row.stride);
      EXPECT_EQ(walk.count, row.count);
      EXPECT_EQ(walk.inFirst, row.inFirst);
      EXPECT_EQ(walk.inCount, row.inCount);
      EXPECT_EQ(walk.cellOf(walk.inFirst), row.firstCell);
      EXPECT_EQ(walk.cellOf(walk.inFirst + walk.inCount - 1), row.lastCell);
      EXPECT_LE(walk.count, z2dTileAxisWalk::MaxWalkCells);
   }
}

TEST_F(TileTest, PickTileFindsTheCellUnderAPointThroughPanWrapAndRotation)
{
   z2dTileLayer* layer = newLayer("10 10 1 1", "P");
   ASSERT_TRUE(layer);
   layer->setArea(Point2F(0.0f, 0.0f), Point2F(10.0f, 10.0f));
   layer->updateSpatialConfig(false);
   struct Row
   {
      std::string setup;
      std::string call;
      std::string result;
   };
   // In order: each setup line changes the layer for the rows after it.
   const std::vector<Row> rows = {
      {"P.setPanPosition(0, 0);", "pickTile(0.5, 0.5)", "0 0"},
      {"", "pickTile(\"9.5 9.5\")", "9 9"},
      {"", "pickTile(10, 5)", ""},  // the far edge belongs to no tile
      {"", "pickTile(-0.01, 5)", ""},
      {"P.setPanPosition(2.5, 0);", "pickTile(0.2, 0.5)", "2 0"},
      {"", "pickTile(0.6, 0.5)", "3 0"},
      {"", "pickTile(9.8, 0.5)", ""}, // column 12 without wrap
      {"P.setWrapX(1);", "pickTile(9.8, 0.5)", "2 0"},
      {"P.setWrapX(0); P.setPanPosition(-2.5, 0);", "pickTile(2.3, 0.5)", ""},
      {"", "pickTile(2.7, 0.5)", "0 0"},
      {"P.setWrapX(1);", "pickTile(0.2, 0.5)", "7 0"},
      {"", "pickTile(2.3, 0.5)", "9 0"},
      {"P.setPanPosition(-22.5, 0);", "pickTile(0.2, 0.5)", "7 0"},
      {"", "pickTile(1.2, 0.5)", "8 0"},
      {"P.setWrapX(0); P.setPanPosition(-3, 0);", "pickTile(2.9, 0.5)", ""},
      {"", "pickTile(3.1, 0.5)", "0 0"},
      {"P.setPanPosition(0, -1); P.setWrapY(1);", "pickTile(0.5, 0.5)", "0 9"},
      // A quarter turn about the centre: the layer's x axis points down the screen.
      {"P.setWrapY(0); P.setPanPosition(0, 0); P.setRotation(90);", "pickTile(9.5, 0.5)", "0 0"},
      {"", "pickTile(9.5, 2.5)", "2 0"},
      {"", "pickTile(0.5, 0.5)", "0 9"},
      {"P.setRotation(0);", "pickTile(0.5, 0.5)", "0 0"},
      // Points that are no number or far away answer nothing.
      {"", "pickTile(\"nan nan\")", ""},
      {"", "pickTile(1e30, 1e30)", ""},
      {"", "pickTile(-1e30, 0.5)", ""},
      {"P.setWrapX(1); P.setPanPosition(1e30, 0);", "pickTile(0.5, 0.5)", ""},
   };
   for (const Row& row : rows)
   {
      if (!row.setup.empty())
      {
         runScript(row.setup);
         // The area's corners follow the object once its scene brings its spatial state up to date.
         layer->updateSpatialConfig(false);
      }
      EXPECT_EQ(runScript("return P." + row.call + ";"), row.result) << row.setup << " " << row.call;
   }
}

TEST_F(TileTest, PickTileRefusesOtherArgumentForms)
{
   z2dTileLayer* layer = newLayer("10 10 1 1", "P");
   ASSERT_TRUE(layer);
   layer->setArea(Point2F(0.0f, 0.0f), Point2F(10.0f, 10.0f));
   layer->updateSpatialConfig(false);
   for (const char* call : {"pickTile(1)", "pickTile(\"1 2 3\")", "pickTile(\"1 2\", 3)", "pickTile(\"\")"})
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript(std::string("return P.") + call + ";"), "") << call;
      EXPECT_TRUE(capture.contains("z2dTileLayer::pickTile() - Invalid number of parameters!")) << call;
   }
}
