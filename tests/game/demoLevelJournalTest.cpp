// The demo game played by a journal under the virtual X server: a click on Play, then the arrow
// keys walk the hero through the meadow past three coins and against a wall. The same route
// drives a run from the demo's scripts and then a run from nothing but the compiled files the
// first run left beside them. Each run must reach the same score and end on the same tile, and the
// first run's screenshot of the level must equal ImageMagick's capture of the window, with the
// hero and a wall drawn where the camera puts them. Escape ends both runs cleanly: pressed on the
// window by xdotool in the first, the last record of the second run's journal.
//
// What it costs besides its own process (an X server, two child engines and ImageMagick): ctest
// counts it as two processors.
// ctest: PROCESSORS 2

#include "support/demoCopy.h"
#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/journalWriter.h"
#include "support/requiredTool.h"
#include "support/screenCapture.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
   constexpr U16 LeftButton = 0x100;
   constexpr U16 KeyEscape = 9, KeyLeft = 15, KeyRight = 17, KeyDown = 18;
   /// The journal's frames: the time each time record advances the game.
   constexpr U32 FrameMs = 16;

   // The meadow's geometry (demo/game/meadow.cs, level.cs, hero.cs): 32 x 20 tiles of 4 units
   // centred on the origin, the camera 80 x 60 units on 640 x 480 pixels and held inside the
   // level, the hero walking 20 units a second.
   constexpr double TileSize = 4, Columns = 32, Rows = 20, PixelsPerUnit = 8;

   /// The tile (column or row) holding a world coordinate.
   int tileOf(double coordinate, double count) { return int(std::floor((coordinate + count * TileSize / 2) / TileSize)); }

   void holdKey(JournalWriter& journal, U16 key, U32 ms)
   {
      journal.key(SI_MAKE, key);
      for (U32 t = 0; t < ms; t += FrameMs)
         journal.time(FrameMs);
      journal.key(SI_BREAK, key);
   }

   void wait(JournalWriter& journal, U32 ms)
   {
      for (U32 t = 0; t < ms; t += FrameMs)
         journal.time(FrameMs);
   }

   /// Play on the title screen, then the route: from the start (tile 1, 1) down a tile to the first
   /// coin's row and right to it (3, 2), back, down to the second coin's row and right to it
   /// (5, 6), down through the gap in the wall below to the third coin's row (10) and left past
   /// the coin (4, 10) until the outer wall stops the hero on tile (1, 10). Then the game reports,
   /// and after some frames takes its screenshot; with `escape` the journal ends by pressing Escape.
   void writeRoute(const std::string& path, bool escape)
   {
      JournalWriter journal(path);
      ASSERT_TRUE(journal.isOpen());
      journal.move(500, 78);
      wait(journal, 5 * FrameMs);
      journal.click(LeftButton);
      wait(journal, 10 * FrameMs);
      holdKey(journal, KeyDown, 200);
      holdKey(journal, KeyRight, 400);
      holdKey(journal, KeyLeft, 400);
      holdKey(journal, KeyDown, 800);
      holdKey(journal, KeyRight, 800);
      holdKey(journal, KeyDown, 800);
      holdKey(journal, KeyLeft, 1200);
      wait(journal, 10 * FrameMs);
      journal.console("Route::report();");
      wait(journal, 10 * FrameMs);
      journal.console("Route::shoot();");
      if (escape)
      {
         journal.key(SI_MAKE, KeyEscape);
         journal.time(FrameMs);
         journal.key(SI_BREAK, KeyEscape);
         journal.time(FrameMs);
      }
   }

   /// The entry script of a run: the demo's main.cs, then the journal. The scene pauses for the
   /// report, so the frame the screenshot grabs stays on the screen for the capture.
   std::string routeScript(const std::string& journal, const std::string& shot)
   {
      return "exec(\"main.cs\");\n"
             "Canvas.hideCursor();\n"
             "function Route::report()\n"
             "{\n"
             "   Level.setScenePause(true);\n"
             "   echo(\"ROUTE \" @ $Level::score SPC Hero.getPosition() SPC Hero.hits + 0);\n"
             "}\n"
             "function Route::shoot()\n"
             "{\n"
             "   Canvas.repaint();\n"
             "   screenShot(\"" + shot + "\", \"PNG\");\n"
             "   echo(\"SHOT TAKEN\");\n"
             "}\n"
             "playJournal(\"" + journal + "\");\n";
   }

   struct RouteEnd
   {
      int score = -1, hits = -1;
      double x = 0, y = 0;
   };

   RouteEnd routeEnd(const std::string& output)
   {
      RouteEnd end;
      const size_t at = output.find("ROUTE ");
      if (at != std::string::npos)
         std::sscanf(output.c_str() + at, "ROUTE %d %lf %lf %d", &end.score, &end.x, &end.y, &end.hits);
      return end;
   }

   void expectRouteEnd(const RouteEnd& end, const std::string& output)
   {
      EXPECT_EQ(end.score, 3) << output;
      EXPECT_EQ(end.hits, 0) << output;
      EXPECT_EQ(tileOf(end.x, Columns), 1) << end.x;
      EXPECT_EQ(tileOf(end.y, Rows), 10) << end.y;
      // Against the outer wall (its inner face at x = -60): the hero's half width from it.
      EXPECT_NEAR(end.x, -60 + 1.75, 0.01);
   }

   /// What a sanitizer build prints when it finds a fault; the run must show none.
   void expectNoSanitizerReport(const std::string& output)
   {
      for (const char* report : {"Sanitizer", "runtime error:"})
         EXPECT_EQ(output.find(report), std::string::npos) << output;
   }

   /// True when the game found no display device.
   bool noDisplay(const std::string& output)
   {
      return output.find("no display device could be opened") != std::string::npos;
   }
}

TEST(DemoLevelJournal, ARouteScoresTheSameFromScriptsAndFromCompiledFilesAndTheScreenShowsTheLevel)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (runCommand("import -version") != 0 || runCommand("xdotool version") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick's import or xdotool is not installed");
   TempDirectory tree;
   const fs::path game = tree.path() / "game";
   copyDemoTo(game);
   const std::string journal = tree / "route.jrn";
   const std::string escapingJournal = tree / "routeAndEscape.jrn";
   writeRoute(journal, false);
   writeRoute(escapingJournal, true);
   const std::string shot = tree / "shot.png";
   const std::string captured = tree / "captured.png";

   // From the scripts. The run writes the compiled files beside them.
   tree.writeFile("game/route.cs", routeScript(journal, shot));
   {
      GameProcess run(game.string(), {"route.cs"});
      ASSERT_TRUE(run.started());
      // Generous limits: under a loaded machine a software-rendered start can take long.
      const bool shotTaken = run.waitForOutput("SHOT TAKEN", 180);
      if (noDisplay(run.output()))
         ZEMORA_NO_DISPLAY_DEVICE(run.output());
      ASSERT_TRUE(shotTaken) << run.output();
      const RouteEnd end = routeEnd(run.output());
      expectRouteEnd(end, run.output());

      const std::string window = findWindowByTitle("Zemora demo", 60);
      ASSERT_FALSE(window.empty()) << run.output();
      std::string printed;
      ASSERT_TRUE(captureWindow(window, captured, &printed)) << printed;
      EXPECT_EQ(pngDifference(shot, captured), "");

      // The camera follows the hero but stays inside the level: its centre is the hero's point
      // held 40 x 30 units in from the level's edges. The hero's body (blue) lies at its centre.
      const double cameraX = std::clamp(end.x, -Columns * TileSize / 2 + 40, Columns * TileSize / 2 - 40);
      const double cameraY = std::clamp(end.y, -Rows * TileSize / 2 + 30, Rows * TileSize / 2 - 30);
      const int heroX = int(std::lround(320 + (end.x - cameraX) * PixelsPerUnit));
      const int heroY = int(std::lround(240 + (end.y - cameraY) * PixelsPerUnit));
      const auto pixel = [&](int x, int y)
      { return commandOutput("convert " + shellQuoted(shot) + " -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]' info:"); };
      EXPECT_EQ(pixel(heroX, heroY), "srgb(60,110,230)") << "the hero at " << heroX << "," << heroY;
      // The level's outer wall fills the window's left tile column: a brick (not a mortar line,
      // demo/art/makeArt.py) 8 pixels into the tile and 20 down from a tile's top.
      const int tileTop = int(std::lround(240 + (std::floor(cameraY / TileSize) * TileSize - cameraY) * PixelsPerUnit));
      EXPECT_EQ(pixel(8, tileTop + 20), "srgb(120,70,40)");

      // Escape, pressed on the window, quits.
      runCommand("xdotool windowfocus --sync " + window + " key Escape");
      EXPECT_EQ(run.waitForExit(120), 0) << run.output();
      EXPECT_NE(run.output().find("Goodbye from the demo"), std::string::npos) << run.output();
      expectNoSanitizerReport(run.output());
   }

   // From the compiled files alone: every script but the entry is gone.
   std::vector<fs::path> scripts;
   for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game))
      if ((entry.path().extension() == ".cs" || entry.path().extension() == ".gui") && entry.path().filename() != "route.cs")
         scripts.push_back(entry.path());
   EXPECT_GT(scripts.size(), 8u);
   for (const fs::path& script : scripts)
   {
      ASSERT_TRUE(fs::exists(script.string() + ".dso")) << script;
      fs::remove(script);
   }
   tree.writeFile("game/route.cs", routeScript(escapingJournal, tree / "compiledShot.png"));
   GameProcess compiled(game.string(), {"route.cs"});
   ASSERT_TRUE(compiled.started());
   EXPECT_EQ(compiled.waitForExit(180), 0) << compiled.output();
   const std::string output = compiled.output();
   expectRouteEnd(routeEnd(output), output);
   EXPECT_NE(output.find("Goodbye from the demo"), std::string::npos) << output;
   expectNoSanitizerReport(output);
}
