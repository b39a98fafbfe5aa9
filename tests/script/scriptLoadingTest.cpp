// exec and its choice between a script and its compiled file, compile, getDSOPath, export and the
// journaled exec, in a small game tree of their own.

#include "script/codeBlock.h"
#include "core/resManager.h"
#include "platform/gameInterface.h"
#include "platform/platformFile.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace
{
   // The first element is the script function's name and the others are its arguments, so numbers
   // and flags are passed as text, as in "0" and "1".
   std::string call(const std::vector<std::string>& args)
   {
      return callScriptFunction(args);
   }

   /// The bytes of a compiled file of text (version word included), with the version replaced
   /// when asked.
   std::string compiledBytes(const std::string& text, U32 version = 41)
   {
      // The name given here is fixed, yet the result is compared with files compiled from scripts
      // of other names such as game/a.cs. The comparisons hold only while the compiled form does
      // not depend on the script's name.
      CodeBlock block;
      U8* data = nullptr;
      U32 size = 0;
      // Text that does not compile gives an empty string; the helper itself reports no failure.
      if (!block.compileToBuffer("x.cs", text.c_str(), data, size))
         return "";
      std::string bytes(reinterpret_cast<char*>(data), size);
      // The buffer belongs to the caller once compileToBuffer succeeds, so it is freed here, after
      // the string has taken its copy.
      delete[] data;
      // The version word is the first four bytes. It is overwritten even when no version is asked
      // for, so the default of 41 has to match what the engine writes, or every comparison with a
      // real compiled file fails.
      std::memcpy(bytes.data(), &version, 4);
      return bytes;
   }

   // Moves the modification time into the past. Files written one after another could get times
   // too close to order, so the tests set ages many seconds apart instead of relying on the order
   // of writing.
   void setAge(const std::string& path, int secondsAgo)
   {
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
   }

   class ScriptLoadingTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         // The console's variables outlive a test, so $ran is emptied here; a value left by an
         // earlier test could otherwise pass for a script that ran.
         GameTreeTest::SetUp();
         Con::setBoolVariable("$Scripts::ignoreDSOs", false);
         Con::setVariable("$ran", "");
      }
      void TearDown() override
      {
         // A test may end with this setting switched on, and it would then change how exec behaves
         // in the tests after it.
         Con::setBoolVariable("$Scripts::ignoreDSOs", false);
         GameTreeTest::TearDown();
      }

      /// Makes the files known to the resource manager (files written later must be added).
      void scan() { ResourceManager::addPath(dir.path().c_str(), false); }
   };

   // Matches a part of a line, so the expected texts can leave out the temporary folder's path,
   // which the messages may contain.
   bool anyLineHas(const ConsoleCapture& capture, const std::string& part)
   {
      for (const auto& line : capture.lines())
         if (line.text.find(part) != std::string::npos)
            return true;
      return false;
   }
}

TEST_F(ScriptLoadingTest, CompiledFileIsChosenByAgeVersionAndSettings)
{
   // The script and the prepared compiled file set $ran to different values, so the value left
   // behind tells which of the two was executed.
   const std::string script = "$ran = \"text\";";
   const std::string oldCompiled = compiledBytes("$ran = \"old compiled\";");
   // One state of the disk and the settings, with what exec must make of it. $ran alone cannot
   // tell a fresh compile from a plain run of the text, since both leave "text"; the printed line
   // and the compiled file's contents separate them.
   struct Case
   {
      const char* what;
      bool withScript;
      const char* compiled;      ///< "none", "old" (older than the script), "new", "version40",
                                 ///< "damaged" (newer, cut short as by a write that never finished),
                                 ///< "empty" or "zeros" (newer: what a power cut may leave of a
                                 ///< compiled file, written without waiting for the disk)
      bool ignoreDSOs;
      const char* expectedRun;   ///< the value $ran ends with
      const char* expectedRoad;  ///< a line the road prints
      bool compiledFileAfter;    ///< whether a compiled file of the script's text exists afterwards
   };
   // In the stale row the script is 50 seconds old and the compiled file 100, so the text is
   // compiled again and $ran ends as "text". With the script absent, the same old file is loaded,
   // as there is nothing newer to prefer. In the ignored row the old compiled file stays on disk
   // untouched, hence false in the last column.
   const Case cases[] = {
      { "fresh script", true, "none", false, "text", "Compiling ", true },
      { "up-to-date compiled file", true, "new", false, "old compiled", "Loading compiled script ", false },
      { "stale compiled file", true, "old", false, "text", "Compiling ", true },
      { "compiled file alone", false, "old", false, "old compiled", "Loading compiled script ", false },
      { "wrong version", true, "version40", false, "text", "exec: Found an old DSO (", true },
      { "compiled files ignored", true, "old", true, "text", "Executing ", false },
      { "damaged compiled file", true, "damaged", false, "text", "Compiling ", true },
      { "empty compiled file", true, "empty", false, "text", "Compiling ", true },
      { "compiled file of zeros", true, "zeros", false, "text", "Compiling ", true },
   };
   int index = 0;
   for (const Case& c : cases)
   {
      // Each case gets a folder of its own (case0, case1 and so on), so no case finds a script or
      // compiled file left by the one before.
      const std::string folder = "case" + std::to_string(index++);
      const std::string scriptPath = dir / (folder + "/x.cs");
      const std::string compiledPath = scriptPath + ".dso";
      if (c.withScript)
         dir.writeFile(folder + "/x.cs", script);
      const std::string kind = c.compiled;
      // The first 40 bytes still hold the right version word, so the version check alone cannot
      // turn this file away.
      if (kind == "damaged")
         dir.writeFile(folder + "/x.cs.dso", compiledBytes(script).substr(0, 40));
      else if (kind == "empty" || kind == "zeros")
         dir.writeFile(folder + "/x.cs.dso", std::string(kind == "empty" ? 0 : compiledBytes(script).size(), '\0'));
      else if (kind != "none")
         dir.writeFile(folder + "/x.cs.dso", kind == "version40" ? compiledBytes(script, 40) : oldCompiled);
      // Ages are set after both files are written, because writing would reset the modification
      // time. A "new" compiled file gets no age at all: it has just been written and so is newer
      // than the 50-second-old script.
      if (c.withScript)
         setAge(scriptPath, 50);
      if (kind == "old")
         setAge(compiledPath, 100);
      // At 10 seconds old these files are newer than the script, so by age they would be loaded;
      // only their contents can get them refused.
      if (kind == "version40" || kind == "damaged" || kind == "empty" || kind == "zeros")
         setAge(compiledPath, 10);
      scan();
      Con::setBoolVariable("$Scripts::ignoreDSOs", c.ignoreDSOs);
      // Several rows expect the same value, so one left by the previous row must not count for
      // this one.
      Con::setVariable("$ran", "");

      ConsoleCapture capture;
      EXPECT_EQ(call({ "exec", folder + "/x.cs" }), "1") << c.what;
      EXPECT_STREQ(Con::getVariable("$ran"), c.expectedRun) << c.what;
      EXPECT_TRUE(anyLineHas(capture, c.expectedRoad)) << c.what;
      // Compares contents, not mere existence: in the up-to-date row a compiled file is still
      // there afterwards, but it holds the old compiled text and not the script's.
      const bool compiledHoldsText = TempDirectory::readFile(compiledPath) == compiledBytes(script);
      EXPECT_EQ(compiledHoldsText, c.compiledFileAfter) << c.what;
   }
}

TEST_F(ScriptLoadingTest, SecondExecLoadsTheCompiledFileWithoutCompiling)
{
   dir.writeFile("game/a.cs", "$ran = $ran @ \"a\";");
   // Makes the script clearly older than the compiled file which the first exec is about to write,
   // so the second exec finds that file up to date.
   setAge(dir / "game/a.cs", 50);
   scan();
   EXPECT_EQ(call({ "exec", "game/a.cs" }), "1");
   // Capturing starts only after the first exec, whose own "Compiling" line would break the last
   // check.
   ConsoleCapture capture;
   EXPECT_EQ(call({ "exec", "game/a.cs" }), "1");
   // Each run appends one letter, so "aa" shows that the second exec really ran the script.
   EXPECT_STREQ(Con::getVariable("$ran"), "aa");
   EXPECT_TRUE(anyLineHas(capture, "Loading compiled script "));
   EXPECT_FALSE(anyLineHas(capture, "Compiling "));
}

TEST_F(ScriptLoadingTest, UnwritableDirectoryRunsFromMemoryWithAWarning)
{
   dir.writeFile("game/a.cs", "$ran = \"ran\";");
   scan();
   // Nothing under the game tree may be written: the state of a normal system-wide install.
   const std::string elsewhere = dir / "elsewhere";
   ResourceManager::setWritePaths(elsewhere.c_str());
   ConsoleCapture capture;
   // Failing to write the compiled file costs only a warning: exec still returns "1" and the
   // script has run.
   EXPECT_EQ(call({ "exec", "game/a.cs" }), "1");
   EXPECT_STREQ(Con::getVariable("$ran"), "ran");
   EXPECT_TRUE(anyLineHas(capture, "exec: unable to write the compiled file"));
   // It says what it does: no compiled file was loaded.
   EXPECT_TRUE(anyLineHas(capture, "a.cs from memory."));
   EXPECT_FALSE(anyLineHas(capture, "Loading compiled script "));
   EXPECT_FALSE(fs::exists(dir / "game/a.cs.dso"));
}

TEST_F(ScriptLoadingTest, SyntaxErrorNeverRunsAStaleCompiledFile)
{
   dir.writeFile("game/a.cs", "$ran = \"broken\" +;");
   dir.writeFile("game/a.cs.dso", compiledBytes("$ran = \"stale\";"));
   // The script was written just now and the compiled file counts as 100 seconds old, so exec has
   // to compile. If it fell back on the old file after the syntax error, $ran would be "stale".
   setAge(dir / "game/a.cs.dso", 100);
   scan();
   EXPECT_EQ(call({ "exec", "game/a.cs" }), "0");
   EXPECT_STREQ(Con::getVariable("$ran"), "");
}

TEST_F(ScriptLoadingTest, BadNamesMisFilesAndToolScripts)
{
   dir.writeFile("game/level.mis", "$ran = \"mission\";");
   dir.writeFile("game/ui.ED.GUI", "$ran = \"tool\";");
   scan();

   ConsoleCapture capture;
   // A name without an extension is refused for the name itself; the next call has an acceptable
   // name but no file behind it, and gets a different message.
   EXPECT_EQ(call({ "exec", "game/noextension" }), "0");
   EXPECT_TRUE(anyLineHas(capture, "exec: invalid script file name "));
   EXPECT_EQ(call({ "exec", "game/missing.cs" }), "0");
   EXPECT_TRUE(anyLineHas(capture, "Missing file: "));

   // Mission files are always run as text.
   EXPECT_EQ(call({ "exec", "game/level.mis" }), "1");
   EXPECT_STREQ(Con::getVariable("$ran"), "mission");
   EXPECT_FALSE(fs::exists(dir / "game/level.mis.dso"));

   // Editor scripts compile to their own kind of compiled file.
   EXPECT_EQ(call({ "exec", "game/ui.ED.GUI" }), "1");
   EXPECT_TRUE(fs::exists(dir / "game/ui.ED.GUI.edso"));
   // The answer is the folder that holds the compiled file, without the file's name.
   EXPECT_EQ(call({ "getDSOPath", "game/ui.ED.GUI" }), dir / "game");
}

TEST_F(ScriptLoadingTest, CompileWritesTheCompiledFileWithoutRunning)
{
   dir.writeFile("game/a.cs", "$ran = \"ran\";");
   scan();
   EXPECT_EQ(call({ "compile", "game/a.cs" }), "1");
   EXPECT_STREQ(Con::getVariable("$ran"), "");
   // The whole file is compared, so compile must write the very bytes that compiling the same text
   // in memory gives.
   EXPECT_EQ(TempDirectory::readFile(dir / "game/a.cs.dso"), compiledBytes("$ran = \"ran\";"));

   ConsoleCapture capture;
   EXPECT_EQ(call({ "compile", "game/absent.cs" }), "0");
   EXPECT_TRUE(anyLineHas(capture, "compile: invalid script file "));
}

TEST_F(ScriptLoadingTest, CompileThatCannotWriteKeepsTheOldFileAndSaysSo)
{
   // Root writes into read-only folders, so the write is stopped by what stands in its way.
   struct rlimit unlimited;
   // The limits in force are kept so that the full-disk case can put them back; they apply to the
   // whole process and would otherwise hinder later tests.
   ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
   // block puts an obstacle in the way just before the compile and unblock takes it away just
   // after; a case that needs no removal keeps the default, which does nothing.
   struct Case
   {
      const char* what;
      const char* script;
      std::function<void()> block;
      std::function<void()> unblock = [] {};
   };
   const std::string oldCompiled = compiledBytes("$ran = \"old compiled\";");
   const Case cases[] = {
      {"a folder holding files where the new file goes", "game/a.cs",
       [&] { dir.writeFile("game/a.cs.dso.new/inside", "not a compiled file"); }},
      {"a folder the game may not write into", "other/b.cs",
       [&] { ResourceManager::setWritePaths((dir / "elsewhere").c_str()); }},
      // A full disk, as the process sees it: a file may not grow past 16 bytes.
      {"a disk that takes no more bytes", "game/c.cs",
       [&] {
          // A write past the file size limit raises SIGXFSZ, which ends the process by default.
          // With the signal ignored, the write fails with an error that the caller can handle.
          std::signal(SIGXFSZ, SIG_IGN);
          struct rlimit full = unlimited;
          // Only the soft limit is lowered. A process may raise that again up to the hard limit,
          // whereas a lowered hard limit could not be undone without privileges.
          full.rlim_cur = 16;
          ::setrlimit(RLIMIT_FSIZE, &full);
       },
       [&] {
          ::setrlimit(RLIMIT_FSIZE, &unlimited);
          // The signal gets its default action back only after the limit is lifted, so no write in
          // between can end the process.
          std::signal(SIGXFSZ, SIG_DFL);
       }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      const std::string compiledPath = dir / (std::string(c.script) + ".dso");
      // Both files are written before the obstacle is set up, since the size limit would also stop
      // the test's own writes.
      dir.writeFile(c.script, "$ran = \"ran\";");
      dir.writeFile(std::string(c.script) + ".dso", oldCompiled);
      scan();
      c.block();
      ConsoleCapture capture;
      const std::string compiled = call({ "compile", c.script });
      // Lifted before the first check, so that reporting a failure is not itself held up by the
      // obstacle.
      c.unblock();
      EXPECT_EQ(compiled, "0");
      EXPECT_TRUE(anyLineHas(capture, "CodeBlock::compile - cannot write the compiled file "));
      EXPECT_TRUE(anyLineHas(capture, std::string(c.script) + ".dso; any compiled file there before is kept."))
         << ::testing::PrintToString(capture.texts());
      // The old file must be intact byte for byte: a failed compile may neither shorten it nor
      // remove it.
      EXPECT_EQ(TempDirectory::readFile(compiledPath), oldCompiled);
   }
}

TEST_F(ScriptLoadingTest, JournaledExecReplaysTheRecordedText)
{
   GameInterface game;
   // The outer script runs the inner one by a relative path and without the extra arguments given
   // to the outer exec, so the test also covers a nested exec during recording and playback.
   dir.writeFile("game/outer.cs", "$ran = $ran @ \"outer\"; exec(\"./inner.cs\");");
   dir.writeFile("game/inner.cs", "$ran = $ran @ \"+inner\";");
   scan();
   const std::string journal = dir / "exec.jrn";
   game.saveJournal(journal.c_str());
   EXPECT_EQ(call({ "exec", "game/outer.cs", "0", "1" }), "1");
   GameInterface::stopJournal();
   EXPECT_STREQ(Con::getVariable("$ran"), "outer+inner");

   // The files change on disk; playback runs what was recorded.
   dir.writeFile("game/outer.cs", "$ran = \"changed\";");
   // Had playback read either file from disk, $ran would show "changed".
   dir.writeFile("game/inner.cs", "$ran = \"changed\";");
   // The recording run left exactly the value expected from playback, so it has to be cleared
   // first.
   Con::setVariable("$ran", "");
   game.playJournal(journal.c_str(), false);
   ConsoleCapture capture;
   EXPECT_EQ(call({ "exec", "game/outer.cs", "0", "1" }), "1");
   GameInterface::stopJournal();
   EXPECT_STREQ(Con::getVariable("$ran"), "outer+inner");
   EXPECT_TRUE(anyLineHas(capture, "Executing (journal-read) "));
}

TEST_F(ScriptLoadingTest, ExportWritesOnlyIntoThePerUserFolder)
{
   const std::string userData = dir / "userdata";
   // Sends the per-user data folder into the test's own tree, so that nothing is written to the
   // real home folder. With the two names below, prefs.cs ends up in userdata/Tests/Export.
   setenv("XDG_DATA_HOME", userData.c_str(), 1);
   Con::setVariable("$Game::CompanyName", "Tests");
   Con::setVariable("$Game::ProductName", "Export");
   Con::setVariable("$exportMe::value", "42");
   call({ "export", "$exportMe::*", "prefs.cs" });
   // The environment is shared by the whole process, so the variable is removed as soon as the
   // export is done.
   unsetenv("XDG_DATA_HOME");

   const std::string written = TempDirectory::readFile(dir / "userdata/Tests/Export/prefs.cs");
   EXPECT_NE(written.find("$exportMe::value = \"42\";"), std::string::npos) << written;
   EXPECT_FALSE(fs::exists(dir / "prefs.cs"));
}
