// What the GUI editor's surface and its ruler leave on screen, on Mesa under a virtual X server:
// the handles of one selected control, the add set's frame, the grid dots of a move and the ruler's
// ticks, and the same pixels whether the drawing library batches them or draws them at once.
// ctest: PROCESSORS 2

#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiEditCtrl.h"
#include "gui/editor/guiEditorRuler.h"
#include "guiControls/guiControlsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class EditCtrlPixelTest : public GuiControlsPixelTest
{
protected:
   EditCtrlPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}

   void SetUp() override
   {
      GuiControlsPixelTest::SetUp();
      if (IsSkipped() || HasFatalFailure())
         return;
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      runScript("new GuiControlProfile(P0) { modal = true; canKeyFocus = true; };"
                "new GuiControl(T9) { profile = P0; extent = \"320 240\";"
                "  new GuiEditCtrl(T0) { profile = P0; extent = \"320 240\";"
                "    new GuiControl(T1) { profile = P0; extent = \"320 200\";"
                "      new GuiControl(T2) { profile = P0; position = \"100 80\"; extent = \"40 30\"; isContainer = true;"
                "        new GuiControl(T3) { profile = P0; position = \"10 10\"; extent = \"20 10\"; }; }; }; };"
                "  new GuiEditorRuler(T4) { profile = P0; position = \"0 220\"; extent = \"200 12\"; }; };");
      canvas->setContent(control("T9"));
      editor = control<GuiEditCtrl>("T0");
      runScript("T0.setRoot(T1); T0.setSnapToGrid(10);");
   }

   /// The editor and the ruler drawn on black, as the canvas clips them, read back.
   std::vector<U8> frame(bool batching)
   {
      dglSetBatching(batching);
      dglSetClipRect(RectI(0, 0, kWidth, kHeight));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(0, 0, 320, 240));
      editor->onRender(Point2I(0, 0), RectI(0, 0, 320, 240));
      GuiControl* ruler = control("T4");
      dglSetClipRect(ruler->getBounds());
      ruler->onRender(ruler->getPosition(), ruler->getBounds());
      dglFlush();
      dglSetBatching(false);
      return context->readBack(0, 0, kWidth, kHeight);
   }

   static ColorI pixelAt(const std::vector<U8>& pixels, int x, int y)
   {
      const U8* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], 255);
   }

   GuiCanvas* canvas = nullptr;
   GuiEditCtrl* editor = nullptr;
};

TEST_F(EditCtrlPixelTest, HandlesFrameDotsAndTicksTheSameBatchedAndImmediate)
{
   // Select C (canvas 110, 90, 20 x 10) and hold the button down on it: a move shows the grid.
   editor->onMouseDown(GuiControlsTest::mouse(115, 95));
   editor->onMouseUp(GuiControlsTest::mouse(115, 95));
   editor->onMouseDown(GuiControlsTest::mouse(115, 95));
   ASSERT_EQ(editor->getDragMode(), GuiEditCtrl::DragMove);

   const std::vector<U8> immediate = frame(false);
   const std::vector<U8> batched = frame(true);
   ASSERT_EQ(immediate.size(), batched.size());
   size_t differing = 0;
   for (size_t i = 0; i < immediate.size(); ++i)
      differing += immediate[i] != batched[i];
   EXPECT_EQ(differing, 0u) << "bytes that differ between batched and immediate drawing";

   const ColorI black(0, 0, 0, 255), white(255, 255, 255, 255);
   // The upper-left handle of C at (106, 86): filled black inside, a white ring around.
   EXPECT_EQ(describeColor(pixelAt(batched, 106, 86)), describeColor(black));
   EXPECT_EQ(describeColor(pixelAt(batched, 102, 82)), describeColor(white));
   EXPECT_EQ(describeColor(pixelAt(batched, 109, 89)), describeColor(white));
   // The add set's frame: the outer ring of Box (100, 80, 40 x 30) grown by 5, blended at alpha 160.
   const ColorI frameOuter = pixelAt(batched, 95, 100);
   EXPECT_NEAR(frameOuter.red, 50 * 160 / 255, 2);
   EXPECT_NEAR(frameOuter.green, 101 * 160 / 255, 2);
   EXPECT_NEAR(frameOuter.blue, 152 * 160 / 255, 2);
   // The innermost ring at alpha 200.
   const ColorI frameInner = pixelAt(batched, 99, 100);
   EXPECT_NEAR(frameInner.blue, 152 * 200 / 255, 2);
   // A grid dot at Box (20, 10): canvas (120, 90), blue at alpha 200 over the black ground.
   const ColorI dot = pixelAt(batched, 120, 90);
   EXPECT_NEAR(dot.blue, 254 * 200 / 255, 2);
   EXPECT_NEAR(dot.red, 50 * 200 / 255, 2);
   EXPECT_EQ(describeColor(pixelAt(batched, 121, 90)), describeColor(black));
   // The ruler: white ground, a long tick at 0 and 100 from y 1, a short one at 10 from y 6.
   EXPECT_EQ(describeColor(pixelAt(batched, 5, 225)), describeColor(white));
   EXPECT_EQ(describeColor(pixelAt(batched, 100, 221)), describeColor(black));
   EXPECT_EQ(describeColor(pixelAt(batched, 10, 225)), describeColor(white));
   EXPECT_EQ(describeColor(pixelAt(batched, 10, 226)), describeColor(black));
   EXPECT_EQ(describeColor(pixelAt(batched, 20, 224)), describeColor(black));
   editor->onMouseUp(GuiControlsTest::mouse(115, 95));
}
} // namespace
