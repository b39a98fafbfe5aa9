// Tile layers drawn by a scene window under the virtual X server, compared with ImageMagick against
// pictures Pillow draws from the same geometry: a 10 x 10 layer of unit tiles over (0, 0) to
// (10, 10) on 200 x 200 pixels, each column one of four colours (column mod 4), panned by 2.5,
// -2.5 and exactly -3 tiles, wrapped at -2.5 and -22.5, and turned a quarter with a pan of -2.5.
// Then pixels sampled from the editor overlays (grid lines, the cursor cell) and from a layer drawn
// fitted into a GUI object control.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/pythonSupport.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include "dgl/gBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
   struct Rgb
   {
      int red, green, blue;
   };

   /// Whether the pixel is the colour within 2 per channel.
   bool near(const GBitmap& bitmap, int x, int y, Rgb colour)
   {
      ColorI c;
      if (!bitmap.getColor(U32(x), U32(y), c))
         return false;
      return std::abs(c.red - colour.red) <= 2 && std::abs(c.green - colour.green) <= 2 &&
             std::abs(c.blue - colour.blue) <= 2;
   }

   std::string describe(const GBitmap& bitmap, int x, int y)
   {
      ColorI c;
      if (!bitmap.getColor(U32(x), U32(y), c))
         return "outside";
      return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
   }

   const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
   // The grid's colour (0, 0, 0.5) as the frame buffer stores it: 127 or 128.
   const Rgb kGridBlue{0, 0, 128};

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

/// The overlay and fitted-control shots: grid lines on the leading edges of the drawn columns and
/// rows, the cursor cell with and without icons, and the fitted layer's quarters.
static void checkOverlayShots(const TempDirectory& tree)
{
   // 20 pixels per tile, no pan: column c spans pixels 20c to 20c + 19, coloured by c mod 4.
   GBitmap grid;
   ASSERT_TRUE(readImageFile(grid, tree / "gridNoIcons.png"));
   const auto onLine = [&](int x0, int y0, int dx, int dy) {
      // A line on a pixel boundary may land on either side of it.
      for (int step = -1; step <= 1; ++step)
         if (near(grid, x0 + step * dx, y0 + step * dy, kGridBlue))
            return true;
      return false;
   };
   const struct
   {
      const char* where;
      int x, y, dx, dy;
   } lines[] = {
      {"between columns 0 and 1", 20, 70, 1, 0},
      {"between columns 2 and 3", 60, 90, 1, 0},
      {"between columns 8 and 9", 180, 150, 1, 0},
      {"between rows 2 and 3", 10, 60, 0, 1},
      {"between rows 6 and 7", 130, 140, 0, 1},
   };
   for (const auto& line : lines)
      EXPECT_TRUE(onLine(line.x, line.y, line.dx, line.dy))
         << "grid line " << line.where << ": " << describe(grid, line.x, line.y);

   const struct
   {
      const char* shot;
      const char* where;
      int x, y;
      Rgb expected;
   } cells[] = {
      {"gridNoIcons.png", "inside a tile of column 1", 30, 70, kGreen},
      {"gridNoIcons.png", "inside a tile of column 3", 70, 130, kYellow},
      {"gridNoIcons.png", "the cursor cell without icons keeps its tile", 50, 50, kBlue},
      {"cursorIcon.png", "the cursor cell shows frame 1", 50, 50, kGreen},
      {"cursorIcon.png", "the cursor cell's corner", 43, 57, kGreen},
      {"cursorIcon.png", "beside the cursor", 70, 50, kYellow},
      {"cursorIcon.png", "below the cursor", 50, 70, kBlue},
      {"cursorIcon.png", "fitted: the scripted red quarter", 325, 25, kRed},
      {"cursorIcon.png", "fitted: green quarter", 375, 25, kGreen},
      {"cursorIcon.png", "fitted: blue quarter", 325, 75, kBlue},
      {"cursorIcon.png", "fitted: yellow quarter", 375, 75, kYellow},
   };
   for (const auto& cell : cells)
   {
      GBitmap shot;
      ASSERT_TRUE(readImageFile(shot, tree / cell.shot)) << cell.shot;
      EXPECT_TRUE(near(shot, cell.x, cell.y, cell.expected))
         << cell.shot << ", " << cell.where << ": " << describe(shot, cell.x, cell.y);
   }
}

TEST(Z2DTileLayerScreen, PannedWrappedAndTurnedLayersDrawTheTilesThePanPutsThere)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory tree;
   const std::string source = std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts";
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::create_directories(tree.path() / "game/data");
   std::filesystem::copy_file(source + "/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(source + "/scene/testTileLayerOnScreen.cs", tree / "game/testTileLayerOnScreen.cs");
   std::filesystem::create_directories(tree.path() / "data");
   std::filesystem::copy_file(source + "/scene/data/strip4.png", tree / "game/data/strip4.png");
   std::filesystem::copy_file(source + "/scene/data/strip4.png", tree / "data/strip4.png");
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
   checkOverlayShots(tree);
}
