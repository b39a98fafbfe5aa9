// The scene object's "2DSO" stream: version 11 written, 8 to 10 still read. The serial number in
// front of it lets a later object of the same file find this one as its mount parent.
//
// A reader takes every value into a z2dSceneObjectStreamBody, then the physics stream (which
// itself applies only a whole body), and applies the object's values only when all of it arrived
// and passed the checks, so a damaged stream leaves the object's own values untouched.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"

namespace
{
   const z2dStreamClass kSceneObjectStream{"z2dSceneObject", z2dSceneObject::StreamHeaderId};

   struct z2dSceneObjectStreamBody
   {
      bool integratedOnce = false;
      bool enabled = true;
      bool paused = false;
      bool visible = true;
      F32 mountRotation = 0.0f;
      bool flipX = false, flipY = false;
      Point2F sortPoint;
      S32 layer = 0, graphGroup = 0;
      F32 lifetime = 0.0f;
      S32 worldLimitMode = 0;
      Point2F worldLimitMin, worldLimitMax;
      bool worldLimitCallback = false;
      F32 autoMountRotation = 0.0f;
      bool activeSend = false, activeReceive = false, physicsSend = true, physicsReceive = true;
      S32 collisionLayers = -1, collisionGroups = -1;
      bool collisionCallback = false, collisionSuppress = false;
      bool blendingEnabled = true;
      S32 srcBlendFactor = z2dBlendFactors::DefaultSource, dstBlendFactor = z2dBlendFactors::DefaultDestination;
      ColorF blendColor;
      S32 drawOrder = 0;
      bool useMouseEvents = false;

      bool mounted = false;
      S32 parentSerial = 0;
      Point2F mountOffset;
      F32 mountForce = 0.0f;
      bool mountTrackRotation = true;
      F32 mountRotationOffset = 0.0f;
      bool mountOwned = true, mountInheritAttributes = true;
   };
}

struct z2dSceneObjectStreamAccess
{
   /// The fields of a version, in stream order; what the version lacks keeps the object's value.
   static bool read(z2dSceneObject& object, z2dStreamReader& in, const z2dStreamContext& context, S32 version)
   {
      const bool hasPaused = version >= 10;
      const bool hasSortPoint = version >= 11;
      const bool hasMouseEvents = version >= 9;
      const bool hasRotationOffset = version >= 9;

      z2dSceneObjectStreamBody b;
      b.paused = object.mPaused;
      b.sortPoint = object.mSortPoint;
      b.useMouseEvents = object.mUseMouseEvents;
      in.read(b.integratedOnce).read(b.enabled);
      if (hasPaused)
         in.read(b.paused);
      in.read(b.visible).read(b.mountRotation).read(b.flipX).read(b.flipY);
      if (hasSortPoint)
         in.read(b.sortPoint);
      in.read(b.layer).read(b.graphGroup).read(b.lifetime);
      in.read(b.worldLimitMode).read(b.worldLimitMin).read(b.worldLimitMax).read(b.worldLimitCallback);
      in.read(b.autoMountRotation);
      in.read(b.activeSend).read(b.activeReceive).read(b.physicsSend).read(b.physicsReceive);
      in.read(b.collisionLayers).read(b.collisionGroups).read(b.collisionCallback).read(b.collisionSuppress);
      in.read(b.blendingEnabled).read(b.srcBlendFactor).read(b.dstBlendFactor).read(b.blendColor);
      in.read(b.drawOrder);
      if (hasMouseEvents)
         in.read(b.useMouseEvents);
      if (!in.ok())
         return false;
      // Only the factors the blend tables name are ever stored: the blend function gets nothing
      // else, whatever a file says.
      if (!z2dBlendFactors::isSource(b.srcBlendFactor) || !z2dBlendFactors::isDestination(b.dstBlendFactor))
      {
         Con::warn("z2dSceneObject::loadStream() - Invalid blend factors (%d, %d)!", b.srcBlendFactor,
                   b.dstBlendFactor);
         return false;
      }

      // The physics applies its whole body or nothing; it is put back when the mount block after
      // it does not arrive, so a failed read leaves the object as it was.
      const z2dPhysics before = object.mPhysics;
      z2dLoadedObjects none;
      if (!object.mPhysics.loadStream(in.stream(), context.graph, context.loaded ? *context.loaded : none,
                                      context.isCopy))
         return false;

      in.read(b.mounted);
      if (b.mounted)
      {
         in.read(b.parentSerial).read(b.mountOffset).read(b.mountForce).read(b.mountTrackRotation);
         if (hasRotationOffset)
            in.read(b.mountRotationOffset);
         in.read(b.mountOwned).read(b.mountInheritAttributes);
      }
      if (!in.ok())
      {
         object.mPhysics = before;
         return false;
      }

      apply(object, b, context, hasPaused, hasSortPoint, hasMouseEvents);
      return mountAgain(object, b, context, hasRotationOffset);
   }

   static void apply(z2dSceneObject& object, const z2dSceneObjectStreamBody& b, const z2dStreamContext& context,
                     bool hasPaused, bool hasSortPoint, bool hasMouseEvents)
   {
      object.mIntegratedOnce = b.integratedOnce;
      object.setEnabled(b.enabled);
      if (hasPaused)
         object.setPaused(b.paused);
      object.setVisible(b.visible);
      object.setMountRotation(b.mountRotation);
      object.setFlip(b.flipX, b.flipY);
      if (hasSortPoint)
         object.setSortPoint(b.sortPoint);
      object.setLayer(b.layer);
      object.setGraphGroup(b.graphGroup);
      object.setLifetime(b.lifetime);
      object.setWorldLimit(b.worldLimitMode, b.worldLimitMin, b.worldLimitMax, b.worldLimitCallback);
      object.setAutoMountRotation(b.autoMountRotation);
      object.setCollisionActive(b.activeSend, b.activeReceive);
      object.setCollisionPhysics(b.physicsSend, b.physicsReceive);
      object.setCollisionGroupMask(U32(b.collisionGroups));
      object.setCollisionLayerMask(U32(b.collisionLayers));
      object.setCollisionCallback(b.collisionCallback);
      object.setCollisionSuppress(b.collisionSuppress);
      z2dBlendState& blend = object.getBlendState();
      blend.enabled = b.blendingEnabled;
      blend.srcFactor = b.srcBlendFactor;
      blend.dstFactor = b.dstBlendFactor;
      blend.color = b.blendColor;
      // A copy keeps the draw order its scene graph gave it.
      if (!context.isCopy)
         object.mDrawOrder = b.drawOrder;
      if (hasMouseEvents)
         object.setUseMouseEvents(b.useMouseEvents);
   }

   static bool mountAgain(z2dSceneObject& object, const z2dSceneObjectStreamBody& b, const z2dStreamContext& context,
                          bool hasRotationOffset)
   {
      z2dSceneObject* parent = b.mounted && context.loaded && b.parentSerial > 0
                                  ? context.loaded->findBySerial(U32(b.parentSerial))
                                  : nullptr;
      // A parent that is not in the same file (or a copy, which carries no parents) leaves the
      // object unmounted; that is not an error.
      if (parent && parent != &object)
      {
         if (hasRotationOffset)
            object.setRotation(b.mountRotationOffset);
         if (object.mount(parent, b.mountOffset, b.mountForce, b.mountTrackRotation, false, b.mountOwned,
                          b.mountInheritAttributes) < 0)
            return false;
      }
      object.updateSpatialConfig(true);
      return true;
   }

   static bool readVersion8(z2dSceneObject& o, z2dStreamReader& in, const z2dStreamContext& c) { return read(o, in, c, 8); }
   static bool readVersion9(z2dSceneObject& o, z2dStreamReader& in, const z2dStreamContext& c) { return read(o, in, c, 9); }
   static bool readVersion10(z2dSceneObject& o, z2dStreamReader& in, const z2dStreamContext& c) { return read(o, in, c, 10); }
   static bool readVersion11(z2dSceneObject& o, z2dStreamReader& in, const z2dStreamContext& c) { return read(o, in, c, 11); }

   static bool writeVersion11(z2dSceneObject& object, z2dStreamWriter& out, U32 key, U32 serial)
   {
      const z2dSceneObject& o = object;
      out.write(o.mIntegratedOnce).write(o.isEnabled()).write(o.mPaused).write(o.mVisible).write(o.mMountRotation);
      out.write(o.mFlipX).write(o.mFlipY).write(o.mSortPoint).write(o.mLayer).write(o.mGraphGroup);
      out.write(o.mLifetime);
      const z2dWorldLimit& limit = o.mWorldLimit;
      out.write(limit.mode).write(limit.min).write(limit.max).write(limit.callback);
      out.write(o.mAutoMountRotation);
      out.write(o.mCollisionActiveSend).write(o.mCollisionActiveReceive);
      out.write(o.mCollisionPhysicsSend).write(o.mCollisionPhysicsReceive);
      out.write(o.mCollisionLayers).write(o.mCollisionGroups).write(o.mCollisionCallback).write(o.mCollisionSuppress);
      const z2dBlendState& blend = o.mBlend;
      out.write(blend.enabled).write(blend.srcFactor).write(blend.dstFactor).write(blend.color);
      out.write(o.mDrawOrder).write(o.mUseMouseEvents);
      if (!out.ok())
         return false;
      out.require(object.mPhysics.saveStream(out.stream(), key, serial));

      // A mount is written only when its parent was written earlier in this same save: the parent's
      // serial is then the one just given. A parent outside the file (or one whose serial is left
      // over from an earlier save) would name the wrong object when read back.
      z2dSceneObject* parent = o.mMountParent;
      const bool parentWritten = parent && parent->mStreamKey.get() == key && parent->mSerialId < serial;
      out.write(parentWritten);
      if (parentWritten)
      {
         out.write(S32(parent->mSerialId)).write(o.mMountOffset).write(o.mMountForce).write(o.mMountTrackRotation);
         out.write(o.mMountRotationOffset).write(o.mMountOwned).write(o.mMountInheritAttributes);
      }
      return out.ok();
   }
};

namespace
{
   const z2dStreamVersion<z2dSceneObject> kSceneObjectVersions[] = {
      {8, true, z2dSceneObjectStreamAccess::readVersion8, nullptr},
      {9, false, z2dSceneObjectStreamAccess::readVersion9, nullptr},
      {10, false, z2dSceneObjectStreamAccess::readVersion10, nullptr},
      {11, false, z2dSceneObjectStreamAccess::readVersion11, z2dSceneObjectStreamAccess::writeVersion11},
   };
}

bool z2dSceneObject::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   U32 serial = 0;
   if (!stream.read(&serial))
      return false;
   mSerialId = serial;
   return z2dLoadVersionedStream(*this, kSceneObjectStream, kSceneObjectVersions, stream, {graph, &loaded, isCopy});
}

bool z2dSceneObject::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mStreamKey.claim(key))
      return true;
   mSerialId = serial;
   if (!stream.write(serial))
      return false;
   return z2dSaveVersionedStream(*this, kSceneObjectStream, kSceneObjectVersions, stream, key, serial);
}
