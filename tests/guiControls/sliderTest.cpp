// The slider: snapping to ticks and Shift for the exact value, clamping, the order of the drag
// callback and the change, AltCommand on each change and Command on release, vertical sliders,
// the degenerate ranges and sizes, and the two ways it is drawn.

#include "gui/controls/guiSliderCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
constexpr U8 Shift = 0x01;

class SliderTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }");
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
   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }

   /// A slider at (10, 20) of the extent, on the canvas.
   GuiSliderCtrl* slider(const std::string& extent, const std::string& fields = "")
   {
      runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiSliderCtrl(T0) { position = \"10 20\"; extent = \"" +
                extent + "\"; variable = \"$T::value\"; altCommand = \"log(alt);\"; command = \"log(cmd);\"; " +
                fields + " }; };");
      canvas->setContent(control("T9"));
      return control<GuiSliderCtrl>("T0");
   }
   /// The canvas x at a fraction of a 200-pixel track (shift point 5, shift extent 10).
   static S32 trackX(F32 fraction) { return 10 + 5 + S32(fraction * 190.0f); }
   /// The tick marks of a horizontal slider drawn with lines: vertical, 5 pixels each way of the
   /// track at y (the thumb's raised box draws lines of its own).
   static std::vector<DrawOp> tickMarks(const std::vector<DrawOp>& lines, S32 y)
   {
      std::vector<DrawOp> marks;
      for (const DrawOp& op : lines)
         if (op.a.x == op.b.x && std::min(op.a.y, op.b.y) == y - 5 && std::max(op.a.y, op.b.y) == y + 5)
            marks.push_back(op);
      return marks;
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(SliderTest, APressSnapsToTheNearestTickUnlessShiftIsHeld)
{
   GuiSliderCtrl* s = slider("200 30");
   EXPECT_EQ(log(), "") << "waking places the thumb without AltCommand";
   // Expected texts from Python: '%g' % float32(3/11), '%g' % float32(0.3).
   s->onMouseDown(mouse(trackX(0.3f), 30));
   EXPECT_FLOAT_EQ(s->getValue(), 3.0f / 11.0f);
   EXPECT_EQ(runScript("return $T::value;"), "0.272727");
   EXPECT_EQ(log(), "alt");
   s->onMouseUp(mouse(trackX(0.3f), 30));
   EXPECT_EQ(log(), "alt cmd");

   s->onMouseDown(mouse(trackX(0.3f), 30, 1, Shift));
   EXPECT_NEAR(s->getValue(), 0.3f, 1e-6f);
   EXPECT_EQ(runScript("return $T::value;"), "0.3");
   s->onMouseUp(mouse());

   // Ticks of 0 or 1 do not snap.
   runScript("T0.ticks = 1;");
   s->onMouseDown(mouse(trackX(0.3f), 30));
   EXPECT_NEAR(s->getValue(), 0.3f, 1e-6f);
   s->onMouseUp(mouse());
}

TEST_F(SliderTest, ADragClampsAndTheCallbackSeesThePreviousValue)
{
   GuiSliderCtrl* s = slider("200 30", "value = 0.5;");
   runScript("function T0::onMouseDragged(%this) { log(\"drag\" @ %this.getValue()); }");
   s->onMouseDown(mouse(trackX(0.5f), 30, 1, Shift));
   clearLog();
   s->onMouseDragged(mouse(900, 30));
   EXPECT_EQ(s->getValue(), 1.0f);
   s->onMouseDragged(mouse(-300, 30));
   EXPECT_EQ(s->getValue(), 0.0f);
   EXPECT_EQ(log(), "drag0.5 alt drag1 alt");
   s->onMouseUp(mouse());

   // A slider that is not active takes no mouse.
   s->setActive(false);
   clearLog();
   s->onMouseDown(mouse(trackX(0.9f), 30));
   s->onMouseUp(mouse());
   EXPECT_EQ(log(), "");
   EXPECT_EQ(s->getValue(), 0.0f);
}

TEST_F(SliderTest, SetValueClampsAndRunsAltCommand)
{
   GuiSliderCtrl* s = slider("200 30");
   runScript("T0.setValue(2);");
   EXPECT_EQ(s->getValue(), 1.0f);
   EXPECT_EQ(runScript("return T0.getValue();"), "1");
   EXPECT_EQ(log(), "alt");
   runScript("T0.setValue(\"-7\"); T0.setValue(\"nan\"); T0.setValue(\"words\");");
   EXPECT_EQ(s->getValue(), 0.0f);
}

TEST_F(SliderTest, ATallSliderIsVerticalAndGrowsDownward)
{
   GuiSliderCtrl* s = slider("40 200", "ticks = 0;");
   EXPECT_TRUE(s->isVertical());
   s->onMouseDown(mouse(30, 20 + 150));
   EXPECT_FLOAT_EQ(s->getValue(), 0.75f);
   // The thumb lies across the track: thumb height wide, thumb width tall, centred on the value.
   EXPECT_EQ(s->getThumb(), RectI((40 - (10 + 8) / 2) / 2 - 10, 150 - 4, 20, 8));
   s->onMouseUp(mouse());

   // Tall enough for the value text, but a vertical slider never shows it.
   canvas->renderFrame(false);
   EXPECT_FALSE(s->isDisplayingValue());
}

TEST_F(SliderTest, DegenerateRangesTicksAndSizesNeverDivideByZero)
{
   struct Case
   {
      const char* what;
      const char* extent;
      const char* fields;
      F32 expected;
   } cases[] = {
      {"minimum equals maximum", "200 30", "range = \"5 5\"; value = 5;", 5.0f},
      {"no wider than the inset", "10 8", "", 0.0f},
      {"negative ticks", "200 30", "ticks = -3;", 0.3f},
      {"huge ticks", "200 30", "ticks = 2000000000;", 0.3f},
   };
   for (const Case& c : cases)
   {
      GuiSliderCtrl* s = slider(c.extent, c.fields);
      s->onMouseDown(mouse(trackX(0.3f), 24));
      s->onMouseUp(mouse());
      EXPECT_NEAR(s->getValue(), c.expected, 1e-3f) << c.what;
      if (std::string(c.what) == "minimum equals maximum")
         EXPECT_EQ(s->getThumb().point.x, -4) << "the thumb sits at the start";
      gl->clear();
      canvas->renderFrame(false);
      const std::vector<DrawOp> lines = decodeDrawing(*gl, {DrawOp::Line});
      if (std::string(c.what) == "negative ticks")
         EXPECT_EQ(tickMarks(lines, 35).size(), 2u) << "the two end marks";
      if (std::string(c.what) == "huge ticks")
         EXPECT_LE(tickMarks(lines, 35).size(), 200u) << "at most a mark per pixel";
      runScript("T9.delete();");
   }
}

TEST_F(SliderTest, FourBitmapPiecesDrawLinesAndFiveDrawPictures)
{
   const ColorI grey(128, 128, 128, 255);
   for (int pieces : {4, 5})
   {
      std::unique_ptr<GBitmap> image(bitmapArrayImage({std::vector<ColorI>(size_t(pieces), grey)}, 6, 8));
      const std::string name = "slider" + std::to_string(pieces);
      writeImage(name + ".png", *image);
      runScript("new GuiControlProfile(P0) { bitmap = \"" + name + "\"; };");
      GuiSliderCtrl* s = slider("200 30", "profile = P0; ticks = 3;");
      EXPECT_EQ(s->hasTexture(), pieces >= 5);
      gl->clear();
      canvas->renderFrame(false);
      const std::vector<DrawOp> pictures = drawnShapes(*gl, DrawOp::Bitmap);
      const std::vector<DrawOp> lines = decodeDrawing(*gl, {DrawOp::Line});
      if (pieces == 4)
      {
         EXPECT_TRUE(pictures.empty());
         // The track from X0 to X0 + L and five marks at X0 + (L - 1) / 4 * k.
         ASSERT_FALSE(lines.empty());
         EXPECT_EQ(lines[0], DrawOp::line(15, 35, 15 + 190, 35, ColorI(0, 0, 0, 255)));
         const std::vector<DrawOp> marks = tickMarks(lines, 35);
         ASSERT_EQ(marks.size(), 5u);
         for (S32 k = 0; k < 5; ++k)
            EXPECT_EQ(marks[size_t(k)].a.x, 15 + S32(189.0f / 4.0f * F32(k))) << k;
      }
      else
      {
         // Left end, right end, the stretched middle and the thumb.
         ASSERT_EQ(pictures.size(), 4u);
         EXPECT_EQ(pictures[0].rect.point, Point2I(10, 20 + 30 / 4));
         EXPECT_EQ(pictures[1].rect.point, Point2I(10 + 200 - 6, 20 + 30 / 4));
         EXPECT_EQ(pictures[2].rect, RectI(16, 27, 200 - 12, 8));
         EXPECT_EQ(pictures[3].rect.point.y, 20);
         EXPECT_EQ(lines.size(), 2u * 5u) << "two sets of five tick marks";
      }
      runScript("T9.delete(); P0.delete();");
   }
}

TEST_F(SliderTest, AShortSliderShowsNoValueAndATallOneShowsItUnderTheThumb)
{
   GuiSliderCtrl* thin = slider("200 20");
   EXPECT_FALSE(thin->isDisplayingValue());
   runScript("T9.delete();");
   GuiSliderCtrl* tall = slider("200 40");
   EXPECT_TRUE(tall->isDisplayingValue());
   // With the value shown the thumb rides at the top.
   EXPECT_EQ(tall->getThumb().point.y, 0);
}
} // namespace
