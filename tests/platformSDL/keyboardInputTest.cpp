// Keys, typed text and cursor shapes: the display's keyboard events through the real event queue
// (no display needed) become the engine's key events, checked against one table.

#include "host/events.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   // USB usages of the keys the cases press.
   constexpr U32 ScanA = 4, ScanReturn = 40, ScanCapsLock = 57, ScanKeypadEnter = 88, ScanExtraKey = 100;
   constexpr U32 ScanLeftControl = 224, ScanLeftShift = 225, ScanRightControl = 228;

   /// "key action modifiers character" of every key event posted.
   class KeyRecordingGame : public GameInterface
   {
   public:
      std::vector<std::string> log;
      void processInputEvent(InputEvent* event) override
      {
         if (event->deviceType != KeyboardDeviceType)
            return;
         log.push_back(std::to_string(event->objInst) + " " + std::to_string(event->action) + " " +
                       std::to_string(event->modifier) + " " + std::to_string(event->ascii));
      }
   };

   class KeyboardInputTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         if (const char* display = std::getenv("DISPLAY"))
            mSavedDisplay = display;
         unsetenv("DISPLAY");
         Platform::init();
      }
      void TearDown() override
      {
         Platform::shutdown();
         winState = WindowsPlatformState();
         if (!mSavedDisplay.empty())
            setenv("DISPLAY", mSavedDisplay.c_str(), 1);
      }

      void key(bool down, U32 scancode, bool repeat = false)
      {
         Host::Event event;
         event.kind = down ? Host::EventKind::KeyDown : Host::EventKind::KeyUp;
         event.scancode = scancode;
         event.repeat = repeat;
         ASSERT_TRUE(Host::pushEvent(event));
      }
      void text(const char* utf8)
      {
         Host::Event event;
         event.kind = Host::EventKind::TextInput;
         std::strncpy(event.text, utf8, sizeof(event.text) - 1);
         ASSERT_TRUE(Host::pushEvent(event));
      }
      std::vector<std::string> pump()
      {
         Platform::process();
         game.processEvents();
         std::vector<std::string> log = game.log;
         game.log.clear();
         return log;
      }

      KeyRecordingGame game;
      std::string mSavedDisplay;
   };
}

TEST_F(KeyboardInputTest, KeysCarryTheEngineCodesModifiersAndCharacters)
{
   // Shift's own events carry no modifiers; A while it is held carries left shift and "A".
   key(true, ScanLeftShift);
   key(true, ScanA);
   text("A");
   key(false, ScanA);
   key(false, ScanLeftShift);
   EXPECT_EQ(pump(), (std::vector<std::string>{"117 1 0 0", "33 1 1 65", "33 2 1 65", "117 2 0 0"}));

   // A held key: one make, repeats, then the break.
   key(true, ScanA);
   text("a");
   key(true, ScanA, true);
   text("a");
   key(false, ScanA);
   EXPECT_EQ(pump(), (std::vector<std::string>{"33 1 0 97", "33 4 0 97", "33 2 0 97"}));

   struct Case
   {
      U32 scancode;
      const char* make;
   };
   const Case cases[] = {
      {ScanLeftControl, "113 1 0 0"}, {ScanRightControl, "114 1 0 0"}, {ScanKeypadEnter, "86 1 0 0"},
      {ScanReturn, "3 1 0 0"},        {ScanExtraKey, "128 1 0 0"},     {0xFFFF, "0 1 0 0"},
   };
   for (const Case& c : cases)
   {
      key(true, c.scancode);
      key(false, c.scancode);
      const std::vector<std::string> log = pump();
      ASSERT_EQ(log.size(), 2u) << c.scancode;
      EXPECT_EQ(log[0], c.make) << c.scancode;
   }
   EXPECT_EQ(Platform::getModifierState(), 0u) << "every modifier was released";
}

TEST_F(KeyboardInputTest, TextWithoutAKeyIsAnInputMethodPair)
{
   text("\xC3\xA9"); // é
   text("\b");
   EXPECT_EQ(pump(), (std::vector<std::string>{"0 1 0 233", "0 2 0 233", "1 1 0 8", "1 2 0 8"}));

   // A key-down that types nothing is posted at the end of the pass, before anything later.
   key(true, ScanLeftControl);
   EXPECT_EQ(pump(), (std::vector<std::string>{"113 1 0 0"}));
   key(false, ScanLeftControl);
   pump();
}

TEST_F(KeyboardInputTest, EveryCharacterOfATextEventArrivesAndNoneBeyondTheBasicPlane)
{
   // The held key takes the first character; the rest follow as characters of their own.
   key(true, ScanA);
   text("a\xC3\xA9\xE2\x82\xAC");
   key(false, ScanA);
   EXPECT_EQ(pump(), (std::vector<std::string>{"33 1 0 97", "0 1 0 233", "0 2 0 233", "0 1 0 8364", "0 2 0 8364",
                                               "33 2 0 97"}));

   // U+1D55A and a malformed byte each arrive as one U+FFFD, never as half a surrogate pair.
   text("\xF0\x9D\x95\x9Ax");
   text("\xFF");
   EXPECT_EQ(pump(), (std::vector<std::string>{"0 1 0 65533", "0 2 0 65533", "0 1 0 120", "0 2 0 120", "0 1 0 65533",
                                               "0 2 0 65533"}));
}

TEST_F(KeyboardInputTest, CapsLockTogglesItsState)
{
   const bool before = winState.capsLockToggled;
   key(true, ScanCapsLock);
   key(false, ScanCapsLock);
   pump();
   EXPECT_NE(winState.capsLockToggled, before);
   EXPECT_EQ(winState.keyState[8] & 0x01, winState.capsLockToggled ? 1 : 0);
   EXPECT_EQ(winState.keyState[8] & 0x80, 0);
}

TEST_F(KeyboardInputTest, LayoutTablesAnswerBothWays)
{
   // Without a display the US table stands in, also when a layout change is reported.
   Host::Event layoutChanged;
   layoutChanged.kind = Host::EventKind::KeyboardLayoutChanged;
   ASSERT_TRUE(Host::pushEvent(layoutChanged));
   EXPECT_EQ(pump(), std::vector<std::string>{});
   EXPECT_EQ(Input::getKeyCode('a'), 33);
   EXPECT_EQ(Input::getKeyCode('A'), 33);
   EXPECT_EQ(Input::getKeyCode('!'), 24);
   EXPECT_EQ(Input::getKeyCode(0x263A), 0);
   EXPECT_EQ(Input::getCharacter(33, 1), 'A');
   EXPECT_EQ(Input::getCharacter(33, 0), 'a');
   EXPECT_EQ(Input::getCharacter(23, 1), ')');
   EXPECT_EQ(Input::getCharacter(10, 0), ' ');
   EXPECT_EQ(Input::getCharacter(33, 2), 0);
   EXPECT_EQ(Input::getCharacter(200, 0), 0);
   EXPECT_EQ(Input::getCharacter(3, 0), 0) << "rows below 9 stay empty";
   for (U16 code = 0; code <= 130; ++code)
      for (S32 state : {0, 1, 2})
         EXPECT_FALSE(Input::isDeadKey(code, state)) << "key " << code;
   EXPECT_FALSE(Input::isDeadKey(59, -1));
   EXPECT_FALSE(Input::isDeadKey(59, 3));
}

TEST_F(KeyboardInputTest, CursorStackKeepsTheArrowAtTheBottom)
{
   struct Step
   {
      const char* script;
      S32 top;
   };
   const Step steps[] = {
      {"inputPopCursor();", 0},              // only the bottom: stays the arrow
      {"inputPushCursor(\"ibeam\");", 6},
      {"inputPushCursor(\"RESIZEVERT\");", 3}, // names in any case
      {"inputPushCursor(\"ResizeNWSE\");", 0}, // no script name for that shape: the arrow
      {"inputPopCursor();", 3},
      {"inputPopCursor();", 6},
      {"inputPopCursor();", 0},
      {"inputPopCursor();", 0},
   };
   for (const Step& step : steps)
   {
      Con::evaluate(step.script);
      EXPECT_EQ(Input::getCursorShape(), step.top) << step.script;
   }
}
