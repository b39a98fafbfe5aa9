// The zemora program as a user starts it: the command line, the entry script, the published
// arguments, the failure boxes, the shutdown order and the exit code.
//
// What it costs besides its own process (child engines): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
   struct ProgramRun
   {
      int exitCode = -1;
      std::string output; ///< stdout and stderr together
   };

   std::string quoted(const std::string& text)
   {
      std::string out = "'";
      for (char c : text)
         out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return out + "'";
   }

   /// Runs zemora in directory with the arguments, each passed as one argument.
   ProgramRun runZemora(const std::string& directory, const std::vector<std::string>& args)
   {
      // Per-user files (saved objects, exported variables) stay inside the test's directory.
      std::string command = "cd " + quoted(directory) + " && ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME=" +
                            quoted(directory + "/userdata") + " timeout 60 " + quoted(ZEMORA_EXECUTABLE);
      for (const std::string& arg : args)
         command += " " + quoted(arg);
      command += " 2>&1";
      ProgramRun run;
      FILE* pipe = popen(command.c_str(), "r");
      if (!pipe)
         return run;
      std::array<char, 4096> buffer;
      size_t got;
      while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
         run.output.append(buffer.data(), got);
      const int status = pclose(pipe);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return run;
   }

   bool contains(const std::string& text, const std::string& part)
   {
      return text.find(part) != std::string::npos;
   }

   /// A script that reports its name, the arguments and the directory, then quits.
   const char* const ReportingScript =
      "echo(\"entry=\" @ $entry @ \" argc=\" @ $Game::argc @ \" argv1=\" @ $Game::argv1 @ \" last=\" @ "
      "$Game::argv[$Game::argc - 1]);\n"
      "echo(\"isfile=\" @ isFile(\"data/marker.txt\"));\n"
      "quit();\n";
}

TEST(Program, ProjectDirectoryWithBlankAndEntryScript)
{
   TempDirectory dir;
   dir.writeFile("my game/start.cs", std::string("$entry = \"start\";\n") + ReportingScript);
   dir.writeFile("my game/main.cs", std::string("$entry = \"main\";\n") + ReportingScript);
   dir.writeFile("my game/data/marker.txt", "x");

   struct Case
   {
      std::vector<std::string> args;
      const char* expected;
   };
   const Case cases[] = {
      // The arguments are published before the project pair is dropped.
      { { "-PROJECT", dir / "my game", "start.cs", "more" }, "entry=start argc=5 argv1=-PROJECT last=more" },
      { { "-project", dir / "my game", "absent.cs" }, "entry=main argc=4 argv1=-project last=absent.cs" },
      { { "-project", dir / "my game" }, "entry=main argc=3 argv1=-project" },
   };
   for (const Case& c : cases)
   {
      const ProgramRun run = runZemora(dir.path().string(), c.args);
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_TRUE(contains(run.output, c.expected)) << run.output;
      // The project directory became the current one, so its files are found by relative name.
      EXPECT_TRUE(contains(run.output, "isfile=1")) << run.output;
   }
}

TEST(Program, MissingProjectFolderIsReportedAndFails)
{
   TempDirectory dir;
   // The current folder holds a game: it must not run in place of the one asked for.
   dir.writeFile("main.cs", std::string("$entry = \"main\";\n") + ReportingScript);
   for (const std::string& missing : { dir / "missing/dir", std::string("no such folder") })
   {
      const ProgramRun run = runZemora(dir.path().string(), { "-project", missing, "main.cs" });
      EXPECT_NE(run.exitCode, 0) << run.output;
      EXPECT_TRUE(contains(run.output, "The project folder \"" + missing + "\" does not exist.")) << run.output;
      EXPECT_FALSE(contains(run.output, "entry=")) << run.output;
   }
}

TEST(Program, APlayedJournalRepeatsTheRecordedSeedAndDraws)
{
   TempDirectory dir;
   // Each run asks for its own seed; playback must use the recorded one all the same.
   dir.writeFile("main.cs",
                 "if ($Game::argv2 $= \"record\") { saveJournal(\"run.jrn\"); setRandomSeed(1234); }\n"
                 "else if ($Game::argv2 $= \"play\") { playJournal(\"run.jrn\"); setRandomSeed(999); }\n"
                 "else setRandomSeed(999);\n"
                 "echo(\"draws=\" @ getRandomSeed() SPC getRandom(1000000) SPC getRandom(1000000) SPC getRandom(5, 9));\n"
                 "quit();\n");
   const ProgramRun recorded = runZemora(dir.path().string(), { "main.cs", "record" });
   const ProgramRun played = runZemora(dir.path().string(), { "main.cs", "play" });
   const ProgramRun unjournalled = runZemora(dir.path().string(), { "main.cs", "free" });
   auto draws = [](const std::string& output) {
      const size_t at = output.find("draws=");
      return at == std::string::npos ? std::string("<none>") : output.substr(at, output.find('\n', at) - at);
   };
   EXPECT_EQ(recorded.exitCode, 0) << recorded.output;
   EXPECT_EQ(played.exitCode, 0) << played.output;
   EXPECT_TRUE(contains(recorded.output, "draws=1234 ")) << recorded.output;
   EXPECT_EQ(draws(played.output), draws(recorded.output)) << played.output;
   // Without a journal the seed asked for is the one used.
   EXPECT_TRUE(contains(unjournalled.output, "draws=999 ")) << unjournalled.output;
}

TEST(Program, LoneProjectArgumentIsTakenAsAScriptName)
{
   TempDirectory dir;
   dir.writeFile("main.cs", std::string("$entry = \"main\";\n") + ReportingScript);
   const ProgramRun run = runZemora(dir.path().string(), { "-project" });
   EXPECT_EQ(run.exitCode, 0);
   EXPECT_TRUE(contains(run.output, "entry=main argc=2 argv1=-project")) << run.output;
}

TEST(Program, MissingEntryScriptShowsBothBoxesAndExitsWithZero)
{
   TempDirectory dir;
   const ProgramRun run = runZemora(dir.path().string(), { "nothing.cs" });
   EXPECT_EQ(run.exitCode, 0);
   EXPECT_TRUE(contains(run.output, "Failed to open \"main.cs\".")) << run.output;
   EXPECT_TRUE(contains(run.output, "Failed to initialize game, shutting down.")) << run.output;
   EXPECT_LT(run.output.find("Failed to open"), run.output.find("Failed to initialize")) << run.output;
}

TEST(Program, OnExitRunsBeforeTheObjectsAreDeleted)
{
   TempDirectory dir;
   dir.writeFile("main.cs",
                 "setCompanyAndProduct(\"Tests\", \"Exit\");\n"
                 "new ScriptObject(Keeper) { note = \"kept\"; };\n"
                 "function onExit() { Keeper.save(\"marker.cs\"); }\n"
                 "schedule(50, 0, quit);\n");
   const ProgramRun run = runZemora(dir.path().string(), {});
   EXPECT_EQ(run.exitCode, 0) << run.output;
   // The object could still save itself: onExit ran while it existed.
   const std::string marker = TempDirectory::readFile(dir / "userdata/Tests/Exit/marker.cs");
   EXPECT_TRUE(contains(marker, "Keeper")) << run.output;
   EXPECT_TRUE(contains(marker, "kept")) << marker;
}

TEST(Program, ShutdownTakesProfilesStillInUseQuietly)
{
   // The profiles' group goes before "GuiGroup", which holds the canvas and closed dialogs, so at
   // shutdown their controls still use them: expected, and no warning; a game deleting one earlier
   // is still told.
   TempDirectory dir;
   dir.writeFile("main.cs",
                 "new GuiControlProfile(GuiDefaultProfile);\n"
                 "new GuiControlProfile(ShownProfile);\n"
                 "new GuiControlProfile(EarlyProfile);\n"
                 "GuiGroup.add(new GuiControl(Shown) { profile = ShownProfile; });\n"
                 "GuiGroup.add(new GuiControl(Early) { profile = EarlyProfile; });\n"
                 "EarlyProfile.delete();\n"
                 "quit();\n");
   const ProgramRun run = runZemora(dir.path().string(), {});
   EXPECT_EQ(run.exitCode, 0) << run.output;
   EXPECT_TRUE(contains(run.output, "\"EarlyProfile\" deleted while in use")) << run.output;
   EXPECT_FALSE(contains(run.output, "\"ShownProfile\" deleted")) << run.output;
   EXPECT_FALSE(contains(run.output, "\"GuiDefaultProfile\" deleted")) << run.output;
}
