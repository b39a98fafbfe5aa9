// A scene save that the file-size limit cuts short, in a game run as a child process with a
// limit (as `ulimit -f` sets it) and with SIGXFSZ ignored (as a shell's `trap '' XFSZ` does), so
// the write fails instead of ending the game: the scene file saved before must stay whole.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace
{
   /// Sets the file-size limit and ignores SIGXFSZ while it lives; a child spawned meanwhile
   /// inherits both.
   class FileSizeLimit
   {
   public:
      explicit FileSizeLimit(rlim_t bytes)
      {
         getrlimit(RLIMIT_FSIZE, &mPrevious);
         rlimit limited = mPrevious;
         limited.rlim_cur = bytes;
         setrlimit(RLIMIT_FSIZE, &limited);
         mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
      }
      ~FileSizeLimit()
      {
         setrlimit(RLIMIT_FSIZE, &mPrevious);
         std::signal(SIGXFSZ, mPreviousHandler);
      }

   private:
      rlimit mPrevious{};
      void (*mPreviousHandler)(int) = SIG_DFL;
   };

   // One object saved (well under the limit), then three thousand (far over it) under the same
   // name, then the file read back.
   const char* const kGame = R"(
new z2dSceneGraph(LimitScene);
LimitScene.addToScene(new z2dSceneObject());
echo("FIRST " @ LimitScene.saveScene("limited.2dsg"));
for (%i = 0; %i < 3000; %i++)
   LimitScene.addToScene(new z2dSceneObject());
echo("SECOND " @ LimitScene.saveScene("limited.2dsg"));
echo("RELOAD " @ LimitScene.loadScene("limited.2dsg") SPC LimitScene.getSceneObjectCount());
quit();
)";
}

TEST(Z2DSceneSaveLimit, ASaveCutShortByTheFileSizeLimitLeavesTheOldFileWhole)
{
   TempDirectory game;
   game.writeFile("main.cs", kGame);
   std::unique_ptr<GameProcess> process;
   {
      const FileSizeLimit limit(64 * 1024);
      process = std::make_unique<GameProcess>(game.path().string());
   }
   ASSERT_TRUE(process->started());
   EXPECT_EQ(process->waitForExit(120), 0) << process->output();
   const std::string output = process->output();
   EXPECT_NE(output.find("FIRST 1"), std::string::npos) << output;
   EXPECT_NE(output.find("SECOND 0"), std::string::npos) << output;
   EXPECT_NE(output.find("z2dSceneGraph::saveScene() - Could not write SceneGraph contents"), std::string::npos) << output;
   // The one object and the graph's tile map, written with it.
   EXPECT_NE(output.find("RELOAD 1 2"), std::string::npos) << output;
   // Saved under the per-user folder the game process is given, in the default company's name.
   const std::filesystem::path saved = game.path() / "home/Hollowmill/Zemorakit";
   EXPECT_TRUE(std::filesystem::exists(saved / "limited.2dsg"));
   EXPECT_FALSE(std::filesystem::exists(saved / "limited.2dsg.new"));
}
