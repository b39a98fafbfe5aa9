// The numeric field with arrows: a press steps the value at once, holding repeats ever faster on
// simulation time, dragging out of the field sets a rate by the distance, the value stays in its
// range, Command runs only on a release outside, and the script's format reaches printf only
// when it is one floating-point conversion. Expected texts come from Python's % operator.

#include "gui/controls/guiTextEditSliderCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class TextEditSliderTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }"
                "GuiDefaultProfile.canKeyFocus = true;");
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

   /// A field of 100 x 20 at (x, y) on a 640 x 480 canvas, range 0 to 10, increment 1.
   GuiTextEditSliderCtrl* field(S32 x, S32 y, const std::string& fields = "")
   {
      runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiTextEditSliderCtrl(T0) { position = \"" +
                std::to_string(x) + " " + std::to_string(y) +
                "\"; extent = \"100 20\"; range = \"0 10\"; increment = 1; command = \"log(cmd);\"; " + fields +
                " }; };");
      canvas->setContent(control("T9"));
      canvas->resize(Point2I(0, 0), Point2I(640, 480));
      return control<GuiTextEditSliderCtrl>("T0");
   }
   void moveTo(S32 x, S32 y)
   {
      MouseMoveEvent move;
      move.xPos = x;
      move.yPos = y;
      canvas->processMouseMoveEvent(&move);
   }
   /// One frame drawn after the simulation clock moved on by step milliseconds.
   void frameAfter(U32 step)
   {
      Sim::advanceTime(step);
      canvas->renderFrame(false);
   }
   static std::string text(GuiTextEditSliderCtrl* edit) { return edit->getEditText(); }

   GuiCanvas* canvas = nullptr;
};

TEST_F(TextEditSliderTest, HoldingAnArrowStepsAtOnceThenRepeatsFasterUpToTheMaximum)
{
   GuiTextEditSliderCtrl* edit = field(10, 20);
   edit->setText("0");
   const S32 arrowX = 10 + 100 - 7;
   edit->onMouseDown(mouse(arrowX, 22));
   EXPECT_EQ(text(edit), "1.00");
   EXPECT_EQ(edit->getHitArea(), GuiTextEditSliderCtrl::ArrowUp);

   // Nothing more until 750 ms have passed.
   frameAfter(700);
   EXPECT_EQ(text(edit), "1.00");
   // 0.15 of an increment per frame in the second stretch: the seventh frame adds one.
   for (int frame = 0; frame < 6; ++frame)
      frameAfter(frame == 0 ? 60 : 1);
   EXPECT_EQ(text(edit), "1.00");
   frameAfter(1);
   EXPECT_EQ(text(edit), "2.00");

   // After 5,250 ms the rate is 1: a step every frame, stopping at the maximum.
   Sim::advanceTime(5250);
   frameAfter(0);
   EXPECT_FLOAT_EQ(edit->getRate(), 1.0f);
   for (int frame = 0; frame < 20; ++frame)
      frameAfter(1);
   EXPECT_EQ(text(edit), "10.00");

   // Released over the field: no command.
   moveTo(arrowX, 22);
   edit->onMouseUp(mouse(arrowX, 22));
   EXPECT_EQ(log(), "");
   EXPECT_EQ(edit->getRate(), 0.0f);

   // The down arrow at the minimum keeps it; released outside, the command runs.
   edit->setText("0");
   edit->onMouseDown(mouse(arrowX, 20 + 15));
   EXPECT_EQ(text(edit), "0.00");
   EXPECT_EQ(edit->getHitArea(), GuiTextEditSliderCtrl::ArrowDown);
   moveTo(300, 300);
   edit->onMouseUp(mouse(300, 300));
   EXPECT_EQ(log(), "cmd");
}

TEST_F(TextEditSliderTest, DraggingOutOfTheFieldSetsTheRateByTheDistance)
{
   GuiTextEditSliderCtrl* edit = field(10, 300);
   edit->setText("3");
   struct Case
   {
      S32 y;
      F32 rate;
   } cases[] = {{250, 0.5f}, {200, 1.0f}, {100, 1.0f}, {300, 0.0f}, {320 + 40, -0.4f}, {320 + 160, -1.0f}};
   for (const Case& c : cases)
   {
      edit->onMouseDown(mouse(20, 305));
      edit->onMouseDragged(mouse(20, c.y));
      EXPECT_NEAR(edit->getRate(), c.rate, 1e-6f) << c.y;
      edit->onMouseUp(mouse(20, c.y));
   }

   // At 0.5 the value rises by one increment every second frame.
   edit->onMouseDown(mouse(20, 305));
   edit->onMouseDragged(mouse(20, 250));
   frameAfter(1);
   EXPECT_EQ(text(edit), "3.00");
   frameAfter(1);
   EXPECT_EQ(text(edit), "4.00");
   frameAfter(1);
   frameAfter(1);
   EXPECT_EQ(text(edit), "5.00");
   edit->onMouseUp(mouse(20, 250));

   // A field at the very top of the canvas drags at full rate at once.
   runScript("T9.delete();");
   edit = field(10, 0);
   edit->onMouseDown(mouse(20, 5));
   edit->onMouseDragged(mouse(20, -3));
   EXPECT_EQ(edit->getRate(), 1.0f);
}

TEST_F(TextEditSliderTest, SetTextClampsAndReadsWordsAsZero)
{
   GuiTextEditSliderCtrl* edit = field(10, 20);
   struct Case
   {
      const char* given;
      const char* shown;
   } cases[] = {{"12", "10.00"}, {"-4", "0.00"}, {"2.345", "2.35"}, {"words", "0.00"}, {"nan", "0.00"}, {"7abc", "7.00"}};
   for (const Case& c : cases)
   {
      runScript(std::string("T0.setText(\"") + c.given + "\");");
      EXPECT_EQ(text(edit), c.shown) << c.given;
   }
   // Typed text takes effect at the next press.
   edit->setText("2");
   edit->setFirstResponder();
   GuiEvent typed = key(0);
   typed.ascii = '9';
   edit->onKeyDown(typed);
   EXPECT_EQ(text(edit), "2.009");
   edit->onMouseDown(mouse(10 + 100 - 7, 22));
   EXPECT_EQ(text(edit), "3.01");
}

TEST_F(TextEditSliderTest, OnlyOneFloatingPointConversionReachesPrintf)
{
   GuiTextEditSliderCtrl* edit = field(10, 20);
   ConsoleCapture console;
   auto consoleLog = [&]() {
      std::string all;
      for (const std::string& line : console.texts())
         all += line + "\n";
      return all;
   };
   auto clearConsoleLog = [&]() { console.clear(); };
   struct Case
   {
      const char* format;
      const char* shown; // for the value 2.5
      bool warned;
   } cases[] = {
      {"%g", "2.5", false},
      {"%+08.3f%%", "+002.500%", false},
      {"v=%e", "v=2.500000e+00", false},
      {"%s", "2.50", true},
      {"%n", "2.50", true},
      {"%d", "2.50", true},
      {"%f%f", "2.50", true},
      {"plain", "2.50", true},
      {"%999999999f", "2.50", true},
      {"%30.25f", "   2.50000000000000", false},
      {"%.25f", "2.50000000000000000", false},
      {"%100f", "2.50", true},
      {"%%%%%%%%%%%%%%%%%%%%%%%%%%%%%s", "2.50", true},
      {"%-20.10f|", "2.5000000000       ", false},
   };
   for (const Case& c : cases)
   {
      runScript(std::string("$T::format = \"") + c.format + "\"; T0.format = $T::format;");
      clearConsoleLog();
      runScript("T0.setText(2.5);");
      EXPECT_EQ(text(edit), c.shown) << c.format;
      const std::string warnings = consoleLog();
      EXPECT_EQ(warnings.find("is not one floating-point conversion") != std::string::npos, c.warned) << c.format;
      if (c.warned)
         EXPECT_NE(warnings.find("T0"), std::string::npos) << "the warning names the control";
      // Warned once per format, not at every change.
      clearConsoleLog();
      runScript("T0.setText(3);");
      EXPECT_EQ(consoleLog().find("floating-point"), std::string::npos) << c.format;
   }
}
} // namespace

namespace
{
TEST_F(TextEditSliderTest, TheArrowColumnIsFilledAndDividedInTheProfileColours)
{
   runScript("new GuiControlProfile(P0) { canKeyFocus = true; fillColor = \"0 200 0 255\"; fontColor = \"200 0 0 255\"; };");
   field(10, 20, "profile = P0;");
   gl->clear();
   canvas->renderFrame(false);
   const S32 x = 10 + 100 - 14, top = 20, bottom = 40, middle = 30;
   bool filled = false;
   for (const DrawOp& op : decodeDrawing(*gl, {DrawOp::Fill}))
      if (op.color == ColorI(0, 200, 0, 255) && op.a == Point2I(x + 1, top + 1))
         filled = true;
   EXPECT_TRUE(filled) << "the column's fill";
   std::vector<DrawOp> lines;
   for (const DrawOp& op : decodeDrawing(*gl, {DrawOp::Line}))
      if (op.color == ColorI(200, 0, 0, 255))
         lines.push_back(op);
   EXPECT_EQ(lines, (std::vector<DrawOp>{DrawOp::line(x, top, x, bottom, ColorI(200, 0, 0, 255)),
                                         DrawOp::line(x, middle, x + 14, middle, ColorI(200, 0, 0, 255))}));
}
} // namespace
