// The whole engine on a virtual X server with the cursor on and shown but no cursor object: the
// canvas marks the cursor with a red 2 x 2 square. xdotool moves the real pointer over the
// window; the game's screenshot shows the square at the new point and nothing of it at the old.
//
// What it costs besides its own process (an X server, a child engine and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "dgl/gBitmap.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTitle = "Zemora cursor test";

// The game: a dark blue screen with the cursor on. It says where the cursor starts once some
// frames are drawn, waits (up to a minute) for the cursor to reach the point the test moves the
// pointer to, draws a few more frames and takes its screenshot.
constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   border = 0;
   fillColor = "20 30 90 255";
   modal = true;
};

if (!createCanvas("Zemora cursor test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
else
{
   new GuiControl(Screen) { position = "0 0"; extent = "640 480"; };
   Canvas.setContent(Screen);
   Canvas.cursorOn();
   Canvas.showCursor();
   $frames = 0;
   $waited = 0;
   schedule(30, 0, "firstFrames");
}

function firstFrames()
{
   Canvas.repaint();
   if ($frames++ < 5)
      return schedule(30, 0, "firstFrames");
   echo("READY AT " @ Canvas.getCursorPos());
   schedule(50, 0, "waitForTheCursor");
}

function waitForTheCursor()
{
   Canvas.repaint();
   if (Canvas.getCursorPos() $= $target)
   {
      if ($framesThere++ >= 3)
      {
         screenShot($shotFile, "PNG");
         echo("SHOT");
         quit();
         return;
      }
   }
   else if ($waited++ > 1200)
   {
      echo("THE CURSOR STAYED AT " @ Canvas.getCursorPos());
      quit();
      return;
   }
   schedule(50, 0, "waitForTheCursor");
}
)";

/// The pixel's red, green and blue as text ("" outside the picture), for readable failures.
std::string rgbAt(const GBitmap& bitmap, S32 x, S32 y)
{
   ColorI c;
   if (x < 0 || y < 0 || !bitmap.getColor(U32(x), U32(y), c))
      return "";
   return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}
/// The engine run in the background on the game in a folder: its output goes to a log and its
/// exit status to a file, which the test reads as it goes.
class BackgroundGame
{
public:
   explicit BackgroundGame(TempDirectory& game) : mLog(game / "out.log"), mExitFile(game / "exit")
   {
      const std::string start = "ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" + shellQuoted(game / "home") +
                                " timeout 180 " + shellQuoted(ZEMORA_EXECUTABLE) + " -project " +
                                shellQuoted(game.path().string()) + " > " + shellQuoted(mLog) + " 2>&1; echo $? > " +
                                shellQuoted(mExitFile);
      mStarted = runCommand("sh -c " + shellQuoted(start) + " > /dev/null 2>&1 &") == 0;
   }
   bool started() const { return mStarted; }
   std::string printed() const { return TempDirectory::readFile(mLog); }
   bool ended() const { return !exitStatus().empty(); }
   std::string exitStatus() const { return TempDirectory::readFile(mExitFile); }

private:
   std::string mLog;
   std::string mExitFile;
   bool mStarted = false;
};
} // namespace

TEST(GuiCursorScreenTest, TheRedSquareFollowsAPointerMovedByAnotherProgram)
{
   ZEMORA_REQUIRE_DISPLAY();
   // The clicks leave the pointer over the game window's place.
   XTools::PointerPutBack pointerPutBack;
   if (XTools::output("command -v xdotool").empty())
      ZEMORA_MISSING_TOOL("xdotool is not installed");
   TempDirectory game;
   const std::string shot = game / "screen.png";
   const S32 targetX = 200, targetY = 150;
   game.writeFile("main.cs", "$shotFile = \"" + shot + "\";\n$target = \"" + std::to_string(targetX) + " " +
                                std::to_string(targetY) + "\";\n" + kGame);

   BackgroundGame run(game);
   ASSERT_TRUE(run.started());
   auto printed = [&] { return run.printed(); };
   auto ended = [&] { return run.ended(); };

   ASSERT_TRUE(XTools::waitFor([&] { return printed().find("READY AT") != std::string::npos || ended(); }, {}, 90000))
      << printed();
   if (printed().find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(printed());
   S32 startX = -1, startY = -1;
   std::istringstream(printed().substr(printed().find("READY AT") + 9)) >> startX >> startY;
   ASSERT_FALSE(startX == targetX && startY == targetY) << "the cursor must start elsewhere";

   const std::string id = XTools::waitForViewableWindow(kTitle);
   ASSERT_FALSE(id.empty()) << "the game's window never became viewable: " << printed();
   // The pointer moves once the window is viewable; moved again while the game has not seen it,
   // in case the move came before the window took pointer events.
   const std::string move = "xdotool mousemove --window " + id + " " + std::to_string(targetX) + " " +
                            std::to_string(targetY);
   for (int attempt = 0; attempt < 30 && !ended(); ++attempt)
   {
      XTools::output(move);
      if (XTools::waitFor([&] { return printed().find("SHOT") != std::string::npos || ended(); }, {}, 3000))
         break;
   }
   ASSERT_TRUE(XTools::waitFor(ended, {}, 90000)) << printed();
   ASSERT_NE(printed().find("SHOT"), std::string::npos) << printed();
   EXPECT_EQ(run.exitStatus(), "0\n") << printed();

   GBitmap bitmap;
   ASSERT_TRUE(readImageFile(bitmap, shot));
   ASSERT_EQ(bitmap.getWidth(), 640u);
   ASSERT_EQ(bitmap.getHeight(), 480u);

   const char* red = "255 0 0";
   const char* screen = "20 30 90";
   const struct
   {
      const char* where;
      S32 x, y;
      const char* expected;
   } cases[] = {
      {"the cursor point", targetX, targetY, red},
      {"right of it", targetX + 1, targetY, red},
      {"below it", targetX, targetY + 1, red},
      {"below right", targetX + 1, targetY + 1, red},
      {"two right: outside the square", targetX + 2, targetY, screen},
      {"two below: outside the square", targetX, targetY + 2, screen},
      {"left of the square", targetX - 1, targetY, screen},
      {"above the square", targetX, targetY - 1, screen},
      {"where the cursor was", startX, startY, screen},
   };
   for (const auto& c : cases)
      EXPECT_EQ(rgbAt(bitmap, c.x, c.y), c.expected) << c.where << " (" << c.x << ", " << c.y << ")";
}

namespace
{
// The game for the cursor's first place: it reports the cursor each time it changes from its
// third frame on, and ends when the pointer is taken to the window's corner (5, 5).
constexpr const char* kReportingGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::fullScreen = false;
new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "20 30 90 255"; modal = true; };
if (!createCanvas("Zemora cursor test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
else
{
   Canvas.setContent(new GuiControl() { position = "0 0"; extent = "640 480"; });
   Canvas.cursorOn();
   Canvas.showCursor();
   $ends = getRealTime() + 120000;
   schedule(30, 0, "report");
}

function report()
{
   Canvas.repaint();
   if ($frames++ < 3)
      return schedule(30, 0, "report");
   if (Canvas.getCursorPos() !$= $reported)
   {
      $reported = Canvas.getCursorPos();
      echo("CURSOR " @ $reported);
   }
   if ($reported $= "5 5" || getRealTime() > $ends)
      quit();
   else
      schedule(30, 0, "report");
}
)";

/// Every place the game reported for its cursor, in order.
std::vector<std::string> cursorReports(const std::string& printed)
{
   std::vector<std::string> places;
   std::istringstream lines(printed);
   for (std::string line; std::getline(lines, line);)
      if (line.rfind("CURSOR ", 0) == 0)
         places.push_back(line.substr(7));
   return places;
}
} // namespace

// The pointer stands still over the place where the window opens, then the window is moved under
// it (as a window manager places a new window): the cursor is where the pointer is in the window
// from the first report on, and follows the window's move without the mouse moving.
TEST(GuiCursorScreenTest, TheCursorStartsWhereThePointerIsAndStaysThereWhenTheWindowMoves)
{
   ZEMORA_REQUIRE_DISPLAY();
   XTools::PointerPutBack pointerPutBack;
   if (XTools::output("command -v xdotool").empty())
      ZEMORA_MISSING_TOOL("xdotool is not installed");
   // Over the window where it is first made (the screen's corner) and where it is then placed.
   const S32 pointerX = 400, pointerY = 300;
   XTools::output("xdotool mousemove " + std::to_string(pointerX) + " " + std::to_string(pointerY));
   TempDirectory game;
   game.writeFile("main.cs", kReportingGame);
   BackgroundGame run(game);
   ASSERT_TRUE(run.started());
   auto printed = [&] { return run.printed(); };
   auto ended = [&] { return run.ended(); };

   const std::string id = XTools::waitForViewableWindow(kTitle);
   if (id.empty() && printed().find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(printed());
   ASSERT_FALSE(id.empty()) << "the game's window never became viewable: " << printed();
   // "X=320\nY=272\n..." of the window's client area on the screen.
   auto windowAt = [&]
   {
      S32 x = 0, y = 0;
      std::istringstream lines(XTools::output("xdotool getwindowgeometry --shell " + id));
      for (std::string line; std::getline(lines, line);)
         if (line.rfind("X=", 0) == 0)
            x = std::stoi(line.substr(2));
         else if (line.rfind("Y=", 0) == 0)
            y = std::stoi(line.substr(2));
      return std::to_string(pointerX - x) + " " + std::to_string(pointerY - y);
   };
   const std::string first = windowAt();
   ASSERT_TRUE(XTools::waitFor([&] { return !cursorReports(printed()).empty() || ended(); }, {}, 90000)) << printed();
   EXPECT_EQ(cursorReports(printed()), std::vector<std::string>{first}) << printed();

   XTools::output("xdotool windowmove " + id + " 100 90");
   ASSERT_TRUE(XTools::waitFor([&] { return windowAt() == std::to_string(pointerX - 100) + " " + std::to_string(pointerY - 90); }, {}, 30000));
   const std::string moved = windowAt();
   EXPECT_TRUE(XTools::waitFor([&] { return cursorReports(printed()).back() == moved || ended(); }, {}, 30000));
   EXPECT_EQ(cursorReports(printed()), (std::vector<std::string>{first, moved})) << printed();

   XTools::output("xdotool mousemove --window " + id + " 5 5");
   ASSERT_TRUE(XTools::waitFor(ended, {}, 90000)) << printed();
   EXPECT_EQ(run.exitStatus(), "0\n") << printed();
}
