// The text field and the numeric field driven by a played journal: the whole engine opens its
// canvas under a virtual X server, a game script shows one field of each kind and plays a journal
// this test writes, with exact time records, so that every frame and every millisecond of the
// clocks the fields read is known. Console lines inside the journal report the cursor, the
// selection (copied to the clipboard) and the numeric field's text at each step; the caret, which
// only shows on the screen, is read from screenshots taken at the steps that ask about it.
//
// What it costs besides its own process (an X server and a child engine): ctest counts it as two
// processors (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "support/imageTools.h"
#include "support/journalGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr U16 KeyC = 35;
constexpr U16 LeftButton = 0x100;

// The text field: 200 pixels wide at (100, 100), ten units of a monospace face whose glyphs are 6
// pixels wide at this size, drawn from x = 103 (the 3-pixel margin). The clicks land in the middle
// of the glyphs of index 3 and 5, so a pixel either way changes nothing.
constexpr S32 FieldY = 110;
constexpr S32 OnUnit3 = 103 + 3 * 6 + 3;
constexpr S32 OnUnit5 = 103 + 5 * 6 + 3;
constexpr S32 RightOfField = 350;
// The numeric fields: 100 by 20 at (100, 200) and (100, 250), their arrow columns from x = 186;
// the up arrow is the upper half. The second one is pressed with a fresh repeat accumulator (a
// field keeps what is left of it from its previous press).
constexpr S32 ArrowX = 193;
constexpr S32 UpArrowY = 205;
constexpr S32 SecondDownArrowY = 265;

// Every profile is opaque white, the caret red and a selection blue, so that a red pixel in the
// field is the caret and nothing else.
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile)
{
   fontType = "DejaVu Sans Mono";
   fontSize = 12;
   modal = true;
   canKeyFocus = true;
   opaque = true;
   fillColor = "255 255 255";
   fillColorHL = "255 255 255";
   fontColor = "0 0 0";
   fontColorHL = "255 255 255";
   fontColorSEL = "0 0 255";
   cursorColor = "255 0 0";
};

openJournalCanvas("Zemora text field journal");

// The cursor and what was on the clipboard after a copy ("" when nothing was selected).
function field(%label) { state(%label, Field.getCursorPos() SPC "[" @ getClipboard() @ "]"); }
// The screen as the last frame left it; the test looks for the caret in it.
function shot(%label, %file) { screenShot(%file, "PNG"); state(%label, %file); }

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiTextEditCtrl(Field) { position = "100 100"; extent = "200 20"; text = "abcdefghij"; };
   new GuiTextEditSliderCtrl(Number)
   {
      position = "100 200";
      extent = "100 20";
      range = "0 10";
      increment = 1;
      format = "%3.2f";
      text = "0";
      command = "$ran++;";
   };
   new GuiTextEditSliderCtrl(Second)
   {
      position = "100 250";
      extent = "100 20";
      range = "0 10";
      increment = 1;
      format = "%3.2f";
      text = "5";
      command = "$ran++;";
   };
};
$ran = 0;
Canvas.setContent(Screen);
Canvas.hideCursor();
playJournal($journalFile);
)";

struct JournalCase
{
   const char* name;
   /// Writes the case's records; report(line) runs a console line, which takes one frame of no
   /// time after it has run.
   std::function<void(JournalWriter&, const std::function<void(const std::string&)>&)> write;
   std::vector<std::pair<std::string, std::string>> expected;
};

void frames(JournalWriter& journal, int count, U32 elapsed = 0)
{
   for (int i = 0; i < count; ++i)
      journal.time(elapsed);
}

/// Copies the field's selection to an emptied clipboard, then reports it with the cursor.
void reportField(JournalWriter& journal, const std::function<void(const std::string&)>& report,
                 const std::string& label)
{
   report("setClipboard(\"\");");
   journal.key(SI_MAKE, KeyC, SI_LCTRL, 'c');
   journal.key(SI_BREAK, KeyC, SI_LCTRL, 'c');
   report("field(\"" + label + "\");");
}

std::vector<JournalCase> journalCases(const TempDirectory& game)
{
   // A screenshot step; its value becomes "shown" or "hidden" once the test has looked.
   auto caret = [&game, shots = 0](const std::function<void(const std::string&)>& report,
                               const std::string& label) mutable {
      report("shot(\"" + label + "\", \"" + (game / ("caret" + std::to_string(++shots) + ".png")) + "\");");
   };
   return {
      {"caret blink on virtual time and frames",
       [caret](JournalWriter& journal, const std::function<void(const std::string&)>& report) mutable {
          // Focused by a console line (one frame), then three frames of a second each: the fourth
          // frame is the first allowed to flip, and more than 500 ms have passed, so it does.
          report("Field.makeFirstResponder(true);");
          frames(journal, 3, 1000);
          caret(report, "caret after the fourth frame"); // its own frame is the first after the flip
          journal.time(500);                              // second frame, exactly 500 ms
          caret(report, "caret at 500 ms");               // third frame
          journal.time(1);                                // fourth frame at 501 ms: flips
          caret(report, "caret at 501 ms");
          journal.time(1000);                             // second frame, long past 500 ms
          caret(report, "caret at the third frame");      // third frame: not yet
          journal.time(0);                                // fourth frame: flips
          caret(report, "caret at the fourth frame");
       },
       {{"caret after the fourth frame", "shown"},
        {"caret at 500 ms", "shown"},
        {"caret at 501 ms", "hidden"},
        {"caret at the third frame", "hidden"},
        {"caret at the fourth frame", "shown"}}},

      {"a double click selects all, then the cursor goes to the click",
       [](JournalWriter& journal, const std::function<void(const std::string&)>& report) {
          journal.time(1000); // far from any earlier press
          journal.move(OnUnit3, FieldY);
          journal.click(LeftButton);
          reportField(journal, report, "single click");
          journal.time(1000); // too late to pair with the click before
          journal.click(LeftButton);
          journal.time(100);
          journal.click(LeftButton);
          reportField(journal, report, "double click");
       },
       {{"single click", "3 []"}, {"double click", "3 [abcdefghij]"}}},

      {"a drag past the right edge moves the cursor one unit a frame",
       [](JournalWriter& journal, const std::function<void(const std::string&)>& report) {
          journal.time(1000);
          journal.move(OnUnit3, FieldY);
          journal.button(LeftButton, SI_MAKE);
          journal.move(RightOfField, FieldY);
          report("state(\"dragged out\", Field.getCursorPos());"); // then a frame: 4
          journal.time(16);                                         // 5
          report("state(\"two frames later\", Field.getCursorPos());"); // then 6
          frames(journal, 2, 16);                                   // 7, 8
          report("state(\"four frames later\", Field.getCursorPos());");
          frames(journal, 5, 16);                                   // stops at the length
          report("state(\"held at the end\", Field.getCursorPos());");
          // Back over the text: the drag places the cursor and selects from the press.
          journal.move(OnUnit5, FieldY);
          frames(journal, 3, 16);
          report("state(\"back inside\", Field.getCursorPos());");
          journal.button(LeftButton, SI_BREAK);
          frames(journal, 3, 16);
          reportField(journal, report, "released");
       },
       {{"dragged out", "3"},
        {"two frames later", "5"},
        {"four frames later", "8"},
        {"held at the end", "10"},
        {"back inside", "5"},
        {"released", "5 [de]"}}},

      {"the arrows repeat on simulation time",
       [](JournalWriter& journal, const std::function<void(const std::string&)>& report) {
          journal.time(1000);
          journal.move(ArrowX, UpArrowY);
          journal.button(LeftButton, SI_MAKE);
          report("state(\"up pressed\", Number.getText());");
          journal.time(750); // not past 750 ms: no repeat
          report("state(\"750 ms\", Number.getText());");
          journal.time(1);  // repeats at 0.15 of a step a frame from here
          frames(journal, 5); // 0.90
          report("state(\"six repeat frames\", Number.getText());"); // its frame reaches 1.05
          report("state(\"seventh repeat frame\", Number.getText());");
          frames(journal, 6, 1000); // the rate grows to a step a frame
          frames(journal, 10);
          report("state(\"held to the top\", Number.getText());");
          // Dragging with an arrow held changes nothing; released outside, the command runs.
          journal.move(400, 300);
          journal.button(LeftButton, SI_BREAK);
          frames(journal, 3, 16);
          report("state(\"released outside\", $ran);");
          report("state(\"value after release\", Number.getText());");

          // At twice the speed the simulation passes 750 ms after 376 ms of the journal.
          report("$timeScale = 2;");
          journal.move(ArrowX, SecondDownArrowY);
          journal.button(LeftButton, SI_MAKE);
          report("state(\"down pressed\", Second.getText());");
          journal.time(375);
          report("state(\"375 ms at double speed\", Second.getText());");
          journal.time(1);
          frames(journal, 6);
          report("state(\"seven repeat frames down\", Second.getText());");
          journal.button(LeftButton, SI_BREAK);
          report("$timeScale = 1;");
          report("state(\"released inside\", $ran);");
       },
       {{"up pressed", "1.00"},
        {"750 ms", "1.00"},
        {"six repeat frames", "1.00"},
        {"seventh repeat frame", "2.00"},
        {"held to the top", "10.00"},
        {"released outside", "1"},
        {"value after release", "10.00"},
        {"down pressed", "4.00"},
        {"375 ms at double speed", "4.00"},
        {"seven repeat frames down", "3.00"},
        {"released inside", "1"}}},
   };
}

/// Whether the field's rectangle in a screenshot holds a red pixel: the caret.
std::string caretIn(const std::string& path)
{
   GBitmap shot;
   if (!readImageFile(shot, path))
      return "no screenshot " + path;
   for (U32 y = 100; y < 120; ++y)
      for (U32 x = 100; x < 300; ++x)
      {
         ColorI color;
         if (shot.getColor(x, y, color) && color.red > 200 && color.green < 80 && color.blue < 80)
            return "shown";
      }
   return "hidden";
}
} // namespace

TEST(TextEditJournalTest, RecordedClicksDragsAndTimeActOnTheFields)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::vector<JournalCase> cases = journalCases(game);
   const std::string printed = playJournalGame(game, "fields.jrn", [&](JournalWriter& journal) {
      auto report = [&](const std::string& line) { journal.console(line); };
      for (const JournalCase& c : cases)
         c.write(journal, report);
      journal.console("finish();");
      journal.time(16);
   }, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   std::vector<std::pair<std::string, std::string>> reports = journalReports(printed);
   for (auto& [label, value] : reports)
      if (value.size() > 4 && value.compare(value.size() - 4, 4, ".png") == 0)
         value = caretIn(value);
   size_t at = 0;
   for (const JournalCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      const size_t end = std::min(reports.size(), at + c.expected.size());
      const std::vector<std::pair<std::string, std::string>> got(reports.begin() + at, reports.begin() + end);
      EXPECT_EQ(got, c.expected) << printed;
      at = end;
   }
   EXPECT_EQ(at, reports.size()) << printed;
}
