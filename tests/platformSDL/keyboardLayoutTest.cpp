// Real keys and wheel clicks from another program (xdotool) through the X server into the window:
// under the US, German and French layouts the key code names the key's place on the keyboard while
// the character it carries, and the layout tables (shifted and AltGr characters, dead keys), follow
// the layout, also when it is switched while running; the wheel's button clicks become moves on the
// z axis. setxkbmap changes the whole server's layout: each test case runs in a process of its own
// with its own server.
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
#include "support/requiredTool.h"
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
            ZEMORA_MISSING_TOOL("xdotool or setxkbmap is not installed");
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

      /// Starts the platform under the layout (the layout tables are made at start-up).
      void startWithLayout(const std::string& layout)
      {
         ASSERT_TRUE(XTools::setKeyboardLayout(layout)) << layout;
         Platform::init();
         mPlatformStarted = true;
         ASSERT_FALSE(Host::isVideoHeadless());
      }

      /// Starts the platform under the layout, opens the window and gives it the keyboard.
      void openWindowWithLayout(const std::string& layout)
      {
         startWithLayout(layout);
         if (HasFatalFailure())
            return;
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

TEST_F(KeyboardLayoutTest, ALayoutSwitchedWhileRunningChangesWhatKeysCarryAndTheTables)
{
   openWindowWithLayout("us");
   if (HasFatalFailure())
      return;
   EXPECT_EQ(events("type z", 2), (std::vector<std::string>{"58 1 0 122", "58 2 0 122"}));
   EXPECT_EQ(Input::getCharacter(49, 2), 0) << "no AltGr on the US layout";

   // The server tells the window of the new layout before any key typed after the switch.
   ASSERT_TRUE(XTools::setKeyboardLayout("de"));
   // A release carries the character its press typed, in the layout of the moment.
   EXPECT_EQ(events("type z", 2), (std::vector<std::string>{"57 1 0 122", "57 2 0 122"}));
   EXPECT_EQ(events("key ssharp", 2), (std::vector<std::string>{"60 1 0 223", "60 2 0 223"}));
   // The tables are made again for the new layout: key names in action maps, and what a key
   // types with AltGr, follow the switch.
   EXPECT_EQ(Input::getKeyCode('z'), 57);
   EXPECT_EQ(Input::getCharacter(49, 2), U16('@'));

   ASSERT_TRUE(XTools::setKeyboardLayout("fr"));
   EXPECT_TRUE(pumpUntil([] { return Input::isDeadKey(62, 0); })) << "the French circumflex key after the switch";
   EXPECT_EQ(Input::getKeyCode('a'), 49);
}

TEST_F(KeyboardLayoutTest, TablesHoldEachLayoutsShiftedAltGrAndDeadCharacters)
{
   struct Cell
   {
      U16 code;
      S32 state; ///< 0 plain, 1 shifted, 2 AltGr
      U16 character;
      bool dead;
   };
   struct LayoutCells
   {
      const char* layout;
      std::vector<Cell> cells;
   };
   // Key codes name the US keyboard's places: 25 the digit 2, 30 the digit 7, 37 E, 49 Q, 57 Y,
   // 59 tilde (left of 1), 60 minus, 61 equals, 62 left bracket (right of P), 64 backslash.
   const LayoutCells cases[] = {
      {"de",
       {{49, 2, '@', false},
        {57, 0, 'z', false},
        {57, 1, 'Z', false},
        {60, 0, 0xDF, false}, // sharp s
        {60, 1, '?', false},
        {60, 2, '\\', false},
        {25, 1, '"', false},
        {30, 2, '{', false},
        {37, 2, 0x20AC, false}, // the euro sign
        {59, 0, '^', true},
        {61, 0, 0xB4, true}, // acute
        {61, 1, '`', true},
        {33, 0, 'a', false}}},
      {"fr",
       {{62, 0, '^', true},
        {62, 1, 0xA8, true}, // diaeresis
        {49, 0, 'a', false},
        {33, 0, 'q', false},
        {24, 0, '&', false},
        {24, 1, '1', false},
        {31, 2, '\\', false},
        {23, 2, '@', false}}},
   };
   for (const LayoutCells& c : cases)
   {
      SCOPED_TRACE(c.layout);
      startWithLayout(c.layout);
      if (HasFatalFailure())
         return;
      for (const Cell& cell : c.cells)
      {
         EXPECT_EQ(Input::getCharacter(cell.code, cell.state), cell.character)
            << "key " << cell.code << " in state " << cell.state;
         EXPECT_EQ(Input::isDeadKey(cell.code, cell.state), cell.dead) << "key " << cell.code << " in state " << cell.state;
      }
      closeWindow();
   }
   // A character only AltGr types is found through the AltGr column.
   startWithLayout("de");
   if (HasFatalFailure())
      return;
   EXPECT_EQ(Input::getKeyCode('@'), 49);
   EXPECT_EQ(Input::getKeyCode(0x20AC), 37);
}

TEST_F(KeyboardLayoutTest, UsLayoutTablesKeepTheirCharactersAndHaveNoAltGrOrDeadKeys)
{
   startWithLayout("us");
   if (HasFatalFailure())
      return;
   // Key codes 23-69: the digits 0-9, the letters, then ` - = [ ] \ ; ' , . /
   const std::u16string plain = u"0123456789abcdefghijklmnopqrstuvwxyz`-=[]\\;',./";
   const std::u16string shifted = u")!@#$%^&*(ABCDEFGHIJKLMNOPQRSTUVWXYZ~_+{}|:\"<>?";
   std::u16string plainRow, shiftedRow;
   for (U16 code = 23; code <= 69; ++code)
   {
      plainRow += char16_t(Input::getCharacter(code, 0));
      shiftedRow += char16_t(Input::getCharacter(code, 1));
   }
   EXPECT_TRUE(plainRow == plain);
   EXPECT_TRUE(shiftedRow == shifted);
   const std::pair<U16, U16> others[] = {{9, 27}, {10, ' '}, {80, '*'}, {81, '+'}, {83, '-'}, {85, '/'}};
   for (const auto& [code, character] : others)
   {
      EXPECT_EQ(Input::getCharacter(code, 0), character) << "key " << code;
      EXPECT_EQ(Input::getCharacter(code, 1), character) << "key " << code;
   }
   for (U16 code = 9; code <= 128; ++code)
   {
      EXPECT_EQ(Input::getCharacter(code, 2), 0) << "key " << code;
      for (S32 state : {0, 1, 2})
         EXPECT_FALSE(Input::isDeadKey(code, state)) << "key " << code << " in state " << state;
   }
}

TEST_F(KeyboardLayoutTest, AltGrAndDeadKeysTypeTheLayoutsCharacters)
{
   openWindowWithLayout("de");
   if (HasFatalFailure())
      return;
   // AltGr is the right Alt key (116); Q (49) held with it types '@', press and release alike.
   EXPECT_EQ(events("keydown ISO_Level3_Shift key q keyup ISO_Level3_Shift", 4),
             (std::vector<std::string>{"116 1 0 0", "49 1 32 64", "49 2 32 64", "116 2 0 0"}));
   closeWindow();

   openWindowWithLayout("fr");
   if (HasFatalFailure())
      return;
   // The circumflex key types nothing by itself; the next letter carries the accent.
   EXPECT_EQ(events("key dead_circumflex key e", 4),
             (std::vector<std::string>{"62 1 0 0", "62 2 0 94", "37 1 0 234", "37 2 0 101"}));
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
