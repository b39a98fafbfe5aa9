// A game's screenshot against what the X server shows: the game draws a canvas of coloured,
// bordered and nested controls with some text, takes its screenshot, and ImageMagick's import
// captures the same window from outside; the two pictures must agree pixel for pixel. The window
// is 641 x 481, so rows of RGB bytes are not a multiple of four long and an odd height has a middle
// row: packing, row order and channel order all show in the comparison.
//
// What it costs besides its own process (an X server, a child engine and ImageMagick): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/screenCapture.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* kTitle = "Zemora capture test";

// Once some frames are drawn the game takes its screenshot and says so; it then keeps drawing the
// same frame until it is ended (or two minutes pass).
constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "641 481 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   border = 0;
   fillColor = "30 60 160 255";
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "250 250 250 255";
};
new GuiControlProfile(OutlinedProfile : GuiDefaultProfile) { fillColor = "200 40 40 255"; border = 1; borderColor = "255 255 255 255"; };
new GuiControlProfile(BevelProfile : GuiDefaultProfile) { opaque = false; border = 2; bevelColorHL = "250 250 120 255"; borderColorNA = "10 10 10 255"; };
new GuiControlProfile(SunkenProfile : GuiDefaultProfile) { opaque = false; border = 3; fillColor = "90 200 90 255"; bevelColorHL = "240 240 240 255"; bevelColorLL = "60 60 60 255"; borderColorNA = "0 0 0 255"; };
new GuiControlProfile(RaisedProfile : GuiDefaultProfile) { fillColor = "120 40 160 255"; border = 4; bevelColorHL = "230 200 250 255"; bevelColorLL = "40 0 60 255"; borderColor = "0 0 0 255"; };
new GuiControlProfile(FramedProfile : GuiDefaultProfile) { opaque = false; border = 5; fillColor = "30 150 150 255"; borderColor = "250 160 20 255"; };

if (!createCanvas("Zemora capture test", 641, 481))
{
   echo("NO CANVAS");
   quit();
}
else
{
   new GuiControl(Screen)
   {
      position = "0 0";
      extent = "641 481";
      new GuiControl() { profile = "OutlinedProfile"; position = "20 20"; extent = "101 61";
         new GuiControl() { profile = "FramedProfile"; position = "10 10"; extent = "40 30"; };
      };
      new GuiControl() { profile = "BevelProfile"; position = "150 20"; extent = "81 51"; };
      new GuiControl() { profile = "SunkenProfile"; position = "260 20"; extent = "81 51"; };
      new GuiControl() { profile = "RaisedProfile"; position = "370 20"; extent = "81 51"; };
      new GuiControl() { profile = "FramedProfile"; position = "480 20"; extent = "81 51"; };
      new GuiTextCtrl() { position = "20 120"; extent = "300 24"; text = "Same pixels inside and out"; };
      new GuiControl() { profile = "OutlinedProfile"; position = "600 440"; extent = "41 41"; };
   };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   $frames = 0;
   schedule(30, 0, "nextFrame");
}

function nextFrame()
{
   Canvas.repaint();
   $frames++;
   if ($frames == 10)
   {
      screenShot($shotFile, "PNG");
      echo("SHOT TAKEN");
   }
   if ($frames > 4000)
      return quit();
   schedule(30, 0, "nextFrame");
}
)";
} // namespace

TEST(GuiScreenCaptureTest, TheScreenshotEqualsWhatTheServerShows)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (runCommand("import -version") != 0 || runCommand("xdotool version") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick's import or xdotool is not installed");
   TempDirectory game;
   const std::string shot = game / "shot.png";
   const std::string captured = game / "captured.png";
   game.writeFile("main.cs", "$shotFile = \"" + shot + "\";\n" + kGame);

   GameProcess run(game.path().string());
   ASSERT_TRUE(run.started());
   // Generous limits: under a loaded machine a software-rendered start can take long.
   const bool shotTaken = run.waitForOutput("SHOT TAKEN", 120);
   if (run.output().find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(run.output());
   ASSERT_TRUE(shotTaken) << run.output();
   const std::string window = findWindowByTitle(kTitle, 60);
   ASSERT_FALSE(window.empty()) << run.output();
   std::string printed;
   ASSERT_TRUE(captureWindow(window, captured, &printed)) << printed;

   EXPECT_EQ(pngDifference(shot, captured), "");
   // The comparison is not trivially true: the frame holds the controls' colours.
   EXPECT_EQ(commandOutput("convert " + shellQuoted(shot) + " -format '%[pixel:p{25,25}] %[pixel:p{20,20}] %[pixel:p{30,30}]' info:"),
             "srgb(200,40,40) srgb(255,255,255) srgb(250,160,20)");
   EXPECT_EQ(commandOutput("convert " + shellQuoted(shot) + " -format '%w %h' info:"), "641 481");
   EXPECT_GE(std::stoi(commandOutput("convert " + shellQuoted(shot) + " -format '%k' info:")), 12)
      << "the fills, the border colours and the text's shades";
}
