// The sprite kinds on a real window under the virtual X server: the screenshot of spriteScreen.cs
// compared, object by object, with ImageMagick against the picture Pillow draws from the same
// geometry (spriteScreenExpected.py).
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
   /// Pixels that differ inside one rectangle of the two pictures (ImageMagick's AE metric); -1
   /// when compare could not run.
   long differingPixels(const std::string& a, const std::string& b, int x, int y, int width, int height)
   {
      const std::string region =
         "[" + std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) + "]";
      std::string output;
      const int status = runCommand("compare -metric AE " + shellQuoted(a + region) + " " + shellQuoted(b + region) +
                                       " null: 2>&1",
                                    &output);
      if (status > 1)
         return -1;
      try
      {
         return std::stol(output);
      }
      catch (...)
      {
         return -1;
      }
   }
}

TEST(Z2DSpritePixels, SpritesScrollerShapeAndChunkedImageMatchTheirDrawings)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("no Python with Pillow");
   TempDirectory tree;
   const std::string source = ZEMORA_TEST_SOURCE_DIR;
   std::string output;
   ASSERT_EQ(runCommand(pythonWithPillow() + " " + shellQuoted(source + "/scene/kinds/spriteSheets.py") + " " +
                           shellQuoted(tree.path().string()),
                        &output),
             0)
      << output;
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::copy_file(source + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(source + "/scene/kinds/spriteScreen.cs", tree / "spriteScreen.cs");
   const std::string shot = tree / "shot.png";
   const std::string expected = tree / "expected.png";
   tree.writeFile("main.cs", "$SpriteShot = \"" + shot + "\";\nexec(\"lib/check.cs\");\nexec(\"spriteScreen.cs\");\n");

   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();
   ASSERT_EQ(runCommand(pythonWithPillow() + " " + shellQuoted(source + "/scene/kinds/spriteScreenExpected.py") + " " +
                           shellQuoted(tree.path().string()) + " " + shellQuoted(expected),
                        &output),
             0)
      << output;

   struct Region
   {
      const char* what;
      int x, y, width, height;
      long allowed; // pixels that may differ (rasterisation of slanted edges)
   };
   const Region regions[] = {
      {"static sprite", 24, 48, 64, 64, 0},
      {"its flipped twin", 120, 48, 64, 64, 0},
      {"scroller after ten ticks", 216, 16, 128, 128, 0},
      // The two rasterisers may disagree along the diagonal edge and the outline may reach one
      // pixel past the fill: two pixels per row at most, in a box one pixel wider all round.
      {"filled triangle", 415, 15, 130, 130, 260},
      {"chunked image repeated 2 x 1", 20, 285, 600, 150, 0},
      {"the background between them", 0, 160, 640, 100, 0},
   };
   for (const Region& region : regions)
   {
      const long differing = differingPixels(shot, expected, region.x, region.y, region.width, region.height);
      EXPECT_GE(differing, 0) << region.what;
      EXPECT_LE(differing, region.allowed) << region.what << " (shot kept in " << shot << ")";
   }
}
