// Script tests driven by journals: this program writes a journal of raw input records (with
// console lines between them that check what the screen heard so far), and the whole game plays
// it on a real canvas under the virtual X server through one of the scripts in tests/scripts/gui
// (journalClickCounts.cs, journalKeys.cs), which report with the script checks. The journal's
// own time records set the timing, so double clicks are met or missed to the millisecond.
//
// What it costs besides its own process (an X server and child engines): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/imageTools.h"
#include "support/journalWriter.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr U16 Left = 0x100, Right = 0x101;
constexpr U16 KeyTab = 2, KeySpace = 10, KeyA = 33, KeyB = 34, KeyX = 56;
constexpr U16 KeyLControl = 113, KeyLAlt = 115, KeyLShift = 117, KeyRShift = 118;

/// One row of a table: the records of a step, then what the screen must have heard.
struct Step
{
   const char* what;
   std::function<void(JournalWriter&)> records;
   const char* heard;
};

/// Writes the steps as a journal, each followed by its check, then plays it through the script;
/// what the game printed.
std::string playThroughScript(const std::string& script, const std::vector<Step>& steps)
{
   TempDirectory folder;
   const std::string journalPath = folder / "input.jrn";
   {
      JournalWriter journal(journalPath);
      EXPECT_TRUE(journal.isOpen());
      for (const Step& step : steps)
      {
         step.records(journal);
         journal.console(std::string("expectHeard(\"") + step.what + "\", \"" + step.heard + "\");");
      }
      journal.console("checkDone();");
   }
   const std::string command =
      "cd " + shellQuoted(folder.path().string()) + " && ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" +
      shellQuoted(folder / "home") + " timeout 120 " + shellQuoted(ZEMORA_EXECUTABLE) + " -project " +
      shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts") + " " + shellQuoted(script) + " " +
      shellQuoted(journalPath);
   std::string output;
   const int status = runCommand(command, &output);
   EXPECT_EQ(status, 0) << output;
   return output;
}

/// Fails on a failed script check, skips when the game found no display device.
void expectPassed(const std::string& output)
{
   if (output.find("NO CANVAS") != std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(output);
   EXPECT_EQ(output.find("FAILED:"), std::string::npos) << output;
   EXPECT_NE(output.find("PASSED:"), std::string::npos) << output;
}

/// A key's press and release.
void tap(JournalWriter& journal, U16 key, U8 modifier = 0, U16 character = 0)
{
   journal.key(SI_MAKE, key, modifier, character);
   journal.key(SI_BREAK, key, modifier, character);
}

/// A key tapped while a modifier key is held: the modifier's own press and release carry no
/// modifier bits, the key's carry the modifier's bit.
void tapWith(JournalWriter& journal, U16 modifierKey, U8 modifierBit, U16 key)
{
   journal.key(SI_MAKE, modifierKey);
   tap(journal, key, modifierBit);
   journal.key(SI_BREAK, modifierKey);
}

/// Space presses the button that has the focus: its command names it.
void pressFocused(JournalWriter& journal)
{
   tap(journal, KeySpace, 0, ' ');
}
} // namespace

TEST(GuiJournalScriptTest, ClickCountsFollowTheJournalsTimeAndMoves)
{
   ZEMORA_REQUIRE_DISPLAY();
   auto after = [](U32 ms, U16 button) { return [=](JournalWriter& j) { j.time(ms); j.click(button); }; };
   const std::vector<Step> steps = {
      {"the first press", [](JournalWriter& j) { j.move(50, 50); j.click(Left); }, "left 1"},
      {"within the time", after(200, Left), "left 2"},
      {"a third within the time of the second", after(499, Left), "left 3"},
      {"after the time", after(501, Left), "left 1"},
      {"again within the time", after(100, Left), "left 2"},
      {"a move inside the distance keeps the count",
       [](JournalWriter& j) { j.time(100); j.move(53, 53); j.click(Left); }, "left 3"},
      {"a move beyond the distance clears it",
       [](JournalWriter& j) { j.time(100); j.move(58, 53); j.click(Left); }, "left 1"},
      // One count and time for all buttons, each button armed on its own.
      {"right was never armed", after(100, Right), "right 1"},
      {"left goes on with the shared count", after(100, Left), "left 2"},
      {"right is armed now", after(100, Right), "right 3"},
      {"a move beyond the distance disarms right too",
       [](JournalWriter& j) { j.time(100); j.move(200, 53); j.click(Right); }, "right 1"},
      {"left was disarmed by the same move", after(100, Left), "left 1"},
   };
   expectPassed(playThroughScript("gui/journalClickCounts.cs", steps));
}

TEST(GuiJournalScriptTest, KeysGoToTheFocusThenTabThenAcceleratorsThenTheActionMaps)
{
   ZEMORA_REQUIRE_DISPLAY();
   const std::vector<Step> steps = {
      {"Tab focuses the first button", [](JournalWriter& j) { tap(j, KeyTab); pressFocused(j); }, "One"},
      {"Tab moves on", [](JournalWriter& j) { tap(j, KeyTab); pressFocused(j); }, "Two"},
      {"Shift+Tab moves back",
       [](JournalWriter& j) { tapWith(j, KeyLShift, SI_LSHIFT, KeyTab); pressFocused(j); },
       "One"},
      {"Ctrl+Tab moves nothing and reaches the accelerator ctrl tab",
       [](JournalWriter& j) { tapWith(j, KeyLControl, SI_LCTRL, KeyTab); pressFocused(j); },
       "ctrl tab NextPage; One"},
      {"right shift matches shift a, a repeat presses it again, the maps hear neither",
       [](JournalWriter& j) {
          j.key(SI_MAKE, KeyRShift);
          j.key(SI_MAKE, KeyA, SI_RSHIFT, 'A');
          j.key(SI_REPEAT, KeyA, SI_RSHIFT, 'A');
          j.key(SI_BREAK, KeyA, SI_RSHIFT, 'A');
          j.key(SI_BREAK, KeyRShift);
       },
       "shift a; shift a"},
      {"a key no control takes reaches the action map", [](JournalWriter& j) { tap(j, KeyA, 0, 'a'); },
       "map a 1; map a 0"},
      {"an accelerator without a command raises onAction",
       [](JournalWriter& j) { tapWith(j, KeyLAlt, SI_LALT, KeyX); },
       "onAction Pick"},
      // Unless the canvas took it, ctrl+b would reach the map's b, which answers it with any
      // modifiers.
      {"an inactive control's accelerator takes its key and does nothing",
       [](JournalWriter& j) { tapWith(j, KeyLControl, SI_LCTRL, KeyB); },
       ""},
      // Nothing shows that the canvas took the repeat: action maps never act on repeats. The
      // step shows that it reaches nobody and leaves the keys after it as they were.
      {"a repeat with no focus and no accelerator reaches nobody",
       [](JournalWriter& j) {
          j.console("One.makeFirstResponder(false);");
          j.key(SI_REPEAT, KeyB, 0, 'b');
          pressFocused(j);
       },
       ""},
      {"then keys go on to the action map", [](JournalWriter& j) { tap(j, KeyB, 0, 'b'); }, "map b 1; map b 0"},
   };
   expectPassed(playThroughScript("gui/journalKeys.cs", steps));
}
