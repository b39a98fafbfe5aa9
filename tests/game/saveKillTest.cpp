// A game killed while it saves keeps a whole file: for each way a script saves, a game saves two
// different contents over one file again and again and is killed (SIGKILL) while a save is under
// way, that is while the new file is there beside the old one; the file is then byte for byte one
// of the two contents, never part of one. The next save removes what the killed one left, and a
// save that cannot be made leaves the old file with an error on the console.
//
// What it costs besides its own process (child engines): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
   namespace fs = std::filesystem;

   struct Saver
   {
      const char* what;
      const char* extension;
      /// Script run once before the saves: what is saved, made big enough that a save takes a
      /// while.
      const char* setup;
      /// The body of saveVariant(%file, %variant): saves variant 0 or 1 to %file.
      const char* save;
      /// The save removes the file before making it anew, so a kill may find none there (but
      /// never a file that is not whole).
      bool removesFirst = false;
   };

   const Saver Savers[] = {
      {"exported variables", ".cs",
       "for (%i = 0; %i < 20000; %i++) $Kill::value[%i] = \"the value of row \" @ %i;",
       "$Kill::variant = %variant; export(\"$Kill::*\", %file);"},
      {"a saved GUI", ".gui",
       "new GuiControlProfile(GuiDefaultProfile);"
       "new GuiControl(KillGui) { extent = \"640 480\"; };"
       "for (%i = 0; %i < 3000; %i++) KillGui.add(new GuiControl() { position = %i SPC %i; });",
       "KillGui.extent = %variant ? \"800 600\" : \"640 480\"; KillGui.save(%file);"},
      {"the ban list", ".cs",
       "for (%i = 0; %i < 20000; %i++) BanList::addAbsolute(%i, \"IP:10.0.0.\" @ (%i % 250) @ \":28000\", 0);",
       "BanList::addAbsolute(99999, \"IP:10.1.1.1:28000\", %variant ? 2000000000 : 0); BanList::export(%file);"},
      {"an XML document", ".xml",
       "new SimXMLDocument(KillXml); KillXml.pushNewElement(\"rows\");"
       "for (%i = 0; %i < 10000; %i++) { KillXml.pushNewElement(\"row\"); KillXml.setAttribute(\"n\", %i);"
       " KillXml.popElement(); }",
       "KillXml.setAttribute(\"variant\", %variant); KillXml.saveFile(%file);"},
      {"an action map", ".cs",
       "new ActionMap(KillMap); %keys = \"a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9\";"
       "%mods = \"shift\tctrl\talt\tshift ctrl\tshift alt\tctrl alt\tshift ctrl alt\";"
       "for (%m = 0; %m < 7; %m++) for (%k = 0; %k < 36; %k++)"
       " KillMap.bind(keyboard, getField(%mods, %m) SPC getWord(%keys, %k), \"act\" @ %m @ %k);",
       "KillMap.bind(keyboard, \"f1\", %variant ? \"one\" : \"two\"); KillMap.save(%file);"},
      {"a saved object", ".obj",
       "new SimGroup(KillGroup); for (%i = 0; %i < 5000; %i++) KillGroup.add(new ScriptObject() { internalName = \"n\" @ %i; });",
       "KillGroup.getObject(0).internalName = %variant; saveObject(KillGroup, %file);"},
      {"a file object written line by line", ".txt", "new FileObject(KillFile);",
       "KillFile.openForWrite(%file); for (%i = 0; %i < 20000; %i++) KillFile.writeLine(\"line \" @ %i @ \" of \" @ %variant);"
       " KillFile.close();"},
      {"a scene", ".2dsg",
       "new z2dSceneGraph(KillScene);"
       "for (%i = 0; %i < 1500; %i++) $KillObject[%i] = new z2dSceneObject() { scenegraph = KillScene; };",
       "$KillObject[0].setPosition(%variant SPC 5); KillScene.saveScene(%file);"},
      {"a particle effect", ".eff",
       "new z2dSceneGraph(KillEffects); $KillEffect = new z2dParticleEffect(); $KillEffect.addToScene(KillEffects);"
       "for (%i = 0; %i < 300; %i++) { %e = $KillEffect.addEmitter(); %e.setEmitterName(\"e\" @ %i);"
       " %e.selectGraph(\"red_life\"); %e.addDataKey(0.5, 0.25); }",
       "$KillEffect.setEffectLifeMode(\"CYCLE\", 3 + %variant); $KillEffect.saveEffect(%file);"},
      {"the GUI editor's clipboard", ".gui",
       "new GuiControlProfile(GuiDefaultProfile); new GuiControl(KillScreen) { extent = \"640 480\"; };"
       "for (%i = 0; %i < 2000; %i++) KillScreen.add(new GuiControl() { position = %i SPC 1; });"
       "new GuiEditCtrl(KillEditor) { extent = \"640 480\"; }; KillEditor.setRoot(KillScreen); KillEditor.selectAll();",
       "KillScreen.getObject(0).position = %variant SPC 0; KillEditor.saveSelection(%file);"},
      {"a zip archive made anew in readwrite mode", ".zip", "new ZipObject(KillZip);",
       "fileDelete(%file); KillZip.openArchive(%file, \"readwrite\"); %s = KillZip.openFileForWrite(\"rows.txt\");"
       " for (%i = 0; %i < 20000; %i++) %s.writeLine(\"row \" @ %i @ \" of \" @ %variant); KillZip.closeFile(%s);"
       " KillZip.closeArchive();",
       true},
   };

   /// The bytes two saves of one content share: a zip archive stamps each entry with the time it
   /// was written, here set to zero. Anything that is no whole archive is left as it is.
   std::string comparable(const std::string& extension, std::string bytes)
   {
      constexpr size_t EndRecordSize = 22, DirectoryRecordSize = 46, LocalHeaderSize = 30;
      if (extension != ".zip" || bytes.size() < EndRecordSize)
         return bytes;
      auto number = [&](size_t at, int size) {
         std::uint32_t value = 0;
         for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
         return value;
      };
      const size_t end = bytes.size() - EndRecordSize;
      size_t record = number(end + 16, 4);
      for (std::uint32_t i = number(end + 10, 2); i > 0 && record + DirectoryRecordSize <= end; --i)
      {
         const size_t local = number(record + 42, 4);
         bytes.replace(record + 12, 4, 4, '\0');
         if (local + LocalHeaderSize <= bytes.size())
            bytes.replace(local + 10, 4, 4, '\0');
         record += DirectoryRecordSize + number(record + 28, 2) + number(record + 30, 2) + number(record + 32, 2);
      }
      return bytes;
   }

   /// The game: the saver's set-up, then what the run does with saveVariant.
   std::string gameScript(const Saver& saver, const std::string& run)
   {
      return std::string("setCompanyAndProduct(\"ZemoraTests\", \"Kills\");\n") + saver.setup +
             "\nfunction saveVariant(%file, %variant)\n{\n" + saver.save + "\n}\n" + run + "\n";
   }

   /// The one file of that name anywhere under the folder (saves land in the per-user folder),
   /// or "" when there is none. A game saving meanwhile may change the folder under the walk,
   /// which then ends early and is looked at again.
   std::string findFile(const fs::path& folder, const std::string& name)
   {
      std::error_code error;
      for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
         if (it->path().filename() == name && it->is_regular_file(error))
            return it->path().string();
      return {};
   }

   /// Runs a game that ends by itself and answers its output.
   std::string runToEnd(const fs::path& folder)
   {
      GameProcess game(folder.string());
      EXPECT_TRUE(game.started());
      EXPECT_EQ(game.waitForExit(120), 0) << game.output();
      return game.output();
   }
}

TEST(SaveKill, AKilledSaveLeavesTheOldFileOrTheNewOneWholeForEverySaver)
{
   constexpr int Rounds = 3;
   for (const Saver& saver : Savers)
   {
      SCOPED_TRACE(saver.what);
      TempDirectory dir;
      const std::string target = std::string("target") + saver.extension;
      // A zip archive is made only in a folder that exists.
      fs::create_directories(dir.path() / "saves");

      // Both contents, saved once each where nothing is killed.
      dir.writeFile("main.cs", gameScript(saver, std::string("saveVariant(\"saves/first") + saver.extension +
                                                    "\", 0); saveVariant(\"saves/second" + saver.extension +
                                                    "\", 1); quit();"));
      const std::string output = runToEnd(dir.path());
      const std::string firstFile = findFile(dir.path(), std::string("first") + saver.extension);
      const std::string secondFile = findFile(dir.path(), std::string("second") + saver.extension);
      ASSERT_FALSE(firstFile.empty()) << output;
      ASSERT_FALSE(secondFile.empty()) << output;
      const std::string first = comparable(saver.extension, TempDirectory::readFile(firstFile));
      const std::string second = comparable(saver.extension, TempDirectory::readFile(secondFile));
      ASSERT_FALSE(first.empty());
      ASSERT_NE(first, second);

      // Saved over and over, alternately, until killed in the middle of a save.
      dir.writeFile("main.cs", gameScript(saver, "for (%i = 0; ; %i++) saveVariant(\"saves/" + target +
                                                    "\", %i % 2);"));
      int killedMidway = 0;
      // The saves land beside the first file.
      const std::string saved = (fs::path(firstFile).parent_path() / target).string();
      for (int round = 0; round < Rounds; ++round)
      {
         SCOPED_TRACE("round " + std::to_string(round));
         GameProcess game(dir.path().string());
         ASSERT_TRUE(game.started());
         // A save is under way while its new file stands beside the saved one.
         const bool midway = waitUntil(
            [&] { return (saver.removesFirst || fs::exists(saved)) && fs::exists(saved + ".new"); },
            std::chrono::seconds(60), std::chrono::milliseconds(1));
         ASSERT_TRUE(midway) << game.output();
         ASSERT_TRUE(game.sendSignal(SIGKILL));
         EXPECT_EQ(game.waitForExit(60), -1) << "killed";
         killedMidway += fs::exists(saved + ".new") ? 1 : 0;
         if (saver.removesFirst && !fs::exists(saved))
            continue;
         const std::string left = comparable(saver.extension, TempDirectory::readFile(saved));
         EXPECT_TRUE(left == first || left == second)
            << "a cut file of " << left.size() << " bytes (whole ones have " << first.size() << " and "
            << second.size() << ")";
      }
      // A kill lands between the look and the rename almost always; this is no verdict.
      std::printf("%s: %d of %d kills left a save's new file behind\n", saver.what, killedMidway, Rounds);
      const std::string killedSave = saved + ".new";
      if (!fs::exists(killedSave))
         std::ofstream(killedSave, std::ios::binary) << "the start of a save that was killed";

      // The next save puts its file in place and leaves nothing of the killed ones. A save whose
      // new file cannot be made (a folder stands in its way, which stops root too) keeps the old
      // file and says so.
      const std::string blocked = (fs::path(firstFile).parent_path() / (std::string("blocked") + saver.extension)).string();
      const std::string oldBytes = "// the file as it was\r\n";
      {
         std::ofstream(blocked, std::ios::binary) << oldBytes;
      }
      fs::create_directories(blocked + ".new/inside");
      dir.writeFile("main.cs", gameScript(saver, "saveVariant(\"saves/" + target + "\", 1); saveVariant(\"saves/blocked" +
                                                    saver.extension + "\", 0); quit();"));
      const std::string last = runToEnd(dir.path());
      EXPECT_EQ(comparable(saver.extension, TempDirectory::readFile(saved)), second);
      EXPECT_FALSE(fs::exists(saved + ".new"));
      if (saver.removesFirst)
         EXPECT_FALSE(fs::exists(blocked)) << "the game removed it, and no file but a whole one takes its place";
      else
         EXPECT_EQ(TempDirectory::readFile(blocked), oldBytes);
      EXPECT_NE(last.find(std::string("blocked") + saver.extension + ".new' to save"), std::string::npos) << last;
   }
}
