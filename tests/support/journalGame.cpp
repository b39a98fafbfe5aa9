/*
 * Prepares a game folder with a journal and a main.cs, plays it in a child engine and picks the
 * reports out of the printed text. The script side writes "REPORT label=value" lines through the
 * prelude, and journalReports splits them again, so both must agree on that form.
 */
#include "support/journalGame.h"

#include "support/imageTools.h"

#include <sstream>

namespace
{
// Every journal game: the OpenGL device in a 640 x 480 window, the report helpers and the canvas
// opener (which prints "NO CANVAS" and quits when no display device opens).
constexpr const char* kJournalGamePrelude = R"(
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

$log = "";
function log(%what) { $log = $log @ %what @ " "; }
// What happened since the previous report.
function report(%label) { echo("REPORT " @ %label @ "=" @ trim($log)); $log = ""; }
function state(%label, %value) { echo("REPORT " @ %label @ "=" @ %value); }
function finish() { echo("JOURNAL DONE"); quit(); }

function openJournalCanvas(%title)
{
   if (createCanvas(%title, 640, 480))
      return true;
   echo("NO CANVAS");
   quit();
   return false;
}
)";
} // namespace

std::string playJournalGame(const TempDirectory& game, const std::string& journalName,
                            const std::function<void(JournalWriter&)>& record, const std::string& gameScript)
{
   const std::string journalPath = game / journalName;
   {
      // The inner scope destroys the writer, and its stream with it, before the engine is started
      // on the journal.
      JournalWriter journal(journalPath);
      if (!journal.isOpen())
         return "";
      record(journal);
   }
   // The journal's path comes first and the test's script last, so the script can use the
   // prelude's functions and override its settings.
   game.writeFile("main.cs", "$journalFile = \"" + journalPath + "\";\n" + kJournalGamePrelude + gameScript);

   std::string printed;
   // The time limit of 120 seconds stops an engine that never quits. The user data folder lies
   // inside the game folder, which keeps runs apart.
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
      // Text before "REPORT " is ignored, and the 7 is that marker's length. The label ends at the
      // first equals sign after it, so "REPORT sum=a=b" gives "sum" and "a=b".
      if (at != std::string::npos && equals != std::string::npos)
         found.emplace_back(line.substr(at + 7, equals - at - 7), line.substr(equals + 1));
   }
   return found;
}
