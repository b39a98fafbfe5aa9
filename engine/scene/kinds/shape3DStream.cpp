// The 3D shape's "2DS3" stream (version 1, after the scene object's whole stream). Angles are
// written in degrees and vectors in the script's x, y, z order, as the script methods take them.

#include "scene/kinds/shape3D.h"

#include <cmath>

namespace
{
   const z2dStreamClass kShapeStream{"z2dShape3D", z2dShape3D::StreamHeaderId};
   constexpr F32 kDegreesPerRadian = F32(180.0 / M_PI);
   constexpr F32 kRadiansPerDegree = F32(M_PI / 180.0);

   /// Stored order (x, z, y) to the script's x, y, z, and back: the same swap both ways.
   Point3F swapped(const Point3F& v)
   {
      return Point3F(v.x, v.z, v.y);
   }

   bool readPoint(z2dStreamReader& in, Point3F& v)
   {
      return in.read(v.x).read(v.y).read(v.z).ok();
   }

   bool writePoint(z2dStreamWriter& out, const Point3F& v)
   {
      return out.write(v.x).write(v.y).write(v.z).ok();
   }

   bool readVersion1(z2dShape3D& shape, z2dStreamReader& in, const z2dStreamContext&)
   {
      // Every value first: a body cut short leaves the object as it was.
      char file[256];
      bool triggerActive = false;
      U32 detailLevel = 0;
      F32 intraDetail = 0;
      F32 rotation[4] = {0, 0, 0, 1};
      Point3F angularVelocity, offset, scale;
      in.readString(file).read(triggerActive).read(detailLevel).read(intraDetail);
      for (F32& component : rotation)
         in.read(component);
      if (!in.ok() || !readPoint(in, angularVelocity) || !readPoint(in, offset) || !readPoint(in, scale))
         return false;

      shape.setShape(file);
      shape.setTriggerActive(triggerActive);
      shape.setDetailLevel(detailLevel, intraDetail);
      shape.setRotationQuat(QuatF(rotation[0] * kRadiansPerDegree, rotation[1] * kRadiansPerDegree,
                                  rotation[2] * kRadiansPerDegree, rotation[3] * kRadiansPerDegree));
      shape.setShapeAngularVelocity(swapped(angularVelocity) * kRadiansPerDegree);
      shape.setShapeOffset(swapped(offset));
      shape.setShapeScale(swapped(scale));
      return true;
   }

   bool writeVersion1(z2dShape3D& shape, z2dStreamWriter& out, U32, U32)
   {
      const QuatF& rotation = shape.getRotation();
      out.writeString(shape.getShapeFile())
         .write(shape.getTriggerActive())
         .write(U32(shape.getDetailLevel()))
         .write(shape.getIntraDetail())
         .write(rotation.x * kDegreesPerRadian)
         .write(rotation.y * kDegreesPerRadian)
         .write(rotation.z * kDegreesPerRadian)
         .write(rotation.w * kDegreesPerRadian);
      return out.ok() && writePoint(out, swapped(shape.getShapeAngularVelocity()) * kDegreesPerRadian) &&
             writePoint(out, swapped(shape.getShapeOffset())) && writePoint(out, swapped(shape.getShapeScale()));
   }

   const z2dStreamVersion<z2dShape3D> kShapeVersions[] = {{1, false, readVersion1, writeVersion1}};
}

bool z2dShape3D::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kShapeStream, kShapeVersions, stream, {graph, &loaded, isCopy});
}

bool z2dShape3D::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mShapeStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kShapeStream, kShapeVersions, stream, key, serial);
}
