// The whole set of registered self-tests, run by a game through `unitTest_runTests()` in a
// temporary game folder: with the fixtures copied in every test passes; without them the zip
// tests and the behaviour test report what they miss and the run answers false.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
   const std::string gFixtures = std::string(ZEMORA_TEST_SOURCE_DIR) + "/util/data/unitTests";

   const char* const gMainScript =
      "$Scripts::ignoreDSOs = true;\n"
      "$result = unitTest_runTests();\n"
      "echo(\"unitTest_runTests answered \" @ $result);\n"
      "quit();\n";

   /// Runs the game in the folder to its end; its output.
   std::string runGame(const TempDirectory& game)
   {
      game.writeFile("main.cs", gMainScript);
      GameProcess process(game.path().string());
      // The zip tests write five thousand entries: slow under the sanitizers.
      EXPECT_EQ(process.waitForExit(600), 0);
      return process.output();
   }

   TEST(SelfTestGame, WithTheFixturesEveryRegisteredTestPasses)
   {
      TempDirectory game;
      std::filesystem::copy(gFixtures, game / "unitTests", std::filesystem::copy_options::recursive);
      const std::string output = runGame(game);

      EXPECT_NE(output.find("-- Running all unit tests"), std::string::npos) << output;
      for (const char* name : {"Zip/Misc", "Zip/Read", "Zip/Write", "Components/BehaviorComponent", "Components/Composition",
                               "Types/Vector", "Components/SimpleComponent", "Component/MoreAdvancedComponent"})
         EXPECT_NE(output.find(std::string("-- Testing: ") + name + "\n"), std::string::npos) << name;
      EXPECT_NE(output.find("-- No reported failures"), std::string::npos) << output;
      EXPECT_EQ(output.find("** "), std::string::npos) << output;
      // The component tests build trees before registering them: no callback goes to object 0.
      EXPECT_EQ(output.find("has no namespace"), std::string::npos) << output;
      EXPECT_NE(output.find("unitTest_runTests answered 1"), std::string::npos) << output;
      // The zip tests wrote into the game's folder, never beside the fixtures.
      EXPECT_TRUE(std::filesystem::exists(game / "unitTests/zip/WriteTons.zip"));
      EXPECT_FALSE(std::filesystem::exists(gFixtures + "/zip/WriteTons.zip"));
   }

   TEST(SelfTestGame, WithoutTheFixturesTheRunReportsWhatIsMissing)
   {
      TempDirectory game;
      const std::string output = runGame(game);

      EXPECT_NE(output.find("** Failed: Unable to open zip file"), std::string::npos) << output;
      EXPECT_NE(output.find("** Failed: Unable to find behavior unit test script file."), std::string::npos) << output;
      EXPECT_EQ(output.find("-- No reported failures"), std::string::npos) << output;
      EXPECT_NE(output.find("unitTest_runTests answered 0"), std::string::npos) << output;
   }
}
