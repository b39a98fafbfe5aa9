// GuiEditCtrl driven by mouse and key events on a small edited screen: selecting by click,
// shift-click and rubber band, moving with the snap grid and the shift axis lock, dropping into
// another container, resizing by the handles, nudging, aligning, trashing, the clipboard files, the
// active-editor hooks, the cursors, controls deleted under the editor, and what it draws.

#include "gui/editor/guiEditCtrl.h"
#include "guiControls/guiControlsFixture.h"

#include "scene/window/sceneWindow.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "platform/platformFile.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The edited screen: Root fills the editor; A and B are its children, Box a container holding C.
const char* const kScreen =
   "new GuiControlProfile(P0) { modal = true; canKeyFocus = true; };"
   "new GuiControl(T9) { profile = P0; extent = \"640 480\";"
   "  new GuiEditCtrl(T0) { profile = P0; extent = \"640 480\";"
   "    new GuiControl(T1) { profile = P0; extent = \"640 480\";"
   "      new GuiControl(T2) { profile = P0; position = \"10 10\"; extent = \"50 20\"; };"
   "      new GuiControl(T3) { profile = P0; position = \"100 10\"; extent = \"50 20\"; };"
   "      new GuiControl(T4) { profile = P0; position = \"200 100\"; extent = \"200 200\"; isContainer = true;"
   "        new GuiControl(T5) { profile = P0; position = \"10 10\"; extent = \"30 30\"; };"
   "      };"
   "    };"
   "  };"
   "};";

// Every callback appends "name" or "name:argument" to $T::log, an argument naming a control by its
// name and the selection set by its member names.
const char* const kLogCallbacks =
   "function logName(%id) { if (isObject(%id) && %id.getName() !$= \"\") return %id.getName(); return %id; }"
   "function logSet(%set) { %t = \"\"; for (%i = 0; %i < %set.getCount(); %i++) %t = %t @ (%i ? \",\" : \"\") @ "
   "  logName(%set.getObject(%i)); return \"[\" @ %t @ \"]\"; }"
   "function T0::onClearSelected(%this) { $T::log = $T::log @ \"clear \"; }"
   "function T0::onAddSelected(%this, %id) { $T::log = $T::log @ \"add:\" @ logName(%id) @ \" \"; }"
   "function T0::onRemoveSelected(%this, %id) { $T::log = $T::log @ \"remove:\" @ logName(%id) @ \" \"; }"
   "function T0::onSelect(%this, %id) { $T::log = $T::log @ \"select:\" @ logName(%id) @ \" \"; }"
   "function T0::onPreEdit(%this, %set) { $T::log = $T::log @ \"preEdit:\" @ logSet(%set) @ \" \"; }"
   "function T0::onPostEdit(%this, %set) { $T::log = $T::log @ \"postEdit:\" @ logSet(%set) @ \" \"; }"
   "function T0::onAddNewCtrl(%this, %id) { $T::log = $T::log @ \"new:\" @ logName(%id) @ \" \"; }"
   "function T0::onAddNewCtrlSet(%this, %set) { $T::log = $T::log @ \"newSet:\" @ %set.getCount() @ \" \"; }"
   "function T0::onSelectionParentChange(%this) { $T::log = $T::log @ \"parentChange \"; }"
   "function T0::onPreSelectionNudged(%this, %set) { $T::log = $T::log @ \"preNudge:\" @ logSet(%set) @ \" \"; }"
   "function T0::onPostSelectionNudged(%this, %set) { $T::log = $T::log @ \"postNudge:\" @ logSet(%set) @ \" \"; }"
   "function T0::onSelectionMoved(%this, %id) { $T::log = $T::log @ \"moved:\" @ logName(%id) @ \" \"; }"
   "function T0::onTrashSelection(%this, %set) { $T::log = $T::log @ \"trash:\" @ logSet(%set) @ \" \"; }"
   "function T0::onDelete(%this) { $T::log = $T::log @ \"delete \"; }"
   "function T0::onControlInspectPreApply(%this, %id) { $T::log = $T::log @ \"preApply:\" @ logName(%id) @ \" \"; }"
   "function T0::onControlInspectPostApply(%this, %id) { $T::log = $T::log @ \"postApply:\" @ logName(%id) @ \" \"; }";

// Every test starts from the same woken screen and calls the editor's handlers directly, without
// the canvas choosing the target. The editor sits at (0, 0), so mouse points are canvas points as
// well. In the comments below, A is T2, B is T3, Box is T4, C is T5 and the root is T1.
class EditCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // The two preferences are blanked before the editor exists, because it reads them on waking.
      // A value left by earlier code would otherwise turn the snap grid on and shift the positions
      // the tests expect.
      runScript("$pref::GuiEditor::snap2grid = \"\"; $pref::GuiEditor::snap2gridsize = \"\";");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      runScript(kScreen);
      // The callbacks are defined before the canvas wakes the editor. Whatever waking and setRoot
      // report is then wiped by clearLog at the end, so a test's log holds only its own events.
      runScript(kLogCallbacks);
      canvas->setContent(control("T9"));
      editor = control<GuiEditCtrl>("T0");
      ASSERT_NE(editor, nullptr);
      runScript("T0.setRoot(T1);");
      clearLog();
   }
   void TearDown() override
   {
      // Asking for the current canvas covers a SetUp that stopped before setCanvas. The canvas
      // goes before the base class tears down what it set up.
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      // TheAwakeEditorIsTheActiveOne leaves snapping preferences behind, and waking writes them
      // back too, so they are removed here.
      runScript("deleteVariables(\"$pref::GuiEditor::*\");");
      GuiControlsTest::TearDown();
   }

   // Each callback appends its entry with a trailing space. The trim lets the expected strings end
   // at the last entry.
   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }
   /// The names of the selected controls, comma-separated.
   std::string selection()
   {
      // The names come in the order the editor holds them, which the tests rely on: "T2,T3" means
      // A was added first. A control without a name appears by its id.
      std::string names;
      for (GuiControl* c : editor->getSelection())
      {
         if (!names.empty())
            names += ',';
         names += c->getName() ? c->getName() : c->getIdString();
      }
      return names;
   }
   // Gives "x y width height" relative to the parent, not to the canvas. C reads "10 10 30 30"
   // although it is drawn at (210, 110).
   std::string bounds(const char* name)
   {
      const RectI r = control(name)->getBounds();
      return std::to_string(r.point.x) + " " + std::to_string(r.point.y) + " " + std::to_string(r.extent.x) + " " +
             std::to_string(r.extent.y);
   }
   void click(S32 x, S32 y, U8 modifier = 0)
   {
      editor->onMouseDown(mouse(x, y, 1, modifier));
      editor->onMouseUp(mouse(x, y, 1, modifier));
   }
   // Sends a single motion event straight to the end point, so the editor sees one jump instead of
   // a path. Tests that depend on intermediate steps send their own events.
   void drag(Point2I from, Point2I to, U8 modifier = 0)
   {
      editor->onMouseDown(mouse(from.x, from.y, 1, modifier));
      editor->onMouseDragged(mouse(to.x, to.y, 1, modifier));
      editor->onMouseUp(mouse(to.x, to.y, 1, modifier));
   }
   void render()
   {
      // The recorded calls are dropped first, so drawnShapes afterwards lists the shapes of
      // exactly one frame, in drawing order.
      gl->clear();
      editor->onRender(editor->localToGlobalCoord(Point2I(0, 0)), RectI(0, 0, 640, 480));
   }

   GuiCanvas* canvas = nullptr;
   GuiEditCtrl* editor = nullptr;
};

TEST_F(EditCtrlTest, ClicksAndShiftClicksChooseTheSelectionAndTheAddSet)
{
   click(20, 15);
   EXPECT_EQ(selection(), "T2");
   EXPECT_EQ(editor->getAddSet(), control("T1"));
   // There is no preEdit here: a press on an unselected control only selects it. A move needs a
   // press on a control that is already selected, which is why the move tests click first and then
   // press again.
   EXPECT_EQ(log(), "clear add:T2 select:T2");

   // Shift adds a sibling; a shift-click on a selected control takes it out.
   clearLog();
   click(110, 15, SI_LSHIFT);
   EXPECT_EQ(selection(), "T2,T3");
   click(20, 15, SI_RSHIFT);
   EXPECT_EQ(selection(), "T3");
   // onSelect is reported only when a click ends with a single control selected. After the first
   // shift-click there are two, so only add:T3 appears; after the second, B alone is left and
   // select:T3 follows.
   EXPECT_EQ(log(), "add:T3 remove:T2 select:T3");
   EXPECT_EQ(editor->getDragMode(), GuiEditCtrl::DragNone);

   // Shift on a control of another container replaces the selection and switches the add set.
   clearLog();
   click(215, 115, SI_LSHIFT);
   EXPECT_EQ(selection(), "T5");
   EXPECT_EQ(editor->getAddSet(), control("T4"));
   EXPECT_EQ(log(), "clear add:T5 select:T5");

   // The root, when it is not the add set, leaves the selection alone.
   clearLog();
   editor->onMouseDown(mouse(600, 450));
   EXPECT_EQ(editor->getDragMode(), GuiEditCtrl::DragNone);
   editor->onMouseUp(mouse(600, 450));
   EXPECT_EQ(selection(), "T5");
   EXPECT_EQ(editor->getAddSet(), control("T4"));
   // The press changes nothing, yet the release still reports the one control that is selected.
   EXPECT_EQ(log(), "select:T5");
}

TEST_F(EditCtrlTest, TheRubberBandTakesChildrenWhollyInsideBothEndsIncluded)
{
   click(20, 15);
   click(110, 15, SI_LSHIFT);
   clearLog();
   // From the add set's own background: the selection is cleared and the band begins.
   editor->onMouseDown(mouse(5, 5));
   // The click on A made the root the add set, so a press on the root's empty area starts a band.
   // In the previous test the same kind of press did nothing, because the add set was Box.
   EXPECT_EQ(editor->getDragMode(), GuiEditCtrl::DragRubberBand);
   editor->onMouseDragged(mouse(300, 300));
   // Up at B's lower-right pixel exactly: B lies inside; Box reaches past the band.
   editor->onMouseUp(mouse(149, 29));
   // B covers x 100 to 149 and y 10 to 29, so a band ending at (149, 29) just holds it. Box starts
   // at (200, 100) and lies outside this band.
   EXPECT_EQ(selection(), "T2,T3");
   EXPECT_EQ(log(), "clear add:T2 add:T3");
   EXPECT_EQ(editor->getDragMode(), GuiEditCtrl::DragNone);

   // One pixel short of B, with shift: the selection is kept and only A would be added again.
   editor->onMouseDown(mouse(5, 5, 1, SI_LSHIFT));
   editor->onMouseUp(mouse(148, 29, 1, SI_LSHIFT));
   // B stays because shift keeps the old selection, not because the band reached it. A is inside
   // the band and already selected, and it still appears once.
   EXPECT_EQ(selection(), "T2,T3");
   // Dragged up and to the left: A lies inside, B begins at x 100.
   runScript("T0.clearSelection();");
   editor->onMouseDown(mouse(99, 35));
   // No motion event comes between press and release, so the release point alone must set the
   // band's far corner. The corners are also put in order: x 5 to 99 and y 5 to 35 hold A at 10 to
   // 59 and 10 to 29.
   editor->onMouseUp(mouse(5, 5));
   EXPECT_EQ(selection(), "T2");
}

TEST_F(EditCtrlTest, MovingSnapsTheGroupCornerAndCarriesTheSwallowedMotion)
{
   // The corner of the group is the smallest x and y of the selected controls, here A's (13, 7).
   // Both coordinates are off the grid, so the first step shows which way snapping rounds.
   runScript("T2.position = \"13 7\"; T3.position = \"40 30\"; T0.setSnapToGrid(10);");
   click(20, 15);
   click(45, 35, SI_LSHIFT);
   clearLog();
   editor->onMouseDown(mouse(20, 15));
   EXPECT_EQ(editor->getDragMode(), GuiEditCtrl::DragMove);
   EXPECT_EQ(log(), "preEdit:[T2,T3]");
   editor->onMouseDragged(mouse(21, 15));
   EXPECT_EQ(bounds("T2"), "10 0 50 20") << "the corner (13, 7) lands on the grid at the first step";
   // B takes the same shift as the corner, (-3, -7), and goes from (40, 30) to (37, 23). It is not
   // snapped by itself, so the distance between the two controls is kept.
   EXPECT_EQ(bounds("T3"), "37 23 50 20");
   // The 3 pixels the snap took are carried: 6 more to the right reach the next line.
   editor->onMouseDragged(mouse(26, 15));
   EXPECT_EQ(bounds("T2"), "10 0 50 20");
   // The position follows from the whole motion since the press: 13 + 7 = 20, exactly on a line.
   // At x 26 it was 19, which rounds down to 10. Adding each step to the snapped position would
   // lose the remainder.
   editor->onMouseDragged(mouse(27, 15));
   EXPECT_EQ(bounds("T2"), "20 0 50 20");
   editor->onMouseUp(mouse(27, 15));
   EXPECT_EQ(log(), "preEdit:[T2,T3] postEdit:[T2,T3]");

   // A drag of 37 pixels moves by whole grid steps.
   drag({30, 5}, {67, 5});
   // From 20, a motion of 37 gives 57, which rounds down to 50.
   EXPECT_EQ(bounds("T2"), "50 0 50 20");
}

TEST_F(EditCtrlTest, ShiftLocksTheAxisNearTheDragStart)
{
   click(20, 15);
   click(110, 15, SI_LSHIFT);
   struct Case
   {
      Point2I to;
      const char* a;
      const char* b;
   };
   // Each drag starts anew from (20, 15) with the controls back at their places.
   const Case cases[] = {
      {{57, 24}, "47 10 50 20", "137 10 50 20"},  // within 9 vertically: y kept
      {{57, 25}, "47 20 50 20", "137 20 50 20"},  // 10 away: free
      {{29, 60}, "10 55 50 20", "100 55 50 20"},  // within 9 horizontally: x kept
      {{25, 18}, "10 10 50 20", "100 10 50 20"},  // both
   };
   for (const Case& c : cases)
   {
      runScript("T2.position = \"10 10\"; T3.position = \"100 10\";");
      editor->onMouseDown(mouse(20, 15));
      // This step without shift first takes the controls off the axis. In the first case A is at
      // (46, 18) after it, and the lock must then bring y back to 10, not just hold back further
      // motion.
      editor->onMouseDragged(mouse(c.to.x - 1, c.to.y - 1));
      editor->onMouseDragged(mouse(c.to.x, c.to.y, 1, SI_LSHIFT));
      editor->onMouseUp(mouse(c.to.x, c.to.y, 1, SI_LSHIFT));
      // The distance is measured from the press at (20, 15). At (57, 24) it is 9 vertically, so y
      // is kept; at (57, 25) it is 10 and A moves by the full (37, 10). At (25, 18) both distances
      // are small and A returns to its start.
      EXPECT_EQ(bounds("T2"), c.a) << c.to.x << "," << c.to.y;
      EXPECT_EQ(bounds("T3"), c.b) << c.to.x << "," << c.to.y;
   }
}

TEST_F(EditCtrlTest, ADropOverAnotherContainerMovesTheUnlockedControlsInto)
{
   runScript("T3.locked = true;");
   click(20, 15);
   click(110, 15, SI_LSHIFT);
   clearLog();
   // A moves by (220, 130) onto Box; B is locked and stays where it is, in the root.
   drag({20, 15}, {240, 145});
   // The release at (240, 145) lies in Box but one pixel to the right of C, which ends at x 239.
   // The container under the mouse takes the control.
   EXPECT_EQ(control("T2")->getParent(), control("T4"));
   EXPECT_EQ(control("T2")->localToGlobalCoord(Point2I(0, 0)), Point2I(230, 140));
   // Changing the parent must not move the control on screen. A is at (230, 140) on the canvas,
   // and minus Box's (200, 100) this gives (30, 40).
   EXPECT_EQ(bounds("T2"), "30 40 50 20");
   EXPECT_EQ(control("T3")->getParent(), control("T1"));
   EXPECT_EQ(bounds("T3"), "100 10 50 20");
   EXPECT_EQ(editor->getAddSet(), control("T4"));
   EXPECT_EQ(selection(), "T2,T3") << "the selection is kept";
   // The change of parent falls between preEdit and postEdit, inside the bracket of the edit. The
   // locked B is still listed in both, since the sets name the whole selection.
   EXPECT_EQ(log(), "preEdit:[T2,T3] parentChange postEdit:[T2,T3]");

   // Back out into the root.
   runScript("T0.clearSelection(); T0.addSelection(T2.getId());");
   // A now covers (230, 140) to (279, 159) on the canvas, so the press lands on it. The motion of
   // (-200, -130) takes it to (30, 10), and the root at (0, 0) leaves these numbers unchanged as
   // local ones.
   drag({235, 145}, {35, 15});
   EXPECT_EQ(control("T2")->getParent(), control("T1"));
   EXPECT_EQ(bounds("T2"), "30 10 50 20");
}

TEST_F(EditCtrlTest, HandlesResizeTheSingleSelection)
{
   struct Case
   {
      const char* name;
      Point2I handle; // where the press lands (A's handles, A at 100 100 50 20, min extent 8 2)
      Point2I to;
      S32 grid;
      const char* expected;
   };
   // The dragged edge goes to the mouse itself instead of moving by the distance dragged: right at
   // x 180 gives 180 - 100 = 80 wide. An edge handle ignores the other axis. With the grid, the
   // mouse point is rounded down first, so (187, 133) counts as (180, 130) and gives 80 by 30. At
   // the minimum extent the opposite edge stays: 150 - 8 = 142 for the left handle.
   const Case cases[] = {
      {"right", {153, 109}, {180, 200}, 0, "100 100 80 20"},
      {"bottom", {124, 123}, {0, 150}, 0, "100 100 50 50"},
      {"left", {96, 109}, {90, 0}, 0, "90 100 60 20"},
      {"left below the min extent keeps the right edge", {96, 109}, {147, 0}, 0, "142 100 8 20"},
      {"top below the min extent keeps the bottom edge", {124, 96}, {0, 200}, 0, "100 118 50 2"},
      {"top-left", {96, 96}, {95, 97}, 0, "95 97 55 23"},
      {"bottom-right with grid", {153, 123}, {187, 133}, 10, "100 100 80 30"},
      {"left with grid", {96, 109}, {77, 0}, 10, "70 100 80 20"},
      {"top-right", {153, 96}, {170, 90}, 0, "100 90 70 30"},
      {"bottom-left", {96, 123}, {80, 130}, 0, "80 100 70 30"},
   };
   for (const Case& c : cases)
   {
      runScript("T2.position = \"100 100\"; T2.extent = \"50 20\"; T0.setSnapToGrid(" + std::to_string(c.grid) + ");");
      // The selection was cleared at the end of the previous case, so this click selects A anew
      // and does not start a move.
      click(120, 110);
      ASSERT_EQ(selection(), "T2");
      clearLog();
      editor->onMouseDown(mouse(c.handle.x, c.handle.y));
      // The handles lie outside the control, over the root, which is the add set. They must be
      // tested before the control under the mouse, or this press would begin a rubber band.
      EXPECT_EQ(editor->getDragMode(), GuiEditCtrl::DragResize) << c.name;
      editor->onMouseDragged(mouse(c.to.x, c.to.y));
      editor->onMouseUp(mouse(c.to.x, c.to.y));
      EXPECT_EQ(bounds("T2"), c.expected) << c.name;
      // With one control selected, onSelect comes once for the motion and once for the release,
      // and postEdit closes the edit.
      EXPECT_EQ(log(), "preEdit:[T2] select:T2 select:T2 postEdit:[T2]") << c.name;
      runScript("T0.clearSelection();");
   }
   // Handle hits: the eight centres, 4 pixels around, and nothing between.
   const RectI box(100, 100, 50, 20);
   // The result is a sum of edge bits: 1 left, 2 right, 4 top, 8 bottom. A corner combines two of
   // them, so top-left is 5 and bottom-right is 10; 0 means no handle. Centres lie 4 pixels
   // outside the edges, here at x 96, 124, 153 and y 96, 109, 123. The point (157, 100) is 4 away
   // from (153, 96) and still hits, while (158, 109) is 5 away from its nearest centre and misses.
   EXPECT_EQ(GuiEditCtrl::handleAt({96, 96}, box), 5u);
   EXPECT_EQ(GuiEditCtrl::handleAt({124, 92}, box), 4u);
   EXPECT_EQ(GuiEditCtrl::handleAt({157, 100}, box), 6u);
   EXPECT_EQ(GuiEditCtrl::handleAt({92, 127}, box), 9u);
   EXPECT_EQ(GuiEditCtrl::handleAt({124, 127}, box), 8u);
   EXPECT_EQ(GuiEditCtrl::handleAt({153, 123}, box), 10u);
   EXPECT_EQ(GuiEditCtrl::handleAt({96, 109}, box), 1u);
   EXPECT_EQ(GuiEditCtrl::handleAt({153, 113}, box), 2u);
   EXPECT_EQ(GuiEditCtrl::handleAt({110, 110}, box), 0u);
   EXPECT_EQ(GuiEditCtrl::handleAt({158, 109}, box), 0u);
}

TEST_F(EditCtrlTest, LockedControlsAreNeitherMovedNorResizedByTheMouse)
{
   runScript("T2.locked = true;");
   click(20, 15);
   drag({20, 15}, {50, 50});
   EXPECT_EQ(bounds("T2"), "10 10 50 20");
   // The point (63, 19) is the centre of A's right handle: the last column is 59, plus 4. The lock
   // therefore holds for resizing as well as for the move before it.
   drag({63, 19}, {100, 19});
   EXPECT_EQ(bounds("T2"), "10 10 50 20");
   // Nudging does not ask.
   runScript("T0.moveSelection(5, 0);");
   EXPECT_EQ(bounds("T2"), "15 10 50 20");
}

TEST_F(EditCtrlTest, ASceneWindowResizedByAHandleReportsItsNewBounds)
{
   runScript("new z2dSceneWindow(T6) { profile = P0; position = \"300 20\"; extent = \"100 80\"; };"
             "T1.add(T6);"
             "function T6::onExtentChange(%this, %bounds) { $T::log = $T::log @ \"extent:\" @ %bounds @ \" \"; }");
   click(350, 50);
   clearLog();
   // The lower-right handle is at (403, 103): the last pixel (399, 99) plus 4 each way. Dragging
   // it to (420, 130) gives 420 - 300 = 120 and 130 - 20 = 110.
   editor->onMouseDown(mouse(403, 103));
   editor->onMouseDragged(mouse(420, 130));
   editor->onMouseUp(mouse(420, 130));
   EXPECT_EQ(bounds("T6"), "300 20 120 110");
   // The new bounds are reported while the drag runs, before onSelect. The release at the same
   // point changes nothing and brings no second report.
   EXPECT_EQ(log(), "preEdit:[T6] extent:300 20 120 110 select:T6 select:T6 postEdit:[T6]");
}

TEST_F(EditCtrlTest, NudgesGoToTheNextGridLine)
{
   struct Case
   {
      S32 grid;
      S32 x;
      Point2I delta;
      S32 expectedX;
   };
   // With a grid, the delta gives only the direction here, and the control goes to the next line
   // that way: 8 and 9 both go to 16, and 9 goes back to 8. A negative position must round away
   // from zero, so -2 moves left to -8. With grid 0 the delta is added as it is, and an axis with
   // delta 0 stays off the grid.
   const Case cases[] = {
      {8, 8, {1, 0}, 16}, {8, 9, {1, 0}, 16}, {8, 9, {-1, 0}, 8}, {8, 16, {-1, 0}, 8},
      {8, -2, {-1, 0}, -8}, {0, 9, {1, 0}, 10}, {8, 9, {0, 1}, 9},
   };
   click(20, 15);
   for (const Case& c : cases)
   {
      runScript("T2.position = \"" + std::to_string(c.x) + " 10\"; T0.setSnapToGrid(" + std::to_string(c.grid) + ");");
      clearLog();
      runScript("T0.moveSelection(" + std::to_string(c.delta.x) + ", " + std::to_string(c.delta.y) + ");");
      EXPECT_EQ(control("T2")->getPosition().x, c.expectedX) << c.grid << " " << c.x << " " << c.delta.x;
      EXPECT_EQ(log(), "preNudge:[T2] postNudge:[T2] moved:T2");
   }
   // Locked controls move too, and every selected control by itself.
   runScript("T2.position = \"9 10\"; T3.position = \"12 3\"; T3.locked = 1; T0.addSelection(T3.getId()); T0.setSnapToGrid(8);"
             "T0.moveSelection(0, 1);");
   // Unlike a move by the mouse, a nudge does not treat the selection as a group. A goes from y 10
   // to 16 and B from 3 to 8, so their distance changes. Their x values, 9 and 12, stay off the
   // grid.
   EXPECT_EQ(bounds("T2"), "9 16 50 20");
   EXPECT_EQ(bounds("T3"), "12 8 50 20");
}

TEST_F(EditCtrlTest, JustifyFollowsTheTable)
{
   struct Case
   {
      S32 mode;
      const char *a, *b, *c;
   };
   // A 10 wide at (0, 0), B 20 wide at (40, 12), C 30 wide at (15, 50), each 10 high.
   const Case cases[] = {
      {0, "0 0", "0 12", "0 50"},   {1, "25 0", "20 12", "15 50"}, {2, "50 0", "40 12", "30 50"},
      {3, "0 0", "40 0", "15 0"},   {4, "0 50", "40 50", "15 50"}, {5, "0 0", "40 25", "15 50"},
      {6, "0 0", "40 12", "10 50"}, {7, "0 0", "40 12", "15 50"},  {-1, "0 0", "40 12", "15 50"},
   };
   for (const Case& c : cases)
   {
      // C has another parent than A and B, yet the table treats all three positions alike.
      // Justifying works on local positions and does not convert them to the canvas.
      runScript("T2.position = \"0 0\"; T2.extent = \"10 10\"; T3.position = \"40 12\"; T3.extent = \"20 10\";"
                "T5.position = \"15 50\"; T5.extent = \"30 10\";"
                "T0.clearSelection(); T0.addSelection(T2.getId()); T0.addSelection(T3.getId()); T0.addSelection(T5.getId());");
      runScript("T0.justify(" + std::to_string(c.mode) + ");");
      auto at = [](const char* name) {
         const Point2I p = control(name)->getPosition();
         return std::to_string(p.x) + " " + std::to_string(p.y);
      };
      EXPECT_EQ(at("T2"), c.a) << c.mode;
      EXPECT_EQ(at("T3"), c.b) << c.mode;
      EXPECT_EQ(at("T5"), c.c) << c.mode;
   }
   // Three controls 10 high spanning 0..50 are spaced at 0, 20 and 40.
   runScript("T2.position = \"0 0\"; T3.position = \"0 5\"; T5.position = \"0 40\"; T0.justify(5);");
   EXPECT_EQ(control("T2")->getPosition().y, 0);
   // The selection of the last case is still in place. The free height is 50 - 30 = 20, so each
   // gap is 10, and B goes to 0 + 10 + 10 = 20.
   EXPECT_EQ(control("T3")->getPosition().y, 20);
   EXPECT_EQ(control("T5")->getPosition().y, 40);
   // One selected control: nothing.
   runScript("T3.position = \"40 12\"; T0.clearSelection(); T0.addSelection(T3.getId()); T0.justify(0);");
   EXPECT_EQ(bounds("T3"), "40 12 20 10");
}

TEST_F(EditCtrlTest, OrderTrashAndTheScriptSurface)
{
   SimGroup* root = control("T1");
   click(20, 15);
   runScript("T0.bringToFront();");
   // The order of the children is the drawing order, so the front is the last place in the group
   // and the back is the first.
   EXPECT_EQ(root->last(), control("T2"));
   runScript("T0.pushToBack();");
   EXPECT_EQ(root->first(), control("T2"));
   // With two selected neither moves anything.
   runScript("T0.addSelection(T3.getId()); T0.bringToFront();");
   EXPECT_EQ(root->first(), control("T2"));

   EXPECT_EQ(runScript("return T0.getSelected().getCount() SPC T0.getSelected().getObject(1).getName();"), "2 T3");
   EXPECT_EQ(runScript("return T0.getTrash().getClassName() SPC T0.getUndoManager().getClassName();"),
             "SimGroup UndoManager");
   EXPECT_EQ(runScript("return T0.getCurrentAddSet() == T1.getId();"), "1");
   // The editor's own parts cannot be deleted by script.
   runScript("T0.getTrash().delete(); T0.getSelected().delete(); T0.getUndoManager().delete();");
   EXPECT_EQ(runScript("return isObject(T0.getTrash()) && isObject(T0.getUndoManager());"), "1");

   ConsoleCapture capture;
   runScript("T0.setCurrentAddSet(NoSuchControl);");
   EXPECT_TRUE(capture.contains("setCurrentAddSet(): Invalid control: NoSuchControl"));
   // A name that finds no control is reported on the console, and the selection survives the
   // failed call.
   EXPECT_EQ(selection(), "T2,T3");

   // Ctrl+Backspace is left to others; Delete trashes and reports.
   clearLog();
   EXPECT_FALSE(editor->onKeyDown(key(KeyCode::KeyBackspace, SI_LCTRL)));
   EXPECT_EQ(selection(), "T2,T3");
   EXPECT_FALSE(editor->onKeyDown(key(KeyCode::KeyA)));
   EXPECT_TRUE(editor->onKeyDown(key(KeyCode::KeyDelete)));
   // The key reports onTrashSelection and then onDelete. The script call deleteSelection further
   // down reports only the trash.
   EXPECT_EQ(log(), "trash:[T2,T3] delete");
   EXPECT_EQ(selection(), "");
   // Trashed controls are moved into the editor's trash group, not destroyed, so they can still be
   // found by name afterwards.
   EXPECT_EQ(control("T2")->getGroup(), editor->getTrash());
   EXPECT_EQ(runScript("return T0.getTrash().getCount();"), "2");
   clearLog();
   runScript("T0.select(T5); T0.deleteSelection();");
   EXPECT_EQ(log(), "clear add:T5 trash:[T5]");
   EXPECT_EQ(runScript("return T0.getTrash().getCount();"), "3");

   // The editor itself in its selection is never put into its own trash.
   runScript("T0.addSelection(T0.getId()); T0.addSelection(T9.getId()); T0.deleteSelection();");
   // T9 contains the editor. The trash belongs to the editor, so moving the editor there would put
   // it under an object of its own.
   EXPECT_EQ(editor->getParent(), control("T9"));

   // Editing off: keys go the usual way, the mouse does nothing.
   runScript("T0.toggle();");
   EXPECT_FALSE(editor->isEditing());
   click(110, 15);
   EXPECT_EQ(selection(), "");
}

TEST_F(EditCtrlTest, NewControlsAndSelectionCommands)
{
   runScript("T0.setCurrentAddSet(T4); T0.addNewCtrl(new GuiControl(T6) { profile = P0; });");
   // A new control goes into the current add set, not into the root, and becomes the selection.
   EXPECT_EQ(control("T6")->getParent(), control("T4"));
   EXPECT_EQ(selection(), "T6");
   EXPECT_EQ(log(), "clear clear add:T6 new:T6");
   clearLog();
   runScript("T0.select(T1);");
   // The root cannot be a selected control. Selecting it clears the selection and makes it the add
   // set.
   EXPECT_EQ(selection(), "");
   EXPECT_EQ(editor->getAddSet(), control("T1"));
   runScript("T0.selectAll();");
   EXPECT_EQ(selection(), "T2,T3,T4");
   // The first clear is from select(T1), the second from selectAll. Only direct children of the
   // add set are taken, so C inside Box and T6 beside it are left out.
   EXPECT_EQ(log(), "clear clear add:T2 add:T3 add:T4");
   runScript("T0.removeSelection(T3.getId()); T0.removeSelection(12345678);");
   // An id that belongs to no object is ignored.
   EXPECT_EQ(selection(), "T2,T4");
   runScript("T0.select(NoSuchControl); T0.setRoot(NoSuchControl);");
   EXPECT_EQ(selection(), "T2,T4");
}

TEST_F(EditCtrlTest, TheClipboardRoundTrip)
{
   // Like every save, the clipboard goes under the per-user folder (here one of the test's own),
   // never into the game's folder the script names.
   const std::string userData = dir.path().string() + "/home";
   const char* previousUserData = std::getenv("XDG_DATA_HOME");
   // The value is copied because the setenv below may invalidate the pointer that getenv returned.
   const std::string previous = previousUserData ? previousUserData : "";
   setenv("XDG_DATA_HOME", userData.c_str(), 1);
   // A destructor puts the variable back, so this also happens when an ASSERT leaves the test
   // early. The flag tells an unset variable from an empty one, which the string alone cannot.
   struct RestoreUserData
   {
      const std::string& previous;
      bool had;
      ~RestoreUserData() { had ? setenv("XDG_DATA_HOME", previous.c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
   } restore{previous, previousUserData != nullptr};

   const std::string file = dir.path().string() + "/clip.gui";
   const std::string saved = getPrefsPath(file.c_str());
   // This stops the test before anything is written if the save path does not lie under the test's
   // own folder.
   ASSERT_EQ(saved.compare(0, userData.size(), userData), 0) << saved;
   runScript("T0.saveSelection(\"" + file + "\");");
   EXPECT_FALSE(std::filesystem::exists(saved)) << "an empty selection writes no file";

   runScript("T2.tooltip = \"first\"; T2.hovertime = 500; T0.select(T2); T0.addSelection(T4.getId());"
             "T0.saveSelection(\"" + file + "\");");
   ASSERT_TRUE(std::filesystem::exists(saved));
   EXPECT_FALSE(std::filesystem::exists(file)) << "the game's folder is left alone";
   // Saving uses an object named guiClipboard, which must be gone afterwards; loading is checked
   // for the same below.
   EXPECT_EQ(runScript("return isObject(guiClipboard);"), "0");
   EXPECT_EQ(control("T4")->getParent(), control("T1")) << "saving leaves the controls where they were";

   // Into another root: the same controls with their fields, children included.
   runScript("new GuiControl(T7) { profile = P0; extent = \"300 300\"; }; T9.add(T7); T0.setRoot(T7);");
   clearLog();
   runScript("T0.loadSelection(\"" + file + "\");");
   GuiControl* pasted = control("T7");
   ASSERT_EQ(pasted->size(), 2u);
   EXPECT_EQ(log(), "clear add:T2 add:T4 newSet:2");
   // The pasted controls carry the same names as the originals, which still exist. They are
   // therefore reached by their index in T7, since a lookup by name could find the original.
   EXPECT_EQ(runScript("return T7.getObject(0).tooltip SPC T7.getObject(0).hovertime SPC T7.getObject(0).extent;"),
             "first 500 50 20");
   EXPECT_EQ(runScript("return T7.getObject(1).getCount() SPC T7.getObject(1).getObject(0).position;"), "1 10 10");
   EXPECT_EQ(runScript("return isObject(guiClipboard);"), "0");
   EXPECT_EQ(editor->getSelection().size(), 2u);

   // A script that makes no clipboard adds nothing.
   const std::string other = dir.path().string() + "/other.cs";
   {
      // Written through the resource manager, which then knows the file is there.
      FileStream stream;
      ASSERT_TRUE(ResourceManager::openFileForWrite(stream, other.c_str(), FileStream::Write));
      stream.writeLine("$T::ran = 1;");
   }
   clearLog();
   ConsoleCapture capture;
   runScript("T0.loadSelection(\"" + other + "\");");
   // This shows that the file was found and run. Without it, the empty log below would also pass
   // if the script had never been executed.
   EXPECT_EQ(runScript("return $T::ran;"), "1") << ::testing::PrintToString(capture.texts());
   EXPECT_EQ(log(), "");
   EXPECT_EQ(pasted->size(), 2u);
}

TEST_F(EditCtrlTest, TheAwakeEditorIsTheActiveOne)
{
   EXPECT_EQ(GuiEditCtrl::getActiveEditor(), editor);
   GuiEditorHooks& hooks = GuiEditorHooks::get();
   EXPECT_TRUE(hooks.isActive());
   EXPECT_EQ(hooks.getCurrentAddSet(), static_cast<SimSet*>(control("T1")));
   control("T3")->inspectPreApply();
   control("T3")->inspectPostApply();
   // The calls were made on B, but the callbacks are those of the editor: the active editor is
   // told about inspector changes to any control it is asked about here, through the hooks.
   EXPECT_EQ(log(), "preApply:T3 postApply:T3");
   // The tab book and pages select through the hooks.
   clearLog();
   hooks.setSelection(control("T3"));
   EXPECT_EQ(selection(), "T3");
   EXPECT_EQ(log(), "clear add:T3");
   hooks.setSelection(control("T1"));
   EXPECT_EQ(selection(), "");

   // The preferences were read and written back.
   EXPECT_EQ(runScript("return $pref::GuiEditor::snap2grid SPC $pref::GuiEditor::snap2gridsize;"), "0 8");
   EXPECT_EQ(editor->getGridSize(), Point2I(0, 0));

   // Taking the content off the canvas puts the editor to sleep, and it stops being the active
   // one. The inspector call on B afterwards must leave the log empty.
   canvas->removeObject(control("T9"));
   EXPECT_EQ(GuiEditCtrl::getActiveEditor(), nullptr);
   EXPECT_FALSE(GuiEditorHooks::get().isActive());
   clearLog();
   control("T3")->inspectPreApply();
   EXPECT_EQ(log(), "");

   // Waking again with snapping on in the preferences; a size of 0 or less means no grid.
   struct Case
   {
      const char* snap;
      const char* size;
      S32 grid;
   };
   // A blank size falls back to 8, but an explicit "0" does not. A valid size counts only while
   // snapping is on.
   const Case cases[] = {{"1", "12", 12}, {"1", "0", 0}, {"1", "-5", 0}, {"0", "12", 0}, {"1", "", 8}};
   for (const Case& c : cases)
   {
      runScript(std::string("$pref::GuiEditor::snap2grid = \"") + c.snap + "\"; $pref::GuiEditor::snap2gridsize = \"" +
                c.size + "\";");
      canvas->setContent(control("T9"));
      EXPECT_EQ(editor->getGridSize(), Point2I(c.grid, c.grid)) << c.snap << " " << c.size;
      EXPECT_EQ(editor->getAddSet(), nullptr) << "the next click makes the root the add set";
      // The editor reads the preferences when it wakes, so each case has to put it to sleep again
      // or the next setContent would not read them.
      canvas->removeObject(control("T9"));
   }
}

TEST_F(EditCtrlTest, ATabClickSwitchesThePageAndSelectsIt)
{
   runScript("new GuiControlProfile(P1) { modal = true; fontType = \"DejaVu Sans\"; fontSize = 14; };"
             "new GuiTabBookCtrl(T6) { profile = P1; position = \"300 200\"; extent = \"200 150\";"
             "  new GuiTabPageCtrl(T7) { profile = P1; text = \"one\"; };"
             "  new GuiTabPageCtrl(T8) { profile = P1; text = \"two\"; }; };"
             "T1.add(T6);");
   GuiTabBookCtrl* book = control<GuiTabBookCtrl>("T6");
   // No frame is drawn in this test, so the step that precedes drawing is called by hand before
   // the tab rectangles are read.
   book->onPreRender();
   ASSERT_GE(book->getTabs().size(), 2u);
   const RectI second = book->getTabs()[1].rect;
   // Tab rectangles are relative to the book, while the mouse needs canvas points. The 2 pixels
   // keep the click off the tab's edge.
   const Point2I onSecond = book->localToGlobalCoord(second.point + Point2I(2, 2));
   runScript("T0.setCurrentAddSet(T6);");
   clearLog();
   click(onSecond.x, onSecond.y);
   EXPECT_EQ(book->getActivePage(), control("T8"));
   EXPECT_EQ(selection(), "T8");
   // The clear and add come from the page being selected through the editor hooks, and the select
   // comes from the release with one control selected.
   EXPECT_EQ(log(), "clear add:T8 select:T8");
}

TEST_F(EditCtrlTest, TheCursorFollowsTheHandleOnceAllSixCursorsExist)
{
   click(20, 15);
   GuiCursor* cursor = nullptr;
   bool show = false;
   editor->getCursor(cursor, show, mouse(63, 19));
   EXPECT_EQ(cursor, nullptr) << "no cursor objects yet";
   runScript("new GuiCursor(MoveCursor); new GuiCursor(UpDownCursor); new GuiCursor(LeftRightCursor);"
             "new GuiCursor(DefaultCursor); new GuiCursor(NESWCursor);");
   editor->getCursor(cursor, show, mouse(63, 19));
   // DefaultCursor is still one of the six required, although no case below expects it as the
   // answer.
   EXPECT_EQ(cursor, nullptr) << "five of six are not enough";
   runScript("new GuiCursor(NWSECursor);");
   struct Case
   {
      Point2I at;
      const char* cursor;
   };
   // A at (10, 10, 50, 20): r = 59, b = 29, cx = 34, cy = 19.
   const Case cases[] = {
      {{6, 6}, "NWSECursor"},     {{63, 33}, "NWSECursor"},     {{63, 6}, "NESWCursor"},
      {{6, 33}, "NESWCursor"},    {{6, 19}, "LeftRightCursor"}, {{63, 19}, "LeftRightCursor"},
      {{34, 6}, "UpDownCursor"},  {{34, 33}, "UpDownCursor"},   {{30, 20}, nullptr},
   };
   for (const Case& c : cases)
   {
      // The pointer is reset so that a cursor left by the previous case cannot pass for this
      // case's answer.
      cursor = nullptr;
      editor->getCursor(cursor, show, mouse(c.at.x, c.at.y));
      EXPECT_TRUE(show);
      EXPECT_EQ(cursor, c.cursor ? control<GuiCursor>(c.cursor) : nullptr) << c.at.x << "," << c.at.y;
   }
   // While moving, away from the handles: the move cursor.
   editor->onMouseDown(mouse(30, 20));
   cursor = nullptr;
   editor->getCursor(cursor, show, mouse(30, 20));
   EXPECT_EQ(cursor, control<GuiCursor>("MoveCursor"));
   editor->onMouseUp(mouse(30, 20));
   runScript("MoveCursor.delete(); UpDownCursor.delete(); LeftRightCursor.delete(); DefaultCursor.delete();"
             "NESWCursor.delete(); NWSECursor.delete();");
   cursor = nullptr;
   editor->getCursor(cursor, show, mouse(6, 6));
   // The point (6, 6) is the top-left handle and gave a cursor before. With the objects deleted,
   // the editor must notice that they are gone and not hand out old pointers.
   EXPECT_EQ(cursor, nullptr);
}

TEST_F(EditCtrlTest, ControlsDeletedUnderTheEditorLeaveItsState)
{
   click(20, 15);
   click(110, 15, SI_LSHIFT);
   // A selected control deleted by script, in the middle of a move.
   editor->onMouseDown(mouse(20, 15));
   // The deleted control is the one the mouse took hold of. The move goes on with what is left of
   // the selection, and B still gets the full motion of (10, 10).
   runScript("T2.delete();");
   EXPECT_EQ(selection(), "T3");
   editor->onMouseDragged(mouse(30, 25));
   editor->onMouseUp(mouse(30, 25));
   EXPECT_EQ(bounds("T3"), "110 20 50 20");
   render();

   // The add set deleted: the root takes its place.
   click(215, 115);
   EXPECT_EQ(editor->getAddSet(), control("T4"));
   runScript("T4.delete();");
   EXPECT_EQ(selection(), "");
   // getCurrentAddSet falls back to the root when the add set is gone. C was inside Box and went
   // with it, so the selection is empty as well.
   EXPECT_EQ(editor->getCurrentAddSet(), control("T1"));
   render();
   click(120, 25);
   EXPECT_EQ(selection(), "T3");

   // A negative grid in the middle of a move: no snapping, no grid drawn.
   runScript("T0.setSnapToGrid(10);");
   editor->onMouseDown(mouse(120, 25));
   runScript("T0.setSnapToGrid(-4);");
   editor->onMouseDragged(mouse(123, 26));
   render();
   // One selected control has eight handles, each drawn with one fill. Grid dots are fills too and
   // would raise the count.
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 8u) << "the handles only";
   editor->onMouseUp(mouse(123, 26));
   // The press happened with a grid of 10, but the motion follows the setting in force when it
   // arrives: (110, 20) plus (3, 1), unrounded.
   EXPECT_EQ(bounds("T3"), "113 21 50 20");

   // The root deleted: nothing is edited any more.
   runScript("T1.delete();");
   EXPECT_EQ(editor->getRoot(), nullptr);
   EXPECT_EQ(editor->getCurrentAddSet(), nullptr);
   EXPECT_EQ(selection(), "");
   render();
   // These events check only that the handlers cope without a root; the script then gets 0 for the
   // missing add set.
   click(120, 15);
   editor->onRightMouseDown(mouse(120, 15));
   drag({5, 5}, {50, 50});
   EXPECT_EQ(runScript("return T0.getCurrentAddSet();"), "0");
}

TEST_F(EditCtrlTest, RightClicksChooseTheAddSet)
{
   editor->onRightMouseDown(mouse(215, 115));
   EXPECT_EQ(editor->getAddSet(), control("T5")) << "the control under the mouse becomes the add set";
   clearLog();
   // C is already the add set, so a second press at the same point goes one level up: its parent
   // Box becomes the add set and C is selected.
   editor->onRightMouseDown(mouse(215, 115));
   EXPECT_EQ(editor->getAddSet(), control("T4"));
   EXPECT_EQ(selection(), "T5");
   EXPECT_EQ(log(), "clear add:T5");
}

// ---- drawing -----------------------------------------------------------------------------------

TEST_F(EditCtrlTest, TheAddSetFrameHandlesAndGuides)
{
   click(215, 115); // C at canvas (210, 110, 30, 30) in Box (200, 100, 200, 200)
   render();
   const std::vector<DrawOp> outlines = drawnShapes(*gl, DrawOp::Outline);
   ASSERT_GE(outlines.size(), 5u);
   // The five rings run from 5 pixels outside Box to 1 pixel outside. Each step moves in by 1,
   // makes the extent 2 smaller and raises alpha by 10, so the last is (199, 99, 202, 202) at
   // alpha 200.
   for (int i = 0; i < 5; ++i)
      EXPECT_EQ(outlines[i], DrawOp::outline(RectI(195 + i, 95 + i, 210 - 2 * i, 210 - 2 * i),
                                             ColorI(50, 101, 152, U8(160 + 10 * i))))
         << i;

   // One selected control, the editor the first responder after the click: black fill, white
   // outline.
   const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 8u);
   // The top-left handle of C is centred at (206, 106), 4 pixels outside its corner. The outline
   // is 8 wide from 202 and the fill is 6 wide from 203, which leaves a ring of one pixel.
   EXPECT_EQ(fills[0], DrawOp::fill(RectI(203, 103, 6, 6), ColorI(0, 0, 0, 255)));
   EXPECT_EQ(outlines[5], DrawOp::outline(RectI(202, 102, 8, 8), ColorI(255, 255, 255, 255)));
   // Five rings of the frame and eight handle outlines. The frame is drawn first, so the handles
   // begin at index 5.
   ASSERT_EQ(outlines.size(), 13u);

   // Guides: x = 210, y = 110, r = 239, b = 139; the editor ends at (640, 480).
   const ColorI nearGuide(0, 255, 0, 153), farGuide(0, 255, 0, 77);
   // The guides extend the edges of C. Those from the editor's left and top borders up to the
   // control are stronger, at alpha 153, and those from its far edges to the other borders are
   // fainter, at alpha 77.
   const std::vector<DrawOp> expectedLines = {
      DrawOp::line(0, 110, 210, 110, nearGuide),   DrawOp::line(210, 0, 210, 110, nearGuide),
      DrawOp::line(0, 139, 210, 139, nearGuide),   DrawOp::line(239, 0, 239, 110, nearGuide),
      DrawOp::line(210, 139, 210, 480, farGuide),  DrawOp::line(239, 139, 239, 480, farGuide),
      DrawOp::line(239, 139, 640, 139, farGuide),  DrawOp::line(239, 110, 640, 110, farGuide),
   };
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Line), expectedLines);

   // Without focus: grey fill; several selected: white fill, black outline.
   control("T3")->setFirstResponder();
   render();
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill)[0].color, ColorI(128, 128, 128, 255));
   editor->setFirstResponder();
   runScript("T0.addSelection(T4.getId());");
   render();
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill)[0].color, ColorI(255, 255, 255, 255));
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Outline)[5].color, ColorI(0, 0, 0, 255));
   // Both C and Box are selected now, with eight handles each.
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 16u);
}

TEST_F(EditCtrlTest, GridDotsWhileMovingAndTheRubberBand)
{
   runScript("T4.extent = \"40 26\"; T0.setSnapToGrid(10);");
   click(215, 115);
   render();
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 8u) << "no dots while not moving";
   // C is already selected, so this press alone starts a move. The dots appear without any motion.
   editor->onMouseDown(mouse(215, 115));
   render();
   std::vector<DrawOp> dots;
   // Handles are fills as well, so the dots are picked out by their colour.
   for (const DrawOp& op : drawnShapes(*gl, DrawOp::Fill))
      if (op.color == ColorI(50, 50, 254, 200))
         dots.push_back(op);
   // Box at (200, 100), 40 x 26: dots at x 210, 220, 230 and y 110, 120.
   ASSERT_EQ(dots.size(), 6u);
   EXPECT_EQ(dots[0], DrawOp::fill(RectI(210, 110, 1, 1), ColorI(50, 50, 254, 200)));
   EXPECT_EQ(dots[5], DrawOp::fill(RectI(230, 120, 1, 1), ColorI(50, 50, 254, 200)));
   editor->onMouseUp(mouse(215, 115));

   // A grid finer than 6 is drawn at four times its step.
   runScript("T4.extent = \"50 50\"; T0.setSnapToGrid(2);");
   editor->onMouseDown(mouse(215, 115));
   render();
   U32 count = 0;
   for (const DrawOp& op : drawnShapes(*gl, DrawOp::Fill))
      count += op.color == ColorI(50, 50, 254, 200);
   // The step is 2 * 4 = 8, so in 50 pixels there are dots at 8, 16, 24, 32, 40 and 48 on each
   // axis: 6 * 6 = 36. At the true step of 2 there would be 24 * 24 = 576.
   EXPECT_EQ(count, 36u);
   editor->onMouseUp(mouse(215, 115));

   // The rubber band in white, both ends included.
   runScript("T0.setCurrentAddSet(T1);");
   editor->onMouseDown(mouse(150, 400));
   editor->onMouseDragged(mouse(100, 420));
   render();
   const std::vector<DrawOp> outlines = drawnShapes(*gl, DrawOp::Outline);
   ASSERT_FALSE(outlines.empty());
   // The band was dragged to the left, so its corners are put in order first. Counting both ends
   // gives 150 - 100 + 1 = 51 by 420 - 400 + 1 = 21. It is the last outline, drawn over the frame.
   EXPECT_EQ(outlines.back(), DrawOp::outline(RectI(100, 400, 51, 21), ColorI(255, 255, 255, 255)));
   editor->onMouseUp(mouse(100, 420));
}
} // namespace
