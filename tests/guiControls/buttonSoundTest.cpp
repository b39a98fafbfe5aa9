// Button sounds as OpenAL Soft really plays them: a child process whose OpenAL writes a wave file
// (the library reads its configuration once per process) enters and presses buttons, by the mouse
// or by Return, on a known schedule, and the test reads back the sounds the file holds, in order.
//
// What it costs besides its own process (a child run, sox): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "core/resManager.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/platformFile.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
/// The schedule, in milliseconds from the start of the output: the inactive button is entered and
/// pressed at 400, the active one entered at 1000 (its "over" sound, quiet) and pressed at 1800
/// (its "down" sound).
constexpr int kEnterInactive = 400;
constexpr int kEnterActive = 1000;
constexpr int kPress = 1800;
constexpr int kEnd = 2600;

/// Loud stretches of a 16-bit mono wave file: runs of 10 ms windows whose RMS passes the
/// threshold, with gaps shorter than 100 ms closed; each burst's RMS over its windows.
struct Burst
{
   double start; ///< seconds
   double rms;   ///< of full scale
};
std::vector<Burst> findBursts(const std::string& file, U32 rate, double threshold = 0.003)
{
   const std::string bytes = TempDirectory::readFile(file);
   const size_t data = bytes.find("data");
   std::vector<Burst> bursts;
   if (data == std::string::npos)
      return bursts;
   const size_t window = rate / 100;
   std::vector<double> windows;
   for (size_t at = data + 8; at + window * 2 <= bytes.size(); at += window * 2)
   {
      double sum = 0;
      for (size_t i = 0; i < window; ++i)
      {
         const double sample = int16_t(U8(bytes[at + 2 * i]) | (U8(bytes[at + 2 * i + 1]) << 8)) / 32768.0;
         sum += sample * sample;
      }
      windows.push_back(std::sqrt(sum / double(window)));
   }
   size_t quiet = 0;
   double sum = 0;
   size_t count = 0;
   for (size_t w = 0; w < windows.size(); ++w)
   {
      if (windows[w] > threshold)
      {
         if (bursts.empty() || quiet >= 10)
         {
            if (!bursts.empty())
               bursts.back().rms = sum / double(count);
            bursts.push_back({double(w) / 100.0, 0.0});
            sum = 0, count = 0;
         }
         sum += windows[w];
         ++count;
         quiet = 0;
      }
      else
         ++quiet;
   }
   if (!bursts.empty() && count)
      bursts.back().rms = sum / double(count);
   return bursts;
}

constexpr U8 KeyReturn = 3;
constexpr U8 KeyA = 33;

class ButtonSoundTest : public GuiControlsTest
{
protected:
   /// In the child: the sound files' folder as the game's, and OpenAL writing the wave file.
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
   /// The beep every button sound plays (0.3 s of 440 Hz), for the child to find.
   bool writeBeep()
   {
      return runCommand("cd " + shellQuoted(dir.path().string()) + " && sox -n -r 8000 -c 1 -b 16 beep.wav synth 0.3 sine 440") == 0;
   }

   /// Paces the input on the sound's time line: runs the sound layer's update until the moment
   /// given (the verdict reads the order of what was heard, not its timing).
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
};

TEST_F(ButtonSoundTest, SoundsPlayOnEnteringAnActiveButtonAndOnThePress)
{
   if (runCommand("sox --version") != 0)
      ZEMORA_MISSING_TOOL("sox is not installed");
   ASSERT_TRUE(writeBeep());
   std::string output;
   const int status = runDisabledTestInChild("ButtonSoundTest.DISABLED_PlayIntoTheWaveFile",
                                             waveOutputConfig(dir / "out.wav", 8000) +
                                                " ZEMORA_SOUND_DIR=" + shellQuoted(dir.path().string()),
                                             output);
   ASSERT_EQ(status, 0) << output;

   // The machine may be busy, so the check reads the order of what was heard, not its timing:
   // silence first, then the quiet "over" sound, then the loud "down" sound, and nothing else
   // (entering and pressing the inactive button played nothing).
   const std::vector<Burst> heard = findBursts(dir / "out.wav", 8000);
   ASSERT_EQ(heard.size(), 2u) << "two sounds";
   EXPECT_GT(heard[0].start, 0.2) << "silent before the first enter";
   EXPECT_GT(heard[1].rms, heard[0].rms * 1.5) << "the down sound is the louder profile";
   // sox agrees that the file holds sound.
   EXPECT_GT(soxStat(dir / "out.wav", "RMS     amplitude"), 0.01);
}

// Run by SoundsPlayOnEnteringAnActiveButtonAndOnThePress in a child whose OpenAL writes a wave file.
TEST_F(ButtonSoundTest, DISABLED_PlayIntoTheWaveFile)
{
   ASSERT_TRUE(startWaveOutput());
   const auto start = std::chrono::steady_clock::now();
   runScript("datablock AudioDescription(LoudSound) { volume = 1.0; };"
             "datablock AudioDescription(QuietSound) { volume = 0.3; };"
             "datablock AudioProfile(DownSound) { filename = \"beep.wav\"; description = LoudSound; };"
             "datablock AudioProfile(OverSound) { filename = \"beep.wav\"; description = QuietSound; };"
             "new GuiControlProfile(P0) { soundButtonDown = DownSound; soundButtonOver = OverSound; };"
             "new GuiButtonCtrl(T0) { profile = P0; }; new GuiButtonCtrl(T1) { profile = P0; };");
   GuiButtonCtrl* inactive = control<GuiButtonCtrl>("T0");
   GuiButtonCtrl* active = control<GuiButtonCtrl>("T1");
   inactive->awaken();
   active->awaken();
   inactive->setActive(false);

   sleepUntil(start, kEnterInactive);
   inactive->onMouseEnter(mouse());
   inactive->onMouseDown(mouse());
   sleepUntil(start, kEnterActive);
   active->onMouseEnter(mouse());
   sleepUntil(start, kPress);
   active->onMouseDown(mouse());
   sleepUntil(start, kEnd);
   runScript("T0.delete(); T1.delete();");
   OpenALShutdown();
}

TEST_F(ButtonSoundTest, NothingSoundsBeforeReturnIsPressed)
{
   if (runCommand("sox --version") != 0)
      ZEMORA_MISSING_TOOL("sox is not installed");
   ASSERT_TRUE(writeBeep());
   std::string output;
   const int status = runDisabledTestInChild("ButtonSoundTest.DISABLED_PressReturnIntoTheWaveFile",
                                             waveOutputConfig(dir / "out.wav", 8000) +
                                                " ZEMORA_SOUND_DIR=" + shellQuoted(dir.path().string()),
                                             output);
   ASSERT_EQ(status, 0) << output;

   // sox measures the silence before the first sound: entering a button without an "over" sound,
   // another key, and a held button dragged off and back in (not entered "unpressed") played
   // nothing, so the file is silent until Return goes down at 1.2 s (less some slack for a busy
   // machine's mixing), and sounds from there.
   const std::string out = dir / "out.wav";
   const std::string fromSound = "silence 1 0.01 1%";
   const double silentLead = soxStat(out, "Length (seconds)") - soxStat(out, "Length (seconds)", 0, -1, fromSound);
   EXPECT_GT(silentLead, 0.6) << "a sound before the press";
   EXPECT_GT(soxStat(out, "RMS     amplitude", 0, 0.25, fromSound), 0.05) << "no sound on the press";
   EXPECT_EQ(findBursts(out, 8000).size(), 1u) << "one sound: the release plays none";
}

// Run by NothingSoundsBeforeReturnIsPressed in a child whose OpenAL writes a wave file.
TEST_F(ButtonSoundTest, DISABLED_PressReturnIntoTheWaveFile)
{
   ASSERT_TRUE(startWaveOutput());
   const auto start = std::chrono::steady_clock::now();
   runScript("datablock AudioDescription(LoudSound) { volume = 1.0; };"
             "datablock AudioProfile(DownSound) { filename = \"beep.wav\"; description = LoudSound; };"
             "new GuiControlProfile(P0) { soundButtonDown = DownSound; };"
             "new GuiControlProfile(P1) { soundButtonOver = DownSound; };"
             "new GuiButtonCtrl(T0) { profile = P0; };"
             "new GuiControl(T2) { new GuiButtonCtrl(T1) { profile = P1; position = \"200 200\"; }; };");
   GuiButtonCtrl* button = control<GuiButtonCtrl>("T0");
   button->awaken();
   // The held button holds the mouse through the canvas.
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->setContent(control("T2"));
   GuiButtonCtrl* held = control<GuiButtonCtrl>("T1");

   sleepUntil(start, 300);
   button->onMouseEnter(mouse());
   sleepUntil(start, 400);
   button->onKeyDown(key(KeyA));
   button->onKeyUp(key(KeyA));
   sleepUntil(start, 500);
   held->onMouseDown(mouse());
   held->onMouseLeave(mouse());
   held->onMouseEnter(mouse());
   EXPECT_TRUE(held->isDepressed());
   held->onMouseUp(mouse());
   sleepUntil(start, 1200);
   button->onKeyDown(key(KeyReturn));
   sleepUntil(start, 1600);
   button->onKeyUp(key(KeyReturn));
   sleepUntil(start, 2200);
   canvas->deleteObject();
   runScript("T0.delete(); if (isObject(T2)) T2.delete();");
   OpenALShutdown();
}
} // namespace
