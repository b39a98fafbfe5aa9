// The whole engine on a virtual X server: a game opens its canvas through the OpenGL device, shows
// a screen of controls, and what reaches the window is checked pixel by pixel from a screenshot
// (a filled control's colour, a button's border and face); then a real click through xdotool on
// the button runs its command in the running game.
//
// What it costs besides its own process (an X server, a child engine and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The game: a blue background, a red swatch and a yellow button framed in green. Once some frames
// are drawn it takes a screenshot and says so; then it waits (up to 30 seconds) for the button's
// command and reports it.
constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   border = 0;
   fillColor = "30 60 160 255";
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "0 0 0 255";
   modal = true;
};
new GuiControlProfile(SwatchProfile : GuiDefaultProfile) { fillColor = "200 40 40 255"; };
new GuiControlProfile(GuiButtonProfile : GuiDefaultProfile)
{
   border = 1;
   fillColor = "230 230 40 255";
   borderColor = "40 200 40 255";
   fillColorHL = "230 230 40 255";
   borderColorHL = "40 200 40 255";
};

if (!createCanvas("Zemora screen test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
else
{
   new GuiControl(Screen)
   {
      position = "0 0";
      extent = "640 480";
      new GuiControl() { profile = "SwatchProfile"; position = "40 120"; extent = "80 60"; };
      new GuiButtonCtrl(PressMe)
      {
         position = "180 40";
         extent = "100 60";
         text = "";
         command = "$pressed++;";
      };
   };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   $pressed = 0;
   $frames = 0;
   schedule(30, 0, "nextFrame");
}

function nextFrame()
{
   Canvas.repaint();
   if ($frames++ < 10)
      return schedule(30, 0, "nextFrame");
   screenShot($shotFile, "PNG");
   echo("SCREEN READY");
   $waited = 0;
   schedule(100, 0, "waitForPress");
}

function waitForPress()
{
   if ($pressed > 0 || $waited++ > 300)
   {
      echo("PRESSED " @ $pressed);
      quit();
      return;
   }
   schedule(100, 0, "waitForPress");
}
)";

ColorI pixel(const GBitmap& bitmap, U32 x, U32 y)
{
   ColorI color;
   EXPECT_TRUE(bitmap.getColor(x, y, color)) << x << "," << y;
   return ColorI(color.red, color.green, color.blue, 255);
}

std::string describe(const ColorI& c)
{
   return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}
}

TEST(GuiScreenTest, ControlsReachTheWindowAndARealClickRunsTheButtonsCommand)
{
   ZEMORA_REQUIRE_DISPLAY();
   // The clicks leave the pointer over the game window's place.
   XTools::PointerPutBack pointerPutBack;
   if (runCommand("xdotool version") != 0)
      ZEMORA_MISSING_TOOL("xdotool is not installed");
   TempDirectory game;
   const std::string shot = game / "screen.png";
   game.writeFile("main.cs", "$shotFile = \"" + shot + "\";\n" + kGame);

   // Start the game; once its screenshot is taken, click the button's middle (230, 70 in the
   // window) every two seconds until the game reports and ends (support/waitUntil.sh: generous
   // limits, since the machine may be loaded; the clicks only pace the input).
   const std::string log = game / "out.log";
   const std::string script =
      ". " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/support/waitUntil.sh") + "\n"
      "ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" + shellQuoted(game / "home") + " " +
      shellQuoted(ZEMORA_EXECUTABLE) + " -project " + shellQuoted(game.path().string()) + " > " + shellQuoted(log) +
      " 2>&1 & pid=$!\n"
      "ended() { ! kill -0 $pid 2>/dev/null; }\n"
      "ready() { grep -q 'SCREEN READY' " + shellQuoted(log) + " || ended; }\n"
      "win=\n"
      "found() { win=$(xdotool search --name '^Zemora screen test$' 2>/dev/null | head -1); [ -n \"$win\" ] || ended; }\n"
      "click() { ended && return 0; xdotool mousemove --window $win 230 70 2>/dev/null; sleep 0.2;"
      " xdotool click 1 2>/dev/null; sleep 2; ended; }\n"
      "waitUntil 120 ready && waitUntil 60 found && [ -n \"$win\" ] && waitUntil 120 click\n"
      "kill $pid 2>/dev/null; wait $pid; echo \"exit=$? window=${win:-none}\"\n";
   std::string output;
   runCommand("sh -c " + shellQuoted(script), &output);
   const std::string printed = TempDirectory::readFile(log);
   if (printed.find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(printed);
   ASSERT_NE(printed.find("SCREEN READY"), std::string::npos) << output << printed;

   GBitmap bitmap;
   FileStream stream;
   ASSERT_TRUE(stream.open(shot.c_str(), FileStream::Read));
   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   ASSERT_TRUE(readImage(bitmap, stream, ".png")) << printed;
   ASSERT_EQ(bitmap.getWidth(), 640u);
   ASSERT_EQ(bitmap.getHeight(), 480u);

   const struct
   {
      const char* where;
      U32 x, y;
      ColorI expected;
   } cases[] = {
      {"background", 10, 10, ColorI(30, 60, 160, 255)},
      {"swatch centre", 80, 150, ColorI(200, 40, 40, 255)},
      {"swatch top left", 40, 120, ColorI(200, 40, 40, 255)},
      {"swatch bottom right", 119, 179, ColorI(200, 40, 40, 255)},
      {"left of the swatch", 39, 150, ColorI(30, 60, 160, 255)},
      {"below the swatch", 80, 180, ColorI(30, 60, 160, 255)},
      {"button face", 230, 80, ColorI(230, 230, 40, 255)},
      {"button left border", 180, 80, ColorI(40, 200, 40, 255)},
      {"button top border", 230, 40, ColorI(40, 200, 40, 255)},
      {"button right border", 279, 80, ColorI(40, 200, 40, 255)},
      {"button bottom border", 230, 99, ColorI(40, 200, 40, 255)},
      {"right of the button", 281, 80, ColorI(30, 60, 160, 255)},
   };
   for (const auto& c : cases)
      EXPECT_EQ(describe(pixel(bitmap, c.x, c.y)), describe(c.expected)) << c.where;

   EXPECT_EQ(output.find("window=none"), std::string::npos) << output;
   EXPECT_NE(printed.find("PRESSED 1"), std::string::npos) << output << printed;
   EXPECT_NE(output.find("exit=0"), std::string::npos) << output << printed;
}
