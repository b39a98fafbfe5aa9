// The object view control on a real window under the virtual X server: the picture it draws
// (read from a screenshot with ImageMagick), its callbacks under a played journal whose time
// records make the double clicks exact, and a real double click from xdotool.
// ctest: PROCESSORS 2

#include "scene/window/guiObjectCtrl.h"
#include "gui/core/guiCanvas.h"
#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/journalWriter.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   constexpr U16 Left = 0x100;

   /// The rows of one pixel column of a picture that have exactly that colour ("#RRGGBB"), read
   /// with ImageMagick.
   std::vector<int> rowsOfColour(const std::string& picture, int x, int height, const std::string& colour)
   {
      std::string output;
      const int status = runCommand("convert " + shellQuoted(picture) + " -crop 1x" + std::to_string(height) + "+" +
                                       std::to_string(x) + "+0 txt:",
                                    &output);
      EXPECT_EQ(status, 0) << output;
      std::vector<int> rows;
      std::istringstream lines(output);
      std::string line;
      while (std::getline(lines, line))
      {
         // "0,75: (0,128,128)  #008080  teal"
         const size_t comma = line.find(',');
         const size_t colon = line.find(':');
         if (line.empty() || line[0] == '#' || comma == std::string::npos || colon == std::string::npos)
            continue;
         if (line.find(" " + colour) != std::string::npos)
            rows.push_back(std::stoi(line.substr(comma + 1, colon - comma - 1)));
      }
      return rows;
   }

   /// Plays a journal through a script of tests/scripts; what the game printed.
   std::string playJournal(const std::string& script, const std::function<void(JournalWriter&)>& write)
   {
      TempDirectory folder;
      const std::string journalPath = folder / "input.jrn";
      {
         JournalWriter journal(journalPath);
         EXPECT_TRUE(journal.isOpen());
         write(journal);
         journal.console("checkDone();");
      }
      const std::string command =
         "cd " + shellQuoted(folder.path().string()) + " && ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" +
         shellQuoted(folder / "home") + " timeout 120 " + shellQuoted(ZEMORA_EXECUTABLE) + " -project " +
         shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts") + " " + shellQuoted(script) + " " +
         shellQuoted(journalPath);
      std::string output;
      EXPECT_EQ(runCommand(command, &output), 0) << output;
      return output;
   }

   void expectPassed(const std::string& output)
   {
      EXPECT_EQ(output.find("FAILED:"), std::string::npos) << output;
      EXPECT_NE(output.find("PASSED:"), std::string::npos) << output;
   }
}

TEST(Z2DObjectCtrlScreen, AWideObjectIsLetterboxedWithItsBoxAndNoRoomDrawsNothing)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory tree;
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::create_directories(tree.path() / "game");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/scene/testObjectCtrlOnScreen.cs",
                              tree / "game/testObjectCtrlOnScreen.cs");
   const std::string shot = tree / "shot.png";
   tree.writeFile("main.cs", "$ObjectCtrlShots::shot = \"" + shot +
                                "\";\nexec(\"lib/check.cs\");\nexec(\"game/testObjectCtrlOnScreen.cs\");\n");
   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   expectPassed(process.output());

   // The 40 x 10 object in the 200 x 200 control: a strip 50 pixels high centred on row 100,
   // its dark-cyan box on the strip's top and bottom rows.
   const std::vector<int> box = rowsOfColour(shot, 100, 200, "#008080");
   ASSERT_EQ(box.size(), 2u) << "rows of the box in column 100";
   EXPECT_EQ(box[1] - box[0], 50);
   EXPECT_EQ(box[0] + box[1], 200) << "centred on row 100";
   // The box's right side runs down the strip's last column. (Its left side lies exactly on the
   // window's edge, where the rasteriser's rule puts it just outside.)
   EXPECT_GE(rowsOfColour(shot, 199, 200, "#008080").size(), 49u);
   // A margin of half the control leaves its column black.
   EXPECT_EQ(rowsOfColour(shot, 320, 200, "#000000").size(), 200u);
}

TEST(Z2DObjectCtrlScreen, AJournalsDoubleClicksRaiseOnDoubleClickOnEvenCountsOnly)
{
   ZEMORA_REQUIRE_DISPLAY();
   const std::string output = playJournal("scene/journalObjectCtrl.cs", [](JournalWriter& j) {
      // With the button's mouse events on, each crossing is heard twice.
      j.move(50, 50);
      j.console("expectHeard(\"entering\", \"enter; enter\");");
      j.click(Left);
      j.console("expectHeard(\"one click\", \"down; up; click\");");
      j.console("expectShown(\"shown before the double click\", 1);");
      j.time(200);
      j.click(Left);
      // The double click deletes the shown object; the control goes on with its own handling.
      j.console("expectHeard(\"the second click\", \"down; up; double; click\");");
      j.console("expectShown(\"the deleted object is gone\", 0);");
      j.time(200);
      j.click(Left);
      j.console("expectHeard(\"the third click is no double click\", \"down; up; click\");");
      j.time(200);
      j.click(Left);
      j.console("expectHeard(\"the fourth is\", \"down; up; double; click\");");
      j.time(600);
      j.click(Left);
      j.console("expectHeard(\"too late for a double click\", \"down; up; click\");");
      j.move(400, 400);
      j.console("expectHeard(\"leaving\", \"leave; leave\");");
   });
   expectPassed(output);
}

namespace
{
   class ObjectCtrlWindowTest : public MainWindowTest
   {
   protected:
      ObjectCtrlWindowTest() : MainWindowTest("Zemora Object Control Window Test") {}
   };
}

TEST_F(ObjectCtrlWindowTest, ARealDoubleClickRaisesOneOnDoubleClick)
{
   runScript("new GuiControlProfile(ObjectWindowProfile) { modal = true; };"
             "new z2dSceneGraph(ObjectWindowScene);"
             "new z2dSceneObject(ObjectWindowShown); ObjectWindowShown.setSize(\"10 10\");"
             "ObjectWindowScene.addToScene(ObjectWindowShown);"
             "new GuiControl(ObjectWindowContent) { profile = ObjectWindowProfile; extent = \"640 480\";"
             "  new guiZ2DObjectCtrl(ObjectWindowCtrl) { profile = ObjectWindowProfile; position = \"0 0\"; extent = \"300 300\"; };"
             "};"
             "ObjectWindowCtrl.setSceneObject(ObjectWindowShown);"
             "$ObjectWindow::doubles = 0; $ObjectWindow::ups = 0;"
             "function ObjectWindowCtrl::onDoubleClick(%this) { $ObjectWindow::doubles++; }"
             "function ObjectWindowCtrl::onMouseUp(%this) { $ObjectWindow::ups++; }");
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("ObjectWindowContent")));

   run("xdotool mousemove --window " + windowId + " 100 120");
   ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(100, 120); }));
   run("xdotool click --repeat 2 --delay 60 1");
   EXPECT_TRUE(pumpUntil([] { return runScript("return $ObjectWindow::ups;") == "2"; }));
   EXPECT_EQ(runScript("return $ObjectWindow::doubles;"), "1");
   runScript("ObjectWindowContent.delete(); ObjectWindowScene.delete(); ObjectWindowProfile.delete();");
}
