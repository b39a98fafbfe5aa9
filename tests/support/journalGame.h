#pragma once
// A game played from a recorded journal in a child engine, the way the GUI's journal tests drive
// whole screens: the test records the input, the game's script reports what the screen holds at
// each step ("REPORT label=value" lines), announces the end ("JOURNAL DONE") and prints "NO CANVAS"
// when no display device could be opened. The prelude every game script follows sets the OpenGL
// device in a 640 x 480 window and defines log(what), report(label) (what was logged since the
// previous report), state(label, value), finish() and openJournalCanvas(title).

#include "support/journalWriter.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

/// Records a journal named journalName into the game folder with record, writes "main.cs" (the
/// journal's path in $journalFile, the shared prelude, then gameScript), runs the engine on the folder with the
/// automatic answer, OpenAL's null output and a per-user folder of its own, and returns what it
/// printed (empty when the journal could not be written).
std::string playJournalGame(const TempDirectory& game, const std::string& journalName,
                            const std::function<void(JournalWriter&)>& record, const std::string& gameScript);

/// The "REPORT label=value" lines of a journal game's output, in the order printed.
std::vector<std::pair<std::string, std::string>> journalReports(const std::string& printed);

/// The verdicts every journal game shares: skipped (or failed, where a display is required) when
/// the engine found no display device, else the journal played to its end and a sanitizer build's
/// engine reported nothing.
#define ZEMORA_EXPECT_JOURNAL_PLAYED(printed)                                                       \
   do                                                                                               \
   {                                                                                                \
      if ((printed).find("NO CANVAS") != std::string::npos)                                         \
      {                                                                                             \
         if (TestSupport::displayRequired())                                                        \
            FAIL() << "no display device: " << (printed);                                           \
         GTEST_SKIP() << "the engine found no display device: " << (printed);                       \
      }                                                                                             \
      EXPECT_NE((printed).find("JOURNAL DONE"), std::string::npos) << (printed);                    \
      /* A sanitizer build's engine reports what it catches and carries on or stops. */             \
      EXPECT_EQ((printed).find("AddressSanitizer"), std::string::npos) << (printed);                \
      EXPECT_EQ((printed).find("runtime error:"), std::string::npos) << (printed);                  \
   } while (false)
