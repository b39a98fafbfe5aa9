// The demo game under a virtual X server: its first screen opens, a real click on Quit (through
// xdotool) ends it, and the engine exits with 0.

#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoSmokeTest, ClickingQuitEndsTheDemo)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (runCommand("xdotool version") != 0)
      GTEST_SKIP() << "xdotool is not installed";
   TempDirectory home;
   const std::string demo = std::string(ZEMORA_TEST_SOURCE_DIR) + "/../demo";
   // Start the demo, wait for its window, click the Quit button (520..620 x 430..460 in the
   // window), and report the engine's exit status.
   const std::string script =
      "ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" + shellQuoted(home.path().string()) + " " +
      shellQuoted(ZEMORA_EXECUTABLE) + " -project " + shellQuoted(demo) + " > " + shellQuoted(home / "out.log") +
      " 2>&1 & pid=$!\n"
      "win=\n"
      "for i in $(seq 1 150); do win=$(xdotool search --name 'Zemora demo' 2>/dev/null | head -1);"
      " [ -n \"$win\" ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
      "if [ -n \"$win\" ]; then sleep 1; xdotool mousemove --window $win 570 445 click 1; fi\n"
      "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
      "kill $pid 2>/dev/null; wait $pid; echo \"exit=$? window=${win:-none}\"\n";
   std::string output;
   runCommand("sh -c " + shellQuoted(script), &output);
   const std::string log = TempDirectory::readFile(home / "out.log");
   if (log.find("The demo's window is open") == std::string::npos)
      GTEST_SKIP() << "the demo found no display device and ran headless: " << output;
   EXPECT_EQ(output.find("window=none"), std::string::npos) << output;
   EXPECT_NE(output.find("exit=0"), std::string::npos) << output << log;
   EXPECT_NE(log.find("Goodbye from the demo"), std::string::npos) << log;
}
