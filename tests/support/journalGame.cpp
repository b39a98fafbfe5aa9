#include "support/journalGame.h"

#include "support/imageTools.h"

#include <sstream>

std::string playJournalGame(const TempDirectory& game, const std::string& journalName,
                            const std::function<void(JournalWriter&)>& record, const std::string& gameScript)
{
   const std::string journalPath = game / journalName;
   {
      JournalWriter journal(journalPath);
      if (!journal.isOpen())
         return "";
      record(journal);
   }
   game.writeFile("main.cs", "$journalFile = \"" + journalPath + "\";\n" + gameScript);

   std::string printed;
   runCommand("cd " + shellQuoted(game.path().string()) + " && ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null XDG_DATA_HOME=" +
                 shellQuoted(game / "home") + " timeout 120 " + shellQuoted(ZEMORA_EXECUTABLE) + " -project . 2>&1",
              &printed);
   return printed;
}

std::vector<std::pair<std::string, std::string>> journalReports(const std::string& printed)
{
   std::vector<std::pair<std::string, std::string>> found;
   std::istringstream lines(printed);
   for (std::string line; std::getline(lines, line);)
   {
      const size_t at = line.find("REPORT ");
      const size_t equals = line.find('=', at);
      if (at != std::string::npos && equals != std::string::npos)
         found.emplace_back(line.substr(at + 7, equals - at - 7), line.substr(equals + 1));
   }
   return found;
}
