// The colour picker on the recording GL table: the selector clamped into its area, the value
// text, where the pick is read, how the bars are cut into strips, and what the mouse does in each
// mode.

#include "gui/controls/guiColorPickerCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
class ColorPickerTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }"
                "new GuiControlProfile(FocusProfile) { canKeyFocus = true; };"
                "new GuiColorPickerCtrl(Picker) { position = \"10 20\"; };");
      picker = control<GuiColorPickerCtrl>("Picker");
      ASSERT_NE(picker, nullptr);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      // The objects outlive the test otherwise, and the next one would find these names taken.
      runScript("if (isObject(Picker)) Picker.delete(); if (isObject(Screen)) Screen.delete();"
                "if (isObject(FocusProfile)) FocusProfile.delete();");
      GuiControlsTest::TearDown();
   }
   /// Puts the picker on a canvas, so the mouse lock and the focus have a root.
   void onCanvas()
   {
      GuiCanvas* canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      runScript("new GuiControl(Screen) { extent = \"640 480\"; }; Screen.add(Picker); Canvas.setContent(Screen);");
      canvas->assignName("Canvas");
      canvas->setContent(control("Screen"));
   }
   void render() { picker->onRender(picker->getPosition(), RectI(0, 0, 640, 480)); }
   std::string log() { return runScript("return trim($T::log);"); }

   GuiColorPickerCtrl* picker = nullptr;
};

TEST_F(ColorPickerTest, TheSelectorIsClampedIntoThePickingAreaOfItsMode)
{
   EXPECT_EQ(picker->getExtent(), Point2I(140, 30));
   EXPECT_TRUE(picker->isActive());
   struct Case
   {
      const char* mode;
      const char* point;
      const char* expected;
   } cases[] = {
      {"HorizColor", "500 500", "137 28"}, {"Dropper", "500 500", "139 29"}, {"HorizColor", "-9 -9", "1 1"},
      {"Dropper", "-9 -9", "0 0"},         {"BlendColor", "40 12", "40 12"}, {"VertAlpha", "not a point", "1 1"},
      {"Pallet", "137 28", "137 28"},      {"Pallet", "138 29", "137 28"},
      {"HorizColor", "99999999999 -99999999999", "137 1"},     {"Dropper", "12", "12 0"},
   };
   for (const Case& c : cases)
   {
      runScript(std::string("Picker.DisplayMode = \"") + c.mode + "\"; Picker.setSelectorPos(\"" + c.point + "\");");
      EXPECT_EQ(runScript("return Picker.getSelectorPos();"), c.expected) << c.mode << " " << c.point;
   }
   // A control smaller than its margins keeps the selector at the area's start.
   runScript("Picker.DisplayMode = \"HorizColor\"; Picker.extent = \"2 2\"; Picker.setSelectorPos(\"50 50\");");
   EXPECT_EQ(runScript("return Picker.getSelectorPos();"), "1 1");
}

TEST_F(ColorPickerTest, TheValueIsTheBaseColourInPalletModeAndThePickOtherwise)
{
   EXPECT_EQ(runScript("return Picker.getValue();"), "1.000000 0.000000 1.000000 1.000000");
   // Channels a text leaves out keep their values; a text of no numbers changes nothing.
   runScript("Picker.setValue(\"0.5 0.25\");");
   EXPECT_EQ(runScript("return Picker.getValue();"), "0.500000 0.250000 1.000000 1.000000");
   runScript("Picker.setValue(\"\"); Picker.setValue(\"x y\");");
   EXPECT_EQ(runScript("return Picker.BaseColor;"), "0.5 0.25 1 1");
   runScript("Picker.setValue(\"0 1 0 0.5\");");
   EXPECT_EQ(runScript("return Picker.BaseColor;"), "0 1 0 0.5");

   runScript("Picker.DisplayMode = \"HorizColor\"; Picker.PickColor = \"0.2 0.4 0.6 1\";");
   EXPECT_EQ(runScript("return Picker.getValue();"), "0.200000 0.400000 0.600000 1.000000");
}

TEST_F(ColorPickerTest, ThePickIsReadOnceAtTheSelectorPixelCountedFromTheBottom)
{
   runScript("Picker.DisplayMode = \"HorizColor\"; Picker.setSelectorPos(\"5 6\");");
   render();
   // The selector pixel is offset + selector + 1 = (16, 27); OpenGL's row of it in a 480-row
   // window is 480 - 1 - 27.
   const auto reads = gl->callsNamed("glReadPixels");
   ASSERT_EQ(reads.size(), 1u);
   EXPECT_EQ(reads[0].arg(0), 16);
   EXPECT_EQ(reads[0].arg(1), 452);
   EXPECT_EQ(reads[0].arg(2), 1);
   EXPECT_EQ(reads[0].arg(3), 1);
   ASSERT_EQ(gl->count("glReadBuffer"), 1u);
   EXPECT_EQ(gl->callsNamed("glReadBuffer")[0].arg(0), 0x0405) << "the back buffer";
   // The recording table leaves the pixel zero: black, made opaque.
   EXPECT_EQ(runScript("return Picker.PickColor;"), "0 0 0 1");

   gl->clear();
   render();
   EXPECT_EQ(gl->count("glReadPixels"), 0u) << "nothing moved";
   runScript("Picker.updateColor();");
   render();
   EXPECT_EQ(gl->count("glReadPixels"), 1u);

   gl->clear();
   runScript("Picker.DisplayMode = \"Pallet\"; Picker.setSelectorPos(\"5 6\");");
   render();
   EXPECT_EQ(gl->count("glReadPixels"), 0u) << "the palette shows the base colour and reads nothing";
}

/// The x (or y) coordinates of the quads' vertices, four per quad.
std::vector<long long> vertexCoordinates(const GLRecorder& recorder, size_t axis)
{
   std::vector<long long> values;
   for (const GLCall& call : recorder.callsNamed("glVertex2i"))
      values.push_back(call.arg(axis));
   return values;
}

TEST_F(ColorPickerTest, TheBarsAreCutIntoEqualStripsWhoseLastEndsAtTheEdge)
{
   struct Case
   {
      const char* mode;
      size_t axis;
      size_t strips;
      long long step;
      long long start, end;
   } cases[] = {
      // The inner rectangle starts 1 pixel in and is 1 narrower: (11, 21, 139, 29), so the quads
      // run from 11 to 11 + 139 - 1 across and from 21 to 21 + 29 - 1 down.
      {"HorizColor", 0, 6, 138 / 6, 11, 149},
      {"VertColor", 1, 6, 28 / 6, 21, 49},
      {"HorizBrightnessColor", 0, 8, 138 / 8, 11, 149},
      {"VertBrightnessColor", 1, 8, 28 / 8, 21, 49},
   };
   for (const Case& c : cases)
   {
      gl->clear();
      runScript(std::string("Picker.DisplayMode = \"") + c.mode + "\";");
      render();
      const std::vector<long long> along = vertexCoordinates(*gl, c.axis);
      ASSERT_GE(along.size(), c.strips * 4) << c.mode;
      for (size_t i = 0; i < c.strips; ++i)
      {
         // Quad i: its first two vertices start the strip (or, across, its left edge twice).
         const long long first = c.start + static_cast<long long>(i) * c.step;
         const long long last = i + 1 == c.strips ? c.end : first + c.step;
         const long long a = along[i * 4], b = along[i * 4 + (c.axis == 0 ? 1 : 2)];
         EXPECT_EQ(a, first) << c.mode << " strip " << i;
         EXPECT_EQ(b, last) << c.mode << " strip " << i;
      }
   }
}

TEST_F(ColorPickerTest, TheSelectorLinesLeaveAGapAroundThePoint)
{
   // HorizColor: a vertical line at the selector's x, open from gap + 1 above to gap below.
   runScript("Picker.DisplayMode = \"HorizColor\"; Picker.SelectorGap = 2; Picker.setSelectorPos(\"30 14\");");
   render();
   const auto rects = gl->callsNamed("glRecti");
   ASSERT_EQ(rects.size(), 2u);
   const long long sx = 10 + 30 + 1, sy = 20 + 14 + 1, gap = 4;
   EXPECT_EQ(rects[0].args, (std::vector<std::string>{std::to_string(sx), "21", std::to_string(sx + 1), std::to_string(sy - gap - 1)}));
   EXPECT_EQ(rects[1].args, (std::vector<std::string>{std::to_string(sx), std::to_string(sy + gap), std::to_string(sx + 1), "50"}));
   const auto colours = gl->callsNamed("glColor4f");
   ASSERT_FALSE(colours.empty());
   EXPECT_EQ(colours.back().args, (std::vector<std::string>{"1", "1", "1", "0.75"}));

   // A huge gap leaves the whole line open.
   gl->clear();
   runScript("Picker.SelectorGap = 2000000000;");
   render();
   EXPECT_EQ(gl->count("glRecti"), 0u);

   // VertColor: a horizontal line one row above the selector, open gap pixels either side; none
   // to the left when the selector sits on the left edge.
   gl->clear();
   runScript("Picker.DisplayMode = \"VertColor\"; Picker.SelectorGap = 1; Picker.setSelectorPos(\"0 10\");");
   render();
   const auto row = gl->callsNamed("glRecti");
   ASSERT_EQ(row.size(), 1u);
   EXPECT_EQ(row[0].args, (std::vector<std::string>{"14", "30", "150", "31"}))
      << "the selector clamps to x 1, on the inner left edge: no segment to its left";
}

TEST_F(ColorPickerTest, ABorderedProfileOutlinesTheControl)
{
   runScript("new GuiControlProfile(PickerBorderProfile) { border = 1; borderColor = \"1 2 3 255\"; };"
             "Picker.profile = PickerBorderProfile; Picker.DisplayMode = \"Dropper\";");
   picker->awaken();
   gl->clear();
   render();
   // The outline's four one-pixel sides, and nothing else for the dropper.
   const auto sides = gl->callsNamed("glRecti");
   ASSERT_EQ(sides.size(), 4u);
   EXPECT_EQ(sides[0].args, (std::vector<std::string>{"10", "20", "150", "21"}));
   EXPECT_EQ(sides[1].args, (std::vector<std::string>{"10", "49", "150", "50"}));
   EXPECT_EQ(gl->callsNamed("glColor4ub").back().args, (std::vector<std::string>{"1", "2", "3", "255"}));
}

TEST_F(ColorPickerTest, WithoutActionOnMoveTheActionComesOnReleaseAndTheAltCommandOnEveryDrag)
{
   onCanvas();
   runScript("Picker.profile = FocusProfile; Picker.DisplayMode = \"HorizColor\";"
             "Picker.command = \"log(action);\"; Picker.altCommand = \"log(alt);\";");
   picker->onMouseDown(mouse(60, 30));
   EXPECT_EQ(GuiCanvas::getCanvas()->getMouseLockedControl(), picker);
   EXPECT_EQ(GuiCanvas::getCanvas()->getFirstResponder(), picker);
   EXPECT_EQ(picker->getSelectorPos(), Point2I(50, 10));
   picker->onMouseDragged(mouse(70, 31));
   render();
   picker->onMouseDragged(mouse(71, 32));
   render();
   EXPECT_EQ(picker->getSelectorPos(), Point2I(61, 12));
   EXPECT_EQ(log(), "alt alt");
   picker->onMouseUp(mouse(71, 32));
   EXPECT_EQ(log(), "alt alt action");
   EXPECT_EQ(GuiCanvas::getCanvas()->getMouseLockedControl(), nullptr);
   picker->onMouseUp(mouse(71, 32));
   EXPECT_EQ(log(), "alt alt action") << "a release without a press raises nothing";
}

TEST_F(ColorPickerTest, WithActionOnMoveTheActionFollowsEveryFrameThatReadAColour)
{
   onCanvas();
   runScript("Picker.DisplayMode = \"BlendColor\"; Picker.ActionOnMove = true;"
             "Picker.command = \"log(action);\"; Picker.altCommand = \"log(alt);\";");
   picker->onMouseDown(mouse(60, 30));
   render();
   render();
   picker->onMouseDragged(mouse(61, 30));
   render();
   EXPECT_EQ(log(), "action action") << "one per frame that read, none for the frame between";
   picker->onMouseUp(mouse(61, 30));
   EXPECT_EQ(log(), "action action action");
}

TEST_F(ColorPickerTest, AnActionThatDeletesThePickerEndsItsFrame)
{
   runScript("Picker.DisplayMode = \"HorizColor\"; Picker.ActionOnMove = true; Picker.command = \"Picker.delete();\";"
             "Picker.add(new GuiControl(PickerChild));");
   picker->setSelectorPos(Point2I(3, 3));
   render();
   EXPECT_EQ(scriptObject("Picker"), nullptr);
   EXPECT_EQ(scriptObject("PickerChild"), nullptr);
}

TEST_F(ColorPickerTest, PalletDropperAndInactivePickersTakeTheMouseTheirOwnWay)
{
   onCanvas();
   runScript("Picker.command = \"log(action);\"; Picker.altCommand = \"log(alt);\";");
   // The palette: a click takes the lock and raises the action, but moves nothing.
   picker->setSelectorPos(Point2I(5, 5));
   picker->onMouseDown(mouse(60, 30));
   picker->onMouseDragged(mouse(80, 40));
   EXPECT_EQ(picker->getSelectorPos(), Point2I(5, 5));
   picker->onMouseUp(mouse(80, 40));
   EXPECT_EQ(log(), "alt action");

   // The dropper follows the mouse without a press and runs the alternate command on release.
   runScript("$T::log = \"\"; Picker.DisplayMode = \"Dropper\";");
   picker->onMouseDown(mouse(60, 30));
   EXPECT_EQ(GuiCanvas::getCanvas()->getMouseLockedControl(), nullptr);
   picker->onMouseMove(mouse(30, 25));
   EXPECT_EQ(picker->getSelectorPos(), Point2I(20, 5));
   picker->onMouseUp(mouse(30, 25));
   EXPECT_EQ(log(), "alt");

   // An inactive picker ignores the mouse.
   runScript("$T::log = \"\"; Picker.DisplayMode = \"HorizColor\"; Picker.setActive(false);");
   picker->onMouseDown(mouse(90, 40));
   picker->onMouseDragged(mouse(90, 40));
   picker->onMouseUp(mouse(90, 40));
   EXPECT_EQ(picker->getSelectorPos(), Point2I(20, 5));
   EXPECT_EQ(GuiCanvas::getCanvas()->getMouseLockedControl(), nullptr);
   EXPECT_EQ(log(), "");
}
} // namespace
