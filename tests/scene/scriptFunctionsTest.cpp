// The 2D utility and vector script functions: the messages of refused calls, the vector table
// checked against Python, the texture limit without a display, and the fatal assertion of a game.
// ctest: PROCESSORS 2

#include "scene/defaultScene.h"
#include "scene/sceneGraph.h"
#include "gl/platformGL.h"
#include "support/glTestContext.h"
#include "support/xvfbDisplay.h"
#include "support/gameProcess.h"
#include "support/gameTreeSupport.h"
#include "support/pythonSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
   // The function's name comes first and its arguments follow, already as text. Starting the
   // simulation here lets a test make a call with no set-up of its own.
   std::string call(const std::vector<std::string>& nameAndArguments)
   {
      startSimForTests();
      return callScriptFunction(nameAndArguments);
   }

   // A file that cannot be opened gives an empty string, not an error.
   std::string fileText(const std::string& path)
   {
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
   }
}

TEST(Z2DScriptFunctions, RefusedCallsPrintTheirMessageAndAnswerEmpty)
{
   struct Case
   {
      std::vector<std::string> call;
      std::string result;
      std::string message;
   };
   // Functions that return a number answer "0" when refused, those that return a vector or
   // rectangle answer an empty string. Words such as nan and inf are refused with the same message
   // as a missing word.
   const Case cases[] = {
      {{"bits", ""}, "0", "bits() - Invalid number of parameters!"},
      {{"bits", " \t "}, "0", "bits() - Invalid number of parameters!"},
      {{"z2dVectorAdd", "1 2", "3"}, "", "z2dVectorAdd() - Invalid number of parameters!"},
      {{"z2dVectorSub", "", "1 1"}, "", "z2dVectorSub() - Invalid number of parameters!"},
      {{"z2dVectorMult", "1 1", "nan 1"}, "", "z2dVectorMult() - Invalid number of parameters!"},
      {{"z2dVectorScale", "4", "2"}, "", "z2dVectorScale() - Invalid number of parameters!"},
      {{"z2dVectorNormalise", "inf 0"}, "", "z2dVectorNormalise() - Invalid number of parameters!"},
      {{"z2dVectorDot", "1", "1 1"}, "0", "z2dVectorDot() - Invalid number of parameters!"},
      {{"z2dVectorCompare", "1 1", "1"}, "0", "z2dVectorCompare() - Invalid number of parameters!"},
      {{"z2dVectorDistance", "1 1", ""}, "0", "z2dVectorDistance() - Invalid number of parameters!"},
      {{"z2dAngleBetween", "1", "1 0"}, "0", "z2dAngleBetween() - Invalid number of parameters!"},
      {{"z2dAngleToPoint", "1 0", "-nan 0"}, "0", "z2dAngleToPoint() - Invalid number of parameters!"},
      {{"z2dVectorLength", "7"}, "0", "z2dVectorLength() - Invalid number of parameters!"},
      {{"z2dRectNormalise", "1 2", "3"}, "", "z2dRectNormalise() - Invalid number of parameters!"},
   };
   for (const Case& c : cases)
   {
      // A new capture for each row, so a message printed by an earlier row cannot satisfy this
      // one.
      ConsoleCapture capture;
      EXPECT_EQ(call(c.call), c.result) << c.call[0];
      EXPECT_TRUE(capture.contains(c.message)) << c.call[0];
   }
   // The scale itself is a plain number and needs no second word.
   EXPECT_EQ(call({"z2dVectorScale", "1 2", "3"}), "3.000000 6.000000");
}

TEST(Z2DScriptFunctions, BitsReadsALongListInOneWalk)
{
   // The list mixes space, tab and newline as separators and repeats its values 100000 times each.
   // A reader that searched from the start again for every word would take billions of steps on
   // it.
   std::string list;
   for (int i = 0; i < 200000; ++i)
      list += i % 2 ? "31\t" : "-1 ";
   list += "\n64";
   // Bit numbers wrap at 32, and repeated ones are merged, not added: 2147483648 for bit 31 plus 1
   // for bit 0. The answer has to be unsigned, since bit 31 would make a signed one negative.
   EXPECT_EQ(call({"bits", list}), "2147483649") << "-1 and 31 are bit 31, 64 is bit 0";
}

TEST(Z2DScriptFunctions, BeginSceneRefusesWhatIsNoSceneGraph)
{
   startSimForTests();
   // The name belongs to a real object of the wrong kind, so finding it is not enough and its type
   // has to be checked too.
   runScript("new ScriptObject(Z2DNotAGraph);");
   ConsoleCapture capture;
   call({"z2dBeginScene", "Z2DNotAGraph"});
   EXPECT_TRUE(capture.contains("z2dBeginScene() - Couldn't find/Invalid Scene-Graph Object 'Z2DNotAGraph'."));
   EXPECT_EQ(gDefaultSceneGraph, nullptr);
   // Drops the refusal's message, so that the emptiness check below sees only the second call.
   capture.clear();
   call({"z2dBeginScene"});
   EXPECT_TRUE(capture.texts().empty()) << "no argument ends the scene without a complaint";
   EXPECT_EQ(gDefaultSceneGraph, nullptr);
}

TEST(Z2DScriptFunctions, MaxTextureSizeIsZeroWithoutADisplayAndSilent)
{
   ConsoleCapture capture;
   EXPECT_EQ(call({"getZ2DMaxTextureSize"}), "0");
   // Any console text fails this, not just a particular warning.
   EXPECT_TRUE(capture.texts().empty());
}

TEST(VectorTable, MatchesPython)
{
   const std::string table = std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/scene/testVectorTable.cs";
   const std::string program = fileText(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/vectorTable.py");
   // Starts at a failing value, so a status that is never filled in cannot pass for success.
   int status = -1;
   const std::string output = runPython(ZEMORA_TEST_SOURCE_DIR, program, {table}, &status);
   ASSERT_EQ(status, 0) << output;
   std::istringstream lines(output);
   std::string line;
   int rows = 0;
   while (std::getline(lines, line))
   {
      ++rows;
      // A line reads "label = value | value". The first " = " and the last " | " are taken: in "f
      // 1 = 2 | 2" they are at 3 and 7, so one character from 6 is compared with the text from 10.
      const size_t equals = line.find(" = ");
      const size_t bar = line.rfind(" | ");
      ASSERT_NE(equals, std::string::npos);
      ASSERT_NE(bar, std::string::npos);
      EXPECT_EQ(line.substr(bar + 3), line.substr(equals + 3, bar - equals - 3)) << line.substr(0, equals);
   }
   // With no output the loop would pass without comparing anything, so a minimum number of rows is
   // required.
   EXPECT_GE(rows, 30) << "every table row is read";
}

TEST(Z2DScriptFunctions, AssertISVEndsTheGameWithAFatalReport)
{
   // Declared before the game so that it is destroyed after it, and the folder outlasts the
   // process running in it.
   TempDirectory dir;
   dir.writeFile("main.cs", "echo(\"before\");\nz2dAssertISV(false, \"the level is broken\");\necho(\"after\");\nquit();\n");
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   // The script's own quit() comes after the assertion, so the exit code 1 has to come from the
   // assertion.
   EXPECT_EQ(game.waitForExit(60), 1);
   const std::string output = game.output();
   // What stands between the brackets is not checked, so the report is matched in two pieces
   // around it.
   EXPECT_NE(output.find("Fatal-ISV: ("), std::string::npos) << output;
   EXPECT_NE(output.find(") the level is broken"), std::string::npos) << output;
   EXPECT_EQ(output.find("after"), std::string::npos) << output;
}

namespace
{
   /// GL_MAX_TEXTURE_SIZE of Mesa, asked through a context of the test's own.
   int mesaMaxTextureSize()
   {
      startSimForTests();
      GLTestContext context(16, 16);
      if (!context.ok())
         return -1;
      // Stays 0 if the query writes nothing. The caller asks for a value above 0, which catches
      // this as well as the -1 for a missing context.
      GLint size = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
      return size;
   }
}

// Adds nothing to DisplayTest but a suite name. GoogleTest does not let TEST and TEST_F share one
// suite, so the display test cannot sit under Z2DScriptFunctions.
class Z2DDisplayFunctions : public DisplayTest
{
};

TEST_F(Z2DDisplayFunctions, MaxTextureSizeIsMesasOnceTheCanvasIsOpen)
{
   const int expected = mesaMaxTextureSize();
   ASSERT_GT(expected, 0);
   TempDirectory dir;
   // The video preferences are set before createCanvas, which is to open a window with them. If
   // the canvas fails, the second echo is skipped and its check below fails.
   dir.writeFile("main.cs",
                 "$pref::Video::allowOpenGL = true;\n"
                 "$pref::Video::displayDevice = \"OpenGL\";\n"
                 "$pref::Video::windowedRes = \"640 480 32\";\n"
                 "$pref::Video::fullScreen = false;\n"
                 "echo(\"before canvas: \" @ getZ2DMaxTextureSize());\n"
                 "if (createCanvas(\"Z2D texture limit\", 640, 480))\n"
                 "   echo(\"with canvas: \" @ getZ2DMaxTextureSize());\n"
                 "quit();\n");
   GameProcess game(dir.path().string());
   ASSERT_TRUE(game.started());
   EXPECT_EQ(game.waitForExit(60), 0);
   const std::string output = game.output();
   EXPECT_NE(output.find("before canvas: 0\n"), std::string::npos) << output;
   // The newline closes the number, so 4096 would not match the start of 40960.
   EXPECT_NE(output.find("with canvas: " + std::to_string(expected) + "\n"), std::string::npos) << output;
   EXPECT_EQ(output.find("Could not load this GL function"), std::string::npos) << output;
}
