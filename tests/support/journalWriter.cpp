#include "support/journalWriter.h"

#include "game/demoGame.h"

bool playWholeJournal(const std::string& path, int maxRecords)
{
   DemoGame game;
   game.playJournal(path.c_str(), false);
   if (!GameInterface::isJournalReading())
      return false;
   for (int record = 0; record < maxRecords && GameInterface::isJournalReading(); ++record)
      game.playJournalStep();
   return !GameInterface::isJournalReading();
}
