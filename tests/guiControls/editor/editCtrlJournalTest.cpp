// The GUI editor's surface driven by a played journal in the whole engine: exact sequences of
// presses, moves and modifier keys for the shift axis lock and the snap grid, and controls deleted
// by script under the editor (the selection, the add set, the root) while frames are drawn and
// the mouse goes on clicking. Built with AddressSanitizer, the engine it runs is checked too.
//
// What it costs besides its own process (an X server and a child engine): two processors.
// ctest: PROCESSORS 2

#include "support/journalGame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr U16 KeyLeftShift = 117;
constexpr U16 LeftButton = 0x100;

// The edited root and the editor over it are siblings of one size: the canvas gives the editor the
// mouse. A and B are children of the root, Box a container holding C.
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   modal = true;
   canKeyFocus = true;
   border = 1;
};

openJournalCanvas("Zemora GUI editor journal");

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiControl(Root)
   {
      extent = "640 480";
      new GuiControl(A) { position = "10 10"; extent = "50 20"; };
      new GuiControl(B) { position = "100 10"; extent = "50 20"; };
      new GuiControl(Box)
      {
         position = "200 100";
         extent = "200 200";
         isContainer = true;
         new GuiControl(C) { position = "10 10"; extent = "30 30"; };
      };
   };
   new GuiEditCtrl(Editor) { extent = "640 480"; };
};
function selected()
{
   %set = Editor.getSelected();
   %names = "";
   for (%i = 0; %i < %set.getCount(); %i++)
      %names = %names @ %set.getObject(%i).getName() @ " ";
   return trim(%names);
}
Canvas.setContent(Screen);
Editor.setRoot(Root);
playJournal($journalFile);
)";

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

   clickAt(20, 15);
   report("state(\"click\", selected());");

   // Shift held: within 9 pixels of the start vertically, the y stays.
   journal.move(20, 15);
   journal.button(LeftButton, SI_MAKE);
   journal.key(SI_MAKE, KeyLeftShift, SI_LSHIFT);
   journal.move(57, 24, SI_LSHIFT);
   journal.button(LeftButton, SI_BREAK, SI_LSHIFT);
   journal.key(SI_BREAK, KeyLeftShift);
   report("state(\"shift lock\", A.position);");

   // Grid 10: the corner (13, 7) lands on the grid at the first step.
   report("A.position = \"13 7\"; Editor.setSnapToGrid(10);");
   journal.move(20, 15);
   journal.button(LeftButton, SI_MAKE);
   journal.move(21, 15);
   report("state(\"first step\", A.position);");
   journal.move(27, 15);
   report("state(\"carried\", A.position);");
   journal.button(LeftButton, SI_BREAK);
   journal.time(600);

   // The selected control deleted by script; then the add set; clicks and frames go on.
   clickAt(110, 15);
   report("B.delete();");
   report("state(\"selection deleted\", selected() @ \"|\");");
   clickAt(110, 15);
   clickAt(215, 115);
   report("state(\"in the box\", selected() SPC Editor.getCurrentAddSet().getName());");
   report("Box.delete();");
   report("state(\"add set deleted\", selected() @ \"|\" @ Editor.getCurrentAddSet().getName());");
   clickAt(215, 115);
   clickAt(25, 5);
   report("state(\"after\", selected());");

   // Snapping switched off with a negative size in the middle of a move.
   journal.move(25, 5);
   journal.button(LeftButton, SI_MAKE);
   journal.move(26, 6);
   report("Editor.setSnapToGrid(-4);");
   journal.move(30, 8);
   journal.button(LeftButton, SI_BREAK);
   report("state(\"unsnapped\", A.position);");

   // The root deleted: nothing is edited, the mouse does nothing.
   report("Root.delete();");
   clickAt(25, 5);
   journal.move(25, 5);
   journal.button(LeftButton, SI_MAKE);
   journal.move(80, 80);
   journal.button(LeftButton, SI_BREAK);
   journal.time(600);
   report("state(\"root deleted\", Editor.getCurrentAddSet() SPC selected() @ \"|\");");
   report("finish();");
}
} // namespace

TEST(EditCtrlJournalTest, RecordedDragsAndDeletionsUnderTheEditor)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "guiEditor.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"click", "A"},
      {"shift lock", "47 10"},
      {"first step", "10 0"},
      {"carried", "20 0"},
      {"selection deleted", "|"},
      {"in the box", "C Box"},
      {"add set deleted", "|Root"},
      {"after", "A"},
      {"unsnapped", "25 3"},
      {"root deleted", "0 |"},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
