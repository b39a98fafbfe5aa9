// A journal of raw platform records played back through the game's event dispatch into the
// canvas: clicks are counted on the virtual clock that the journal's own time events move, so a
// replay gives exactly the double clicks of the recording.

#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "support/fakeGuiHost.h"
#include "support/glRecorder.h"
#include "support/journalWriter.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Notes the click count of every press.
class JournalClickCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(JournalClickCtrl);
   static std::vector<std::string> presses;
   void onMouseDown(const GuiEvent& event) override { presses.push_back("left " + std::to_string(event.mouseClickCount)); }
   void onRightMouseDown(const GuiEvent& event) override
   {
      presses.push_back("right " + std::to_string(event.mouseClickCount));
   }
};
IMPLEMENT_CONOBJECT(JournalClickCtrl);
std::vector<std::string> JournalClickCtrl::presses;

TEST(GuiJournalTest, ClicksReplayWithTheTimingOfTheRecording)
{
   static_assert(sizeof(InputEvent) == 24 && sizeof(MouseMoveEvent) == 16 && sizeof(TimeEvent) == 8);
   startSimForTests();
   FakeGuiHost host;
   host.engineVirtualClock = true;
   GLRecorder gl; // the frames the time events draw go nowhere

   runScript("new GuiControlProfile(JournalProfile) { modal = true; };"
             "new JournalClickCtrl(JournalTarget) { profile = JournalProfile; };");
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("JournalTarget")));

   TempDirectory folder;
   const std::string path = (folder.path() / "clicks.jrn").string();
   {
      JournalWriter journal(path);
      ASSERT_TRUE(journal.isOpen());
      journal.move(50, 50);
      journal.click(0x100); // left 1
      journal.time(200);
      journal.click(0x100); // left 2: within 500 ms
      journal.time(300);
      journal.click(0x100); // left 3
      journal.time(501);
      journal.click(0x100); // left 1: the time has passed
      journal.time(100);
      journal.move(60, 50);
      journal.click(0x100); // left 1: moved beyond 4 pixels
      journal.time(100);
      journal.click(0x101); // right 1: right was never armed
      journal.time(100);
      journal.click(0x100); // left 2: the count is shared
      journal.time(100);
      journal.click(0x101); // right 3
   }

   JournalClickCtrl::presses.clear();
   EXPECT_TRUE(playWholeJournal(path));
   EXPECT_EQ(JournalClickCtrl::presses, (std::vector<std::string>{"left 1", "left 2", "left 3", "left 1", "left 1",
                                                                  "right 1", "left 2", "right 3"}));
   canvas->deleteObject();
   runScript("JournalProfile.delete();");
}
