// Text in a cached font across what a game does to its display: its canvas deleted and created
// again, a new screen mode, the display device set anew, the texture cache flushed. The font stays
// cached through all of it, with glyph sheets uploaded under the first context. After each change
// the game shows the text it showed at the start, the word whose glyphs went onto the sheets after
// the change before, and a word of glyphs new to the font, and screenshots each; the first two must
// show the very pixels they showed before. Creating the canvas again once dropped the old context
// with every texture still naming it, and text then drew as solid blocks.
//
// What it costs besides its own process (an X server and a child engine): ctest counts it as two
// processors (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"
#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each act() runs three frames after the one before: it screenshots what the frame shows, then
// changes the display or the text.
constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   fillColor = "255 255 255 255";
   fontType = "DejaVu Sans";
   fontSize = 24;
   fontColor = "0 0 0 255";
};

function openCanvas()
{
   return createCanvas("Zemora text after display changes", 640, 480);
}

function show(%text)
{
   if (isObject(Screen))
      Screen.delete();
   new GuiControl(Screen)
   {
      position = "0 0";
      extent = "640 480";
      new GuiTextCtrl() { position = "10 10"; extent = "400 40"; text = %text; };
   };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
}

function shot(%name)
{
   screenShot($shotFolder @ "/" @ %name @ ".png", "PNG");
}

function act(%step)
{
   switch (%step)
   {
      case 0:
         shot("start");
         Canvas.delete();
         if (!openCanvas())
         {
            echo("NO CANVAS THE SECOND TIME");
            quit();
            return false;
         }
         show("Zemora");
      case 1:
         shot("canvas-old");
         show("quick");
      case 2:
         shot("canvas-new");
         echo("MODE " @ setScreenMode(800, 600, 32, false));
         show("Zemora");
      case 3:
         shot("mode-old");
         show("quick");
      case 4:
         shot("mode-prev");
         show("blunt");
      case 5:
         shot("mode-new");
         echo("DEVICE " @ setDisplayDevice("OpenGL", 640, 480, 32, false));
         show("Zemora");
      case 6:
         shot("device-old");
         show("blunt");
      case 7:
         shot("device-prev");
         show("waxy");
      case 8:
         shot("device-new");
         flushTextureCache();
         show("Zemora");
      case 9:
         shot("flush-old");
         show("waxy");
      case 10:
         shot("flush-prev");
         echo("SHOTS DONE");
         quit();
         return false;
   }
   return true;
}

function nextFrame()
{
   Canvas.repaint();
   $frames++;
   if ($frames % 3 == 0)
   {
      %step = $step;
      $step++;
      if (!act(%step))
         return;
   }
   schedule(20, 0, "nextFrame");
}

if (openCanvas())
{
   show("Zemora");
   $frames = 0;
   $step = 0;
   schedule(20, 0, "nextFrame");
}
else
{
   echo("NO CANVAS");
   quit();
}
)";

/// The part of the window the text is drawn in (every screenshot is at least this large).
constexpr U32 kTextWidth = 420, kTextHeight = 60;

/// "" when the text area of both pictures holds the same pixels; else where and how they differ.
std::string textAreaDifference(const std::string& shotFolder, const std::string& expected, const std::string& actual)
{
   GBitmap want, got;
   if (!readImageFile(want, shotFolder + "/" + expected + ".png"))
      return "no screenshot " + expected;
   if (!readImageFile(got, shotFolder + "/" + actual + ".png"))
      return "no screenshot " + actual;
   U32 differing = 0;
   std::string first;
   for (U32 y = 0; y < kTextHeight; y++)
      for (U32 x = 0; x < kTextWidth; x++)
      {
         ColorI a, b;
         if (!want.getColor(x, y, a) || !got.getColor(x, y, b))
            return "the screenshots are smaller than the text area";
         if (a.red == b.red && a.green == b.green && a.blue == b.blue)
            continue;
         if (differing++ == 0)
            first = "first at " + std::to_string(x) + "," + std::to_string(y);
      }
   return differing ? std::to_string(differing) + " pixels differ, " + first : "";
}

/// How many pixels of the text area are dark (drawn text) in a screenshot.
U32 darkPixels(const std::string& path)
{
   GBitmap shot;
   if (!readImageFile(shot, path))
      return 0;
   U32 dark = 0;
   for (U32 y = 0; y < kTextHeight; y++)
      for (U32 x = 0; x < kTextWidth; x++)
      {
         ColorI c;
         if (shot.getColor(x, y, c) && c.red < 128)
            dark++;
      }
   return dark;
}
} // namespace

TEST(GuiTextAfterDisplayChangesTest, ACachedFontDrawsTheSameGlyphsAfterEveryDisplayChange)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   game.writeFile("main.cs", "$shotFolder = \"" + game.path().string() + "\";\n" + kGame);

   GameProcess run(game.path().string());
   ASSERT_TRUE(run.started());
   // Generous: a software-rendered start on a loaded machine can take long.
   const bool done = run.waitForOutput("SHOTS DONE", 120);
   if (run.output().find("NO CANVAS\n") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(run.output());
   ASSERT_TRUE(done) << run.output();
   EXPECT_EQ(run.waitForExit(60), 0) << run.output();
   EXPECT_NE(run.output().find("MODE 1"), std::string::npos) << run.output();
   EXPECT_NE(run.output().find("DEVICE 1"), std::string::npos) << run.output();

   if (!FrameAllocator::getBuffer())
      FrameAllocator::init();
   const std::string folder = game.path().string();
   // The text is there to compare: a word of 24-pixel glyphs darkens a few hundred pixels, and
   // far fewer than the blocks of a glyph sheet drawn without its texture.
   const U32 dark = darkPixels(folder + "/start.png");
   EXPECT_GT(dark, 200u);
   EXPECT_LT(dark, 2000u);

   const struct
   {
      const char* expected;
      const char* actual;
   } cases[] = {
      {"start", "canvas-old"},      {"start", "mode-old"},        {"canvas-new", "mode-prev"},
      {"start", "device-old"},      {"mode-new", "device-prev"},  {"start", "flush-old"},
      {"device-new", "flush-prev"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(textAreaDifference(folder, c.expected, c.actual), "") << c.actual << " against " << c.expected;
}
