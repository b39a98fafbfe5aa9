// Buttons driven by a played journal, as a player's recorded input reaches them: the whole engine
// opens its canvas under a virtual X server, a game script shows a screen of buttons and plays a
// journal this test writes (moves, presses, keys and time), and console lines inside the journal
// report what the screen holds at each step. Built with AddressSanitizer, the engine it runs is
// checked too, Close buttons that delete their own dialog included.
//
// What it costs besides its own process (an X server and child engines): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/journalGame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr U16 KeyReturn = 3;
constexpr U16 KeySpace = 10;
constexpr U16 KeyLeftShift = 117;
constexpr U16 LeftButton = 0x100;

// The screen: a push button that takes the keyboard focus when clicked, two radio groups under
// one parent and a radio of group 1 under another, and a three-state check box. Every control is
// modal so that an inactive one still takes its clicks (the three-state box does).
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   modal = true;
   canKeyFocus = true;
   border = 1;
};

openJournalCanvas("Zemora button journal");

function radios() { return A1.getValue() SPC A2.getValue() SPC A3.getValue() SPC B1.getValue(); }

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiButtonCtrl(Push) { position = "10 10"; extent = "100 30"; command = "log(pushed);"; };
   new GuiControl(GroupA)
   {
      position = "10 100";
      extent = "200 100";
      new GuiRadioCtrl(A1) { position = "0 0"; extent = "100 20"; groupNum = 1; };
      new GuiRadioCtrl(A2) { position = "0 30"; extent = "100 20"; groupNum = 1; };
      new GuiRadioCtrl(A3) { position = "0 60"; extent = "100 20"; groupNum = 2; };
   };
   new GuiControl(GroupB)
   {
      position = "10 250";
      extent = "200 100";
      new GuiRadioCtrl(B1) { position = "0 0"; extent = "100 20"; groupNum = 1; };
   };
   new GuiCheckBoxCtrl(Box) { position = "300 10"; extent = "100 20"; useInactiveState = true; variable = "$box"; };
};
function Push::onClick(%this) { log(click); }
// Dialogs (the canvas sizes them to itself) whose Close button deletes the dialog, button and
// all, from its own command.
new GuiControl(MouseDialog)
{
   extent = "640 480";
   new GuiButtonCtrl(MouseClose) { position = "410 310"; extent = "80 30"; command = "MouseDialog.delete(); log(closed);"; };
};
new GuiControl(KeyDialog)
{
   extent = "640 480";
   new GuiButtonCtrl(KeyClose) { position = "410 310"; extent = "80 30"; command = "KeyDialog.delete(); log(closed);"; };
};
Canvas.setContent(Screen);
$box = "";
playJournal($journalFile);
)";

/// Writes the journal of every case: each action, then a console line that reports, then some
/// time so that the line runs. Clicks are 600 ms apart, so none is a double click.
void writeJournal(JournalWriter& journal)
{
   auto report = [&](const std::string& line) {
      journal.console(line);
      journal.time(600);
   };
   auto clickAt = [&](S32 x, S32 y) {
      journal.move(x, y);
      journal.click(LeftButton);
      journal.time(600);
   };

   // Pressed, dragged off and released outside.
   journal.move(50, 25);
   journal.button(LeftButton, SI_MAKE);
   journal.move(300, 300);
   journal.button(LeftButton, SI_BREAK);
   report("report(\"drag off\");");
   // Pressed, dragged off, back in before the release.
   journal.move(50, 25);
   journal.button(LeftButton, SI_MAKE);
   journal.move(300, 300);
   journal.move(60, 20);
   report("report(\"re-enter before release\");");
   journal.button(LeftButton, SI_BREAK);
   report("report(\"released inside\");");

   // The click gave the button the focus: Return acts on its release, once.
   journal.key(SI_MAKE, KeyReturn);
   report("report(\"return pressed\");");
   journal.key(SI_BREAK, KeyReturn);
   journal.key(SI_BREAK, KeyReturn);
   report("report(\"return released\");");
   journal.key(SI_MAKE, KeySpace);
   journal.key(SI_BREAK, KeySpace);
   report("report(\"space\");");
   // Shift held around Return, released in either order.
   journal.key(SI_MAKE, KeyLeftShift, SI_LSHIFT);
   journal.key(SI_MAKE, KeyReturn, SI_LSHIFT);
   journal.key(SI_BREAK, KeyReturn, SI_LSHIFT);
   journal.key(SI_BREAK, KeyLeftShift);
   journal.key(SI_MAKE, KeyLeftShift, SI_LSHIFT);
   journal.key(SI_MAKE, KeyReturn, SI_LSHIFT);
   journal.key(SI_BREAK, KeyLeftShift);
   journal.key(SI_BREAK, KeyReturn);
   report("report(\"shift return\");");

   // Radio buttons: A1 and A2 share group 1 under GroupA, A3 is group 2, B1 is group 1 elsewhere.
   clickAt(20, 110); // A1
   clickAt(20, 170); // A3
   clickAt(20, 260); // B1
   report("state(\"radios after A1 A3 B1\", radios());");
   clickAt(20, 140); // A2
   report("state(\"radios after A2\", radios());");
   clickAt(20, 110); // A1 again
   report("state(\"radios after A1\", radios());");

   // The three-state box, starting active and off.
   for (int i = 1; i <= 3; ++i)
   {
      clickAt(320, 20);
      report("state(\"box click " + std::to_string(i) + "\", Box.getValue() SPC Box.isActive() SPC $box);");
   }

   // Close buttons that delete their own dialog: by the mouse's release, then by Return's.
   report("Canvas.pushDialog(MouseDialog);");
   clickAt(420, 320);
   report("report(\"close by mouse\");");
   report("state(\"mouse dialog left\", isObject(MouseDialog) SPC isObject(MouseClose));");
   clickAt(425, 325);
   report("report(\"click where it was\");");
   report("Canvas.pushDialog(KeyDialog); KeyClose.makeFirstResponder(true);");
   journal.key(SI_MAKE, KeyReturn);
   journal.key(SI_BREAK, KeyReturn);
   report("report(\"close by return\");");
   report("state(\"key dialog left\", isObject(KeyDialog) SPC isObject(KeyClose));");
   journal.key(SI_MAKE, KeyReturn);
   journal.key(SI_BREAK, KeyReturn);
   report("report(\"return after close\");");
   report("finish();");
}
} // namespace

TEST(ButtonJournalTest, RecordedPressesKeysAndClicksActOnTheScreen)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "buttons.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"drag off", ""},                          // no action when released outside
      {"re-enter before release", ""},           // nothing acts before the release
      {"released inside", "click pushed"},      // "onClick" before the command
      {"return pressed", ""},                    // nothing on the press
      {"return released", "click pushed"},      // once, on the release
      {"space", "click pushed"},
      {"shift return", ""},                      // with Shift, never
      {"radios after A1 A3 B1", "1 0 1 1"},      // another group and another parent are left alone
      {"radios after A2", "0 1 1 1"},            // only the sibling of the same group goes off
      {"radios after A1", "1 0 1 1"},
      {"box click 1", "-1 0 0"},                 // inactive
      {"box click 2", "1 1 1"},                  // on (and active again)
      {"box click 3", "0 1 0"},                  // off
      {"close by mouse", "closed"},
      {"mouse dialog left", "0 0"},
      {"click where it was", ""},
      {"close by return", "closed"},
      {"key dialog left", "0 0"},
      {"return after close", ""},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
