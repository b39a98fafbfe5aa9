// Scroll controls driven by a played journal, as a player's recorded input reaches them: the whole
// engine opens its canvas under a virtual X server, a game script shows nested scroll areas and a
// scroll area to drag, and plays a journal this test writes; console lines inside the journal
// report the scroll positions at each step. A thumb dragged too far from its track puts the
// content back and picks the drag up again on return; a wheel notch the inner area cannot take
// scrolls the outer one.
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
constexpr U16 LeftButton = 0x100;

// Bars without pictures (the default profile has no bitmap): 16 thick, arrows 16 long. The
// dragged area's vertical track runs from y 17 to 165 at x 183 of the control, its thumb 27 long.
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; };

openJournalCanvas("Zemora scroll journal");

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiScrollCtrl(Outer)
   {
      position = "10 10"; extent = "200 200";
      new GuiControl(Page)
      {
         position = "1 1"; extent = "400 1000";
         new GuiScrollCtrl(Inner)
         {
            position = "0 0"; extent = "150 150";
            new GuiControl(Long) { position = "1 1"; extent = "100 300"; };
         };
      };
   };
   new GuiScrollCtrl(Dragged)
   {
      position = "300 10"; extent = "200 200";
      new GuiControl(Tall) { position = "1 1"; extent = "400 1000"; };
   };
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

   // The thumb grabbed 3 pixels into it, dragged 50 pixels down, then 131 pixels left of the
   // track, then back within 130.
   journal.move(490, 30);
   journal.button(LeftButton, SI_MAKE);
   journal.move(490, 80);
   report("state(\"dragged\", Dragged.getScrollPositionY());");
   journal.move(300 + 183 - 131, 80);
   report("state(\"too far\", Dragged.getScrollPositionY());");
   journal.move(300 + 183 - 130, 80);
   report("state(\"back\", Dragged.getScrollPositionY());");
   journal.button(LeftButton, SI_BREAK);
   report("state(\"released\", Dragged.getScrollPositionY());");

   // Wheel notches over the inner area: 168 pixels to scroll in steps of 30, then the outer area.
   journal.move(60, 60);
   for (int notch = 0; notch < 6; ++notch)
      journal.wheel(-120.0f);
   report("state(\"six notches\", Inner.getScrollPositionY() SPC Outer.getScrollPositionY());");
   journal.wheel(-120.0f);
   report("state(\"seventh notch\", Inner.getScrollPositionY() SPC Outer.getScrollPositionY());");
   journal.wheel(120.0f);
   report("state(\"one notch back\", Inner.getScrollPositionY() SPC Outer.getScrollPositionY());");
   report("finish();");
}
} // namespace

TEST(ScrollJournalTest, RecordedDragsAndWheelNotchesScrollTheAreas)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "scroll.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::string dragged = std::to_string((1000 - 182) * (67 - 17) / (149 - 27));
   const std::vector<std::pair<std::string, std::string>> expected = {
      {"dragged", dragged},
      {"too far", "0"},
      {"back", dragged},
      {"released", dragged},
      {"six notches", "168 0"},
      {"seventh notch", "168 30"},
      {"one notch back", "138 30"},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
