// Windows driven by a played journal, as a player's recorded input reaches them through the
// canvas: the whole engine opens its canvas under a virtual X server, a game script shows three
// windows drawn from a Pillow-made array, and console lines inside the journal report the
// windows after a title drag, the maximize and restore buttons, a close press dragged off and one
// released on the button, and three Ctrl+Tab presses.
//
// What it costs besides its own process (an X server and a child engine): two processors.
// ctest: PROCESSORS 2

#include "support/journalGame.h"
#include "support/requiredTool.h"
#include "windowArrayFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr U16 LeftButton = 0x100;
constexpr U16 TabKey = 2;

// Left-justified titles with text offset 4 4 and 16-pixel buttons: in a window 300 wide the close
// button starts 280 pixels from its left edge, maximize 262, minimize 244, all 4 pixels down.
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; };
new GuiControlProfile(WindowProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; bitmap = "win";
   justify = "left"; textOffset = "4 4"; opaque = true; fillColor = "90 90 90"; };
new GuiControlProfile(FocusProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; tab = true; canKeyFocus = true; };

openJournalCanvas("Zemora window journal");

function front() { return Screen.getObject(Screen.getCount() - 1).getName(); }
$closed = 0;

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiWindowCtrl(First) { profile = WindowProfile; position = "100 50"; extent = "300 200"; text = "First";
      closeCommand = "$closed++;";
      new GuiButtonCtrl() { profile = FocusProfile; position = "20 40"; extent = "80 20"; }; };
   new GuiWindowCtrl(Second) { profile = WindowProfile; position = "300 250"; extent = "300 200"; text = "Second";
      new GuiButtonCtrl() { profile = FocusProfile; position = "20 40"; extent = "80 20"; }; };
   new GuiWindowCtrl(Third) { profile = WindowProfile; position = "20 300"; extent = "200 150"; text = "Third";
      new GuiButtonCtrl() { profile = FocusProfile; position = "20 40"; extent = "80 20"; }; };
};
Canvas.setContent(Screen);
playJournal($journalFile);
)";

void writeJournal(JournalWriter& journal)
{
   auto report = [&](const std::string& line) {
      journal.console(line);
      journal.time(100);
   };
   auto press = [&](S32 x, S32 y) {
      journal.move(x, y);
      journal.button(LeftButton, SI_MAKE);
      journal.time(20);
   };
   auto release = [&](S32 x, S32 y) {
      journal.move(x, y);
      journal.button(LeftButton, SI_BREAK);
      journal.time(20);
   };

   // The title bar dragged 50 right and 50 down, then far past the parent's corner.
   press(150, 60);
   journal.move(200, 110);
   release(200, 110);
   report("state(\"dragged\", First.position SPC front());");
   press(160, 110);
   journal.move(1000, 1000);
   release(1000, 1000);
   report("state(\"clamped\", First.position);");
   press(400, 290);
   journal.move(210, 110);
   release(210, 110);

   // Maximize (150 + 262 + 8, 100 + 12), then restore from where the button then is (640 - 38 + 8).
   press(420, 112);
   release(420, 112);
   report("state(\"maximized\", First.position SPC First.extent);");
   press(610, 12);
   release(610, 12);
   report("state(\"restored\", First.position SPC First.extent);");

   // Close pressed, dragged off and released elsewhere; then a real click.
   press(438, 112);
   journal.move(300, 300);
   release(300, 300);
   report("state(\"close dragged off\", $closed);");
   press(438, 112);
   release(438, 112);
   report("state(\"close clicked\", $closed);");

   // Ctrl+Tab three times from the first window.
   for (int n = 0; n < 3; ++n)
   {
      journal.key(SI_MAKE, TabKey, SI_LCTRL);
      journal.key(SI_BREAK, TabKey, SI_LCTRL);
      report("state(\"ctrl tab " + std::to_string(n + 1) + "\", front());");
   }
   report("finish();");
}
} // namespace

TEST(WindowJournalTest, RecordedDragsButtonPressesAndCtrlTabReachTheWindows)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   std::string made;
   if (!writeWindowArrayWithPillow(game.path().string(), "win.png", made))
   {
      if (pythonWithPillow().empty())
         ZEMORA_MISSING_TOOL(made);
      FAIL() << made;
   }
   const std::string printed = playJournalGame(game, "window.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"dragged", "150 100 First"},
      {"clamped", "340 280"},
      {"maximized", "0 0 640 480"},
      {"restored", "150 100 300 200"},
      {"close dragged off", "0"},
      {"close clicked", "1"},
      {"ctrl tab 1", "Second"},
      {"ctrl tab 2", "Third"},
      {"ctrl tab 3", "First"},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
