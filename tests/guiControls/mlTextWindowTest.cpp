// The mark-up controls behind the real main window on a virtual X server: xdotool drags across a
// line of accented and multi-byte text and Ctrl+C puts exactly the dragged-over characters on the
// X clipboard, where xclip reads them; a character beyond the 16-bit range typed into the edit
// control arrives as one replacement character, the text staying valid UTF-8. The glyph advance
// of the monospace face is measured by Pillow on the file fontconfig names, not by the engine.
//
// What it costs besides its own process (an X server, a window, xdotool, xclip, Python): two
// processors.
// ctest: PROCESSORS 2

#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "support/gameTreeSupport.h"
#include "support/mainWindowTest.h"
#include "support/imageTools.h"
#include "support/requiredTool.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

namespace
{
constexpr int Left = 20, Top = 20;

class MLTextWindowTest : public MainWindowTest
{
protected:
   MLTextWindowTest() : MainWindowTest("Zemora Mark-up Text Test") {}

   void SetUp() override
   {
      MainWindowTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      if (run("command -v xclip").empty())
         ZEMORA_MISSING_TOOL("xclip is not installed");
      runScript("new GuiControlProfile(MarkupProfile) { canKeyFocus = true; modal = true; fontType = \"DejaVu Sans Mono\"; fontSize = 14;"
                "   fontColor = \"0 0 0\"; };");
   }
   void TearDown() override
   {
      if (!IsSkipped())
         runScript("if (isObject(MarkupContent)) MarkupContent.delete(); if (isObject(MarkupProfile)) MarkupProfile.delete();");
      MainWindowTest::TearDown();
   }

   template <typename T>
   T* show(const char* className, const std::string& text)
   {
      runScript(std::string("new GuiControl(MarkupContent) { profile = MarkupProfile; extent = \"640 480\"; new ") +
                className + "(Markup) { profile = MarkupProfile; position = \"" + std::to_string(Left) + " " +
                std::to_string(Top) + "\"; extent = \"400 20\"; }; };");
      canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("MarkupContent")));
      T* control = dynamic_cast<T*>(scriptObject("Markup"));
      control->setText(text.c_str(), U32(text.size()));
      control->reflow();
      return control;
   }

   /// The advance of the monospace face at the profile's size, as Pillow measures it on the face's
   /// file (the font layer's size names the cell, ascent plus descent; Pillow's the em); 0 when it
   /// cannot be had.
   static int measuredAdvance()
   {
      const std::string file = run("fc-match -f '%{file}' 'DejaVu Sans Mono'");
      const std::string printed =
         run(pythonWithPillow() + " -c " +
             shellQuoted("import sys\nfrom PIL import ImageFont\n"
                         "ascent, descent = ImageFont.truetype(sys.argv[1], 1000).getmetrics()\n"
                         "face = ImageFont.truetype(sys.argv[1], round(14 * 1000 / (ascent + descent)))\n"
                         "print(round(face.getlength('G')))\n") +
             " " + shellQuoted(file));
      return std::atoi(printed.c_str());
   }

   /// The X clipboard as xclip reads it; the pump runs while xclip waits for the engine's answer.
   std::string readClipboard()
   {
      auto reading = std::async(std::launch::async, [] { return run("timeout 20 xclip -o -selection clipboard"); });
      pumpUntil([&] { return reading.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
      return reading.get();
   }

   std::string at(int index, int advance) const
   {
      return std::to_string(Left + index * advance + 1) + " " + std::to_string(Top + 5);
   }
};
} // namespace

TEST_F(MLTextWindowTest, ADragAcrossTheLineCopiesExactlyTheSelectedCharacters)
{
   const int advance = measuredAdvance();
   ASSERT_GT(advance, 0);
   // G r ü ß e, a space, €: the drag runs from the press on "ü" to the line's end.
   GuiMLTextCtrl* text = show<GuiMLTextCtrl>("GuiMLTextCtrl", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
   ASSERT_TRUE(focusWindow());
   run("printf before | xclip -i -selection clipboard >/dev/null 2>&1");
   run("xdotool mousemove --window " + windowId + " " + at(2, advance) + " mousedown 1");
   ASSERT_TRUE(pumpUntil([&] { return text->isMouseLocked(); }));
   run("xdotool mousemove --window " + windowId + " " + at(4, advance) + " mousemove --window " + windowId + " " +
       at(12, advance) + " mouseup 1");
   ASSERT_TRUE(pumpUntil([&] { return !text->isMouseLocked(); }));
   EXPECT_TRUE(text->isSelectionActive());
   EXPECT_EQ(text->getSelectionStart(), 2);
   EXPECT_EQ(text->getSelectionEnd(), 6);

   const std::string selected = "\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
   run("xdotool key ctrl+c");
   ASSERT_TRUE(pumpUntil([&] { return std::string(GuiHost::get().getClipboard()) == selected; }));
   EXPECT_EQ(readClipboard(), selected);
}

TEST_F(MLTextWindowTest, ACharacterBeyondTheBasicPlaneArrivesAsOneReplacement)
{
   GuiMLTextEditCtrl* edit = show<GuiMLTextEditCtrl>("GuiMLTextEditCtrl", "");
   ASSERT_TRUE(focusWindow());
   run("xdotool mousemove --window " + windowId + " 100 100 click 1");
   ASSERT_TRUE(pumpUntil([&] { return edit->isFirstResponder(); }));
   typeText("a\xF0\x9D\x95\x9A" "b");
   EXPECT_TRUE(pumpUntil([&] { return runScript("return Markup.getText();") == "a\xEF\xBF\xBD" "b"; }))
      << runScript("return Markup.getText();");
   EXPECT_EQ(edit->getCursorPosition(), 3);
}
