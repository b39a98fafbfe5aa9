// Every kind the scene draws (shapes filled and outlined, text objects, a scroller, a chunked
// sprite, a tile layer with its grid and cursor, debug and collision overlays, a 3D shape) shows
// the same pixels through the drawing library's queue as drawn call by call: drawingRoadScreen.cs
// photographs one still scene both ways on a real window, and ImageMagick finds no differing
// pixel, in the whole picture and in each kind's region, each of which shows something.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/pythonSupport.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
   /// ImageMagick's count of differing pixels between two images, in a region when one is given;
   /// -1 when compare could not run.
   long differingPixels(const std::string& a, const std::string& b, const std::string& region = "")
   {
      std::string output;
      // compare exits 1 when the images differ; the count is what matters.
      const int status =
         runCommand("compare -metric AE " + shellQuoted(a + region) + " " + shellQuoted(b + region) + " null: 2>&1", &output);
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

   /// How many distinct colours a region of the picture holds.
   long coloursIn(const std::string& picture, const std::string& region)
   {
      std::string output;
      runCommand("identify -format %k " + shellQuoted(picture + region) + " 2>&1", &output);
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

TEST(Z2DDrawingRoadPixels, EveryKindShowsTheSamePixelsBatchedAndDrawnCallByCall)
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
   int exitCode = -1;
   runPython(tree.path().string(),
             "import sys; sys.path.insert(0, sys.argv[1]); import dtsWriter as d\n"
             "open(sys.argv[2] + '/cube.dts', 'wb').write(d.write_shape(d.cube()))",
             {source + "/ts", tree.path().string()}, &exitCode);
   ASSERT_EQ(exitCode, 0);
   ASSERT_EQ(runCommand("convert -size 8x8 gradient:red-blue " + shellQuoted(tree / "rock.png")), 0);
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::copy_file(source + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(source + "/scene/drawingRoadScreen.cs", tree / "drawingRoadScreen.cs");
   const std::string batched = tree / "batched.png";
   const std::string immediate = tree / "immediate.png";
   tree.writeFile("main.cs", "$RoadShot::batched = \"" + batched + "\";\n$RoadShot::immediate = \"" + immediate +
                                "\";\nexec(\"lib/check.cs\");\nexec(\"drawingRoadScreen.cs\");\n");

   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();
   ASSERT_TRUE(std::filesystem::exists(batched) && std::filesystem::exists(immediate)) << process.output();

   EXPECT_EQ(differingPixels(batched, immediate), 0) << "the whole picture";
   // Four pixels a world unit, world (-80, -60) at pixel (0, 0).
   struct Region
   {
      const char* kind;
      const char* geometry;
   };
   const Region regions[] = {
      {"shapes", "[240x200+0+0]"},  {"text", "[400x120+240+0]"},   {"scroller", "[160x160+0+220]"},
      {"chunked", "[280x160+180+220]"}, {"tiles", "[160x160+480+220]"}, {"debug", "[320x80+0+400]"},
      {"shape 3D", "[100x88+340+392]"},
   };
   for (const Region& region : regions)
   {
      EXPECT_EQ(differingPixels(batched, immediate, region.geometry), 0) << region.kind;
      // The region shows its kind, not the background alone.
      EXPECT_GT(coloursIn(batched, region.geometry), 2) << region.kind;
   }
}
