// The display devices bound by name: the Direct3D-wrapper device and the Voodoo 2 device. Their mode
// rules run against fake lists; detection and activation run against stand-in libraries the tests
// build, in a child run of this program whose library search path holds the stand-ins a case needs
// (without them, as on any Linux machine, neither device is detected).
//
// What it costs besides its own process (each child starts an X server and opens a window): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "platform/gameInterface.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "gl/glFunctionTable.h"
#include "platformSDL/direct3DDevice.h"
#include "platformSDL/displayDevice.h"
#include "platformSDL/voodoo2Device.h"
#include "platformSDL/window.h"
#include "support/childTestRun.h"
#include "support/consoleTestSupport.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
   Vector<Resolution> listOf(std::initializer_list<Resolution> modes)
   {
      Vector<Resolution> list;
      for (const Resolution& mode : modes)
         list.push_back(mode);
      return list;
   }

   std::string text(const Resolution& mode)
   {
      return std::to_string(mode.width) + " " + std::to_string(mode.height) + " " + std::to_string(mode.bpp);
   }

   class CountingGame : public GameInterface
   {
   public:
      int released = 0;
      int resurrected = 0;
      void textureRelease() override { ++released; }
      void textureResurrect() override { ++resurrected; }
   };

   /// A child run: the window set-up with whatever stand-ins the library path offers.
   class StandInDisplay : public DisplayTest
   {
   protected:
      void SetUp() override
      {
         DisplayTest::SetUp();
         if (IsSkipped() || HasFatalFailure())
            return;
         startConsoleForTests();
         GameInterface::initPreferences();
         Con::setBoolVariable("$pref::Video::allowOpenGL", true);
         Con::setBoolVariable("$pref::Video::allowD3D", true);
         Con::setBoolVariable("$pref::Video::preferOpenGL", true);
         Con::setBoolVariable("$DisableSystemProfiling", true);
         Video::resetForTests();
         Platform::init();
         ConsoleCapture capture;
         Platform::initWindow(Point2I(800, 600), "Zemora Stand-in Display");
         mStartLines = capture.texts();
      }
      void TearDown() override
      {
         if (IsSkipped())
            return;
         Platform::shutdown();
         winState = WindowsPlatformState();
         Video::resetForTests();
         OpenGL::shutdown();
      }

      bool started(const std::string& line) const
      {
         for (const std::string& printed : mStartLines)
            if (printed == line)
               return true;
         return false;
      }

      std::string call(const std::string& expression)
      {
         Con::evaluate(("$testResult = " + expression + ";").c_str());
         return Con::getVariable("$testResult");
      }

      CountingGame mGame;
      std::vector<std::string> mStartLines;
   };

   int presentedFrames()
   {
      void* library = dlopen("libopengl2d3d.so", RTLD_NOW | RTLD_NOLOAD);
      if (!library)
         return -1;
      auto count = reinterpret_cast<int (*)()>(dlsym(library, "standinPresentedFrames"));
      const int frames = count ? count() : -1;
      dlclose(library);
      return frames;
   }
}

// ---- the mode rules ---------------------------------------------------------------------------------

TEST(BoundDisplayDeviceModes, WrapperFullScreenAndWindowedChoices)
{
   const Vector<Resolution> modes = listOf({{640, 480, 16}, {800, 600, 16}, {1024, 768, 32}, {1280, 1024, 32}});
   const struct
   {
      Resolution request;
      const char* expected;
   } fullScreen[] = {
      {{1024, 768, 32}, "1024 768 32"}, // listed
      {{800, 600, 32}, "800 600 16"},   // within the 1024 x 768 work area: the nearest
      {{1600, 1200, 32}, "640 480 16"}, // beyond the work area and not listed: entry 0
      {{1280, 1024, 32}, "1280 1024 32"},
   };
   for (const auto& entry : fullScreen)
   {
      Resolution chosen;
      ASSERT_TRUE(D3DDeviceSupport::fullScreenMode(modes, entry.request, 1024, 768, chosen));
      EXPECT_EQ(text(chosen), entry.expected) << text(entry.request);
   }

   // A windowed request as large as a 1024 x 768 desktop: the last mode smaller in both directions.
   Resolution chosen;
   ASSERT_TRUE(D3DDeviceSupport::windowedReplacement(modes, 1024, 768, chosen));
   EXPECT_EQ(text(chosen), "800 600 16");
   ASSERT_TRUE(D3DDeviceSupport::windowedReplacement(modes, 640, 480, chosen));
   EXPECT_EQ(text(chosen), "640 480 16") << "none smaller: entry 0";

   // An empty list has nothing to index.
   EXPECT_FALSE(D3DDeviceSupport::fullScreenMode(Vector<Resolution>(), Resolution(800, 600, 32), 1024, 768, chosen));
   EXPECT_FALSE(D3DDeviceSupport::windowedReplacement(Vector<Resolution>(), 1024, 768, chosen));
}

TEST(BoundDisplayDeviceModes, Voodoo2ListsAndNearestModes)
{
   startConsoleForTests();
   const struct
   {
      bool sli;
      S32 megabytes;
      const char* list;
   } boards[] = {
      {false, 2, "640 480 16"},
      {false, 4, "640 480 16\t800 600 16"},
      {true, 2, "640 480 16\t800 600 16"},
      {true, 4, "640 480 16\t800 600 16\t960 720 16\t1024 768 16"},
   };
   for (const auto& board : boards)
   {
      Vector<Resolution> list;
      ConsoleCapture capture;
      Voodoo2DeviceSupport::buildResolutionList(Voodoo2DeviceSupport::modeFlags(board.sli, board.megabytes), list);
      std::string joined;
      for (const Resolution& mode : list)
         joined += (joined.empty() ? "" : "\t") + text(mode);
      EXPECT_EQ(joined, board.list) << board.sli << " " << board.megabytes;
      EXPECT_EQ(capture.contains("SLI detected."), board.sli && board.megabytes >= 4);
   }

   Resolution chosen;
   ASSERT_TRUE(Voodoo2DeviceSupport::closestMode(listOf({{640, 480, 16}, {800, 600, 16}}), 1024, 768, chosen));
   EXPECT_EQ(text(chosen), "800 600 16");
   ASSERT_TRUE(Voodoo2DeviceSupport::closestMode(listOf({{640, 480, 16}}), 1024, 768, chosen));
   EXPECT_EQ(text(chosen), "640 480 16");
   EXPECT_FALSE(Voodoo2DeviceSupport::closestMode(Vector<Resolution>(), 1024, 768, chosen));
}

// ---- detection with the libraries absent, present, and present but answering "no" ----------------

TEST(BoundDisplayDevices, WithoutTheirLibrariesNeitherIsDetected)
{
   startConsoleForTests();
   EXPECT_EQ(D3DDevice::create(), nullptr);
   EXPECT_EQ(Voodoo2Device::create(), nullptr);
}

// Each case runs in a child of its own (its own library search path), and each child is a ctest
// case of its own, so that ctest spreads them over the processors instead of running eight display
// start-ups one after the other in one case.
namespace
{
   struct ChildRun
   {
      const char* test;         ///< StandInDisplay.DISABLED_<test>
      std::vector<const char*> folders;
      const char* extra;        ///< more environment
   };

   /// The case's name stands for it in the test's name (ctest's discovery shows the value).
   void PrintTo(const ChildRun& run, std::ostream* out) { *out << run.test; }

   class StandInsInAChildRun : public ::testing::TestWithParam<ChildRun>
   {
   };

   const ChildRun kChildRuns[] = {
      {"FilesThatAreNoLibrariesAreNotDetected", {"broken"}, ""},
      {"WrapperThatRefusesFormatOneIsNotDetected", {"d3d"}, " ZEMORA_STANDIN_REFUSE_FORMAT=1"},
      {"WrapperIsDetectedActivatedAndRebuildsOnEveryModeChange", {"d3d"}, ""},
      {"LostWrapperDeviceIsWaitedOutAndRebuilt", {"d3d"}, ""},
      {"Voodoo2WithInterleavedBoardsOffersFourModes", {"glide2-4mb-sli", "glide3-voodoo2", "3dfxvgl"}, ""},
      {"Voodoo2SmallBoardOffersOneMode", {"glide2-2mb", "glide3-voodoo2", "3dfxvgl"}, ""},
      {"OtherGlideHardwareIsNotAVoodoo2", {"glide2-4mb", "glide3-other", "3dfxvgl"}, ""},
      {"NoGlideBoardIsNotAVoodoo2", {"glide2-none", "glide3-voodoo2", "3dfxvgl"}, ""},
   };
}

TEST_P(StandInsInAChildRun, Case)
{
   const ChildRun& run = GetParam();
   std::string path;
   for (const char* folder : run.folders)
      path += (path.empty() ? "" : ":") + std::string(ZEMORA_DISPLAY_STANDINS) + "/" + folder;
   std::string output;
   EXPECT_EQ(runTestInChild(std::string("StandInDisplay.DISABLED_") + run.test, "LD_LIBRARY_PATH='" + path + "'" + run.extra,
                            output),
             0)
      << run.test << "\n"
      << output;
}

INSTANTIATE_TEST_SUITE_P(BoundDisplayDevices, StandInsInAChildRun, ::testing::ValuesIn(kChildRuns));

TEST_F(StandInDisplay, DISABLED_FilesThatAreNoLibrariesAreNotDetected)
{
   EXPECT_TRUE(started("   Accelerated D3D device not detected."));
   EXPECT_TRUE(started("   Voodoo 2 display device not detected."));
   EXPECT_EQ(call("getDisplayDeviceList()"), "OpenGL");
}

TEST_F(StandInDisplay, DISABLED_WrapperThatRefusesFormatOneIsNotDetected)
{
   EXPECT_TRUE(started("   Accelerated D3D device not detected."));
   EXPECT_EQ(call("getDisplayDeviceList()"), "OpenGL");
}

TEST_F(StandInDisplay, DISABLED_WrapperIsDetectedActivatedAndRebuildsOnEveryModeChange)
{
   EXPECT_TRUE(started("   Accelerated D3D device detected."));
   EXPECT_EQ(call("getDisplayDeviceList()"), "OpenGL\tD3D");
   EXPECT_EQ(call("isDeviceFullScreenOnly(\"D3D\")"), call("isDeviceFullScreenOnly(\"OpenGL\")"));

   Con::setBoolVariable("$DisableSystemProfiling", false);
   Con::setVariable("$pref::Video::profiledVendor", "");
   EXPECT_EQ(call("setDisplayDevice(\"D3D\", 800, 600, 32, false)"), "1");
   EXPECT_STREQ(Con::getVariable("$pref::Video::displayDevice"), "D3D");
   EXPECT_STREQ(Con::getVariable("$SwapIntervalSupported"), "0");
   EXPECT_FALSE(Con::getBoolVariable("$pref::OpenGL::allowTexGen"));
   EXPECT_FALSE(Con::getBoolVariable("$pref::environmentMaps"));
   // The wrapper's profile ran for the new card and remembered it.
   EXPECT_TRUE(Con::getBoolVariable("$pref::Video::safeModeOn"));
   EXPECT_FALSE(std::string(Con::getVariable("$pref::Video::profiledVendor")).empty());
   EXPECT_STREQ(Con::getVariable("$DeviceContextInactive"), "0");

   // Every mode change rebuilds, even a change of size alone.
   mGame.released = mGame.resurrected = 0;
   ConsoleCapture capture;
   EXPECT_EQ(call("setScreenMode(1024, 768, 32, false)"), "1");
   EXPECT_TRUE(capture.contains("Killing the texture manager..."));
   EXPECT_TRUE(capture.contains("Resurrecting the texture manager..."));
   EXPECT_EQ(mGame.released, 1);
   EXPECT_EQ(mGame.resurrected, 1);
   EXPECT_STREQ(Con::getVariable("$DeviceContextInactive"), "0");
   EXPECT_EQ(call("getRes()"), "1024 768 32");

   // A window as large as the 1280 x 1024 desktop: warned, and replaced by entry 0 (the screen's
   // only mode is not smaller in both directions).
   capture.clear();
   EXPECT_EQ(call("setScreenMode(1280, 1024, 32, false)"), "1");
   EXPECT_TRUE(capture.contains(
      "D3DDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!"));

   EXPECT_EQ(call("setVerticalSync(true)"), "0");
   F32 before = 0.0f, after = 0.0f;
   const bool readable = Video::getGammaCorrection(before);
   Con::evaluate("videoSetGammaCorrection(0);");
   EXPECT_EQ(Video::getGammaCorrection(after), readable);
   EXPECT_EQ(after, before) << "the wrapper keeps the ramp";
}

TEST_F(StandInDisplay, DISABLED_LostWrapperDeviceIsWaitedOutAndRebuilt)
{
   ASSERT_EQ(call("setDisplayDevice(\"D3D\", 800, 600, 32, false)"), "1");
   Con::evaluate("function detachMenuBars() { echo(\"detachMenuBars\"); }"
                 "function attachMenuBars() { echo(\"attachMenuBars\"); }");
   Video::swapBuffers();
   const int shown = presentedFrames();
   ASSERT_GE(shown, 1);

   setenv("ZEMORA_STANDIN_DEVICE_LOST", "1", 1);
   for (int frame = 0; frame < 3; ++frame)
      Video::swapBuffers();
   EXPECT_TRUE(D3DDevice::isDeviceLost());
   EXPECT_EQ(presentedFrames(), shown) << "no frame is presented while the device is lost";

   unsetenv("ZEMORA_STANDIN_DEVICE_LOST");
   ConsoleCapture capture;
   Video::swapBuffers();
   EXPECT_FALSE(D3DDevice::isDeviceLost());
   const std::vector<std::string> lines = capture.texts();
   auto at = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
   EXPECT_LT(at("detachMenuBars"), at("OpenGL driver information:"));
   EXPECT_LT(at("OpenGL driver information:"), at("attachMenuBars"));
   EXPECT_LT(at("attachMenuBars"), std::ptrdiff_t(lines.size()));

   Video::swapBuffers();
   EXPECT_EQ(presentedFrames(), 1) << "frames are presented again (the library was loaded afresh)";
}

TEST_F(StandInDisplay, DISABLED_Voodoo2WithInterleavedBoardsOffersFourModes)
{
   EXPECT_TRUE(started("SLI detected."));
   EXPECT_TRUE(started("   Voodoo 2 display device detected."));
   EXPECT_EQ(call("getResolutionList(\"Voodoo2\")"), "640 480 16\t800 600 16\t960 720 16\t1024 768 16");
   EXPECT_EQ(call("isDeviceFullScreenOnly(\"Voodoo2\")"), "1");

   DisplayDevice* device = Video::getDevice("Voodoo2");
   ASSERT_NE(device, nullptr);
   F32 gamma = 0.0f;
   EXPECT_TRUE(device->getGammaCorrection(gamma));
   EXPECT_FLOAT_EQ(gamma, 0.8f);
   {
      ConsoleCapture capture;
      EXPECT_FALSE(device->setGammaCorrection(1.0f));
      EXPECT_TRUE(capture.contains("Could not load this WGLEXT function: wglSetDeviceGammaRamp3DFX"));
   }

   // Xvfb offers no 16-bit mode: the display change fails, the box answers itself, and the
   // activation gives false.
   ConsoleCapture capture;
   EXPECT_EQ(call("setDisplayDevice(\"Voodoo2\", 1024, 768, 16, false)"), "0");
   EXPECT_TRUE(capture.contains("Setting screen mode to 1024x768x16 (fs)..."));
   EXPECT_TRUE(capture.contains("Changing the display settings to 1024x768x16..."));
   capture.clear();
   EXPECT_FALSE(device->setScreenMode(1024, 768, 16, false, true, false));
   EXPECT_TRUE(capture.contains("Sorry, the Voodoo 2 display device only supports full-screen!"));
}

TEST_F(StandInDisplay, DISABLED_Voodoo2SmallBoardOffersOneMode)
{
   EXPECT_FALSE(started("SLI detected."));
   EXPECT_EQ(call("getDisplayDeviceList()"), "OpenGL\tVoodoo2");
   EXPECT_EQ(call("getResolutionList(\"Voodoo2\")"), "640 480 16");
}

TEST_F(StandInDisplay, DISABLED_OtherGlideHardwareIsNotAVoodoo2)
{
   EXPECT_TRUE(started("   Voodoo 2 display device not detected."));
}

TEST_F(StandInDisplay, DISABLED_NoGlideBoardIsNotAVoodoo2)
{
   EXPECT_TRUE(started("   Voodoo 2 display device not detected."));
}
