// VectorField's grid, strips, flips and mapping, and what its drawing asks of OpenGL.

#include "dgl/vectorField.h"
#include "gl/glFunctionTable.h"
#include "support/glRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(VectorField, GridAndStripIndices)
{
   VectorField field(Point2I(3, 2), 2.0f, 1.0f);
   // Points are numbered row by row, index = row * 3 + column, and the strip alternates between
   // the two rows: 0 above 3, 1 above 4, 2 above 5. With 3 columns over a width of 2, the step is
   // 2 / (3 - 1) = 1.
   EXPECT_EQ(field.getStripIndices(), (std::vector<U16>{0, 3, 1, 4, 2, 5}));
   const std::vector<Point2F>& vertices = field.getVertices();
   ASSERT_EQ(vertices.size(), 6u);
   EXPECT_EQ(vertices[1], Point2F(1.0f, 0.0f));
   EXPECT_EQ(vertices[5], Point2F(2.0f, 1.0f));
   EXPECT_EQ(field.getTextureCoordinates(), vertices);

   GLRecorder gl;
   field.renderField(true);
   EXPECT_EQ(gl.count("glDrawElements"), 1u);
   EXPECT_EQ(gl.callsNamed("glDrawElements")[0].arg(1), 6);
   EXPECT_EQ(gl.count("glPushMatrix"), gl.count("glPopMatrix"));
   EXPECT_EQ(gl.names().back(), "glPopMatrix");
}

TEST(VectorField, FlipsSwapMirroredPoints)
{
   struct Case
   {
      // Bit 1 mirrors the columns and bit 2 the rows, so 3 does both and point 0 takes the
      // coordinate of the opposite corner.
      U32 flip;
      Point2F first, second;
   };
   // A 2 x 2 field over (0..4, 0..2): points (0,0), (4,0), (0,2), (4,2).
   const Case cases[] = {
      {0, Point2F(0, 0), Point2F(4, 0)},
      {1, Point2F(4, 0), Point2F(0, 0)},
      {2, Point2F(0, 2), Point2F(4, 2)},
      {3, Point2F(4, 2), Point2F(0, 2)},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.flip);
      VectorField field(Point2I(2, 2), 4.0f, 2.0f, c.flip);
      EXPECT_EQ(field.getTextureCoordinates()[0], c.first);
      EXPECT_EQ(field.getTextureCoordinates()[1], c.second);
      // The unflipped copy keeps the mapping's result.
      EXPECT_EQ(field.getUnflippedCoordinates()[1], Point2F(4, 0));
   }
   // A single row still swaps its two columns.
   VectorField pair(Point2I(2, 1), 1.0f, 1.0f, 1);
   EXPECT_EQ(pair.getTextureCoordinates()[0].x, 1.0f);
   EXPECT_EQ(pair.getTextureCoordinates()[1].x, 0.0f);
}

TEST(VectorField, MappingMovesCoordinatesBeforeTheCopyIsKept)
{
   VectorField field(Point2I(2, 2), 1.0f, 1.0f, 1,
                     [](S32 column, S32 row, const VectorField*, F32, F32, Point2F& coordinate) {
                        coordinate.x += 0.25f * F32(column + 2 * row);
                     });
   // Point 3 is column 1, row 1, so it moves from 1 to 1 + 0.25 * (1 + 2) = 1.75. The vertices
   // stay where the grid put them.
   EXPECT_EQ(field.getUnflippedCoordinates()[3].x, 1.75f);
   EXPECT_EQ(field.getTextureCoordinates()[0].x, 1.75f);
   EXPECT_EQ(field.getVertices()[3].x, 1.0f);
}

TEST(VectorField, VisualizeRestoresBothPolygonModes)
{
   VectorField field(Point2I(3, 3), 1.0f, 1.0f);
   GLRecorder gl;
   field.visualizeField(0.5f);
   const std::vector<GLCall> modes = gl.callsNamed("glPolygonMode");
   // The first call sets both faces to lines; front and back are then restored separately, as they
   // may have had different modes.
   ASSERT_EQ(modes.size(), 3u);
   EXPECT_EQ(modes[0].arg(0), GL_FRONT_AND_BACK);
   EXPECT_EQ(modes[0].arg(1), GL_LINE);
   EXPECT_EQ(modes[1].arg(0), GL_FRONT);
   EXPECT_EQ(modes[2].arg(0), GL_BACK);
   // Three rows of points make two strips, each drawn by one call.
   EXPECT_EQ(gl.count("glDrawElements"), 2u);
   EXPECT_EQ(gl.count("glVertex2f"), 9u * 2 + 9u);
}

TEST(VectorField, ResolutionsAreKeptWithinBounds)
{
   // The smallest field is two columns by one row.
   VectorField tiny(Point2I(0, -5), 1.0f, 1.0f);
   EXPECT_EQ(tiny.getColumns(), 2);
   EXPECT_EQ(tiny.getRows(), 1);
   VectorField huge(Point2I(100000, 100000), 1.0f, 1.0f);
   // The sides are widened before multiplying, because 100000 * 100000 would not fit in 32 bits.
   EXPECT_LE(size_t(huge.getColumns()) * size_t(huge.getRows()), size_t(1024) * 1024);
}
