// The object inspector without a window: the groups a class record makes, the row each console
// type gets and how an edit in it reaches the object (with or without the inspect hooks), the
// names of the edit controls, the row layout and caption, re-inspecting, the dynamic fields
// (add, rename, delete, removal under a shown row), a deleted target, the lists of profiles and
// datablocks, the browse buttons' commands with hostile values, and the width rule inside a
// scroll control.

#include "scene/kinds/staticSprite.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiCheckBoxCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiEditorHooks.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorTypes.h"
#include "guiControls/guiControlsFixture.h"
#include "support/consoleTestSupport.h"

#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
/// Editor hooks that count the inspect notifications.
class RecordingEditorHooks : public GuiEditorHooks
{
public:
   bool isActive() override { return true; }
   void onControlInspectPreApply(GuiControl* control) override { log += "pre "; }
   void onControlInspectPostApply(GuiControl* control) override { log += "post "; }
   std::string log;
};

class InspectorTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      for (const char* name : {"GuiInspectorGroupProfile", "GuiInspectorFieldProfile", "GuiInspectorTextEditProfile",
                               "GuiInspectorTextEditRightProfile", "InspectorTypeEnumProfile",
                               "InspectorTypeCheckboxProfile", "GuiInspectorTypeFileNameProfile", "GuiTransparentProfile"})
         runScript(std::string("new GuiControlProfile(") + name + ") { fontType = \"DejaVu Sans\"; fontSize = 14; };");
      runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiInspector(T0) { extent = \"200 100\"; }; };");
      canvas->setContent(control("T9"));
      inspector = control<GuiInspector>("T0");
      ASSERT_NE(inspector, nullptr);
   }
   void TearDown() override
   {
      GuiEditorHooks::install(nullptr);
      runScript("for (%i = 0; %i < 10; %i++) if (isObject(\"D\" @ %i)) (\"D\" @ %i).delete();"
                "%all = \"GuiInspectorGroupProfile GuiInspectorFieldProfile GuiInspectorTextEditProfile "
                "GuiInspectorTextEditRightProfile InspectorTypeEnumProfile InspectorTypeCheckboxProfile "
                "GuiInspectorTypeFileNameProfile GuiTransparentProfile\";"
                "for (%i = 0; %i < getWordCount(%all); %i++) if (isObject(getWord(%all, %i))) getWord(%all, %i).delete();");
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }

   std::vector<std::string> groupCaptions()
   {
      std::vector<std::string> captions;
      for (GuiInspectorGroup* group : inspector->getGroups())
         captions.push_back(group->getCaption());
      return captions;
   }
   /// The row of a field (an array element by its indexed name) in any group.
   GuiInspectorField* row(const char* name)
   {
      for (GuiInspectorGroup* group : inspector->getGroups())
         if (GuiInspectorField* found = group->findField(name))
            return found;
      return nullptr;
   }
   std::vector<std::string> rowNames(const char* caption)
   {
      std::vector<std::string> names;
      if (GuiInspectorGroup* group = inspector->findGroup(caption))
         for (const auto& r : group->getRows())
            names.push_back(r->rowFieldName());
      return names;
   }
   GuiInspectorDynamicGroup* dynamicGroup()
   {
      return dynamic_cast<GuiInspectorDynamicGroup*>(inspector->findGroup("Dynamic Fields"));
   }
   std::string editText(GuiInspectorField* r)
   {
      GuiTextEditCtrl* edit = dynamic_cast<GuiTextEditCtrl*>(r->getEditControl());
      return edit ? edit->getEditText() : "<no text box>";
   }

   /// A row of class T for one of T1's fields, on its own (no group's stack to size it), awake
   /// and 200 x 18.
   template <typename T>
   T* standaloneRow(const char* fieldName)
   {
      SimObject* target = scriptObject("T1");
      const AbstractClassRep::Field* field = target->getClassRep()->findField(StringTable->insert(fieldName));
      T* made = new T();
      made->setTarget(target);
      made->setField(field, nullptr);
      if (!made->registerObject())
      {
         delete made;
         return nullptr;
      }
      control("T9")->addObject(made);
      made->resize(Point2I(0, 300), Point2I(200, 18));
      return made;
   }

   GuiCanvas* canvas = nullptr;
   GuiInspector* inspector = nullptr;
};
} // namespace

TEST_F(InspectorTest, GroupsFollowTheClassMarkersAndGeneralOnlyForUngroupedFields)
{
   runScript("new GuiControl(T1); new GuiControlProfile(P1);");
   runScript("T0.inspect(T1);");
   EXPECT_EQ(groupCaptions(), (std::vector<std::string>{"SimBase", "Namespace Linking", "Gui Editing", "GuiControl",
                                                        "ToolTip", "Localization", "Dynamic Fields"}));
   EXPECT_EQ(rowNames("Gui Editing"), (std::vector<std::string>{"isContainer"}));
   EXPECT_EQ(runScript("return T0.getInspectObject();"), runScript("return T1.getId();"));

   // A profile's fields stand outside every group: they show in "General", the ten font colours as
   // rows fontColors0 to fontColors9.
   runScript("T0.inspect(P1);");
   ASSERT_FALSE(groupCaptions().empty());
   EXPECT_EQ(groupCaptions().front(), "General");
   std::vector<std::string> general = rowNames("General");
   for (int i = 0; i < 10; ++i)
      EXPECT_NE(std::find(general.begin(), general.end(), "fontColors" + std::to_string(i)), general.end()) << i;
   EXPECT_EQ(std::find(general.begin(), general.end(), "fontColors10"), general.end());
   EXPECT_EQ(std::find(general.begin(), general.end(), "name"), general.end()) << "SimBase's field in General";
}

TEST_F(InspectorTest, AnArrayElementRowWritesItsOwnElement)
{
   runScript("new GuiControlProfile(P1);");
   runScript("T0.inspect(P1);");
   GuiInspectorField* third = row("fontColors2");
   ASSERT_NE(third, nullptr);
   EXPECT_STREQ(third->getCaption(), "fontColors2");
   const std::string id = runScript("return P1.getId();");
   EXPECT_NE(scriptObject("IE_GuiTextEditCtrl_" + id + "_fontColors2_Field"), nullptr);

   // validate is the command the text box runs when it loses the keyboard; run it as the box would.
   runScript("IE_GuiTextEditCtrl_" + id + "_fontColors2_Field.setText(\"1 2 3 4\");"
             "eval(IE_GuiTextEditCtrl_" + id + "_fontColors2_Field.validate);");
   EXPECT_EQ(runScript("return P1.fontColors[2];"), "1 2 3 4");
   EXPECT_NE(runScript("return P1.fontColors[1];"), "1 2 3 4");
   EXPECT_NE(runScript("return P1.fontColors[3];"), "1 2 3 4");
}

namespace
{
struct FieldCase
{
   const char* objectScript; ///< makes T1
   const char* field;        ///< the row's field name
   const char* rowClass;
   const char* editClass;
   const char* newValue;     ///< applied through the row
   const char* readBack;     ///< a script expression: T1's field afterwards
   const char* hookLog;      ///< the inspect hooks seen
};

class InspectorRowTest : public InspectorTest, public ::testing::WithParamInterface<FieldCase>
{
};
} // namespace

TEST_P(InspectorRowTest, EachConsoleTypeGetsItsRowAndAppliesThroughIt)
{
   const FieldCase& c = GetParam();
   RecordingEditorHooks hooks;
   GuiEditorHooks::install(&hooks);
   runScript(c.objectScript);
   runScript("T0.inspect(T1);");
   GuiInspectorField* r = row(c.field);
   ASSERT_NE(r, nullptr) << c.field;
   EXPECT_STREQ(r->getClassName(), c.rowClass);
   ASSERT_NE(r->getEditControl(), nullptr);
   EXPECT_STREQ(r->getEditControl()->getClassName(), c.editClass);
   const std::string name = std::string("IE_") + c.editClass + "_" + runScript("return T1.getId();") + "_" + c.field + "_Field";
   EXPECT_EQ(scriptObject(name), r->getEditControl()) << name;

   runScript("%r = " + std::string(r->getIdString()) + "; %r.apply(\"" + c.newValue + "\");");
   EXPECT_EQ(runScript(std::string("return T1.") + c.field + ";"), runScript(std::string("return ") + c.readBack + ";"));
   EXPECT_EQ(hooks.log, c.hookLog);
}

INSTANTIATE_TEST_SUITE_P(
   Types, InspectorRowTest,
   ::testing::Values(
      FieldCase{"new GuiControl(T1);", "Position", "GuiInspectorField", "GuiTextEditCtrl", "7 9", "\"7 9\"", "pre post "},
      FieldCase{"new GuiControl(T1);", "Visible", "GuiInspectorTypeCheckBox", "GuiCheckBoxCtrl", "0", "0", "pre post "},
      FieldCase{"new GuiControl(T1);", "HorizSizing", "GuiInspectorTypeEnum", "GuiPopUpMenuCtrl", "width", "\"width\"", ""},
      FieldCase{"new GuiControlProfile(P2); new GuiControl(T1);", "Profile", "GuiInspectorTypeGuiProfile",
                "GuiPopUpMenuCtrl", "P2", "\"P2\"", ""},
      FieldCase{"new GuiControlProfile(T1);", "bitmap", "GuiInspectorTypeFileName", "GuiTextEditCtrl", "a/b.png",
                "\"a/b.png\"", ""},
      FieldCase{"new GuiControlProfile(T1);", "fillColor", "GuiInspectorTypeColorI", "GuiTextEditCtrl", "1 2 3 4",
                "\"1 2 3 4\"", ""},
      FieldCase{"new z2dStaticSprite(T1);", "BlendColor", "GuiInspectorTypeColorF", "GuiTextEditCtrl", "0.5 0.25 1 1",
                "\"0.5 0.25 1 1\"", ""},
      FieldCase{"datablock z2dBaseDatablock(D1) { defaultConfig = \"x\"; }; new z2dSceneGraph(T1);", "config",
                "GuiInspectorDatablockField", "GuiPopUpMenuCtrl", "D1", "D1.getId()", ""}));

TEST_F(InspectorTest, AChosenEnumEntryAssignsAndReinspectsWithoutTheHooks)
{
   RecordingEditorHooks hooks;
   GuiEditorHooks::install(&hooks);
   runScript("new GuiControl(T1);");
   runScript("T0.inspect(T1);");
   GuiPopUpMenuCtrl* menu = dynamic_cast<GuiPopUpMenuCtrl*>(row("HorizSizing")->getEditControl());
   ASSERT_NE(menu, nullptr);
   ASSERT_GT(menu->size(), 2);
   EXPECT_STREQ(menu->getEntries()[1].text, "width");
   GuiInspectorField* positionRow = row("Position");
   // Chosen as a click in the open list chooses: the list closes and runs the drop-down's command.
   menu->onAction();
   ASSERT_TRUE(menu->isOpen());
   menu->getOpenList()->setSelectedCell(Point2I(0, 1));
   menu->closePopUp();
   EXPECT_EQ(runScript("return T1.HorizSizing;"), "width") << menu->getCommand() << " / " << menu->getText();
   EXPECT_EQ(hooks.log, "");
   EXPECT_EQ(row("Position"), positionRow) << "re-inspecting kept the rows";

   // The check box applies "1" or "0" through the hooks.
   GuiCheckBoxCtrl* box = dynamic_cast<GuiCheckBoxCtrl*>(row("Visible")->getEditControl());
   ASSERT_NE(box, nullptr);
   EXPECT_EQ(box->getBoxIndent(), 4);
   box->setActive(true);
   box->onAction();
   EXPECT_EQ(runScript("return T1.Visible;"), "0");
   EXPECT_EQ(hooks.log, "pre post ");
}

TEST_F(InspectorTest, RowsLayOutAtTheDividerAndTheCaptionEndsSixPixelsLeftOfIt)
{
   runScript("new GuiControl(T1);");
   GuiInspectorField* r = standaloneRow<GuiInspectorField>("Position");
   ASSERT_NE(r, nullptr);
   EXPECT_EQ(r->getDivider(), 100);
   EXPECT_EQ(r->getEditControl()->getPosition(), Point2I(101, 1));
   EXPECT_EQ(r->getEditControl()->getExtent(), Point2I(95, 17));

   const Point2I at = r->localToGlobalCoord(Point2I(0, 0));
   dglSetClipRect(RectI(0, 0, 640, 480));
   gl->clear();
   r->onRender(at, RectI(at, r->getExtent()));
   const std::vector<DrawOp> clips = decodeDrawing(*gl, {DrawOp::Clip});
   ASSERT_FALSE(clips.empty());
   EXPECT_EQ(clips.front().rect, RectI(at, Point2I(100, 18))) << "the caption is clipped to its half";
   // The caption's glyphs are the first array drawn (the text box's own text comes after).
   ASSERT_FALSE(gl->arrayDraws().empty());
   const auto& caption = gl->arrayDraws()[0].vertices;
   ASSERT_FALSE(caption.empty());
   GFont* font = r->getControlProfile()->mFont;
   const float start = float(at.x + 100 - S32(font->getStrWidth("Position")) - 6);
   float left = caption[0].x, right = caption[0].x;
   for (const auto& vertex : caption)
      left = std::min(left, vertex.x), right = std::max(right, vertex.x);
   EXPECT_GE(left, start);
   EXPECT_LE(left, start + 2) << "the text starts where its width ends 6 pixels left of the divider";
   EXPECT_LE(right, float(at.x + 100 - 6 + 2));
}

TEST_F(InspectorTest, AFileRowPlacesItsBoxAndButtonByTheDivider)
{
   runScript("new GuiControlProfile(T1);");
   GuiInspectorTypeFileName* r = standaloneRow<GuiInspectorTypeFileName>("bitmap");
   ASSERT_NE(r, nullptr);
   EXPECT_EQ(r->getEditControl()->getPosition().x, 99);
   EXPECT_EQ(r->getEditControl()->getExtent().x, 77);
   ASSERT_NE(r->getBrowseButton(), nullptr);
   EXPECT_EQ(r->getBrowseButton()->getPosition(), Point2I(174, 2));
   EXPECT_EQ(r->getBrowseButton()->getExtent(), Point2I(20, 14));
}

TEST_F(InspectorTest, BrowseButtonsPassHostileValuesAsOnePlainArgument)
{
   runScript("$T::quit = 0; function quit() { $T::quit = 1; }"
             "function getLoadFilename(%filter, %callback, %value) { $T::args = %filter NL %callback NL %value; }"
             "function getColorI(%value, %callback) { $T::args = %value NL %callback; }"
             "function getColorF(%value, %callback) { $T::args = %value NL %callback; }");
   // A quote that would end the argument, a call, a comment, a backslash and a tab, stored in a
   // text field as a GUI file could leave it.
   // The script text of the value: the quote and the backslash escaped, the tab written as \t.
   const std::string hostile = "x\\\");quit();//\\\\ \\t";
   runScript("new GuiControl(T1); T1.tooltip = \"" + hostile + "\";");
   ASSERT_EQ(runScript("return T1.tooltip;"), "x\");quit();//\\ \t");
   const AbstractClassRep::Field* tooltip = scriptObject("T1")->getClassRep()->findField(StringTable->insert("tooltip"));
   ASSERT_NE(tooltip, nullptr);

   for (GuiInspectorBrowseRow* browse : std::initializer_list<GuiInspectorBrowseRow*>{
           new GuiInspectorTypeFileName(), new GuiInspectorTypeColorI(), new GuiInspectorTypeColorF()})
   {
      browse->setTarget(scriptObject("T1"));
      browse->setField(tooltip, nullptr);
      ASSERT_TRUE(browse->registerObject()) << browse->getClassName();
      control("T9")->addObject(browse);
      ASSERT_NE(browse->getBrowseButton(), nullptr);
      runScript("$T::args = \"\"; eval(" + std::string(browse->getBrowseButton()->getIdString()) + ".command);");
      const std::string callback = std::string(browse->getIdString()) + ".apply";
      const std::string value = "x\");quit();//\\ \t";
      if (dynamic_cast<GuiInspectorTypeFileName*>(browse))
         EXPECT_EQ(runScript("return $T::args;"), "*.*\n" + callback + "\n" + value);
      else
         EXPECT_EQ(runScript("return $T::args;"), value + "\n" + callback) << browse->getClassName();
      EXPECT_EQ(runScript("return $T::quit;"), "0") << browse->getClassName();
      browse->deleteObject();
   }
   EXPECT_NE(std::string(runScript("return T1.getId();")), "");
}

TEST_F(InspectorTest, ReinspectingKeepsFieldRowsAndRebuildsTheDynamicOnesInOrder)
{
   runScript("new GuiControl(T1) { zeta = \"z\"; Alpha = \"a\"; };");
   runScript("T0.inspect(T1);");
   GuiInspectorField* position = row("Position");
   ASSERT_NE(position, nullptr);
   EXPECT_EQ(rowNames("Dynamic Fields"), (std::vector<std::string>{"Alpha", "zeta"}));
   GuiInspectorDynamicGroup* dynamic = dynamicGroup();
   ASSERT_NE(dynamic, nullptr);
   GuiStackControl* stack = dynamic->getStack();
   EXPECT_EQ(stack->last(), dynamic->getAddButtonStrip()) << "the add strip comes last";
   WatchedObjectPtr<GuiInspectorField> firstDynamic(dynamic->getRows().front().get());

   runScript("T1.position = \"33 44\"; T1.beta = \"b\"; T0.inspect(T1);");
   EXPECT_EQ(row("Position"), position);
   EXPECT_EQ(editText(position), "33 44");
   EXPECT_TRUE(firstDynamic.isNull()) << "the dynamic rows are made anew";
   EXPECT_EQ(rowNames("Dynamic Fields"), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
   EXPECT_EQ(stack->last(), dynamic->getAddButtonStrip());
   // The group opens to show every row.
   EXPECT_GE(dynamic->getExtent().y, stack->getExtent().y);
}

TEST_F(InspectorTest, DynamicFieldsAreAddedRenamedAndDeleted)
{
   runScript("new ScriptObject(T1) { dynamicField = \"x\"; };");
   runScript("T0.inspect(T1);");
   GuiInspectorDynamicGroup* dynamic = dynamicGroup();
   ASSERT_NE(dynamic, nullptr);
   runScript(std::string(dynamic->getIdString()) + ".addDynamicField();");
   EXPECT_EQ(runScript("return T1.dynamicField001;"), "defaultValue");
   EXPECT_EQ(rowNames("Dynamic Fields"), (std::vector<std::string>{"dynamicField", "dynamicField001"}));
   EXPECT_NE(scriptObject("zAddButton"), nullptr);

   // The rename box's command renames; the same name in another case changes nothing.
   const std::string id = runScript("return T1.getId();");
   GuiControl* renameBox = control("IE_GuiTextEditCtrl_" + id + "_dynamicField001_Rename");
   ASSERT_NE(renameBox, nullptr);
   GuiInspectorDynamicField* r = dynamic_cast<GuiInspectorDynamicField*>(renameBox->getParent());
   ASSERT_NE(r, nullptr);
   runScript(std::string(r->getIdString()) + ".renameField(\"DYNAMICFIELD001\");");
   EXPECT_EQ(rowNames("Dynamic Fields"), (std::vector<std::string>{"dynamicField", "dynamicField001"}));
   EXPECT_EQ(runScript("return T1.dynamicField001;"), "defaultValue");

   runScript(std::string(r->getIdString()) + ".renameField(\"colour\");");
   EXPECT_EQ(runScript("return T1.colour;"), "defaultValue");
   EXPECT_EQ(runScript("return T1.dynamicField001;"), "");
   EXPECT_STREQ(r->rowFieldName(), "colour");
   runScript(std::string("eval(") + r->getEditControl()->getIdString() + ".altCommand);");
   EXPECT_EQ(runScript("return T1.colour;"), "defaultValue") << "the value box now writes the new field";

   // The delete button empties the field and rebuilds the rows.
   GuiControl* deleteButton = nullptr;
   runScript(std::string("T0.inspect(T1);"));
   for (const auto& candidate : dynamicGroup()->getRows())
      if (std::string(candidate->rowFieldName()) == "colour")
         for (SimObject* child : *candidate.get())
            if (GuiButtonCtrl* button = dynamic_cast<GuiButtonCtrl*>(child))
               deleteButton = button;
   ASSERT_NE(deleteButton, nullptr);
   runScript(std::string("eval(") + deleteButton->getIdString() + ".command);");
   EXPECT_EQ(runScript("return T1.colour;"), "");
   EXPECT_EQ(rowNames("Dynamic Fields"), (std::vector<std::string>{"dynamicField"}));
}

TEST_F(InspectorTest, TheAddAndDeleteButtonsAreDrawnAsTextWithoutLookingForImages)
{
   // The inspector is awake in the canvas, so its buttons wake and would load any icon they name.
   runScript("new ScriptObject(T1) { dynamicField = \"x\"; };");
   ConsoleCapture console;
   runScript("T0.inspect(T1);");
   GuiInspectorDynamicGroup* dynamic = dynamicGroup();
   ASSERT_NE(dynamic, nullptr);
   runScript(std::string(dynamic->getIdString()) + ".addDynamicField();");
   for (const std::string& line : console.texts())
      EXPECT_EQ(line.find("Could not locate texture"), std::string::npos) << line;

   GuiButtonBaseCtrl* add = dynamic_cast<GuiButtonBaseCtrl*>(scriptObject("zAddButton"));
   ASSERT_NE(add, nullptr);
   EXPECT_TRUE(add->isAwake());
   EXPECT_STREQ(add->getText(), "+");
   const std::string id = runScript("return T1.getId();");
   GuiControl* renameBox = control("IE_GuiTextEditCtrl_" + id + "_dynamicField_Rename");
   ASSERT_NE(renameBox, nullptr);
   std::vector<std::string> deleteButtons;
   for (SimObject* child : *renameBox->getParent())
      if (GuiButtonBaseCtrl* button = dynamic_cast<GuiButtonBaseCtrl*>(child))
         deleteButtons.push_back(button->getText());
   EXPECT_EQ(deleteButtons, std::vector<std::string>{"X"});
}

TEST_F(InspectorTest, ARefusedRenameChangesNothingAndLeavesTheCommandsHarmless)
{
   runScript("$T::quit = 0; function quit() { $T::quit = 1; }");
   runScript("new ScriptObject(T1) { note = \"n\"; };");
   runScript("T0.inspect(T1);");
   GuiInspectorDynamicField* r = dynamic_cast<GuiInspectorDynamicField*>(dynamicGroup()->findField("note"));
   ASSERT_NE(r, nullptr);
   const std::string before = r->getEditControl()->getAltCommand();
   for (const char* name : {"a\\\");quit();//", "9lives", "with space", ""})
   {
      ConsoleCapture console;
      runScript(std::string(r->getIdString()) + ".renameField(\"" + name + "\");");
      EXPECT_TRUE(console.contains("GuiInspectorDynamicField::renameField - Invalid field name specified!")) << name;
      EXPECT_EQ(r->getEditControl()->getAltCommand(), before) << name;
   }
   EXPECT_EQ(runScript("return T1.note;"), "n");
   runScript(std::string("eval(") + r->getEditControl()->getIdString() + ".altCommand);");
   EXPECT_EQ(runScript("return $T::quit;"), "0");
   EXPECT_EQ(runScript("return T1.note;"), "n");
}

TEST_F(InspectorTest, RowsOfAGoneTargetOrFieldShowNothingAndIgnoreEdits)
{
   runScript("new ScriptObject(T1) { note = \"n\"; other = \"o\"; };");
   runScript("T0.inspect(T1);");
   GuiInspectorField* note = dynamicGroup()->findField("note");
   ASSERT_NE(note, nullptr);
   // Removed by script while shown: the row reads "" and an edit does not bring the field back.
   runScript("T1.note = \"\";");
   EXPECT_STREQ(note->getData(), "");
   runScript(std::string(note->getIdString()) + ".apply(\"again\");");
   EXPECT_EQ(runScript("return T1.note;"), "");
   // Enough other fields to move the dictionary's entries around.
   runScript("for (%i = 0; %i < 40; %i++) T1.setFieldValue(\"f\" @ %i, %i);");
   EXPECT_STREQ(note->getData(), "");

   GuiInspectorField* name = row("internalName");
   ASSERT_NE(name, nullptr);
   runScript("T1.delete();");
   EXPECT_STREQ(name->getData(), "");
   EXPECT_STREQ(dynamicGroup()->findField("other")->getData(), "");
   runScript(std::string(name->getIdString()) + ".apply(\"x\");");
   EXPECT_EQ(runScript("return T0.getInspectObject();"), "");
}

TEST_F(InspectorTest, InspectOfNothingClearsAndWarnsOnlyForAnId)
{
   runScript("new GuiControl(T1);");
   runScript("T0.inspect(T1);");
   {
      ConsoleCapture console;
      runScript("T0.inspect(0);");
      EXPECT_TRUE(inspector->getGroups().empty());
      runScript("T0.inspect(T1); T0.inspect(NoSuchThing);");
      EXPECT_TRUE(inspector->getGroups().empty());
      for (const std::string& line : console.texts())
         EXPECT_EQ(line.find("invalid object"), std::string::npos) << line;
   }
   ConsoleCapture console;
   runScript("T0.inspect(T1); T0.inspect(999999);");
   EXPECT_TRUE(inspector->getGroups().empty());
   EXPECT_TRUE(console.contains("inspect::inspect(): invalid object: 999999")) << ::testing::PrintToString(console.texts());
   EXPECT_EQ(runScript("return T0.getInspectObject();"), "");

   SimObject* target = scriptObject("T1");
   runScript("T0.inspect(T1); T0.setName(\"Renamed\");");
   EXPECT_EQ(scriptObject("Renamed"), target);
   EXPECT_EQ(runScript("return Renamed.getId();"), runScript("return T0.getInspectObject();"));
   runScript("Renamed.setName(T1);");
}

TEST_F(InspectorTest, ListsOfProfilesAscendAndOfDatablocksDescend)
{
   runScript("new GuiControlProfile(zProfile); new GuiControlProfile(aProfile); new GuiControl(T1);");
   runScript("T0.inspect(T1);");
   ASSERT_NE(row("Profile"), nullptr);
   GuiPopUpMenuCtrl* profiles = dynamic_cast<GuiPopUpMenuCtrl*>(row("Profile")->getEditControl());
   ASSERT_NE(profiles, nullptr);
   std::vector<std::string> names;
   for (const auto& entry : profiles->getEntries())
      names.push_back(entry.text);
   EXPECT_NE(std::find(names.begin(), names.end(), "GuiDefaultProfile"), names.end());
   EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return Str::compareNoCase(a.c_str(), b.c_str()) < 0;
   }));
   ASSERT_FALSE(names.empty());
   EXPECT_EQ(names.front(), "aProfile");
   runScript("zProfile.delete(); aProfile.delete();");

   // Datablocks of the field's class and its subclasses, by name, descending.
   // Names whose case no earlier test has interned: case-insensitive descending order puts
   // InspectZulu first, where a case-sensitive one would not.
   runScript("datablock z2dBaseDatablock(inspectYankee) { defaultConfig = \"x\"; };"
             "datablock z2dSceneObjectDatablock(InspectZulu) { defaultConfig = \"y\"; };"
             "new z2dSceneGraph(T2);");
   runScript("T0.inspect(T2);");
   ASSERT_NE(row("config"), nullptr) << ::testing::PrintToString(groupCaptions());
   GuiPopUpMenuCtrl* config = dynamic_cast<GuiPopUpMenuCtrl*>(row("config")->getEditControl());
   ASSERT_NE(config, nullptr);
   names.clear();
   for (const auto& entry : config->getEntries())
      names.push_back(entry.text);
   auto beta = std::find(names.begin(), names.end(), "InspectZulu");
   auto alpha = std::find(names.begin(), names.end(), "inspectYankee");
   ASSERT_NE(beta, names.end());
   ASSERT_NE(alpha, names.end());
   EXPECT_LT(beta, alpha);
   runScript("inspectYankee.delete(); InspectZulu.delete(); T2.delete();");

   ConsoleCapture console;
   GuiInspectorDatablockField nothing("noSuchDatablockClass");
   EXPECT_EQ(nothing.getListedClass(), nullptr);
   EXPECT_TRUE(console.contains("GuiInspectorDatablockField::setClassName - no class 'noSuchDatablockClass' found!"));
}

TEST_F(InspectorTest, ASpriteShowsItsFieldsInGeneralAndFlipsThroughItsSetter)
{
   runScript("new z2dSceneGraph(T2); new z2dStaticSprite(T1) { scenegraph = T2; };");
   runScript("T0.inspect(T1);");
   ASSERT_FALSE(groupCaptions().empty());
   EXPECT_EQ(groupCaptions().front(), "General");
   std::vector<std::string> general = rowNames("General");
   EXPECT_NE(std::find(general.begin(), general.end(), "FlipX"), general.end());
   EXPECT_STREQ(row("WorldLimitMode")->getClassName(), "GuiInspectorTypeEnum");
   GuiCheckBoxCtrl* flip = dynamic_cast<GuiCheckBoxCtrl*>(row("FlipX")->getEditControl());
   ASSERT_NE(flip, nullptr);
   flip->setActive(true);
   flip->onAction();
   EXPECT_TRUE(dynamic_cast<z2dStaticSprite*>(scriptObject("T1"))->getFlipX());
   runScript("T1.delete(); T2.delete();");
}

TEST_F(InspectorTest, InsideAScrollControlTheWidthLeavesRoomForTheBar)
{
   runScript("new GuiScrollCtrl(T3) { extent = \"300 200\"; new GuiInspector(T4) { extent = \"50 50\"; }; };"
             "T9.add(T3);");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("T3");
   ASSERT_NE(scroll, nullptr);
   scroll->resize(scroll->getPosition(), Point2I(320, 200));
   EXPECT_EQ(control("T4")->getExtent().x, 320 - scroll->getBarThickness() - 4);
}
