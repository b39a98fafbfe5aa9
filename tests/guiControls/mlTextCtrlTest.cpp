// The mark-up control as scripts and the mouse use it: the script methods with their limits and
// messages, scrolling an enclosing scroll control, points to text positions, mouse selection and
// Ctrl+C, link clicks, and input that must lose nothing (huge texts, broken UTF-8, odd positions).
// Positions are exact: the face has fixed advances.

#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr U8 KeyC = 35;
constexpr U8 Ctrl = 0x04;
constexpr S32 Left = 10, Top = 20;

class MLTextCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("new GuiControlProfile(P0) { fontType = \"DejaVu Sans Mono\"; fontSize = 14; canKeyFocus = true; };"
                "$T::urls = \"\";"
                "function T0::onURL(%this, %target) { $T::urls = $T::urls @ \"[\" @ %target @ \"]\"; }");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      mono = GFont::create("DejaVu Sans Mono", 14, GuiControlProfile::getFontCacheDirectory());
      ASSERT_TRUE(bool(mono));
      advance = S32(mono->getStrNWidthPrecise(reinterpret_cast<const UTF8*>("a"), 1));
   }
   void TearDown() override
   {
      mono = Resource<GFont>();
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }

   /// A control of the class on the canvas at (Left, Top), 300 wide, holding the text, laid out.
   template <typename T = GuiMLTextCtrl>
   T* onCanvas(const std::string& text, const char* className = "GuiMLTextCtrl")
   {
      runScript(std::string("new GuiControl(Page) { profile = P0; extent = \"640 480\"; new ") + className +
                "(T0) { profile = P0; position = \"" + std::to_string(Left) + " " + std::to_string(Top) +
                "\"; extent = \"300 20\"; }; };");
      canvas->setContent(control("Page"));
      T* ml = control<T>("T0");
      ml->setText(text.c_str(), U32(text.size()));
      ml->reflow();
      return ml;
   }
   /// The canvas point in the middle of character index on the first line.
   Point2I at(S32 index, S32 line = 0) const
   {
      return Point2I(Left + index * advance + advance / 2, Top + line * S32(mono->getHeight()) + 5);
   }
   /// Press at one point, drag to the next ones, release at the last.
   static void drag(GuiMLTextCtrl* ml, std::initializer_list<Point2I> points)
   {
      auto point = points.begin();
      ml->onMouseDown(mouse(point->x, point->y));
      Point2I last = *point;
      for (++point; point != points.end(); ++point)
      {
         ml->onMouseDragged(mouse(point->x, point->y));
         last = *point;
      }
      ml->onMouseUp(mouse(last.x, last.y));
   }
   std::string selection(GuiMLTextCtrl* ml) const
   {
      if (!ml->isSelectionActive())
         return "none";
      return std::to_string(ml->getSelectionStart()) + "-" + std::to_string(ml->getSelectionEnd());
   }

   GuiCanvas* canvas = nullptr;
   Resource<GFont> mono;
   S32 advance = 0;
};

TEST_F(MLTextCtrlTest, SetTextKeepsWholeCharactersWithinMaxChars)
{
   onCanvas("");
   // "a", "é" (2 bytes), "€" (3 bytes), "b": 7 bytes in all.
   const std::string text = "a\xC3\xA9\xE2\x82\xAC" "b";
   struct
   {
      S32 maxChars;
      std::string kept;
   } cases[] = {{-1, text},    {0, ""},         {1, "a"},   {2, "a"}, // inside "é": the "a" stays
                {3, "a\xC3\xA9"}, {4, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, "a\xC3\xA9\xE2\x82\xAC"},
                {7, text},     {100, text}};
   for (const auto& c : cases)
   {
      runScript("T0.maxChars = " + std::to_string(c.maxChars) + ";");
      runScript("T0.setText(\"" + text + "\");");
      EXPECT_EQ(runScript("return T0.getText();"), c.kept) << "maxChars " << c.maxChars;
   }
}

TEST_F(MLTextCtrlTest, AddTextGetTextAndCursorPositions)
{
   GuiMLTextCtrl* ml = onCanvas("");
   EXPECT_EQ(runScript("return T0.getText();"), "");

   // Appended only when shorter than maxChars, whatever the total becomes.
   runScript("T0.maxChars = 5; T0.addText(\"abcde\", true); T0.addText(\"abcd\", false); T0.addText(\"wxyz\", true);");
   EXPECT_EQ(runScript("return T0.getText();"), "abcdwxyz");
   runScript("T0.maxChars = 0; T0.addText(\"x\", true);");
   EXPECT_EQ(runScript("return T0.getText();"), "abcdwxyz") << "a limit of 0 takes nothing";
   runScript("T0.maxChars = -1; T0.addText(\"<br>tail\", false);");
   EXPECT_EQ(runScript("return T0.getText();"), "abcdwxyz<br>tail");

   struct
   {
      S32 requested;
      const char* answer;
      S32 cursor;
   } cases[] = {{-5, "1", 0}, {16, "1", 16}, {15, "0", 15}, {3, "0", 3}, {1000, "1", 16}};
   for (const auto& c : cases)
   {
      EXPECT_EQ(runScript("return T0.setCursorPosition(" + std::to_string(c.requested) + ");"), c.answer)
         << c.requested;
      EXPECT_EQ(ml->getCursorPosition(), c.cursor) << c.requested;
   }
}

TEST_F(MLTextCtrlTest, FieldsTheirDefaultsAndTheTextField)
{
   runScript("new AudioProfile(InputDeniedSound) { filename = \"~/none.wav\"; };"
             "new GuiMLTextCtrl(T1) { profile = P0; text = \"from the field\"; lineSpacing = 7; };"
             "new GuiMLTextCtrl(T2) { profile = P0; };");
   EXPECT_EQ(runScript("return T1.getText();"), "from the field");
   EXPECT_EQ(runScript("return T1.deniedSound == InputDeniedSound.getId();"), "1");
   EXPECT_EQ(runScript("return T2.lineSpacing SPC T2.maxChars SPC T2.allowColorChars;"), "2 -1 0");
   EXPECT_EQ(runScript("return T1.lineSpacing;"), "7");
   // Saved with the control, though the layout does not use it.
   const std::string saved = (dir / "saved.gui");
   ASSERT_TRUE(control<GuiMLTextCtrl>("T1")->save(saved.c_str()));
   const std::string written = TempDirectory::readFile(saved);
   EXPECT_NE(written.find("lineSpacing = \"7\";"), std::string::npos) << saved << ": " << written;

   // The inspector's apply puts the field's text back.
   runScript("T1.setText(\"changed\");");
   control<GuiMLTextCtrl>("T1")->inspectPostApply();
   EXPECT_EQ(runScript("return T1.getText();"), "from the field");
   runScript("T1.delete(); T2.delete(); InputDeniedSound.delete();");
   runScript("new GuiMLTextCtrl(T3) { profile = P0; };");
   EXPECT_EQ(runScript("return T3.deniedSound;"), "") << "no profile of that name: none";
   runScript("T3.delete();");
}

TEST_F(MLTextCtrlTest, ForceReflowAndScrollingMessages)
{
   runScript("new GuiMLTextCtrl(T1) { profile = P0; };");
   {
      ConsoleCapture capture;
      runScript("T1.forceReflow(); T1.scrollToTag(4); T1.scrollToTop(); T1.scrollToBottom();");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"GuiMLTextCtrl::forceReflow can only be called on visible controls."})
         << "outside a scroll control the scroll methods say nothing";
   }
   runScript("T1.delete();");

   // In a scroll control 60 pixels high: the bottom, a tag's line and the top.
   runScript("new GuiControl(Page) { profile = P0; extent = \"640 480\";"
             "   new GuiScrollCtrl(S) { profile = P0; extent = \"200 60\"; hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOn\";"
             "      new GuiMLTextCtrl(T1) { profile = P0; extent = \"180 10\"; }; }; };");
   canvas->setContent(control("Page"));
   std::string text;
   for (int i = 0; i < 30; ++i)
      text += (i == 12 ? "<tag:7>" : "") + std::string("line ") + std::to_string(i) + "\n";
   GuiMLTextCtrl* ml = control<GuiMLTextCtrl>("T1");
   ml->setText(text.c_str(), U32(text.size()));
   ml->reflow();
   const S32 lineHeight = S32(mono->getHeight());
   const S32 unscrolled = ml->getPosition().y;
   runScript("T1.scrollToBottom();");
   EXPECT_LT(ml->getPosition().y, -20 * lineHeight) << "the last lines shown";
   runScript("T1.scrollToTag(7);");
   EXPECT_LE(ml->getPosition().y + 12 * lineHeight, 60);
   EXPECT_GE(ml->getPosition().y + 12 * lineHeight, 0) << "the tag's line shown";
   runScript("T1.scrollToTop();");
   EXPECT_EQ(ml->getPosition().y, unscrolled);
   ConsoleCapture capture;
   runScript("T1.scrollToTag(8); T1.forceReflow();");
   EXPECT_EQ(capture.texts(), std::vector<std::string>{"GuiMLTextCtrl::scrollToTag - tag id 8 not found!"});
}

TEST_F(MLTextCtrlTest, PointsMapToTextPositions)
{
   GuiMLTextCtrl* ml = onCanvas("abcdef\nxy <a:t>link</a>");
   const S32 height = S32(mono->getHeight());
   struct
   {
      Point2I point;
      S32 index;
   } cases[] = {
      {{0, 2}, 0},
      {{2 * advance + 1, 2}, 2},
      {{6 * advance + 1, 2}, 6},
      {{250, 2}, 6},                       // right of the atoms: the line's end
      {{advance + 1, height + 2}, 8},      // second line
      {{3 * advance + 1, height + 2}, 15}, // the link's first character, after its tag
      {{5 * advance + 1, height + 2}, 17},
      {{0, 10 * height}, 23 - 1},          // below every line: length - 1
   };
   for (const auto& c : cases)
      EXPECT_EQ(ml->getTextPosition(c.point), c.index) << c.point.x << "," << c.point.y;
   const LayoutAtom* atom = ml->findHitAtom(Point2I(3 * advance + 1, height + 2));
   ASSERT_NE(atom, nullptr);
   EXPECT_NE(atom->link, nullptr);
   EXPECT_EQ(ml->findHitAtom(Point2I(250, 2)), nullptr);
   EXPECT_EQ(ml->findHitAtom(Point2I(2, 10 * height)), nullptr);
}

TEST_F(MLTextCtrlTest, DraggingSelectsAndCtrlCCopies)
{
   GuiMLTextCtrl* ml = onCanvas("abcdefgh");
   drag(ml, {at(2), at(3), at(5)});
   EXPECT_EQ(selection(ml), "2-4");
   EXPECT_EQ(ml->getCursorPosition(), 5);
   host->clipboard = "old";
   EXPECT_TRUE(ml->onKeyDown(key(KeyC, Ctrl)));
   EXPECT_EQ(host->clipboard, "cde");

   // Backwards selects the same way; a drag back onto the press point selects nothing.
   drag(ml, {at(6), at(1)});
   EXPECT_EQ(selection(ml), "1-5");
   drag(ml, {at(4), at(6), at(4)});
   EXPECT_EQ(selection(ml), "none");

   // A release less than 3 pixels from the press clears the selection: a click.
   drag(ml, {at(2), at(5)});
   ml->onMouseDown(mouse(at(6).x, at(6).y));
   ml->onMouseUp(mouse(at(6).x + 2, at(6).y));
   EXPECT_EQ(selection(ml), "none");
   EXPECT_EQ(ml->getCursorPosition(), 6);
   host->clipboard = "kept";
   EXPECT_TRUE(ml->onKeyDown(key(KeyC, Ctrl))) << "Ctrl+C is the control's even with nothing selected";
   EXPECT_EQ(host->clipboard, "kept");

   // Releases and drags without this control's press do nothing; an inactive control ignores
   // the mouse altogether.
   ml->onMouseDragged(mouse(at(1).x, at(1).y));
   ml->onMouseUp(mouse(at(1).x, at(1).y));
   EXPECT_EQ(ml->getCursorPosition(), 6);
   ml->setActive(false);
   drag(ml, {at(1), at(4)});
   EXPECT_EQ(selection(ml), "none");
   EXPECT_EQ(ml->getCursorPosition(), 6);
}

TEST_F(MLTextCtrlTest, ALinkClickedAndReleasedOnItRaisesOnURLOnce)
{
   const std::string text = "go <a:example.org/x?a=1>there</a> now";
   GuiMLTextCtrl* ml = onCanvas(text);

   drag(ml, {at(4), at(5)});
   EXPECT_EQ(runScript("return $T::urls;"), "[example.org/x?a=1]");
   EXPECT_EQ(ml->getPressedLink(), nullptr);

   // Pressed, dragged off and released: nothing, and the link is no longer lit.
   runScript("$T::urls = \"\";");
   ml->onMouseDown(mouse(at(4).x, at(4).y));
   ASSERT_NE(ml->getPressedLink(), nullptr);
   EXPECT_TRUE(ml->getPressedLink()->pressed);
   ml->onMouseDragged(mouse(at(0).x, at(0).y));
   EXPECT_FALSE(ml->getPressedLink()->pressed);
   ml->onMouseDragged(mouse(at(4).x, at(4).y));
   EXPECT_TRUE(ml->getPressedLink()->pressed) << "lit again over the link";
   ml->onMouseDragged(mouse(at(20).x, at(20).y));
   ml->onMouseUp(mouse(at(20).x, at(20).y));
   EXPECT_EQ(runScript("return $T::urls;"), "");
   EXPECT_EQ(ml->getPressedLink(), nullptr);
   for (const LayoutAtom* atom = ml->getLayout().getLines()->atoms; atom; atom = atom->next)
      EXPECT_FALSE(atom->link && atom->link->pressed);

   // A reflow between press and release (a script adding a line) keeps the click.
   ml->onMouseDown(mouse(at(4).x, at(4).y));
   runScript("T0.addText(\"\\nmore\", false); T0.forceReflow();");
   ml->onMouseUp(mouse(at(5).x, at(5).y));
   EXPECT_EQ(runScript("return $T::urls;"), "[example.org/x?a=1]");

   // The edit control selects over links instead of following them.
   runScript("$T::urls = \"\"; Page.delete();");
   GuiMLTextEditCtrl* edit = onCanvas<GuiMLTextEditCtrl>(text, "GuiMLTextEditCtrl");
   drag(edit, {at(4), at(5)});
   EXPECT_EQ(edit->getPressedLink(), nullptr);
   EXPECT_EQ(runScript("return $T::urls;"), "");
}

TEST_F(MLTextCtrlTest, BadInputLosesNothing)
{
   GuiMLTextCtrl* ml = onCanvas("");
   // Larger than the 3 MB frame allocator.
   const std::string large(4u << 20, 'x');
   ml->setText(large.c_str(), U32(large.size()));
   EXPECT_EQ(ml->getTextBuffer().length(), large.size());
   EXPECT_EQ(std::string(ml->getText()).size(), large.size());

   // Broken UTF-8 keeps a replacement for what cannot be read, and the rest.
   const std::string broken = "a\xFF\xC3" "b";
   ml->setText(broken.c_str(), U32(broken.size()));
   EXPECT_EQ(std::string(ml->getText()), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");

   // Copying out-of-range characters copies what exists; nothing for an empty range.
   host->clipboard = "before";
   ml->copyToClipboard(-4, 1);
   EXPECT_EQ(host->clipboard, "a\xEF\xBF\xBD");
   ml->copyToClipboard(10, 20);
   EXPECT_EQ(host->clipboard, "a\xEF\xBF\xBD");
   runScript("T0.setAlpha(\"-1e30\"); T0.setAlpha(\"nan\"); T0.setCursorPosition(\"\");");
   EXPECT_EQ(ml->getCursorPosition(), 0);
}
} // namespace
