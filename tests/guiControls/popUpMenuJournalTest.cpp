// Drop-down lists driven by a played journal, as a player's recorded input reaches them: the
// whole engine opens its canvas under a virtual X server and plays a journal this test writes.
// Menus near the top, the middle and the bottom of the canvas open below, below to the edge and
// above; Escape, a press on the background, a row, a category row and hot tracking are played;
// a menu whose dialog is popped while its list is open closes it. After every closing the canvas
// holds the children it held before and the three companion controls no longer exist.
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
constexpr U16 KeyEscape = 9;
constexpr U16 LeftButton = 0x100;

constexpr const char* kGame = R"(
// Rows are 15 pixels: the font's 13 and 2.
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; canKeyFocus = true; };

openJournalCanvas("Zemora pop-up journal");

// The open list: the background is the canvas's top child, the scroll control on it, the list in it.
function opened(%label, %menu)
{
   %bg = Canvas.getObject(Canvas.getCount() - 1);
   %scroll = %bg.getObject(0);
   $companions = %bg SPC %scroll SPC %scroll.getObject(0);
   %p = %menu.getPosition();
   %s = %scroll.getPosition();
   %e = %scroll.getExtent();
   %where = getWord(%s, 1) == getWord(%p, 1) + getWord(%menu.getExtent(), 1) ? "below" : "";
   if (getWord(%s, 1) + getWord(%e, 1) == getWord(%p, 1))
      %where = "above";
   state(%label, Canvas.getCount() SPC %where SPC getWord(%e, 1));
}
function closed(%label)
{
   state(%label, trim($log) @ "|" @ Canvas.getCount() SPC isObject(getWord($companions, 0)) + isObject(getWord($companions, 1)) + isObject(getWord($companions, 2)));
   $log = "";
}

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiPopUpMenuCtrl(Top) { position = "10 10"; extent = "100 20"; };
   new GuiPopUpMenuCtrl(Middle) { position = "150 200"; extent = "100 20"; };
   new GuiPopUpMenuCtrl(Bottom) { position = "300 420"; extent = "100 20"; reverseTextList = true; };
   new GuiPopUpMenuCtrlEx(Cats) { position = "450 10"; extent = "100 20"; };
};
new GuiControl(Dialog)
{
   extent = "640 480";
   new GuiPopUpMenuCtrl(Inner) { position = "10 300"; extent = "100 20"; };
};
function fill(%menu, %count)
{
   for (%i = 0; %i < %count; %i++)
      %menu.add("Entry " @ %i, %i + 1);
}
fill(Top, 3);
fill(Middle, 20);
fill(Bottom, 5);
fill(Inner, 2);
Bottom.setSelected(1, false);
Cats.addCategory("Colours");
Cats.add("Red", 1);
Cats.add("Blue", 2);
function Top::onCancel(%this) { log(cancel); }
function Middle::onSelect(%this, %id, %text) { log("select" SPC %id SPC %text); }
function Bottom::onSelect(%this, %id, %text) { log("select" SPC %id SPC %text); }
function Cats::onSelect(%this, %id, %text) { log("select" SPC %id SPC %text); }
function Cats::onHotTrackItem(%this, %id) { log("hot" @ %id); }
function Inner::onCancel(%this) { log(cancel); }
Canvas.setContent(Screen);
playJournal($journalFile);
)";

void writeJournal(JournalWriter& journal)
{
   auto console = [&](const std::string& line) {
      journal.console(line);
      journal.time(400);
   };
   auto clickAt = [&](S32 x, S32 y) {
      journal.move(x, y);
      journal.click(LeftButton);
      journal.time(400);
   };

   console("state(\"children\", Canvas.getCount());");
   clickAt(20, 15);
   console("opened(\"top opened\", Top);");
   journal.key(SI_MAKE, KeyEscape);
   journal.key(SI_BREAK, KeyEscape);
   journal.time(400);
   console("closed(\"top escape\");");

   clickAt(160, 205);
   console("opened(\"middle opened\", Middle);");
   clickAt(160, 221 + 2 * 15 + 7); // the third row
   console("closed(\"middle row\");");

   clickAt(310, 425);
   console("opened(\"bottom opened\", Bottom);");
   clickAt(630, 10); // the background: the preselected entry stays the choice
   console("closed(\"bottom background\");");

   clickAt(460, 15);
   journal.move(460, 31 + 7);
   journal.time(100);
   journal.move(460, 31 + 15 + 7);
   journal.time(100);
   journal.move(460, 31 + 30 + 7);
   journal.time(100);
   console("report(\"hot\");");
   clickAt(460, 31 + 7);
   console("state(\"category release\", Canvas.getCount());");
   clickAt(460, 31 + 15 + 7);
   console("closed(\"cats row\");");

   console("Canvas.pushDialog(Dialog);");
   clickAt(20, 305);
   console("opened(\"inner opened\", Inner);");
   console("Canvas.popDialog(Dialog); state(\"popped\", trim($log) @ \"|\" @ Canvas.getCount()); $log = \"\";");
   console("closed(\"after the pop\");");
   console("finish();");
}

TEST(PopUpMenuJournalTest, RecordedInputOpensAndClosesTheLists)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "popups.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"children", "1"},
      {"top opened", "2 below 47"},              // three rows and the border
      {"top escape", "cancel|1 0"},
      {"middle opened", "2 below 258"},          // to the canvas edge: 480 - 20 - 2 - 200
      {"middle row", "select 3 Entry 2|1 0"},
      {"bottom opened", "2 above 77"},
      {"bottom background", "select 1 Entry 0|1 0"}, // the reversed list's preselected row
      {"hot", "hot-1 hot1 hot2"},
      {"category release", "2"},                 // still open
      {"cats row", "hot-1 hot1 select 1 Red|1 0"},
      {"inner opened", "3 below 32"},
      {"popped", "cancel|1"},                     // closed by the sleep of the popped dialog
      {"after the pop", "|1 0"},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
} // namespace
