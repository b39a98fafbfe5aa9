// The editor overlays' script methods of a tile layer: what each form sets, the warnings of wrong
// forms and of icon maps that cannot serve, and that a refused call changes nothing.

#include "scene/tiles/tileTestFixture.h"

#include <vector>

// Drives a 4 x 4 layer named O through its script methods and reads the result back from the C++
// object. A table of refused calls runs first, while the layer is as created, so one look at the
// icons and the cursor afterwards covers the whole table. The accepted forms come last because
// they change exactly that state.
TEST_F(TileTest, OverlaySettersTakeTheirFormsAndRefuseOthersWithTheirMessages)
{
   z2dTileLayer* layer = newLayer("4 4 1 1", "O");
   ASSERT_TRUE(layer);
   // FULL mode yields one frame, which is below the two that setTileIcons asks for.
   runScript("if (!isObject(OneFrame)) datablock z2dImageMapDatablock(OneFrame) { imageName = \"tiles\"; imageMode = FULL; };");
   struct Row
   {
      std::string call;
      std::string message; // empty: no warning
   };
   const std::vector<Row> rows = {
      {"setTileIcons(NoSuchMap)", "z2dTileLayer::setTileIcons() - z2dImageMapDatablock Datablock is invalid! (NoSuchMap)"},
      {"setTileIcons(O)", "z2dTileLayer::setTileIcons() - z2dImageMapDatablock Datablock is invalid! (O)"},
      {"setTileIcons(OneFrame)", "z2dTileLayer::setTileIcons() - Invalid Number of Frames available 1; require at least 2! (OneFrame)"},
      {"setCursorPosition(1)", "z2dTileLayer::setCursorPosition() - Invalid number of parameters!"},
      {"setCursorPosition(\"1 2 3\")", "z2dTileLayer::setCursorPosition() - Invalid number of parameters!"},
      {"setCursorPosition(\"1 2\", 3)", "z2dTileLayer::setCursorPosition() - Invalid number of parameters!"},
   };
   for (const Row& row : rows)
   {
      // A fresh capture per row matters because the three cursor rows expect the same text; a
      // shared one would let the first row's warning satisfy the others.
      ConsoleCapture capture;
      runScript("O." + row.call + ";");
      EXPECT_TRUE(capture.contains(row.message)) << row.call;
   }
   EXPECT_EQ(layer->getTileIcons(), nullptr) << "no refused map was taken";
   EXPECT_EQ(layer->getCursorPosition(), Point2I(0, 0)) << "no refused position was taken";

   runScript("O.setTileIcons(TileSheet); O.setCursorPosition(\"2 3\"); O.setGridActive(1); O.setCustomIconActive(1);"
             "O.setScriptIconActive(1); O.setCursorIconActive(1, 0.5);");
   EXPECT_TRUE(layer->getTileIcons());
   EXPECT_EQ(layer->getCursorPosition(), Point2I(2, 3));
   EXPECT_TRUE(layer->getGridActive() && layer->getCustomIconActive() && layer->getScriptIconActive());
   EXPECT_TRUE(layer->getCursorIconActive() && layer->getCursorVisible());
   // The cursor goes to (1, 1) first, so a nan call that reset it to (0, 0) would show.
   runScript("O.setCursorPosition(1, 1); O.setCursorPosition(\"nan 5\");");
   EXPECT_EQ(layer->getCursorPosition(), Point2I(1, 1)) << "a position that is no number leaves the cursor";
}
