// The debugger's source view and the filter as the X server shows them: a game draws the view with
// a break position, a breakpoint and the stop line, and a filter of three knots; ImageMagick's
// import captures the window from outside, and the gutter marks and the red knots are looked for
// at their pixels.
//
// What it costs besides its own process (an X server, a child engine and ImageMagick): ctest
// counts it as two processors (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/screenCapture.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

namespace
{
   constexpr const char* kTitle = "Zemora editor tools capture";

   // The view at (10, 10); the filter at (280, 120), 104 x 100, its knots 0, 0.5 and 1. Once some
   // frames are drawn the game prints the view's geometry; it keeps drawing until it is ended.
   constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   border = 0;
   fillColor = "255 255 255 255";
   fillColorHL = "255 255 255 255";
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "0 0 0 255";
   fontColorHL = "0 0 200 255";
};

if (!createCanvas("Zemora editor tools capture", 640, 480))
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
      new DbgFileView(View) { position = "10 10"; extent = "260 100"; };
      new GuiFilterCtrl(Filter) { position = "280 120"; extent = "104 100"; };
   };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   View.open("source.cs");
   View.setBreakPosition(1);
   View.setBreakPosition(3);
   View.setBreak(3);
   View.setCurrentLine(4, true);
   Filter.setValue("0 0.5 1");
   $frames = 0;
   schedule(30, 0, "nextFrame");
}

function nextFrame()
{
   Canvas.repaint();
   $frames++;
   if ($frames == 10)
      echo("GEOMETRY " @ View.getPosition() SPC View.getExtent());
   if ($frames > 4000)
      return quit();
   schedule(30, 0, "nextFrame");
}
)";

   /// The darkest grey (0 black .. 255 white) in a rectangle of a picture, read with ImageMagick.
   int darkest(const std::string& picture, int x, int y, int width, int height)
   {
      std::string output;
      const int status = runCommand("convert " + shellQuoted(picture) + " -crop " + std::to_string(width) + "x" +
                                       std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                       " +repage -colorspace gray -format '%[fx:int(255*minima+0.5)]' info:",
                                    &output);
      EXPECT_EQ(status, 0) << output;
      return status == 0 ? std::stoi(output) : -1;
   }

   /// One pixel's "r g b".
   std::string pixelAt(const std::string& picture, int x, int y)
   {
      return commandOutput("convert " + shellQuoted(picture) + " -crop 1x1+" + std::to_string(x) + "+" +
                           std::to_string(y) + " -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:");
   }
}

TEST(EditorToolsScreen, GutterMarksAndKnotsAtTheirPixels)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (runCommand("import -version") != 0 || runCommand("convert -version") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick's import or convert is not installed");
   TempDirectory game;
   game.writeFile("source.cs", "function go(%count)\n{\n   $total = %count + 1;\n   echo($total);\n}\n");
   game.writeFile("main.cs", kGame);
   GameProcess run(game.path().string());
   ASSERT_TRUE(run.started());
   const bool drawn = run.waitForOutput("GEOMETRY ", 120);
   if (run.output().find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(run.output());
   ASSERT_TRUE(drawn) << run.output();
   const std::string output = run.output();
   std::istringstream geometry(output.substr(output.find("GEOMETRY ") + 9));
   int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
   geometry >> viewX >> viewY >> viewWidth >> viewHeight;
   ASSERT_EQ(viewX, 10) << output;
   ASSERT_EQ(viewY, 10) << output;
   const int rowHeight = viewHeight / 5;
   ASSERT_GT(rowHeight, 8) << output;

   const std::string window = findWindowByTitle(kTitle, 60);
   ASSERT_FALSE(window.empty()) << output;
   const std::string picture = game / "captured.png";
   std::string printed;
   ASSERT_TRUE(captureWindow(window, picture, &printed)) << printed;

   // Per line: ink before x 12 (the break marks at 4) and from 12 up to the text at 44 (the stop
   // mark at 12, or a wide break mark running on).
   struct Row
   {
      int line;
      bool markAt4;
      bool markAt12;
      const char* what;
   };
   const Row rows[] = {
      {1, true, false, "\"-\": may take a breakpoint"},
      {2, false, false, "nothing"},
      {3, true, true, "\"#\": a breakpoint"},
      {4, false, true, "\"=>\": stopped here"},
   };
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.what);
      const int top = viewY + rowHeight * (row.line - 1) + 1;
      const int before12 = darkest(picture, viewX, top, 12, rowHeight - 2);
      EXPECT_EQ(before12 < 128, row.markAt4) << "darkest " << before12;
      if (row.line != 3)
      {
         const int from12 = darkest(picture, viewX + 12, top, 30, rowHeight - 2);
         EXPECT_EQ(from12 < 200, row.markAt12) << "darkest " << from12;
      }
   }

   // The knots: 5 x 5 red squares at (0, 96), (50, 48) and (100, 0) in the filter; between them
   // only the curve and the background.
   for (const auto& [x, y] : {std::pair{0, 96}, std::pair{50, 48}, std::pair{100, 0}})
   {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      EXPECT_EQ(pixelAt(picture, 280 + x + 2, 120 + y + 2), "255 0 0");
   }
   EXPECT_NE(pixelAt(picture, 280 + 25, 120 + 25), "255 0 0");
   run.sendSignal(SIGTERM);
   EXPECT_EQ(run.waitForExit(60), 0) << run.output();
}
