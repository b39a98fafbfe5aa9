// GuiGraphCtrl: its six plots of 200 samples fed by script and sampled from a variable while it
// draws, the bad plot and sample numbers, graph types by name, one scale for several plots, and
// the bars and lines it draws.

#include "gui/editor/guiGraphCtrl.h"
#include "guiControls/guiControlsFixture.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
   class GraphCtrlTest : public GuiControlsTest
   {
   protected:
      void SetUp() override
      {
         GuiControlsTest::SetUp();
         runScript("new GuiControlProfile(GraphProfile);"
                   "new GuiGraphCtrl(Graph) { profile = GraphProfile; extent = \"400 100\"; };");
         graph = control<GuiGraphCtrl>("Graph");
         ASSERT_NE(graph, nullptr);
      }
      void TearDown() override
      {
         runScript("Graph.delete(); GraphProfile.delete();");
         GuiControlsTest::TearDown();
      }
      void render()
      {
         gl->clear();
         graph->onRender(Point2I(0, 0), RectI(0, 0, 400, 100));
      }

      GuiGraphCtrl* graph = nullptr;
   };

   /// The untextured four-cornered fans drawn in one colour: the filled plots' quads.
   std::vector<std::vector<Point2F>> quadsOf(const GLRecorder& recorder, const ColorI& color)
   {
      std::vector<std::vector<Point2F>> quads;
      ColorI current(255, 255, 255, 255);
      const std::vector<GLCall>& calls = recorder.calls();
      for (size_t i = 0; i < calls.size(); i++)
      {
         if (calls[i].name == "glColor4ub")
            current = ColorI(U8(calls[i].arg(0)), U8(calls[i].arg(1)), U8(calls[i].arg(2)), U8(calls[i].arg(3)));
         if (calls[i].name != "glBegin" || calls[i].arg(0) != 0x0006) // GL_TRIANGLE_FAN
            continue;
         std::vector<Point2F> corners;
         bool textured = false;
         for (i++; i < calls.size() && calls[i].name != "glEnd"; i++)
         {
            if (calls[i].name == "glVertex2f")
               corners.emplace_back(std::stof(calls[i].args[0]), std::stof(calls[i].args[1]));
            textured |= calls[i].name == "glTexCoord2f";
         }
         if (!textured && corners.size() == 4 && current == color)
            quads.push_back(corners);
      }
      return quads;
   }

   TEST_F(GraphCtrlTest, ScriptTable)
   {
      struct Step
      {
         const char* script;
         const char* result;
         const char* printed; ///< an error line the step prints, or null
      };
      const Step steps[] = {
         {"Graph.addDatum(0, 5); return Graph.getDatum(0, 0) SPC Graph.getDatum(0, 1);", "5 0", nullptr},
         // The oldest of 200 samples is number 199: the zeros the plot started with.
         {"for (%i = 1; %i <= 199; %i++) Graph.addDatum(0, %i); return Graph.getDatum(0, 199) SPC Graph.getDatum(0, 0);",
          "5 199", nullptr},
         {"return Graph.getDatum(6, 0);", "-1", "Invalid plotID."},
         {"return Graph.getDatum(-1, 0);", "-1", "Invalid plotID."},
         {"return Graph.getDatum(0, 200);", "-1", "Invalid sample."},
         {"return Graph.getDatum(0, -1);", "-1", "Invalid sample."},
         {"Graph.addDatum(9, 1);", "", "Invalid plotID."},
      };
      for (const Step& step : steps)
      {
         ConsoleCapture capture;
         EXPECT_EQ(runScript(step.script), step.result) << step.script;
         if (step.printed)
         {
            EXPECT_TRUE(capture.contains(step.printed)) << step.script;
         }
      }
      EXPECT_EQ(graph->getPlot(0).samples.size(), 200u);
      EXPECT_EQ(graph->getPlot(0).maxScale, 199.0f);
   }

   TEST_F(GraphCtrlTest, TypesScalesAndSampledVariables)
   {
      runScript("Graph.setGraphType(1, \"bAR\"); Graph.setGraphType(2, \"Filled\"); Graph.setGraphType(2, \"Pie\");"
                "Graph.setGraphType(3, \"point\");");
      EXPECT_EQ(graph->getPlot(0).graphType, GuiGraphCtrl::Polyline);
      EXPECT_EQ(graph->getPlot(1).graphType, GuiGraphCtrl::Bar);
      EXPECT_EQ(graph->getPlot(2).graphType, GuiGraphCtrl::Filled);
      EXPECT_EQ(graph->getPlot(3).graphType, GuiGraphCtrl::Point);

      runScript("Graph.addDatum(1, 8); Graph.addDatum(2, 3);");
      // A bad plot number stops the call before anything changes.
      runScript("Graph.matchScale(1, 2, 7);");
      EXPECT_EQ(graph->getPlot(2).maxScale, 3.0f);
      runScript("Graph.matchScale(1, 2, 0);");
      EXPECT_EQ(graph->getPlot(0).maxScale, 8.0f);
      EXPECT_EQ(graph->getPlot(2).maxScale, 8.0f);

      runScript("$T::load = 42; Graph.addAutoPlot(4, \"$T::load\", 0);");
      EXPECT_EQ(runScript("return $T::load;"), "0") << "set to 0 when sampling starts";
      runScript("$T::load = 6;");
      Sim::advanceTime(10);
      render();
      EXPECT_EQ(runScript("return Graph.getDatum(4, 0) SPC $T::load;"), "6 0");
      runScript("Graph.removeAutoPlot(4); $T::load = 9;");
      Sim::advanceTime(10);
      render();
      EXPECT_EQ(runScript("return Graph.getDatum(4, 0) SPC $T::load;"), "6 9");
   }

   TEST_F(GraphCtrlTest, PointsAreOnePixelQuadsAndAFilledPlotClosesAtTheRightEdge)
   {
      // Plot 0 as points of 20 (newest) and 10: scale 21, x step 2; the 198 zeros on the bottom edge.
      const ColorI white(255, 255, 255, 255);
      runScript("Graph.setGraphType(0, Point); Graph.addDatum(0, 10); Graph.addDatum(0, 20);");
      render();
      std::vector<DrawOp> points;
      for (const DrawOp& op : drawnShapes(*gl, DrawOp::Fill))
         if (op.color == white)
            points.push_back(op);
      ASSERT_EQ(points.size(), 200u);
      EXPECT_EQ(points[0], DrawOp::fill(RectI(0, 100 - S32(20 * 100 / 21.0f), 1, 1), white));
      EXPECT_EQ(points[1], DrawOp::fill(RectI(2, 100 - S32(10 * 100 / 21.0f), 1, 1), white));
      EXPECT_EQ(points[199], DrawOp::fill(RectI(398, 100, 1, 1), white));

      // Filled, every sample 10 (the scale stays 21 from the 20 before): a quad per sample, then
      // the closing one from the last sample's x to the right edge at its height.
      runScript("Graph.setGraphType(0, Filled); for (%i = 0; %i < 200; %i++) Graph.addDatum(0, 10);");
      render();
      const std::vector<std::vector<Point2F>> quads = quadsOf(*gl, white);
      ASSERT_EQ(quads.size(), 201u);
      const S32 top = 100 - S32(10 * 100 / 21.0f);
      const std::vector<Point2F> closing = {Point2F(398, F32(top)), Point2F(400, F32(top)), Point2F(400, 100),
                                            Point2F(398, 100)};
      EXPECT_EQ(quads.back(), closing);
      const std::vector<Point2F> second = {Point2F(0, F32(top)), Point2F(2, F32(top)), Point2F(2, 100), Point2F(0, 100)};
      EXPECT_EQ(quads[1], second);
   }

   TEST_F(GraphCtrlTest, BarsAndLinesSitOnTheBottomEdge)
   {
      // Plot 0 as bars of 10, 20: the scale is 20 x 1.05 = 21, the x step 400 / 200 = 2.
      runScript("Graph.setGraphType(0, Bar); Graph.addDatum(0, 10); Graph.addDatum(0, 20);");
      render();
      const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
      ASSERT_GE(fills.size(), 3u);
      EXPECT_EQ(fills[0], DrawOp::fill(RectI(0, 0, 400, 100), ColorI(255, 255, 255, 128)));
      // The newest sample first, from x 0 to x(0) = 0: nothing to see; then from x(0) to x(1).
      EXPECT_EQ(fills[2], DrawOp::fill(RectI(0, 100 - S32(10 * 100 / 21.0f), 2, S32(10 * 100 / 21.0f)),
                                       ColorI(255, 255, 255, 255)));

      // As a polyline: from the newest sample (x 0, height 20) to the next (x 2, height 10).
      runScript("Graph.setGraphType(0, Polyline);");
      render();
      const std::vector<DrawOp> lines = drawnShapes(*gl, DrawOp::Line);
      const DrawOp expected = DrawOp::line(0, 100 - S32(20 * 100 / 21.0f), 2, 100 - S32(10 * 100 / 21.0f),
                                           ColorI(255, 255, 255, 255));
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected.describe();
      // The other plots' zeros lie on the bottom edge, in their colours (plot 1 red).
      EXPECT_NE(std::find(lines.begin(), lines.end(), DrawOp::line(0, 100, 2, 100, ColorI(255, 0, 0, 255))), lines.end());

      // Filled and point plots of a full strip draw without harm.
      runScript("Graph.setGraphType(0, Filled); Graph.setGraphType(1, Point);"
                "for (%i = 0; %i < 200; %i++) { Graph.addDatum(0, %i % 7); Graph.addDatum(1, %i % 5); }");
      render();
      EXPECT_FALSE(gl->arrayDraws().empty() && drawnShapes(*gl).empty());
   }
}
