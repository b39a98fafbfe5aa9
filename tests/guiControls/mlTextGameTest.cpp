// A game whose mark-up text names a face that climbs out of the font cache folder: the game lays
// the text out on its canvas (the text after the tag included) and no file of that name appears
// in the game's folder, the per-user folder or the temporary folder.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
class MLTextGame : public DisplayTest
{
};

TEST_F(MLTextGame, AnUnsafeFaceInTheTextPlacesNoFile)
{
   TempDirectory game;
   TempDirectory temporary;
   game.writeFile("main.cs",
                  "$pref::Video::allowOpenGL = true;\n"
                  "$pref::Video::displayDevice = \"OpenGL\";\n"
                  "$pref::Video::windowedRes = \"640 480 32\";\n"
                  "$pref::Video::fullScreen = false;\n"
                  "$GUI::fontCacheDirectory = \"fonts\";\n"
                  "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };\n"
                  "function Text::onResize(%this, %width, %height)\n"
                  "{\n"
                  "   echo(\"resized \" @ %width @ \" \" @ %height);\n"
                  "   schedule(0, 0, quit);\n"
                  "}\n"
                  "if (!createCanvas(\"Mark-up text\", 640, 480))\n"
                  "   quit();\n"
                  "new GuiControl(Page) { extent = \"640 480\";\n"
                  "   new GuiMLTextCtrl(Text) { position = \"10 10\"; extent = \"300 10\";\n"
                  "      text = \"before<font:../../zz_escape_face:40>after the tag\\nand a second line\"; };\n"
                  "};\n"
                  "Canvas.setContent(Page);\n");
   const char* previous = std::getenv("TMPDIR");
   const std::string previousTemporary = previous ? previous : "";
   setenv("TMPDIR", temporary.path().c_str(), 1);
   GameProcess run(game.path().string());
   if (previous)
      setenv("TMPDIR", previousTemporary.c_str(), 1);
   else
      unsetenv("TMPDIR");
   ASSERT_TRUE(run.started());
   ASSERT_TRUE(run.waitForOutput("resized 300 ", 60)) << run.output();
   EXPECT_EQ(run.waitForExit(60), 0) << run.output();

   // Two lines, the first as tall as the 40-pixel face the tag made (kept in memory only).
   const std::string output = run.output();
   const size_t at = output.find("resized 300 ");
   const int height = std::atoi(output.c_str() + at + 12);
   EXPECT_GT(height, 40 + 14) << output;
   EXPECT_NE(output.find("zz_escape_face"), std::string::npos) << "the font layer's warning names the face";

   // The game's folder holds its per-user folder; "../.." from any folder inside it stays within
   // the game's parent, looked at too. Other programs' folders may come and go there meanwhile,
   // so find's complaints are not the verdict, its findings are.
   std::string found;
   // runCommand appends its own "2>&1", which would override a redirection written on the last
   // command: the searches' complaints go away inside a group of their own.
   runCommand("{ { find " + shellQuoted(game.path().string()) + " " + shellQuoted(temporary.path().string()) +
                 " -name '*zz_escape_face*'; find " + shellQuoted(game.path().parent_path().string()) +
                 " -maxdepth 2 -name '*zz_escape_face*'; } 2>/dev/null; }",
              &found);
   EXPECT_EQ(found, "");
}
} // namespace
