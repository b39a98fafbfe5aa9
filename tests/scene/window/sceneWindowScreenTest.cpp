// The scene window on a real window under the virtual X server: where an object and its
// bounding-box overlay land with the default camera and after a camera move and zoom, and the
// debug banner's blended background, read from screenshots with ImageMagick; the order of the
// window's and its objects' mouse callbacks under a played journal and under real pointer moves
// from xdotool.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "gui/core/guiCanvas.h"
#include "support/imageTools.h"
#include "support/journalWriter.h"
#include "support/mainWindowTest.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   /// The rows of one pixel column that have exactly that colour ("#RRGGBB"), read with ImageMagick.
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
         const size_t comma = line.find(',');
         const size_t colon = line.find(':');
         if (line.empty() || line[0] == '#' || comma == std::string::npos || colon == std::string::npos)
            continue;
         if (line.find(" " + colour) != std::string::npos)
            rows.push_back(std::stoi(line.substr(comma + 1, colon - comma - 1)));
      }
      return rows;
   }

   /// One pixel's "r g b", read with ImageMagick.
   std::string pixelAt(const std::string& picture, int x, int y)
   {
      std::string output;
      const int status = runCommand("convert " + shellQuoted(picture) + " -crop 1x1+" + std::to_string(x) + "+" +
                                       std::to_string(y) + " -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:",
                                    &output);
      EXPECT_EQ(status, 0) << output;
      return output;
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

   /// Fails on a failed script check, skips when the game found no display device.
   void expectPassed(const std::string& output)
   {
      if (output.find("NO CANVAS") != std::string::npos)
         ZEMORA_NO_DISPLAY_DEVICE(output);
      EXPECT_EQ(output.find("FAILED:"), std::string::npos) << output;
      EXPECT_NE(output.find("PASSED:"), std::string::npos) << output;
   }

   void expectColourNear(const std::string& actual, const std::string& expected, const std::string& what)
   {
      std::istringstream a(actual), e(expected);
      for (int channel = 0; channel < 3; ++channel)
      {
         int got = -1, want = -2;
         a >> got;
         e >> want;
         EXPECT_NEAR(got, want, 1) << what << ": " << actual << " against " << expected;
      }
   }
}

TEST(Z2DSceneWindowScreen, AnObjectSitsAtTheCentreMovesWithTheCameraAndTheBannerBlendsOverIt)
{
   ZEMORA_REQUIRE_DISPLAY();
   TempDirectory tree;
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::create_directories(tree.path() / "game");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/lib/check.cs", tree / "lib/check.cs");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/scene/testSceneWindowOnScreen.cs",
                              tree / "game/testSceneWindowOnScreen.cs");
   const std::string first = tree / "first.png";
   const std::string second = tree / "second.png";
   const std::string banner = tree / "banner.png";
   tree.writeFile("main.cs", "$SceneWindowShots::first = \"" + first + "\";\n$SceneWindowShots::second = \"" + second +
                                "\";\n$SceneWindowShots::banner = \"" + banner +
                                "\";\nexec(\"lib/check.cs\");\nexec(\"game/testSceneWindowOnScreen.cs\");\n");
   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   ASSERT_EQ(process.waitForExit(120), 0) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();

   // Default camera: 0.3125 world units a pixel, so the 10-unit box is 32 pixels centred on
   // (160, 120); its top and bottom edges cross column 160.
   std::vector<int> box = rowsOfColour(first, 160, 240, "#008080");
   ASSERT_EQ(box.size(), 2u) << "rows of the box in column 160";
   EXPECT_NEAR(box[1] - box[0], 32, 1);
   EXPECT_NEAR(box[0] + box[1], 240, 1) << "centred on row 120";
   expectColourNear(pixelAt(first, 420, 320), "0 0 0", "the child of a window without a graph");

   // Centred on (10, 0) at zoom 2: 0.15625 units a pixel, the box 64 pixels wide centred on
   // column (0 - (10 - 25)) / 0.15625 = 96.
   box = rowsOfColour(second, 96, 240, "#008080");
   ASSERT_EQ(box.size(), 2u) << "rows of the box in column 96";
   EXPECT_NEAR(box[1] - box[0], 64, 1);
   EXPECT_NEAR(box[0] + box[1], 240, 1);
   EXPECT_TRUE(rowsOfColour(second, 160, 240, "#008080").empty()) << "nothing left at the old centre";

   // The banner: (0, 0, 255) at alpha 0.5 over the (200, 100, 50) behind the scene, across the
   // window's width from its top; the text starts two font heights down, so the first 16 rows of a
   // column are the box alone. Below the box and outside the window the background is untouched.
   int status = -1;
   const std::string blended =
      runPython(".", "a = 0.5\nprint(*[round(s * a + d * (1 - a)) for s, d in zip((0, 0, 255), (200, 100, 50))])", {}, &status);
   ASSERT_EQ(status, 0);
   for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {300, 3}, {319, 15}, {150, 5}})
      expectColourNear(pixelAt(banner, x, y), blended, "banner at " + std::to_string(x) + "," + std::to_string(y));
   expectColourNear(pixelAt(banner, 300, 230), "200 100 50", "below the banner");
   expectColourNear(pixelAt(banner, 330, 5), "200 100 50", "beside the window");
}

TEST(Z2DSceneWindowScreen, AJournalsMovesRaiseLeaveEnterMoveOnObjectsAndTheWindowsOwnCrossings)
{
   ZEMORA_REQUIRE_DISPLAY();
   constexpr U16 Left = 0x100;
   const std::string output = playJournal("scene/journalSceneWindowMouse.cs", [](JournalWriter& j) {
      // Pixel x 140 is world x -6.25, pixel 180 is 6.25 (journalSceneWindowMouse.cs).
      j.move(140, 120);
      j.console("expectHeard(\"onto the west box\", \"window.enter; window.move -6.250000 0.000000; "
                "west.enter -6.250000 0.000000; west.move -6.250000 0.000000\");");
      j.move(180, 120);
      j.console("expectHeard(\"across to the east box\", \"window.move 6.250000 0.000000; west.leave 6.250000 0.000000; "
                "east.enter 6.250000 0.000000; east.move 6.250000 0.000000\");");
      j.click(Left);
      j.console("expectHeard(\"a click on the east box\", \"window.down 1; east.down 6.250000 0.000000; window.up\");");
      // Without the window's own callbacks its crossings are still its own; the objects still hear.
      j.console("MouseJournalWindow.setUseWindowMouseEvents(false);");
      j.move(400, 300);
      j.console("expectHeard(\"out of the window\", \"window.leave\");");
      j.move(140, 120);
      j.console("expectHeard(\"back onto the west box\", \"window.enter; east.leave -6.250000 0.000000; "
                "west.enter -6.250000 0.000000; west.move -6.250000 0.000000\");");
      j.move(10, 10);
      j.console("expectHeard(\"onto no object\", \"west.leave -46.875000 -34.375000\");");
   });
   expectPassed(output);
}

namespace
{
   class SceneWindowMouseTest : public MainWindowTest
   {
   protected:
      SceneWindowMouseTest() : MainWindowTest("Zemora Scene Window Mouse Test") {}
   };
}

TEST_F(SceneWindowMouseTest, RealPointerMovesAcrossTwoAdjacentObjects)
{
   runScript("new GuiControlProfile(PointerWindowProfile) { modal = true; };"
             "new z2dSceneGraph(PointerScene);"
             "new z2dSceneObject(PointerWest) { scenegraph = PointerScene; };"
             "PointerWest.setSize(\"10 10\"); PointerWest.setPosition(\"-5 0\"); PointerWest.setUseMouseEvents(true);"
             "new z2dSceneObject(PointerEast) { scenegraph = PointerScene; };"
             "PointerEast.setSize(\"10 10\"); PointerEast.setPosition(\"5 0\"); PointerEast.setUseMouseEvents(true);"
             "new GuiControl(PointerContent) { profile = PointerWindowProfile; extent = \"640 480\";"
             "  new z2dSceneWindow(PointerWindow) { profile = PointerWindowProfile; position = \"0 0\"; extent = \"320 240\";"
             "     useObjectMouseEvents = true; useWindowMouseEvents = false; };"
             "};"
             "PointerWindow.setSceneGraph(PointerScene);"
             "$pointerLog = \"\";"
             "function Pointer::note(%what, %point) { $pointerLog = trim($pointerLog SPC %what @ \"(\" @ %point @ \")\"); }"
             "function PointerWest::onMouseEnter(%this, %m, %p) { Pointer::note(\"W.enter\", %p); }"
             "function PointerWest::onMouseLeave(%this, %m, %p) { Pointer::note(\"W.leave\", %p); }"
             "function PointerWest::onMouseMove(%this, %m, %p) { Pointer::note(\"W.move\", %p); }"
             "function PointerEast::onMouseEnter(%this, %m, %p) { Pointer::note(\"E.enter\", %p); }"
             "function PointerEast::onMouseLeave(%this, %m, %p) { Pointer::note(\"E.leave\", %p); }"
             "function PointerEast::onMouseMove(%this, %m, %p) { Pointer::note(\"E.move\", %p); }");
   canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("PointerContent")));

   // Pixel x 150 is world x -3.125, pixel 170 is 3.125; the boxes meet at pixel 160.
   run("xdotool mousemove --window " + windowId + " 150 120");
   ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(150, 120); }));
   EXPECT_TRUE(pumpUntil([] { return runScript("return $pointerLog;").find("W.move") != std::string::npos; }));
   EXPECT_EQ(runScript("return $pointerLog;"), "W.enter(-3.125000 0.000000) W.move(-3.125000 0.000000)");
   runScript("$pointerLog = \"\";");

   run("xdotool mousemove --window " + windowId + " 170 120");
   ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(170, 120); }));
   EXPECT_TRUE(pumpUntil([] { return runScript("return $pointerLog;").find("E.move") != std::string::npos; }));
   EXPECT_EQ(runScript("return $pointerLog;"),
             "W.leave(3.125000 0.000000) E.enter(3.125000 0.000000) E.move(3.125000 0.000000)");

   // Warping back by a world point puts the canvas cursor on its pixel.
   runScript("PointerWindow.setMousePosition(-3.125, 0);");
   EXPECT_EQ(canvas->getCursorPos(), Point2I(150, 120));
   EXPECT_EQ(runScript("return PointerWindow.getMousePosition();"), "-3.125000 0.000000");
   runScript("PointerContent.delete(); PointerScene.delete(); PointerWindowProfile.delete();");
}
