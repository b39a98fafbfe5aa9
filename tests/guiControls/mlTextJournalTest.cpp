// The mark-up controls driven by a played journal: the whole engine opens its canvas under a
// virtual X server and plays recorded mouse and key input at exact times. Console lines inside the
// journal report the clipboard, the links followed and the edited text at each step: a drag that
// selects and Ctrl+C, a link clicked and one pressed and dragged off, a click below an empty edit
// control followed by typing, typing over a selection, Backspace and Ctrl+X.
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
constexpr U16 KeyBackspace = 1, KeyC = 35, KeyX = 56, KeyY = 57;

// The face's glyphs are 6 pixels wide at this size. The read-only text stands at (100, 100), the
// edit control at the top of a 300 x 150 box at (100, 200), whose height it takes.
constexpr S32 TextLeft = 100, TextY = 105;
constexpr S32 EditLeft = 100, EditY = 205, BelowEditText = 320;

S32 onIndex(S32 left, S32 index)
{
   return left + index * 6 + 3;
}

constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile)
{
   fontType = "DejaVu Sans Mono";
   fontSize = 12;
   canKeyFocus = true;
   modal = true;
   fontColor = "0 0 0";
};

openJournalCanvas("Zemora mark-up text journal");
$urls = "";
function Text::onURL(%this, %target) { $urls = $urls @ "[" @ %target @ "]"; }

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiMLTextCtrl(Text) { position = "100 100"; extent = "300 14"; text = "abcdefgh <a:target-7>link</a> end"; };
   new GuiControl(Box)
   {
      position = "100 200";
      extent = "300 150";
      new GuiMLTextEditCtrl(Edit) { position = "0 0"; extent = "300 14"; };
   };
};
Canvas.setContent(Screen);
playJournal($journalFile);
)";

void press(JournalWriter& journal, S32 x, S32 y)
{
   journal.move(x, y);
   journal.time(16);
   journal.button(LeftButton, SI_MAKE);
   journal.time(16);
}

void release(JournalWriter& journal, S32 x, S32 y)
{
   journal.move(x, y);
   journal.time(16);
   journal.button(LeftButton, SI_BREAK);
   journal.time(16);
}

void type(JournalWriter& journal, U16 code, char character, U8 modifier = 0)
{
   journal.key(SI_MAKE, code, modifier, U16(U8(character)));
   journal.key(SI_BREAK, code, modifier, U16(U8(character)));
   journal.time(16);
}
} // namespace

TEST(MLTextJournalTest, RecordedDragsLinksAndTypingActOnTheControls)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "markup.jrn", [&](JournalWriter& journal) {
      journal.time(1000);
      // Index 2 to index 5 selects c, d and e; Ctrl+C copies them.
      journal.console("setClipboard(\"\");");
      press(journal, onIndex(TextLeft, 2), TextY);
      journal.move(onIndex(TextLeft, 4), TextY);
      journal.time(16);
      release(journal, onIndex(TextLeft, 5) - 3, TextY);
      type(journal, KeyC, 'c', SI_LCTRL);
      journal.console("state(\"dragged and copied\", getClipboard());");

      // A link clicked: "onURL" once. Pressed and dragged off: nothing.
      press(journal, onIndex(TextLeft, 10), TextY);
      release(journal, onIndex(TextLeft, 11), TextY);
      journal.console("state(\"link clicked\", $urls);");
      press(journal, onIndex(TextLeft, 10), TextY);
      journal.move(onIndex(TextLeft, 1), TextY);
      journal.time(16);
      release(journal, onIndex(TextLeft, 1), TextY);
      journal.console("state(\"link dragged off\", $urls);");

      // Below the empty edit control's only line, then typing: the text starts at 0.
      press(journal, onIndex(EditLeft, 4), BelowEditText);
      release(journal, onIndex(EditLeft, 4), BelowEditText);
      for (char c : std::string("xyxyx"))
         type(journal, c == 'x' ? KeyX : KeyY, c);
      journal.console("state(\"typed below\", Edit.getText());");

      // Characters 1 to 3 selected and typed over; Backspace; then 0 to 1 cut.
      press(journal, onIndex(EditLeft, 1), EditY);
      release(journal, onIndex(EditLeft, 4) - 3, EditY);
      type(journal, KeyX, 'x');
      journal.console("state(\"typed over\", Edit.getText());");
      type(journal, KeyBackspace, 0);
      journal.console("state(\"backspace\", Edit.getText());");
      press(journal, onIndex(EditLeft, 0), EditY);
      release(journal, onIndex(EditLeft, 2) - 3, EditY);
      journal.console("setClipboard(\"\");");
      type(journal, KeyX, 'x', SI_LCTRL);
      journal.console("state(\"cut\", Edit.getText() @ \"|\" @ getClipboard());");

      journal.console("finish();");
      journal.time(16);
   }, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"dragged and copied", "cde"}, {"link clicked", "[target-7]"}, {"link dragged off", "[target-7]"},
      {"typed below", "xyxyx"},      {"typed over", "xxx"},           {"backspace", "xx"},
      {"cut", "|xx"},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
