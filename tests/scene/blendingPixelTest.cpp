// Blending in a real OpenGL context (Mesa under a virtual X server): two overlapping objects of a
// kind that fills its box in its blend colour, drawn by renderView with additive (ONE, ONE)
// blending, sum in the overlap to what Python computes from the same colours.
// ctest: PROCESSORS 2

#include "scene/sceneGraph.h"
#include "gl/platformGL.h"
#include "support/glTestContext.h"
#include "support/imageTools.h"
#include "support/simTestSupport.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace
{
   /// Fills its box under its own blend state, as a sprite kind applies it before drawing.
   class FilledBox : public z2dSceneObject
   {
   public:
      void renderObject(const RectF& view, const RectF& clip) override
      {
         setBlendOptions();
         const Point2F* corners = getWorldCorners();
         glBegin(GL_QUADS);
         for (int i = 0; i < 4; ++i)
            glVertex2f(corners[i].x, corners[i].y);
         glEnd();
         z2dSceneObject::renderObject(view, clip);
      }
   };

   FilledBox* addBox(z2dSceneGraph* graph, const char* name, const Point2F& position, const char* color)
   {
      FilledBox* box = new FilledBox;
      EXPECT_TRUE(box->registerObject(name));
      box->setSize(Point2F(20, 20));
      box->setPosition(position);
      graph->addToScene(box);
      runScript(std::string(name) + ".setBlending(true, ONE, ONE); " + name + ".setBlendColor(\"" + color + "\");");
      return box;
   }
}

TEST(Z2DBlendingPixels, AdditiveBlendingSumsTheOverlapAsPythonComputesIt)
{
   ZEMORA_REQUIRE_DISPLAY();
   startSimForTests();
   GLTestContext context(64, 64);
   ASSERT_TRUE(context.ok()) << context.error();

   z2dSceneGraph* graph = new z2dSceneGraph;
   ASSERT_TRUE(graph->registerObject());
   const char* first = "0.25 0.5 0.125";
   const char* second = "0.5 0.25 0.5";
   addBox(graph, "AdditiveA", Point2F(-5, 0), first);
   addBox(graph, "AdditiveB", Point2F(5, 0), second);

   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   glViewport(0, 0, 64, 64);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   // The world square (-32, -32)-(32, 32) on the 64 x 64 window, y down.
   glOrtho(-32, 32, 32, -32, -1, 1);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   z2dDebugStats stats;
   graph->renderView(RectF(-32, -32, 64, 64), ~0u, ~0u, stats);
   EXPECT_EQ(stats.actRender, 2u);

   // Each box is quantised to the 8-bit buffer, then the second is added to the first.
   std::string expected;
   const std::string python = std::string("import sys\n") +
                              "a = [float(v) for v in sys.argv[1].split()]\n"
                              "b = [float(v) for v in sys.argv[2].split()]\n"
                              "q = lambda v: int(v * 255 + 0.5)\n"
                              "print(' '.join(str(min(255, q(x) + q(y))) for x, y in zip(a, b)))\n";
   ASSERT_EQ(runCommand("python3 -c " + shellQuoted(python) + " " + shellQuoted(first) + " " + shellQuoted(second),
                        &expected),
             0)
      << expected;
   int red = 0, green = 0, blue = 0;
   ASSERT_EQ(std::sscanf(expected.c_str(), "%d %d %d", &red, &green, &blue), 3) << expected;

   // The overlap is world x 0 to 5, window column 32 to 37; row 32 is the boxes' middle.
   const uint32_t overlap = context.pixel(34, 32);
   EXPECT_NEAR(int(overlap >> 24), red, 1);
   EXPECT_NEAR(int((overlap >> 16) & 0xff), green, 1);
   EXPECT_NEAR(int((overlap >> 8) & 0xff), blue, 1);
   // Outside the overlap each box shows its own colour alone.
   const uint32_t firstOnly = context.pixel(26, 32);
   EXPECT_NEAR(int(firstOnly >> 24), 64, 1);
   EXPECT_NEAR(int((firstOnly >> 16) & 0xff), 128, 1);
   graph->deleteObject();
}
