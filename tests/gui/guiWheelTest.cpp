// The mouse wheel from a played journal through the game's dispatch: the canvas hands each move
// to the control under the cursor and still leaves the event to the action maps, so a scrolling
// list and a zoom bound to the wheel both follow it.

#include "gui/core/guiCanvas.h"
#include "support/consoleTestSupport.h"
#include "support/fakeGuiHost.h"
#include "support/glRecorder.h"
#include "support/journalWriter.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Notes the wheel moves it hears, and takes them: the action maps must hear them all the same.
class WheelNoteCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(WheelNoteCtrl);
   static std::vector<std::string> heard;
   bool onMouseWheelUp(const GuiEvent& event) override
   {
      heard.push_back("up at " + std::to_string(event.mousePoint.x) + "," + std::to_string(event.mousePoint.y));
      return true;
   }
   bool onMouseWheelDown(const GuiEvent& event) override
   {
      heard.push_back("down at " + std::to_string(event.mousePoint.x) + "," + std::to_string(event.mousePoint.y));
      return true;
   }
};
IMPLEMENT_CONOBJECT(WheelNoteCtrl);
std::vector<std::string> WheelNoteCtrl::heard;

TEST(GuiWheelTest, AJournalsWheelReachesTheControlUnderTheCursorAndTheActionMapBinding)
{
   startSimForTests();
   FakeGuiHost host;
   host.engineVirtualClock = true;
   GLRecorder gl; // the frames the time events draw go nowhere

   runScript("new GuiControlProfile(WheelProfile) { modal = true; };"
             "new WheelNoteCtrl(WheelTarget) { profile = WheelProfile; extent = \"640 480\"; };"
             "new ActionMap(WheelMap);"
             "WheelMap.bind(mouse, zaxis, wheelMoved);"
             "WheelMap.push();"
             "$wheelMoves = \"\";"
             "function wheelMoved(%value) { $wheelMoves = trim($wheelMoves SPC %value); }");
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   canvas->assignName("Canvas");
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("WheelTarget")));

   TempDirectory folder;
   const std::string path = folder / "wheel.jrn";
   {
      JournalWriter journal(path);
      ASSERT_TRUE(journal.isOpen());
      journal.move(120, 80);
      journal.wheel(120.0f);
      journal.time(30);
      journal.wheel(-240.0f); // two notches at once
      journal.time(30);
      journal.move(300, 200);
      journal.wheel(-120.0f, SI_LCTRL);
      journal.time(30);
      // With the cursor off the canvas takes no mouse input: only the binding hears this one.
      journal.console("Canvas.cursorOff();");
      journal.wheel(120.0f);
      journal.time(30);
   }

   WheelNoteCtrl::heard.clear();
   EXPECT_TRUE(playWholeJournal(path));
   EXPECT_EQ(WheelNoteCtrl::heard, (std::vector<std::string>{"up at 120,80", "down at 120,80", "down at 300,200"}));
   EXPECT_STREQ(Con::getVariable("$wheelMoves"), "120 -240 -120 120");

   canvas->deleteObject();
   runScript("WheelMap.pop(); WheelMap.delete(); WheelProfile.delete();");
}
