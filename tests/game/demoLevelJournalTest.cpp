// The demo game played by a journal under the virtual X server: a click on Play, then the arrow
// keys walk the hero through the meadow past three coins and against a wall; Escape goes back to
// the menu, the tilde key opens the console and closes it again; Play again, a slime's hit whose
// message clears after two seconds, the hero sliding round a wall's corner, every coin taken (the
// hero set down on each in turn) and the win screen, whose button leads back to the menu.
// The same journey drives a run from the demo's scripts and then a run from nothing but the
// compiled files the first run left beside them. Each run must reach the same score, end the
// route on the same tile and pass the same screens. The first run's screenshots of the level,
// the title, the console and the win screen are kept next to the test's results and must show
// the game: the hero and a wall where the camera puts them, the title's picture and buttons, the
// dark console over the title, the win screen's headline. Its last screenshot, of the menu, must
// equal ImageMagick's capture of the window. The menu's Quit button ends both runs cleanly:
// clicked on the window by xdotool in the first, the last records of the second run's journal.
//
// What it costs besides its own process (an X server, two child engines and ImageMagick): ctest
// counts it as two processors.
// ctest: PROCESSORS 2

#include "dgl/gBitmap.h"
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
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
   constexpr U16 LeftButton = 0x100;
   constexpr U16 KeyEscape = 9, KeyLeft = 15, KeyRight = 17, KeyDown = 18, KeyTilde = 59;
   /// The journal's frames: the time each time record advances the game.
   constexpr U32 FrameMs = 16;

   // The meadow's geometry (demo/game/meadow.cs, level.cs, hero.cs): 32 x 20 tiles of 4 units
   // centred on the origin, the camera 80 x 60 units on 640 x 480 pixels and held inside the
   // level, the hero walking 20 units a second. Its body is an octagon 3.5 units across its
   // corners, so a flat side lies cos(22.5 degrees) x 1.75 from its centre.
   constexpr double TileSize = 4, Columns = 32, Rows = 20, PixelsPerUnit = 8;
   const double HeroHalfSide = 1.75 * std::cos(3.14159265358979 / 8);
   // Where the screens' buttons are (demo/ui/*.gui): Play on the title, the win screen's way
   // back, and Quit on the title.
   constexpr S32 PlayX = 500, PlayY = 78, BackX = 320, BackY = 438, QuitX = 570, QuitY = 445;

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

   void press(JournalWriter& journal, U16 key)
   {
      journal.key(SI_MAKE, key);
      journal.time(FrameMs);
      journal.key(SI_BREAK, key);
      wait(journal, 10 * FrameMs);
   }

   void clickAt(JournalWriter& journal, S32 x, S32 y)
   {
      journal.move(x, y);
      wait(journal, 5 * FrameMs);
      journal.click(LeftButton);
      wait(journal, 10 * FrameMs);
   }

   /// Play on the title screen, then the route: from the start (tile 1, 1) down a tile to the first
   /// coin's row and right to it (3, 2), back, down to the second coin's row and right to it
   /// (5, 6), down through the gap in the wall below to the third coin's row (10) and left past
   /// the coin (4, 10) until the outer wall stops the hero on tile (1, 10). Then the game reports
   /// and takes its screenshot of the level. Escape leads back to the title; the tilde key opens
   /// the console and closes it. Play again, and every coin is taken; the win screen shows after a
   /// moment and its button leads back to the menu. Each screen is named in the output and shot.
   /// With `quit` the journal ends by clicking the menu's Quit button.
   void writeJourney(const std::string& path, bool quit)
   {
      JournalWriter journal(path);
      ASSERT_TRUE(journal.isOpen());
      wait(journal, 5 * FrameMs);
      clickAt(journal, PlayX, PlayY);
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
      journal.console("Route::shoot(\"level\");");

      press(journal, KeyEscape);
      journal.console("Route::where();");
      journal.console("Route::shoot(\"title\");");
      press(journal, KeyTilde);
      journal.console("Route::shoot(\"console\");");
      press(journal, KeyTilde);

      clickAt(journal, PlayX, PlayY);
      // A slime's hit says so under the scene for two seconds.
      journal.console("Hero.hitBy(0); Route::message();");
      wait(journal, 1000);
      journal.console("Route::message();");
      wait(journal, 1200);
      journal.console("Route::message();");
      // Right along row 3 towards the wall's corner at tile (3, 4), overlapping it by one pixel
      // of the hero's picture and then by four: the hero slides round the corner both times.
      for (const char* y : {"-25.625", "-25.25"})
      {
         journal.console(std::string("Route::towardsCorner(") + y + ");");
         wait(journal, 700);
         journal.console("Route::cornerReport();");
      }
      journal.console("Route::collectAll();");
      // A tenth of a second a coin for 17 coins, and the moment the win screen waits for.
      wait(journal, 3200);
      journal.console("Route::where();");
      journal.console("Route::shoot(\"win\");");
      clickAt(journal, BackX, BackY);
      journal.console("Route::where();");
      journal.console("Route::shoot(\"menu\");");
      if (quit)
         clickAt(journal, QuitX, QuitY);
   }

   /// The entry script of a run: the demo's main.cs, then the journal, played as fast as the frames
   /// draw. The scene pauses for the
   /// report, so the level's screenshot shows the hero where the report puts it. The coins are
   /// taken by setting the hero down on each coin's trigger in turn.
   std::string journeyScript(const std::string& journal, const std::string& shots)
   {
      return "exec(\"main.cs\");\n"
             "Canvas.hideCursor();\n"
             // The journal's own records set the game's time: the frames need no pacing.
             "$Demo::levelInterval = 0;\n"
             "$Demo::menuInterval = 0;\n"
             "Demo::pace(0);\n"
             "function Route::report()\n"
             "{\n"
             "   Level.setScenePause(true);\n"
             "   echo(\"ROUTE \" @ $Level::score SPC Hero.getPosition() SPC Hero.hits + 0);\n"
             "}\n"
             "function Route::where() { echo(\"SCREEN \" @ Canvas.getContent().getName()); }\n"
             "function Route::message() { echo(\"MESSAGE [\" @ LevelMessage.getValue() @ \"]\"); }\n"
             "function Route::shoot(%name)\n"
             "{\n"
             "   Canvas.repaint();\n"
             "   screenShot(\"" + shots + "/\" @ %name @ \".png\", \"PNG\");\n"
             "   echo(\"SHOT \" @ %name);\n"
             "}\n"
             "function Route::towardsCorner(%y)\n"
             "{\n"
             "   Hero.setPosition(-56, %y);\n"
             "   Hero.steer(\"right\", 1);\n"
             "}\n"
             "function Route::cornerReport()\n"
             "{\n"
             "   Hero.steer(\"right\", 0);\n"
             "   echo(\"CORNER \" @ Hero.getPosition());\n"
             "}\n"
             "function Route::collectAll()\n"
             "{\n"
             "   for (%i = 0; %i < Level.getSceneObjectCount(); %i++)\n"
             "   {\n"
             "      %object = Level.getSceneObject(%i);\n"
             "      if (%object.class $= \"CoinTrigger\")\n"
             "      {\n"
             "         Hero.setPosition(%object.getPosition());\n"
             "         schedule(100, 0, \"Route::collectAll\");\n"
             "         return;\n"
             "      }\n"
             "   }\n"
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
      // Against the outer wall (its inner face at x = -60): the hero's flat side 0.001 short of it.
      EXPECT_NEAR(end.x, -60 + HeroHalfSide + 0.001, 0.01);
   }

   /// The win screen's report of the time the meadow took and the slimes' hits (the hero, set
   /// down on each coin in turn, may land beside a slime), or "" when it is missing or malformed.
   std::string winLine(const std::string& output)
   {
      const size_t at = output.find("The meadow is cleared in ");
      if (at == std::string::npos)
         return "";
      const std::string line = output.substr(at, output.find('\n', at) - at);
      int minutes = -1, seconds = -1, hits = -1;
      char end[16] = "";
      if (std::sscanf(line.c_str(), "The meadow is cleared in %d:%d with %d hit%15s", &minutes, &seconds, &hits, end) != 4 ||
          minutes != 0 || seconds < 1 || seconds > 59 || hits < 0 || std::string(end) != "(s).")
         return "";
      return line;
   }

   /// The screens a journey passes, in the order it names them, and its win.
   void expectJourneyScreens(const std::string& output)
   {
      std::vector<std::string> screens;
      for (size_t at = output.find("SCREEN "); at != std::string::npos; at = output.find("SCREEN ", at + 1))
         screens.push_back(output.substr(at + 7, output.find('\n', at) - at - 7));
      EXPECT_EQ(screens, (std::vector<std::string>{"TitleScreen", "WinScreen", "TitleScreen"})) << output;
      std::vector<std::string> messages;
      for (size_t at = output.find("MESSAGE ["); at != std::string::npos; at = output.find("MESSAGE [", at + 1))
         messages.push_back(output.substr(at + 9, output.find("]\n", at) - at - 9));
      EXPECT_EQ(messages, (std::vector<std::string>{"Ouch! Back to the start.", "Ouch! Back to the start.", ""})) << output;
      // Past the corner's tile (its right side at x = -48) in 0.7 seconds at 20 units a second.
      int corners = 0;
      for (size_t at = output.find("CORNER "); at != std::string::npos; at = output.find("CORNER ", at + 1), corners++)
      {
         double x = 0, y = 0;
         const std::string line = output.substr(at, output.find('\n', at) - at);
         ASSERT_EQ(std::sscanf(line.c_str(), "CORNER %lf %lf", &x, &y), 2) << output;
         EXPECT_GT(x, -48.0) << line;
      }
      EXPECT_EQ(corners, 2) << output;
      EXPECT_FALSE(winLine(output).empty()) << output;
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

   /// Where the screenshots are kept for whoever looks at the test's results: beside the result
   /// files when ctest names one (GTEST_OUTPUT), else beside the engine.
   fs::path screenshotFolder()
   {
      const char* output = std::getenv("GTEST_OUTPUT");
      fs::path folder = output && std::string(output).rfind("xml:", 0) == 0 ? fs::path(output + 4).parent_path()
                                                                            : fs::path(ZEMORA_EXECUTABLE).parent_path();
      return folder / "screenshots";
   }

   struct Rgb
   {
      int r, g, b;
   };

   /// Pixels of a screenshot within a box (x0, y0 inclusive; x1, y1 exclusive) near a colour.
   int countNear(const GBitmap& shot, Rgb colour, int tolerance, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20)
   {
      int count = 0;
      x1 = std::min(x1, int(shot.getWidth()));
      y1 = std::min(y1, int(shot.getHeight()));
      for (int y = y0; y < y1; y++)
         for (int x = x0; x < x1; x++)
         {
            const U8* p = shot.getAddress(x, y);
            count += std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                     std::abs(p[2] - colour.b) <= tolerance;
         }
      return count;
   }

   /// Distinct colours of a screenshot, up to a limit: a test card or an empty screen has few.
   size_t colourCount(const GBitmap& shot, size_t limit)
   {
      std::set<U32> colours;
      for (U32 y = 0; y < shot.getHeight() && colours.size() < limit; y++)
         for (U32 x = 0; x < shot.getWidth(); x++)
         {
            const U8* p = shot.getAddress(S32(x), S32(y));
            colours.insert(U32(p[0]) << 16 | U32(p[1]) << 8 | p[2]);
         }
      return colours.size();
   }

   /// The screenshots of the title, the console and the win screen show the game (demo/art and
   /// demo/ui/profiles.cs give the colours): the title's picture of the meadow with its yellow
   /// name, the menu's buttons, the console's dark log over the top of the screen with light text
   /// in it, the win screen's orange headline. Each is kept in the screenshot folder.
   void expectScreensShowTheGame(const std::string& shots)
   {
      const Rgb grass{70, 140, 70}, nameYellow{250, 210, 40}, button{205, 215, 230}, headline{200, 120, 10},
         logText{220, 225, 235};
      struct Screen
      {
         const char* name;
         std::vector<std::pair<Rgb, int>> atLeast;
      };
      const Screen screens[] = {
         {"level", {{{120, 70, 40}, 5000}, {grass, 5000}, {{60, 110, 230}, 100}}},
         {"title", {{grass, 5000}, {nameYellow, 300}, {button, 10000}}},
         {"console", {{grass, 3000}, {logText, 200}}},
         {"win", {{grass, 20000}, {headline, 100}, {button, 4000}}},
      };
      const fs::path kept = screenshotFolder();
      std::error_code error;
      fs::create_directories(kept, error);
      for (const Screen& screen : screens)
      {
         const std::string path = shots + "/" + screen.name + ".png";
         const std::string keptPath = (kept / (std::string("demo-") + screen.name + ".png")).string();
         fs::copy_file(path, keptPath, fs::copy_options::overwrite_existing, error);
         ::testing::Test::RecordProperty(std::string("screenshot_") + screen.name, keptPath);
         GBitmap shot;
         ASSERT_TRUE(readImageFile(shot, path)) << path;
         ASSERT_EQ(shot.getWidth(), 640u) << screen.name;
         ASSERT_EQ(shot.getHeight(), 480u) << screen.name;
         EXPECT_GT(colourCount(shot, 64), 40u) << screen.name << ": " << keptPath;
         for (const auto& [colour, least] : screen.atLeast)
            EXPECT_GE(countNear(shot, colour, 2), least)
               << screen.name << " colour " << colour.r << "," << colour.g << "," << colour.b << ": " << keptPath;
      }
      // The console covers the top of the screen with its dark log: most of it is dark.
      GBitmap console;
      ASSERT_TRUE(readImageFile(console, shots + "/console.png"));
      int dark = 0;
      for (int y = 0; y < 220; y++)
         for (int x = 0; x < 640; x++)
         {
            const U8* p = console.getAddress(x, y);
            dark += p[0] + p[1] + p[2] < 3 * 70;
         }
      EXPECT_GT(dark, 640 * 220 * 3 / 4) << "the console's log";
   }
}

TEST(DemoLevelJournal, AJourneyThroughEveryScreenIsTheSameFromScriptsAndFromCompiledFiles)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (runCommand("import -version") != 0 || runCommand("xdotool version") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick's import or xdotool is not installed");
   TempDirectory tree;
   const fs::path game = tree.path() / "game";
   copyDemoTo(game);
   const std::string journal = tree / "journey.jrn";
   const std::string quittingJournal = tree / "journeyAndQuit.jrn";
   writeJourney(journal, false);
   writeJourney(quittingJournal, true);
   const std::string shots = tree / "shots";
   const std::string compiledShots = tree / "compiledShots";
   fs::create_directories(shots);
   fs::create_directories(compiledShots);
   const std::string captured = tree / "captured.png";

   // From the scripts. The run writes the compiled files beside them.
   tree.writeFile("game/journey.cs", journeyScript(journal, shots));
   std::string firstWin;
   {
      GameProcess run(game.string(), {"journey.cs"});
      ASSERT_TRUE(run.started());
      // Generous limits: under a loaded machine a software-rendered start can take long.
      const bool lastShotTaken = run.waitForOutput("SHOT menu", 180);
      if (noDisplay(run.output()))
         ZEMORA_NO_DISPLAY_DEVICE(run.output());
      ASSERT_TRUE(lastShotTaken) << run.output();
      const RouteEnd end = routeEnd(run.output());
      expectRouteEnd(end, run.output());
      expectJourneyScreens(run.output());
      firstWin = winLine(run.output());
      expectScreensShowTheGame(shots);

      // The camera follows the hero but stays inside the level: its centre is the hero's point
      // held 40 x 30 units in from the level's edges. The hero's body (blue) lies at its centre.
      const std::string levelShot = shots + "/level.png";
      const double cameraX = std::clamp(end.x, -Columns * TileSize / 2 + 40, Columns * TileSize / 2 - 40);
      const double cameraY = std::clamp(end.y, -Rows * TileSize / 2 + 30, Rows * TileSize / 2 - 30);
      const int heroX = int(std::lround(320 + (end.x - cameraX) * PixelsPerUnit));
      const int heroY = int(std::lround(240 + (end.y - cameraY) * PixelsPerUnit));
      const auto pixel = [&](int x, int y)
      { return commandOutput("convert " + shellQuoted(levelShot) + " -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]' info:"); };
      EXPECT_EQ(pixel(heroX, heroY), "srgb(60,110,230)") << "the hero at " << heroX << "," << heroY;
      // The level's outer wall fills the window's left tile column: a brick (not a mortar line,
      // demo/art/makeArt.py) 8 pixels into the tile and 20 down from a tile's top.
      const int tileTop = int(std::lround(240 + (std::floor(cameraY / TileSize) * TileSize - cameraY) * PixelsPerUnit));
      EXPECT_EQ(pixel(8, tileTop + 20), "srgb(120,70,40)");

      // The menu, the journey's last screen, stands still: the game's screenshot of it equals
      // the window as the X server shows it.
      const std::string window = findWindowByTitle("Zemora demo", 60);
      ASSERT_FALSE(window.empty()) << run.output();
      std::string printed;
      ASSERT_TRUE(captureWindow(window, captured, &printed)) << printed;
      EXPECT_EQ(pngDifference(shots + "/menu.png", captured), "");

      // The menu's Quit button, clicked on the window, ends the game.
      runCommand("xdotool mousemove --window " + window + " " + std::to_string(QuitX) + " " + std::to_string(QuitY) +
                 " click 1");
      EXPECT_EQ(run.waitForExit(120), 0) << run.output();
      EXPECT_NE(run.output().find("Goodbye from the demo"), std::string::npos) << run.output();
      expectNoSanitizerReport(run.output());
   }

   // From the compiled files alone: every script but the entry is gone.
   std::vector<fs::path> scripts;
   for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game))
      if ((entry.path().extension() == ".cs" || entry.path().extension() == ".gui") && entry.path().filename() != "journey.cs")
         scripts.push_back(entry.path());
   EXPECT_GT(scripts.size(), 8u);
   for (const fs::path& script : scripts)
   {
      ASSERT_TRUE(fs::exists(script.string() + ".dso")) << script;
      fs::remove(script);
   }
   tree.writeFile("game/journey.cs", journeyScript(quittingJournal, compiledShots));
   GameProcess compiled(game.string(), {"journey.cs"});
   ASSERT_TRUE(compiled.started());
   EXPECT_EQ(compiled.waitForExit(180), 0) << compiled.output();
   const std::string output = compiled.output();
   expectRouteEnd(routeEnd(output), output);
   expectJourneyScreens(output);
   // The same journey takes the same time and the same hits.
   EXPECT_EQ(winLine(output), firstWin);
   EXPECT_NE(output.find("Goodbye from the demo"), std::string::npos) << output;
   expectNoSanitizerReport(output);
}
