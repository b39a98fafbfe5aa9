// The effect canvas on the fake host and the recording GL table: createEffectCanvas and its
// refusals, the plain frames before a start, the grid rebuilt on a resize, the tinted copy drawn
// every frame and recaptured every tick for 101 ticks, and a new content restarting the count.

#include "gui/controls/guiEffectCanvas.h"
#include "guiControlsFixture.h"
#include "gl/platformGL.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class EffectCanvasTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      OpenGL::gExtensionState.blendColor = true;
      OpenGL::gExtensionState.blendMinMax = true;
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      runScript("if (isObject(First)) First.delete(); if (isObject(Second)) Second.delete();");
      GuiControlsTest::TearDown();
   }
   GuiEffectCanvas* create()
   {
      EXPECT_EQ(runScript("return createEffectCanvas(\"Effects\");"), "1");
      return dynamic_cast<GuiEffectCanvas*>(GuiCanvas::getCanvas());
   }
   /// Advances the fixed steps until the canvas has counted `ticks` more (while it counts).
   void tick(GuiEffectCanvas* canvas, U32 ticks)
   {
      for (U32 i = 0; i < ticks; ++i)
         ITickable::advanceTickables(ITickable::TickMs);
   }
};

TEST_F(EffectCanvasTest, CreateEffectCanvasOpensTheWindowOnceAndRefusesASecondCanvas)
{
   ConsoleCapture capture;
   EXPECT_EQ(runScript("return createEffectCanvas();"), "");
   EXPECT_EQ(runScript("return createEffectCanvas(\"a\", 320, 200);"), "");
   EXPECT_EQ(host->windowsCreated, 0);
   EXPECT_TRUE(capture.contains("simTest.cs (1): usage: (string windowTitle) Creates the window and a canvas that can play a full-screen effect."));

   host->displayAvailable = false;
   EXPECT_EQ(runScript("return createEffectCanvas(\"Effects\");"), "0");
   EXPECT_EQ(GuiCanvas::getCanvas(), nullptr);
   host->displayAvailable = true;

   GuiEffectCanvas* canvas = create();
   ASSERT_NE(canvas, nullptr);
   EXPECT_EQ(host->windowCreatedAt, Point2I(800, 600));
   EXPECT_EQ(host->windowTitle, "Effects");
   EXPECT_EQ(scriptObject("Canvas"), canvas);
   EXPECT_EQ(runScript("return Canvas.getClassName();"), "GuiEffectCanvas");

   // A second canvas of either kind is refused (the assertion takes its default answer here),
   // and the first stays the process's one.
   EXPECT_EQ(runScript("return createEffectCanvas(\"Again\");"), "0");
   EXPECT_EQ(runScript("return createCanvas(\"Again\");"), "0");
   EXPECT_EQ(host->windowsCreated, 1);
   EXPECT_EQ(GuiCanvas::getCanvas(), canvas);
   EXPECT_EQ(scriptObject("Canvas"), canvas);

   runScript("Canvas.delete();");
   EXPECT_EQ(runScript("return createCanvas(\"Plain\");"), "1");
   EXPECT_EQ(runScript("return createEffectCanvas(\"Again\");"), "0");
   EXPECT_EQ(runScript("return Canvas.getClassName();"), "GuiCanvas");
}

TEST_F(EffectCanvasTest, BeforeAStartItDrawsLikeACanvasAndSwapsOnEveryCall)
{
   GuiEffectCanvas* canvas = create();
   ASSERT_NE(canvas, nullptr);
   gl->clear();
   canvas->renderFrame(true, false);
   EXPECT_EQ(host->swaps, 1) << "a pre-render-only call without a swap asked still swaps";
   canvas->renderFrame(false, true);
   EXPECT_EQ(host->swaps, 2) << "one swap per full frame";
   EXPECT_EQ(gl->count("glBlendColorEXT"), 0u);
   EXPECT_EQ(gl->count("glCopyTexSubImage2D"), 0u);
   EXPECT_EQ(gl->count("glDrawElements"), 0u);
   EXPECT_FALSE(canvas->isEffectActive());
}

TEST_F(EffectCanvasTest, AResizeRebuildsTheGridOnTheNextFrame)
{
   GuiEffectCanvas* canvas = create();
   ASSERT_NE(canvas, nullptr);
   canvas->renderFrame(false);
   // The window is 800 x 600: the copy's texture is 1024 x 1024.
   EXPECT_EQ(canvas->getScreenCopy().getGrabExtent(), Point2I(800, 600));
   EXPECT_FLOAT_EQ(canvas->getField().getVertices().back().x, 800.0f / 1024.0f);
   EXPECT_FLOAT_EQ(canvas->getField().getVertices().back().y, 600.0f / 1024.0f);
   // Every grid point reads 1 % of the texture further right.
   EXPECT_FLOAT_EQ(canvas->getField().getTextureCoordinates()[0].x, 0.01f);
   EXPECT_EQ(canvas->getField().getColumns(), 16);
   EXPECT_EQ(canvas->getField().getRows(), 12);

   host->windowSize.set(300, 200);
   // (A canvas made while the window already had its extent builds the grid on its first frame
   // too: see the next test.)
   EXPECT_EQ(canvas->getScreenCopy().getGrabExtent(), Point2I(800, 600)) << "not before the frame";
   canvas->renderFrame(false);
   EXPECT_EQ(canvas->getScreenCopy().getGrabExtent(), Point2I(300, 200));
   EXPECT_FLOAT_EQ(canvas->getField().getVertices().back().x, 300.0f / 1024.0f);
}

TEST_F(EffectCanvasTest, TheFirstFrameBuildsTheCopyWhateverTheWindowSize)
{
   GuiEffectCanvas* canvas = new GuiEffectCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   host->windowSize = canvas->getExtent();
   canvas->renderFrame(false);
   EXPECT_EQ(canvas->getScreenCopy().getGrabExtent(), canvas->getExtent());
   EXPECT_NE(canvas->getScreenCopy().getTextureHandle().getGLName(), 0u);
}

TEST_F(EffectCanvasTest, AStartedEffectDrawsTheTintedCopyAndRecapturesEveryTickFor101Ticks)
{
   GuiEffectCanvas* canvas = create();
   ASSERT_NE(canvas, nullptr);
   canvas->renderFrame(false);
   const U32 copyTexture = canvas->getScreenCopy().getTextureHandle().getGLName();
   ASSERT_NE(copyTexture, 0u);

   tick(canvas, 5);
   EXPECT_EQ(canvas->getTickCounter(), 0u) << "an idle canvas counts nothing";
   canvas->requestEffect();
   gl->clear();
   canvas->renderFrame(false);
   EXPECT_TRUE(canvas->isEffectActive());
   EXPECT_EQ(gl->count("glCopyTexSubImage2D"), 1u) << "the start captures the frame";
   ASSERT_EQ(gl->count("glBlendColorEXT"), 1u);
   EXPECT_EQ(gl->callsNamed("glBlendColorEXT")[0].args, (std::vector<std::string>{"1", "0", "0", "1"}));
   bool tinted = false;
   for (const GLCall& call : gl->callsNamed("glBlendFunc"))
      tinted = tinted || (call.arg(0) == 0x8001 && call.arg(1) == 0);
   EXPECT_TRUE(tinted) << "the constant colour for the source, zero for the destination";
   EXPECT_EQ(boundTextures(*gl).back(), copyTexture);
   EXPECT_EQ(gl->count("glDrawElements"), 11u) << "one strip per pair of grid rows";
   EXPECT_EQ(gl->count("glPolygonMode"), 0u) << "no grid lines unless asked";

   // Each tick makes the next frame copy the result again.
   gl->clear();
   canvas->renderFrame(false);
   EXPECT_EQ(gl->count("glCopyTexSubImage2D"), 0u);
   tick(canvas, 1);
   canvas->renderFrame(false);
   EXPECT_EQ(gl->count("glCopyTexSubImage2D"), 1u);

   // Ticks counted 0 to 100 recapture; the next one ends the effect.
   tick(canvas, 100);
   EXPECT_EQ(canvas->getTickCounter(), 101u);
   EXPECT_TRUE(canvas->isEffectActive());
   tick(canvas, 1);
   EXPECT_FALSE(canvas->isEffectActive());
   canvas->renderFrame(false);
   gl->clear();
   canvas->renderFrame(false);
   EXPECT_EQ(gl->count("glBlendColorEXT"), 0u) << "a plain canvas again";
   EXPECT_EQ(gl->count("glCopyTexSubImage2D"), 0u);
}

TEST_F(EffectCanvasTest, ANewContentRestartsTheCountAndTheGridLinesShowWhenAsked)
{
   GuiEffectCanvas* canvas = create();
   ASSERT_NE(canvas, nullptr);
   runScript("new GuiControl(First); new GuiControl(Second);");
   canvas->requestEffect();
   canvas->renderFrame(false);
   tick(canvas, 80);
   EXPECT_EQ(canvas->getTickCounter(), 80u);
   runScript("Canvas.setContent(First);");
   EXPECT_EQ(canvas->getTickCounter(), 0u);
   tick(canvas, 101);
   EXPECT_TRUE(canvas->isEffectActive()) << "101 ticks from the new content";
   tick(canvas, 1);
   EXPECT_FALSE(canvas->isEffectActive());

   canvas->setShowGrid(true);
   gl->clear();
   canvas->renderFrame(false);
   EXPECT_GT(gl->count("glPolygonMode"), 0u);
   const auto colours = gl->callsNamed("glColor4f");
   bool opaqueLines = false;
   for (const GLCall& call : colours)
      opaqueLines = opaqueLines || call.args == std::vector<std::string>{"1", "1", "1", "1"};
   EXPECT_TRUE(opaqueLines);

   // Without the blend-colour extension a running effect draws no copy.
   OpenGL::gExtensionState.blendColor = false;
   canvas->setShowGrid(false);
   canvas->requestEffect();
   gl->clear();
   canvas->renderFrame(false);
   EXPECT_TRUE(canvas->isEffectActive());
   EXPECT_EQ(gl->count("glBlendColorEXT"), 0u);
   EXPECT_EQ(gl->count("glDrawElements"), 0u);
}
} // namespace
