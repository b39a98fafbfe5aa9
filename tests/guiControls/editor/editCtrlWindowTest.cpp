// The GUI editor's surface behind the real main window on a virtual X server, with xdotool's
// clicks, drags and keys going through the window's event pump and the canvas as a user's would:
// selecting by click, shift-click and rubber band, a snapped drag, a drop into a stack, a scene
// window resized by its handle, a tab clicked while editing, Delete and Ctrl+Backspace; and the
// callbacks only input raises deleting the editor halfway through a click, a drag or a key, with
// the game going on. What changed is read back from script; waits go through pumpUntil.
//
// What it costs besides its own process (an X server, a window and xdotool): two processors.
// ctest: PROCESSORS 2

#include "gui/containers/guiTabBookCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiEditCtrl.h"
#include "sim/checkedObjectPtr.h"
#include "support/mainWindowTest.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The edited root and the editor over it are siblings of one size, so the canvas hands the mouse
// to the editor; a scrolled strip carries the ruler below them. The stack sizes itself to its
// children: a spacer (a button, which holds no controls) gives it room to drop into.
const char* const kScreen =
   "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
   "new GuiControlProfile(EdProfile) { modal = true; canKeyFocus = true; fontType = \"DejaVu Sans\"; fontSize = 14; };"
   "new GuiControl(EdContent) { profile = EdProfile; extent = \"640 480\";"
   "  new GuiControl(EdRoot) { profile = EdProfile; extent = \"640 440\";"
   "    new GuiControl(EdPanel) { profile = EdProfile; position = \"20 20\"; extent = \"200 200\"; isContainer = true;"
   "      new GuiButtonCtrl(EdB1) { profile = EdProfile; position = \"20 40\"; extent = \"50 20\"; text = \"one\"; };"
   "      new GuiButtonCtrl(EdB2) { profile = EdProfile; position = \"20 80\"; extent = \"50 20\"; text = \"two\"; };"
   "      new GuiButtonCtrl(EdB3) { profile = EdProfile; position = \"20 120\"; extent = \"50 20\"; text = \"three\"; };"
   "    };"
   "    new GuiStackControl(EdStack) { profile = EdProfile; position = \"260 20\"; extent = \"120 100\"; isContainer = true;"
   "      new GuiButtonCtrl(EdSpacer) { profile = EdProfile; extent = \"120 100\"; text = \"spacer\"; }; };"
   "    new GuiTabBookCtrl(EdBook) { profile = EdProfile; position = \"260 220\"; extent = \"200 150\"; isContainer = true;"
   "      new GuiTabPageCtrl(EdPage1) { profile = EdProfile; text = \"first\"; };"
   "      new GuiTabPageCtrl(EdPage2) { profile = EdProfile; text = \"second\"; };"
   "    };"
   "    new z2dSceneWindow(EdScene) { profile = EdProfile; position = \"480 20\"; extent = \"100 100\"; };"
   "  };"
   "  new GuiEditCtrl(EdEditor) { profile = EdProfile; extent = \"640 440\"; };"
   "  new GuiScrollCtrl(EdScroll) { profile = EdProfile; position = \"0 440\"; extent = \"640 40\";"
   "    new GuiControl(EdScrolled) { profile = EdProfile; extent = \"2000 20\"; }; };"
   "  new GuiEditorRuler(EdRuler) { profile = EdProfile; position = \"0 460\"; extent = \"640 20\"; refCtrl = \"EdScroll\"; };"
   "};"
   "function logName(%id) { if (isObject(%id) && %id.getName() !$= \"\") return %id.getName(); return %id; }"
   "function logSet(%set) { %t = \"\"; for (%i = 0; %i < %set.getCount(); %i++) %t = %t @ (%i ? \",\" : \"\") @ "
   "  logName(%set.getObject(%i)); return \"[\" @ %t @ \"]\"; }"
   "function log(%text) { $T::log = $T::log @ %text @ \" \"; }"
   "function EdEditor::onClearSelected(%this) { log(clear); }"
   "function EdEditor::onAddSelected(%this, %id) { log(\"add:\" @ logName(%id)); }"
   "function EdEditor::onSelect(%this, %id) { log(\"select:\" @ logName(%id)); }"
   "function EdEditor::onPreEdit(%this, %set) { log(\"preEdit:\" @ logSet(%set)); }"
   "function EdEditor::onPostEdit(%this, %set) { log(\"postEdit:\" @ logSet(%set)); }"
   "function EdEditor::onSelectionParentChange(%this) { log(parentChange); }"
   "function EdEditor::onTrashSelection(%this, %set) { log(\"trash:\" @ logSet(%set)); }"
   "function EdEditor::onDelete(%this) { log(delete); }"
   "function EdScene::onExtentChange(%this, %bounds) { log(\"extent:\" @ %bounds); }";

class EditCtrlWindowTest : public MainWindowTest
{
protected:
   EditCtrlWindowTest() : MainWindowTest("Zemora GUI Editor Test") {}

   void SetUp() override
   {
      MainWindowTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      runScript(kScreen);
      canvas->setContent(dynamic_cast<GuiControl*>(scriptObject("EdContent")));
      editor = dynamic_cast<GuiEditCtrl*>(scriptObject("EdEditor"));
      ASSERT_NE(editor, nullptr);
      runScript("EdEditor.setRoot(EdRoot); $T::log = \"\";");
      ASSERT_TRUE(focusWindow());
   }
   void TearDown() override
   {
      if (!IsSkipped())
         runScript("if (isObject(EdContent)) EdContent.delete(); if (isObject(EdProfile)) EdProfile.delete();"
                   "if (isObject(GuiDefaultProfile)) GuiDefaultProfile.delete(); $T::log = \"\";");
      MainWindowTest::TearDown();
   }

   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }
   std::string selection()
   {
      std::string names;
      for (GuiControl* c : editor->getSelection())
      {
         if (!names.empty())
            names += ',';
         names += c->getName() ? c->getName() : c->getIdString();
      }
      return names;
   }
   /// Moves the pointer and waits until the canvas has seen it there.
   void moveTo(S32 x, S32 y)
   {
      run("xdotool mousemove --window " + windowId + " " + std::to_string(x) + " " + std::to_string(y));
      ASSERT_TRUE(pumpUntil([&] { return canvas->getCursorPos() == Point2I(x, y); }))
         << "cursor at " << canvas->getCursorPos().x << ", " << canvas->getCursorPos().y;
   }
   /// A press at one point and a release at another, waiting for the release to arrive.
   void drag(Point2I from, Point2I to, const std::string& modifier = "")
   {
      moveTo(from.x, from.y);
      if (!modifier.empty())
         run("xdotool keydown " + modifier);
      run("xdotool mousedown 1");
      ASSERT_TRUE(pumpUntil([&] { return editor->isMouseLocked(); })) << "the press never reached the editor";
      moveTo(to.x, to.y);
      run("xdotool mouseup 1");
      if (!modifier.empty())
         run("xdotool keyup " + modifier);
      ASSERT_TRUE(pumpUntil([&] { return !editor->isMouseLocked(); })) << "the release never reached the editor";
   }
   void click(Point2I at, const std::string& modifier = "") { drag(at, at, modifier); }
   std::string eval(const std::string& expression) { return runScript("return " + expression + ";"); }

   GuiEditCtrl* editor = nullptr;
};

TEST_F(EditCtrlWindowTest, RealInputEditsTheScreen)
{
   // A click selects a button and makes its panel the add set; shift adds its sibling.
   click({45, 70});
   EXPECT_EQ(selection(), "EdB1");
   EXPECT_EQ(eval("EdEditor.getCurrentAddSet().getName()"), "EdPanel");
   click({45, 110}, "shift");
   EXPECT_EQ(selection(), "EdB1,EdB2");
   EXPECT_EQ(log(), "clear add:EdB1 select:EdB1 add:EdB2");

   // 37 pixels at grid 10: the group's corner (20, 40) lands on 50.
   runScript("EdEditor.setSnapToGrid(10);");
   clearLog();
   drag({45, 70}, {82, 70});
   EXPECT_EQ(eval("EdB1.position SPC EdB2.position"), "50 40 50 80");
   EXPECT_EQ(log(), "preEdit:[EdB1,EdB2] postEdit:[EdB1,EdB2]");

   // Dropped over the stack: both buttons move into it.
   clearLog();
   drag({75, 70}, {300, 60});
   EXPECT_EQ(eval("EdB1.getGroup().getName() SPC EdB2.getGroup().getName()"), "EdStack EdStack");
   EXPECT_EQ(eval("EdEditor.getCurrentAddSet().getName()"), "EdStack");
   EXPECT_EQ(log(), "preEdit:[EdB1,EdB2] parentChange postEdit:[EdB1,EdB2]");

   // The scene window resized by its lower-right handle reports its new bounds itself.
   click({530, 70});
   ASSERT_EQ(selection(), "EdScene");
   clearLog();
   drag({583, 123}, {600, 150});
   EXPECT_EQ(eval("EdScene.extent"), "120 130");
   EXPECT_NE(log().find("extent:480 20 120 130"), std::string::npos) << log();

   // A rubber band over the scene window alone.
   clearLog();
   drag({470, 10}, {630, 190});
   EXPECT_EQ(selection(), "EdScene");
   EXPECT_EQ(log(), "clear add:EdScene select:EdScene");

   // A tab clicked while the book is the add set: its page shows and is selected.
   GuiTabBookCtrl* book = dynamic_cast<GuiTabBookCtrl*>(scriptObject("EdBook"));
   book->onPreRender();
   ASSERT_GE(book->getTabs().size(), 2u);
   const Point2I tab = book->localToGlobalCoord(book->getTabs()[1].rect.point + Point2I(3, 3));
   runScript("EdEditor.setCurrentAddSet(EdBook);");
   click(tab);
   EXPECT_EQ(book->getActivePage(), dynamic_cast<GuiControl*>(scriptObject("EdPage2")));
   EXPECT_EQ(selection(), "EdPage2");

   // Delete trashes the selection; Ctrl+Backspace is left alone.
   click({45, 150});
   ASSERT_EQ(selection(), "EdB3");
   // Keys arrive in order: once Delete has acted, Ctrl+Backspace was seen before it and did nothing.
   clearLog();
   run("xdotool key ctrl+BackSpace");
   run("xdotool key Delete");
   ASSERT_TRUE(pumpUntil([&] { return log().find("delete") != std::string::npos; })) << log();
   EXPECT_EQ(log(), "trash:[EdB3] delete");
   EXPECT_EQ(eval("EdB3.getGroup() == EdEditor.getTrash()"), "1");
   EXPECT_EQ(selection(), "");
}

TEST_F(EditCtrlWindowTest, CallbacksOfRealInputMayDeleteTheEditor)
{
   // Each row arms one callback to delete the editor, then presses, drags or types as a user
   // would. The editor goes at that callback; the screen stays and the window keeps taking input.
   struct Row
   {
      const char* what;
      const char* callback;
      bool shift;
      Point2I from, to;
      bool deleteKey;
      const char* b1Parent;
   };
   const Row rows[] = {
      {"a drag's release raising onSelect", "onSelect", false, {45, 70}, {60, 70}, false, "EdPanel"},
      {"a drag's release raising onPostEdit", "onPostEdit", false, {45, 70}, {60, 70}, false, "EdPanel"},
      {"a shift-click raising onRemoveSelected", "onRemoveSelected", true, {45, 70}, {45, 70}, false, "EdPanel"},
      {"a drop into the stack raising onSelectionParentChange", "onSelectionParentChange", false, {45, 70}, {300, 60},
       false, "EdStack"},
      {"the Delete key raising onTrashSelection", "onTrashSelection", false, {45, 70}, {45, 70}, true, "EdPanel"},
   };
   runScript("function armed(%this, %name) { if ($T::deleteOn $= %name) %this.delete(); }"
             "function EdEditor::onSelect(%this, %id) { armed(%this, onSelect); }"
             "function EdEditor::onPostEdit(%this, %set) { armed(%this, onPostEdit); }"
             "function EdEditor::onRemoveSelected(%this, %id) { armed(%this, onRemoveSelected); }"
             "function EdEditor::onSelectionParentChange(%this) { armed(%this, onSelectionParentChange); }"
             "function EdEditor::onTrashSelection(%this, %set) { armed(%this, onTrashSelection); }");
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.what);
      runScript("$T::deleteOn = \"\"; EdPanel.add(EdB1); EdB1.resize(20, 40, 50, 20);"
                "if (!isObject(EdEditor)) { EdContent.add(new GuiEditCtrl(EdEditor) { profile = EdProfile; extent = \"640 440\"; });"
                "  EdEditor.setRoot(EdRoot); }");
      const CheckedObjectPtr held(scriptObject("EdEditor"));
      const auto gone = [&] { return !held.isAlive(); };
      const auto locked = [&] { return gone() || static_cast<GuiEditCtrl*>(held.get())->isMouseLocked(); };
      // A real click selects the button and gives the editor the keyboard.
      moveTo(row.from.x, row.from.y);
      run("xdotool mousedown 1");
      ASSERT_TRUE(pumpUntil(locked));
      run("xdotool mouseup 1");
      ASSERT_TRUE(pumpUntil([&] { return !locked(); }));
      ASSERT_EQ(eval("EdEditor.getSelected().getCount() SPC EdEditor.getSelected().getObject(0).getName()"), "1 EdB1");

      runScript(std::string("$T::deleteOn = ") + row.callback + ";");
      if (row.deleteKey)
         run("xdotool key Delete");
      else
      {
         if (row.shift)
            run("xdotool keydown shift");
         run("xdotool mousedown 1");
         ASSERT_TRUE(pumpUntil(locked));
         moveTo(row.to.x, row.to.y);
         run("xdotool mouseup 1");
         if (row.shift)
            run("xdotool keyup shift");
      }
      ASSERT_TRUE(pumpUntil(gone)) << "the editor outlived " << row.callback;
      EXPECT_EQ(eval("isObject(EdEditor)"), "0");
      EXPECT_EQ(eval("EdB1.getGroup().getName()"), row.b1Parent);
      // The game goes on: the window still takes the pointer and the script still runs.
      moveTo(600, 300);
      EXPECT_EQ(eval("isObject(EdRoot) && isObject(EdContent)"), "1");
   }
}
} // namespace
