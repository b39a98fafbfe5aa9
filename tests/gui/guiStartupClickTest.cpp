// A player's first clicks on a game still busy with its first script: the window has shown and
// taken the focus, and the pointer comes in, clicks and perhaps moves on before the game looks at
// its events at all. Everything the X server sent then waits in one backlog, read at once when the
// script ends. The click must press the button it was made on, wherever the pointer went after.
//
// What it costs besides its own process (an X server, a child engine and xdotool): ctest counts it
// as two processors (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* kTitle = "Zemora startup click test";

// A window of one big button, then a first script that runs on until the test has clicked (the
// file "go" appears; a minute at most). A click on the button prints where the canvas saw it and
// ends the game; a game nobody clicked ends by itself once it has run a while.
constexpr const char* kGame = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::fullScreen = false;
function resetCanvas() {}
new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "20 30 90"; modal = true; };
new GuiControlProfile(GuiButtonProfile : GuiDefaultProfile) { fillColor = "200 200 200"; };
if (!createCanvas("Zemora startup click test", 640, 480))
{
   echo("NO CANVAS");
   quit();
}
else
{
   Canvas.setContent(new GuiControl() { extent = "640 480";
      new GuiButtonCtrl(StartButton) { position = "200 150"; extent = "240 180"; command = "pressed();"; }; });
   echo("BUSY");
   %until = getRealTime() + 60000;
   while (fileSize("go") < 0 && getRealTime() < %until) {}
   schedule(30000, 0, notPressed);
}
function pressed() { echo("PRESSED AT " @ Canvas.getCursorPos()); quit(); }
function notPressed() { echo("NOT PRESSED, THE CURSOR AT " @ Canvas.getCursorPos()); quit(); }
)";
} // namespace

TEST(GuiStartupClickTest, AClickWhileTheFirstScriptRunsPressesTheButtonItWasMadeOn)
{
   ZEMORA_REQUIRE_DISPLAY();
   XTools::PointerPutBack pointerPutBack;
   if (XTools::output("command -v xdotool").empty())
      ZEMORA_MISSING_TOOL("xdotool is not installed");
   struct Case
   {
      const char* what;
      const char* afterTheClick; ///< xdotool commands after the click, in the same backlog
   };
   const Case cases[] = {
      // SDL dropped a press read within 10 ms of the focus.
      {"a click", ""},
      // The pointer's place was taken for every waiting motion: the press landed where it ended.
      {"a click, then the pointer taken away", "mousemove --window {id} 20 20 mousemove --window {id} 600 20"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      // The pointer starts outside the window (which is centred on the screen): it comes in to click.
      XTools::output("xdotool mousemove 0 0");
      TempDirectory game;
      game.writeFile("main.cs", kGame);
      GameProcess run(game.path().string());
      ASSERT_TRUE(run.started());
      ASSERT_TRUE(run.waitForOutput("BUSY", 90) || run.output().find("NO CANVAS") != std::string::npos)
         << run.output();
      if (run.output().find("NO CANVAS") != std::string::npos)
         ZEMORA_NO_DISPLAY_DEVICE(run.output());
      const std::string id = XTools::waitForViewableWindow(kTitle);
      ASSERT_FALSE(id.empty()) << "the game's window never became viewable: " << run.output();

      std::string after = c.afterTheClick;
      for (size_t at = after.find("{id}"); at != std::string::npos; at = after.find("{id}"))
         after.replace(at, 4, id);
      XTools::output("xdotool windowfocus --sync " + id + " mousemove --window " + id + " 320 240 click 1 " + after);
      game.writeFile("go", "");

      EXPECT_TRUE(run.waitForOutput("PRESSED AT 320 240", 90)) << run.output();
      EXPECT_EQ(run.waitForExit(90), 0) << run.output();
   }
}
