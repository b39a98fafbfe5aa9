// The video control over the Theora player: a one-second red video with a 440 Hz sound track made
// by ffmpeg plays stretched over the control, `done` is set at the first frame drawn after its
// end with the background showing, and stop, sleep, wake and setFile behave as scripts expect.
//
// What it costs besides its own process (ffmpeg, oggz-validate, a child run, sox): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "gui/controls/guiTheoraCtrl.h"
#include "guiControlsFixture.h"
#include "audio/audio.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "sim/simManager.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace
{
class TheoraCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      if (runCommand("ffmpeg -version") != 0)
         ZEMORA_MISSING_TOOL("ffmpeg is not installed");
      // The child run of TheSoundTrackPlaysThroughOpenAL plays the clip its parent made and checked.
      if (std::getenv("ZEMORA_VIDEO_DIR"))
         return;
      const std::string folder = shellQuoted(dir.path().string());
      ASSERT_EQ(runCommand("cd " + folder +
                           " && ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=64x48:d=1:r=25"
                           " -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1"
                           " -c:v libtheora -q:v 8 -c:a libvorbis -shortest red.ogv"),
                0);
      ResourceManager::addPath(dir.path().c_str());
      std::string probed;
      ASSERT_EQ(runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + shellQuoted(dir / "red.ogv"), &probed), 0);
      duration = std::atof(probed.c_str());
      ASSERT_GT(duration, 0.5);
      if (TestSupport::optionalTool(runCommand("oggz-validate --version") == 0, "oggz-validate (oggz-tools) is not installed"))
         ASSERT_EQ(runCommand("oggz-validate " + shellQuoted(dir / "red.ogv")), 0);
   }

   /// Draws the control once; answers the first pixel of the frame uploaded meanwhile (empty when
   /// no frame went up) as "RRGGBBAA".
   std::string draw(GuiTheoraCtrl* video)
   {
      gl->clear();
      video->onRender(Point2I(10, 10), RectI(Point2I(10, 10), video->getExtent()));
      std::string pixel;
      for (const GLCall& call : gl->calls())
         if (call.name == "glTexSubImage2D" || call.name == "glTexImage2D")
            for (const std::string& arg : call.args)
               if (arg.rfind("data=", 0) == 0)
                  pixel = arg.substr(5);
      return pixel;
   }

   double duration = 0;
};

TEST_F(TheoraCtrlTest, AVideoPlaysStretchedAndEndsWithTheBackground)
{
   runScript("new GuiTheoraCtrl(T0) { theoraFile = \"red.ogv\"; extent = \"128 96\"; backgroundColor = \"0 0 255 255\"; };");
   GuiTheoraCtrl* video = control<GuiTheoraCtrl>("T0");
   EXPECT_FALSE(video->getPlayer().isLoaded()) << "loaded at wake";
   video->awaken();
   ASSERT_TRUE(video->getPlayer().isLoaded());

   // While it plays, the newest frame goes up and is stretched over the control.
   std::string pixel;
   const auto start = std::chrono::steady_clock::now();
   waitUntil([&] { return !(pixel = draw(video)).empty(); }, TestSupport::kWaitDeadline, std::chrono::milliseconds(20));
   ASSERT_EQ(pixel.size(), 8u) << "a frame was uploaded";
   EXPECT_GE(std::strtol(pixel.substr(0, 2).c_str(), nullptr, 16), 0xE0) << pixel;
   EXPECT_LE(std::strtol(pixel.substr(2, 2).c_str(), nullptr, 16), 0x20) << pixel;
   EXPECT_LE(std::strtol(pixel.substr(4, 2).c_str(), nullptr, 16), 0x20) << pixel;
   std::vector<DrawOp> quads = drawnShapes(*gl, DrawOp::Bitmap);
   ASSERT_EQ(quads.size(), 1u);
   EXPECT_EQ(quads[0].area(), RectI(10, 10, 128, 96));
   EXPECT_FALSE(video->isDone());
   EXPECT_GT(video->getCurrentTime(), 0.0f);

   // After its end the first frame drawn sets done and shows the background.
   ASSERT_TRUE(waitUntil([&] { return !video->getPlayer().isPlaying(); }));
   EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), duration * 0.8);
   EXPECT_FALSE(video->isDone()) << "set only when a frame is drawn";
   draw(video);
   EXPECT_TRUE(video->isDone());
   std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 1u);
   EXPECT_EQ(fills[0].area(), RectI(10, 10, 128, 96));
   EXPECT_EQ(fills[0].color, ColorI(0, 0, 255, 255));
   EXPECT_EQ(runScript("return T0.done;"), "1");
}

TEST_F(TheoraCtrlTest, StopSleepWakeAndSetFile)
{
   runScript("new GuiTheoraCtrl(T0) { theoraFile = \"red.ogv\"; };");
   GuiTheoraCtrl* video = control<GuiTheoraCtrl>("T0");
   video->awaken();
   ASSERT_TRUE(video->getPlayer().isPlaying());

   runScript("T0.stop();");
   EXPECT_FALSE(video->getPlayer().isPlaying());
   EXPECT_EQ(runScript("return T0.done;"), "1");
   video->sleep();
   video->awaken();
   EXPECT_FALSE(video->getPlayer().isPlaying()) << "a stopped video does not restart at wake";

   // setFile with an empty name only clears done; it does not change the field.
   runScript("T0.setFile(\"\");");
   EXPECT_EQ(runScript("return T0.done;"), "0");
   EXPECT_FALSE(video->getPlayer().isPlaying());
   runScript("T0.setFile(\"red.ogv\");");
   EXPECT_TRUE(video->getPlayer().isPlaying());

   // Editing the file in the inspector restarts with it.
   runScript("T0.stop(); T0.theoraFile = \"red.ogv\";");
   video->inspectPreApply();
   video->inspectPostApply();
   EXPECT_TRUE(video->getPlayer().isPlaying());
   EXPECT_FALSE(video->isDone());

   // stopOnSleep stops at sleep.
   runScript("T0.stopOnSleep = true;");
   video->sleep();
   EXPECT_FALSE(video->getPlayer().isPlaying());
   EXPECT_TRUE(video->isDone());
}

TEST_F(TheoraCtrlTest, APlayingVideoDeletedAndPlayedAgainInOnePass)
{
   // One pass of the loop: the deleted control's memory waits for its end, its video does not.
   Sim::ReclamationScope pass;
   runScript("new GuiTheoraCtrl(T0) { theoraFile = \"red.ogv\"; };");
   GuiTheoraCtrl* first = control<GuiTheoraCtrl>("T0");
   first->awaken();
   ASSERT_TRUE(first->getPlayer().isPlaying());
   const bool withSound = first->getPlayer().hasAudio();

   runScript("T0.delete();");
   ASSERT_TRUE(first->isRetired()) << "still in memory until the pass ends";
   EXPECT_FALSE(first->getPlayer().isPlaying());
   EXPECT_FALSE(first->getPlayer().isLoaded());
   EXPECT_EQ(first->getPlayer().getTexture(), nullptr);

   runScript("new GuiTheoraCtrl(T1) { theoraFile = \"red.ogv\"; };");
   GuiTheoraCtrl* again = control<GuiTheoraCtrl>("T1");
   again->awaken();
   EXPECT_TRUE(again->getPlayer().isPlaying());
   EXPECT_EQ(again->getPlayer().hasAudio(), withSound) << "the sound track opens again";
}

TEST_F(TheoraCtrlTest, TheSoundTrackPlaysThroughOpenAL)
{
   if (runCommand("sox --version") != 0)
      ZEMORA_MISSING_TOOL("sox is not installed");
   std::string output;
   const int status = runDisabledTestInChild("TheoraCtrlTest.DISABLED_PlayIntoTheWaveFile",
                                             waveOutputConfig(dir / "out.wav", 22050) +
                                                " ZEMORA_VIDEO_DIR=" + shellQuoted(dir.path().string()),
                                             output);
   ASSERT_EQ(status, 0) << output;
   // From the first sound on (a busy machine may start the video late).
   const std::string fromSound = "silence 1 0.01 1%";
   const double frequency = soxStat(dir / "out.wav", "Rough   frequency", 0.05, 0.5, fromSound);
   EXPECT_NEAR(frequency, 440.0, 25.0) << "the video's 440 Hz track";
   EXPECT_GT(soxStat(dir / "out.wav", "RMS     amplitude", 0.05, 0.5, fromSound), 0.05);
}

// Run by TheSoundTrackPlaysThroughOpenAL in a child whose OpenAL writes a wave file.
TEST_F(TheoraCtrlTest, DISABLED_PlayIntoTheWaveFile)
{
   const char* folder = std::getenv("ZEMORA_VIDEO_DIR");
   ASSERT_NE(folder, nullptr);
   Platform::setCurrentDirectory(folder);
   ResourceManager::addPath(folder);
   ASSERT_TRUE(OpenALInit());
   runScript("new GuiTheoraCtrl(T0) { theoraFile = \"red.ogv\"; };");
   GuiTheoraCtrl* video = control<GuiTheoraCtrl>("T0");
   video->awaken();
   // Drawn and mixed as the game loop would, until the video has played out.
   EXPECT_TRUE(waitUntil(
      [&]
      {
         draw(video);
         alxUpdate();
         return !video->getPlayer().isPlaying();
      },
      TestSupport::kWaitDeadline, std::chrono::milliseconds(20)));
   runScript("T0.delete();");
   OpenALShutdown();
}

TEST_F(TheoraCtrlTest, AMissingFileLeavesTheBackgroundAndDoneFalse)
{
   runScript("new GuiTheoraCtrl(T0) { theoraFile = \"none.ogv\"; extent = \"20 20\"; };");
   GuiTheoraCtrl* video = control<GuiTheoraCtrl>("T0");
   ConsoleCapture capture;
   video->awaken();
   EXPECT_FALSE(video->getPlayer().isLoaded());
   draw(video);
   EXPECT_FALSE(video->isDone());
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 1u);
}
} // namespace
