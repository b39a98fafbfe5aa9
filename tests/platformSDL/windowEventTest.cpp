// What each window event does, fed through the real event queue without a display: callbacks
// into script, the platform's flags, and the events posted to the game.

#include "game/timeStep.h"
#include "host/events.h"
#include "host/video.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platform/timeManager.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
   class RecordingGame : public GameInterface
   {
   public:
      std::vector<std::string> log;

      void processInputEvent(InputEvent* event) override
      {
         log.push_back("input " + std::to_string(event->deviceType) + " " + std::to_string(event->objType) + " " +
                       std::to_string(event->objInst) + " " + std::to_string(event->action) + " " +
                       std::to_string(int(event->fValue)));
      }
      void processMouseMoveEvent(MouseMoveEvent* event) override
      {
         log.push_back("move " + std::to_string(event->xPos) + " " + std::to_string(event->yPos));
      }
      void processQuitEvent() override { log.push_back("quit"); }
   };

   /// Runs the window's events without a display (the display-less video driver), whatever
   /// display the test program happens to have.
   class WindowEventTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         GameInterface::initPreferences();
         if (const char* display = std::getenv("DISPLAY"))
            mSavedDisplay = display;
         unsetenv("DISPLAY");
         Con::evaluate("package WindowFocusLog { function onWindowFocusChange(%active, %minimised)"
                       "{ $focusLog = $focusLog @ %active @ %minimised @ \" \"; } };"
                       "package WindowCloseHandler { function onClosePressed() { $closeCount++; } };"
                       "activatePackage(WindowFocusLog);");
         Con::setVariable("$focusLog", "");
         Con::setVariable("$closeCount", "0");
         Con::setVariable("$pref::Video::windowedRes", "");
         Platform::init();
         ASSERT_TRUE(Host::isVideoHeadless());
         ASSERT_NE(createMainWindow(800, 600, false), nullptr);
         winState.windowCreated = true;
         // A 1024 x 768 desktop with no panels.
         winState.workAreaRight = 1024;
         winState.workAreaBottom = 768;
         pump();
         game.log.clear();
         Con::setVariable("$focusLog", "");
      }

      void TearDown() override
      {
         Con::evaluate("deactivatePackage(WindowFocusLog); deactivatePackage(WindowCloseHandler);");
         Platform::shutdown();
         winState = WindowsPlatformState();
         getGameTimeStep().setWindowMinimised(false);
         TimeManager::setClock(nullptr, nullptr);
         if (!mSavedDisplay.empty())
            setenv("DISPLAY", mSavedDisplay.c_str(), 1);
      }

      void push(Host::EventKind kind, S32 x = 0, S32 y = 0, U32 button = 0)
      {
         Host::Event event;
         event.kind = kind;
         event.windowId = Host::getWindowId(winState.window);
         event.x = x;
         event.y = y;
         event.button = button;
         ASSERT_TRUE(Host::pushEvent(event));
      }

      void pump()
      {
         Platform::process();
         game.processEvents();
      }

      std::string focusLog() { return Con::getVariable("$focusLog"); }

      RecordingGame game;
      std::string mSavedDisplay;
   };
}

TEST_F(WindowEventTest, StartUpSetsThePlatformAndRunsWithoutADisplay)
{
   EXPECT_STREQ(Con::getVariable("$platform"), "windows");
   EXPECT_TRUE(winState.initialised);
   EXPECT_TRUE(Input::isEnabled());
   // The stand-in display still has a desktop to measure.
   EXPECT_GT(Platform::getDesktopResolution().x, 0);
   EXPECT_EQ(Platform::getDesktopBitsPerPixel() % 8, 0);
   EXPECT_EQ(Platform::getWindowSize(), Point2I(800, 600));
}

TEST_F(WindowEventTest, FocusChangesCallTheScriptAndFollowInput)
{
   // The input devices follow the focus when the game lets them.
   Con::setBoolVariable("$enableDirectInput", true);
   push(Host::EventKind::WindowFocusLost);
   pump();
   EXPECT_EQ(focusLog(), "00 ");
   EXPECT_FALSE(Input::isActive());
   EXPECT_TRUE(winState.deactivated);
   EXPECT_TRUE(winState.windowWithoutFocus);
   EXPECT_TRUE(winState.resetKeyboardOnReturn);

   push(Host::EventKind::WindowFocusGained);
   pump();
   EXPECT_EQ(focusLog(), "00 10 ");
   // Leaving disabled input with the display; the return brings both back in the next pass.
   pump();
   EXPECT_TRUE(Input::isActive());
   EXPECT_FALSE(winState.deactivated);
   EXPECT_FALSE(winState.windowWithoutFocus);
   Con::setBoolVariable("$enableDirectInput", false);
}

TEST_F(WindowEventTest, ButtonHeldWhileTheWindowLosesFocusIsReleased)
{
   push(Host::EventKind::MouseButtonDown, 10, 10, 0);
   push(Host::EventKind::MouseButtonDown, 10, 10, 2);
   push(Host::EventKind::MouseButtonUp, 10, 10, 2);
   push(Host::EventKind::WindowFocusLost);
   pump();
   // Left and middle made, middle released by the player, left released by the deactivation.
   const std::vector<std::string> expected = {"input 1 2 256 1 1", "input 1 2 258 1 1", "input 1 2 258 2 0",
                                              "input 1 2 256 2 0"};
   EXPECT_EQ(game.log, expected);
   EXPECT_EQ(winState.mouseButtonState[0], 0);
}

TEST_F(WindowEventTest, ResizeRemembersOnlyAChosenSizeInsideTheWorkArea)
{
   struct Case
   {
      S32 width, height;
      const char* remembered;
   };
   const Case cases[] = {
      {800, 600, "800 600 16"}, // inside the 1024 x 768 work area
      {640, 480, ""},           // the minimum is not above 640 x 480
      {1024, 768, ""},          // the whole work area
      {641, 481, "641 481 16"},
      {1023, 480, ""},
   };
   for (const Case& c : cases)
   {
      Con::setVariable("$pref::Video::windowedRes", "");
      push(Host::EventKind::WindowResized, c.width, c.height);
      pump();
      EXPECT_EQ(Platform::getWindowSize(), Point2I(c.width, c.height));
      EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), c.remembered) << c.width << " x " << c.height;
   }
}

TEST_F(WindowEventTest, CloseRunsTheScriptsHandlerOrEndsTheLoop)
{
   Con::evaluate("activatePackage(WindowCloseHandler);");
   push(Host::EventKind::WindowClose);
   pump();
   EXPECT_EQ(Con::getIntVariable("$closeCount"), 1);
   EXPECT_TRUE(game.log.empty());

   Con::evaluate("deactivatePackage(WindowCloseHandler);");
   push(Host::EventKind::WindowClose);
   pump();
   EXPECT_EQ(Con::getIntVariable("$closeCount"), 1);
   EXPECT_EQ(game.log, std::vector<std::string>{"quit"});
}

TEST_F(WindowEventTest, QuitRequestsAndSignalsPostAQuitEvent)
{
   push(Host::EventKind::Quit);
   pump();
   EXPECT_EQ(game.log, std::vector<std::string>{"quit"});

   game.setRunning(true);
   game.log.clear();
   std::raise(SIGTERM);
   pump();
   EXPECT_EQ(game.log, std::vector<std::string>{"quit"});

   game.setRunning(true);
   game.log.clear();
   std::raise(SIGINT);
   pump();
   pump();
   EXPECT_EQ(game.log, std::vector<std::string>{"quit"}) << "one signal, one quit";
}

TEST_F(WindowEventTest, MinimisingCallsTheScriptAndStopsRenderingUntilRestored)
{
   Con::evaluate("setNoMinimize(false);");
   push(Host::EventKind::WindowMinimized);
   pump();
   EXPECT_EQ(focusLog(), "00 ");
   EXPECT_TRUE(winState.minimised);
   EXPECT_TRUE(getGameTimeStep().isWindowMinimised());

   push(Host::EventKind::WindowRestored);
   pump();
   EXPECT_FALSE(winState.minimised);
   EXPECT_FALSE(getGameTimeStep().isWindowMinimised());
}

TEST_F(WindowEventTest, NoMinimizeKeepsTheWindowUp)
{
   Con::evaluate("setNoMinimize(true);");
   push(Host::EventKind::WindowMinimized);
   pump();
   EXPECT_EQ(focusLog(), "");
   EXPECT_FALSE(winState.minimised);
   EXPECT_FALSE(getGameTimeStep().isWindowMinimised());
}

TEST_F(WindowEventTest, MouseMotionAndWheelBecomeEvents)
{
   push(Host::EventKind::MouseMotion, 12, -3);
   Host::Event wheel;
   wheel.kind = Host::EventKind::MouseWheel;
   wheel.y = -2;
   ASSERT_TRUE(Host::pushEvent(wheel));
   pump();
   const std::vector<std::string> expected = {"move 12 -3", "input 1 525 0 3 -240"};
   EXPECT_EQ(game.log, expected);

   // A locked mouse reports no positions.
   game.log.clear();
   Platform::setMouseLock(true);
   push(Host::EventKind::MouseMotion, 40, 40);
   pump();
   EXPECT_TRUE(game.log.empty());
   Platform::setMouseLock(false);
}

TEST_F(WindowEventTest, TitleIgnoresNullAndEmptyAndKeepsWholeCharacters)
{
   Platform::setWindowTitle("Castle");
   Platform::setWindowTitle(nullptr);
   Platform::setWindowTitle("");
   EXPECT_STREQ(winState.windowTitle, "Castle");

   // 600 two-byte characters: 511 are kept, none cut in half.
   std::string longTitle;
   for (int i = 0; i < 600; ++i)
      longTitle += "\xC3\xA9";
   Platform::setWindowTitle(longTitle.c_str());
   EXPECT_EQ(std::string(winState.windowTitle), longTitle.substr(0, 511 * 2));
}

// ---- pacing -------------------------------------------------------------------------------------

namespace
{
   U64 gNowNs = 0;
   std::vector<U32> gWaits;
   U64 fakeClock() { return gNowNs; }
   void fakeWait(U32 ms)
   {
      gWaits.push_back(ms);
      gNowNs += U64(ms) * 1000000u;
   }
}

TEST_F(WindowEventTest, BackgroundPacesAtTheBackgroundSleepTime)
{
   Con::setIntVariable("$Pref::backgroundSleepTime", 25);
   Con::setIntVariable("$Pref::timeManagerProcessInterval", 0);
   gNowNs = 1000000000ull;
   gWaits.clear();
   TimeManager::setClock(&fakeClock, &fakeWait);

   push(Host::EventKind::WindowFocusLost);
   pump();
   TimeManager::process();
   gNowNs += 10 * 1000000u;
   TimeManager::process();
   EXPECT_EQ(gWaits.back(), 15u) << "the rest of the 25 ms interval";

   // Back in front: no waiting at interval 0.
   push(Host::EventKind::WindowFocusGained);
   pump();
   gWaits.clear();
   TimeManager::process();
   TimeManager::process();
   EXPECT_TRUE(gWaits.empty());
}

TEST_F(WindowEventTest, WaitInTheBackgroundEndsWhenInputArrives)
{
   push(Host::EventKind::WindowFocusLost);
   pump();
   ASSERT_TRUE(winState.inBackground);
   TimeManager::process();
   game.processEvents();
   // A wait far longer than any busy machine takes to deliver the input, so the verdict cannot
   // depend on the machine's load: only a wait that input did not end takes the whole minute.
   Con::setIntVariable("$Pref::backgroundSleepTime", 60000);

   std::thread input([] {
      // Paces the input so that it comes during the wait (it ends the wait as well when it is
      // already queued).
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Host::Event motion;
      motion.kind = Host::EventKind::MouseMotion;
      Host::pushEvent(motion);
   });
   const auto start = std::chrono::steady_clock::now();
   TimeManager::process();
   const auto waited = std::chrono::steady_clock::now() - start;
   input.join();
   EXPECT_LT(waited, std::chrono::seconds(30));
   // The waking event is left for the pump. A loop pass takes the events queued before the
   // display library's poll marker, and the wait may have queued one before the input came: the
   // event can come a pass later, so the loop runs until it is there.
   EXPECT_TRUE(waitUntil(
      [&]
      {
         pump();
         return !game.log.empty();
      }));
   ASSERT_FALSE(game.log.empty());
   EXPECT_EQ(game.log.back(), "move 0 0");
   Con::setIntVariable("$Pref::backgroundSleepTime", 25);
}
