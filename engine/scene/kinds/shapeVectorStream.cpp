// The shape vector's "2DSV" stream, version 1: the vertex count, the polygon scale, the fill mode,
// the fill and line colours as bytes, and the normalised vertices. The count is checked against
// the bytes the stream still holds before anything is allocated, and every value against the
// setters' rules before anything is applied.

#include "scene/kinds/shapeVector.h"

#include "console/console.h"

#include <vector>

namespace
{
   /// What one vertex takes in the stream: two F32.
   constexpr U32 kVertexBytes = 8;
   /// The fields between the count and the vertices: two F32, a U8 and eight U8.
   constexpr U32 kFixedBytes = 17;
}

struct z2dShapeVectorStreamAccess
{
   static bool readVersion1(z2dShapeVector& shape, z2dStreamReader& in, const z2dStreamContext&)
   {
      U32 count = 0;
      if (!in.read(count).ok())
         return false;
      if (U64(count) * kVertexBytes + kFixedBytes > in.bytesLeft())
      {
         Con::warn("z2dShapeVector::loadStream() - Invalid vertex count (%u) for the data left!", count);
         return false;
      }
      Point2F scale;
      U8 fillMode = 0;
      U8 fill[4] = {0, 0, 0, 0};
      U8 line[4] = {0, 0, 0, 0};
      in.read(scale.x).read(scale.y).read(fillMode);
      for (U8& channel : fill)
         in.read(channel);
      for (U8& channel : line)
         in.read(channel);
      if (!in.ok())
         return false;
      if (fillMode > 1)
      {
         Con::warn("z2dShapeVector::loadStream() - Invalid fill mode (%u)!", U32(fillMode));
         return false;
      }
      if (!(scale.x > 0.0f) || !(scale.y > 0.0f) || scale.x > 1.0f || scale.y > 1.0f)
      {
         Con::warn(scale.x > 1.0f || scale.y > 1.0f
                      ? "z2dShapeVector::setPolyScale() - Polygon Scales cannot be greater than one! '%f,%f'."
                      : "z2dShapeVector::setPolyScale() - Polygon Scales must be greater than zero! '%f,%f'.",
                   scale.x, scale.y);
         return false;
      }
      std::vector<Point2F> vertices;
      vertices.reserve(count);
      for (U32 i = 0; i < count; ++i)
      {
         Point2F vertex;
         if (!in.read(vertex.x).read(vertex.y).ok())
            return false;
         if (!(vertex.x >= -1.0f && vertex.x <= 1.0f && vertex.y >= -1.0f && vertex.y <= 1.0f))
         {
            Con::warn("z2dShapeVector::setPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(%f,%f)'",
                      vertex.x, vertex.y);
            return false;
         }
         vertices.push_back(vertex);
      }

      // Everything arrived and holds: only now does the shape change.
      shape.mPolyScale = scale;
      shape.mFillMode = fillMode != 0;
      shape.mFillColour = ColorI(fill[0], fill[1], fill[2], fill[3]).toColorF();
      shape.mLineColour = ColorI(line[0], line[1], line[2], line[3]).toColorF();
      shape.mPolygon.clear();
      for (const Point2F& vertex : vertices)
         shape.mPolygon.push_back(vertex);
      shape.generateLocalPolygon();
      return true;
   }

   static bool writeVersion1(z2dShapeVector& shape, z2dStreamWriter& out, U32, U32)
   {
      out.write(U32(shape.mPolygon.size())).write(shape.mPolyScale.x).write(shape.mPolyScale.y);
      out.write(U8(shape.mFillMode ? 1 : 0));
      for (const ColorF& colour : {shape.mFillColour, shape.mLineColour})
      {
         const ColorI bytes = colour.toColorI();
         out.write(bytes.red).write(bytes.green).write(bytes.blue).write(bytes.alpha);
      }
      for (const Point2F& vertex : shape.mPolygon)
         out.write(vertex.x).write(vertex.y);
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kShapeVectorStream{"z2dShapeVector", z2dShapeVector::StreamHeaderId};
   const z2dStreamVersion<z2dShapeVector> kShapeVectorVersions[] = {
      {1, false, &z2dShapeVectorStreamAccess::readVersion1, &z2dShapeVectorStreamAccess::writeVersion1}};
}

bool z2dShapeVector::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kShapeVectorStream, kShapeVectorVersions, stream, {graph, &loaded, isCopy});
}

bool z2dShapeVector::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mShapeVectorStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kShapeVectorStream, kShapeVectorVersions, stream, key, serial);
}
