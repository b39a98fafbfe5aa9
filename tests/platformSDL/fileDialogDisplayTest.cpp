// A real save dialog on a virtual display: the game's SaveFileDialog runs the desktop's dialog
// program (zenity) in a child engine with the automatic answer off; xdotool types a file name into
// the dialog and presses Return, as a player would, and the script prints the path it received.
// The name holds a space, an apostrophe and shell characters: the dialog is started with an
// argument list and its answer read from its output, so no shell ever sees what was typed. A
// signal that asks the game to stop cancels a dialog nobody answers.
// ctest: PROCESSORS 2

#include "support/desktopPlayer.h"
#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/waitUntil.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

TEST(FileDialogDisplayTest, ANameTypedIntoTheSaveDialogReachesTheScript)
{
   ZEMORA_REQUIRE_DISPLAY();
   ASSERT_FALSE(commandOutput("command -v zenity").empty()) << "the dialog program (package zenity) is missing";
   TempDirectory game;
   game.writeFile("saves/keep.txt", "");
   game.writeFile("main.cs", "new SaveFileDialog(dlg) { Title = \"Save the game\"; };\n"
                             "dlg.DefaultPath = \"" + (game / "saves") + "\";\n"
                             "if (dlg.Execute()) echo(\"saved:\" @ dlg.FileName @ \"|\"); else echo(\"cancelled\");\n"
                             "quit();\n");
   const std::string typed = "my game's save; $(touch pwned).txt";
   int attempts = 0;
   const std::string output = playGame(game, [&] {
      const std::string dialog = visibleWindowId("Save the game");
      // The name field has the focus when the dialog opens. Every few looks the name is typed
      // afresh over what is there (should the first keys have come before the field was ready).
      if (dialog.empty() || attempts++ % 20 != 0)
         return;
      xdotool("windowfocus --sync " + dialog + " key ctrl+a type --delay 15 " + shellQuoted(typed));
      xdotool("windowfocus --sync " + dialog + " key Return");
   });
   EXPECT_GT(attempts, 0) << "the dialog never opened\n" << output;
   EXPECT_NE(output.find("saved:" + (game / "saves") + "/" + typed + "|"), std::string::npos) << output;
   EXPECT_FALSE(std::filesystem::exists(game / "saves/pwned")) << "nothing typed was run";
   EXPECT_FALSE(std::filesystem::exists(game / "pwned")) << "nothing typed was run";
}

// Nobody answers the dialog, and the game is asked to stop: the dialog closes as cancelled, and the
// game ends the orderly way.
TEST(FileDialogDisplayTest, AQuitSignalCancelsTheDialogAndEndsTheGame)
{
   ZEMORA_REQUIRE_DISPLAY();
   ASSERT_FALSE(commandOutput("command -v zenity").empty()) << "the dialog program (package zenity) is missing";
   TempDirectory game;
   game.writeFile("main.cs", "function onExit() { echo(\"onExit ran\"); }\n"
                             "function tick() { schedule(10, 0, tick); }\n"
                             "tick();\n"
                             "new OpenFileDialog(dlg) { Title = \"Open a level\"; };\n"
                             "if (dlg.Execute()) echo(\"chosen\"); else echo(\"cancelled\");\n");
   GameProcess player(game.path().string(), {}, ZEMORA_EXECUTABLE, GameProcess::Answers::ByAPerson);
   ASSERT_TRUE(player.started());
   ASSERT_TRUE(waitUntil([&] { return !visibleWindowId("Open a level").empty(); }, std::chrono::seconds(120),
                         std::chrono::milliseconds(100)))
      << "the dialog never opened\n" << player.output();
   ASSERT_TRUE(player.sendSignal(SIGTERM));
   EXPECT_EQ(player.waitForExit(60), 0) << player.output();
   EXPECT_NE(player.output().find("cancelled"), std::string::npos) << player.output();
   EXPECT_NE(player.output().find("onExit ran"), std::string::npos) << player.output();
   EXPECT_TRUE(waitUntil([&] { return visibleWindowId("Open a level").empty(); }, TestSupport::kWaitDeadline,
                         std::chrono::milliseconds(100)));
}
