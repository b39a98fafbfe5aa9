// Real keys and wheel clicks from another program (xdotool) through the X server into the window:
// under the US and the German layout the key code names the key's place on the keyboard while the
// character it carries, and the layout tables, follow the layout; the wheel's button clicks become
// moves on the z axis.
//
// What it costs besides its own process (an X server, a window and xdotool): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "host/video.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platformSDL/inputConverters.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"
#include "support/xWindowTools.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
   constexpr const char* kTitle = "Zemora Keyboard Layout Test";

   /// Every key event as "key action modifiers character", every wheel move as "wheel value
   /// action action"; pointer moves are only counted.
   class InputRecordingGame : public GameInterface
   {
   public:
      std::vector<std::string> log;
      int mouseMoves = 0;
      void processInputEvent(InputEvent* event) override
      {
         if (event->deviceType == KeyboardDeviceType)
            log.push_back(std::to_string(event->objInst) + " " + std::to_string(event->action) + " " +
                          std::to_string(event->modifier) + " " + std::to_string(event->ascii));
         else if (event->deviceType == MouseDeviceType && event->objType == SI_ZAXIS)
            log.push_back("wheel " + std::to_string(int(event->fValue)) + " action " + std::to_string(event->action));
      }
      void processMouseMoveEvent(MouseMoveEvent*) override { ++mouseMoves; }
   };

   class KeyboardLayoutTest : public DisplayTest
   {
   protected:
      void SetUp() override
      {
         DisplayTest::SetUp();
         if (IsSkipped() || HasFatalFailure())
            return;
         if (XTools::output("command -v xdotool").empty() || XTools::output("command -v setxkbmap").empty())
            GTEST_SKIP() << "xdotool or setxkbmap is not installed";
         startConsoleForTests();
         GameInterface::initPreferences();
      }

      void TearDown() override
      {
         if (IsSkipped())
            return;
         closeWindow();
         // Later tests of this program may share the server.
         XTools::setKeyboardLayout("us");
      }

      /// Starts the platform under the layout (the layout tables are made at start-up), opens the
      /// window and gives it the keyboard.
      void openWindowWithLayout(const std::string& layout)
      {
         ASSERT_TRUE(XTools::setKeyboardLayout(layout)) << layout;
         Platform::init();
         mPlatformStarted = true;
         ASSERT_FALSE(Host::isVideoHeadless());
         {
            ConsoleCapture quiet;
            Con::setBoolVariable("$pref::Video::allowOpenGL", true);
            Platform::initWindow(Point2I(640, 480), kTitle);
         }
         ASSERT_NE(winState.window, nullptr);
         mId = XTools::waitForViewableWindow(kTitle, [this] { pump(); });
         ASSERT_FALSE(mId.empty()) << "the window never became viewable";
         XTools::output("timeout 30 xdotool windowfocus --sync " + mId);
         ASSERT_TRUE(pumpUntil([] { return !winState.windowWithoutFocus && Host::windowHasInputFocus(winState.window); }))
            << "the window never got the keyboard";
         game.log.clear();
      }

      void closeWindow()
      {
         if (!mPlatformStarted)
            return;
         Platform::shutdown();
         winState = WindowsPlatformState();
         mPlatformStarted = false;
      }

      void pump()
      {
         Platform::process();
         game.processEvents();
      }

      bool pumpUntil(const std::function<bool()>& done) { return XTools::waitFor(done, [this] { pump(); }, 30000); }

      /// Runs an xdotool command and the loop until count events have arrived; the events.
      std::vector<std::string> events(const std::string& xdotool, size_t count)
      {
         game.log.clear();
         XTools::output("xdotool " + xdotool);
         pumpUntil([&] { return game.log.size() >= count; });
         // Anything more would arrive right behind.
         XTools::waitFor([] { return false; }, [this] { pump(); }, 100);
         return game.log;
      }

      InputRecordingGame game;
      std::string mId;
      bool mPlatformStarted = false;
   };

   struct TypedKey
   {
      const char* xdotool; ///< the command's arguments
      std::vector<std::string> events;
   };

   struct LayoutCase
   {
      const char* layout;
      std::vector<TypedKey> keys;
      /// Character, key code: Input::getKeyCode(character) and Input::getCharacter(code, 0).
      std::vector<std::pair<U16, U16>> plainCharacters;
   };
}

TEST_F(KeyboardLayoutTest, CharactersAndLayoutTablesFollowTheLayoutWhileKeyCodesFollowThePlace)
{
   // Key codes: 57 y, 58 z, 60 minus, 65 semicolon, 69 slash (the US keyboard's places).
   const LayoutCase cases[] = {
      {"us",
       {{"type z", {"58 1 0 122", "58 2 0 122"}},
        {"type y", {"57 1 0 121", "57 2 0 121"}},
        {"key minus", {"60 1 0 45", "60 2 0 45"}},
        {"key semicolon", {"65 1 0 59", "65 2 0 59"}}},
       {{'z', 58}, {'y', 57}, {'-', 60}, {';', 65}, {'/', 69}}},
      // The German keyboard swaps Y and Z, has sharp s where the US one has minus, o umlaut on
      // the semicolon's place and minus on the slash's.
      {"de",
       {{"type z", {"57 1 0 122", "57 2 0 122"}},
        {"type y", {"58 1 0 121", "58 2 0 121"}},
        {"key ssharp", {"60 1 0 223", "60 2 0 223"}},
        {"key odiaeresis", {"65 1 0 246", "65 2 0 246"}},
        {"key minus", {"69 1 0 45", "69 2 0 45"}}},
       {{'z', 57}, {'y', 58}, {0xDF, 60}, {0xF6, 65}, {'-', 69}}},
   };
   for (const LayoutCase& c : cases)
   {
      SCOPED_TRACE(c.layout);
      openWindowWithLayout(c.layout);
      if (HasFatalFailure())
         return;
      for (const TypedKey& key : c.keys)
         EXPECT_EQ(events(key.xdotool, key.events.size()), key.events) << key.xdotool;

      for (const auto& [character, code] : c.plainCharacters)
      {
         EXPECT_EQ(Input::getKeyCode(character), code) << "the key that types " << character;
         EXPECT_EQ(Input::getCharacter(code, 0), character) << "what key " << code << " types";
      }
      // Letters' shifted characters are their capitals wherever the layout puts them.
      EXPECT_EQ(Input::getCharacter(Input::getKeyCode('z'), 1), U16('Z'));
      EXPECT_EQ(Input::getCharacter(Input::getKeyCode('y'), 1), U16('Y'));
      closeWindow();
   }
}

TEST_F(KeyboardLayoutTest, ALayoutSwitchedWhileRunningChangesWhatKeysCarryAndTheTablesAtTheNextStart)
{
   openWindowWithLayout("us");
   if (HasFatalFailure())
      return;
   EXPECT_EQ(events("type z", 2), (std::vector<std::string>{"58 1 0 122", "58 2 0 122"}));

   // The server tells the window of the new layout before any key typed after the switch.
   ASSERT_TRUE(XTools::setKeyboardLayout("de"));
   // A release carries the character its press typed, in the layout of the moment.
   EXPECT_EQ(events("type z", 2), (std::vector<std::string>{"57 1 0 122", "57 2 0 122"}));
   EXPECT_EQ(events("key ssharp", 2), (std::vector<std::string>{"60 1 0 223", "60 2 0 223"}));
   // The tables are those of start-up until the next one.
   EXPECT_EQ(Input::getKeyCode('z'), 58);
   closeWindow();
   openWindowWithLayout("de");
   if (HasFatalFailure())
      return;
   EXPECT_EQ(Input::getKeyCode('z'), 57);
}

TEST_F(KeyboardLayoutTest, WheelClicksMoveTheZAxisByANotchEach)
{
   openWindowWithLayout("us");
   if (HasFatalFailure())
      return;
   // The wheel turns the window under the pointer: put it there first.
   XTools::output("xdotool mousemove --window " + mId + " 200 150");
   ASSERT_TRUE(pumpUntil([&] { return game.mouseMoves > 0; })) << "the pointer never reached the window";

   // Button 4 turns the wheel away from the player (up), button 5 towards.
   EXPECT_EQ(events("click 4", 1), (std::vector<std::string>{"wheel 120 action 3"}));
   EXPECT_EQ(events("click 5", 1), (std::vector<std::string>{"wheel -120 action 3"}));
   EXPECT_EQ(events("click --repeat 2 --delay 50 5", 2),
             (std::vector<std::string>{"wheel -120 action 3", "wheel -120 action 3"}));
}
