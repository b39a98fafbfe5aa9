// Frame-set dividers, a form's title and a drag control driven by a played journal, as a player's
// recorded input reaches them through the canvas: the whole engine opens its canvas under a
// virtual X server and console lines inside the journal report where the divider stopped, where
// the form went and which callbacks the drop target heard. The drag control deletes itself and
// its payload after the release while its drop callback deletes the target; a sanitizer build's
// engine runs the same journal.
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

// The frame set is 204 wide with columns at 0 and 104, each frame at least 64 wide. The form has
// no bitmap array: its title is 20 high. Pressing the source makes a drag control around a
// payload at the pointer, held 20 pixels into it.
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; };

openJournalCanvas("Zemora containers journal");

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiFrameSetCtrl(Frames) { position = "0 0"; extent = "204 200"; columns = "0 104";
      new GuiControl(Left) { minExtent = "0 0"; };
      new GuiControl(Right) { minExtent = "0 0"; }; };
   new GuiFormCtrl(Form) { position = "250 0"; extent = "200 150"; Movable = true; Caption = "Form";
      new GuiMouseEventCtrl(FormBody) { position = "0 40"; extent = "200 110"; }; };
   new GuiMouseEventCtrl(Source) { position = "0 300"; extent = "100 100"; lockMouse = true; };
   new GuiControl(Target) { position = "300 300"; extent = "200 150"; };
};
Frames.frameMinExtent(0, 64, 64);
Frames.frameMinExtent(1, 64, 64);

function FormBody::onMouseDown(%this, %modifier, %point, %clicks) { log("body" SPC %point); }

function Source::onMouseDown(%this, %modifier, %point, %clicks)
{
   %drag = new GuiDragAndDropControl(Drag) { extent = "40 40"; deleteOnMouseUp = true;
      new GuiControl(Payload) { extent = "40 40"; }; };
   Screen.add(%drag);
   %drag.startDragging(20, 20);
}
function Target::onControlDragEnter(%this, %payload, %at) { log("enter" SPC %payload.getName()); }
function Target::onControlDragExit(%this, %payload, %at) { log("exit"); }
function Target::onControlDropped(%this, %payload, %at) { log("drop" SPC %payload.getName() SPC %at); %this.delete(); }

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

   // The divider grabbed two pixels into it and dragged far left, then far right.
   press(102, 100);
   journal.move(20, 100);
   report("state(\"divider left\", Frames.getColumnOffset(1) SPC Left.extent);");
   journal.move(400, 100);
   release(400, 100);
   report("state(\"divider right\", Frames.getColumnOffset(1) SPC Right.position SPC Right.extent);");

   // The form's title dragged 50 right and 50 down, then past the screen's corner.
   press(300, 10);
   journal.move(350, 60);
   release(350, 60);
   report("state(\"form\", Form.position);");
   press(350, 60);
   journal.move(1000, 1000);
   release(1000, 1000);
   report("state(\"form clamped\", Form.position);");
   // A press in the body reaches the child and does not move the form.
   press(600, 420);
   journal.move(300, 300);
   release(300, 300);
   report("report(\"body\"); state(\"form after body\", Form.position);");

   // The payload carried into the target, out, back in and dropped.
   press(50, 350);
   journal.move(400, 375);
   journal.move(600, 100);
   journal.move(400, 375);
   release(400, 375);
   report("report(\"drop\");");
   report("state(\"left over\", isObject(Drag) SPC isObject(Payload) SPC isObject(Target) SPC isObject(Source));");
   report("finish();");
}
} // namespace

TEST(ContainersJournalTest, RecordedDragsMoveDividersFormsAndPayloads)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "containers.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"divider left", "68 64 200"},
      {"divider right", "140 140 0 64 200"},
      {"form", "300 50"},
      {"form clamped", "440 330"},
      {"body", "body 600 420"},
      {"form after body", "440 330"},
      {"drop", "enter Payload exit enter Payload drop Payload 400 375"},
      {"left over", "0 0 0 1"},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
