// The scene window on a real window under the virtual X server: where an object and its
// bounding-box overlay land with the default camera and after a camera move and zoom, read from
// screenshots with ImageMagick.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   /// The rows of one pixel column that have exactly that colour ("#RRGGBB"), read with ImageMagick.
   std::vector<int> rowsOfColour(const std::string& picture, int x, int height, const std::string& colour)
   {
      std::string output;
      const int status = runCommand("convert " + shellQuoted(picture) + " -crop 1x" + std::to_string(height) + "+" +
                                       std::to_string(x) + "+0 txt:",
                                    &output);
      EXPECT_EQ(status, 0) << output;
      std::vector<int> rows;
      std::istringstream lines(output);
      std::string line;
      while (std::getline(lines, line))
      {
         const size_t comma = line.find(',');
         const size_t colon = line.find(':');
         if (line.empty() || line[0] == '#' || comma == std::string::npos || colon == std::string::npos)
            continue;
         if (line.find(" " + colour) != std::string::npos)
            rows.push_back(std::stoi(line.substr(comma + 1, colon - comma - 1)));
      }
      return rows;
   }
}

TEST(Z2DSceneWindowScreen, AnObjectSitsAtTheCentreAndMovesWithTheCamera)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory tree;
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::create_directories(tree.path() / "game");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/Z2D/testSceneWindowOnScreen.cs",
                              tree / "game/testSceneWindowOnScreen.cs");
   const std::string first = tree / "first.png";
   const std::string second = tree / "second.png";
   tree.writeFile("main.cs", "$SceneWindowShots::first = \"" + first + "\";\n$SceneWindowShots::second = \"" + second +
                                "\";\nexec(\"lib/check.cs\");\nexec(\"game/testSceneWindowOnScreen.cs\");\n");
   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();

   // Default camera: 0.3125 world units a pixel, so the 10-unit box is 32 pixels centred on
   // (160, 120); its top and bottom edges cross column 160.
   std::vector<int> box = rowsOfColour(first, 160, 240, "#008080");
   ASSERT_EQ(box.size(), 2u) << "rows of the box in column 160";
   EXPECT_NEAR(box[1] - box[0], 32, 1);
   EXPECT_NEAR(box[0] + box[1], 240, 1) << "centred on row 120";

   // Centred on (10, 0) at zoom 2: 0.15625 units a pixel, the box 64 pixels wide centred on
   // column (0 - (10 - 25)) / 0.15625 = 96.
   box = rowsOfColour(second, 96, 240, "#008080");
   ASSERT_EQ(box.size(), 2u) << "rows of the box in column 96";
   EXPECT_NEAR(box[1] - box[0], 64, 1);
   EXPECT_NEAR(box[0] + box[1], 240, 1);
   EXPECT_TRUE(rowsOfColour(second, 160, 240, "#008080").empty()) << "nothing left at the old centre";
}
