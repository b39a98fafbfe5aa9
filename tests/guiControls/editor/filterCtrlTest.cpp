// GuiFilterCtrl: its knots from script (every knot comes back, however many), the curve against
// the Catmull-Rom formula, knots set by the mouse and the command run on release, a changed knot
// count, and filters of fewer than two knots, which never divide by zero.

#include "gui/editor/guiFilterCtrl.h"
#include "guiControls/guiControlsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
   // Each test starts with a fresh 104 x 100 Filter of its own. The tests change it through script
   // text or direct mouse calls, then check it as script output, as knot values, or as the shapes
   // recorded while it draws.
   class FilterCtrlTest : public GuiControlsTest
   {
   protected:
      void SetUp() override
      {
         GuiControlsTest::SetUp();
         runScript("new GuiControlProfile(FilterProfile);"
                   "new GuiFilterCtrl(Filter) { profile = FilterProfile; extent = \"104 100\"; };");
         filter = control<GuiFilterCtrl>("Filter");
         // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
         // without checking it; TearDown still runs.
         ASSERT_NE(filter, nullptr);
      }
      void TearDown() override
      {
         // The control goes before the profile it was created with.
         runScript("Filter.delete(); FilterProfile.delete();");
         GuiControlsTest::TearDown();
      }
      void render()
      {
         // Clearing first means the shapes counted afterwards belong to this one frame.
         gl->clear();
         filter->onPreRender();
         filter->onRender(Point2I(0, 0), RectI(0, 0, 104, 100));
      }

      GuiFilterCtrl* filter = nullptr;
   };

   /// The Catmull-Rom value through p0..p3 at t.
   float catmullRom(float p0, float p1, float p2, float p3, float t)
   {
      // At t = 0 this is p1 and at t = 1 it is p2; p0 and p3 only shape the slopes. The result is
      // not limited to 0..1, so callers clamp it themselves.
      return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                     (3 * p1 - 3 * p2 + p3 - p0) * t * t * t);
   }

   TEST_F(FilterCtrlTest, KnotsFromScript)
   {
      // Seven knots by default, knot i at i / 6. Every number is followed by a space, the last one
      // too.
      EXPECT_EQ(runScript("return Filter.getValue();"), "0.00000 0.16667 0.33333 0.50000 0.66667 0.83333 1.00000 ");
      runScript("Filter.setValue(\"0 1\");");
      EXPECT_EQ(runScript("return Filter.controlPoints;"), "2");
      EXPECT_FLOAT_EQ(filter->evaluate(0.5f), 0.5f);
      // Knots may come as separate arguments as well as in one string.
      runScript("Filter.setValue(0.25, 0.5, 0.75);");
      EXPECT_EQ(runScript("return Filter.getValue();"), "0.25000 0.50000 0.75000 ");

      // A hundred knots: more than a fixed result buffer of 512 bytes would hold.
      std::string hundred, expected;
      // Alternating 0 and 1; each knot prints as eight characters, so the expected text is 800
      // long.
      for (int i = 0; i < 100; i++)
      {
         if (i)
            hundred += ' ';
         hundred += char('0' + i % 2);
         expected += i % 2 ? "1.00000 " : "0.00000 ";
      }
      runScript("Filter.setValue(\"" + hundred + "\");");
      EXPECT_EQ(runScript("return Filter.getValue();"), expected);
      render();
      EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 1u + 100u) << "the background and a square per knot";

      runScript("Filter.identity();");
      EXPECT_FLOAT_EQ(filter->getKnots()[99], 1.0f);
      // identity() keeps the count of 100 and spreads the knots over 99 steps: 33 / 99 is a third.
      EXPECT_FLOAT_EQ(filter->getKnots()[33], 1.0f / 3.0f);
   }

   TEST_F(FilterCtrlTest, CurveFollowsTheCatmullRomFormula)
   {
      runScript("Filter.setValue(\"0.2 0.9 0.4 0.6\");");
      const float k[4] = {0.2f, 0.9f, 0.4f, 0.6f};
      struct Case
      {
         float x, expected;
      };
      // Four knots make three spans, so x * 3 gives span and t: 1/6 is span 0 at 0.5, 0.5 is span
      // 1 at 0.5, 0.9 is span 2 at 0.7. An x outside 0..1 yields the nearer end knot.
      const Case cases[] = {
         {0.0f, 0.2f},
         {1.0f, 0.6f},
         {-3.0f, 0.2f},
         {7.0f, 0.6f},
         // First span: p0 mirrored from p1 and p2.
         {1.0f / 6, catmullRom(0.2f + (0.2f - 0.9f), k[0], k[1], k[2], 0.5f)},
         {0.5f, catmullRom(k[0], k[1], k[2], k[3], 0.5f)},
         // Last span: p3 mirrored.
         {0.9f, catmullRom(k[1], k[2], k[3], 0.6f + (0.6f - 0.4f), 0.7f)},
      };
      for (const Case& c : cases)
         EXPECT_NEAR(filter->evaluate(c.x), std::clamp(c.expected, 0.0f, 1.0f), 1e-5f) << c.x;
      // Overshooting values are clamped.
      runScript("Filter.setValue(\"0 1 0\");");
      EXPECT_GE(filter->evaluate(0.4f), 0.0f);
      EXPECT_LE(filter->evaluate(0.5f), 1.0f);
   }

   TEST_F(FilterCtrlTest, TheMouseSetsTheNearestKnotAndReleasingRunsTheCommand)
   {
      runScript("Filter.command = \"$T::released = Filter.getValue();\"; $T::released = \"\";");
      // 7 knots over 104 - 4 pixels: step 100 / 6; x 52 is nearest knot 3; y 25 of 100 is 0.75.
      filter->onMouseDown(mouse(52, 25));
      EXPECT_EQ(filter->getActiveKnot(), 3);
      EXPECT_FLOAT_EQ(filter->getKnots()[3], 0.75f);
      // x 90 lies nearest knot 5, yet knot 3 keeps moving; y 140 would give -0.4 and is held at 0.
      filter->onMouseDragged(mouse(90, 140));
      EXPECT_FLOAT_EQ(filter->getKnots()[3], 0.0f) << "the dragged knot stays the one chosen; below the control is 0";
      // Still empty: neither the press nor the drag has run the command.
      EXPECT_EQ(runScript("return $T::released;"), "");
      filter->onMouseUp(mouse(90, 140));
      EXPECT_EQ(runScript("return $T::released;"), "0.00000 0.16667 0.33333 0.00000 0.66667 0.83333 1.00000 ");
   }

   TEST_F(FilterCtrlTest, RedKnotsSitAtTheirPixels)
   {
      // 104 x 100: the knots are spaced over 100 pixels and stand over 96.
      runScript("Filter.setValue(\"0 0.5 1\");");
      render();
      const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
      ASSERT_EQ(fills.size(), 4u);
      EXPECT_EQ(fills[0], DrawOp::fill(RectI(0, 0, 104, 100), ColorI(255, 255, 255, 255)));
      const ColorI red(255, 0, 0, 255);
      EXPECT_EQ(fills[1], DrawOp::fill(RectI(0, 96, 5, 5), red));
      // Knot 1 of 0..2: x = 1 * 100 / 2 = 50, y = (1 - 0.5) * 96 = 48.
      EXPECT_EQ(fills[2], DrawOp::fill(RectI(50, 48, 5, 5), red));
      EXPECT_EQ(fills[3], DrawOp::fill(RectI(100, 0, 5, 5), red));
   }

   TEST_F(FilterCtrlTest, AChangedKnotCountResetsTheKnots)
   {
      runScript("Filter.setValue(\"1 1 1\"); Filter.controlPoints = 5;");
      render();
      // The three ones are gone and knot i is at i / 4, read after a frame has been drawn.
      EXPECT_EQ(runScript("return Filter.getValue();"), "0.00000 0.25000 0.50000 0.75000 1.00000 ");
   }

   TEST_F(FilterCtrlTest, FewerThanTwoKnotsDrawAndEditWithoutDividingByZero)
   {
      struct Case
      {
         const char* setup;
         const char* value;
      };
      // A negative count behaves like zero and reads back empty. A lone knot becomes 0, where i /
      // (count - 1) would be 0 / 0.
      const Case cases[] = {
         {"Filter.controlPoints = 1;", "0.00000 "},
         {"Filter.controlPoints = -3;", ""},
         {"Filter.controlPoints = 0;", ""},
         {"Filter.setValue(\"0.5\"); Filter.identity();", "0.00000 "},
      };
      // The cases share one Filter, so each setup starts from what the previous case left.
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.setup);
         runScript(c.setup);
         for (int frame = 0; frame < 3; frame++)
            render();
         filter->onMouseDown(mouse(10, 10));
         filter->onMouseDragged(mouse(20, 20));
         filter->onMouseUp(mouse(20, 20));
         // The press, drag and release above must leave the value as the setup made it.
         EXPECT_EQ(runScript("return Filter.getValue();"), c.value);
         EXPECT_EQ(filter->evaluate(0.5f), 0.0f);
         EXPECT_EQ(drawnShapes(*gl, DrawOp::Fill).size(), 1u) << "no knots drawn";
      }
   }
}
