// The one-line text field driven by key and mouse events: the three key tables and the keys that
// act as others, the length limit in both modes, numbers only, the clipboard and its limits, undo,
// the input history, password mode, the change notification and Return's order, the mouse, the
// cursor blink, the input method's switching, and the text's scrolling when drawn.

#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
// Letter codes run alphabetically from KeyA = 33, so the code of another letter can be worked out:
// KeyP is 33 + 15 = 48.
constexpr U8 Backspace = 1, Tab = 2, Return = 3, Escape = 9, End = 13, Home = 14, Left = 15, Up = 16, Right = 17,
             Down = 18, Insert = 20, Delete = 21, KeyA = 33, KeyB = 34, KeyC = 35, KeyD = 36, KeyE = 37, KeyF = 38,
             KeyP = 48, KeyQ = 49, KeyU = 53, KeyV = 54, KeyX = 56, KeyZ = 58, NumpadEnter = 86;
// Separate bits, so modifiers combine with |: Shift | Ctrl | Alt is 0x15. Left and right Control
// have their own bits, and a case in the key table uses RightCtrl to show that it counts as
// Control too.
constexpr U8 Shift = 0x01, Ctrl = 0x04, RightCtrl = 0x08, Alt = 0x10;

// Events go straight to the field's own handlers rather than through the canvas, so a test sees
// the handler's return value: true when the key was taken, false when it goes on. The canvas is
// there for focus, waking and drawing.
class TextEditTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // log() separates its words by a space, so the order of script callbacks can be compared as
      // one string. The focus flags are set on the default profile; a test that makes its own
      // profile has to set canKeyFocus again.
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }"
                "GuiDefaultProfile.canKeyFocus = true; GuiDefaultProfile.tab = true;");
      // Empty handlers for the names T0 to T9; a test that wants to see the call defines its own
      // version over the one here.
      for (int i = 0; i < 10; ++i)
         runScript("function T" + std::to_string(i) + "::onTabComplete(%this, %backwards) {}");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      // The check matters when an ASSERT in SetUp fails before setCanvas: gtest still runs
      // TearDown then, with no canvas set.
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }
   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }

   /// A field on the canvas at (10, 20), 200 x 24, with the given fields, focused.
   GuiTextEditCtrl* field(const std::string& fields = "", const std::string& extra = "")
   {
      // The extra controls come after T0 inside T9, which makes the first of them the next field
      // when Return moves the focus. T0 is looked up by name, so an earlier T0 must be gone before
      // this is called again.
      runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiTextEditCtrl(T0) { position = \"10 20\";"
                " extent = \"200 24\"; " + fields + " }; " + extra + " };");
      canvas->setContent(control("T9"));
      GuiTextEditCtrl* edit = control<GuiTextEditCtrl>("T0");
      edit->setFirstResponder();
      return edit;
   }
   // With the default key code 0 the event names no key from the tables, so only the character
   // decides what happens.
   static GuiEvent typed(UTF16 character, U8 modifier = 0, U8 keyCode = 0)
   {
      GuiEvent event = key(keyCode, modifier);
      event.ascii = character;
      return event;
   }
   // Sends one event per byte, so the text must be ASCII: a two-byte UTF-8 letter would arrive as
   // two characters. The cast through U8 keeps a high byte from being sign-extended.
   static void type(GuiTextEditCtrl* edit, const std::string& text)
   {
      for (char c : text)
         edit->onKeyDown(typed(UTF16(U8(c))));
   }
   static std::string text(GuiTextEditCtrl* edit) { return edit->getEditText(); }
   // Gives text|cursor|start-end. Positions count units, not bytes: "h\xC3\xA9llo" is six bytes
   // long, but its end is position 5. No selection reads 0-0.
   static std::string state(GuiTextEditCtrl* edit)
   {
      return text(edit) + "|" + std::to_string(edit->getCursorPos()) + "|" + std::to_string(edit->getSelectionStart()) +
             "-" + std::to_string(edit->getSelectionEnd());
   }
   /// Sets text, cursor and selection as a user would have left them.
   static void prepare(GuiTextEditCtrl* edit, const std::string& value, S32 cursor, S32 start = 0, S32 end = 0)
   {
      // Home clears whatever selection the previous case left, which setCursorPos alone would not
      // do. Insert or overwrite mode is not reset here, so a test that toggles it must toggle it
      // back.
      edit->setText(value.c_str());
      edit->onKeyDown(key(Home));
      edit->setCursorPos(cursor);
      if (end > start)
      {
         // Shift+Right from start to end leaves the cursor at the end of the selection.
         edit->setCursorPos(start);
         // For 1 to 3 the cursor starts at 1 and two presses select 1-3, leaving the cursor at 3.
         for (S32 i = start; i < end; ++i)
            edit->onKeyDown(key(Right, Shift));
         // setCursorPos keeps the selection, so the cursor can be put inside it or away from it,
         // as with cursor 2 in the selection 1-3.
         edit->setCursorPos(cursor);
      }
   }

   // Not owned through this pointer: TearDown deletes the canvas that GuiCanvas::getCanvas()
   // returns.
   GuiCanvas* canvas = nullptr;
};

TEST_F(TextEditTest, TheKeyTablesMoveTheCursorAndTheSelection)
{
   GuiTextEditCtrl* edit = field();
   // Equal start and end mean no selection. Shift with an arrow moves whichever end of the
   // selection the cursor is on: with 2-4 selected, Shift+Left gives 2-3 from cursor 4 but 1-4
   // from cursor 2.
   struct Case
   {
      const char* what;
      S32 cursor, selectionStart, selectionEnd;
      U8 keyCode, modifier;
      const char* after; // text|cursor|start-end
   } cases[] = {
      {"End", 2, 1, 3, End, 0, "abcdef|6|0-0"},
      {"Home", 4, 1, 3, Home, 0, "abcdef|0|0-0"},
      {"Left", 2, 1, 3, Left, 0, "abcdef|1|0-0"},
      {"Left at 0", 0, 0, 0, Left, 0, "abcdef|0|0-0"},
      {"Right", 2, 0, 0, Right, 0, "abcdef|3|0-0"},
      {"Right at the end", 6, 0, 0, Right, 0, "abcdef|6|0-0"},
      {"Shift+End", 2, 0, 0, End, Shift, "abcdef|6|2-6"},
      {"Shift+Home", 4, 0, 0, Home, Shift, "abcdef|0|0-4"},
      {"Shift+Left starts a selection", 4, 0, 0, Left, Shift, "abcdef|3|3-4"},
      {"Shift+Left shrinks from the end", 4, 2, 4, Left, Shift, "abcdef|3|2-3"},
      {"Shift+Left empties and clears", 3, 2, 3, Left, Shift, "abcdef|2|0-0"},
      {"Shift+Left grows at the start", 2, 2, 4, Left, Shift, "abcdef|1|1-4"},
      {"Shift+Right starts a selection", 2, 0, 0, Right, Shift, "abcdef|3|2-3"},
      {"Shift+Right shrinks from the start", 2, 2, 4, Right, Shift, "abcdef|3|3-4"},
      {"Shift+Right grows at the end", 4, 2, 4, Right, Shift, "abcdef|5|2-5"},
      {"Shift+Right at the end", 6, 0, 0, Right, Shift, "abcdef|6|0-0"},
      {"Ctrl+A acts as Home", 4, 0, 0, KeyA, Ctrl, "abcdef|0|0-0"},
      {"Ctrl+B acts as Left", 4, 0, 0, KeyB, Ctrl, "abcdef|3|0-0"},
      {"Ctrl+E acts as End", 1, 0, 0, KeyE, RightCtrl, "abcdef|6|0-0"},
      {"Ctrl+F acts as Right", 1, 0, 0, KeyF, Ctrl, "abcdef|2|0-0"},
      {"Ctrl+D acts as Delete", 1, 0, 0, KeyD, Ctrl, "acdef|1|0-0"},
      {"Ctrl+U acts as Ctrl+Delete", 3, 0, 0, KeyU, Ctrl, "|0|0-0"},
      {"Ctrl+Delete clears", 3, 1, 2, Delete, Ctrl, "|0|0-0"},
      {"Delete", 1, 0, 0, Delete, 0, "acdef|1|0-0"},
      {"Delete a selection", 4, 1, 4, Delete, 0, "aef|1|0-0"},
      {"Delete at the end", 6, 0, 0, Delete, 0, "abcdef|6|0-0"},
      {"Backspace", 2, 0, 0, Backspace, 0, "acdef|1|0-0"},
      {"Backspace whatever the modifiers", 2, 0, 0, Backspace, Shift | Ctrl | Alt, "acdef|1|0-0"},
      {"Backspace a selection", 5, 1, 3, Backspace, 0, "adef|1|0-0"},
      {"Backspace at 0", 0, 0, 0, Backspace, 0, "abcdef|0|0-0"},
      {"Alt is ignored", 4, 0, 0, Home, Alt, "abcdef|0|0-0"},
   };
   for (const Case& c : cases)
   {
      prepare(edit, "abcdef", c.cursor, c.selectionStart, c.selectionEnd);
      // A key from the tables counts as taken even when it changes nothing, such as Left at 0 or
      // Delete at the end.
      EXPECT_TRUE(edit->onKeyDown(key(c.keyCode, c.modifier))) << c.what;
      EXPECT_EQ(state(edit), c.after) << c.what;
   }

   // Insert toggles overwrite mode; a Control key outside the table is refused.
   EXPECT_TRUE(edit->isInsertMode());
   EXPECT_TRUE(edit->onKeyDown(key(Insert)));
   EXPECT_FALSE(edit->isInsertMode());
   // The event carries a 'q', so the refusal comes from the Control modifier and not from a lack
   // of a character to type.
   EXPECT_FALSE(edit->onKeyDown(typed('q', Ctrl, KeyQ)));
}

TEST_F(TextEditTest, TypedCharactersKeepTheLengthLimitInBothModes)
{
   GuiTextEditCtrl* edit = field("maxLength = 5;");
   prepare(edit, "abcde", 5);
   // The refused character still returns true: the key is used up although the text stays the
   // same.
   EXPECT_TRUE(edit->onKeyDown(typed('x')));
   EXPECT_EQ(state(edit), "abcde|5|0-0") << "insert mode refuses at the limit";

   edit->onKeyDown(key(Insert));
   edit->setCursorPos(2);
   // Replacing 'c' keeps the length at 5, so the limit does not stand in the way.
   edit->onKeyDown(typed('X'));
   EXPECT_EQ(state(edit), "abXde|3|0-0") << "overwrite replaces the unit at the cursor";
   edit->setCursorPos(5);
   // At the end there is no unit to replace, so the character would have to lengthen the text to
   // 6.
   edit->onKeyDown(typed('Y'));
   EXPECT_EQ(state(edit), "abXde|5|0-0") << "overwrite refuses at the limit too";
   // Back to insert mode, which the cases below depend on.
   edit->onKeyDown(key(Insert));

   // The selection goes before the limit is tested.
   prepare(edit, "abcde", 3, 1, 3);
   // Removing "bc" leaves "ade", three units of the five allowed, and 'Z' goes in at 1. Testing
   // the limit before the removal would refuse the key, as the text is then full.
   edit->onKeyDown(typed('Z'));
   EXPECT_EQ(state(edit), "aZde|2|0-0");

   // Shift with another key types; Shift+Delete and Shift+Return type nothing and go on, since
   // they carry no character.
   prepare(edit, "ab", 2);
   EXPECT_TRUE(edit->onKeyDown(typed('C', Shift, 35)));
   EXPECT_FALSE(edit->onKeyDown(key(Delete, Shift)));
   EXPECT_FALSE(edit->onKeyDown(key(Return, Shift)));
   EXPECT_EQ(state(edit), "abC|3|0-0");
   // With this flag the key that was passed on a moment ago is reported as taken, still without
   // touching the text.
   runScript("T0.sinkAllKeyEvents = true;");
   EXPECT_TRUE(edit->onKeyDown(key(Delete, Shift)));
   EXPECT_EQ(state(edit), "abC|3|0-0");

   // Characters beyond the font and lone surrogates never land in the text as themselves.
   prepare(edit, "", 0);
   // U+D835 is half of a surrogate pair. Written to UTF-8 as it stands it would be ED A0 B5, hence
   // the search for the byte ED. Whether the field drops the character or puts another in its
   // place is left open.
   edit->onKeyDown(typed(0xD835));
   edit->onKeyDown(typed(0xFFFD));
   for (U32 i = 0; i < edit->getTextLength(); ++i)
      EXPECT_TRUE(text(edit).find("\xED") == std::string::npos);

   // An inactive field refuses every key.
   prepare(edit, "abc", 3);
   // Only after prepare, whose own key presses an inactive field would refuse.
   edit->setActive(false);
   // Code 0 with 'z' stands for plain typing; the others are keys that an active field would act
   // on.
   for (U8 code : {Backspace, Delete, Return, Left, U8(0)})
      EXPECT_FALSE(edit->onKeyDown(typed('z', 0, code))) << int(code);
   EXPECT_EQ(text(edit), "abc");
}

TEST_F(TextEditTest, NumbersOnlyTakesDigitsAndOneLeadingMinus)
{
   // The profile has to exist before the field that names it is created.
   runScript("new GuiControlProfile(P0) { canKeyFocus = true; numbersOnly = true; };");
   GuiTextEditCtrl* edit = field("profile = P0;");
   // A minus is accepted only at position 0 and only if the text has none after the edit. In
   // overwrite mode "512" becomes "-12" because the minus takes the place of the 5. A decimal
   // point is refused, so only whole numbers can be typed.
   struct Case
   {
      const char* before;
      S32 cursor;
      bool insert;
      UTF16 character;
      const char* after;
   } cases[] = {
      {"12", 2, true, '3', "123"},     {"12", 2, true, 'a', "12"},     {"12", 0, true, '-', "-12"},
      {"12", 1, true, '-', "12"},      {"-12", 0, true, '-', "-12"},   {"-12", 0, false, '-', "-12"},
      {"512", 0, false, '-', "-12"},   {"", 0, true, '-', "-"},        {"1", 1, true, '.', "1"},
   };
   for (const Case& c : cases)
   {
      prepare(edit, c.before, c.cursor);
      // Insert is a toggle, so it is pressed only when the current mode differs from the one the
      // case asks for.
      if (edit->isInsertMode() != c.insert)
         edit->onKeyDown(key(Insert));
      EXPECT_TRUE(edit->onKeyDown(typed(c.character)));
      EXPECT_EQ(text(edit), c.after) << c.before << " + " << char(c.character);
   }
   // Pasting is not filtered.
   if (!edit->isInsertMode())
      edit->onKeyDown(key(Insert));
   prepare(edit, "1", 1);
   // Typing would refuse both the letter and a minus at position 1, so their arrival shows that
   // paste takes another path.
   host->clipboard = "x-2";
   edit->onKeyDown(key(KeyV, Ctrl));
   EXPECT_EQ(text(edit), "1x-2");
}

TEST_F(TextEditTest, PasteKeepsToMaxLengthAndCopyAndCutUseTheClipboard)
{
   GuiTextEditCtrl* edit = field("maxLength = 8;");
   // Paste fills what room is left and drops the rest. "abc" leaves 8 - 3 = 5, so "01234" goes in.
   // Removing 2-5 from "abcdefgh" leaves five units and room for three, so "012" lands at 2 and
   // the cursor ends at 5. A four-byte character turns into one replacement unit.
   struct Case
   {
      const char* what;
      std::string clipboard;
      const char* before;
      S32 cursor, start, end;
      const char* after;
   } cases[] = {
      {"ten into three", "0123456789", "abc", 3, 0, 0, "abc01234|8|0-0"},
      {"inserted at the cursor", "XY", "abc", 1, 0, 0, "aXYbc|3|0-0"},
      {"a selection is replaced first", "0123456789", "abcdefgh", 8, 2, 5, "ab012fgh|5|0-0"},
      {"nothing at the limit", "XY", "abcdefgh", 3, 0, 0, "abcdefgh|3|0-0"},
      {"an empty clipboard", "", "abc", 1, 0, 0, "abc|1|0-0"},
      {"beyond U+FFFF is one replacement each", "\xF0\x9D\x95\x9A!", "ab", 2, 0, 0, "ab\xEF\xBF\xBD!|4|0-0"},
   };
   for (const Case& c : cases)
   {
      prepare(edit, c.before, c.cursor, c.start, c.end);
      host->clipboard = c.clipboard;
      EXPECT_TRUE(edit->onKeyDown(key(KeyV, Ctrl))) << c.what;
      EXPECT_EQ(state(edit), c.after) << c.what;
   }

   // Stays set for the rest of the test, which only copies and cuts.
   runScript("T0.cannotPaste = true;");
   prepare(edit, "abc", 1);
   host->clipboard = "XY";
   edit->onKeyDown(key(KeyV, Ctrl));
   EXPECT_EQ(text(edit), "abc");

   // Selects two units that take three bytes, so a copy that mixed up units and bytes would cut
   // the accented letter or take too much.
   prepare(edit, "h\xC3\xA9llo", 5, 1, 3);
   EXPECT_TRUE(edit->onKeyDown(key(KeyC, Ctrl)));
   EXPECT_EQ(host->clipboard, "\xC3\xA9l");
   // Copying drops the selection but leaves the cursor where it was.
   EXPECT_EQ(state(edit), "h\xC3\xA9llo|5|0-0");
   prepare(edit, "hello", 5, 0, 2);
   EXPECT_TRUE(edit->onKeyDown(key(KeyX, Ctrl)));
   EXPECT_EQ(host->clipboard, "he");
   EXPECT_EQ(state(edit), "llo|0|0-0");
   // A known value, so that a copy writing an empty string would show up.
   host->clipboard = "kept";
   prepare(edit, "hello", 5);
   edit->onKeyDown(key(KeyC, Ctrl));
   EXPECT_EQ(host->clipboard, "kept") << "no selection, nothing copied";
}

TEST_F(TextEditTest, UndoSwapsWithTheStateBeforeTheLastEdit)
{
   GuiTextEditCtrl* edit = field();
   type(edit, "abc");
   edit->onKeyDown(key(Backspace));
   EXPECT_EQ(state(edit), "ab|2|0-0");
   // Undo exchanges the text and cursor with the one saved state, so a second Ctrl+Z brings back
   // "ab" instead of going further into the past.
   edit->onKeyDown(key(KeyZ, Ctrl));
   EXPECT_EQ(state(edit), "abc|3|0-0");
   edit->onKeyDown(key(KeyZ, Ctrl));
   EXPECT_EQ(state(edit), "ab|2|0-0");

   // A held press in the field keeps the text as it is.
   edit->onMouseDown(mouse(15, 30));
   // The key is taken but has no effect. Without the held press this undo would swap "abc" back
   // in.
   EXPECT_TRUE(edit->onKeyDown(key(KeyZ, Ctrl)));
   EXPECT_EQ(text(edit), "ab");
   edit->onMouseUp(mouse(15, 30));
}

TEST_F(TextEditTest, TheHistoryKeepsTheNewestEntriesAndUpAndDownWalkThem)
{
   GuiTextEditCtrl* edit = field("historySize = 2;");
   for (const char* line : {"one", "two", "three"})
   {
      edit->setText("");
      type(edit, line);
      // Return is what stores the line; with room for two, storing "three" pushes out "one".
      edit->onKeyDown(key(Return));
   }
   EXPECT_EQ(edit->getHistory(), (std::vector<std::string>{"two", "three"}));
   std::vector<std::string> seen;
   // The walk starts past the newest entry. The third Up stays on "two", the oldest one left, and
   // the second Down steps past "three" to an empty text.
   for (U8 code : {Up, Up, Up, Down, Down, Down})
   {
      EXPECT_TRUE(edit->onKeyDown(key(code)));
      seen.push_back(text(edit));
   }
   EXPECT_EQ(seen, (std::vector<std::string>{"three", "two", "two", "three", "", ""}));

   // Ctrl+P and Ctrl+N act as Up and Down; text typed and left is kept before moving away.
   type(edit, "draft");
   // Leaving the draft stores it first, which pushes out "two". Up then shows the entry before the
   // draft, "three", and not the draft itself.
   edit->onKeyDown(key(KeyP, Ctrl));
   EXPECT_EQ(text(edit), "three");
   EXPECT_EQ(edit->getHistory(), (std::vector<std::string>{"three", "draft"}));

   // Entries hold whole texts, however long.
   const std::string longLine(1500, 'w');
   // Raised before the text is set, so that 1,500 units fit.
   runScript("T0.maxLength = 2000;");
   edit->setText(longLine.c_str());
   edit->onKeyDown(key(Return));
   EXPECT_EQ(edit->getHistory().back(), longLine);

   // Without a history Up does nothing and Down empties the field.
   runScript("T9.delete();");
   edit = field();
   type(edit, "abc");
   edit->onKeyDown(key(Return));
   edit->onKeyDown(key(Up));
   EXPECT_EQ(text(edit), "abc");
   edit->onKeyDown(key(Down));
   EXPECT_EQ(text(edit), "");
}

TEST_F(TextEditTest, APasswordIsMaskedNeverCopiedAndNeverKeptInTheHistory)
{
   // The history has room for four entries, so finding it empty later is due to password mode and
   // not to a size of 0.
   GuiTextEditCtrl* edit = field("password = true; historySize = 4; passwordMask = \"#\";");
   host->clipboard = "before";
   type(edit, "secret");
   edit->selectAllText();
   EXPECT_TRUE(edit->onKeyDown(key(KeyC, Ctrl)));
   // Cut is taken like copy but does nothing at all: the text must stay too, or the user would
   // lose it without having it on the clipboard.
   EXPECT_TRUE(edit->onKeyDown(key(KeyX, Ctrl)));
   EXPECT_EQ(host->clipboard, "before");
   EXPECT_EQ(text(edit), "secret");

   edit->onKeyDown(key(Return));
   edit->onKeyDown(key(Delete, Ctrl));
   // Ctrl+Delete has emptied the field, so a stored password would reappear here.
   edit->onKeyDown(key(Up));
   EXPECT_EQ(text(edit), "");
   EXPECT_TRUE(edit->getHistory().empty());

   // The mouse measures the mask, not the hidden text.
   type(edit, "WWWW");
   // Drawing places the text, so a frame comes before the text origin is read.
   canvas->renderFrame(false);
   GFont* font = edit->getControlProfile()->mFont;
   const S32 twoMasks = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("##")));
   // One pixel past the second mask character, which is cursor position 2 only if the widths used
   // are those of "#" and not of the "W" underneath.
   edit->onMouseDown(mouse(edit->getTextOrigin().x + twoMasks + 1, 30));
   edit->onMouseUp(mouse());
   EXPECT_EQ(edit->getCursorPos(), 2);
}

TEST_F(TextEditTest, TheSelectionIsDrawnOverItsColourAndTheCursorInItsOwn)
{
   // The selection and the cursor get colours of their own, so the drawing calls can be told apart
   // by colour alone.
   runScript("new GuiControlProfile(P0) { canKeyFocus = true; fontType = \"DejaVu Sans\"; fontSize = 14;"
             "fontColorSEL = \"0 0 255 255\"; cursorColor = \"255 0 0 255\"; };");
   GuiTextEditCtrl* edit = field("profile = P0;");
   edit->setText("hello");
   edit->setCursorPos(1);
   edit->onKeyDown(key(Right, Shift));
   edit->onKeyDown(key(Right, Shift));
   host->virtualMs += 501;
   // The cursor needs both more than 500 ms and a fourth frame to flip. The loop stops as soon as
   // it is shown and does not run if it already was.
   for (int frame = 0; frame < 4 && !edit->isCursorShown(); ++frame)
      edit->onPreRender();
   ASSERT_TRUE(edit->isCursorShown());
   // Forgets the earlier drawing calls, so only the next frame is decoded.
   gl->clear();
   canvas->renderFrame(false);

   GFont* font = edit->getControlProfile()->mFont;
   auto width = [&](const char* text) { return S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text))); };
   const S32 origin = edit->getTextOrigin().x;
   bool selectionSeen = false, cursorSeen = false;
   for (const DrawOp& op : decodeDrawing(*gl, {DrawOp::Fill, DrawOp::Line}))
   {
      if (op.kind == DrawOp::Fill && op.color == ColorI(0, 0, 255, 255))
      {
         selectionSeen = true;
         // Two Shift+Right from position 1 select "el", so the fill starts after "h" at the
         // field's top, y = 20, and is as wide as "el".
         EXPECT_EQ(op.a, Point2I(origin + width("h"), 20));
         EXPECT_EQ(op.area().extent.x, width("el"));
      }
      if (op.kind == DrawOp::Line && op.color == ColorI(255, 0, 0, 255))
      {
         cursorSeen = true;
         // The cursor follows the moving end of the selection, after "hel"; equal x at both ends
         // makes it a vertical line.
         EXPECT_EQ(op.a.x, origin + width("hel"));
         EXPECT_EQ(op.b.x, op.a.x);
      }
   }
   EXPECT_TRUE(selectionSeen);
   EXPECT_TRUE(cursorSeen);

   // Without the focus the selection is gone.
   runScript("new GuiTextEditCtrl(T1) { profile = P0; position = \"10 60\"; }; T9.add(T1);");
   control("T1")->setFirstResponder();
   gl->clear();
   canvas->renderFrame(false);
   for (const DrawOp& op : decodeDrawing(*gl, {DrawOp::Fill}))
      EXPECT_NE(op.color, ColorI(0, 0, 255, 255));
   // The selection itself is cleared with the focus, not merely left undrawn.
   EXPECT_EQ(edit->getSelectionEnd(), 0);
}

TEST_F(TextEditTest, EachEditRunsTheCommandThenWritesTheVariable)
{
   // The quotes are escaped twice because the command is a script string inside another script
   // string. It logs 1 when $ThisControl is the field, then the variable as it stands at that
   // moment.
   GuiTextEditCtrl* edit =
      field("variable = \"$T::value\"; command = \"log(($ThisControl == T0.getId()) @ \\\":\\\" @ $T::value);\";");
   runScript("$T::value = \"\";");
   type(edit, "ab");
   // The command for 'a' still sees an empty variable and the one for 'b' sees "a": the variable
   // is written after the command has run.
   EXPECT_EQ(log(), "1: 1:a");
   EXPECT_EQ(runScript("return $T::value;"), "ab");

   // Return: the focus-loss work first with returnTab, then AltCommand and onReturn, then the
   // focus moves to the next field.
   runScript("T9.delete(); new GuiControlProfile(P0) { canKeyFocus = true; tab = true; returnTab = true; };"
             "function T0::onReturn(%this) { log(ret); } function T0::onValidate(%this) { log(validate); }");
   edit = field("profile = P0; validate = \"log(check);\"; altCommand = \"log(alt);\";",
                "new GuiTextEditCtrl(T1) { profile = P0; position = \"10 60\"; };");
   // Removes what the first half of the test logged.
   clearLog();
   EXPECT_TRUE(edit->onKeyDown(key(NumpadEnter)));
   // The first "check validate" is the work returnTab asks for up front, the second comes from the
   // focus really moving to T1. Between them AltCommand runs before onReturn.
   EXPECT_EQ(log(), "check validate alt ret check validate");
   EXPECT_EQ(canvas->getFirstResponder(), control("T1"));

   // Escape runs its command without $ThisControl, or goes on when there is none.
   runScript("T0.escapeCommand = \"log(escape @ $ThisControl);\"; $ThisControl = \"\";");
   clearLog();
   EXPECT_TRUE(edit->onKeyDown(key(Escape)));
   EXPECT_EQ(log(), "escape");
   runScript("T0.escapeCommand = \"\";");
   EXPECT_FALSE(edit->onKeyDown(key(Escape)));

   // Tab completion is raised defined or not; without it Tab goes on.
   runScript("function T0::onTabComplete(%this, %backwards) { log(tab @ %backwards); }");
   clearLog();
   EXPECT_FALSE(edit->onKeyDown(key(Tab)));
   runScript("T0.tabComplete = true;");
   EXPECT_TRUE(edit->onKeyDown(key(Tab)));
   EXPECT_TRUE(edit->onKeyDown(key(Tab, Shift)));
   // The argument tells the direction: 0 for Tab, 1 for Shift+Tab. The first Tab, sent before
   // tabComplete was set, logged nothing.
   EXPECT_EQ(log(), "tab0 tab1");
}

TEST_F(TextEditTest, ACommandThatDeletesTheFieldEndsTheEdit)
{
   GuiTextEditCtrl* edit = field("variable = \"$T::value\"; command = \"T0.delete();\"; altCommand = \"T0.delete();\";");
   runScript("$T::value = \"\";");
   // The command deletes the field while its own handler is running, so edit must not be used
   // after this call.
   EXPECT_TRUE(edit->onKeyDown(typed('a')));
   EXPECT_EQ(runScript("return isObject(T0);"), "0");
   // An edit that went on after the command would have left "a" here.
   EXPECT_EQ(runScript("return $T::value;"), "");
   edit = field("altCommand = \"T0.delete();\";");
   runScript("function T0::onReturn(%this) { log(after); }");
   EXPECT_TRUE(edit->onKeyDown(key(Return)));
   // AltCommand has deleted the field, so onReturn is never raised.
   EXPECT_EQ(log(), "");
}

TEST_F(TextEditTest, TheMouseSelectsDragsAndScrollsPastTheEdges)
{
   GuiTextEditCtrl* edit = field();
   edit->setText("hello world");
   canvas->renderFrame(false);
   const S32 originX = edit->getTextOrigin().x;
   GFont* font = edit->getControlProfile()->mFont;
   const S32 afterHe = originX + S32(font->getStrWidth(reinterpret_cast<const UTF8*>("he")));

   // A double click selects everything and puts the cursor at the click.
   edit->onMouseDown(mouse(afterHe + 1, 30, 2));
   EXPECT_EQ(state(edit), "hello world|2|0-11");
   edit->onMouseUp(mouse());
   edit->onMouseDown(mouse(afterHe + 1, 30, 1));
   EXPECT_EQ(state(edit), "hello world|2|0-0");
   edit->onMouseDown(mouse(5, 30));
   EXPECT_EQ(edit->getCursorPos(), 0) << "left of the control";

   // Dragging selects between the press and the mouse; past the right edge the cursor runs on one
   // unit per frame.
   edit->onMouseDown(mouse(afterHe + 1, 30));
   edit->onMouseDragged(mouse(originX + 1, 30));
   EXPECT_EQ(state(edit), "hello world|0|0-2");
   // The field ends at x = 10 + 200 = 210. The drag event only notes that the mouse is outside;
   // the cursor moves in onPreRender, one unit a call.
   edit->onMouseDragged(mouse(300, 30));
   EXPECT_EQ(edit->getCursorPos(), 0);
   for (S32 frame = 1; frame <= 3; ++frame)
   {
      edit->onPreRender();
      EXPECT_EQ(edit->getCursorPos(), frame);
   }
   edit->onMouseUp(mouse());
   // After the release a further frame no longer moves the cursor.
   edit->onPreRender();
   EXPECT_EQ(edit->getCursorPos(), 3);
}

TEST_F(TextEditTest, TheCursorBlinksAfterHalfASecondAndMoreThanThreeFrames)
{
   GuiTextEditCtrl* edit = field();
   // The starting state is read, not assumed; the checks below only ask whether it has flipped.
   const bool start = edit->isCursorShown();
   host->virtualMs += 501;
   for (int frame = 0; frame < 3; ++frame)
      edit->onPreRender();
   EXPECT_EQ(edit->isCursorShown(), start) << "three frames are not enough";
   edit->onPreRender();
   EXPECT_NE(edit->isCursorShown(), start);
   for (int frame = 0; frame < 10; ++frame)
      edit->onPreRender();
   EXPECT_NE(edit->isCursorShown(), start) << "500 ms must pass again";
   // More than three frames have passed since the flip, so time alone decides now: exactly 500 ms
   // is not enough, and one more millisecond flips the cursor on the very next frame.
   host->virtualMs += 500;
   edit->onPreRender();
   EXPECT_NE(edit->isCursorShown(), start) << "500 ms is not more than 500";
   host->virtualMs += 1;
   edit->onPreRender();
   EXPECT_EQ(edit->isCursorShown(), start);
}

TEST_F(TextEditTest, TheInputMethodIsOnWhileAFieldIsAwakeOrFocused)
{
   // Built by hand because field() would take the focus, and the counts need waking and focusing
   // as separate steps.
   runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiTextEditCtrl(T0); new GuiTextEditCtrl(T1);"
             "new GuiControl(T2) { position = \"0 100\"; }; };");
   canvas->setContent(control("T9"));
   EXPECT_EQ(host->imeEnables, 1) << "only the first field to wake";
   EXPECT_EQ(GuiTextEditCtrl::getAwakeCount(), 2);
   control<GuiTextEditCtrl>("T0")->setFirstResponder();
   // Gaining the focus enables the input method again, even though waking had already done so.
   EXPECT_EQ(host->imeEnables, 2);
   runScript("GuiDefaultProfile.canKeyFocus = true;");
   control("T2")->setFirstResponder();
   EXPECT_EQ(host->imeDisables, 1) << "losing the focus";
   control("T1")->sleep();
   // T0 is still awake, so the count falls from 2 to 1 and the input method stays as it is.
   EXPECT_EQ(host->imeDisables, 1);
   control("T0")->sleep();
   EXPECT_EQ(host->imeDisables, 2) << "the last field to sleep";
   EXPECT_EQ(GuiTextEditCtrl::getAwakeCount(), 0);
}

TEST_F(TextEditTest, TheScriptMethodsReadAndMoveTheCursorAndText)
{
   // Made before the field, which picks the sound up by this name.
   runScript("new AudioProfile(InputDeniedSound) { filename = \"~/none.wav\"; };");
   GuiTextEditCtrl* edit = field("maxLength = 1024;");
   EXPECT_EQ(runScript("return T0.deniedSound == InputDeniedSound.getId();"), "1");
   // The field lets go of the sound before the sound is deleted.
   runScript("T0.deniedSound = \"\"; InputDeniedSound.delete();");

   // Exactly as long as the limit, so a text cut one unit short would be noticed.
   const std::string full(1024, 'a');
   edit->setText(full.c_str());
   EXPECT_EQ(runScript("return T0.getText();"), full);
   runScript("T0.setText(\"h\xC3\xA9llo\");");
   EXPECT_EQ(runScript("return T0.getText();"), "h\xC3\xA9llo");
   EXPECT_EQ(runScript("return T0.getCursorPos();"), "5");
   runScript("T0.setCursorPos(-4);");
   EXPECT_EQ(runScript("return T0.getCursorPos();"), "0");
   runScript("T0.setCursorPos(99);");
   EXPECT_EQ(runScript("return T0.getCursorPos();"), "5");
   runScript("T0.selectAllText();");
   EXPECT_EQ(state(edit), "h\xC3\xA9llo|5|0-5");
   runScript("T0.validate = \"log(valid @ ($ThisControl == T0.getId()));\"; T0.forceValidateText();");
   EXPECT_EQ(log(), "valid1");

   // A selection left beyond a shortened text is never used past the text's end.
   runScript("T0.setValue(\"ab\");");
   EXPECT_EQ(runScript("return T0.getValue();"), "ab");
   // The selection 0-5 outlives the change to "ab". Backspace limits it to the two units there are
   // and removes both; as a plain Backspace it would leave "a".
   EXPECT_TRUE(edit->onKeyDown(key(Backspace)));
   EXPECT_EQ(text(edit), "");
}

TEST_F(TextEditTest, TheTextScrollsByQuarterWidthsToKeepTheCursorInView)
{
   GuiTextEditCtrl* edit = field();
   GFont* font = edit->getControlProfile()->mFont;
   std::string longText;
   // At least 400 pixels, twice the field's width, so the text cannot fit at either end.
   while (font->getStrWidth(reinterpret_cast<const UTF8*>(longText.c_str())) < 400)
      longText += "abcdefghij";
   edit->setText(longText.c_str());
   edit->setCursorPos(0);
   canvas->renderFrame(false);
   EXPECT_EQ(edit->getTextOrigin().x, 10 + 3) << "the text starts at the margin";

   // At the end the origin puts the text's end at the right margin.
   edit->setCursorPos(S32(longText.size()));
   canvas->renderFrame(false);
   const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(longText.c_str())));
   // The field's right edge is 10 + 200, less the 3-pixel margin; subtracting the text's width
   // gives its left end, which lies outside the field.
   EXPECT_EQ(edit->getTextOrigin().x, 10 + 200 - 3 - textWidth);

   // Back at the start it moves right a quarter of the width per frame, then to the margin.
   const S32 scrolled = edit->getTextOrigin().x;
   edit->setCursorPos(0);
   canvas->renderFrame(false);
   EXPECT_EQ(edit->getTextOrigin().x, 10 + 3);
   // The middle lies 200 pixels or so into the text, past the 194 visible between the margins, so
   // the text has to scroll. Only a difference from the position at the end is checked, not the
   // exact origin.
   edit->setCursorPos(S32(longText.size()) / 2);
   canvas->renderFrame(false);
   EXPECT_NE(edit->getTextOrigin().x, scrolled);
}
} // namespace
