// Text objects and 3D shapes on a real window under the virtual X server, read from a screenshot
// with ImageMagick: the writer's cube stays inside the window rectangle of its box, and a glyph
// cut by its object's left and right edges shows the part of itself that lies inside, pixel for
// pixel what the same glyph shows uncut.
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
   /// ImageMagick's count of differing pixels between two images (with a colour fuzz).
   long differingPixels(const std::string& a, const std::string& b, const std::string& fuzz)
   {
      std::string output;
      // compare exits 1 when the images differ; the count is what matters.
      runCommand("compare -metric AE -fuzz " + fuzz + " " + shellQuoted(a) + " " + shellQuoted(b) + " null: 2>&1",
                 &output);
      try
      {
         return std::stol(output);
      }
      catch (...)
      {
         ADD_FAILURE() << "compare said: " << output;
         return -1;
      }
   }
}

TEST(Z2DTextAndShapeScreen, TheCubeStaysInItsBoxAndACutGlyphShowsItsInside)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory tree;
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/kinds/textAndShapeGame.cs",
                              tree / "textAndShapeGame.cs");
   // The writer's cube, its texture red.
   int exitCode = -1;
   runPython(tree.path().string(),
             "import sys; sys.path.insert(0, sys.argv[1]); import dtsWriter as d\n"
             "open(sys.argv[2] + '/cube.dts', 'wb').write(d.write_shape(d.cube()))",
             {ZEMORA_TEST_SOURCE_DIR "/ts", tree.path().string()}, &exitCode);
   ASSERT_EQ(exitCode, 0);
   // The cube's material names "a/b/rock.png"; a shape's textures are looked up beside it.
   ASSERT_EQ(runCommand("convert -size 8x8 xc:red " + shellQuoted(tree / "rock.png")), 0);

   const std::string shot = tree / "shot.png";
   tree.writeFile("main.cs", "$TextShapeShot::path = \"" + shot + "\";\nexec(\"textAndShapeGame.cs\");\n");
   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();
   ASSERT_TRUE(std::filesystem::exists(shot)) << process.output();

   // The cube: a 10-unit box at (-15, 0) is pixels 120 to 219 by 190 to 289. Turned and doubled,
   // it would reach far beyond its box; nothing of it may show anywhere else on the left half.
   const std::string lit = tree / "lit.png";
   const std::string mask = tree / "mask.png";
   ASSERT_EQ(runCommand("convert " + shellQuoted(shot) + " -crop 320x480+0+0 +repage -colorspace gray -threshold 2% " +
                        shellQuoted(lit)),
             0);
   ASSERT_EQ(runCommand("convert -size 320x480 xc:black -fill white -draw 'rectangle 120,190 219,289' " +
                        shellQuoted(mask)),
             0);
   // What is lit outside the box: the lit picture against itself kept to the mask.
   const std::string litInBox = tree / "litInBox.png";
   ASSERT_EQ(runCommand("convert " + shellQuoted(lit) + " " + shellQuoted(mask) + " -compose multiply -composite " +
                        shellQuoted(litInBox)),
             0);
   EXPECT_EQ(differingPixels(lit, litInBox, "0"), 0) << "pixels of the cube outside its box";
   // And the box itself is mostly covered (a turned cube's corner may leave a little of it).
   const std::string covered =
      commandOutput("convert " + shellQuoted(litInBox) + " -format '%[fx:mean*w*h]' info:");
   EXPECT_GT(std::stod(covered), 0.8 * 100 * 100) << "pixels of the box the cube covers";

   // The glyphs: boxes 2 x 6.4 units at (10, -10) and (20, -10), pixels 410 to 429 and 510 to 529
   // by 108 to 171. The cut glyph inside its box matches the whole glyph over the same rectangle.
   const std::string clipped = tree / "clipped.png";
   const std::string whole = tree / "whole.png";
   ASSERT_EQ(runCommand("convert " + shellQuoted(shot) + " -crop 18x62+411+109 +repage " + shellQuoted(clipped)), 0);
   ASSERT_EQ(runCommand("convert " + shellQuoted(shot) + " -crop 18x62+511+109 +repage " + shellQuoted(whole)), 0);
   const std::string inkCount = commandOutput("convert " + shellQuoted(whole) +
                                              " -colorspace gray -threshold 50% -format '%[fx:mean*w*h]' info:");
   EXPECT_GT(std::stod(inkCount), 50.0) << "the W's middle strokes cross the box";
   EXPECT_LE(differingPixels(clipped, whole, "25%"), 12) << "the cut glyph shows its middle, not its start";
   // Outside its box the cut glyph leaves nothing, while the whole one reaches out.
   const std::string besideClipped = commandOutput("convert " + shellQuoted(shot) +
                                                   " -crop 8x62+400+109 -colorspace gray -threshold 50% "
                                                   "-format '%[fx:mean*w*h]' info:");
   const std::string besideWhole = commandOutput("convert " + shellQuoted(shot) +
                                                 " -crop 8x62+500+109 -colorspace gray -threshold 50% "
                                                 "-format '%[fx:mean*w*h]' info:");
   EXPECT_EQ(std::stod(besideClipped), 0.0);
   EXPECT_GT(std::stod(besideWhole), 10.0);
}
