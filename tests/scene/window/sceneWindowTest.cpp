// The scene window without a display: point conversions, the render-mask lists and their
// messages, the watched hidden object, the banner's lines and their bound, and the mouse dispatch
// to the window and its objects (order, locks, callbacks that delete the graph or the window).

#include "scene/window/sceneWindow.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>

namespace
{
   class SceneWindowTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         runScript("new z2dSceneGraph(WinGraph);"
                   "new z2dSceneWindow(Win) { extent = \"320 240\"; };"
                   "Win.setSceneGraph(WinGraph);"
                   "new z2dSceneObject(MouseA) { scenegraph = WinGraph; };"
                   "MouseA.setPosition(\"-10 0\"); MouseA.setSize(\"10 10\"); MouseA.setUseMouseEvents(true);"
                   "new z2dSceneObject(MouseB) { scenegraph = WinGraph; };"
                   "MouseB.setPosition(\"10 0\"); MouseB.setSize(\"10 10\"); MouseB.setUseMouseEvents(true);"
                   "$log = \"\";");
         window = dynamic_cast<z2dSceneWindow*>(scriptObject("Win"));
         ASSERT_NE(window, nullptr);
      }
      void TearDown() override
      {
         runScript("if (isObject(Win)) Win.delete(); if (isObject(MouseA)) MouseA.delete();"
                   "if (isObject(MouseB)) MouseB.delete(); if (isObject(WinGraph)) WinGraph.delete();");
      }
      /// A mouse event at a window pixel (the window sits at the canvas origin).
      static GuiEvent at(S32 x, S32 y)
      {
         GuiEvent event;
         event.mousePoint.set(x, y);
         event.mouseClickCount = 1;
         event.modifier = 4;
         return event;
      }

      z2dSceneWindow* window = nullptr;
   };

   const char* const LoggingCallbacks =
      "function MouseA::onMouseEnter(%this, %m, %p, %c) { $log = $log @ \"A.enter \" @ %p @ \";\"; }"
      "function MouseA::onMouseLeave(%this, %m, %p, %c) { $log = $log @ \"A.leave \" @ %p @ \";\"; }"
      "function MouseA::onMouseMove(%this, %m, %p, %c) { $log = $log @ \"A.move \" @ %p @ \";\"; }"
      "function MouseB::onMouseEnter(%this, %m, %p, %c) { $log = $log @ \"B.enter \" @ %p @ \";\"; }"
      "function MouseB::onMouseLeave(%this, %m, %p, %c) { $log = $log @ \"B.leave \" @ %p @ \";\"; }"
      "function MouseB::onMouseMove(%this, %m, %p, %c) { $log = $log @ \"B.move \" @ %p @ \";\"; }"
      "function Win::onMouseMove(%this, %m, %p, %c) { $log = $log @ \"W.move \" @ %m @ \" \" @ %p @ \" \" @ %c @ \";\"; }"
      "function Win::onMouseEnter(%this, %m, %p, %c) { $log = $log @ \"W.enter;\"; }";
}

TEST_F(SceneWindowTest, PointConversions)
{
   // The world origin sits at the window's centre with the default camera.
   EXPECT_EQ(runScript("return Win.getWindowPoint(0, 0);"), "160.000000 120.000000");
   EXPECT_EQ(runScript("return Win.getWorldPoint(\"160 120\");"), "0.000000 0.000000");
   EXPECT_EQ(runScript("return Win.getWindowExtents();"), "0 0 320 240");
   EXPECT_EQ(runScript("return Win.getSceneGraph() == WinGraph.getId();"), "1");
   // Right and bottom edges are outside; the left and top edges are inside; rounding is downward.
   struct Case
   {
      const char* point;
      const char* inside;
   };
   const Case cases[] = {{"-50 -37.5", "1"},   {"49.99 37.49", "1"}, {"50 0", "0"},
                         {"0 37.5", "0"},      {"-50.01 0", "0"},    {"1e38 1e38", "0"}};
   for (const Case& c : cases)
      EXPECT_EQ(runScript(std::string("return Win.getIsWindowPoint(\"") + c.point + "\");"), c.inside) << c.point;

   ConsoleCapture capture;
   EXPECT_EQ(runScript("return Win.getWorldPoint(1);"), "");
   runScript("Win.setMousePosition(\"1 2 3\");");
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"z2dSceneWindow::getWorldPoint() - Invalid number of parameters!",
                                                        "z2dSceneWindow::setMousePosition() - Invalid number of parameters!"}));
}

TEST_F(SceneWindowTest, RenderMaskListsAndTheirMessages)
{
   ConsoleCapture capture;
   runScript("Win.setRenderLayers(\"0 40 3\");");
   EXPECT_EQ(runScript("return Win.getRenderLayerMask();"), "9");
   runScript("Win.setRenderGroups(1, 2, 99);");
   EXPECT_EQ(runScript("return Win.getRenderGroupMask();"), "6");
   runScript("Win.setRenderGroups(\"\"); Win.setObjectMouseEventLayerFilter(\"32\");");
   EXPECT_EQ(runScript("return Win.getRenderGroupMask();"), "6");
   const std::vector<std::string> expected = {
      "z2dSceneWindow::setRenderLayers() - Invalid layer specified (40); skipped!",
      "z2dSceneWindow::setRenderGroups() - Invalid group specified (99); skipped!",
      "z2dSceneWindow::setRenderGroups() - Invalid number of parameters!",
      "z2dSceneWindow::setObjectMouseEventLayerFilter() - Invalid layer specified (32); skipped!",
   };
   EXPECT_EQ(capture.texts(), expected);
   runScript("Win.setRenderMasks(5, 7);");
   EXPECT_EQ(runScript("return Win.getRenderLayerMask() SPC Win.getRenderGroupMask();"), "5 7");
   EXPECT_EQ(runScript("return $EventModifier::LSHIFT SPC $EventModifier::RALT;"), "1 32");
}

TEST_F(SceneWindowTest, DontRenderObjectIsWatched)
{
   EXPECT_EQ(runScript("return Win.setDontRenderObject(MouseA);"), "1");
   EXPECT_EQ(runScript("return Win.getDontRenderObject() == MouseA.getId();"), "1");
   runScript("MouseA.delete();");
   EXPECT_EQ(runScript("return Win.getDontRenderObject();"), "0");
   runScript("Win.setDontRenderObject(WinGraph);");
   EXPECT_EQ(runScript("return Win.getDontRenderObject();"), "0");
}

TEST_F(SceneWindowTest, BannerLinesAreFormattedAndBounded)
{
   z2dSceneGraph* graph = window->getSceneGraph();
   ASSERT_NE(graph, nullptr);
   std::vector<std::string> lines = z2dSceneWindow::formatBannerLines(*graph, window->getCurrentCamera());
   ASSERT_EQ(lines.size(), 8u);
   // Two objects and the graph's global tile map.
   EXPECT_EQ(lines[0], "TotalObj :       3 /");
   EXPECT_EQ(lines[2], "X-Pos    :     0.0 / Y-Pos    :     0.0 / X-Width  :   100.0  / Y-Height :    75.0 / Zoom    :     1.0 /");
   EXPECT_EQ(lines[3], "X-Min    :   -50.0 / Y-Min    :   -37.5 / X-Max    :    50.0  / Y-Max    :    37.5 /");
   // Values near the float limit cut the line at the bound instead of writing past it.
   z2dSceneWindow::CameraView huge;
   huge.area = RectF(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);
   huge.zoom = FLT_MAX;
   lines = z2dSceneWindow::formatBannerLines(*graph, huge);
   for (const std::string& line : lines)
      EXPECT_LT(line.size(), size_t(z2dSceneWindow::BannerTextSize));

   ConsoleCapture capture;
   runScript("Win.setDebugBanner(\"Lucida Console\", 12, \"1 0\");"
             "Win.setDebugBanner(\"Lucida Console\", 12, \"1 0 0\", \"0 0\");");
   const std::vector<std::string> expected = {
      "z2dSceneWindow::setDebugBanner() - Invalid debug text colour specified; Must be at least three elements! (1 0)",
      "z2dSceneWindow::setDebugBanner() - Invalid debug banner colour specified; Must be at least three elements! (0 0)",
   };
   EXPECT_EQ(capture.texts(), expected);
}

TEST_F(SceneWindowTest, ExtentChangesAreReportedAndANoPixelWindowStaysFinite)
{
   runScript("function Win::onExtentChange(%this, %bounds) { $log = $log @ %bounds @ \";\"; }");
   runScript("Win.minExtent = \"0 0\";");
   window->resize(Point2I(3, 4), Point2I(0, 240));
   EXPECT_EQ(runScript("return $log;"), "3 4 0 240;");
   // No pixels across: the world per pixel counts the extent as one pixel, never dividing by zero.
   window->calculateCurrentView();
   EXPECT_EQ(window->getCurrentCamera().worldPerPixel.x, 100.0f);
   EXPECT_EQ(runScript("return Win.getWorldPoint(\"1 0\");"), "50.000000 -37.500000");
   runScript("function Win::onExtentChange(%this, %bounds) {}");
}

TEST_F(SceneWindowTest, DebugBannerColoursTakeEveryArgumentForm)
{
   auto colours = [this] {
      const ColorF& t = window->getBannerTextColour();
      const ColorF& b = window->getBannerBackgroundColour();
      char text[128];
      std::snprintf(text, sizeof(text), "%g %g %g %g / %g %g %g %g", t.red, t.green, t.blue, t.alpha, b.red, b.green,
                    b.blue, b.alpha);
      return std::string(text);
   };
   EXPECT_EQ(colours(), "1 1 1 1 / 0 0 1 0.5") << "a new window's banner";
   struct Form
   {
      const char* arguments; // after the font name and size
      const char* colours;
   };
   const Form forms[] = {
      {"", "0 0 0 1 / 0.5 0.5 0.5 0.2"},
      {", \"0.1 0.2 0.3\"", "0.1 0.2 0.3 1 / 0.5 0.5 0.5 0.2"},
      {", \"0.1 0.2 0.3 0.4\", \"0.5 0.6 0.7\"", "0.1 0.2 0.3 0.4 / 0.5 0.6 0.7 1"},
      {", \"0.1 0.2 0.3\", \"0.5 0.6 0.7 0.8\"", "0.1 0.2 0.3 1 / 0.5 0.6 0.7 0.8"},
      {", 0.1, 0.2, 0.3", "0.1 0.2 0.3 1 / 0.5 0.5 0.5 0.2"},
      {", 0.1, 0.2, 0.3, 0.4", "0.1 0.2 0.3 0.4 / 0.5 0.5 0.5 0.2"},
      {", 0.1, 0.2, 0.3, 0.5, 0.6", "0.1 0.2 0.3 1 / 0.5 0.5 0.5 0.2"},
      {", 0.1, 0.2, 0.3, 0.5, 0.6, 0.7", "0.1 0.2 0.3 1 / 0.5 0.6 0.7 1"},
      {", 0.1, 0.2, 0.3, 0.5, 0.6, 0.7, 0.8", "0.1 0.2 0.3 1 / 0.5 0.6 0.7 0.8"},
      {", 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8", "0.1 0.2 0.3 0.4 / 0.5 0.6 0.7 0.8"},
   };
   for (const Form& form : forms)
   {
      runScript(std::string("Win.setDebugBanner(\"Lucida Console\", 12") + form.arguments + ");");
      EXPECT_EQ(colours(), form.colours) << form.arguments;
   }
   // A refused form changes nothing.
   runScript("Win.setDebugBanner(\"Lucida Console\", 12, \"0.9 0.9\");"
             "Win.setDebugBanner(\"Lucida Console\", 12, \"0.9 0.9 0.9\", \"1\");"
             "Win.setDebugBanner(\"Lucida Console\", 12, \"0.9 0.9 0.9\", 1, 1);");
   EXPECT_EQ(colours(), "0.1 0.2 0.3 0.4 / 0.5 0.6 0.7 0.8");
}

TEST_F(SceneWindowTest, ObjectEventsComeLeaveEnterMoveWithOnePoint)
{
   runScript(LoggingCallbacks);
   runScript("Win.setUseObjectMouseEvents(true);");
   window->onMouseMove(at(128, 120)); // over A
   runScript("$log = \"\";");
   window->onMouseMove(at(192, 120)); // over B
   EXPECT_EQ(runScript("return $log;"), "W.move 4 10.000000 0.000000 1;A.leave 10.000000 0.000000;"
                                        "B.enter 10.000000 0.000000;B.move 10.000000 0.000000;");

   // Windows events off: entering the window is still the window's.
   runScript("$log = \"\"; Win.setUseWindowMouseEvents(false);");
   window->onMouseEnter(at(0, 0));
   window->onMouseMove(at(5, 5)); // nothing under the pointer: B leaves
   EXPECT_EQ(runScript("return $log;"), "W.enter;B.leave -48.437500 -35.937500;");

   // A locked object hears every event once, even under the pointer.
   runScript("$log = \"\"; MouseA.setMouseLocked(true);");
   window->onMouseMove(at(5, 5));
   window->onMouseMove(at(128, 120));
   EXPECT_EQ(runScript("return $log;"), "A.move -48.437500 -35.937500;A.move -10.000000 0.000000;"
                                        "A.enter -10.000000 0.000000;");
}

TEST_F(SceneWindowTest, CallbacksThatDeleteTheGraphOrTheWindowEndTheWalk)
{
   runScript("Win.setUseObjectMouseEvents(true);"
             "function MouseA::onMouseEnter(%this) { WinGraph.delete(); }"
             "function MouseB::onMouseEnter(%this) { Win.delete(); }");
   window->onMouseMove(at(128, 120));
   EXPECT_EQ(runScript("return isObject(WinGraph);"), "0");
   EXPECT_EQ(window->getSceneGraph(), nullptr);
   window->onMouseMove(at(192, 120)); // no graph: nothing happens
   runScript("new z2dSceneGraph(WinGraph); Win.setSceneGraph(WinGraph);"
             "new z2dSceneObject(MouseB) { scenegraph = WinGraph; };"
             "MouseB.setPosition(\"10 0\"); MouseB.setSize(\"10 10\"); MouseB.setUseMouseEvents(true);");
   window->onMouseMove(at(192, 120));
   EXPECT_EQ(runScript("return isObject(Win);"), "0");
   runScript("function MouseA::onMouseEnter(%this) {} function MouseB::onMouseEnter(%this) {}");
}

TEST_F(SceneWindowTest, AnAttachedControlIsPlacedOverItsObject)
{
   runScript("new GuiControl(WinLabel) { extent = \"20 10\"; };"
             "MouseB.attachGui(WinLabel, Win, true);");
   dynamic_cast<z2dSceneObject*>(scriptObject("MouseB"))->updateAttachedGui();
   // B is at world (10, 0), 10 units wide: 32 pixels at 0.3125 units a pixel, centred at (192, 120).
   EXPECT_EQ(runScript("return WinLabel.getPosition() SPC WinLabel.getExtent();"), "176 104 32 32");
   runScript("WinLabel.delete();");
}

// The control covers the object's world clip, so a turned object gets a control that holds all of
// it; unsized, the control keeps its extent and is centred on the clip's centre, its half extent
// found by whole division. At 0.3125 units a pixel, B's clip (10 units square, at (10, 0)) starts
// at pixel (176, 104).
TEST_F(SceneWindowTest, AnAttachedControlCoversTheWorldClip)
{
   struct Case
   {
      const char* name;
      const char* setup;
      bool sizeControl;
      const char* placed; // position and extent
   };
   const Case cases[] = {
      {"sized to an unturned object", "", true, "176 104 32 32"},
      // 10 x sqrt(2) = 14.142 units: 45.25 pixels, from (192 - 22.63, 120 - 22.63).
      {"sized to the clip of an object turned 45 degrees", "MouseB.setRotation(45);", true, "169 97 45 45"},
      {"sized to a wide object", "MouseB.setSize(\"20 10\");", true, "160 104 64 32"},
      {"unsized: centred, the odd extent halved downwards", "", false, "182 115 21 11"},
      {"unsized over a turned object: still its centre", "MouseB.setRotation(45);", false, "182 115 21 11"},
   };
   auto* b = dynamic_cast<z2dSceneObject*>(scriptObject("MouseB"));
   ASSERT_NE(b, nullptr);
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      runScript(std::string("MouseB.setRotation(0); MouseB.setSize(\"10 10\");") + c.setup +
                "new GuiControl(WinLabel) { extent = \"21 11\"; };" + "MouseB.attachGui(WinLabel, Win, " +
                (c.sizeControl ? "true" : "false") + ");");
      // The clip is the object's as of its last spatial refresh, as in a tick.
      b->updateSpatialConfig(false);
      b->updateAttachedGui();
      EXPECT_EQ(runScript("return WinLabel.getPosition() SPC WinLabel.getExtent();"), c.placed);
      runScript("WinLabel.delete();");
   }
}

TEST_F(SceneWindowTest, AControlAttachedThroughAWindowOfAnotherSceneIsLetGo)
{
   runScript("new GuiControl(WinLabel) { position = \"1 1\"; extent = \"20 10\"; };"
             "MouseB.attachGui(WinLabel, Win, true);"
             "new z2dSceneGraph(OtherGraph); Win.setSceneGraph(OtherGraph);");
   auto* b = dynamic_cast<z2dSceneObject*>(scriptObject("MouseB"));
   ASSERT_NE(b, nullptr);
   ConsoleCapture capture;
   b->updateAttachedGui();
   EXPECT_EQ(capture.texts(),
             std::vector<std::string>{"z2dSceneObject::updateAttachedGui() - z2dSceneWindow is not attached to my z2dSceneGraph!"});
   EXPECT_EQ(b->getAttachedGuiControl(), nullptr);
   EXPECT_EQ(b->getAttachedGuiWindow(), nullptr);
   // Left where it was, and no longer placed by later ticks.
   EXPECT_EQ(runScript("return WinLabel.getPosition() SPC WinLabel.getExtent();"), "1 1 20 10");
   runScript("Win.setSceneGraph(WinGraph);");
   b->updateAttachedGui();
   EXPECT_EQ(runScript("return WinLabel.getPosition();"), "1 1");
   runScript("WinLabel.delete(); OtherGraph.delete();");
}
