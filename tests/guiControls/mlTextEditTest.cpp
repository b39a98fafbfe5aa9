// The editable mark-up control driven by key and mouse events: typing under maxChars, replacing
// and cutting a selection, the delete and caret keys at the text's ends, Up and Down keeping their
// column, Return, Tab, Escape, units that are no whole character, the height kept to the
// parent's, and a click below an empty control followed by typing.

#include "dgl/gFont.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Keys the tests send by code. A typed character travels in the event's ascii field instead, so
// plain typing is sent with key code 0.
constexpr U8 Backspace = 1, Tab = 2, Return = 3, Escape = 9, End = 13, Home = 14, LeftKey = 15, Up = 16,
             RightKey = 17, Down = 18, Delete = 21, KeyC = 35, KeyV = 54, KeyX = 56;
constexpr U8 Shift = 0x01, Ctrl = 0x04;

// Each test sets a text and cursor with prepare(), calls the control's own key and mouse handlers
// directly, and compares the result as one string from state(). The control sits at the top left
// of Box, which is at canvas point 10,20 and 200 pixels high; select() and the height test depend
// on those numbers.
class MLTextEditTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // The profile has to exist before the controls below name it. Its monospace face is what
      // lets select() compute a character's x from its index.
      runScript("new GuiControlProfile(P0) { fontType = \"DejaVu Sans Mono\"; fontSize = 14; canKeyFocus = true; tab = true; };");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      runScript("new GuiControl(Page) { profile = P0; extent = \"640 480\";"
                "   new GuiControl(Box) { profile = P0; position = \"10 20\"; extent = \"300 200\";"
                "      new GuiMLTextEditCtrl(T0) { profile = P0; extent = \"300 20\"; }; }; };");
      canvas->setContent(control("Page"));
      edit = control<GuiMLTextEditCtrl>("T0");
      ASSERT_NE(edit, nullptr);
      mono = GFont::create("DejaVu Sans Mono", 14, GuiControlProfile::getFontCacheDirectory());
      // The width of one character stands for all of them, so character i starts at canvas x = 10
      // + i * advance.
      advance = S32(mono->getStrNWidthPrecise(reinterpret_cast<const UTF8*>("a"), 1));
   }
   void TearDown() override
   {
      // The font handle is let go before the canvas and the base fixture are taken down.
      mono = Resource<GFont>();
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }

   // Sets the text and a cursor counted in characters, then applies maxChars. The limit is lifted
   // first so that one left by an earlier table row cannot bear on the new text, and the reflow
   // gives the caret keys and the mouse lines of that text to work on.
   void prepare(const std::string& text, S32 cursor, S32 maxChars = -1)
   {
      runScript("T0.maxChars = -1;");
      edit->setText(text.c_str(), U32(text.size()));
      runScript("T0.maxChars = " + std::to_string(maxChars) + ";");
      edit->reflow();
      edit->setCursorPosition(cursor);
   }
   /// Selects characters first ... last with the mouse (on the first line).
   void select(S32 first, S32 last)
   {
      // 20 for the top of Box plus 5, which falls inside the first line.
      const S32 y = 25;
      edit->onMouseDown(mouse(10 + first * advance + 1, y));
      // The drag ends one pixel into the character after the last, so the last one is included:
      // select(2, 4) presses in character 2, releases in character 5 and takes "cde" from
      // "abcdefgh".
      edit->onMouseDragged(mouse(10 + (last + 1) * advance + 1, y));
      edit->onMouseUp(mouse(10 + (last + 1) * advance + 1, y));
   }
   // Returns what onKeyDown answers: true when the control used the key, false when it passes it
   // on.
   bool press(U8 keyCode, U8 modifier = 0, UTF16 character = 0)
   {
      GuiEvent event = key(keyCode, modifier);
      event.ascii = character;
      return edit->onKeyDown(event);
   }
   std::string text() { return edit->getText(); }
   // The cursor counts characters, not bytes: "ab" followed by a three-byte and a two-byte
   // character gives 4, though the text is 7 bytes long.
   std::string state() { return text() + "|" + std::to_string(edit->getCursorPosition()); }

   GuiCanvas* canvas = nullptr;
   GuiMLTextEditCtrl* edit = nullptr;
   Resource<GFont> mono;
   S32 advance = 0;
};

// With a limit above 0, typing and pasting stop one character short of it: ten lets eight grow to
// nine, and a paste of three adds only its first. In the multi-byte row a limit of 5 leaves four
// characters in 7 bytes, so characters are counted. A refused key still counts as used.
TEST_F(MLTextEditTest, TypingAndPastingStopAtMaxChars)
{
   struct
   {
      const char* what;
      std::string text;
      S32 maxChars;
      const char* clipboard; // null: type 'z'
      const char* after;
   } cases[] = {
      {"typing into nine of ten", "abcdefghi", 10, nullptr, "abcdefghi|9"},
      {"typing into eight of ten", "abcdefgh", 10, nullptr, "abcdefghz|9"},
      {"pasting three into eight of ten", "abcdefgh", 10, "xyz", "abcdefghx|9"},
      {"pasting without a limit", "abcdefgh", -1, "xyz", "abcdefghxyz|11"},
      {"a limit of 0 is none for typing", "abc", 0, nullptr, "abcz|4"},
      {"pasting an empty clipboard", "abc", -1, "", "abc|3"},
      {"pasting multi-byte text", "ab", 5, "\xE2\x82\xAC\xC3\xA9\xC3\xA9", "ab\xE2\x82\xAC\xC3\xA9|4"},
   };
   for (const auto& c : cases)
   {
      prepare(c.text, S32(c.text.size()), c.maxChars);
      // The pointer is tested, not the string, so the row with "" still pastes.
      if (c.clipboard)
      {
         host->clipboard = c.clipboard;
         EXPECT_TRUE(press(KeyV, Ctrl)) << c.what;
      }
      else
         EXPECT_TRUE(press(0, 0, 'z')) << c.what;
      EXPECT_EQ(state(), c.after) << c.what;
   }
}

TEST_F(MLTextEditTest, SelectionsAreReplacedCutAndCopied)
{
   prepare("abcdefgh", 0);
   select(2, 4);
   EXPECT_TRUE(edit->isSelectionActive());
   EXPECT_TRUE(press(0, 0, 'Z'));
   // The new character takes the place of 2 to 4 and the cursor lands after it, at 3.
   EXPECT_EQ(state(), "abZfgh|3");

   prepare("abcdefgh", 0);
   select(2, 4);
   // Emptied so that "cde" can only have come from the cut.
   host->clipboard = "";
   EXPECT_TRUE(press(KeyX, Ctrl));
   EXPECT_EQ(state(), "abfgh|2");
   EXPECT_EQ(host->clipboard, "cde");

   // Copy leaves the selection and puts the cursor after it; paste replaces it.
   prepare("abcdefgh", 0);
   select(1, 2);
   EXPECT_TRUE(press(KeyC, Ctrl));
   EXPECT_EQ(host->clipboard, "bc");
   EXPECT_EQ(state(), "abcdefgh|3");
   EXPECT_TRUE(edit->isSelectionActive());
   // Differs from the copied "bc", so the paste shows that it reads the clipboard as it is now.
   host->clipboard = "XY";
   EXPECT_TRUE(press(KeyV, Ctrl));
   EXPECT_EQ(state(), "aXYdefgh|3");

   // Backspace and Delete take a selection away whole.
   prepare("abcdefgh", 0);
   select(5, 6);
   EXPECT_TRUE(press(Backspace));
   // The cursor goes to where the selection began.
   EXPECT_EQ(state(), "abcdeh|5");
}

// In "abc\ndef" the newline is position 3, the second line starts at 4 and the text ends at 7. So
// Down from 1 gives 4 + 1 = 5, Home from 6 gives 4, and End from 1 gives 3, before the newline.
// Rows away from the ends show the same keys taking effect.
TEST_F(MLTextEditTest, KeysAtTheEndsOfTheTextChangeNothing)
{
   struct
   {
      const char* what;
      S32 cursor;
      U8 keyCode;
      U8 modifier;
      UTF16 character;
      const char* after;
   } cases[] = {
      {"Backspace at 0", 0, Backspace, 0, 0, "abc\ndef|0"},
      {"Backspace", 2, Backspace, 0, 0, "ac\ndef|1"},
      {"Delete at the end", 7, Delete, 0, 0, "abc\ndef|7"},
      {"Delete", 1, Delete, 0, 0, "ac\ndef|1"},
      {"Left at 0", 0, LeftKey, 0, 0, "abc\ndef|0"},
      {"Right at the end", 7, RightKey, 0, 0, "abc\ndef|7"},
      {"Up from the first line", 2, Up, 0, 0, "abc\ndef|2"},
      {"Down from the last line", 5, Down, 0, 0, "abc\ndef|5"},
      {"Down", 1, Down, 0, 0, "abc\ndef|5"},
      {"Home", 6, Home, 0, 0, "abc\ndef|4"},
      {"End", 1, End, 0, 0, "abc\ndef|3"},
      {"Return inserts a newline", 1, Return, 0, '\r', "a\nbc\ndef|2"},
      {"Tab inserts a tab", 1, Tab, 0, '\t', "a\tbc\ndef|2"},
      {"Shift+Tab passes on", 1, Tab, Shift, '\t', "abc\ndef|1"},
      {"a lone surrogate is dropped", 1, 0, 0, 0xD83D, "abc\ndef|1"},
      {"U+FFFD lands whole", 1, 0, 0, 0xFFFD, "a\xEF\xBF\xBD" "bc\ndef|2"},
      {"a key without a character", 1, 40, 0, 0, "abc\ndef|1"},
   };
   for (const auto& c : cases)
   {
      prepare("abc\ndef", c.cursor);
      press(c.keyCode, c.modifier, c.character);
      EXPECT_EQ(state(), c.after) << c.what;
   }
}

TEST_F(MLTextEditTest, UpThenDownReturnsToTheSameColumn)
{
   // The lines start at 0, 9 and 12. Column 6 does not exist in "ab", so the first Down stops at
   // 11, yet the column is remembered and the second reaches 18.
   prepare("abcdefgh\nab\nabcdefgh", 6);
   EXPECT_TRUE(press(Down));
   EXPECT_EQ(edit->getCursorPosition(), 11) << "the short line's end";
   EXPECT_TRUE(press(Down));
   EXPECT_EQ(edit->getCursorPosition(), 12 + 6) << "the column of the first press";
   EXPECT_TRUE(press(Up));
   EXPECT_TRUE(press(Up));
   EXPECT_EQ(edit->getCursorPosition(), 6);
}

TEST_F(MLTextEditTest, EscapeRunsItsCommandOrPassesOn)
{
   prepare("abc", 1);
   runScript("$T::escaped = 0; T0.escapeCommand = \"$T::escaped++;\";");
   EXPECT_TRUE(press(Escape));
   EXPECT_EQ(runScript("return $T::escaped;"), "1");
   runScript("T0.escapeCommand = \"\";");
   // With an empty command the key is not used, and the counter stays at 1.
   EXPECT_FALSE(press(Escape));
   EXPECT_EQ(runScript("return $T::escaped;"), "1");
   EXPECT_EQ(state(), "abc|1");
}

TEST_F(MLTextEditTest, TheHeightKeepsToTheParentsAndAClickBelowAnEmptyControlTypesAtZero)
{
   prepare("", 0);
   edit->reflow();
   EXPECT_EQ(edit->getExtent().y, 200) << "as tall as the box holding it";
   // A height of 5 is asked for and the parent's 200 is kept.
   edit->resize(Point2I(0, 0), Point2I(300, 5));
   EXPECT_EQ(edit->getExtent().y, 200);

   // Below the only (empty) line, in the control's lower part.
   edit->onMouseDown(mouse(50, 150));
   edit->onMouseUp(mouse(50, 150));
   EXPECT_EQ(edit->getCursorPosition(), 0);
   // The click also gives the control the keyboard focus.
   EXPECT_TRUE(edit->isFirstResponder());
   EXPECT_TRUE(press(0, 0, 'x'));
   // A second character shows that the cursor moved past the first; had it stayed at 0 the text
   // would read "yx".
   EXPECT_TRUE(press(0, 0, 'y'));
   EXPECT_EQ(state(), "xy|2");
}
} // namespace
