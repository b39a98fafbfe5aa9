// The effect canvas running on Mesa under a virtual X server: the copy of the frame drawn through
// its grid moves left by 1 % of the copy's texture per recapture and keeps only the blend
// colour's red; after the run the canvas draws the plain frame again.
//
// What it costs besides its own process (an X server and a GL context):
// ctest: PROCESSORS 2

#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/controls/guiEffectCanvas.h"
#include "guiControlsFixture.h"
#include "platform/platformWindow.h"
#include "support/glTestContext.h"
#include "support/xvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class EffectCanvasPixelTest : public GuiControlsPixelTest
{
protected:
   EffectCanvasPixelTest() : GuiControlsPixelTest(kWidth, kHeight) {}
   void SetUp() override
   {
      GuiControlsPixelTest::SetUp();
      host->windowSize.set(kWidth, kHeight);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      runScript("if (isObject(StripeScreen)) StripeScreen.delete();");
      GuiControlsPixelTest::TearDown();
   }

   std::string pixel(int x, int y) const
   {
      const uint32_t rgba = context->pixel(x, y);
      char text[32];
      std::snprintf(text, sizeof(text), "%u %u %u", rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff);
      return text;
   }

};

TEST_F(EffectCanvasPixelTest, TheCopyDriftsLeftTintedRedUntilTheRunEnds)
{
   // Black, with a white stripe from x 300 to 339.
   runScript("new GuiControlProfile(StripeBlack) { opaque = true; fillColor = \"0 0 0 255\"; };"
             "new GuiControlProfile(StripeWhite) { opaque = true; fillColor = \"255 255 255 255\"; };"
             "new GuiControl(StripeScreen) { profile = StripeBlack; extent = \"640 480\";"
             "   new GuiControl() { profile = StripeWhite; position = \"300 0\"; extent = \"40 480\"; }; };");
   GuiEffectCanvas* canvas = new GuiEffectCanvas();
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->setCursorOn(false);
   canvas->setContent(control("StripeScreen"));
   ASSERT_TRUE(OpenGL::gExtensionState.blendColor) << "Mesa offers the blend colour";

   canvas->renderFrame(false);
   EXPECT_EQ(pixel(305, 240), "255 255 255");
   EXPECT_EQ(pixel(295, 240), "0 0 0");

   // The start copies the frame and draws it back 1 % of 1024 (10.24 pixels) further left, red.
   canvas->requestEffect();
   canvas->renderFrame(false);
   EXPECT_EQ(pixel(295, 240), "255 0 0");
   EXPECT_EQ(pixel(320, 100), "255 0 0");
   EXPECT_EQ(pixel(335, 240), "0 0 0");
   EXPECT_EQ(pixel(100, 240), "0 0 0");

   // A tick recaptures the drawn result after the next frame; the frame after that moves again.
   ITickable::advanceTickables(ITickable::TickMs);
   canvas->renderFrame(false);
   EXPECT_EQ(pixel(295, 240), "255 0 0");
   canvas->renderFrame(false);
   EXPECT_EQ(pixel(285, 240), "255 0 0");
   EXPECT_EQ(pixel(325, 240), "0 0 0");

   // After the run the plain frame comes back.
   for (int i = 0; i < 102 && canvas->isEffectActive(); ++i)
      ITickable::advanceTickables(ITickable::TickMs);
   EXPECT_FALSE(canvas->isEffectActive());
   canvas->renderFrame(false);
   EXPECT_EQ(pixel(305, 240), "255 255 255");
   EXPECT_EQ(pixel(295, 240), "0 0 0");
}
} // namespace
