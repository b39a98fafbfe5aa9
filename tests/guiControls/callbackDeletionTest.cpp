// A script may delete the control a callback is raised on, its parent, a sibling or the canvas,
// from any callback the GUI raises: "onAdd" (the creator then gets 0), waking, sleeping and
// removal, resizing (also while a layout container or the scroll wheel walks its children), the
// selections of the lists and the tree, the mark-up text's reflow, the companions the tab book
// makes, and the canvas changing screens and dialogs. Each case does it once; the sanitizer build
// holds the engine to touching nothing freed, and the script that did it runs on to its last line.

#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "sim/simManager.h"
#include "support/callbackDeletionSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace
{
class CallbackDeletionTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      std::string script = "$cbDeletePage = 0; $cbDeleteBook = 0;";
      for (const char* name : {"CbHolder", "CbBook", "CbList", "CbTl1", "CbTl2", "CbTree1", "CbTree2", "CbTree3", "CbTree4", "CbTree5",
                               "CbMl", "CbNotify", "CbCon", "CbA6", "CbStack", "CbDyn", "CbArr", "CbHud", "CbCanvas", "CbScreen1",
                               "CbScreen2", "CbDialog", "CbAfterScreen", "CbFrames", "CbAuto", "CbRoll", "CbScroll"})
         script += std::string("if (isObject(") + name + ")) " + name + ".delete();";
      runScript(script);
      GuiControlsTest::TearDown();
   }
};

/// A row: the script that builds and raises (ending in "$reached = 1;"), an optional native step
/// after it (waking, drawing, clicking), then the names that must be gone and those that must
/// remain, and what $result must hold when given.
struct Case
{
   const char* what;
   const char* script;
   std::function<void(CallbackDeletionTest&)> step;
   const char* gone;
   const char* alive;
   const char* result;
};

void PrintTo(const Case& c, std::ostream* out)
{
   *out << c.what;
}

void awaken(const char* name)
{
   if (GuiControl* control = dynamic_cast<GuiControl*>(scriptObject(name)))
      control->awaken();
}

void awakenAndSleep(const char* name)
{
   awaken(name);
   if (GuiControl* control = dynamic_cast<GuiControl*>(scriptObject(name)))
      control->sleep();
}

/// The mark-up control "CbMl" in "CbHolder", awake, drawn once: its first reflow raises "onResize".
void drawMarkup()
{
   awaken("CbHolder");
   if (GuiMLTextCtrl* text = dynamic_cast<GuiMLTextCtrl*>(scriptObject("CbMl")))
      text->onRender(Point2I(0, 0), RectI(0, 0, 200, 200));
}

/// "CbScroll" awake, its wheel turned down once over its first child.
void turnWheel()
{
   awaken("CbScroll");
   GuiEvent event;
   event.mousePoint = Point2I(10, 10);
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(scriptObject("CbScroll")))
      scroll->onMouseWheelDown(event);
}

/// Runs script with a canvas "CbCanvas" standing as the canvas; the script must run to its last
/// line. The game goes on afterwards: a canvas made then (when the script deleted this one) takes
/// a content and answers for it.
void onCanvas(const char* script)
{
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject("CbCanvas"));
   GuiCanvas::setCanvas(canvas);
   canvas->resize(Point2I(0, 0), Point2I(400, 300));
   runScript(std::string("$canvasReached = 0;") + script + " $canvasReached = 1;");
   EXPECT_EQ(runScript("return $canvasReached;"), "1") << "the script stopped before its last line";
   Sim::advanceTime(0);
   if (runScript("return isObject(CbCanvas);") == "1")
      return;
   EXPECT_EQ(GuiCanvas::getCanvas(), nullptr);
   GuiCanvas* next = new GuiCanvas();
   ASSERT_TRUE(next->registerObject("CbCanvas"));
   GuiCanvas::setCanvas(next);
   EXPECT_EQ(runScript("new GuiControl(CbAfterScreen); CbCanvas.setContent(CbAfterScreen);"
                       "return CbCanvas.getContent() == CbAfterScreen.getId();"),
             "1");
}

const Case kCases[] = {
   // Registration: the creator gets 0 and nothing touches the object again.
   {"GuiControl onAdd", "function CbA1::onAdd(%this) { %this.delete(); } $result = new GuiControl(CbA1); $reached = 1;",
    nullptr, "CbA1", "", "0"},
   {"GuiTextCtrl onAdd",
    "function CbA2::onAdd(%this) { %this.delete(); } $result = new GuiTextCtrl(CbA2) { text = \"freed?\"; }; $reached = 1;",
    nullptr, "CbA2", "", "0"},
   {"GuiMLTextCtrl onAdd",
    "function CbA3::onAdd(%this) { %this.delete(); } $result = new GuiMLTextCtrl(CbA3) { text = \"<b>x\"; }; $reached = 1;",
    nullptr, "CbA3", "", "0"},
   {"GuiPopUpMenuCtrl onAdd",
    "function CbA4::onAdd(%this) { %this.delete(); } $result = new GuiPopUpMenuCtrl(CbA4); $reached = 1;", nullptr,
    "CbA4", "", "0"},
   {"a child's onAdd inside its parent's block",
    "function CbA5::onAdd(%this) { %this.delete(); }"
    "new GuiControl(CbHolder) { new GuiTextCtrl(CbA5); new GuiControl(CbA5b); }; $result = CbHolder.getCount(); $reached = 1;",
    nullptr, "CbA5", "CbHolder CbA5b", "1"},
   {"a child's onAdd deleting its parent",
    "function CbA6::onAdd(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiControl(CbA6); }; $reached = 1;",
    nullptr, "CbHolder", "", nullptr},
   // Waking and sleeping.
   {"onWake deleting itself",
    "function CbW1::onWake(%this) { %this.delete(); } new GuiControl(CbHolder) { new GuiControl(CbW1); new GuiControl(CbW1b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awaken("CbHolder"); }, "CbW1", "CbHolder CbW1b", nullptr},
   {"onWake deleting its parent",
    "function CbW2::onWake(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiTextCtrl(CbW2); new GuiControl(CbW2b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awaken("CbHolder"); }, "CbHolder CbW2 CbW2b", "", nullptr},
   {"onWake deleting the next sibling",
    "function CbW3::onWake(%this) { CbW3b.delete(); } new GuiControl(CbHolder) { new GuiControl(CbW3); new GuiControl(CbW3b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awaken("CbHolder"); }, "CbW3b", "CbHolder CbW3", nullptr},
   {"onSleep deleting itself",
    "function CbS1::onSleep(%this) { %this.delete(); } new GuiControl(CbHolder) { new GuiTextCtrl(CbS1); new GuiControl(CbS1b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awakenAndSleep("CbHolder"); }, "CbS1", "CbHolder CbS1b", nullptr},
   {"onSleep deleting its parent",
    "function CbS2::onSleep(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiControl(CbS2); new GuiControl(CbS2b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awakenAndSleep("CbHolder"); }, "CbHolder CbS2 CbS2b", "", nullptr},
   {"onRemove deleting its parent",
    "function CbRm1::onRemove(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiControl(CbRm1); new GuiControl(CbRm1b); };"
    "CbRm1.delete(); $reached = 1;",
    nullptr, "CbHolder CbRm1 CbRm1b", "", nullptr},
   // Resizing.
   {"onResize of a resized control deleting it",
    "function CbNotify::onResize(%this) { %this.delete(); } new GuiScriptNotifyCtrl(CbNotify) { onResize = 1; };"
    "CbNotify.resize(0, 0, 50, 60); $reached = 1;",
    nullptr, "CbNotify", "", nullptr},
   {"a child's onParentResized deleting the resized parent",
    "function CbR2::onParentResized(%this) { CbHolder.delete(); }"
    "new GuiControl(CbHolder) { extent = \"100 100\"; new GuiScriptNotifyCtrl(CbR2) { onParentResized = 1; horizSizing = \"width\"; };"
    "  new GuiControl(CbR2b) { horizSizing = \"width\"; }; };"
    "CbHolder.resize(0, 0, 300, 300); $reached = 1;",
    nullptr, "CbHolder CbR2 CbR2b", "", nullptr},
   // Selections.
   {"list box onSelect in setCurSelRange",
    "new GuiListBoxCtrl(CbList); CbList.setMultipleSelection(true); CbList.addItem(a); CbList.addItem(b); CbList.addItem(c);"
    "function CbList::onSelect(%this, %i, %t) { $result = $result @ %i; %this.delete(); }"
    "$result = \"\"; CbList.setCurSelRange(0, 2); $reached = 1;",
    nullptr, "CbList", "", "0"},
   {"text list onSelect",
    "new GuiTextListCtrl(CbTl1); CbTl1.addRow(7, \"seven\"); CbTl1.addRow(8, \"eight\");"
    "function CbTl1::onSelect(%this, %id, %text) { $result = %id; %this.delete(); } CbTl1.setSelectedRow(1); $reached = 1;",
    nullptr, "CbTl1", "", "8"},
   {"text list command after onSelect",
    "new GuiTextListCtrl(CbTl2) { command = \"CbTl2.delete();\"; }; CbTl2.addRow(7, \"seven\");"
    "CbTl2.setSelectedRow(0); $reached = 1;",
    nullptr, "CbTl2", "", nullptr},
   {"tree onSelect",
    "new GuiTreeViewCtrl(CbTree1); $a = CbTree1.insertItem(0, \"a\");"
    "function CbTree1::onSelect(%this, %id) { %this.delete(); } CbTree1.selectItem($a); $reached = 1;",
    nullptr, "CbTree1", "", nullptr},
   {"tree onInspect after onSelect",
    "new GuiTreeViewCtrl(CbTree2); $a = CbTree2.insertItem(0, \"a\");"
    "function CbTree2::onInspect(%this, %id) { %this.delete(); } CbTree2.selectItem($a); $reached = 1;",
    nullptr, "CbTree2", "", nullptr},
   {"tree onUnSelect in clearSelection",
    "new GuiTreeViewCtrl(CbTree3) { MultipleSelections = 1; }; $a = CbTree3.insertItem(0, \"a\"); $b = CbTree3.insertItem(0, \"b\");"
    "CbTree3.selectItem($a); CbTree3.selectItem($b);"
    "function CbTree3::onUnSelect(%this, %id) { %this.delete(); } CbTree3.clearSelection(); $reached = 1;",
    nullptr, "CbTree3", "", nullptr},
   {"tree onUnSelect in deleteSelection",
    "new GuiTreeViewCtrl(CbTree4) { MultipleSelections = 1; }; $a = CbTree4.insertItem(0, \"a\"); $b = CbTree4.insertItem($a, \"b\");"
    "$c = CbTree4.insertItem($a, \"c\"); CbTree4.selectItem($b); CbTree4.selectItem($c);"
    "function CbTree4::onUnSelect(%this, %id) { %this.delete(); } CbTree4.deleteSelection(); $reached = 1;",
    nullptr, "CbTree4", "", nullptr},
   {"tree onDeleteSelection",
    "new GuiTreeViewCtrl(CbTree5); $a = CbTree5.insertItem(0, \"a\"); $b = CbTree5.insertItem($a, \"b\"); CbTree5.selectItem($b);"
    "function CbTree5::onDeleteSelection(%this) { %this.delete(); } CbTree5.deleteSelection(); $reached = 1;",
    nullptr, "CbTree5", "", nullptr},
   // The mark-up text's reflow, reached by drawing.
   {"mark-up onResize while drawing",
    "function CbMl::onResize(%this, %w, %h) { %this.delete(); }"
    "new GuiControl(CbHolder) { extent = \"200 200\"; new GuiMLTextCtrl(CbMl) { extent = \"100 10\"; }; };"
    "CbMl.setText(\"<b>one\\ntwo\"); $reached = 1;",
    [](CallbackDeletionTest&) { drawMarkup(); }, "CbMl", "CbHolder", nullptr},
   {"mark-up onResize deleting its parent while drawing",
    "function CbMl::onResize(%this, %w, %h) { CbHolder.delete(); }"
    "new GuiControl(CbHolder) { extent = \"200 200\"; new GuiMLTextCtrl(CbMl) { extent = \"100 10\"; }; };"
    "CbMl.setText(\"three\"); $reached = 1;",
    [](CallbackDeletionTest&) { drawMarkup(); }, "CbMl CbHolder", "", nullptr},
   {"mark-up onResize deleting the parent drawing it",
    "function CbMl::onResize(%this, %w, %h) { CbHolder.delete(); }"
    "new GuiControl(CbHolder) { extent = \"200 200\"; new GuiMLTextCtrl(CbMl) { extent = \"100 10\"; }; new GuiControl(CbMlb); };"
    "CbMl.setText(\"four\"); $reached = 1;",
    [](CallbackDeletionTest&) {
       awaken("CbHolder");
       if (GuiControl* holder = dynamic_cast<GuiControl*>(scriptObject("CbHolder")))
          holder->onRender(Point2I(0, 0), RectI(0, 0, 200, 200));
    },
    "CbMl CbHolder CbMlb", "", nullptr},
   // Controls the GUI makes for itself.
   {"a tab page's onAdd in addPage",
    "function GuiTabPageCtrl::onAdd(%this) { if ($cbDeletePage) %this.delete(); }"
    "new GuiTabBookCtrl(CbBook); $cbDeletePage = 1; CbBook.addPage(); $cbDeletePage = 0;"
    "$result = CbBook.getCount(); $reached = 1;",
    nullptr, "", "CbBook", "0"},
   {"a tab page's onAdd deleting the book",
    "function GuiTabPageCtrl::onAdd(%this) { if ($cbDeleteBook) CbBook.delete(); }"
    "new GuiTabBookCtrl(CbBook); $cbDeleteBook = 1; CbBook.addPage(); $cbDeleteBook = 0; $reached = 1;",
    nullptr, "CbBook", "", nullptr},
   {"a console text's expression",
    "new GuiConsoleTextCtrl(CbCon) { expression = \"CbCon.delete()\"; }; $reached = 1;",
    [](CallbackDeletionTest&) {
       if (GuiControl* control = dynamic_cast<GuiControl*>(scriptObject("CbCon")))
          control->onPreRender();
    },
    "CbCon", "", nullptr},
   // Layout containers resizing their children, where a child's resize callback deletes a later
   // sibling or the container (each row names its own script class: a callback outlasts its row).
#define CB_LAID_OUT(container, fields, n)                                                                               \
   "new " container " { " fields " new GuiScriptNotifyCtrl(CbSn) { class = CbSnLog" n "; onResize = 1; extent = \"40 20\"; };" \
   " new GuiControl(CbHud) { extent = \"40 20\"; }; };"
   {"stack child onResize deleting a later sibling",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\";", "1")
    "function CbSnLog1::onResize(%this) { CbHud.delete(); } CbStack.updateStack(); $result = CbStack.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbStack CbSn", "1"},
   {"stack child onResize deleting and adding back the bar below it",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\";", "2")
    "function CbSnLog2::onResize(%this) { if (!$cbOnce) { $cbOnce = 1; CbHud.delete(); CbStack.add(new GuiControl(CbHud) { extent = \"40 20\"; }); } }"
    "$cbOnce = 0; CbStack.updateStack(); $result = CbStack.getCount() SPC getWord(CbHud.getPosition(), 1); $reached = 1;",
    nullptr, "", "CbStack CbSn CbHud", "2 20"},
   {"stack child onResize deleting the stack",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\";", "3")
    "function CbSnLog3::onResize(%this) { CbStack.delete(); } CbStack.updateStack(); $reached = 1;",
    nullptr, "CbStack CbSn CbHud", "", nullptr},
   {"horizontal stack child onResize deleting a later sibling",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\"; StackingType = \"Horizontal\";", "4")
    "function CbSnLog4::onResize(%this) { CbHud.delete(); } CbStack.updateStack(); $result = CbStack.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbStack CbSn", "1"},
   {"dynamic array child onResize deleting a later sibling",
    CB_LAID_OUT("GuiDynamicCtrlArrayControl(CbDyn)", "extent = \"200 100\"; colSize = 50; rowSize = 20;", "5")
    "function CbSnLog5::onResize(%this) { CbHud.delete(); } CbDyn.refresh(); $result = CbDyn.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbDyn CbSn", "1"},
   {"dynamic array child onResize deleting the array",
    CB_LAID_OUT("GuiDynamicCtrlArrayControl(CbDyn)", "extent = \"200 100\"; colSize = 50; rowSize = 20;", "6")
    "function CbSnLog6::onResize(%this) { CbDyn.delete(); } CbDyn.refresh(); $reached = 1;",
    nullptr, "CbDyn CbSn CbHud", "", nullptr},
   // The control array resizes its children twice: by their sizing rules, then into their cells.
   {"control array child onResize deleting a later sibling while placed",
    CB_LAID_OUT("GuiControlArrayControl(CbArr)", "extent = \"200 100\"; colCount = 1; colSizes = \"-1\"; rowSize = 20;", "7")
    "function CbSnLog7::onResize(%this) { $cbCalls = $cbCalls + 1; if ($cbCalls == 2) CbHud.delete(); }"
    "$cbCalls = 0; CbArr.resize(0, 0, 300, 100); $result = CbArr.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbArr CbSn", "1"},
   {"control array child onResize deleting the array",
    CB_LAID_OUT("GuiControlArrayControl(CbArr)", "extent = \"200 100\"; colCount = 1; colSizes = \"-1\"; rowSize = 20;", "8")
    "function CbSnLog8::onResize(%this) { CbArr.delete(); } CbArr.resize(0, 0, 300, 100); $reached = 1;",
    nullptr, "CbArr CbSn CbHud", "", nullptr},
   {"frame set child onResize deleting a later sibling while placed",
    CB_LAID_OUT("GuiFrameSetCtrl(CbFrames)", "extent = \"200 100\"; columns = \"0 100\";", "11")
    "function CbSnLog11::onResize(%this) { $cbCalls = $cbCalls + 1; if ($cbCalls == 2) CbHud.delete(); }"
    "$cbCalls = 0; CbFrames.resize(0, 0, 300, 100); $result = CbFrames.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbFrames CbSn", "1"},
   {"frame set child onResize deleting the set",
    CB_LAID_OUT("GuiFrameSetCtrl(CbFrames)", "extent = \"200 100\"; columns = \"0 100\";", "12")
    "function CbSnLog12::onResize(%this) { CbFrames.delete(); } CbFrames.resize(0, 0, 300, 100); $reached = 1;",
    nullptr, "CbFrames CbSn CbHud", "", nullptr},
   {"auto scroll child onResize deleting the scroller while placed",
    CB_LAID_OUT("GuiAutoScrollCtrl(CbAuto)", "extent = \"200 100\";", "13")
    "function CbSnLog13::onResize(%this) { $cbCalls = $cbCalls + 1; if ($cbCalls == 2) CbAuto.delete(); }"
    "$cbCalls = 0; CbAuto.resize(0, 0, 300, 100); $reached = 1;",
    nullptr, "CbAuto CbSn CbHud", "", nullptr},
   {"rollout content onParentResized deleting the rollout",
    "new GuiRolloutCtrl(CbRoll) { extent = \"200 100\"; new GuiScriptNotifyCtrl(CbSn) { class = CbSnLog14; onParentResized = 1; }; };"
    "function CbSnLog14::onParentResized(%this) { CbRoll.delete(); } CbRoll.resize(0, 0, 300, 150); $reached = 1;",
    nullptr, "CbRoll CbSn", "", nullptr},
#undef CB_LAID_OUT
#define CB_PAGES(n)                                                                                                    \
   "new GuiTabBookCtrl(CbBook) { extent = \"200 200\"; new GuiTabPageCtrl(CbPage1) {"                                \
   " new GuiScriptNotifyCtrl(CbSn) { class = CbSnLog" n "; onParentResized = 1; }; }; new GuiTabPageCtrl(CbPage2); };"
   {"tab page child onParentResized deleting a later page",
    CB_PAGES("9") "function CbSnLog9::onParentResized(%this) { CbPage2.delete(); } CbBook.resize(0, 0, 300, 300);"
                  "$result = CbBook.getCount(); $reached = 1;",
    nullptr, "CbPage2", "CbBook CbPage1 CbSn", "1"},
   {"tab page child onParentResized deleting the book",
    CB_PAGES("10") "function CbSnLog10::onParentResized(%this) { CbBook.delete(); } CbBook.resize(0, 0, 300, 300); $reached = 1;",
    nullptr, "CbBook CbPage1 CbPage2 CbSn", "", nullptr},
#undef CB_PAGES
   // The scroll control moves its children under the pointer after its wheel turned.
#define CB_WHEEL(n)                                                                                                    \
   "new GuiScrollCtrl(CbScroll) { extent = \"100 100\"; new GuiMouseEventCtrl(CbMouse) { class = CbMouseLog" n ";"    \
   " extent = \"100 400\"; }; new GuiControl(CbHud); };"
   {"scroll wheel child onMouseMove deleting a later sibling",
    CB_WHEEL("1") "function CbMouseLog1::onMouseMove(%this) { if (isObject(CbHud)) CbHud.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { turnWheel(); }, "CbHud", "CbScroll CbMouse", nullptr},
   {"scroll wheel child onMouseMove deleting the scroll control",
    CB_WHEEL("2") "function CbMouseLog2::onMouseMove(%this) { CbScroll.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { turnWheel(); }, "CbScroll CbMouse CbHud", "", nullptr},
#undef CB_WHEEL
   // The canvas: screens and dialogs whose callbacks delete another dialog or the canvas itself.
   {"setContent when the old screen's onSleep deletes a dialog over it",
    "new GuiControl(CbScreen1) { class = CbScreenLog1; }; new GuiControl(CbScreen2); new GuiControl(CbDialog);"
    "function CbScreenLog1::onSleep(%this) { if (isObject(CbDialog)) CbDialog.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) {
       onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog); CbCanvas.setContent(CbScreen2);"
                "$result = CbCanvas.getContent() == CbScreen2.getId();");
    },
    "CbDialog", "CbCanvas CbScreen1 CbScreen2", "1"},
   {"setContent when the old screen's onSleep deletes the canvas",
    "new GuiControl(CbScreen1) { class = CbScreenLog2; }; new GuiControl(CbScreen2); new GuiControl(CbDialog);"
    "function CbScreenLog2::onSleep(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog, 1); CbCanvas.setContent(CbScreen2);"); },
    "CbScreen1 CbDialog", "CbCanvas CbScreen2", nullptr},
   {"pushDialog when onDialogPush deletes the canvas",
    "new GuiControl(CbScreen1); new GuiControl(CbDialog) { class = CbDialogLog3; };"
    "function CbDialogLog3::onDialogPush(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog);"); },
    "CbScreen1 CbDialog", "CbCanvas", nullptr},
   {"pushDialog when the dialog's onWake deletes the canvas",
    "new GuiControl(CbScreen1); new GuiControl(CbDialog) { class = CbDialogLog4; };"
    "function CbDialogLog4::onWake(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog);"); },
    "CbScreen1 CbDialog", "CbCanvas", nullptr},
   {"popDialog when onDialogPop deletes the canvas",
    "new GuiControl(CbScreen1); new GuiControl(CbDialog) { class = CbDialogLog5; };"
    "function CbDialogLog5::onDialogPop(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog); CbCanvas.popDialog(CbDialog);"); },
    "CbScreen1 CbDialog", "CbCanvas", nullptr},
};

class CallbackDeletionTable : public CallbackDeletionTest, public ::testing::WithParamInterface<Case>
{
};

} // namespace

TEST_P(CallbackDeletionTable, NothingTouchesWhatTheCallbackDeleted)
{
   const Case& c = GetParam();
   runScript("$reached = 0; $result = \"\";");
   runScript(c.script);
   EXPECT_EQ(runScript("return $reached;"), "1") << "the script stopped before its last line";
   if (c.step)
      c.step(*this);
   expectGoneAliveAndResult(c.gone, c.alive, c.result);
}

INSTANTIATE_TEST_SUITE_P(Gui, CallbackDeletionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseNameOf(info.param.what); });

TEST_F(CallbackDeletionTest, APopUpListsCompanionsDeletedByTheirOnAdd)
{
   // The open list is three controls the menu makes and registers itself; a class-wide "onAdd"
   // may delete one of them, or the menu. The list then does not open, and nothing is left over.
   struct Row
   {
      const char* what;
      const char* handler;
      const char* menuAlive;
   };
   const Row rows[] = {
      {"a companion deletes itself", "%this.delete();", "1"},
      {"a companion deletes the menu", "CbMenu.delete();", "0"},
   };
   GuiCanvas* canvas = new GuiCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->resize(Point2I(0, 0), Point2I(400, 300));
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.what);
      runScript("new GuiControl(CbScreen) { extent = \"400 300\"; new GuiPopUpMenuCtrl(CbMenu) { position = \"10 10\"; extent = \"100 20\"; }; };"
                "CbMenu.add(one, 1); CbMenu.add(two, 2);"
                "function GuiScrollCtrl::onAdd(%this) { if ($cbDeleteCompanion) { " + std::string(row.handler) + " } }");
      canvas->setContent(control("CbScreen"));
      const U32 before = canvas->size();
      runScript("$reached = 0; $cbDeleteCompanion = 1; if (isObject(CbMenu)) CbMenu.forceOnAction(); $cbDeleteCompanion = 0; $reached = 1;");
      EXPECT_EQ(runScript("return $reached;"), "1");
      EXPECT_EQ(runScript("return isObject(CbMenu);"), row.menuAlive);
      EXPECT_EQ(canvas->size(), before) << "no list was pushed";
      Sim::advanceTime(0);
      runScript("if (isObject(CbScreen)) CbScreen.delete();");
   }
   runScript("$cbDeleteCompanion = 0;");
   canvas->deleteObject();
   Sim::advanceTime(0);
}
