// The text field behind the real main window on a virtual X server: text typed by xdotool arrives
// whole, accents and characters beyond the 16-bit range included;
// Ctrl+C puts the selection on the X
// clipboard where xclip reads it; a password field leaves the clipboard as it was and recalls
// nothing from its history.
//
// What it costs besides its own process (an X server, a window, xdotool and xclip): two processors.
// ctest: PROCESSORS 2

#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "support/mainWindowTest.h"
#include "support/requiredTool.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace
{
class TextEditWindowTest : public MainWindowTest
{
protected:
   TextEditWindowTest() : MainWindowTest("Zemora Text Field Test") {}

   void SetUp() override
   {
      MainWindowTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      if (run("command -v xclip").empty())
         ZEMORA_MISSING_TOOL("xclip is not installed");
      runScript("new GuiControlProfile(FieldProfile) { canKeyFocus = true; fontType = \"DejaVu Sans\"; fontSize = 14; };");
   }
   void TearDown() override
   {
      if (!IsSkipped())
         runScript("if (isObject(FieldContent)) FieldContent.delete(); if (isObject(FieldProfile)) FieldProfile.delete();");
      MainWindowTest::TearDown();
   }

   GuiTextEditCtrl* showField(const std::string& fields)
   {
      runScript("new GuiControl(FieldContent) { profile = FieldProfile; extent = \"640 480\";"
                "new GuiTextEditCtrl(Field) { profile = FieldProfile; position = \"20 20\"; extent = \"400 24\"; " +
                fields + " }; };");
      canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("FieldContent")));
      GuiTextEditCtrl* field = dynamic_cast<GuiTextEditCtrl*>(scriptObject("Field"));
      field->setFirstResponder();
      return field;
   }

   /// The X clipboard as xclip reads it. The engine owns the selection and answers xclip's request
   /// from its event pump, so the pump runs while xclip waits.
   std::string readClipboard()
   {
      auto reading = std::async(std::launch::async, [] { return run("timeout 20 xclip -o -selection clipboard"); });
      pumpUntil([&] { return reading.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
      return reading.get();
   }
};
} // namespace

TEST_F(TextEditWindowTest, TypedTextArrivesAndCopiesToTheXClipboard)
{
   GuiTextEditCtrl* field = showField("");
   ASSERT_TRUE(focusWindow());
   // Accents, a character beyond Latin-1 and one beyond the 16-bit range, which the engine's text
   // holds as one replacement character.
   typeText("h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC\xF0\x9D\x95\x9A");
   EXPECT_TRUE(pumpUntil([&] {
      return runScript("return Field.getText();") == "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC\xEF\xBF\xBD";
   })) << field->getEditText();

   // The selection as UTF-8 on the X clipboard.
   runScript("Field.setText(\"h\xC3\xA9llo \xE2\x82\xAC\"); Field.selectAllText();");
   run("xdotool key ctrl+c");
   ASSERT_TRUE(pumpUntil([&] { return field->getSelectionEnd() == 0; }));
   EXPECT_EQ(readClipboard(), "h\xC3\xA9llo \xE2\x82\xAC");
}

TEST_F(TextEditWindowTest, APasswordLeavesTheClipboardAndTheHistoryAlone)
{
   GuiTextEditCtrl* field = showField("password = true; historySize = 5;");
   ASSERT_TRUE(focusWindow());
   // xclip stays in the background as the selection's owner until another takes it.
   run("printf before | xclip -i -selection clipboard >/dev/null 2>&1");
   typeText("secret");
   ASSERT_TRUE(pumpUntil([&] { return std::string(field->getEditText()) == "secret"; })) << field->getEditText();

   // A key typed after the others shows when they have all been handled.
   runScript("Field.selectAllText();");
   run("xdotool key ctrl+c ctrl+x End exclam");
   ASSERT_TRUE(pumpUntil([&] { return std::string(field->getEditText()) == "secret!"; })) << field->getEditText();
   EXPECT_EQ(readClipboard(), "before");

   run("xdotool key Return ctrl+Delete Up z");
   EXPECT_TRUE(pumpUntil([&] { return std::string(field->getEditText()) == "z"; }))
      << field->getEditText() << ": Up recalled an entry";
}
