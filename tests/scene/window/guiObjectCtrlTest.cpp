// The object view control without a window: where the object goes (the letterbox arithmetic and
// the sizes that leave nothing to draw), its background states read back from the recording
// table, and callbacks that delete the control or the shown object.

#include "scene/window/guiObjectCtrl.h"
#include "scene/sceneGraph.h"
#include "support/drawRecorder.h"
#include "support/glRecorder.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <cmath>
#include <limits>


/// A case prints as its description in one word, so the test's listed name stays the same from
/// one run to the next (a raw dump would hold addresses).
template <typename Case>
void printCaseName(const Case& c, std::ostream* out)
{
   for (const char* p = c.what; *p; ++p)
      *out << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

struct ViewportCase
{
   const char* what;
   RectI bounds;
   S32 margin;
   Point2F objectSize;
   bool drawn;
   RectI viewport;
};
void PrintTo(const ViewportCase& c, std::ostream* out) { printCaseName(c, out); }

class Z2DObjectCtrlViewport : public ::testing::TestWithParam<ViewportCase>
{
};

TEST_P(Z2DObjectCtrlViewport, LetterboxesTheObjectOrDrawsNothing)
{
   const ViewportCase& c = GetParam();
   RectI viewport(-1, -1, -1, -1);
   EXPECT_EQ(guiZ2DObjectCtrl::objectViewport(c.bounds, c.margin, c.objectSize, viewport), c.drawn) << c.what;
   if (c.drawn)
      EXPECT_EQ(viewport, c.viewport) << c.what;
}

const F32 kNaN = std::numeric_limits<F32>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
   Table, Z2DObjectCtrlViewport,
   ::testing::Values(
      ViewportCase{"a wide object in a square: a centred strip of the full width", RectI(0, 0, 200, 200), 0, {40, 10}, true,
                   RectI(0, 75, 200, 50)},
      ViewportCase{"a tall object in a square: a centred column", RectI(10, 20, 200, 200), 0, {10, 40}, true,
                   RectI(85, 20, 50, 200)},
      ViewportCase{"a margin shrinks every side", RectI(0, 0, 200, 200), 20, {10, 10}, true, RectI(20, 20, 160, 160)},
      ViewportCase{"a margin of half the control leaves nothing", RectI(0, 0, 200, 200), 100, {40, 10}, false, {}},
      ViewportCase{"a wide object in a tall control keeps its proportions", RectI(0, 0, 100, 300), 0, {40, 10}, true,
                   RectI(0, 137, 100, 25)},
      ViewportCase{"a tall object in a wide control keeps its proportions", RectI(0, 0, 300, 100), 0, {10, 40}, true,
                   RectI(137, 0, 25, 100)},
      ViewportCase{"a margin beyond half leaves nothing", RectI(0, 0, 200, 100), 60, {40, 10}, false, {}},
      ViewportCase{"an object without width", RectI(0, 0, 200, 200), 0, {0, 10}, false, {}},
      ViewportCase{"an object without height", RectI(0, 0, 200, 200), 0, {10, 0}, false, {}},
      ViewportCase{"an object of no number", RectI(0, 0, 200, 200), 0, {kNaN, 10}, false, {}},
      ViewportCase{"a strip thinner than a pixel", RectI(0, 0, 100, 100), 0, {1000, 1}, false, {}}));

namespace
{
   GuiEvent mouseEvent(U8 clicks)
   {
      GuiEvent event;
      event.mouseClickCount = clicks;
      return event;
   }
}

TEST(Z2DObjectCtrl, CallbacksMayDeleteTheControlOrTheObject)
{
   startSimForTests();
   runScript("new z2dSceneGraph(CtrlUnitScene); new z2dSceneObject(CtrlUnitShown); CtrlUnitShown.setSize(10);"
             "CtrlUnitScene.addToScene(CtrlUnitShown);"
             "new guiZ2DObjectCtrl(CtrlUnitDoomed);"
             "function CtrlUnitDoomed::onMouseDown(%this) { $CtrlUnit::downs++; %this.delete(); }"
             "function CtrlUnitDoomed::onMouseEnter(%this) { $CtrlUnit::enters++; CtrlUnitShown.delete(); }"
             "$CtrlUnit::downs = 0; $CtrlUnit::enters = 0;");
   auto* control = dynamic_cast<guiZ2DObjectCtrl*>(scriptObject("CtrlUnitDoomed"));
   ASSERT_NE(control, nullptr);
   control->setSceneObject("CtrlUnitShown");
   ASSERT_NE(control->getSceneObject(), nullptr);

   control->onMouseEnter(mouseEvent(0));
   EXPECT_EQ(runScript("return $CtrlUnit::enters;"), "1");
   EXPECT_EQ(control->getSceneObject(), nullptr) << "the watched reference let go of the deleted object";
   EXPECT_EQ(runScript("return CtrlUnitDoomed.getSceneObject();"), "");

   // The control goes in its own callback; the button's handling must not run on it.
   control->onMouseDown(mouseEvent(1));
   EXPECT_EQ(runScript("return $CtrlUnit::downs;"), "1");
   EXPECT_EQ(scriptObject("CtrlUnitDoomed"), nullptr);
   runScript("CtrlUnitScene.delete();");
}

TEST(Z2DObjectCtrl, DrawsItsBackgroundStatesAndTheObjectArea)
{
   startSimForTests();
   runScript("new GuiControlProfile(CtrlUnitProfile) { opaque = true; fillColor = \"10 20 30 255\";"
             "  fillColorHL = \"40 50 60 255\"; fillColorNA = \"70 80 90 255\"; };"
             "new z2dSceneGraph(CtrlDrawScene); new z2dSceneObject(CtrlDrawShown); CtrlDrawShown.setSize(10);"
             "CtrlDrawScene.addToScene(CtrlDrawShown);"
             "new guiZ2DObjectCtrl(CtrlDrawn) { profile = CtrlUnitProfile; extent = \"100 60\"; renderMargin = 5; };");
   auto* control = dynamic_cast<guiZ2DObjectCtrl*>(scriptObject("CtrlDrawn"));
   ASSERT_NE(control, nullptr);
   GLRecorder gl;
   const RectI bounds(0, 0, 100, 60);

   // Without an object: the normal fill only.
   control->onRender(Point2I(0, 0), bounds);
   std::vector<DrawOp> fills = decodeDrawing(gl, {DrawOp::Fill});
   ASSERT_EQ(fills.size(), 1u);
   EXPECT_EQ(fills[0], DrawOp::fill(bounds, ColorI(10, 20, 30)));

   // With one: the object's area inside the margin in the inactive colour, then the object.
   control->setSceneObject("CtrlDrawShown");
   runScript("CtrlDrawShown.setDebugOn(1);");
   gl.clear();
   control->onRender(Point2I(0, 0), bounds);
   fills = decodeDrawing(gl, {DrawOp::Fill});
   ASSERT_EQ(fills.size(), 2u);
   EXPECT_EQ(fills[1], DrawOp::fill(RectI(5, 5, 90, 50), ColorI(70, 80, 90)));
   // A square object in a wide area: a centred square viewport, the area's height.
   std::vector<GLCall> viewports = gl.callsNamed("glViewport");
   ASSERT_FALSE(viewports.empty());
   EXPECT_EQ(viewports[0].arg(2), 50);
   EXPECT_EQ(viewports[0].arg(3), 50);
   EXPECT_EQ(gl.count("glBegin"), 2u) << "the cyan corners and the dark-cyan clip";

   // The pressed or on state fills in the highlight colour.
   runScript("CtrlDrawn.setStateOn(true);");
   control->setStateOn(true);
   gl.clear();
   control->onRender(Point2I(0, 0), bounds);
   fills = decodeDrawing(gl, {DrawOp::Fill});
   ASSERT_FALSE(fills.empty());
   EXPECT_EQ(fills[0].color, ColorI(40, 50, 60));

   // Deleting the object blanks the control and clears its field at the next render.
   runScript("CtrlDrawShown.delete();");
   EXPECT_EQ(std::string(control->getSceneObjectName()), "CtrlDrawShown");
   gl.clear();
   control->onRender(Point2I(0, 0), bounds);
   EXPECT_EQ(std::string(control->getSceneObjectName()), "");
   EXPECT_EQ(gl.count("glBegin"), 0u);
   runScript("CtrlDrawn.delete(); CtrlDrawScene.delete(); CtrlUnitProfile.delete();");
}
