// The frame set: where the children go as columns and rows come and go (down to none at all and a
// resize after that), the script methods' errors, even and proportional resizing, dragging a
// divider against the frames' minimum sizes and the switches that stop it, the divider cursors on
// the host's cursor stack, and the dividers drawn.

#include "gui/containers/guiFrameSetCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FrameSetCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }

   /// Frame set "F" (awake on the canvas, at 100 50) with fields and `children` plain children
   /// C0, C1, ... of MinExtent 8 2.
   GuiFrameSetCtrl* frameSet(const std::string& fields, int children = 2)
   {
      std::string script = "new GuiControl(Screen) { extent = \"640 480\"; new GuiFrameSetCtrl(F) { position = \"100 50\"; " +
                           fields;
      for (int n = 0; n < children; ++n)
         script += " new GuiControl(C" + std::to_string(n) + ") { minExtent = \"8 2\"; };";
      runScript(script + " }; };");
      canvas->setContent(control("Screen"));
      return control<GuiFrameSetCtrl>("F");
   }

   static RectI bounds(const char* name) { return control(name)->getBounds(); }

   void press(GuiFrameSetCtrl* f, S32 x, S32 y) { f->onMouseDown(mouse(100 + x, 50 + y)); }
   void drag(GuiFrameSetCtrl* f, S32 x, S32 y) { f->onMouseDragged(mouse(100 + x, 50 + y)); }
   void release(GuiFrameSetCtrl* f, S32 x, S32 y) { f->onMouseUp(mouse(100 + x, 50 + y)); }

   GuiCanvas* canvas = nullptr;
};

TEST_F(FrameSetCtrlTest, ColumnsAndRowsComeAndGoAndTheChildrenFollow)
{
   GuiFrameSetCtrl* f = frameSet("extent = \"204 104\";", 5);
   // One frame: the first child fills it, the rest wait outside the control.
   EXPECT_EQ(bounds("C0"), RectI(0, 0, 204, 104));
   EXPECT_EQ(bounds("C1"), RectI(204, 104, 64, 64));

   runScript("F.addColumn(); F.addRow();");
   EXPECT_EQ(runScript("return F.getColumnCount() SPC F.getRowCount();"), "2 2");
   EXPECT_EQ(runScript("return F.getColumnOffset(0) SPC F.getColumnOffset(1) SPC F.getRowOffset(1);"), "0 104 54");
   EXPECT_EQ(bounds("C0"), RectI(0, 0, 100, 50));
   EXPECT_EQ(bounds("C1"), RectI(104, 0, 100, 50));
   EXPECT_EQ(bounds("C2"), RectI(0, 54, 100, 50));
   EXPECT_EQ(bounds("C3"), RectI(104, 54, 100, 50));
   EXPECT_EQ(bounds("C4"), RectI(204, 104, 64, 64));

   runScript("F.removeColumn();");
   EXPECT_EQ(runScript("return F.getColumnCount();"), "1");
   EXPECT_EQ(bounds("C0"), RectI(0, 0, 204, 50));
   EXPECT_EQ(bounds("C1"), RectI(0, 54, 204, 50));
   EXPECT_EQ(bounds("C2"), RectI(204, 104, 64, 64));

   // Down to no column and no row: nothing reads a column before the first, and every child is
   // parked outside, also after a resize.
   {
      ConsoleCapture capture;
      runScript("F.removeColumn(); F.removeRow(); F.removeRow();");
      EXPECT_TRUE(capture.texts().empty()) << capture.texts().front();
      runScript("F.removeColumn(); F.removeRow();");
      EXPECT_EQ(capture.texts(), (std::vector<std::string>{"No columns exist to remove", "No rows exist to remove"}));
   }
   EXPECT_EQ(runScript("return F.getColumnCount() SPC F.getRowCount();"), "0 0");
   f->resize(Point2I(100, 50), Point2I(300, 200));
   for (const char* name : {"C0", "C1", "C4"})
      EXPECT_EQ(bounds(name), RectI(300, 200, 64, 64)) << name;
   // A press and a drag where dividers were find none.
   press(f, 102, 10);
   drag(f, 50, 10);
   EXPECT_FALSE(f->isMouseLocked());

   runScript("F.addColumn(); F.addRow();");
   EXPECT_EQ(bounds("C0"), RectI(0, 0, 300, 200));
   EXPECT_EQ(bounds("C1"), RectI(300, 200, 64, 64));
}

TEST_F(FrameSetCtrlTest, BadIndexesAndOffsetsAreRefusedWithTheirErrors)
{
   frameSet("extent = \"300 200\"; columns = \"0 100 200\"; rows = \"0 100\";", 6);
   const std::string before = runScript("return F.columns TAB F.rows;");
   struct Case
   {
      const char* call;
      const char* error;
      const char* result; ///< null for the methods without one
   } cases[] = {
      {"F.getColumnOffset(3)", "Column index out of range", "0"},
      {"F.getColumnOffset(-1)", "Column index out of range", "0"},
      {"F.getRowOffset(2)", "Row index out of range", "0"},
      {"F.setColumnOffset(3, 250)", "Column index out of range", nullptr},
      {"F.setRowOffset(-1, 0)", "Row index out of range", nullptr},
      {"F.setColumnOffset(1, -5)", "Invalid column offset", nullptr},
      {"F.setColumnOffset(1, 201)", "Invalid column offset", nullptr},
      {"F.setRowOffset(1, 201)", "", nullptr}, // the last row has no next one to stay below
      {"F.setRowOffset(1, 100)", "", nullptr},
   };
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      if (c.result)
         EXPECT_EQ(runScript(std::string("return ") + c.call + ";"), c.result) << c.call;
      else
         runScript(std::string(c.call) + ";");
      if (*c.error)
         EXPECT_EQ(capture.texts(), std::vector<std::string>{c.error}) << c.call;
      else
         EXPECT_TRUE(capture.texts().empty()) << c.call;
   }
   EXPECT_EQ(runScript("return F.columns TAB F.rows;"), before);

   // The worked case: column 0 at 10, column 1 may not go to 5.
   runScript("F.setColumnOffset(0, 10);");
   ConsoleCapture capture;
   runScript("F.setColumnOffset(1, 5); F.setRowOffset(0, 150);");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Invalid column offset", "Invalid row offset"}));
   // A valid offset lays the frames out again.
   runScript("F.setColumnOffset(1, 150);");
   EXPECT_EQ(bounds("C0"), RectI(10, 0, 136, 96));
   EXPECT_EQ(bounds("C1"), RectI(150, 0, 46, 96));
}

TEST_F(FrameSetCtrlTest, ResizingSpreadsTheOffsetsEvenlyOrScalesThem)
{
   GuiFrameSetCtrl* even = frameSet("extent = \"200 100\"; columns = \"0 20 150\"; rows = \"0 30\";");
   even->resize(Point2I(100, 50), Point2I(400, 200));
   // (400 - 2 x 4) / 3 = 130.67 wide columns, (200 - 4) / 2 = 98 high rows.
   EXPECT_EQ(runScript("return F.columns TAB F.rows;"), "0 134 269\t0 102");
   runScript("Screen.delete();");

   GuiFrameSetCtrl* scaled = frameSet("extent = \"200 100\"; columns = \"3 20 150\"; rows = \"5 30\"; autoBalance = true;");
   scaled->resize(Point2I(100, 50), Point2I(400, 200));
   EXPECT_EQ(runScript("return F.columns TAB F.rows;"), "3 40 300\t5 60");
   EXPECT_EQ(bounds("C0"), RectI(3, 5, 33, 51));
}

TEST_F(FrameSetCtrlTest, ADividerStopsAtTheFramesMinimumSizes)
{
   GuiFrameSetCtrl* f = frameSet("extent = \"204 100\";");
   runScript("F.addColumn(); F.frameMinExtent(0, 64, 10); F.frameMinExtent(1, 64, 10);");
   ASSERT_EQ(runScript("return F.getColumnOffset(1);"), "104");

   press(f, 102, 50); // two pixels into the divider
   EXPECT_TRUE(f->isMouseLocked());
   EXPECT_EQ(f->getDividerHit().region, GuiFrameSetCtrl::VerticalDivider);
   drag(f, 0, 50);
   EXPECT_EQ(runScript("return F.getColumnOffset(1);"), "68") << "64 wide frame and the 4-pixel divider";
   EXPECT_EQ(bounds("C0"), RectI(0, 0, 64, 100));
   drag(f, 500, 50);
   EXPECT_EQ(runScript("return F.getColumnOffset(1);"), "140") << "64 from the right edge";
   EXPECT_EQ(bounds("C1"), RectI(140, 0, 64, 100));
   drag(f, 112, 50);
   EXPECT_EQ(runScript("return F.getColumnOffset(1);"), "114") << "held where it was grabbed";
   release(f, 112, 50);
   EXPECT_FALSE(f->isMouseLocked());
   EXPECT_EQ(f->getDividerHit().region, GuiFrameSetCtrl::NoDivider);

   // A negative minimum is taken as none.
   runScript("F.frameMinExtent(0, -30, -30);");
   press(f, 112, 50);
   drag(f, -50, 50);
   EXPECT_EQ(runScript("return F.getColumnOffset(1);"), "4");
   release(f, 0, 50);

   // A script that takes the column away in the middle of a drag ends the drag.
   press(f, 2, 50);
   ASSERT_TRUE(f->isMouseLocked());
   runScript("F.removeColumn();");
   EXPECT_FALSE(f->isMouseLocked());
   drag(f, 100, 50);
   EXPECT_EQ(runScript("return F.getColumnCount() SPC F.getColumnOffset(0);"), "1 0");
   EXPECT_EQ(bounds("C0"), RectI(0, 0, 204, 100));
}

TEST_F(FrameSetCtrlTest, SwitchesThatStopTheDividers)
{
   struct Case
   {
      const char* what;
      const char* setup;
      bool lockedOnPress;
      const char* afterDrag;
   } cases[] = {
      {"free", "", true, "50"},
      {"a frame that may not move", "F.frameMovable(0, \"alwaysOff\");", true, "104"},
      {"the label with a capital", "F.frameMovable(0, \"AlwaysOff\");", true, "50"},
      {"the other frame", "F.frameMovable(1, \"alwaysOff\");", true, "104"},
      {"movable again", "F.frameMovable(1, \"alwaysOff\"); F.frameMovable(1);", true, "50"},
      {"a frame's border state is only stored", "F.frameBorder(0, \"alwaysOff\");", true, "50"},
      {"no borders", "F.borderEnable = \"alwaysOff\";", false, "104"},
      {"no moving borders", "F.borderMovable = \"alwaysOff\";", false, "104"},
   };
   for (const Case& c : cases)
   {
      GuiFrameSetCtrl* f = frameSet("extent = \"204 100\";");
      runScript("F.addColumn(); F.frameMinExtent(0, 0, 0); F.frameMinExtent(1, 0, 0);");
      runScript(c.setup);
      press(f, 102, 50);
      EXPECT_EQ(f->isMouseLocked(), c.lockedOnPress) << c.what;
      drag(f, 48, 50);
      EXPECT_EQ(runScript("return F.getColumnOffset(1);"), c.afterDrag) << c.what;
      if (std::string(c.afterDrag) == "104")
         EXPECT_FALSE(f->isMouseLocked()) << c.what << ": the first drag step ends a blocked drag";
      release(f, 48, 50);
      runScript("Screen.delete();");
   }
}

TEST_F(FrameSetCtrlTest, ACrossingDropsTheBlockedDirectionAndDragsTheOther)
{
   GuiFrameSetCtrl* f = frameSet("extent = \"306 204\";", 6);
   runScript("F.addColumn(); F.addColumn(); F.addRow(); for (%i = 0; %i < 6; %i++) F.frameMinExtent(%i, 0, 0);");
   ASSERT_EQ(runScript("return F.getColumnOffset(2) SPC F.getRowOffset(1);"), "206 104");
   // The first frame (row 0, column 0) borders the row divider only: the crossing of column 2
   // and row 1 goes on as the column divider alone.
   runScript("F.frameMovable(0, \"alwaysOff\");");
   press(f, 204, 102);
   EXPECT_EQ(f->getDividerHit().region, GuiFrameSetCtrl::BothDividers);
   drag(f, 150, 150);
   EXPECT_EQ(f->getDividerHit().region, GuiFrameSetCtrl::VerticalDivider);
   EXPECT_EQ(runScript("return F.getColumnOffset(2) SPC F.getRowOffset(1);"), "152 104");
   release(f, 150, 150);

   // The last frame (row 1, column 2) borders both: nothing moves and the drag ends.
   runScript("F.frameMovable(5, \"alwaysOff\");");
   press(f, 150, 102);
   EXPECT_EQ(f->getDividerHit().region, GuiFrameSetCtrl::BothDividers);
   drag(f, 200, 150);
   EXPECT_EQ(runScript("return F.getColumnOffset(2) SPC F.getRowOffset(1);"), "152 104");
   EXPECT_FALSE(f->isMouseLocked());
   EXPECT_EQ(f->getDividerHit().region, GuiFrameSetCtrl::NoDivider);
}

TEST_F(FrameSetCtrlTest, TheCursorShowsTheDividerUnderThePointer)
{
   GuiFrameSetCtrl* f = frameSet("extent = \"204 204\"; borderEnable = \"alwaysOff\";", 4);
   runScript("F.addColumn(); F.addRow();");
   host->cursorLog.clear();
   GuiCursor* cursor = nullptr;
   bool show = true;
   f->getCursor(cursor, show, mouse(100 + 102, 50 + 20));  // the column divider
   f->getCursor(cursor, show, mouse(100 + 103, 50 + 150)); // the same divider: nothing new
   f->getCursor(cursor, show, mouse(100 + 20, 50 + 101));  // the row divider
   f->getCursor(cursor, show, mouse(100 + 101, 50 + 100)); // the crossing
   f->getCursor(cursor, show, mouse(100 + 20, 50 + 20));   // inside a frame
   f->getCursor(cursor, show, mouse(100 + 20, 50 + 30));   // still inside: nothing to pop
   EXPECT_EQ(host->cursorLog, (std::vector<std::string>{"push 3", "pop", "push 4", "pop", "push 5", "pop"}));
}

TEST_F(FrameSetCtrlTest, DividersAreDrawnInTheirColourWidthAndLength)
{
   struct Case
   {
      const char* what;
      const char* fields;
      std::vector<DrawOp> fills;
   } cases[] = {
      {"defaults: opaque black, 4 wide, full length", "",
       {DrawOp::fill(RectI(100 + 100, 50, 4, 100), ColorI(0, 0, 0, 255)),
        DrawOp::fill(RectI(100, 50 + 46, 204, 4), ColorI(0, 0, 0, 255))}},
      {"colour, width and fudge factor", "borderColor = \"200 10 10 255\"; borderWidth = 6; fudgeFactor = 5;",
       {DrawOp::fill(RectI(100 + 98, 50 + 5, 6, 90), ColorI(200, 10, 10, 255)),
        DrawOp::fill(RectI(100 + 5, 50 + 44, 194, 6), ColorI(200, 10, 10, 255))}},
      {"hidden", "borderEnable = \"alwaysOff\";", {}},
   };
   for (const Case& c : cases)
   {
      GuiFrameSetCtrl* f = frameSet(std::string("extent = \"204 100\"; columns = \"0 104\"; rows = \"0 50\"; ") + c.fields, 0);
      gl->clear();
      f->onRender(Point2I(100, 50), RectI(0, 0, 640, 480));
      EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill), c.fills) << c.what;
      runScript("Screen.delete();");
   }
}
} // namespace
