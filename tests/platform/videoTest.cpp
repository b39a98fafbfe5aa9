// The display-device manager with recording stand-in devices: which device and mode each request
// reaches, the resolution lists, gamma, and giving the display back when the focus goes.

#include "platform/platformVideo.h"

#include "platform/gameInterface.h"
#include "gl/glFunctionTable.h"
#include "platformSDL/displayDevice.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   // One list for all devices and the game, so a test can compare the order of calls across
   // objects, such as textureRelease before OpenGL.shutdown.
   std::vector<std::string> gCalls;

   void record(const std::string& call)
   {
      gCalls.push_back(call);
   }

   /// A device that records its calls and takes every mode it is asked for.
   class RecordingDevice : public DisplayDevice
   {
   public:
      explicit RecordingDevice(const char* name, std::vector<Resolution> modes = {})
      {
         // Keeps the pointer, not a copy, so the name has to outlive the device; the tests pass
         // literals.
         mDeviceName = name;
         for (const Resolution& mode : modes)
            mResolutionList.push_back(mode);
      }
      void initDevice() override {}
      bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override
      {
         // Recorded before the success check, so a refused activation still shows up in gCalls.
         record(call("activate", width, height, bpp, fullScreen));
         if (!activateSucceeds)
            return false;
         // Tells Video which mode is now in force. Later relative requests, such as nextRes or
         // toggleFullScreen, start from it, so a refused activation has to leave it alone.
         Video::setCurrentMode(Resolution(width, height, bpp), fullScreen);
         return true;
      }
      void shutdown() override { record(std::string(mDeviceName) + ".shutdown"); }
      // Succeeds whatever activateSucceeds says, and leaves the last two flags out of the recorded
      // text.
      bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool, bool) override
      {
         record(call("setScreenMode", width, height, bpp, fullScreen));
         Video::setCurrentMode(Resolution(width, height, bpp), fullScreen);
         return true;
      }
      void swapBuffers() override { record(std::string(mDeviceName) + ".swapBuffers"); }
      const char* getDriverInfo() override { return "driver text"; }
      bool getGammaCorrection(F32& gamma) override
      {
         record(std::string(mDeviceName) + ".getGamma");
         // Written even when the device counts as unreadable; the return value alone tells the
         // caller whether to use it.
         gamma = deviceGamma;
         return gammaReadable;
      }
      bool setGammaCorrection(F32 gamma) override
      {
         char text[64];
         // %g drops trailing zeros, so 1.0f is recorded as "setGamma 1" and 1.75f as "setGamma
         // 1.75".
         std::snprintf(text, sizeof(text), "%s.setGamma %g", mDeviceName, double(gamma));
         record(text);
         return true;
      }
      bool setVerticalSync(bool on) override
      {
         record(std::string(mDeviceName) + ".setVerticalSync " + (on ? "1" : "0"));
         return true;
      }

      bool activateSucceeds = true;
      bool gammaReadable = true;
      F32 deviceGamma = 1.0f;

   private:
      // Builds the text the expectations spell out: device, call, width, height, depth, then full
      // screen as 1 or 0, for example "OpenGL.activate 800 600 32 0".
      std::string call(const char* what, U32 width, U32 height, U32 bpp, bool fullScreen)
      {
         char text[128];
         std::snprintf(text, sizeof(text), "%s.%s %u %u %u %d", mDeviceName, what, width, height, bpp, fullScreen);
         return text;
      }
   };

   /// Counts the texture manager's release and resurrect calls.
   class RecordingGame : public GameInterface
   {
   public:
      void textureRelease() override { record("textureRelease"); }
      void textureResurrect() override { record("textureResurrect"); }
   };

   class VideoTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         // The reset comes before the clear, so that nothing a leftover device records on the way
         // out reaches the new test.
         Video::resetForTests();
         gCalls.clear();
         // Console variables outlive a single test, so the ones these tests change are blanked
         // before the defaults are set.
         for (const char* preference : {"$pref::Video::allowOpenGL", "$pref::Video::allowD3D", "$pref::Video::preferOpenGL",
                                        "$pref::Video::appliedPref", "$pref::Video::clipHigh", "$pref::Video::only16"})
            Con::setVariable(preference, "");
         Con::setBoolVariable("$pref::Video::allowOpenGL", true);
         Con::setBoolVariable("$pref::Video::allowD3D", true);
         // The stored modes differ from each other and from the 800 600 32 that many tests ask
         // for, so a recorded activation shows which source its mode came from.
         Con::setVariable("$pref::Video::resolution", "1024 768 32");
         Con::setVariable("$pref::Video::windowedRes", "640 480 16");
      }
      void TearDown() override { Video::resetForTests(); }

      // The returned pointer lets a test change the device's behaviour after installation, as with
      // activateSucceeds. The tests never delete a device themselves.
      RecordingDevice* install(const char* name, std::vector<Resolution> modes = {})
      {
         auto* device = new RecordingDevice(name, std::move(modes));
         Video::installDevice(device);
         return device;
      }

      /// Activates a device in a mode and forgets the calls that took.
      void start(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen)
      {
         // Activation also applies the gamma, which is recorded too; the clear below removes both.
         // A failed assertion returns from this helper only, not from the calling test.
         ASSERT_TRUE(Video::setDevice(name, width, height, bpp, fullScreen));
         gCalls.clear();
      }

      std::string evaluate(const char* script) { return Con::evaluate(script); }

      // Not handed to anything: while it exists, Video's texture release and resurrect calls reach
      // it.
      RecordingGame mGame;
   };
}

TEST_F(VideoTest, ModeRequestsFillInDefaultsAndKeepTheDepth)
{
   install("OpenGL");
   start("OpenGL", 800, 600, 16, true);
   // The rows form a chain, each starting from the mode the previous one left, so their order
   // matters. Zeros become 800 600 32 although the current depth is 16. Depth 24 is not taken:
   // setRes(800, 600, 24) keeps the 16 of the row before it. The last row leaves 640 480 32 in a
   // window, which the checks after the loop rely on.
   const struct
   {
      const char* script;
      const char* deviceCall;
   } cases[] = {
      {"setScreenMode(0, 0, 0, false);", "OpenGL.setScreenMode 800 600 32 0"},
      {"setScreenMode(1024, 768, 16, true);", "OpenGL.setScreenMode 1024 768 16 1"},
      {"setRes(800, 600, 24);", "OpenGL.setScreenMode 800 600 16 1"},
      {"setRes(640, 480);", "OpenGL.setScreenMode 640 480 16 1"},
      {"setRes(640, 480, 32);", "OpenGL.setScreenMode 640 480 32 1"},
      {"switchBitDepth();", "OpenGL.setScreenMode 640 480 16 1"},
      {"switchBitDepth();", "OpenGL.setScreenMode 640 480 32 1"},
      {"toggleFullScreen();", "OpenGL.setScreenMode 640 480 32 0"},
   };
   for (const auto& entry : cases)
   {
      gCalls.clear();
      evaluate(entry.script);
      EXPECT_EQ(gCalls, std::vector<std::string>{entry.deviceCall}) << entry.script;
   }
   EXPECT_EQ(evaluate("return getRes();"), "640 480 32");

   // In a window the depth cannot change.
   ConsoleCapture capture;
   gCalls.clear();
   EXPECT_EQ(evaluate("return switchBitDepth();"), "0");
   EXPECT_TRUE(gCalls.empty());
   EXPECT_TRUE(capture.contains("Can only switch bit depth in full-screen mode!"));
}

TEST_F(VideoTest, WithoutADeviceEverythingAnswersNo)
{
   EXPECT_FALSE(Video::setScreenMode(800, 600, 32, false));
   EXPECT_FALSE(Video::setResolution(800, 600, 32));
   EXPECT_FALSE(Video::toggleFullScreen());
   EXPECT_FALSE(Video::prevRes() || Video::nextRes());
   EXPECT_EQ(Video::getDeviceList(), nullptr);
   EXPECT_EQ(Video::getResolutionList(), nullptr);
   // Both calls return empty text, so only the separator is left.
   EXPECT_EQ(evaluate("return getDisplayDeviceList() @ \"|\" @ getVideoDriverInfo();"), "|");
   // Nothing to compare here: the call just has to return without a device.
   Video::swapBuffers();
   EXPECT_FALSE(Video::installDevice(nullptr));
}

TEST_F(VideoTest, DeviceRequestsFollowTheAllowAndPreferPreferences)
{
   // Every row asks for 800 600 32. A recorded 1024 768 32 or 640 480 16 therefore means the
   // stored full-screen or windowed mode was used instead of the requested one.
   const struct
   {
      const char* allowOpenGL;
      const char* allowD3D;
      const char* preferOpenGL;
      const char* appliedPref;
      bool fullScreen;
      const char* requested;
      const char* activation; // what the device was asked
      const char* appliedAfter;
      const char* devicesAfter;
   } cases[] = {
      // Allowed and preferred as asked.
      {"1", "1", "1", "", false, "OpenGL", "OpenGL.activate 800 600 32 0", "1", "OpenGL\tD3D"},
      // Not preferred and not applied yet: the first OpenGL request goes to D3D in the stored mode.
      {"1", "1", "0", "0", true, "OpenGL", "D3D.activate 1024 768 32 1", "1", "OpenGL\tD3D"},
      {"1", "1", "0", "1", false, "OpenGL", "OpenGL.activate 800 600 32 0", "1", "OpenGL\tD3D"},
      {"1", "1", "", "", false, "D3D", "D3D.activate 800 600 32 0", "1", "OpenGL\tD3D"},
      // OpenGL not allowed: an OpenGL request runs D3D in the stored windowed mode.
      {"0", "1", "1", "", false, "OpenGL", "D3D.activate 640 480 16 0", "", "D3D"},
      {"0", "1", "1", "", false, "D3D", "D3D.activate 800 600 32 0", "", "D3D"},
      // D3D not allowed: a D3D request runs OpenGL in the stored mode; D3D goes for good.
      {"1", "0", "", "", true, "D3D", "OpenGL.activate 1024 768 32 1", "", "OpenGL"},
      {"1", "0", "", "", false, "OpenGL", "OpenGL.activate 800 600 32 0", "", "OpenGL"},
   };
   for (const auto& entry : cases)
   {
      SCOPED_TRACE(testing::Message() << entry.requested << " allowOpenGL=" << entry.allowOpenGL << " allowD3D="
                                      << entry.allowD3D << " prefer=" << entry.preferOpenGL << " applied="
                                      << entry.appliedPref);
      // A device that is not allowed disappears from the list, so each row needs a fresh reset and
      // both devices installed again.
      Video::resetForTests();
      install("OpenGL");
      install("D3D");
      Con::setVariable("$pref::Video::allowOpenGL", entry.allowOpenGL);
      Con::setVariable("$pref::Video::allowD3D", entry.allowD3D);
      Con::setVariable("$pref::Video::preferOpenGL", entry.preferOpenGL);
      Con::setVariable("$pref::Video::appliedPref", entry.appliedPref);
      gCalls.clear();
      EXPECT_TRUE(Video::setDevice(entry.requested, 800, 600, 32, entry.fullScreen));
      ASSERT_FALSE(gCalls.empty());
      EXPECT_EQ(gCalls.front(), entry.activation); // then the gamma is applied
      // Compares only whether the preference is "1". The first character of "" is the terminator,
      // so an empty expectation means not applied, whether the variable holds "0" or nothing.
      EXPECT_EQ(std::string(Con::getVariable("$pref::Video::appliedPref")) == "1", *entry.appliedAfter == '1');
      EXPECT_EQ(evaluate("return getDisplayDeviceList();"), entry.devicesAfter);
   }
}

TEST_F(VideoTest, TheNamedDeviceIsActivatedWhenAnotherMovesIntoItsPlace)
{
   install("OpenGL");
   install("D3D");
   install("Voodoo2");
   // Removing OpenGL moves D3D from place 0 + 1 to place 0 and Voodoo2 from 2 to 1. An index
   // looked up before the removal would then activate Voodoo2, so the name has to decide.
   Con::setBoolVariable("$pref::Video::allowOpenGL", false);
   EXPECT_TRUE(Video::setDevice("D3D", 800, 600, 16, true));
   ASSERT_FALSE(gCalls.empty());
   EXPECT_EQ(gCalls.front(), "D3D.activate 800 600 16 1");
   EXPECT_STREQ(Video::getCurrentDevice()->getName(), "D3D");
   EXPECT_STREQ(Video::getDeviceList(), "D3D\tVoodoo2");
}

TEST_F(VideoTest, UnknownNamesWarnAndChangeNothing)
{
   install("OpenGL");
   ConsoleCapture capture;
   EXPECT_FALSE(Video::setDevice("Glide", 800, 600, 32, false));
   // Device names are matched by case here: "opengl" does not find the installed "OpenGL" and the
   // list comes back empty.
   EXPECT_EQ(evaluate("return getResolutionList(\"opengl\");"), "");
   EXPECT_EQ(evaluate("return isDeviceFullScreenOnly(\"Glide\");"), "0");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"\"Glide\" display device not found!",
                                                        "\"opengl\" display device not found!",
                                                        "\"Glide\" display device not found!"}));
   EXPECT_TRUE(gCalls.empty());
   EXPECT_EQ(Video::getCurrentDevice(), nullptr);
}

TEST_F(VideoTest, ChangingDevicesReleasesTexturesUntilAnActivationSucceeds)
{
   RecordingDevice* openGL = install("OpenGL");
   RecordingDevice* d3d = install("D3D");
   // With both devices allowed, an OpenGL request can be sent to D3D when OpenGL is not preferred;
   // this keeps it on OpenGL.
   Con::setBoolVariable("$pref::Video::preferOpenGL", true);
   start("OpenGL", 800, 600, 32, false);

   d3d->activateSucceeds = false;
   ConsoleCapture capture;
   EXPECT_FALSE(Video::setDevice("D3D", 800, 600, 32, false));
   // The old device is shut down before the new one is tried, so a failed activation does not fall
   // back to it. D3D stays current and the textures stay released.
   EXPECT_EQ(gCalls, (std::vector<std::string>{"textureRelease", "OpenGL.shutdown", "D3D.activate 800 600 32 0"}));
   EXPECT_EQ(Video::getCurrentDevice(), d3d);
   EXPECT_TRUE(Video::needsResurrect());
   // Without a bound GL the texture size is unknown: the warning form.
   EXPECT_TRUE(capture.contains("Max Texture Size reported as: 0 !"));

   gCalls.clear();
   EXPECT_TRUE(Video::setDevice("OpenGL", 800, 600, 32, false));
   // Leaving D3D follows the full sequence even though its activation failed. Textures return only
   // after the new device is active, and the gamma is applied last.
   EXPECT_EQ(gCalls, (std::vector<std::string>{"textureRelease", "D3D.shutdown", "OpenGL.activate 800 600 32 0",
                                               "textureResurrect", "OpenGL.setGamma 1"}));
   EXPECT_FALSE(Video::needsResurrect());
   EXPECT_EQ(Video::getCurrentDevice(), openGL);
}

TEST_F(VideoTest, AWindowMadeAgainReleasesTheTexturesUntilTheNextDeviceIsActive)
{
   // A second createCanvas opens the window anew: the devices are replaced, and the old device's
   // context goes with its shutdown.
   install("OpenGL");
   start("OpenGL", 800, 600, 32, false);
   Video::init();
   // Textures go first, while the device that holds them is still up. They remain owed after
   // init() until a device is activated again.
   EXPECT_EQ(gCalls, (std::vector<std::string>{"textureRelease", "OpenGL.shutdown"}));
   EXPECT_EQ(Video::getCurrentDevice(), nullptr);
   EXPECT_TRUE(Video::needsResurrect());

   gCalls.clear();
   install("OpenGL");
   EXPECT_TRUE(Video::setDevice("OpenGL", 800, 600, 32, false));
   // No second textureRelease, since init() already did it. The replacement device is not asked
   // for its own gamma either.
   EXPECT_EQ(gCalls, (std::vector<std::string>{"OpenGL.activate 800 600 32 0", "textureResurrect", "OpenGL.setGamma 1"}));
   EXPECT_FALSE(Video::needsResurrect());

   // The first window has no device before it: nothing to release.
   Video::resetForTests();
   // Drops whatever the reset recorded, so the list shows the effect of init() alone.
   gCalls.clear();
   Video::init();
   EXPECT_TRUE(gCalls.empty());
   EXPECT_FALSE(Video::needsResurrect());
}

TEST_F(VideoTest, ResolutionListsAreTrimmedForGoodButNeverEmptied)
{
   install("OpenGL", {{640, 480, 16}, {1280, 1024, 32}, {1024, 768, 32}, {1152, 864, 16}, {1600, 1200, 16}});
   EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"),
             "640 480 16\t1280 1024 32\t1024 768 32\t1152 864 16\t1600 1200 16");
   // Removes 1280x1024 and 1600x1200 whatever their depth, while 1152x864 stays.
   Con::setBoolVariable("$pref::Video::clipHigh", true);
   EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"), "640 480 16\t1024 768 32\t1152 864 16");
   // The trimming changed the device's own list, so switching the preference off does not bring
   // the two modes back.
   Con::setBoolVariable("$pref::Video::clipHigh", false);
   EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"), "640 480 16\t1024 768 32\t1152 864 16");
   Con::setBoolVariable("$pref::Video::only16", true);
   EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"), "640 480 16\t1152 864 16");

   // A display with 32-bit modes only keeps its last mode, with a warning.
   install("D3D", {{1280, 1024, 32}, {1024, 768, 32}});
   ConsoleCapture capture;
   // clipHigh is off by now, so only the depth counts against these modes. 1024x768 is dropped and
   // entry 0 is the one that survives.
   EXPECT_EQ(evaluate("return getResolutionList(\"D3D\");"), "1280 1024 32");
   EXPECT_EQ(capture.texts(), std::vector<std::string>{
                                 "$pref::Video::only16 keeps the last display mode 1280x1024x32 of the D3D device."});
}

TEST_F(VideoTest, PrevAndNextWalkTheModesOfTheCurrentDepth)
{
   // Both depths are mixed on purpose, so a step has to skip entries: from 800 600 32 at index 1,
   // next passes the 16-bit entry at index 2 and lands on index 3.
   const std::vector<Resolution> modes = {{640, 480, 32}, {800, 600, 32}, {800, 600, 16}, {1024, 768, 32}, {1280, 1024, 16}};
   const struct
   {
      Resolution current;
      bool next;
      const char* deviceCall; // "" when nothing is asked of the device
   } cases[] = {
      {{800, 600, 32}, false, "OpenGL.setScreenMode 640 480 32 0"},
      {{640, 480, 32}, false, "OpenGL.setScreenMode 640 480 32 0"},   // smallest: entry 0 again
      {{800, 600, 32}, true, "OpenGL.setScreenMode 1024 768 32 0"},
      {{1024, 768, 32}, true, ""},                                      // last entry has another depth
      {{1280, 1024, 16}, false, "OpenGL.setScreenMode 800 600 16 0"},
      {{800, 600, 16}, true, "OpenGL.setScreenMode 1280 1024 16 0"},
      {{640, 480, 16}, false, ""},                                      // entry 0 has another depth
   };
   install("OpenGL", modes);
   start("OpenGL", 800, 600, 32, false);
   for (const auto& entry : cases)
   {
      SCOPED_TRACE(testing::Message() << entry.current.width << "x" << entry.current.height << "x"
                                      << entry.current.bpp << (entry.next ? " next" : " prev"));
      // Sets the starting mode in Video without a device call, so the rows do not depend on each
      // other. It also allows a mode missing from the list, such as 640 480 16.
      Video::setCurrentMode(entry.current, false);
      gCalls.clear();
      const bool changed = entry.next ? Video::nextRes() : Video::prevRes();
      // An empty deviceCall stands for both expectations at once: the function returns false and
      // the device hears nothing.
      EXPECT_EQ(changed, *entry.deviceCall != '\0');
      EXPECT_EQ(gCalls, *entry.deviceCall ? std::vector<std::string>{entry.deviceCall} : std::vector<std::string>{});
   }

   // With an empty mode list there is nowhere to step, so both directions answer false.
   Video::resetForTests();
   install("OpenGL");
   start("OpenGL", 800, 600, 32, false);
   EXPECT_FALSE(Video::nextRes() || Video::prevRes());
}

TEST_F(VideoTest, GammaIsAnOffsetOnTheDevicesOwnGamma)
{
   RecordingDevice* device = install("OpenGL");
   // The applied gamma is the device's own plus 0.5 minus the setting. With 1.25 here, setting 0
   // gives 1.75 and setting 0.75 gives 1.
   device->deviceGamma = 1.25f;
   device->gammaReadable = false;
   start("OpenGL", 800, 600, 32, false);

   // 0.5 leaves the device's gamma: nothing is asked.
   evaluate("videoSetGammaCorrection(0.5);");
   EXPECT_TRUE(gCalls.empty());
   // Unreadable device gamma: nothing is applied, the offset is kept.
   evaluate("videoSetGammaCorrection(1);");
   EXPECT_EQ(gCalls, std::vector<std::string>{"OpenGL.getGamma"});
   device->gammaReadable = true;
   gCalls.clear();
   // The comparison with the kept offset comes before any reading, so nothing is asked although
   // the device is readable by now.
   evaluate("videoSetGammaCorrection(2);"); // acts as 1: the same offset, nothing new
   EXPECT_TRUE(gCalls.empty());
   evaluate("videoSetGammaCorrection(0);");
   EXPECT_EQ(gCalls, (std::vector<std::string>{"OpenGL.getGamma", "OpenGL.setGamma 1.75"}));
   gCalls.clear();
   // Held to 0, the bottom of the range, which is the setting already in force.
   evaluate("videoSetGammaCorrection(-3);");
   EXPECT_TRUE(gCalls.empty());
   evaluate("videoSetGammaCorrection(0.75);"); // read once only
   EXPECT_EQ(gCalls, std::vector<std::string>{"OpenGL.setGamma 1"});

   // Every later activation applies it again.
   gCalls.clear();
   Video::setDevice("OpenGL", 800, 600, 32, false);
   // Only the last call is checked, because the gamma follows everything else an activation
   // records.
   EXPECT_EQ(gCalls.back(), "OpenGL.setGamma 1");
}

TEST_F(VideoTest, LosingTheFocusGivesAFullScreenDisplayBack)
{
   install("OpenGL");
   start("OpenGL", 800, 600, 32, false);
   // In a window the device and the textures stay.
   Video::deactivate(false);
   EXPECT_TRUE(gCalls.empty());
   EXPECT_TRUE(Video::isDeviceDeactivated());
   Video::reactivate(false);
   EXPECT_TRUE(gCalls.empty());

   // Changes only the mode Video holds, without a device call, so the same steps now take the
   // full-screen path.
   Video::setCurrentMode(Resolution(1024, 768, 16), true);
   Video::deactivate(false);
   EXPECT_EQ(gCalls, (std::vector<std::string>{"textureRelease", "OpenGL.shutdown"}));
   gCalls.clear();
   Video::reactivate(false);
   // The device comes back in the mode it lost: depth 16, not the 32 of the stored full-screen
   // preference.
   EXPECT_EQ(gCalls, (std::vector<std::string>{"OpenGL.activate 1024 768 16 1", "textureResurrect", "OpenGL.setGamma 1"}));
   EXPECT_FALSE(Video::isDeviceDeactivated());
}

TEST_F(VideoTest, FocusChangesDuringADeviceCallChangeNothing)
{
   /// A device whose mode change raises a focus change, as a real display change does.
   class ReenteringDevice : public RecordingDevice
   {
   public:
      ReenteringDevice() : RecordingDevice("OpenGL") {}
      bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint) override
      {
         EXPECT_TRUE(Video::isInDeviceCall());
         // Handled normally in full screen, this pair would record a release, a shutdown and a new
         // activation. It runs before the base class records the mode change, so such calls would
         // come first in the list.
         Video::deactivate(true);
         Video::reactivate(true);
         return RecordingDevice::setScreenMode(width, height, bpp, fullScreen, forceIt, repaint);
      }
   };
   // Installed directly, since install() creates a plain RecordingDevice.
   Video::installDevice(new ReenteringDevice);
   // Full screen matters here: in a window a focus change leaves the device alone anyway, and the
   // test would show nothing.
   start("OpenGL", 800, 600, 32, true);
   EXPECT_TRUE(Video::setScreenMode(1024, 768, 32, true));
   EXPECT_EQ(gCalls, std::vector<std::string>{"OpenGL.setScreenMode 1024 768 32 1"});
   EXPECT_FALSE(Video::isDeviceDeactivated());
   EXPECT_FALSE(Video::isInDeviceCall());
}

TEST(WinDisplayDevice, ResolutionListKeepsUsableModesOnceInDisplayOrder)
{
   Vector<Resolution> modes;
   // Four of the eight are dropped: the repeated 1280x1024x32, 320x240 for its size, 800x600 for
   // its depth of 24, and 640x479, one line short of the 640x480 that is kept. 1280x1024 at depth
   // 16 is not a repeat, because the depth counts too.
   for (const Resolution& mode : {Resolution(1280, 1024, 32), Resolution(1280, 1024, 32), Resolution(320, 240, 32),
                                  Resolution(800, 600, 24), Resolution(640, 480, 16), Resolution(640, 479, 16),
                                  Resolution(1024, 768, 32), Resolution(1280, 1024, 16)})
      modes.push_back(mode);
   Vector<Resolution> list;
   // A leftover entry, to show that building replaces the list's contents instead of adding to
   // them.
   list.push_back(Resolution(1, 1, 1));
   WinDisplayDevice::buildResolutionList(modes, list);
   ASSERT_EQ(list.size(), 4u);
   // The survivors keep the order they came in and are not sorted by size: 640x480 stands before
   // 1024x768.
   EXPECT_EQ(list[0], Resolution(1280, 1024, 32));
   EXPECT_EQ(list[1], Resolution(640, 480, 16));
   EXPECT_EQ(list[2], Resolution(1024, 768, 32));
   EXPECT_EQ(list[3], Resolution(1280, 1024, 16));
}

TEST(DisplayAdapter, IdsAreVendorAndDeviceTexts)
{
   startConsoleForTests();
   ConsoleCapture capture;
   Con::evaluate("initDisplayDeviceInfo();");
   const std::string vendor = Con::getVariable("$PCI_VEN");
   const std::string device = Con::getVariable("$PCI_DEV");
   // Four characters of "VEN_" and four of the id. The rfind calls with position 0 can match only
   // at the start, so they test the prefix.
   EXPECT_EQ(vendor.size(), 8u);
   EXPECT_EQ(vendor.rfind("VEN_", 0), 0u);
   EXPECT_EQ(device.rfind("DEV_", 0), 0u);
   // The whole output is compared, so an extra, missing or reordered console line fails too.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Reading Display Device information...",
                                                        "   Primary Display Device Found:", "      Vendor Id: " + vendor,
                                                        "      Device Id: " + device}));
}
