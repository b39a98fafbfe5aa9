// The drawing primitives on the recording GL table: the vertices, texture coordinates and state
// each one leaves.

#include "dgl/recordingDrawTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
   // Checks the drawing primitives by the OpenGL calls they issue, without looking at pixels. A
   // test makes a draw call, then reads the recorded call log back through the vertex, texture
   // coordinate and capability helpers, or looks up a call by name and compares its arguments. The
   // log accumulates within a test, so steps that count calls or take the first one clear it
   // beforehand.
   class DglTest : public RecordingDrawTest
   {
   protected:
      /// The (x, y) pairs of every glVertex2f call, in order.
      std::vector<std::pair<F32, F32>> vertices() const
      {
         std::vector<std::pair<F32, F32>> out;
         // Arguments are recorded as text, so they are parsed back into floats before they can be
         // compared as points.
         for (const GLCall& call : gl->callsNamed("glVertex2f"))
            out.push_back({std::stof(call.args[0]), std::stof(call.args[1])});
         return out;
      }
      std::vector<std::pair<F32, F32>> texCoords() const
      {
         std::vector<std::pair<F32, F32>> out;
         for (const GLCall& call : gl->callsNamed("glTexCoord2f"))
            out.push_back({std::stof(call.args[0]), std::stof(call.args[1])});
         return out;
      }
      /// Whether the last glEnable/glDisable of a capability left it on.
      bool leftOn(GLenum capability) const
      {
         // A capability that was never switched in the log counts as off. Each later match
         // overwrites the earlier one, so the final call decides.
         bool on = false;
         for (const GLCall& call : gl->calls())
            if ((call.name == "glEnable" || call.name == "glDisable") && call.arg(0) == capability)
               on = call.name == "glEnable";
         return on;
      }

   };

   typedef std::vector<std::pair<F32, F32>> Points;
}

TEST_F(DglTest, ClipRectMapsWindowPointsOntoTheViewport)
{
   dglSetClipRect(RectI(10, 20, 100, 50));
   const GLCall viewport = gl->callsNamed("glViewport").at(0);
   // OpenGL measures the viewport from the bottom of the window: 480 - (20 + 50) = 410.
   EXPECT_EQ(viewport.args, (std::vector<std::string>{"10", "410", "100", "50"}));
   const GLCall ortho = gl->callsNamed("glOrtho").at(0);
   // The projection spans x 10 to 110 but y 0 to 50, with bottom and top swapped so y grows
   // downwards. The -20 translation then brings window y 20 to the top edge.
   EXPECT_EQ(ortho.args, (std::vector<std::string>{"10", "110", "50", "0", "0", "1"}));
   EXPECT_EQ(gl->callsNamed("glTranslatef").at(0).args[1], "-20");
   EXPECT_EQ(dglGetClipRect(), RectI(10, 20, 100, 50));
}

TEST_F(DglTest, LinesAndRectanglesLeaveBlendingOnAndTexturingOff)
{
   dglDrawLine(1, 2, 3, 4, ColorI(1, 2, 3, 4));
   // Endpoints are moved by half a pixel so that the line runs through pixel centres.
   EXPECT_EQ(vertices(), (Points{{1.5f, 2.5f}, {3.5f, 4.5f}}));
   EXPECT_TRUE(leftOn(GL_BLEND));
   EXPECT_FALSE(leftOn(GL_TEXTURE_2D));

   // With the log emptied, blending reads as on only if the next primitive enables it itself.
   gl->clear();
   // The outline of pixels 0..9: top and bottom rows whole, the sides between them.
   dglDrawRect(RectI(0, 0, 10, 10), ColorI(255, 0, 0));
   std::vector<std::vector<std::string>> fills;
   for (const GLCall& call : gl->callsNamed("glRecti"))
      fills.push_back(call.args);
   EXPECT_EQ(fills, (std::vector<std::vector<std::string>>{
                       {"0", "0", "10", "1"}, {"0", "9", "10", "10"}, {"0", "1", "1", "9"}, {"9", "1", "10", "9"}}));
   EXPECT_TRUE(leftOn(GL_BLEND));
   EXPECT_FALSE(leftOn(GL_TEXTURE_2D));
   // One pixel wide or high: no side drawn twice; nothing for an empty rectangle.
   const struct
   {
      RectI rect;
      size_t fills;
   } thin[] = {{RectI(5, 5, 1, 1), 1}, {RectI(5, 5, 4, 1), 1}, {RectI(5, 5, 4, 2), 2}, {RectI(5, 5, 1, 4), 3},
               {RectI(5, 5, 0, 4), 0}, {RectI(5, 5, 4, -1), 0}};
   // A 4 x 2 outline is its two rows, with no height left for sides. A 1 x 4 outline is two end
   // pixels and one side between them, 3 fills.
   for (const auto& c : thin)
   {
      gl->clear();
      dglDrawRect(c.rect, ColorI(255, 0, 0));
      EXPECT_EQ(gl->count("glRecti"), c.fills) << c.rect.extent.x << " x " << c.rect.extent.y;
   }

   gl->clear();
   dglFillRect(RectI(0, 0, 10, 10), ColorI(255, 0, 0));
   EXPECT_EQ(gl->callsNamed("glRecti").at(0).args, (std::vector<std::string>{"0", "0", "10", "10"}));
   EXPECT_TRUE(leftOn(GL_BLEND));
   EXPECT_FALSE(leftOn(GL_TEXTURE_2D));
}

TEST_F(DglTest, BitmapsUseTheirRegionOfThePaddedTextureAndFlip)
{
   TextureHandle texture(nullptr, new GBitmap(100, 50, false, RGBA), KeepBitmapTexture, true);
   const F32 u = 100.0f / 128.0f, v = 50.0f / 64.0f;
   struct Case
   {
      U32 flip;
      Points coordinates; // bottom-left, bottom-right, top-right, top-left
   };
   // Flips exchange 0 with u or v, not with 1, so the padding stays out of the picture. The
   // vertices are the same for all four cases.
   const Case cases[] = {
      {FlipNone, {{0, v}, {u, v}, {u, 0}, {0, 0}}},
      {FlipX, {{u, v}, {0, v}, {0, 0}, {u, 0}}},
      {FlipY, {{0, 0}, {u, 0}, {u, v}, {0, v}}},
      {FlipXY, {{u, 0}, {0, 0}, {0, v}, {u, v}}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.flip);
      gl->clear();
      dglDrawBitmap(texture, Point2I(5, 6), c.flip);
      EXPECT_EQ(texCoords(), c.coordinates);
      EXPECT_EQ(vertices(), (Points{{5, 56}, {105, 56}, {105, 6}, {5, 6}}));
      EXPECT_FALSE(leftOn(GL_BLEND));
      EXPECT_FALSE(leftOn(GL_TEXTURE_2D));
   }
}

TEST_F(DglTest, RotationTurnsAboutTheCentreAndBlendColorResetsTheEnvironment)
{
   TextureHandle texture(nullptr, new GBitmap(16, 16, false, RGBA), KeepBitmapTexture, true);
   dglSetBitmapTint(ColorF(1.0f, 0.5f, 0.0f, 1.0f));
   dglDrawBitmapStretched(texture, RectI(0, 0, 20, 10), FlipNone, 90.0f, true);
   const Points corners = vertices();
   // Stops the test before the corners are indexed if the quad is incomplete.
   ASSERT_EQ(corners.size(), 4u);
   // Bottom-left (-10, +5) turned a quarter about (10, 5) lands at (5, -5).
   EXPECT_NEAR(corners[0].first, 5.0f, 1e-4);
   EXPECT_NEAR(corners[0].second, -5.0f, 1e-4);
   const std::vector<GLCall> envi = gl->callsNamed("glTexEnvi");
   EXPECT_EQ(envi.at(0).arg(2), GL_BLEND);
   const std::vector<GLCall> color = gl->callsNamed("glColor4ub");
   // The tint's 0.5 becomes 127.5 and rounds up to 128.
   EXPECT_EQ(color.at(0).args, (std::vector<std::string>{"255", "128", "0", "255"}));
   // One call sets the environment colour for the blend and the second puts it back.
   EXPECT_EQ(gl->count("glTexEnvfv"), 2u);

   gl->clear();
   dglDrawBitmapStretched(texture, RectI(0, 0, 0, 10));
   // An empty rectangle returns before any state is touched, so even the enables are absent.
   EXPECT_TRUE(gl->calls().empty());
}

TEST_F(DglTest, TintsAndMatrices)
{
   dglSetBitmapTint(ColorF(2.0f, -1.0f, 0.5f, 1.0f));
   ColorI tint;
   dglGetBitmapTint(tint);
   // Components are clamped to 0..1 before scaling: 2.0 gives 255 and -1.0 gives 0.
   EXPECT_EQ(tint, ColorI(255, 0, 128, 255));
   // Setting the bitmap tint also sets the text base colour, but the steps below show that setting
   // the text colour leaves the tint alone.
   EXPECT_EQ(dglGetTextBaseColor(), tint);
   dglSetTextBaseColor(ColorF(0, 0, 1, 1));
   dglGetBitmapTint(tint);
   EXPECT_EQ(tint, ColorI(255, 0, 128, 255));
   EXPECT_EQ(dglGetTextBaseColor(), ColorI(0, 0, 255, 255));

   MatrixF matrix(true);
   matrix(0, 3) = 7.0f; // a translation, row-major
   dglLoadMatrix(matrix);
   const GLCall load = gl->callsNamed("glLoadMatrixf").at(0);
   EXPECT_EQ(load.args.size(), 1u);

   dglSetViewport(RectI(0, 0, 320, 240));
   EXPECT_EQ(gl->callsNamed("glViewport").back().args, (std::vector<std::string>{"0", "240", "320", "240"}));
   EXPECT_FLOAT_EQ(dglGetPixelScale(), 0.5f);
   dglSetFrustum(-1, 1, -1, 1, 0.5, 100, false);
   // Near distance times viewport width over frustum width: 0.5 * 320 / 2 = 80. The viewport must
   // therefore be set before the frustum.
   EXPECT_FLOAT_EQ(dglGetWorldToScreenScale(), 80.0f);
   EXPECT_EQ(gl->count("glFrustum"), 1u);
   EXPECT_EQ(gl->count("glMultMatrixf"), 1u);
}
