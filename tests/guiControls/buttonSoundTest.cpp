// Button sounds as OpenAL Soft really plays them: a child process whose OpenAL writes a wave file
// (the library reads its configuration once per process) enters and presses buttons on a known
// schedule, and sox measures the loudness of each stretch of the file.

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "core/resManager.h"
#include "gui/controls/guiButtonCtrl.h"
#include "guiControlsFixture.h"
#include "platform/platformFile.h"
#include "support/imageTools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
/// The schedule, in milliseconds from the start of the output: the inactive button is entered at
/// 400, the active one at 800 (its "over" sound, quiet), and pressed at 1600 (its "down" sound).
constexpr int kEnterInactive = 400;
constexpr int kEnterActive = 800;
constexpr int kPress = 1600;
constexpr int kEnd = 2400;

class ButtonSoundTest : public GuiControlsTest
{
protected:
   /// Runs one disabled test of this program in a child with extra environment settings.
   static int runChild(const std::string& test, const std::string& environment, std::string& output)
   {
      char self[4096];
      const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
      if (length <= 0)
         return -1;
      self[length] = 0;
      return runCommand(environment + " " + shellQuoted(self) + " --gtest_also_run_disabled_tests --gtest_filter=" + test,
                        &output);
   }

   /// The RMS amplitude sox reports for a stretch of a wave file (seconds).
   static double rms(const std::string& file, double start, double length)
   {
      std::string output;
      runCommand("sox " + shellQuoted(file) + " -n trim " + std::to_string(start) + " " + std::to_string(length) +
                    " stat 2>&1",
                 &output);
      const size_t at = output.find("RMS     amplitude:");
      return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + 18);
   }

   static void sleepUntil(std::chrono::steady_clock::time_point start, int milliseconds)
   {
      while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(milliseconds))
      {
         std::this_thread::sleep_for(std::chrono::milliseconds(5));
         alxUpdate();
      }
   }
};

TEST_F(ButtonSoundTest, SoundsPlayOnEnteringAnActiveButtonAndOnThePress)
{
   if (runCommand("sox --version") != 0)
      GTEST_SKIP() << "sox is not installed";
   ASSERT_EQ(runCommand("cd " + shellQuoted(dir.path().string()) + " && sox -n -r 8000 -c 1 -b 16 beep.wav synth 0.3 sine 440"), 0);
   dir.writeFile("alsoft.conf", "[general]\nchannels=mono\nsample-type=int16\nfrequency=8000\n[wave]\nfile=" +
                                   (dir / "out.wav") + "\n");
   std::string output;
   const int status = runChild("ButtonSoundTest.DISABLED_PlayIntoTheWaveFile",
                               "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + shellQuoted(dir / "alsoft.conf") +
                                  " ZEMORA_SOUND_DIR=" + shellQuoted(dir.path().string()),
                               output);
   ASSERT_EQ(status, 0) << output;

   const std::string out = dir / "out.wav";
   const double beforeEnter = rms(out, 0.05, (kEnterActive - 100) / 1000.0);
   const double over = rms(out, (kEnterActive + 50) / 1000.0, 0.2);
   const double between = rms(out, (kEnterActive + 450) / 1000.0, (kPress - kEnterActive - 550) / 1000.0);
   const double down = rms(out, (kPress + 50) / 1000.0, 0.2);
   EXPECT_LT(beforeEnter, 0.001) << "silent before, and entering an inactive button plays nothing";
   EXPECT_GT(over, 0.01) << "the over sound on entering";
   EXPECT_LT(between, 0.001);
   EXPECT_GT(down, 0.01) << "the down sound on the press";
   EXPECT_GT(down, over * 1.5) << "the down sound is the louder profile";
}

// Run by SoundsPlayOnEnteringAnActiveButtonAndOnThePress in a child whose OpenAL writes a wave file.
TEST_F(ButtonSoundTest, DISABLED_PlayIntoTheWaveFile)
{
   const char* folder = std::getenv("ZEMORA_SOUND_DIR");
   ASSERT_NE(folder, nullptr);
   Platform::setCurrentDirectory(folder);
   AudioBuffer::registerResourceTypes();
   ResourceManager::addPath(folder);
   ASSERT_TRUE(OpenALInit());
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
} // namespace
