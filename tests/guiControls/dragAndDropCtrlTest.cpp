// The drag control on the canvas: the enter, exit, dragged and dropped callbacks with the payload
// and the control's centre, the search up the ancestors for a control that answers, a target
// that only takes drops, no callbacks without a payload, the grab point, the mouse taken from
// another control, and deleting itself and its payload after the release (also when the drop
// callback deletes its own target).

#include "gui/containers/guiDragAndDropControl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "sim/simManager.h"

#include <gtest/gtest.h>

namespace
{
/// A control that notes when the mouse leaves it.
class LeaveNotingCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(LeaveNotingCtrl);
   void onMouseLeave(const GuiEvent& event) override { ++leaves; }
   int leaves = 0;
};
IMPLEMENT_CONOBJECT(LeaveNotingCtrl);

class DragAndDropCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      // Three targets side by side: A answers everything, B answers nothing but sits in a panel
      // that answers entering and leaving, D only takes drops.
      runScript(R"(
         $T::log = "";
         function note(%what) { $T::log = $T::log @ %what @ "; "; }
         new GuiControlProfile(Modal) { modal = true; };
         new GuiControl(Screen) { profile = Modal; extent = "640 480";
            new GuiControl(A) { profile = Modal; position = "0 0"; extent = "200 200"; };
            new GuiControl(Panel) { profile = Modal; position = "200 0"; extent = "200 200";
               new GuiControl(B) { profile = Modal; position = "50 50"; extent = "100 100"; }; };
            new GuiControl(D) { profile = Modal; position = "400 0"; extent = "200 200"; };
         };
         function A::onControlDragEnter(%this, %payload, %at) { note("enter A" SPC %payload.getName() SPC %at); }
         function A::onControlDragExit(%this, %payload, %at) { note("exit A" SPC %at); }
         function A::onControlDragged(%this, %payload, %at) { note("over A" SPC %at); }
         function A::onControlDropped(%this, %payload, %at) { note("drop A" SPC %at); }
         function Panel::onControlDragEnter(%this, %payload, %at) { note("enter Panel"); }
         function Panel::onControlDragExit(%this, %payload, %at) { note("exit Panel"); }
         function D::onControlDropped(%this, %payload, %at) { note("drop D" SPC %payload.getName() SPC %at); }
      )");
      canvas->setContent(control("Screen"));
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      runScript("Modal.delete();");
      GuiControlsTest::TearDown();
   }

   /// Drag control "Drag" 40 x 40 at 0 0 in the screen, with a payload unless told otherwise.
   GuiDragAndDropControl* dragControl(const std::string& fields = "", bool payload = true)
   {
      runScript("Screen.add(new GuiDragAndDropControl(Drag) { profile = Modal; extent = \"40 40\"; " + fields +
                (payload ? " new GuiControl(Payload) { profile = Modal; extent = \"40 40\"; };" : "") + " });");
      return control<GuiDragAndDropControl>("Drag");
   }

   std::string log()
   {
      const std::string text = runScript("return $T::log;");
      runScript("$T::log = \"\";");
      return text;
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(DragAndDropCtrlTest, TargetsUnderThePointerHearOfThePayloadAsItPasses)
{
   GuiDragAndDropControl* drag = dragControl();
   runScript("Drag.startDragging(20, 20);");
   EXPECT_EQ(canvas->getMouseLockedControl(), drag);

   // The control sits under the pointer all along: only hidden while searching does it find
   // what lies below it.
   drag->onMouseDragged(mouse(100, 100));
   EXPECT_EQ(drag->getPosition(), Point2I(80, 80));
   EXPECT_TRUE(drag->isVisible());
   EXPECT_EQ(log(), "enter A Payload 100 100; over A 100 100; ");
   drag->onMouseDragged(mouse(110, 100));
   EXPECT_EQ(log(), "over A 110 100; ");

   // Over B, which answers nothing: its panel is asked instead.
   drag->onMouseDragged(mouse(300, 100));
   EXPECT_EQ(log(), "exit A 300 100; enter Panel; ");
   // D takes only drops: leaving the panel for it enters nothing.
   drag->onMouseDragged(mouse(500, 100));
   EXPECT_EQ(log(), "exit Panel; ");
   EXPECT_EQ(drag->getLastTarget(), nullptr);

   drag->onMouseUp(mouse(500, 100));
   EXPECT_EQ(log(), "drop D Payload 500 100; ");
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
   // Without deleteOnMouseUp the control stays.
   Sim::advanceTime(0);
   EXPECT_NE(control("Drag"), nullptr);
}

TEST_F(DragAndDropCtrlTest, WithoutAPayloadNobodyHearsAnything)
{
   GuiDragAndDropControl* drag = dragControl("", false);
   runScript("Drag.startDragging(20, 20);");
   drag->onMouseDragged(mouse(100, 100));
   drag->onMouseDragged(mouse(500, 100));
   drag->onMouseUp(mouse(500, 100));
   EXPECT_EQ(log(), "");
   EXPECT_EQ(drag->getPosition(), Point2I(480, 80)) << "it still follows the pointer";
}

TEST_F(DragAndDropCtrlTest, TheGrabPointComesFromBothCoordinatesOrIsTheCorner)
{
   struct Case
   {
      const char* call;
      Point2I position;
   } cases[] = {
      {"Drag.startDragging(5, 7);", {95, 93}},
      {"Drag.startDragging(5);", {100, 100}},
      {"Drag.startDragging();", {100, 100}},
   };
   for (const Case& c : cases)
   {
      GuiDragAndDropControl* drag = dragControl();
      runScript(c.call);
      drag->onMouseDragged(mouse(100, 100));
      EXPECT_EQ(drag->getPosition(), c.position) << c.call;
      drag->onMouseUp(mouse(100, 100));
      runScript("Drag.delete();");
   }
   // A press starts a drag held where it was pressed.
   GuiDragAndDropControl* drag = dragControl("position = \"10 10\";");
   drag->onMouseDown(mouse(25, 30));
   drag->onMouseDragged(mouse(125, 130));
   EXPECT_EQ(drag->getPosition(), Point2I(110, 110));
   EXPECT_EQ(canvas->getMouseLockedControl(), drag);
}

TEST_F(DragAndDropCtrlTest, TheMouseIsTakenFromTheControlHoldingIt)
{
   runScript("Screen.add(new LeaveNotingCtrl(Holder) { profile = Modal; extent = \"10 10\"; });");
   LeaveNotingCtrl* holder = control<LeaveNotingCtrl>("Holder");
   canvas->mouseLock(holder);
   holder->leaves = 0;
   GuiDragAndDropControl* drag = dragControl();
   runScript("Drag.startDragging(0, 0);");
   EXPECT_EQ(holder->leaves, 1);
   EXPECT_EQ(canvas->getMouseLockedControl(), drag);
}

TEST_F(DragAndDropCtrlTest, ItDeletesItselfAndThePayloadOnlyAfterTheRelease)
{
   runScript("function D::onControlDropped(%this, %payload, %at) { note(\"drop D\"); %this.delete(); }");
   GuiDragAndDropControl* drag = dragControl("deleteOnMouseUp = true;");
   runScript("Drag.startDragging(20, 20);");
   drag->onMouseDragged(mouse(500, 100));
   canvas->dispatchMouseUp(mouse(500, 100));
   EXPECT_EQ(log(), "drop D; ");
   EXPECT_EQ(control("D"), nullptr);
   // Still there while the release is being served.
   ASSERT_EQ(control("Drag"), drag);
   Sim::advanceTime(0);
   EXPECT_EQ(control("Drag"), nullptr);
   EXPECT_EQ(control("Payload"), nullptr);

   // A drop callback that deletes the drag control itself is no trouble either.
   runScript("function A::onControlDropped(%this, %payload, %at) { Drag.delete(); }");
   drag = dragControl("deleteOnMouseUp = true;");
   runScript("Drag.startDragging(20, 20);");
   drag->onMouseDragged(mouse(100, 100));
   canvas->dispatchMouseUp(mouse(100, 100));
   EXPECT_EQ(control("Drag"), nullptr);
   Sim::advanceTime(0);
}
} // namespace
