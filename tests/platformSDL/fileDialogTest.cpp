// File dialogs: their fields and style bits, the automatic answers without anyone to ask, and the
// desktop's dialog program run with an argument list (a stand-in "zenity" first on PATH records
// what it was given and answers with prepared paths).

#include "platformSDL/fileDialog.h"

#include "host/autoAnswer.h"
#include "host/fileDialog.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace
{
   // The fixture has one convention: a test's dialog is the script object named dlg, so field()
   // can read it and TearDown can delete it whatever class it has.
   class FileDialogTest : public GameTreeTest
   {
   protected:
      void SetUp() override
      {
         GameTreeTest::SetUp();
         // The space in this name shows whether a path stays in one piece on its way through the
         // dialog and back.
         dir.writeFile("docs/a b.txt", "a");
         dir.writeFile("docs/two.txt", "2");
         dir.writeFile("docs/three.txt", "3");
         dir.writeFile("withReadme/readme.txt", "r");
      }
      void TearDown() override
      {
         // The answer is held outside the fixture, so it is emptied here, or the next test would
         // start with this test's paths. An empty answer means cancel.
         Host::setAutomaticFileDialogAnswer({});
         runScript("if (isObject(dlg)) dlg.delete();");
         GameTreeTest::TearDown();
      }
      // The name is pasted into script source, so an element such as files[2] works as well as a
      // plain field. The value comes back as text: "true" or "false" for a flag, "" for a field
      // that is not set.
      std::string field(const char* name) { return runScript(std::string("return dlg.") + name + ";"); }
   };

   /// Runs a stand-in dialog program while it lives: a display seems present, the automatic answer
   /// is off, and "zenity" on PATH writes its arguments to args.txt and prints answer.txt.
   class StandInZenity
   {
   public:
      StandInZenity(const TempDirectory& dir, const std::string& answer, int exitCode) : mDir(dir)
      {
         dir.writeFile("bin/answer.txt", answer);
         // Each argument goes on its own line, so one that was split at a space would show up as
         // two. The paths stand between single quotes in the shell script, so the test's directory
         // must not have a quote in its name.
         dir.writeFile("bin/zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir / "bin/args.txt" +
                                         "'\ncat '" + dir / "bin/answer.txt" + "'\nexit " + std::to_string(exitCode) + "\n");
         // The shell script needs its execute bit, or the search along PATH would pass it over.
         chmod((dir / "bin/zenity").c_str(), 0755);
         mPath = std::getenv("PATH") ? std::getenv("PATH") : "";
         const char* display = std::getenv("DISPLAY");
         // An unset DISPLAY and an empty one are both kept as "", and the destructor unsets the
         // variable for either.
         mDisplay = display ? display : "";
         setenv("PATH", (dir / "bin:" + mPath).c_str(), 1);
         setenv("DISPLAY", ":stand-in", 1);
         Host::setAutoAnswer(false);
      }
      ~StandInZenity()
      {
         // The automatic answer is switched on, not put back to a saved value, so this class
         // expects it to be on when an object is made.
         Host::setAutoAnswer(true);
         setenv("PATH", mPath.c_str(), 1);
         if (mDisplay.empty())
            unsetenv("DISPLAY");
         else
            setenv("DISPLAY", mDisplay.c_str(), 1);
      }
      // Holds what the last run was given, so call it after Execute; the next run overwrites the
      // file.
      std::string arguments() const { return TempDirectory::readFile(mDir / "bin/args.txt"); }

   private:
      // Only a reference: the directory has to outlive this object.
      const TempDirectory& mDir;
      std::string mPath, mDisplay;
   };
}

TEST_F(FileDialogTest, FieldsKeepTheirStyleBitsAndPaths)
{
   struct Case
   {
      const char* className;
      U8 style;
   };
   const Case cases[] = {{"FileDialog", 0x09}, {"OpenFileDialog", 0x09}, {"SaveFileDialog", 0x06}, {"OpenFolderDialog", 0x45}};
   for (const Case& c : cases)
   {
      runScript(std::string("new ") + c.className + "(dlg);");
      // The cast gives null both for a missing object and for one of another class, so the
      // assertion below covers a failed creation too.
      FileDialog* dialog = dynamic_cast<FileDialog*>(scriptObject("dlg"));
      ASSERT_NE(dialog, nullptr) << c.className;
      EXPECT_EQ(dialog->getStyle(), c.style) << c.className;
      runScript("dlg.delete();");
   }

   runScript("new OpenFileDialog(dlg); dlg.MultipleFiles = true; dlg.MustExist = false; dlg.ChangePath = 1;");
   // Worked from the default 0x09: switching MustExist off clears 0x08, the two flags switched on
   // add 0x10 and 0x20, and 0x01 stays, which makes 0x31.
   EXPECT_EQ(dynamic_cast<FileDialog*>(scriptObject("dlg"))->getStyle(), 0x31);
   EXPECT_EQ(field("MultipleFiles") + field("MustExist") + field("ChangePath"), "truefalsetrue");

   runScript("dlg.FileName = \"/etc/passwd\";");
   EXPECT_EQ(field("FileName"), "") << "the result cannot be assigned";

   const std::string docs = dir / "docs";
   runScript("dlg.DefaultPath = \"docs/\";");
   EXPECT_EQ(field("DefaultPath"), docs) << "absolute, without the trailing '/'";
   runScript("dlg.DefaultPath = \"no/such/folder\";");
   EXPECT_EQ(field("DefaultPath"), docs) << "a path that is no folder keeps the old one";
   // On disk the file is two.txt. The field keeps the spelling it was given and does not take over
   // the one found in the folder.
   runScript("dlg.DefaultFile = \"docs/Two.TXT\";");
   EXPECT_EQ(field("DefaultFile"), docs + "/Two.TXT") << "the case of a path is kept";
}

TEST_F(FileDialogTest, WithoutAnyoneToAskTheAutomaticAnswerIsTaken)
{
   runScript("new OpenFileDialog(dlg); dlg.MultipleFiles = true;");
   EXPECT_EQ(runScript("return dlg.Execute();"), "0") << "cancel";
   EXPECT_EQ(field("fileCount"), "");

   Host::setAutomaticFileDialogAnswer({dir / "docs/a b.txt"});
   EXPECT_EQ(runScript("return dlg.Execute();"), "1");
   // With MultipleFiles on, even a single path goes into files[0] with a count of 1, and FileName
   // stays empty, hence nothing after the last bar.
   EXPECT_EQ(field("files[0]") + "|" + field("fileCount") + "|" + field("FileName"), dir / "docs/a b.txt" + "|1|");

   Host::setAutomaticFileDialogAnswer({dir / "docs/a b.txt", dir / "docs/two.txt", dir / "docs/three.txt"});
   EXPECT_EQ(runScript("return dlg.Execute();"), "1");
   EXPECT_EQ(field("fileCount"), "3");
   EXPECT_EQ(field("files[2]"), dir / "docs/three.txt");

   // Cancelling leaves the last results alone.
   Host::setAutomaticFileDialogAnswer({});
   EXPECT_EQ(runScript("return dlg.Execute();"), "0");
   EXPECT_EQ(field("fileCount"), "3");

   // Only withReadme holds readme.txt, so docs is turned down although the answer named an
   // existing folder.
   runScript("dlg.delete(); new OpenFolderDialog(dlg); dlg.fileMustExist = \"readme.txt\";");
   Host::setAutomaticFileDialogAnswer({dir / "docs"});
   EXPECT_EQ(runScript("return dlg.Execute();"), "0") << "the folder lacks the required file";
   Host::setAutomaticFileDialogAnswer({dir / "withReadme"});
   EXPECT_EQ(runScript("return dlg.Execute();"), "1");
   EXPECT_EQ(field("FileName"), dir / "withReadme");
}

TEST_F(FileDialogTest, TheDesktopDialogGetsItsArgumentsAsAList)
{
   const std::string docs = dir / "docs";
   struct Case
   {
      const char* setUp;
      std::string answer;
      int exitCode;
      std::string arguments;
      const char* executed;
      std::string result; ///< the fields read back
   };
   // With just a DefaultPath the --filename argument ends in '/', which names a folder; a
   // DefaultFile replaces it with the whole file path. Several paths come back separated by the
   // byte 0x1e, which spaces in names cannot be mistaken for. Exit code 1 stands for a cancelled
   // dialog.
   const Case cases[] = {
      {"new OpenFileDialog(dlg) { Title = \"Pick; $(rm -rf ~)\"; Filters = \"Text|*.txt;*.text|All|*.*\"; };"
       "dlg.DefaultPath = \"docs\"; dlg.DefaultFile = \"docs/a b.txt\";",
       docs + "/a b.txt\n", 0,
       "--file-selection\n--title=Pick; $(rm -rf ~)\n--filename=" + docs +
          "/a b.txt\n--file-filter=Text | *.txt *.text\n--file-filter=All | *.*\n",
       "1", docs + "/a b.txt"},
      {"new OpenFileDialog(dlg) { MultipleFiles = true; }; dlg.DefaultPath = \"docs\";",
       docs + "/a b.txt\x1e" + docs + "/two.txt\x1e" + docs + "/three.txt\n", 0,
       "--file-selection\n--filename=" + docs + "/\n--multiple\n--separator=\x1e\n", "1",
       "3 " + docs + "/two.txt"},
      {"new SaveFileDialog(dlg); dlg.DefaultPath = \"docs\";", "", 1,
       "--file-selection\n--filename=" + docs + "/\n--save\n--confirm-overwrite\n", "0", ""},
      {"new OpenFolderDialog(dlg); dlg.DefaultPath = \"docs\";", docs + "\n", 0,
       "--file-selection\n--filename=" + docs + "/\n--directory\n", "1", docs},
   };
   for (const Case& c : cases)
   {
      runScript(c.setUp);
      // Made anew for each case, so the environment is put back before the next script runs.
      StandInZenity zenity(dir, c.answer, c.exitCode);
      EXPECT_EQ(runScript("return dlg.Execute();"), c.executed) << c.setUp;
      EXPECT_EQ(zenity.arguments(), c.arguments) << c.setUp;
      // A set fileCount marks a multiple choice: three paths give "3 " and the second path, which
      // is right only if the answer was split at both separators. Otherwise FileName is read, and
      // it is "" after a cancel.
      const std::string result = runScript("return dlg.fileCount !$= \"\" ? dlg.fileCount SPC dlg.files[1] : dlg.FileName;");
      EXPECT_EQ(result, c.result) << c.setUp;
      runScript("dlg.delete();");
   }
}
