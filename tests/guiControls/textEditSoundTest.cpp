// The editing controls' denied sound as OpenAL Soft really plays it: a child process whose OpenAL
// writes a wave file types an accepted character and then one the control's length limit refuses
// (the text field's `maxLength`, the editable mark-up control's `maxChars`); sox finds silence
// until the refused key and one sound after it, and the text keeps the accepted character only.
//
// What it costs besides its own process (a child run, sox): two processors.
// ctest: PROCESSORS 2

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "core/resManager.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "guiControlsFixture.h"
#include "platform/platformFile.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace
{
class EditSoundTest : public GuiControlsTest
{
protected:
   static bool startWaveOutput()
   {
      const char* folder = std::getenv("ZEMORA_SOUND_DIR");
      if (!folder)
         return false;
      Platform::setCurrentDirectory(folder);
      AudioBuffer::registerResourceTypes();
      ResourceManager::addPath(folder);
      return OpenALInit();
   }
   /// Paces the keys on the sound's time line (the verdict reads what was heard, not its timing).
   static void sleepUntil(std::chrono::steady_clock::time_point start, int milliseconds)
   {
      waitUntil(
         [&]
         {
            alxUpdate();
            return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds);
         },
         std::chrono::milliseconds(milliseconds) + TestSupport::kWaitDeadline);
   }
   static GuiEvent typed(UTF16 character)
   {
      GuiEvent event = key(0);
      event.ascii = character;
      return event;
   }

   /// Runs the child test with a wave-file OpenAL and checks what it heard.
   void expectSilenceThenTheDeniedSound(const char* childTest)
   {
      if (runCommand("sox --version") != 0)
         ZEMORA_MISSING_TOOL("sox is not installed");
      ASSERT_EQ(runCommand("cd " + shellQuoted(dir.path().string()) +
                           " && sox -n -r 8000 -c 1 -b 16 beep.wav synth 0.3 sine 440"),
                0);
      std::string output;
      const int status = runDisabledTestInChild(childTest,
                                                waveOutputConfig(dir / "out.wav", 8000) + " ZEMORA_SOUND_DIR=" +
                                                   shellQuoted(dir.path().string()),
                                                output);
      ASSERT_EQ(status, 0) << output;

      // Silent through the accepted key at 0.3 s; the refused one at 1.2 s sounds.
      const std::string out = dir / "out.wav";
      const std::string fromSound = "silence 1 0.01 1%";
      const double silentLead = soxStat(out, "Length (seconds)") - soxStat(out, "Length (seconds)", 0, -1, fromSound);
      EXPECT_GT(silentLead, 0.6) << "a sound before the refused key";
      EXPECT_GT(soxStat(out, "RMS     amplitude", 0, 0.25, fromSound), 0.05) << "no denied sound";
   }

   /// In the child: the control T0 made by the script holds "ab"; 'c' is typed at 0.3 s and
   /// accepted, 'd' at 1.2 s and refused, and the text ends as "abc".
   void typeAcceptedThenRefused(const char* makeControl, const std::function<void(GuiControl*)>& holdAb,
                                const std::function<std::string(GuiControl*)>& textOf)
   {
      ASSERT_TRUE(startWaveOutput());
      const auto start = std::chrono::steady_clock::now();
      runScript(std::string("datablock AudioDescription(LoudSound) { volume = 1.0; };"
                            "datablock AudioProfile(InputDeniedSound) { filename = \"beep.wav\"; description = LoudSound; };") +
                makeControl);
      GuiControl* field = control<GuiControl>("T0");
      field->awaken();
      holdAb(field);

      sleepUntil(start, 300);
      EXPECT_TRUE(field->onKeyDown(typed('c')));
      sleepUntil(start, 1200);
      EXPECT_TRUE(field->onKeyDown(typed('d')));
      EXPECT_EQ(textOf(field), "abc");
      sleepUntil(start, 2000);
      runScript("T0.delete();");
      OpenALShutdown();
   }
};

TEST_F(EditSoundTest, TheTextFieldSoundsOnlyForTheRefusedKey)
{
   expectSilenceThenTheDeniedSound("EditSoundTest.DISABLED_TypeIntoTheTextField");
}

TEST_F(EditSoundTest, TheMarkUpEditSoundsOnlyForTheRefusedKey)
{
   expectSilenceThenTheDeniedSound("EditSoundTest.DISABLED_TypeIntoTheMarkUpEdit");
}

// Run by the tests above in a child whose OpenAL writes a wave file.
TEST_F(EditSoundTest, DISABLED_TypeIntoTheTextField)
{
   typeAcceptedThenRefused(
      "new GuiTextEditCtrl(T0) { maxLength = 3; };",
      [](GuiControl* field) { static_cast<GuiTextEditCtrl*>(field)->setText("ab"); },
      [](GuiControl* field) { return std::string(static_cast<GuiTextEditCtrl*>(field)->getEditText()); });
}

TEST_F(EditSoundTest, DISABLED_TypeIntoTheMarkUpEdit)
{
   // Typing stops at maxChars - 1 characters.
   typeAcceptedThenRefused(
      "new GuiControlProfile(P0) { fontType = \"DejaVu Sans Mono\"; fontSize = 14; };"
      "new GuiMLTextEditCtrl(T0) { profile = P0; maxChars = 4; };",
      [](GuiControl* field)
      {
         auto* edit = static_cast<GuiMLTextEditCtrl*>(field);
         edit->setText("ab", 2);
         edit->setCursorPosition(2);
      },
      [](GuiControl* field) { return std::string(static_cast<GuiMLTextEditCtrl*>(field)->getText()); });
}
} // namespace
