// The drawing library's batching changes how many OpenGL calls a frame takes, never what it
// shows: the demo's screen and a screen of many kinds of controls (text, buttons, check boxes,
// lists in a scroll control, text edits, sliders, a colour picker that draws with its own OpenGL
// calls, nested clipped controls) are drawn by the whole engine on a virtual X server once with
// batching and once with the no-batching switch, and ImageMagick finds no differing pixel.
//
// What it costs besides its own process (an X server and two child engines in turn): ctest counts
// it as two processors.
// ctest: PROCESSORS 2

#include "support/demoCopy.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Run from a copy of the demo's folder (its relative paths hold): the demo opens its screen; the video is
// stopped so both runs show the same picture; after some frames each screen is grabbed.
constexpr const char* kShooter = R"(
exec("main.cs");
DemoVideo.stop();
Canvas.hideCursor();
$frames = 0;
schedule(30, 0, "nextFrame");

function buildControlsScreen()
{
   new GuiControlProfile(CompareFilled : GuiDefaultProfile) { opaque = true; border = 1; fillColor = "40 60 90 200"; };
   new GuiControlProfile(CompareBevel : GuiDefaultProfile) { opaque = true; border = 2; fillColor = "200 200 180 255"; };
   %screen = new GuiControl(ControlsScreen) { profile = "GuiBackgroundProfile"; position = "0 0"; extent = "640 480"; };
   %screen.addGuiControl(new GuiTextCtrl() { position = "10 10"; extent = "300 20"; text = "Clipped and nested text: \c1red"; });
   %screen.addGuiControl(new GuiButtonCtrl() { position = "10 40"; extent = "120 30"; text = "A button"; });
   %screen.addGuiControl(new GuiCheckBoxCtrl() { position = "140 40"; extent = "120 30"; text = "Checked"; });
   %screen.addGuiControl(new GuiRadioCtrl() { position = "270 40"; extent = "120 30"; text = "Radio"; });
   %edit = new GuiTextEditCtrl() { position = "10 80"; extent = "200 24"; text = "Edit me"; };
   %screen.addGuiControl(%edit);
   %screen.addGuiControl(new GuiSliderCtrl() { position = "220 80"; extent = "160 24"; range = "0 10"; value = 4; });
   %scroll = new GuiScrollCtrl() { position = "10 120"; extent = "200 120"; hScrollBar = "alwaysOn"; vScrollBar = "alwaysOn"; };
   %list = new GuiTextListCtrl() { position = "0 0"; extent = "300 20"; };
   %scroll.addGuiControl(%list);
   %screen.addGuiControl(%scroll);
   for (%i = 0; %i < 30; %i++)
      %list.addRow(%i, "Row " @ %i @ " of a list wider than its scroll control");
   %screen.addGuiControl(new GuiColorPickerCtrl() { position = "400 40"; extent = "120 90"; });
   for (%i = 0; %i < 60; %i++)
   {
      %cell = new GuiControl() { profile = (%i % 2 ? "CompareFilled" : "CompareBevel");
                                 position = (230 + %i % 10 * 38) SPC (150 + mFloor(%i / 10) * 38); extent = "34 34"; };
      // Each child pokes out of its parent: the parent's clip cuts it.
      %cell.addGuiControl(new GuiTextCtrl() { position = "4 10"; extent = "60 16"; text = "Cut " @ %i; });
      %screen.addGuiControl(%cell);
   }
   return %screen;
}

function nextFrame()
{
   Canvas.repaint();
   $frames++;
   if ($frames == 10)
      screenShot($shotDir @ "/demo.png", "PNG");
   else if ($frames == 11)
      Canvas.setContent(buildControlsScreen());
   else if ($frames == 20)
   {
      screenShot($shotDir @ "/controls.png", "PNG");
      echo("SHOTS TAKEN");
      quit();
      return;
   }
   schedule(30, 0, "nextFrame");
}
)";

/// Runs the engine on a copy of the demo with the shooter, batching or not; true once it took its shots.
bool shoot(const TempDirectory& dir, const std::string& name, bool batching)
{
   const std::string game = dir / name;
   copyDemoTo(game);
   dir.writeFile(name + "/shoot.cs", "$shotDir = \"" + game + "\";\n" + kShooter);
   const std::string log = dir / (name + ".log");
   const std::string script =
      ". " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/support/waitUntil.sh") + "\n" +
      (batching ? "" : "ZEMORA_NO_BATCHING=1 ") + "ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" +
      shellQuoted(dir / "home") + " " + shellQuoted(ZEMORA_EXECUTABLE) + " -project " + shellQuoted(game) + " " +
      shellQuoted(game + "/shoot.cs") + " > " + shellQuoted(log) + " 2>&1 & pid=$!\n"
      "ended() { ! kill -0 $pid 2>/dev/null; }\n"
      "waitUntil 120 ended\n"
      "kill $pid 2>/dev/null; wait $pid\n";
   runCommand("sh -c " + shellQuoted(script));
   return TempDirectory::readFile(log).find("SHOTS TAKEN") != std::string::npos;
}

/// ImageMagick's count of differing pixels ("AE"), as it prints it.
std::string differingPixels(const std::string& a, const std::string& b)
{
   std::string output;
   runCommand("compare -metric AE " + shellQuoted(a) + " " + shellQuoted(b) + " null: 2>&1", &output);
   return output;
}
}

TEST(BatchingCompareTest, TheDemoAndAControlsScreenShowTheSamePixelsBatchedAndImmediate)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (runCommand("compare -version > /dev/null 2>&1") != 0)
      ZEMORA_MISSING_TOOL("ImageMagick is not installed");
   TempDirectory dir;
   ASSERT_TRUE(shoot(dir, "batched", true)) << TempDirectory::readFile(dir / "batched.log");
   ASSERT_TRUE(shoot(dir, "immediate", false)) << TempDirectory::readFile(dir / "immediate.log");
   for (const char* screen : {"demo.png", "controls.png"})
      EXPECT_EQ(differingPixels(dir / (std::string("batched/") + screen), dir / (std::string("immediate/") + screen)), "0") << screen;
   // The shots are real screens, not two blank windows: the demo shows more than one colour.
   std::string colours;
   runCommand("identify -format %k " + shellQuoted(dir / "batched/demo.png"), &colours);
   EXPECT_GT(std::atoi(colours.c_str()), 10) << colours;
}
