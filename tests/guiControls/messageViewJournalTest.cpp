// Links in a message view clicked from a played journal: the whole engine opens its canvas under a
// virtual X server, a chat screen shows a line with an address in a monospace face, and recorded
// presses and releases on and off the link report what "urlClickCallback" received; then the
// vector is deleted under the view and the same spot is clicked again. Built with
// AddressSanitizer, the engine it runs is checked too.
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

// The address covers characters 6 to 28 of the line. In a monospace face of 14 pixels a character
// is 7 to 10 pixels wide, so x = 120 lies inside the address and x = 5 on "go" for any of them.
constexpr S32 LinkX = 120;
constexpr S32 PlainX = 5;
constexpr S32 RowY = 6;

constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; };
new GuiControlProfile(ChatProfile) { fontType = "DejaVu Sans Mono"; fontSize = 14; modal = true; };

openJournalCanvas("Zemora message view journal");

new GuiControl(Screen)
{
   extent = "640 480";
   new GuiMessageVectorCtrl(View)
   {
      profile = ChatProfile;
      position = "0 0";
      extent = "600 16";
      allowedMatches[0] = "http";
   };
};
function View::urlClickCallback(%this, %url) { log("[" @ %url @ "]"); }
Canvas.setContent(Screen);
new MessageVector(Chat);
state("attached", View.attach(Chat));
Chat.pushBackLine("go to http://example.org/page?a=1 now");
playJournal($journalFile);
)";

void writeJournal(JournalWriter& journal)
{
   auto report = [&](const std::string& line) {
      journal.console(line);
      journal.time(600);
   };
   auto pressAndRelease = [&](S32 pressX, S32 releaseX) {
      journal.move(pressX, RowY);
      journal.button(LeftButton, SI_MAKE);
      journal.move(releaseX, RowY);
      journal.button(LeftButton, SI_BREAK);
      journal.time(600);
   };

   pressAndRelease(LinkX, LinkX);
   report("report(\"on the link\");");
   pressAndRelease(LinkX, PlainX);
   report("report(\"released off the link\");");
   pressAndRelease(PlainX, LinkX);
   report("report(\"pressed off the link\");");
   pressAndRelease(PlainX, PlainX);
   report("report(\"plain text\");");

   // The vector goes while the view shows it: the view is left empty and the spot is plain.
   report("Chat.delete(); state(\"vector left\", isObject(Chat));");
   pressAndRelease(LinkX, LinkX);
   report("report(\"after the vector went\");");
   report("finish();");
}
} // namespace

TEST(MessageViewJournalTest, RecordedClicksOnALinkReportItsAddress)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory game;
   const std::string printed = playJournalGame(game, "chat.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::vector<std::pair<std::string, std::string>> expected = {
      {"attached", "1"},
      {"on the link", "[http://example.org/page?a=1]"}, // the address alone, scheme included
      {"released off the link", ""},
      {"pressed off the link", ""},
      {"plain text", ""},
      {"vector left", "0"},
      {"after the vector went", ""},
   };
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
