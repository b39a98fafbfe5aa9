// The OpenGL display device on a virtual X server with Mesa: detection and activation as the
// canvas's window set-up runs them, mode changes (what is kept and what is rebuilt), gamma,
// vertical sync, card profiles on first sight of a card, and screenshots checked pixel by pixel
// against what the X server shows.
//
// What it costs besides its own process (an X server, a GL window and ImageMagick): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"
#include "game/screenShot.h"
#include "host/video.h"
#include "platform/gameInterface.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "platformSDL/displayDevice.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/imageTools.h"
#include "support/screenCapture.h"
#include "support/tempDirectory.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
   constexpr const char* kTitle = "Zemora Display Device Test";

   /// One line of glxinfo after its label ("OpenGL vendor string: ").
   std::string glxinfoLine(const std::string& label)
   {
      return commandOutput("glxinfo 2>/dev/null | grep -m1 '^" + label + ": ' | sed 's/^" + label + ": //'");
   }

   class CountingGame : public GameInterface
   {
   public:
      int released = 0;
      int resurrected = 0;
      void textureRelease() override { ++released; }
      void textureResurrect() override { ++resurrected; }
   };

   class OpenGLDeviceTest : public DisplayTest
   {
   protected:
      void SetUp() override
      {
         DisplayTest::SetUp();
         if (IsSkipped() || HasFatalFailure())
            return;
         startConsoleForTests();
         GameInterface::initPreferences();
         static const bool frameAllocatorReady = (FrameAllocator::init(), true);
         (void)frameAllocatorReady;
         mPreviousDirectory = std::filesystem::current_path();
         std::filesystem::current_path(mDirectory.path());
         for (const char* name :
              {"$pref::Video::windowedRes", "$pref::Video::resolution", "$pref::Video::fullScreen",
               "$pref::Video::displayDevice", "$pref::Video::safeModeOn", "$pref::Video::deleteContext",
               "$pref::Video::profiledVendor", "$pref::Video::profiledRenderer", "$pref::Video::defaultsVendor",
               "$pref::Video::defaultsRenderer", "$pref::Video::clipHigh", "$pref::Video::only16",
               "$pref::Video::allowOpenGL", "$pref::Video::allowD3D", "$pref::Video::appliedPref",
               "$pref::OpenGL::allowTexGen", "$profileRan"})
            Con::setVariable(name, "");
         // A game's default preferences allow OpenGL; an empty preference does not.
         Con::setBoolVariable("$pref::Video::allowOpenGL", true);
         // Profiling has its own test; elsewhere it would only add lines.
         Con::setBoolVariable("$DisableSystemProfiling", true);
         Video::resetForTests();
         Platform::init();
      }

      void TearDown() override
      {
         if (IsSkipped())
            return;
         Platform::shutdown();
         winState = WindowsPlatformState();
         Video::resetForTests();
         OpenGL::shutdown();
         Con::setVariable("$DisableSystemProfiling", "");
         std::filesystem::current_path(mPreviousDirectory);
      }

      /// The canvas's window set-up: probing, then the device opens the window in the preferred mode.
      void openWindow()
      {
         ConsoleCapture capture;
         Platform::initWindow(Point2I(800, 600), kTitle);
         mStartLines = capture.texts();
         std::string printedLines;
         for (const std::string& line : mStartLines)
            printedLines += line + "\n";
         ASSERT_NE(winState.window, nullptr) << printedLines;
         ASSERT_NE(gGLWindow.renderingContext, nullptr);
         mId = findWindowByTitle(kTitle, 30);
         ASSERT_FALSE(mId.empty()) << "the window never appeared on the server";
      }

      int windowInfo(const std::string& field)
      {
         const std::string text = commandOutput("xwininfo -id " + mId + " | grep '" + field + ":' | sed 's/.*: *//'");
         return text.empty() ? -1 : std::stoi(text);
      }

      /// A script call's result (through a variable: the call may evaluate script text itself).
      std::string call(const std::string& expression)
      {
         Con::evaluate(("$testResult = " + expression + ";").c_str());
         return Con::getVariable("$testResult");
      }

      bool printed(const std::string& line) const
      {
         return std::find(mStartLines.begin(), mStartLines.end(), line) != mStartLines.end();
      }

      /// Clears the back buffer to a colour with a differently coloured square at the lower left, and
      /// shows it.
      void drawFrame(S32 width, S32 height)
      {
         glViewport(0, 0, width, height);
         glDisable(GL_SCISSOR_TEST);
         glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
         glClear(GL_COLOR_BUFFER_BIT);
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 10, 10);
         glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
         glClear(GL_COLOR_BUFFER_BIT);
         glDisable(GL_SCISSOR_TEST);
         Video::swapBuffers();
         glFinish();
      }

      CountingGame mGame;
      TempDirectory mDirectory;
      std::filesystem::path mPreviousDirectory;
      std::vector<std::string> mStartLines;
      std::string mId;
   };

   bool readPng(const std::string& path, GBitmap& bitmap)
   {
      FileStream stream;
      return stream.open(path.c_str(), FileStream::Read) && readImage(bitmap, stream, ".png");
   }
}

TEST_F(OpenGLDeviceTest, DetectsMesaAndOpensTheDefaultWindowCentred)
{
   openWindow();
   EXPECT_TRUE(printed("   Accelerated OpenGL display device detected."));
   EXPECT_TRUE(printed("   Accelerated D3D device not detected."));
   EXPECT_TRUE(printed("OpenGL driver information:"));
   const std::string vendor = glxinfoLine("OpenGL vendor string");
   const std::string renderer = glxinfoLine("OpenGL renderer string");
   ASSERT_FALSE(vendor.empty());
   EXPECT_TRUE(printed("  Vendor: " + vendor));
   EXPECT_TRUE(printed("  Renderer: " + renderer));
   EXPECT_TRUE(printed("  Version: " + glxinfoLine("OpenGL version string")));
   EXPECT_TRUE(printed("Max Texture Size reported as: " + std::to_string([] {
                          GLint size = 0;
                          glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
                          return size;
                       }())));

   const std::string info = Con::evaluate("getVideoDriverInfo();");
   EXPECT_EQ(info.substr(0, vendor.size() + renderer.size() + 1), vendor + "\t" + renderer);
   EXPECT_EQ(std::count(info.begin(), info.end(), '\t'), 3);
   EXPECT_NE(info.find("GL_ARB_multitexture"), std::string::npos);
   EXPECT_STREQ(Con::getVariable("$pref::Video::displayDevice"), "OpenGL");
   EXPECT_TRUE(Con::getBoolVariable("$pref::OpenGL::allowTexGen"));

   // A window: the desktop's depth, centred in the work area.
   EXPECT_STREQ(Con::evaluate("getRes();"), "800 600 32");
   EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "800 600 32");
   EXPECT_FALSE(Video::isFullScreen());
   EXPECT_EQ(windowInfo("Width"), 800);
   EXPECT_EQ(windowInfo("Height"), 600);
   EXPECT_EQ(windowInfo("Absolute upper-left X"), (1280 - 800) / 2);
   EXPECT_EQ(windowInfo("Absolute upper-left Y"), (1024 - 600) / 2);
}

TEST_F(OpenGLDeviceTest, VideoFunctionsAgreeWithTheServer)
{
   openWindow();
   EXPECT_STREQ(Con::evaluate("getDisplayDeviceList();"), "OpenGL");
   // Xvfb offers one mode; xdpyinfo reports its size and the root window's depth of 24 bits in
   // 32-bit pixels.
   const std::string dimensions = commandOutput("xdpyinfo | grep -m1 dimensions: | awk '{print $2}'");
   ASSERT_EQ(dimensions, "1280x1024");
   EXPECT_EQ(commandOutput("xrandr | grep -c '^ '"), "1");
   EXPECT_STREQ(Con::evaluate("getResolutionList(\"OpenGL\");"), "1280 1024 32");
   EXPECT_STREQ(Con::evaluate("getDesktopResolution();"), "1280 1024 32");
   EXPECT_FALSE(Con::evaluate("isDeviceFullScreenOnly(\"OpenGL\");")[0] == '1');

   // The graphics card's ids as the kernel names them (none on a machine without one).
   Con::evaluate("initDisplayDeviceInfo();");
   auto sysId = [](const char* file, const char* prefix) {
      std::ifstream in(std::string("/sys/class/drm/card0/device/") + file);
      unsigned value = 0;
      if (in)
         in >> std::hex >> value;
      char text[16];
      std::snprintf(text, sizeof(text), "%s%04X", prefix, value);
      return std::string(text);
   };
   EXPECT_EQ(Con::getVariable("$PCI_VEN"), sysId("vendor", "VEN_"));
   EXPECT_EQ(Con::getVariable("$PCI_DEV"), sysId("device", "DEV_"));
}

TEST_F(OpenGLDeviceTest, ModeChangesKeepTheContextUnlessTheyMustRebuild)
{
   openWindow();
   const WglContext firstContext = gGLWindow.renderingContext;

   struct Step
   {
      const char* script;
      bool result;
      const char* mode;       ///< getRes() afterwards
      bool fullScreen;
      bool rebuilds;          ///< the texture manager is killed and resurrected
      const char* warning;    ///< a line that must be printed, or null
      bool printsNothing;
   };
   const Step steps[] = {
      // A size change at the same depth keeps the window and the context.
      {"setScreenMode(1024, 768, 32, false)", true, "1024 768 32", false, false, nullptr, false},
      // The same mode again does nothing at all.
      {"setScreenMode(1024, 768, 32, false)", true, "1024 768 32", false, false, nullptr, true},
      // Reaching the work area's size warns and still opens.
      {"setScreenMode(1280, 1024, 32, false)", true, "1280 1024 32", false, false,
       "OpenGLDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!", false},
      {"setScreenMode(600, 400, 32, false)", false, "1280 1024 32", false, false,
       "OpenGLDevice::setScreenMode -- can't go smaller than 640x480!", false},
      // Full screen takes the nearest listed mode (the screen's own here) and keeps the context.
      {"setScreenMode(800, 600, 16, true)", true, "1280 1024 32", true, false, "Changing the window style...", false},
      {"toggleFullScreen()", true, "1280 1024 32", false, false, nullptr, false},
      {"setRes(800, 600)", true, "800 600 32", false, false, nullptr, false},
   };
   for (const Step& step : steps)
   {
      SCOPED_TRACE(step.script);
      mGame.released = mGame.resurrected = 0;
      ConsoleCapture capture;
      EXPECT_EQ(call(step.script), step.result ? "1" : "0");
      EXPECT_STREQ(Con::evaluate("getRes();"), step.mode);
      EXPECT_EQ(Video::isFullScreen(), step.fullScreen);
      EXPECT_EQ(Host::isWindowFullScreen(winState.window), step.fullScreen);
      EXPECT_EQ(capture.contains("Killing the texture manager..."), step.rebuilds);
      EXPECT_EQ(mGame.released, step.rebuilds ? 1 : 0);
      if (step.warning)
         EXPECT_TRUE(capture.contains(step.warning));
      if (step.printsNothing)
         EXPECT_TRUE(capture.texts().empty());
      EXPECT_EQ(gGLWindow.renderingContext, firstContext);
   }
   EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "800 600 32");
   EXPECT_STREQ(Con::getVariable("$pref::Video::resolution"), "1280 1024 32");
   EXPECT_FALSE(Con::getBoolVariable("$pref::Video::fullScreen"));
   EXPECT_EQ(windowInfo("Width"), 800);
}

TEST_F(OpenGLDeviceTest, SafeModeRebuildsForFullScreenAndResurrectsTheTextures)
{
   openWindow();
   Con::setBoolVariable("$pref::Video::safeModeOn", true);
   ConsoleCapture capture;
   EXPECT_EQ(call("setScreenMode(1280, 1024, 32, true)"), "1");
   const std::vector<std::string> lines = capture.texts();
   auto at = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
   EXPECT_LT(at("Killing the texture manager..."), at("Destroying the window..."));
   EXPECT_LT(at("Creating a new full-screen window..."), at("Pixel format set:"));
   EXPECT_LT(at("Pixel format set:"), at("Resurrecting the texture manager..."));
   EXPECT_LT(at("Resurrecting the texture manager..."), std::ptrdiff_t(lines.size()));
   EXPECT_EQ(mGame.released, 1);
   EXPECT_EQ(mGame.resurrected, 1);
   EXPECT_TRUE(Video::isFullScreen());
   EXPECT_NE(gGLWindow.renderingContext, nullptr);
   GLint size = 0;
   glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
   EXPECT_GT(size, 0) << "the new context is current";
}

TEST_F(OpenGLDeviceTest, GammaReadsBackAndSwapIntervalIsNotOffered)
{
   openWindow();
   // A fresh Xvfb's ramp is all zeros, which has no gamma to read (the device gamma stays unknown
   // at activation); a linear ramp gives it one.
   F32 before = 0.0f;
   if (!Video::getGammaCorrection(before))
      ASSERT_TRUE(Video::setGammaCorrection(1.0f));
   const std::string shownBefore = commandOutput("xrandr --verbose | grep -m1 Gamma: | awk '{print $2}'");
   ASSERT_TRUE(Video::getGammaCorrection(before));
   Con::evaluate("videoSetGammaCorrection(0.5);");
   F32 after = 0.0f;
   ASSERT_TRUE(Video::getGammaCorrection(after));
   EXPECT_NEAR(after, before, 0.02f);

   // A darker picture: the ramp's exponent grows, which xrandr reports as its gamma.
   Con::evaluate("videoSetGammaCorrection(0);");
   ASSERT_TRUE(Video::getGammaCorrection(after));
   EXPECT_NEAR(after, before + 0.5f, 0.05f);
   const std::string gamma = commandOutput("xrandr --verbose | grep -m1 Gamma: | awk '{print $2}'");
   ASSERT_FALSE(gamma.empty());
   EXPECT_NE(gamma, shownBefore);

   EXPECT_STREQ(Con::getVariable("$SwapIntervalSupported"), "0");
   EXPECT_EQ(call("setVerticalSync(true)"), "0");
}

TEST_F(OpenGLDeviceTest, ScreenshotsMatchTheServersPicture)
{
   for (const int width : {800, 801})
   {
      SCOPED_TRACE(width);
      Con::setVariable("$pref::Video::windowedRes", (std::to_string(width) + " 600 32").c_str());
      openWindow();
      drawFrame(width, 600);
      const std::string shot = mDirectory / ("shot" + std::to_string(width) + ".png");
      Con::evaluate(("screenShot(\"" + shot + "\", \"PNG\");").c_str());
      EXPECT_EQ(runCommand("pngcheck -q " + shellQuoted(shot)), 0);

      GBitmap bitmap;
      ASSERT_TRUE(readPng(shot, bitmap));
      ASSERT_EQ(bitmap.getWidth(), U32(width));
      ASSERT_EQ(bitmap.getHeight(), 600u);
      // The red square drawn at the lower left is at the lower left of the file.
      const U8* lowerLeft = bitmap.getAddress(0, 599);
      EXPECT_EQ(lowerLeft[0], 255);
      EXPECT_EQ(lowerLeft[1], 0);
      const U8* upperRight = bitmap.getAddress(width - 1, 0);
      EXPECT_NEAR(upperRight[2], 204, 1);

      const std::string captured = mDirectory / ("x" + std::to_string(width) + ".png");
      std::string printed;
      ASSERT_TRUE(captureWindow(mId, captured, &printed)) << printed;
      EXPECT_EQ(pngDifference(shot, captured), "");

   }
}

TEST_F(OpenGLDeviceTest, ScreenshotFormatsAndUnwritableNames)
{
   openWindow();
   drawFrame(800, 600);
   struct Case
   {
      const char* format;
      const char* magic; ///< the file's first bytes
   };
   int count = 0;
   for (const Case& c : {Case{"JPEG", "\xFF\xD8\xFF"}, Case{"jpeg", "\x89PNG"}, Case{"PNG", "\x89PNG"}})
   {
      // Names that differ in more than case: the file layer finds an existing file without case.
      const std::string file = mDirectory / (std::string("shot-") + c.format + "-" + std::to_string(++count));
      Con::evaluate(("screenShot(\"" + file + "\", \"" + c.format + "\");").c_str());
      EXPECT_EQ(TempDirectory::readFile(file).substr(0, std::strlen(c.magic)), c.magic) << c.format;
   }

   ConsoleCapture capture;
   const std::string unwritable = mDirectory / "missing/folder/shot.png";
   EXPECT_TRUE(writeScreenShot(unwritable.c_str(), "PNG"));
   EXPECT_TRUE(capture.contains("Failed to open file '" + unwritable + "'."));
   EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(OpenGLDeviceTest, CardProfilesRunOnceForANewCard)
{
   Con::setBoolVariable("$DisableSystemProfiling", false);
   const std::string vendor = glxinfoLine("OpenGL vendor string");
   ASSERT_FALSE(vendor.empty());
   mDirectory.writeFile("CardProfiles.cs",
                        "addCardProfile(\"" + vendor + "\", \"*\", 0,1,1,0,0,1,1,1,1,0,0,0, \"Marked\");\n"
                        "addOSCardProfile(\"" + vendor + "\", \"*\", 1,0,1);\n");
   mDirectory.writeFile("Marked.cs", "$profileRan = $profileRan @ \"Marked \";\n");
   mDirectory.writeFile("HighProfile.cs", "$profileRan = $profileRan @ \"High \";\n");

   openWindow();
   EXPECT_STREQ(Con::getVariable("$profileRan"), "Marked ");
   EXPECT_STREQ(Con::getVariable("$pref::Video::profiledVendor"), vendor.c_str());
   EXPECT_FALSE(Con::getBoolVariable("$pref::Video::safeModeOn"));
   EXPECT_TRUE(Con::getBoolVariable("$pref::Video::clipHigh"));
   EXPECT_FALSE(Con::getBoolVariable("$pref::Video::allowD3D"));
   // clipHigh took the screen's 1280 x 1024 away, but never the last mode.
   EXPECT_STREQ(Con::evaluate("getResolutionList(\"OpenGL\");"), "1280 1024 32");

   // The same card on the next start: no profile script. (The window set-up starts the devices
   // afresh; the display connection stays, as it would in a game.)
   Con::setVariable("$profileRan", "");
   openWindow();
   EXPECT_STREQ(Con::getVariable("$profileRan"), "");

   // Without a match the system score picks the script: llvmpipe scores 90.
   mDirectory.writeFile("CardProfiles.cs", "");
   Con::setVariable("$pref::Video::profiledVendor", "");
   Con::setVariable("$pref::Video::defaultsVendor", "");
   openWindow();
   EXPECT_STREQ(Con::getVariable("$profileRan"), "High ");
   EXPECT_TRUE(Con::getBoolVariable("$pref::Video::allowD3D"));
   EXPECT_TRUE(Con::getBoolVariable("$pref::Video::safeModeOn"));
}
