// Static text: the 1,024-byte text store and where it is cut, the bound variable at wake and per
// frame, automatic sizing to the font, language strings by id, a control without a profile, and
// captions kept as each control's own copy.

#include "core/stringTable.h"
#include "gui/controls/guiTextCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
class TextCtrlTest : public GuiControlsTest
{
};

TEST_F(TextCtrlTest, LongTextsAreCutAtTheLastWholeCharacterWithin1024Bytes)
{
   const std::string euro = "\xE2\x82\xAC"; // three bytes
   struct Case
   {
      const char* what;
      std::string text;
      std::string shown;
   } cases[] = {
      {"plain ASCII", std::string(2000, 'a'), std::string(1024, 'a')},
      {"exactly 1024", std::string(1024, 'b'), std::string(1024, 'b')},
      {"a character across the limit", std::string(1022, 'c') + euro + "x", std::string(1022, 'c')},
      {"a character ending on the limit", std::string(1021, 'd') + euro + "x", std::string(1021, 'd') + euro},
   };
   runScript("new GuiTextCtrl(T0) { maxLength = 3; };");
   GuiTextCtrl* text = control<GuiTextCtrl>("T0");
   text->awaken();
   for (const Case& c : cases)
   {
      text->setText(c.text.c_str());
      EXPECT_EQ(std::string(text->getText()), c.shown) << c.what;
      // Reading the field gives the shown text; the whole text stays the initial one only when
      // set through the field.
      EXPECT_EQ(runScript("return T0.getValue();"), c.shown) << c.what;
   }
   runScript("T0.text = \"" + std::string(1500, 'e') + "\";");
   EXPECT_EQ(runScript("return T0.text;"), std::string(1024, 'e'));
}

TEST_F(TextCtrlTest, TheBoundVariableIsCutToMaxLengthAtWakeButTakenWholePerFrame)
{
   runScript("$T::label = \"abcde\"; new GuiTextCtrl(T0) { variable = \"$T::label\"; maxLength = 3; text = \"start\"; };");
   GuiTextCtrl* text = control<GuiTextCtrl>("T0");
   EXPECT_STREQ(text->getText(), "start");
   text->awaken();
   EXPECT_STREQ(text->getText(), "abc");
   // setText wrote the cut text back to the variable; the script changes it again.
   EXPECT_EQ(runScript("return $T::label;"), "abc");
   runScript("$T::label = \"abcde\";");
   text->onPreRender();
   EXPECT_STREQ(text->getText(), "abcde");

   // A value that differs only in case is the same text; an empty one is not taken.
   runScript("$T::label = \"ABCDE\";");
   text->onPreRender();
   EXPECT_STREQ(text->getText(), "abcde");
   runScript("$T::label = \"\";");
   text->onPreRender();
   EXPECT_STREQ(text->getText(), "abcde");
   runScript("$T::label = \"other\";");
   text->onPreRender();
   EXPECT_STREQ(text->getText(), "other");
}

TEST_F(TextCtrlTest, AutoSizingFollowsTheFontAndTheProfileFlags)
{
   struct Case
   {
      bool width, height;
   } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
   for (const Case& c : cases)
   {
      runScript(std::string("new GuiControlProfile(P0) { autoSizeWidth = ") + (c.width ? "1" : "0") +
                "; autoSizeHeight = " + (c.height ? "1" : "0") +
                "; }; new GuiControl(T1) { extent = \"400 300\"; new GuiTextCtrl(T0) { profile = P0; extent = \"50 60\"; }; };");
      GuiTextCtrl* text = control<GuiTextCtrl>("T0");
      control("T1")->awaken();
      text->setText("Hello, world");
      GFont* font = text->getControlProfile()->mFont;
      ASSERT_NE(font, nullptr);
      const S32 width = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("Hello, world")));
      EXPECT_EQ(text->getExtent().x, c.width ? width : 50) << c.width << c.height;
      EXPECT_EQ(text->getExtent().y, c.height ? S32(font->getHeight()) + 4 : 60) << c.width << c.height;
      // A longer text widens it again.
      text->setText("Hello, wider world");
      EXPECT_EQ(text->getExtent().x > width, c.width);
      runScript("T1.delete(); P0.delete();");
   }
}

TEST_F(TextCtrlTest, TextIdsReadTheLanguageTableOfTheNearestAncestor)
{
   // Language files: a length byte, then the bytes, for each string by id.
   auto languageFile = [](std::initializer_list<std::string> strings) {
      std::string bytes;
      for (const std::string& s : strings)
         bytes += char(s.size()) + s;
      return bytes;
   };
   dir.writeFile("lang/english.lng", languageFile({"zero", "one", "", "", "", "", "", "Seven"}));
   dir.writeFile("lang/german.lng", languageFile({"null", "eins"}));
   ResourceManager::addPath(dir.path().c_str());
   runScript("new LangTable(T9); T9.addLanguage(\"lang/english.lng\", \"English\");"
             "T9.addLanguage(\"lang/german.lng\", \"Deutsch\"); T9.setDefaultLanguage(0); T9.setCurrentLanguage(1);"
             "$I18N::Menu = T9; $T::seven = 7; $T::one = 1; $T::none = \"\";"
             "new GuiControl(T1) { langTableMod = \"Menu\";"
             "  new GuiTextCtrl(T0) { textID = \"$T::seven\"; text = \"unchanged\"; }; };");
   GuiTextCtrl* text = control<GuiTextCtrl>("T0");
   EXPECT_STREQ(text->getText(), "unchanged") << "the id is applied at wake";
   control("T1")->awaken();
   EXPECT_STREQ(text->getText(), "Seven") << "the default language fills what the current one lacks";

   runScript("T0.setTextID(\"$T::one\");");
   EXPECT_STREQ(text->getText(), "eins");
   runScript("T0.setTextID(\"$T::none\"); T0.setTextID(\"$T::undefined\");");
   EXPECT_STREQ(text->getText(), "eins") << "an empty or missing variable changes nothing";
   runScript("$T::big = 99; T0.setTextID(\"$T::big\");");
   EXPECT_STREQ(text->getText(), "eins") << "an id without a string changes nothing";
   EXPECT_EQ(runScript("return T0.textID;"), "$T::big");
}

TEST_F(TextCtrlTest, WithoutAProfileSetTextIsIgnoredButTheFieldKeepsTheText)
{
   runScript("GuiDefaultProfile.delete(); $T::v = \"\";"
             "new GuiTextCtrl(T0) { variable = \"$T::v\"; };");
   GuiTextCtrl* text = control<GuiTextCtrl>("T0");
   runScript("T0.setText(\"ignored\");");
   EXPECT_STREQ(text->getText(), "");
   EXPECT_EQ(runScript("return $T::v;"), "") << "nothing written to the variable either";
   runScript("T0.text = \"stored\";");
   EXPECT_STREQ(text->getText(), "");
   // The stored text is applied when the editor applies the fields.
   runScript("new GuiControlProfile(GuiDefaultProfile); T0.profile = GuiDefaultProfile;");
   text->inspectPostApply();
   EXPECT_STREQ(text->getText(), "stored");
}

TEST_F(TextCtrlTest, TextIsNotAGetTextMethodButGetValue)
{
   runScript("new GuiTextCtrl(T0) { text = \"value\"; };");
   control("T0")->awaken();
   EXPECT_EQ(runScript("return T0.getValue();"), "value");
   EXPECT_EQ(runScript("return T0.isMethod(\"getText\");"), "0");
   runScript("T0.setValue(\"other\");");
   EXPECT_EQ(runScript("return T0.text;"), "other");
}

// Captions are the control's own copies, not interned texts: a value reads back as it was given
// (an interned one came back in the spelling the table met first), and new values add nothing to
// the string table.
TEST_F(TextCtrlTest, CaptionsAreEachControlsOwnCopy)
{
   struct Case
   {
      const char* className;
      const char* set; ///< script that gives %c the caption %v
      const char* get; ///< script expression of %c's caption
   } cases[] = {
      {"GuiTextCtrl", "%c.text = %v;", "%c.text"},
      {"GuiTextCtrl", "%c.setText(%v);", "%c.getValue()"},
      {"GuiMLTextCtrl", "%c.text = %v;", "%c.text"},
      {"GuiButtonCtrl", "%c.text = %v;", "%c.text"},
      {"GuiButtonCtrl", "%c.setText(%v);", "%c.getText()"},
      {"GuiFormCtrl", "%c.caption = %v;", "%c.caption"},
      {"GuiFormCtrl", "%c.setCaption(%v);", "%c.caption"},
   };
   for (const Case& c : cases)
   {
      const std::string what = std::string(c.className) + ": " + c.set;
      runScript("function captionSet(%c, %v) { " + std::string(c.set) + " }"
                "function captionGet(%c) { return " + c.get + "; }");
      runScript(std::string("new ") + c.className + "(C0) { profile = GuiDefaultProfile; };");
      control("C0")->awaken();
      runScript("captionSet(C0, \"Score 7\"); captionSet(C0, \"SCORE 7\");");
      EXPECT_EQ(runScript("return captionGet(C0);"), "SCORE 7") << what;

      const U32 interned = StringTable->getItemCount();
      runScript("for (%i = 0; %i < 1000; %i++) captionSet(C0, \"points \" @ %i);");
      EXPECT_LE(StringTable->getItemCount(), interned + 16) << what;
      EXPECT_EQ(runScript("return captionGet(C0);"), "points 999") << what;
      runScript("C0.delete();");
   }
}
} // namespace
