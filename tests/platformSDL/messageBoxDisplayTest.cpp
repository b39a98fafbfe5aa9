// A message box on a real (virtual) display, answered from the keyboard the way a player would:
// the box runs in a child game whose script prints the answer, and xdotool presses the key once
// the box's window is there (its text needs the X server's core fonts, package xfonts-base). The
// child has a (generous) time limit, so a box nobody answers cannot hang. A box nobody answers
// must not hold the game either when it is asked to stop: SIGTERM and SIGINT end it.
//
// What it costs besides its own process (an X server, child engines and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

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

// A signal that asks the engine to stop ends it even while a box waits for a person: the box that
// is up closes with its default answer, later ones do not show, and the engine shuts down as it
// would have after the answer. The start-up's boxes (an entry script with a syntax error) and a
// script's box in a running game, with its window open.
TEST(MessageBoxDisplayTest, AQuitSignalEndsTheGameWhileABoxIsUp)
{
   ZEMORA_REQUIRE_DISPLAY();
   struct Case
   {
      const char* script;
      const char* boxTitle;
      int signal;
      int exitCode;
      std::vector<std::string> printed;
   };
   const std::string brokenScript = "echo(\"started\");\nfunction broken( {\n";
   const std::string runningGame = "$pref::Video::allowOpenGL = true;\n"
                                   "function resetCanvas() {}\n"
                                   "function onExit() { echo(\"onExit ran\"); }\n"
                                   "createCanvas(\"Zemora Quit Test\");\n"
                                   "function tick() { schedule(10, 0, tick); }\n"
                                   "tick();\n"
                                   "echo(\"answer:\" @ messageBox(\"Zemora Box Test\", \"Still there?\", \"OkCancel\"));\n";
   const Case cases[] = {
      // The entry script's box, then the start-up's own, which must not wait either.
      {brokenScript.c_str(), "Error", SIGTERM, 1, {"could not be compiled", "Failed to initialize game, shutting down."}},
      {brokenScript.c_str(), "Error", SIGINT, 1, {"Failed to initialize game, shutting down."}},
      {runningGame.c_str(), "Zemora Box Test", SIGTERM, 0, {"answer:1", "onExit ran"}},
   };
   // Each look at the window tree runs the X tools: a calm pace.
   const auto look = std::chrono::milliseconds(100);
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.boxTitle) + ", signal " + std::to_string(c.signal));
      TempDirectory dir;
      dir.writeFile("main.cs", c.script);
      GameProcess game(dir.path().string(), {}, ZEMORA_EXECUTABLE, GameProcess::Answers::ByAPerson);
      ASSERT_TRUE(game.started());
      ASSERT_TRUE(waitUntil([&] { return !XTools::viewableMessageBox(c.boxTitle).empty(); }, std::chrono::seconds(120),
                            look))
         << "the box never showed:\n" << game.output();
      ASSERT_TRUE(game.sendSignal(c.signal));
      EXPECT_EQ(game.waitForExit(60), c.exitCode) << game.output();
      for (const std::string& text : c.printed)
         EXPECT_NE(game.output().find(text), std::string::npos) << text << "\n" << game.output();
      // The box's own process went with the game.
      EXPECT_TRUE(waitUntil([&] { return XTools::viewableMessageBox(c.boxTitle).empty(); },
                            TestSupport::kWaitDeadline, look));
   }
}
