// The controls that draw with OpenGL directly, in a real game window on Mesa under a virtual X
// server, checked against what ImageMagick's import captures of that window from outside: the
// colour a picker reads back is the pixel on screen at its selector, a vector field adds its faint
// green, and an effect canvas that was not started shows what a plain canvas shows.
//
// What it costs besides its own process (an X server, child engines and ImageMagick):
// ctest: PROCESSORS 2

#include "dgl/gBitmap.h"
#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/screenCapture.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// The window settings and a black opaque background every game here draws on.
constexpr const char* kPrologue = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;
new GuiControlProfile(GuiDefaultProfile) { opaque = true; border = 0; fillColor = "0 0 0 255"; };
new GuiControlProfile(ClearProfile) { opaque = false; border = 0; };
new GuiControlProfile(WhiteProfile) { opaque = true; border = 0; fillColor = "255 255 255 255"; };
)";

/// Repaints until the game has drawn some frames, runs `$report` (a script function the game
/// defines, which prints what the test checks), says "FRAMES DRAWN", and keeps drawing the same
/// frame until it is ended.
constexpr const char* kFrameLoop = R"(
Canvas.hideCursor();
$frames = 0;
schedule(30, 0, "nextFrame");
function nextFrame()
{
   Canvas.repaint();
   $frames++;
   if ($frames == 10)
   {
      call($report);
      echo("FRAMES DRAWN");
   }
   if ($frames > 4000)
      return quit();
   schedule(30, 0, "nextFrame");
}
)";

class DirectGlScreenTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      ZEMORA_REQUIRE_DISPLAY();
      if (runCommand("import -version") != 0 || runCommand("xdotool version") != 0)
         ZEMORA_MISSING_TOOL("ImageMagick's import or xdotool is not installed");
   }

   /// Runs a game whose main.cs is `script`, waits for its frames, captures its window (titled
   /// `title`) into `file` and answers what the game printed; fails the test on the way when any
   /// of it goes wrong.
   std::string runAndCapture(const std::string& script, const std::string& title, const std::string& file)
   {
      TempDirectory game;
      game.writeFile("main.cs", script);
      GameProcess run(game.path().string());
      EXPECT_TRUE(run.started());
      // Generous limits: under a loaded machine a software-rendered start can take long.
      const bool drawn = run.waitForOutput("FRAMES DRAWN", 120);
      if (run.output().find("NO CANVAS") != std::string::npos)
      {
         ADD_FAILURE() << "no display device: " << run.output();
         return "";
      }
      EXPECT_TRUE(drawn) << run.output();
      const std::string window = findWindowByTitle(title, 60);
      EXPECT_FALSE(window.empty()) << run.output();
      std::string printed;
      EXPECT_TRUE(captureWindow(window, file, &printed)) << printed;
      return run.output();
   }

   static ColorI pixelOf(GBitmap& bitmap, S32 x, S32 y)
   {
      const U8* p = bitmap.getAddress(x, y);
      return ColorI(p[0], p[1], p[2], 255);
   }
};

std::string describe(const ColorI& c)
{
   char text[32];
   std::snprintf(text, sizeof(text), "%d %d %d", c.red, c.green, c.blue);
   return text;
}

// Three pickers per mode, each at another point; "Pick" lines give each one's selector pixel in
// window coordinates and the colour it read, in bytes.
constexpr const char* kPickerGame = R"(
if (!createCanvas("Zemora picker test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
new GuiControl(Screen) { position = "0 0"; extent = "640 480"; };
function addPicker(%mode, %x, %y, %w, %h, %point)
{
   %p = new GuiColorPickerCtrl() { profile = "ClearProfile"; position = %x SPC %y; extent = %w SPC %h;
                                   DisplayMode = %mode; BaseColor = "0.2 0.8 0.4 1"; };
   Screen.add(%p);
   %p.setSelectorPos(%point);
   $pickers = trim($pickers SPC %p);
}
addPicker("HorizColor", 10, 10, 140, 30, "0 10");
addPicker("HorizColor", 10, 50, 140, 30, "70 14");
addPicker("HorizColor", 10, 90, 140, 30, "500 10");
addPicker("VertColor", 170, 10, 30, 140, "10 0");
addPicker("VertColor", 210, 10, 30, 140, "12 77");
addPicker("VertColor", 250, 10, 30, 140, "15 500");
addPicker("BlendColor", 10, 160, 100, 100, "500 0");
addPicker("BlendColor", 120, 160, 100, 100, "40 40");
addPicker("BlendColor", 230, 160, 100, 100, "60 500");
Canvas.setContent(Screen);
function report()
{
   for (%i = 0; %i < getWordCount($pickers); %i++)
   {
      %p = getWord($pickers, %i);
      %s = %p.getSelectorPos();
      %c = %p.PickColor;
      echo("Pick" SPC %p.DisplayMode SPC getWord(%p.position, 0) + getWord(%s, 0) + 1 SPC
           getWord(%p.position, 1) + getWord(%s, 1) + 1 SPC mRound(getWord(%c, 0) * 255) SPC
           mRound(getWord(%c, 1) * 255) SPC mRound(getWord(%c, 2) * 255) SPC getWord(%c, 3));
   }
}
$report = "report";
)";

struct Pick
{
   std::string mode;
   int x = 0, y = 0;
   ColorI color;
   std::string alpha;
};

std::vector<Pick> picksIn(const std::string& output)
{
   std::vector<Pick> picks;
   std::istringstream lines(output);
   std::string line;
   while (std::getline(lines, line))
   {
      if (line.rfind("Pick ", 0) != 0)
         continue;
      std::istringstream words(line.substr(5));
      Pick pick;
      int r = 0, g = 0, b = 0;
      words >> pick.mode >> pick.x >> pick.y >> r >> g >> b >> pick.alpha;
      pick.color = ColorI(U8(r), U8(g), U8(b), 255);
      picks.push_back(pick);
   }
   return picks;
}

TEST_F(DirectGlScreenTest, APickerReadsThePixelOnScreenAtItsSelector)
{
   TempDirectory work;
   const std::string captured = work / "picker.png";
   const std::string output = runAndCapture(std::string(kPrologue) + kPickerGame + kFrameLoop, "Zemora picker test", captured);
   ASSERT_FALSE(HasFailure());
   GBitmap shot;
   ASSERT_TRUE(readImageFile(shot, captured));
   ASSERT_EQ(shot.getWidth(), 640u);

   const std::vector<Pick> picks = picksIn(output);
   ASSERT_EQ(picks.size(), 9u) << output;
   for (const Pick& pick : picks)
   {
      EXPECT_EQ(describe(pixelOf(shot, pick.x, pick.y)), describe(pick.color)) << pick.mode << " at " << pick.x << ", " << pick.y;
      EXPECT_EQ(pick.alpha, "1");
   }
   // What the ends of the bars show: magenta at the far left of the hue bar and black at its far
   // right, magenta at its top, the base colour at the blend square's top right, black below it.
   auto near = [](const ColorI& c, int r, int g, int b) {
      return std::abs(c.red - r) <= 24 && std::abs(c.green - g) <= 24 && std::abs(c.blue - b) <= 24;
   };
   EXPECT_TRUE(near(picks[0].color, 255, 0, 255)) << describe(picks[0].color);
   EXPECT_TRUE(near(picks[2].color, 0, 0, 0)) << describe(picks[2].color);
   EXPECT_TRUE(near(picks[3].color, 255, 0, 255)) << describe(picks[3].color);
   EXPECT_TRUE(near(picks[5].color, 0, 0, 0)) << describe(picks[5].color);
   EXPECT_TRUE(near(picks[6].color, 51, 204, 102)) << describe(picks[6].color);
   EXPECT_TRUE(near(picks[8].color, 0, 0, 0)) << describe(picks[8].color);
   // The middle points are real colours, not the background.
   EXPECT_FALSE(near(picks[1].color, 0, 0, 0)) << describe(picks[1].color);
   EXPECT_FALSE(near(picks[4].color, 0, 0, 0)) << describe(picks[4].color);
   EXPECT_FALSE(near(picks[7].color, 0, 0, 0)) << describe(picks[7].color);
}
// Two vector-field controls, one over the black background and one over a white panel.
constexpr const char* kFieldGame = R"(
if (!createCanvas("Zemora field test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
new GuiControl(Screen)
{
   position = "0 0";
   extent = "640 480";
   new GuiControl() { profile = "WhiteProfile"; position = "300 0"; extent = "340 480"; };
   new GuiVectorFieldCtrl() { position = "40 40"; extent = "100 80"; };
   new GuiVectorFieldCtrl() { position = "400 40"; extent = "100 80"; };
};
Canvas.setContent(Screen);
function report() {}
$report = "report";
)";

TEST_F(DirectGlScreenTest, AVectorFieldAddsAFaintGreenToWhatLiesBelow)
{
   TempDirectory work;
   const std::string captured = work / "field.png";
   runAndCapture(std::string(kPrologue) + kFieldGame + kFrameLoop, "Zemora field test", captured);
   ASSERT_FALSE(HasFailure());
   GBitmap shot;
   ASSERT_TRUE(readImageFile(shot, captured));
   struct Case
   {
      S32 x, y;
      int red, green, blue;
      const char* what;
   } cases[] = {
      {40, 40, 0, 13, 0, "over black, top-left"},     {139, 119, 0, 13, 0, "over black, bottom-right"},
      {90, 80, 0, 13, 0, "over black, middle"},       {39, 40, 0, 0, 0, "left of it"},
      {140, 80, 0, 0, 0, "right of it"},              {450, 80, 255, 255, 255, "over white"},
      {310, 80, 255, 255, 255, "white beside it"},
   };
   for (const Case& c : cases)
   {
      const ColorI pixel = pixelOf(shot, c.x, c.y);
      EXPECT_LE(std::abs(pixel.red - c.red), 1) << c.what << ": " << describe(pixel);
      EXPECT_LE(std::abs(pixel.green - c.green), 1) << c.what << ": " << describe(pixel);
      EXPECT_LE(std::abs(pixel.blue - c.blue), 1) << c.what << ": " << describe(pixel);
   }
}
// One GUI under either canvas: a picker bar, a blend square, a vector field and bordered panels.
std::string compareGame(const std::string& create)
{
   std::string game = std::string(kPrologue) + R"(
$pref::Video::windowedRes = "800 600 32";
new GuiControlProfile(PanelProfile) { opaque = true; border = 1; fillColor = "40 90 160 255"; borderColor = "250 250 250 255"; };
if (!)" + create + R"()
{
   echo("NO CANVAS");
   quit();
}
new GuiControl(Screen)
{
   position = "0 0";
   extent = "800 600";
   new GuiControl() { profile = "PanelProfile"; position = "500 300"; extent = "200 150"; };
   new GuiColorPickerCtrl() { profile = "ClearProfile"; position = "20 20"; DisplayMode = "HorizColor"; };
   new GuiColorPickerCtrl() { profile = "ClearProfile"; position = "20 80"; extent = "120 120"; DisplayMode = "BlendColor"; };
   new GuiVectorFieldCtrl() { position = "560 340"; extent = "80 60"; };
};
Canvas.setContent(Screen);
function report() {}
$report = "report";
)";
   return game + kFrameLoop;
}

TEST_F(DirectGlScreenTest, AnEffectCanvasThatWasNotStartedShowsWhatACanvasShows)
{
   TempDirectory work;
   const std::string plain = work / "plain.png";
   const std::string effect = work / "effect.png";
   runAndCapture(compareGame("createCanvas(\"Zemora plain canvas\", 800, 600)"), "Zemora plain canvas", plain);
   ASSERT_FALSE(HasFailure());
   runAndCapture(compareGame("createEffectCanvas(\"Zemora effect canvas\")"), "Zemora effect canvas", effect);
   ASSERT_FALSE(HasFailure());
   EXPECT_EQ(pngDifference(plain, effect), "");
   // The comparison is not trivially true: the frame holds the GUI's colours.
   GBitmap shot;
   ASSERT_TRUE(readImageFile(shot, effect));
   EXPECT_EQ(shot.getWidth(), 800u);
   EXPECT_EQ(shot.getHeight(), 600u);
   EXPECT_EQ(describe(pixelOf(shot, 600, 420)), "40 90 160");
   EXPECT_EQ(describe(pixelOf(shot, 500, 300)), "250 250 250");
}
} // namespace
