// Particles on a real window under the virtual X server: the screenshot of particleScreen.cs read
// back with ImageMagick. The default order draws the newer particle over the older one and
// firstInFrontOrder the other way round; intense particles add their colours, as Python computes
// from the same colours quantised to the 8-bit buffer.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
   /// "R G B" of one pixel of a picture, read by ImageMagick.
   std::string pixelAt(const std::string& picture, int x, int y)
   {
      const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
      std::string output;
      runCommand("convert " + shellQuoted(picture) + " -format " +
                    shellQuoted("%[fx:int(255*" + at + ".r+0.5)] %[fx:int(255*" + at + ".g+0.5)] %[fx:int(255*" + at +
                                ".b+0.5)]") +
                    " info: 2>&1",
                 &output);
      return output;
   }
}

TEST(Z2DParticlePixels, DrawOrderAndIntenseParticlesOnScreen)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("no Python with Pillow");
   TempDirectory tree;
   const std::string source = ZEMORA_TEST_SOURCE_DIR;
   std::string output;
   const std::string makeImage = "import sys\nfrom PIL import Image\n"
                                 "Image.new('RGBA', (8, 8), (255, 255, 255, 255)).save(sys.argv[1])\n";
   ASSERT_EQ(runCommand(pythonWithPillow() + " -c " + shellQuoted(makeImage) + " " + shellQuoted(tree / "white8.png"),
                        &output),
             0)
      << output;
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::copy_file(source + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(source + "/scene/particles/particleScreen.cs", tree / "particleScreen.cs");
   const std::string shot = tree / "shot.png";
   tree.writeFile("main.cs", "$ParticleShot = \"" + shot + "\";\nexec(\"lib/check.cs\");\nexec(\"particleScreen.cs\");\n");

   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();

   // The intense pair: each colour quantised to a byte, then added and clamped.
   std::string sum;
   const std::string python = "q = lambda v: int(v * 255 + 0.5)\n"
                              "a, b = (0.25, 0.5, 0.125), (0.5, 0.25, 0.5)\n"
                              "print(' '.join(str(min(255, q(x) + q(y))) for x, y in zip(a, b)))\n";
   ASSERT_EQ(runCommand("python3 -c " + shellQuoted(python), &sum), 0) << sum;
   int red = 0, green = 0, blue = 0;
   ASSERT_EQ(std::sscanf(sum.c_str(), "%d %d %d", &red, &green, &blue), 3) << sum;
   char intense[32];
   std::snprintf(intense, sizeof(intense), "%d %d %d", red, green, blue);

   struct Probe
   {
      const char* what;
      int x, y;
      std::string colour;
   } const probes[] = {
      // World (x, y) shows at pixel ((x + 80) x 4, (y + 60) x 4).
      {"default order: the newer particle on top", 160, 240, "255 0 0"},
      {"default order: the older one around it", 147, 240, "0 255 0"},
      {"firstInFrontOrder: the older particle on top", 320, 240, "0 255 0"},
      {"firstInFrontOrder: around it too", 307, 240, "0 255 0"},
      {"intense particles add up", 480, 240, intense},
      {"the background", 320, 100, "0 0 0"},
      {"outside the older particle", 140, 240, "0 0 0"},
   };
   for (const Probe& probe : probes)
   {
      // The rasteriser may round a channel the other way: one step either side.
      const std::string got = pixelAt(shot, probe.x, probe.y);
      int want[3] = {}, have[3] = {-9, -9, -9};
      ASSERT_EQ(std::sscanf(probe.colour.c_str(), "%d %d %d", &want[0], &want[1], &want[2]), 3);
      std::sscanf(got.c_str(), "%d %d %d", &have[0], &have[1], &have[2]);
      for (int channel = 0; channel < 3; ++channel)
         EXPECT_NEAR(have[channel], want[channel], 1) << probe.what << ": got " << got << " (shot kept in " << shot << ")";
   }
}
