// The demo game under a virtual X server: its first screen opens, a real click on Quit (through
// xdotool) ends it, and the engine exits with 0. It runs from a copy of the demo's folder: the
// scripts it compiles land in the copy, not in the source tree.
//
// What it costs besides its own process (an X server, a child engine and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/demoCopy.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
   /// The compiled scripts below a folder.
   std::set<std::string> compiledFilesIn(const std::filesystem::path& folder)
   {
      std::set<std::string> found;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
         if (entry.path().extension() == ".dso")
            found.insert(entry.path().string());
      return found;
   }
}

TEST(DemoSmokeTest, ClickingQuitEndsTheDemo)
{
   ZEMORA_REQUIRE_DISPLAY();
   // The clicks leave the pointer over the game window's place.
   XTools::PointerPutBack pointerPutBack;
   if (runCommand("xdotool version") != 0)
      ZEMORA_MISSING_TOOL("xdotool is not installed");
   TempDirectory home;
   const std::filesystem::path source = std::filesystem::path(ZEMORA_TEST_SOURCE_DIR) / ".." / "demo";
   const std::set<std::string> compiledBefore = compiledFilesIn(source);
   const std::string demo = home / "demo";
   copyDemoTo(demo);
   // Start the demo; once its screen is shown and its window viewable (xdotool must not act on a
   // window before), click the Quit button (520..620 x 430..460 in the window) every two seconds
   // until the engine ends, for at most two minutes; report its exit status. The limits are generous
   // because the machine may be loaded.
   const std::string log = home / "out.log";
   const std::string script =
      ". " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/support/waitUntil.sh") + "\n"
      "ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" + shellQuoted(home.path().string()) + " " +
      shellQuoted(ZEMORA_EXECUTABLE) + " -project " + shellQuoted(demo) + " > " + shellQuoted(log) +
      " 2>&1 & pid=$!\n"
      "ended() { ! kill -0 $pid 2>/dev/null; }\n"
      "win=\n"
      "found() { grep -q \"window is open\" " + shellQuoted(log) + " &&"
      " win=$(xdotool search --onlyvisible --name 'Zemora demo' 2>/dev/null | head -1); [ -n \"$win\" ] || ended; }\n"
      "click() { ended && return 0; xdotool mousemove --window $win 570 445 click 1 2>/dev/null; sleep 2; ended; }\n"
      "waitUntil 120 found && [ -n \"$win\" ] && waitUntil 120 click\n"
      "kill $pid 2>/dev/null; wait $pid; echo \"exit=$? window=${win:-none}\"\n";
   std::string output;
   runCommand("sh -c " + shellQuoted(script), &output);
   const std::string printed = TempDirectory::readFile(log);
   if (printed.find("The demo's window is open") == std::string::npos)
      ZEMORA_NO_DISPLAY_DEVICE(output);
   EXPECT_EQ(output.find("window=none"), std::string::npos) << output;
   EXPECT_NE(output.find("exit=0"), std::string::npos) << output << printed;
   EXPECT_NE(printed.find("Goodbye from the demo"), std::string::npos) << printed;
   // The run compiled its scripts into the copy and left the source tree as it was.
   EXPECT_FALSE(compiledFilesIn(demo).empty());
   EXPECT_EQ(compiledFilesIn(source), compiledBefore);
}
