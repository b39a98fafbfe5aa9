// A message box on a real (virtual) display, answered from the keyboard the way a player would:
// the box runs in a child game whose script prints the answer, and xdotool presses the key once
// the box's window is there (its text needs the X server's core fonts, package xfonts-base). The
// child has a (generous) time limit, so a box nobody answers cannot hang.
//
// What it costs besides its own process (an X server, child engines and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(MessageBoxDisplayTest, KeysPressTheDefaultAndTheEscapeButtons)
{
   ZEMORA_REQUIRE_DISPLAY();
   struct Case
   {
      const char* buttons;
      const char* key;
      const char* answer;
   };
   const Case cases[] = {
      {"SaveDontSave", "Escape", "4"},   // No, the last button
      {"SaveDontSave", "Return", "1"},   // Yes, the first
      {"RetryCancel", "Return", "3"},
   };
   for (const Case& c : cases)
   {
      // A box the server could not show at all (the child says why) is tried once more: that is
      // the display's trouble, not the answer's; a wrong answer fails at once.
      std::string output;
      for (int attempt = 0; attempt < 2; ++attempt)
      {
         TempDirectory dir;
         dir.writeFile("main.cs", std::string("echo(\"answer:\" @ messageBox(\"Zemora Box Test\", \"Save?\", \"") +
                                     c.buttons + "\", \"Question\"));\nquit();\n");
         // The box is a bare window (no window manager here): found through the window tree. Its
         // name is set before it is mapped, and focusing a window that is not yet viewable is an X
         // error that ends xdotool, so the presser waits until the box is viewable. It presses
         // again, paced, until the child has ended: the verdict is the answer the child printed.
         const std::string doneFile = dir.path().string() + "/done";
         std::thread presser([&] {
            commandOutput(". " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/support/waitUntil.sh") +
                          "; press() { [ -e " + shellQuoted(doneFile) + " ] && return 0;"
                          " w=$(xwininfo -root -tree | grep '\"Zemora Box Test\"' | awk '{print $1}' | head -n 1);"
                          " if [ -n \"$w\" ] && xwininfo -id $w 2>/dev/null | grep -q IsViewable; then"
                          " timeout 10 xdotool windowfocus --sync $w key " + std::string(c.key) +
                          " 2>/dev/null && sleep 0.5; fi; return 1; }; waitUntil 300 press");
         });
         // The child's error output says why, should the box not have been shown at all. Its time
         // limit only ends a box that nobody could answer.
         output = commandOutput("cd '" + dir.path().string() + "' && ZEMORA_AUTO_ANSWER=0 timeout 240 " + ZEMORA_EXECUTABLE +
                      " main.cs 2>&1");
         dir.writeFile("done", "");   // a presser still looking for the box stops
         presser.join();
         if (output.find("the box could not be shown") == std::string::npos)
            break;
      }
      EXPECT_NE(output.find(std::string("answer:") + c.answer), std::string::npos) << c.buttons << " " << c.key << "\n"
                                                                                  << output;
   }
}
