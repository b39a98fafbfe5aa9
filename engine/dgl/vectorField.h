#pragma once
// VectorField: a grid of vertices whose texture coordinates are displaced (a ripple, a lens),
// drawn as rows of quad strips over a texture such as a screen copy, or as a wire grid for
// inspection.

#include "math/mPoint2.h"
#include "platform/types.h"

#include <vector>

class VectorField
{
public:
   /// Moves one grid point's texture coordinate (column, row, field, extent x, extent y, in-out
   /// coordinate).
   typedef void (*MappingCallback)(S32 column, S32 row, const VectorField* field, F32 extentX, F32 extentY,
                                   Point2F& coordinate);

   VectorField(const Point2I& resolution, F32 extentX, F32 extentY, U32 flipFlags = 0,
               MappingCallback callback = nullptr);

   void allocVectorField(const Point2I& resolution);
   void buildField(F32 extentX, F32 extentY, U32 flipFlags, MappingCallback callback);
   /// Draws the grid (over the bound texture when asked), blended; with setBlendFunction off the
   /// caller's blend function stays, so a caller can tint or add what the grid draws.
   void renderField(bool useTextureCoordinates, bool setBlendFunction = true);
   void visualizeField(F32 alpha);

   S32 getColumns() const { return mColumns; }
   S32 getRows() const { return mRows; }
   const std::vector<Point2F>& getTextureCoordinates() const { return mTextureCoordinates; }
   const std::vector<Point2F>& getVertices() const { return mVertices; }
   const std::vector<U16>& getStripIndices() const { return mStripIndices; }
   const std::vector<Point2F>& getUnflippedCoordinates() const { return mUnflipped; }

private:
   void pushProjection();
   void popProjection();

   S32 mColumns = 0;
   S32 mRows = 0;
   std::vector<Point2F> mTextureCoordinates;
   std::vector<Point2F> mVertices;
   std::vector<U16> mStripIndices;
   F32 mExtentX = 0;
   F32 mExtentY = 0;
   std::vector<Point2F> mUnflipped;
};
