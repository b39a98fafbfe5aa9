// The object inspector behind the real main window on a virtual X server, driven by xdotool as a
// user would: a click on a bool's check box applies through the editor's inspect hooks, a choice
// from an enum's drop-down sets the field without them, a new position typed into a text row and
// Return moves the inspected button, and a click on a group's header collapses the group.
//
// What it costs besides its own process (an X server, a window and xdotool): two processors.
// ctest: PROCESSORS 2

#include "core/iTickable.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiEditorHooks.h"
#include "gui/editor/guiInspector.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// Stands in for the GUI editor's hooks: records the inspect notifications.
class RecordingEditorHooks : public GuiEditorHooks
{
public:
   bool isActive() override { return true; }
   void onControlInspectPreApply(GuiControl* control) override { log += "pre "; }
   void onControlInspectPostApply(GuiControl* control) override { log += "post "; }
   std::string log;
};

class InspectorWindowTest : public MainWindowTest
{
protected:
   InspectorWindowTest() : MainWindowTest("Zemora Inspector Test") {}

   void SetUp() override
   {
      MainWindowTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      GuiEditorHooks::install(&hooks);
      runScript("%all = \"GuiDefaultProfile GuiInspectorGroupProfile GuiInspectorFieldProfile "
                "GuiInspectorTextEditRightProfile InspectorTypeEnumProfile InspectorTypeCheckboxProfile "
                "GuiInspectorTypeFileNameProfile GuiTransparentProfile\";"
                "for (%i = 0; %i < getWordCount(%all); %i++)"
                "   eval(\"new GuiControlProfile(\" @ getWord(%all, %i) @ \") { fontType = \\\"DejaVu Sans\\\"; fontSize = 12; modal = true; };\");"
                "new GuiControlProfile(GuiInspectorTextEditProfile) { fontType = \"DejaVu Sans\"; fontSize = 12;"
                "   canKeyFocus = true; opaque = true; modal = true; };"
                "new GuiControl(InspectorContent) { extent = \"640 480\";"
                "   new GuiButtonCtrl(InspectedButton) { position = \"20 20\"; extent = \"100 30\"; text = \"Inspected\"; };"
                "   new GuiScrollCtrl(InspectorScroll) { position = \"260 0\"; extent = \"380 480\"; hScrollBar = \"alwaysOff\";"
                "      new GuiInspector(Inspector) { extent = \"360 480\"; };"
                "   };"
                "};");
      canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("InspectorContent")));
      runScript("Inspector.inspect(InspectedButton);");
      inspector = dynamic_cast<GuiInspector*>(scriptObject("Inspector"));
      ASSERT_NE(inspector, nullptr);
      buttonId = runScript("return InspectedButton.getId();");
   }
   void TearDown() override
   {
      if (!IsSkipped())
      {
         GuiEditorHooks::install(nullptr);
         runScript("if (isObject(InspectorContent)) InspectorContent.delete();"
                   "%all = \"GuiDefaultProfile GuiInspectorGroupProfile GuiInspectorFieldProfile "
                   "GuiInspectorTextEditProfile GuiInspectorTextEditRightProfile InspectorTypeEnumProfile "
                   "InspectorTypeCheckboxProfile GuiInspectorTypeFileNameProfile GuiTransparentProfile\";"
                   "for (%i = 0; %i < getWordCount(%all); %i++) if (isObject(getWord(%all, %i))) getWord(%all, %i).delete();");
      }
      MainWindowTest::TearDown();
   }

   /// The edit control of a field's row by its registered name.
   GuiControl* editor(const std::string& className, const std::string& field)
   {
      return dynamic_cast<GuiControl*>(scriptObject("IE_" + className + "_" + buttonId + "_" + field + "_Field"));
   }
   /// Moves the pointer to a canvas point and clicks there once the canvas has seen it arrive.
   void clickAt(const Point2I& at)
   {
      run("xdotool mousemove --window " + windowId + " " + std::to_string(at.x) + " " + std::to_string(at.y));
      ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == at; }))
         << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;
      run("xdotool click 1");
   }
   /// Scrolls the control into view and answers its centre on the canvas.
   Point2I centreOf(GuiControl* control, Point2I inside = Point2I(-1, -1))
   {
      GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(scriptObject("InspectorScroll"));
      // Content coordinates: the control's place inside the inspector, the scrolled child.
      const Point2I topLeft = inspector->globalToLocalCoord(control->localToGlobalCoord(Point2I(0, 0)));
      scroll->scrollRectVisible(topLeft.x, topLeft.y, control->getExtent().x, control->getExtent().y);
      if (inside.x < 0)
         inside = Point2I(control->getExtent().x / 2, control->getExtent().y / 2);
      return control->localToGlobalCoord(inside);
   }

   RecordingEditorHooks hooks;
   GuiInspector* inspector = nullptr;
   std::string buttonId;
};
} // namespace

TEST_F(InspectorWindowTest, ClicksTypingAndChoicesReachTheInspectedButton)
{
   // The bool's check box: the click applies "0" through the hooks.
   GuiControl* visible = editor("GuiCheckBoxCtrl", "Visible");
   ASSERT_NE(visible, nullptr);
   clickAt(centreOf(visible, Point2I(8, visible->getExtent().y / 2)));
   EXPECT_TRUE(pumpUntil([&] { return runScript("return InspectedButton.visible;") == "0"; }));
   EXPECT_EQ(hooks.log, "pre post ");

   // The enum's drop-down: open it, click the entry "width"; the field is set without the hooks.
   GuiPopUpMenuCtrl* sizing = dynamic_cast<GuiPopUpMenuCtrl*>(editor("GuiPopUpMenuCtrl", "HorizSizing"));
   ASSERT_NE(sizing, nullptr);
   hooks.log.clear();
   clickAt(centreOf(sizing));
   ASSERT_TRUE(pumpUntil([&] { return sizing->isOpen(); }));
   GuiTextListCtrl* list = sizing->getOpenList();
   ASSERT_NE(list, nullptr);
   const S32 shown = list->findEntryByText("width");
   ASSERT_GE(shown, 0);
   const Point2I cell = list->getCellSize();
   clickAt(list->localToGlobalCoord(Point2I(cell.x / 2, shown * cell.y + cell.y / 2)));
   EXPECT_TRUE(pumpUntil([&] { return runScript("return InspectedButton.horizSizing;") == "width"; }))
      << runScript("return InspectedButton.horizSizing;");
   EXPECT_EQ(hooks.log, "");

   // A new position typed into the text row, then Return: the button moves.
   GuiTextEditCtrl* position = dynamic_cast<GuiTextEditCtrl*>(editor("GuiTextEditCtrl", "Position"));
   ASSERT_NE(position, nullptr);
   position->setText("");
   clickAt(centreOf(position));
   ASSERT_TRUE(pumpUntil([&] { return canvas->getFirstResponder() == position; }));
   ASSERT_TRUE(focusWindow());
   typeText("40 60");
   ASSERT_TRUE(pumpUntil([&] { return std::string(position->getEditText()) == "40 60"; })) << position->getEditText();
   run("xdotool key Return");
   EXPECT_TRUE(pumpUntil([&] { return runScript("return InspectedButton.position;") == "40 60"; }))
      << runScript("return InspectedButton.position;");

   // A click on a group's header collapses the group.
   GuiInspectorGroup* tooltip = inspector->findGroup("ToolTip");
   ASSERT_NE(tooltip, nullptr);
   ASSERT_TRUE(tooltip->isExpanded());
   const Point2I header = centreOf(tooltip, Point2I(tooltip->getExtent().x / 2, 8));
   clickAt(header);
   // The click starts the animation; its steps come with the engine's ticks.
   ASSERT_TRUE(pumpUntil([&] { return tooltip->isAnimating() || !tooltip->isExpanded(); }));
   EXPECT_TRUE(pumpUntil([&] {
      ITickable::advanceTickables(ITickable::TickMs);
      return !tooltip->isExpanded() && !tooltip->isAnimating();
   }));
   EXPECT_EQ(tooltip->getExtent().y, tooltip->getHeader().extent.y);
}
