// The vector-field control on the recording GL table: the green it adds through the constant
// blend colour (and nothing without the blend extensions), its grid swirled to the texture's
// extent on resize, its children left undrawn, and a missing texture that stops nothing.

#include "gui/controls/guiVectorFieldCtrl.h"
#include "guiControlsFixture.h"
#include "gl/platformGL.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class VectorFieldCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      OpenGL::gExtensionState.blendColor = true;
      OpenGL::gExtensionState.blendMinMax = true;
      runScript("new GuiControlProfile(FieldChildProfile) { opaque = true; fillColor = \"255 0 0 255\"; };");
   }
   void TearDown() override
   {
      runScript("if (isObject(Field)) Field.delete(); if (isObject(FieldChildProfile)) FieldChildProfile.delete();");
      GuiControlsTest::TearDown();
   }
   GuiVectorFieldCtrl* makeField()
   {
      runScript("new GuiVectorFieldCtrl(Field) { position = \"20 30\"; extent = \"64 48\";"
                "   new GuiControl() { profile = FieldChildProfile; extent = \"10 10\"; }; };");
      return control<GuiVectorFieldCtrl>("Field");
   }
};

TEST_F(VectorFieldCtrlTest, ItAddsATenthOfItsGreenAndDrawsNoChild)
{
   GuiVectorFieldCtrl* field = makeField();
   ASSERT_NE(field, nullptr);
   field->awaken();
   gl->clear();
   field->onRender(Point2I(20, 30), RectI(0, 0, 640, 480));

   ASSERT_EQ(gl->count("glBlendEquationEXT"), 1u);
   EXPECT_EQ(gl->callsNamed("glBlendEquationEXT")[0].arg(0), 0x8006) << "add";
   ASSERT_EQ(gl->count("glBlendColorEXT"), 1u);
   EXPECT_EQ(gl->callsNamed("glBlendColorEXT")[0].args, (std::vector<std::string>{"0.1", "0.1", "0.1", "0"}));
   const auto functions = gl->callsNamed("glBlendFunc");
   ASSERT_FALSE(functions.empty());
   EXPECT_EQ(functions[0].arg(0), 0x8001) << "the constant colour for the source";
   EXPECT_EQ(functions[0].arg(1), 1) << "one for the destination";
   EXPECT_EQ(gl->callsNamed("glColor4ub").at(0).args, (std::vector<std::string>{"0", "128", "0", "255"}));
   // One rectangle, the control's; the red child is not drawn.
   const auto rects = gl->callsNamed("glRecti");
   ASSERT_EQ(rects.size(), 1u);
   EXPECT_EQ(rects[0].args, (std::vector<std::string>{"20", "30", "84", "78"}));
   EXPECT_EQ(gl->count("glDrawElements"), 0u) << "the grid is kept, not drawn";
}

TEST_F(VectorFieldCtrlTest, WithoutTheBlendExtensionsItDrawsNothing)
{
   GuiVectorFieldCtrl* field = makeField();
   OpenGL::gExtensionState.blendColor = false;
   gl->clear();
   field->onRender(Point2I(20, 30), RectI(0, 0, 640, 480));
   EXPECT_TRUE(gl->calls().empty()) << gl->calls().front().name;
   OpenGL::gExtensionState.blendColor = true;
   OpenGL::gExtensionState.blendMinMax = false;
   field->onRender(Point2I(20, 30), RectI(0, 0, 640, 480));
   EXPECT_TRUE(gl->calls().empty());
}

TEST_F(VectorFieldCtrlTest, AResizeSwirlsTheGridOverTheTexturesExtent)
{
   // A 100 x 50 image lives in a 128 x 64 texture: the grid spans 100/128 by 50/64 of it.
   writeImage("common/TestMap.png", 100, 50, ColorI(9, 9, 9, 255));
   GuiVectorFieldCtrl* field = makeField();
   ASSERT_NE(field, nullptr);
   ASSERT_NE(field->getTexture().getGLName(), 0u);
   const VectorField* grid = field->getField();
   ASSERT_NE(grid, nullptr);
   EXPECT_EQ(grid->getColumns(), 16);
   EXPECT_EQ(grid->getRows(), 21);

   field->resize(Point2I(5, 6), Point2I(200, 100));
   ASSERT_EQ(field->getField(), grid) << "the same grid, rebuilt";
   EXPECT_EQ(grid->getColumns(), 16);
   EXPECT_EQ(grid->getRows(), 21);
   const auto& vertices = grid->getVertices();
   const auto& coordinates = grid->getTextureCoordinates();
   ASSERT_EQ(vertices.size(), size_t(16 * 21));
   EXPECT_FLOAT_EQ(vertices.back().x, 100.0f / 128.0f);
   EXPECT_FLOAT_EQ(vertices.back().y, 50.0f / 64.0f);
   // The point nearest the middle barely turns; a corner turns by (its distance) x pi / 64
   // about the texture's middle, its v turned with the already turned u.
   const size_t middle = size_t(10 * 16 + 8);
   EXPECT_NEAR(coordinates[middle].x, vertices[middle].x, 0.01f);
   EXPECT_NEAR(coordinates[middle].y, vertices[middle].y, 0.01f);
   const double a = std::sqrt(8.0 * 8.0 + 10.5 * 10.5) * M_PI / 64.0;
   const double u0 = 0.0 - 0.5, v0 = 0.0 - 0.5;
   const double u1 = u0 * std::cos(a) - v0 * std::sin(a);
   const double v1 = u1 * std::sin(a) + v0 * std::cos(a);
   EXPECT_NEAR(coordinates[0].x, u1 + 0.5, 1e-5);
   EXPECT_NEAR(coordinates[0].y, v1 + 0.5, 1e-5);
   // The screen copy follows the control.
   EXPECT_EQ(field->getScreenCopy().getGrabExtent(), Point2I(200, 100));
}

TEST_F(VectorFieldCtrlTest, AMissingTextureIsReportedAndTheGreenStillDrawn)
{
   ConsoleCapture capture;
   GuiVectorFieldCtrl* field = makeField();
   ASSERT_NE(field, nullptr);
   EXPECT_EQ(field->getTexture().getGLName(), 0u);
   bool reported = false;
   for (const std::string& text : capture.texts())
      reported = reported || text.find("common/TestMap") != std::string::npos;
   EXPECT_TRUE(reported) << "the texture manager names what it could not find";
   field->resize(Point2I(0, 0), Point2I(30, 30));
   EXPECT_FLOAT_EQ(field->getField()->getVertices().back().x, 1.0f);
   gl->clear();
   field->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
   EXPECT_EQ(gl->count("glRecti"), 1u);
   // Ticks change nothing and removal frees the grid.
   field->processTick();
   field->deleteObject();
   EXPECT_EQ(scriptObject("Field"), nullptr);
}
} // namespace
