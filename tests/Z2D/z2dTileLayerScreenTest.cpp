// Tile layers drawn by a scene window under the virtual X server, compared with ImageMagick against
// pictures Pillow draws from the same geometry: a 10 x 10 layer of unit tiles over (0, 0) to
// (10, 10) on 200 x 200 pixels, each column one of four colours (column mod 4), panned by 2.5,
// -2.5 and exactly -3 tiles, wrapped at -2.5 and -22.5, and turned a quarter with a pan of -2.5.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/pythonSupport.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
   /// Draws the expected pictures: for each, the content coordinate of a pixel's centre along the
   /// layer's x axis (screen x, or screen y for the turned layer), its column, and that column's
   /// colour, black where the unwrapped content has no column.
   const char* const kExpectedPictures = R"(
import sys
from PIL import Image
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
shots = {
    'pan2_5': (2.5, False, False), 'panMinus2_5': (-2.5, False, False),
    'panMinus2_5Wrapped': (-2.5, True, False), 'panMinus22_5Wrapped': (-22.5, True, False),
    'panMinus3': (-3.0, False, False), 'turned90': (-2.5, False, True),
}
for name, (pan, wrap, turned) in shots.items():
    image = Image.new('RGB', (200, 200), (0, 0, 0))
    for y in range(200):
        for x in range(200):
            along = y if turned else x
            column = int((along + 0.5) / 20.0 + pan + 1000) - 1000
            if wrap:
                column %= 10
            # The layer's y axis runs down the screen, or leftwards from x = 10 when turned.
            row = int((200 - x - 0.5) / 20.0) if turned else int((y + 0.5) / 20.0)
            # Cell (1, 0) was cleared by its own "onTileScript" callback.
            if 0 <= column < 10 and (column, row) != (1, 0):
                image.putpixel((x, y), colours[column % 4])
    image.save('%s/%s-expected.png' % (sys.argv[1], name))
)";
}

TEST(Z2DTileLayerScreen, PannedWrappedAndTurnedLayersDrawTheTilesThePanPutsThere)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory tree;
   const std::string source = std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts";
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::create_directories(tree.path() / "game/data");
   std::filesystem::copy_file(source + "/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(source + "/Z2D/testTileLayerOnScreen.cs", tree / "game/testTileLayerOnScreen.cs");
   std::filesystem::create_directories(tree.path() / "data");
   std::filesystem::copy_file(source + "/Z2D/data/strip4.png", tree / "game/data/strip4.png");
   std::filesystem::copy_file(source + "/Z2D/data/strip4.png", tree / "data/strip4.png");
   tree.writeFile("main.cs", "$TileShots::dir = \"" + tree.path().string() +
                                "\";\nexec(\"lib/check.cs\");\nexec(\"game/testTileLayerOnScreen.cs\");\n");
   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();
   EXPECT_NE(process.output().find("PASSED:"), std::string::npos) << process.output();

   int status = -1;
   const std::string drawn = runPython(tree.path().string(), kExpectedPictures, {tree.path().string()}, &status);
   ASSERT_EQ(status, 0) << drawn;
   for (const char* name : {"pan2_5", "panMinus2_5", "panMinus2_5Wrapped", "panMinus22_5Wrapped", "panMinus3", "turned90"})
   {
      const std::string shot = tree / (std::string(name) + ".png");
      const std::string expected = tree / (std::string(name) + "-expected.png");
      ASSERT_TRUE(std::filesystem::exists(shot)) << name;
      std::string output;
      // AE: the number of pixels that differ; a rounding of one edge's pixel line is allowed.
      runCommand("convert " + shellQuoted(shot) + " -crop 200x200+0+0 +repage " + shellQuoted(shot + ".crop.png") +
                    " && compare -metric AE " + shellQuoted(shot + ".crop.png") + " " + shellQuoted(expected) +
                    " null: 2>&1",
                 &output);
      const long differing = std::atol(output.c_str());
      EXPECT_LE(differing, 200) << name << ": " << output;
   }
}
