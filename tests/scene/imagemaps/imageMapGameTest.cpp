// Image maps in a running game: the engine runs a script that declares and queries image maps
// over sheets Pillow draws beside it, one of them in a zip archive with a stored and a deflated
// entry made by Python's zipfile.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ImageMapGame, ScriptMethodsCallbacksAndZipEntriesWorkInARunningGame)
{
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("no Python with Pillow");
   TempDirectory tree;
   const std::string game = tree / "game";
   std::filesystem::create_directories(game);
   std::filesystem::create_directories(tree.path() / "lib");
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scripts/lib/check.cs", tree / "lib/check.cs");
   // Scripts run from a mod folder of their own, beside the shared checks, as the script tests do.
   std::filesystem::copy_file(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/imagemaps/imageMapGame.cs", game + "/imageMapGame.cs");
   tree.writeFile("main.cs", "exec(\"lib/check.cs\");\nexec(\"game/imageMapGame.cs\");\n");
   std::string output;
   ASSERT_EQ(runCommand(pythonWithPillow() + " " + shellQuoted(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/imagemaps/imageMapSheets.py") + " " +
                           shellQuoted(game),
                        &output),
             0)
      << output;
   const std::string zip = "import zipfile, sys\n"
                           "with zipfile.ZipFile(sys.argv[1] + '/sheets.zip', 'w') as z:\n"
                           "    z.write(sys.argv[1] + '/full100.png', 'stored.png', zipfile.ZIP_STORED)\n"
                           "    z.write(sys.argv[1] + '/full100.png', 'deflated.png', zipfile.ZIP_DEFLATED)\n"
                           "    kinds = sorted(i.compress_type for i in z.infolist())\n"
                           "assert kinds == [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED], kinds\n";
   ASSERT_EQ(runCommand(pythonWithPillow() + " -c " + shellQuoted(zip) + " " + shellQuoted(game), &output), 0) << output;

   GameProcess process(tree.path().string());
   ASSERT_TRUE(process.started());
   EXPECT_EQ(process.waitForExit(90), 0) << process.output();
   EXPECT_NE(process.output().find("PASSED:"), std::string::npos) << process.output();
   EXPECT_EQ(process.output().find("FAILED:"), std::string::npos) << process.output();
}
