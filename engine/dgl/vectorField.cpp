/*
 * Builds a grid of points over a rectangle, lets a callback displace each point's texture
 * coordinate, and draws the grid as GL quad strips. allocVectorField sets the grid size and must
 * come before buildField, which fills the vertices, the coordinates and the extent that both draw
 * methods use. Those methods share one index array for all rows and one push/pop pair for the
 * projection.
 */
#include "dgl/vectorField.h"

#include "gl/platformGL.h"

#include <algorithm>

VectorField::VectorField(const Point2I& resolution, F32 extentX, F32 extentY, U32 flipFlags, MappingCallback callback)
{
   allocVectorField(resolution);
   buildField(extentX, extentY, flipFlags, callback);
}

void VectorField::allocVectorField(const Point2I& resolution)
{
   // A row needs two points to span the extent; the bound keeps a stray resolution from a
   // script from asking for gigabytes (and strip indices within 16 bits).
   mColumns = std::clamp(resolution.x, 2, 1024);
   // A single row is accepted but draws no strip, since a strip needs the row after it.
   mRows = std::clamp(resolution.y, 1, 1024);
   const size_t count = size_t(mColumns) * size_t(mRows);
   // mVertices is not resized here, so after a new resolution buildField must run before anything
   // is drawn.
   mTextureCoordinates.assign(count, Point2F());
   mUnflipped.assign(count, Point2F());
   mStripIndices.resize(size_t(2 * mColumns));
   for (S32 i = 0; i < mColumns; ++i)
   {
      // Pairs each point of a row with the one in the next row: 3 columns give 0, 3, 1, 4, 2, 5.
      // Indices count from the start of the row being drawn, so the largest possible is 2 * 1024 -
      // 1 = 2047.
      mStripIndices[size_t(2 * i)] = U16(i);
      mStripIndices[size_t(2 * i + 1)] = U16(mColumns + i);
   }
}

void VectorField::buildField(F32 extentX, F32 extentY, U32 flipFlags, MappingCallback callback)
{
   mExtentX = extentX;
   mExtentY = extentY;
   mVertices.assign(size_t(mColumns) * size_t(mRows), Point2F());
   for (S32 j = 0; j < mRows; ++j)
      for (S32 i = 0; i < mColumns; ++i)
      {
         const size_t k = size_t(j) * size_t(mColumns) + size_t(i);
         // Three columns over an extent of 100 give 0, 50 and 100. The divisor is never 0, as
         // there are at least two columns.
         const F32 x = F32(i) / F32(mColumns - 1) * extentX;
         // One row is allowed, so this division needs its own guard.
         const F32 y = mRows > 1 ? F32(j) / F32(mRows - 1) * extentY : 0.0f;
         mVertices[k] = Point2F(x, y);
         // The coordinate starts at the vertex position, in units of the extent and not 0 to 1;
         // without a callback it stays there.
         mTextureCoordinates[k] = Point2F(x, y);
         if (callback)
            callback(i, j, this, extentX, extentY, mTextureCoordinates[k]);
      }
   // Taken before flipping, so visualizeField can show the callback's displacement alone.
   mUnflipped = mTextureCoordinates;
   if (flipFlags)
   {
      // Flipping reads from a copy, because in place the second half would read values the first
      // half had already replaced.
      const std::vector<Point2F> copy = mTextureCoordinates;
      const size_t n = copy.size();
      // Point n - 1 - k lies opposite k through the grid's centre: in a 3 by 2 grid, point 0 reads
      // from point 5. Bit 1 replaces only x and bit 2 only y.
      for (size_t k = 0; k < n; ++k)
      {
         if (flipFlags & 1)
            mTextureCoordinates[k].x = copy[n - 1 - k].x;
         if (flipFlags & 2)
            mTextureCoordinates[k].y = copy[n - 1 - k].y;
      }
   }
}

void VectorField::pushProjection()
{
   // Maps the extent onto the whole viewport, with y pointing up, so vertices can be used as they
   // are. Both matrices are saved, and each call needs a popProjection.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   glOrtho(0, mExtentX, 0, mExtentY, -1, 1);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
}

void VectorField::popProjection()
{
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}

void VectorField::renderField(bool useTextureCoordinates, bool setBlendFunction)
{
   pushProjection();
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnable(GL_BLEND);
   if (setBlendFunction)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   if (useTextureCoordinates)
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glColor4f(1, 1, 1, 1);
   for (S32 j = 0; j + 1 < mRows; ++j)
   {
      // Both array pointers move to the start of this row, which is why the same indices fit every
      // strip.
      const size_t row = size_t(j) * size_t(mColumns);
      if (useTextureCoordinates)
         glTexCoordPointer(2, GL_FLOAT, 0, &mTextureCoordinates[row]);
      glVertexPointer(2, GL_FLOAT, 0, &mVertices[row]);
      glDrawElements(GL_QUAD_STRIP, GLsizei(mStripIndices.size()), GL_UNSIGNED_SHORT, mStripIndices.data());
   }
   if (useTextureCoordinates)
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   // Blending is switched off, not restored, so a caller that had it on must enable it again.
   glDisable(GL_BLEND);
   popProjection();
}

void VectorField::visualizeField(F32 alpha)
{
   pushProjection();
   // Texturing stays off after the call.
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   GLint polygonModes[2] = {GL_FILL, GL_FILL};
   // GL returns the front and back modes as two values; each is put back separately after the wire
   // grid is drawn.
   glGetIntegerv(GL_POLYGON_MODE, polygonModes);
   glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
   glColor4f(1, 1, 1, alpha);
   glEnableClientState(GL_VERTEX_ARRAY);
   for (S32 j = 0; j + 1 < mRows; ++j)
   {
      glVertexPointer(2, GL_FLOAT, 0, &mVertices[size_t(j) * size_t(mColumns)]);
      glDrawElements(GL_QUAD_STRIP, GLsizei(mStripIndices.size()), GL_UNSIGNED_SHORT, mStripIndices.data());
   }
   glDisableClientState(GL_VERTEX_ARRAY);
   glPolygonMode(GL_FRONT, GLenum(polygonModes[0]));
   glPolygonMode(GL_BACK, GLenum(polygonModes[1]));

   glColor4f(0, 1, 0, 1);
   glBegin(GL_LINES);
   // Each green line runs from a grid point to its unflipped coordinate; a point the callback did
   // not move gives a line of no length.
   for (size_t k = 0; k < mVertices.size(); ++k)
   {
      glVertex2f(mVertices[k].x, mVertices[k].y);
      glVertex2f(mUnflipped[k].x, mUnflipped[k].y);
   }
   glEnd();

   glPointSize(3);
   glEnable(GL_POINT_SMOOTH);
   glColor4f(1, 0, 0, alpha);
   glBegin(GL_POINTS);
   for (const Point2F& vertex : mVertices)
      glVertex2f(vertex.x, vertex.y);
   glEnd();
   glDisable(GL_POINT_SMOOTH);
   glPointSize(1);
   glDisable(GL_BLEND);
   popProjection();
}
