// The physics' "2DPM" stream: version 5 written, versions 2 to 4 still read. A reader reads the
// whole body into a z2dPhysicsStreamBody first and applies it only once everything arrived and
// passed its checks, so a damaged stream leaves the physics exactly as it was.

#include "scene/physics/physics.h"

#include "scene/physics/physicsReports.h"
#include "math/mMathFn.h"

#include <cmath>

namespace
{
   // Only readVersion3 uses this factor: a stored 2.0 radians per second becomes about 114.59
   // degrees per second.
   constexpr F32 kDegreesPerRadian = F32(180.0 / 3.14159265358979323846);
   // Loading and saving both pass this one constant, so the header that is written and the header
   // that is expected cannot drift apart.
   const z2dStreamClass kPhysicsStream{"z2dPhysics", z2dPhysics::StreamHeaderId};

   /// Every value any version stores, with what the older versions leave out marked.
   struct z2dPhysicsStreamBody
   {
      // Bounds the loops over points, so readCount must have accepted it before a point is read or
      // checked.
      S32 pointCount = 0;
      Point2F polyScale;
      F32 circleScale = 1.0f;
      Point2F constantForce;
      F32 forceScale = 1.0f;
      bool gravitic = false;
      bool physicsSuppress = false;
      Point2F position;
      Point2F size;
      F32 rotation = 0.0f;
      F32 autoRotation = 0.0f;
      z2dPhysics::Target<Point2F> positionTarget;
      z2dPhysics::Target<F32> rotationTarget;
      bool immovable = false;
      bool autoMassInertia = true;
      F32 mass = 1.0f, inertia = 1.0f, density = 0.01f, friction = 0.3f, restitution = 1.0f;
      Point2F linearVelocity;
      F32 angularVelocity = 0.0f;
      F32 minLinear = 0.0f, minAngular = 0.0f, maxLinear = 0.0f, maxAngular = 0.0f;
      S32 maxIterations = 3, responseMode = z2dPhysics::CLAMP, detectionMode = z2dPhysics::POLYGON;
      bool superscribed = true;
      Point2F points[z2dPhysics::MaxPolygonVertices];
      // The body is a local of the reader, so apply puts the name into the StringTable instead of
      // keeping a pointer to this buffer.
      char name[256] = {};

      // Which groups of values the version stored; the others keep the physics' own.
      bool hasCircleScale = false;
      // readTargets sets this flag itself, while the version readers set the others. Versions 4
      // and 5 store targets.
      bool hasTargets = false;
      // Version 5 alone stores this; a load of an older version leaves the physics' own immovable
      // setting in place.
      bool hasImmovable = false;
      bool hasMassProperties = false;
      // Covers the superscribed switch as well, which versions 4 and 5 store beside the detection
      // mode.
      bool hasIterationsAndDetection = false;
      bool hasResponse = false;
   };

   // All six values of a target are in the stream even when it is not armed, so they are read
   // unconditionally to stay in step. The order must match the target lines of writeVersion5, and
   // the position's value is a Point2F where the rotation's is an F32.
   void readTargets(z2dStreamReader& in, z2dPhysicsStreamBody& body)
   {
      auto& p = body.positionTarget;
      in.read(p.armed).read(p.value).read(p.autoStop).read(p.callback).read(p.snap).read(p.margin);
      auto& r = body.rotationTarget;
      in.read(r.armed).read(r.value).read(r.autoStop).read(r.callback).read(r.snap).read(r.margin);
      body.hasTargets = true;
   }

   // All four readers share this order: both minimums, then both maximums. Swapping the middle two
   // would still read without error but would mix up linear and angular limits.
   void readLimits(z2dStreamReader& in, z2dPhysicsStreamBody& body)
   {
      in.read(body.minLinear).read(body.minAngular).read(body.maxLinear).read(body.maxAngular);
   }

   /// The points, each within the object's -1..+1 box, then the name.
   bool readPointsAndName(z2dStreamReader& in, z2dPhysicsStreamBody& body)
   {
      // Stops at the first failure, so a truncated stream does not run through the remaining
      // points.
      for (S32 i = 0; i < body.pointCount && in.ok(); ++i)
      {
         in.read(body.points[i]);
         // The bounds are inclusive: 1.0 passes and 1.5 fails the stream. The failure has to stay
         // recorded there, because the result is taken from ok() only after the name.
         if (std::fabs(body.points[i].x) > 1.0f || std::fabs(body.points[i].y) > 1.0f)
            in.fail();
      }
      in.readString(body.name);
      return in.ok();
   }

   /// The outline turns the same way at every corner (the rule setCollisionPolyCustom keeps).
   bool isConvex(const Point2F* points, S32 count)
   {
      // The first corner sets the expected sign and every later corner must match it. With no
      // points the loop does not run and the outline passes.
      bool positive = false;
      for (S32 i = 0; i < count; ++i)
      {
         const Point2F& a = points[i];
         // The modulo closes the outline: with 4 points and i = 3, b is point 0 and c is point 1.
         const Point2F& b = points[(i + 1) % count];
         const Point2F& c = points[(i + 2) % count];
         // Sign of the cross product of edges a-b and b-c. For (-1,-1), (1,-1), (1,1) it is 2 * 2
         // - 0 * 0 = 4, a positive turn; a straight corner gives 0 and counts as not positive.
         const bool turnPositive = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0.0f;
         if (i == 0)
            positive = turnPositive;
         else if (turnPositive != positive)
            return false;
      }
      return true;
   }

   // Every reader calls this first, because the accepted count later limits the writes into the
   // fixed points array.
   bool readCount(z2dStreamReader& in, z2dPhysicsStreamBody& body)
   {
      // Each point is two F32s; a count the stream cannot hold fails before anything is read.
      in.readCount(body.pointCount, z2dPhysics::MaxPolygonVertices, 8);
      return in.ok();
   }
}

/// Reads and applies the body; the physics' private state is reached here only.
struct z2dPhysicsStreamAccess
{
   // Must read exactly the sequence writeVersion5 writes, with the same types. The values carry no
   // names here, so a swapped or missing read shifts everything after it.
   static bool readVersion5(z2dPhysics& physics, z2dStreamReader& in, const z2dStreamContext&)
   {
      z2dPhysicsStreamBody body;
      if (!readCount(in, body))
         return false;
      in.read(body.polyScale).read(body.circleScale).read(body.constantForce).read(body.forceScale);
      in.read(body.gravitic).read(body.physicsSuppress).read(body.position).read(body.size);
      in.read(body.rotation).read(body.autoRotation);
      readTargets(in, body);
      in.read(body.immovable).read(body.autoMassInertia);
      in.read(body.mass).read(body.inertia).read(body.density).read(body.friction).read(body.restitution);
      in.read(body.linearVelocity).read(body.angularVelocity);
      readLimits(in, body);
      in.read(body.maxIterations).read(body.responseMode).read(body.detectionMode).read(body.superscribed);
      // Setting the flags before the points are read does no harm, since apply runs only if the
      // whole body arrives.
      body.hasCircleScale = body.hasImmovable = body.hasMassProperties = true;
      body.hasIterationsAndDetection = body.hasResponse = true;
      // The short circuit keeps apply from touching the physics after a failed read.
      return readPointsAndName(in, body) && apply(physics, body);
   }

   // Differs from version 5 in three places: a floor follows the circle scale, no immovable flag
   // is stored, and an extra F32 precedes the linear velocity.
   static bool readVersion4(z2dPhysics& physics, z2dStreamReader& in, const z2dStreamContext&)
   {
      z2dPhysicsStreamBody body;
      if (!readCount(in, body))
         return false;
      F32 circleScaleFloor = 0.0f, ignored = 0.0f;
      in.read(body.polyScale).read(body.circleScale).read(circleScaleFloor).read(body.constantForce);
      in.read(body.forceScale).read(body.gravitic).read(body.physicsSuppress).read(body.position).read(body.size);
      in.read(body.rotation).read(body.autoRotation);
      readTargets(in, body);
      in.read(body.autoMassInertia);
      in.read(body.mass).read(body.inertia).read(body.density).read(body.friction).read(body.restitution);
      // The extra F32 is read only to move past it; without that, the linear velocity would start
      // with its bytes.
      in.read(ignored).read(body.linearVelocity).read(body.angularVelocity);
      readLimits(in, body);
      in.read(body.maxIterations).read(body.responseMode).read(body.detectionMode).read(body.superscribed);
      // Version 5 has no separate floor, so it is folded into the scale here: a stored scale of
      // 0.5 with a floor of 0.8 loads as 0.8.
      body.circleScale = getMax(body.circleScale, circleScaleFloor);
      body.hasCircleScale = body.hasMassProperties = body.hasIterationsAndDetection = body.hasResponse = true;
      return readPointsAndName(in, body) && apply(physics, body);
   }

   // Stores no circle scale, targets, iteration count, detection mode or superscribed switch, so
   // apply leaves the physics' own values for them.
   static bool readVersion3(z2dPhysics& physics, z2dStreamReader& in, const z2dStreamContext&)
   {
      z2dPhysicsStreamBody body;
      if (!readCount(in, body))
         return false;
      F32 ignored = 0.0f;
      in.read(body.polyScale).read(body.constantForce).read(body.forceScale).read(body.gravitic);
      in.read(body.physicsSuppress).read(body.position).read(body.size).read(body.rotation).read(body.autoRotation);
      in.read(body.autoMassInertia);
      in.read(body.mass).read(body.inertia).read(body.density).read(body.friction).read(body.restitution);
      in.read(ignored).read(body.linearVelocity).read(body.angularVelocity);
      readLimits(in, body);
      // The response mode stands alone here, which is why it has a flag separate from the
      // iterations and detection.
      in.read(body.responseMode);
      // This version stored the angular velocity in radians per second.
      body.angularVelocity = body.angularVelocity * kDegreesPerRadian;
      // A huge stored value overflows in the conversion.
      if (!std::isfinite(body.angularVelocity))
         in.fail();
      body.hasMassProperties = body.hasResponse = true;
      return readPointsAndName(in, body) && apply(physics, body);
   }

   // Stores density, friction and restitution but no mass, inertia or response mode. No group flag
   // is set, so apply sets just the values that every version has.
   static bool readVersion2(z2dPhysics& physics, z2dStreamReader& in, const z2dStreamContext&)
   {
      z2dPhysicsStreamBody body;
      if (!readCount(in, body))
         return false;
      F32 ignored = 0.0f;
      in.read(body.polyScale).read(body.constantForce).read(body.forceScale).read(body.gravitic);
      in.read(body.physicsSuppress).read(body.position).read(body.size).read(body.rotation).read(body.autoRotation);
      in.read(body.density).read(body.friction).read(body.restitution);
      in.read(ignored).read(body.linearVelocity).read(body.angularVelocity);
      readLimits(in, body);
      return readPointsAndName(in, body) && apply(physics, body);
   }

   /// The stored values in the order that makes the setters' clamps see the limits in force
   /// before the load and lets a calculated mass replace the stored one.
   static bool apply(z2dPhysics& physics, const z2dPhysicsStreamBody& body)
   {
      // The last check that can refuse the body, so it comes before the first write to the
      // physics.
      if (!isConvex(body.points, body.pointCount))
      {
         z2dPhysicsReports::warn("z2dPhysics::loadStream() - Collision polygon is not convex!");
         return false;
      }
      // The new points replace the old outline completely and must be in place before
      // generateCollisionPoly.
      physics.mCollisionPolyBasis.setSize(U32(body.pointCount));
      for (S32 i = 0; i < body.pointCount; ++i)
         physics.mCollisionPolyBasis[U32(i)] = body.points[i];

      if (body.hasImmovable)
         physics.setImmovable(body.immovable);
      if (body.hasMassProperties)
      {
         // The automatic switch and the stored mass go in ahead of the size and density, so that a
         // calculated mass can still take over.
         physics.setAutoMassInertia(body.autoMassInertia);
         physics.setMass(body.mass);
         physics.setInertialMoment(body.inertia);
      }
      // Set before generateCollisionCircle, and so apart from the other two values that share its
      // flag.
      if (body.hasIterationsAndDetection)
         physics.setCollisionCircleSuperscribed(body.superscribed);
      physics.setCollisionPolyScale(body.polyScale);
      if (body.hasCircleScale)
         physics.setCollisionCircleScale(body.circleScale);
      physics.setSize(body.size);
      physics.setDensity(body.density);
      // Both shapes are regenerated only after the points, scales and size have their loaded
      // values.
      physics.generateCollisionCircle();
      physics.generateCollisionPoly();
      if (body.hasIterationsAndDetection)
      {
         physics.setCollisionMaxIterations(body.maxIterations);
         physics.setCollisionDetection(body.detectionMode);
      }
      if (body.hasResponse)
         physics.setCollisionResponse(body.responseMode);
      physics.mName = StringTable->insert(body.name);
      physics.setPhysicsSuppress(body.physicsSuppress);
      // The velocities precede the four limit calls on purpose; moving the limits up would clamp
      // them against the loaded limits instead.
      physics.setGrossLinearVelocity(body.linearVelocity);
      physics.setGrossAngularVelocity(body.angularVelocity);
      physics.setMinLinearVelocity(body.minLinear);
      physics.setMinAngularVelocity(body.minAngular);
      physics.setMaxLinearVelocity(body.maxLinear);
      physics.setMaxAngularVelocity(body.maxAngular);
      physics.setConstantForce(body.constantForce, body.gravitic);
      physics.setFriction(body.friction);
      physics.setRestitution(body.restitution);
      physics.setForceScale(body.forceScale);
      physics.setPosition(body.position);
      physics.setRotation(body.rotation);
      physics.setAutoRotation(body.autoRotation);
      // An unarmed target is switched off explicitly, so that one armed before the load does not
      // survive it. Versions without targets skip this block and leave the current ones alone.
      if (body.hasTargets)
      {
         const auto& p = body.positionTarget;
         if (p.armed)
            physics.setPositionTarget(p.value, p.autoStop, p.callback, p.snap, p.margin);
         else
            physics.setPositionTargetOff();
         const auto& r = body.rotationTarget;
         if (r.armed)
            physics.setRotationTarget(r.value, r.autoStop, r.callback, r.snap, r.margin);
         else
            physics.setRotationTargetOff();
      }
      physics.clearForces();
      return true;
   }

   // Any change to the order or types here needs a matching change in readVersion5, and streams
   // already saved as version 5 would no longer fit; a new layout needs its own version. The two
   // unnamed values are not used.
   static bool writeVersion5(z2dPhysics& physics, z2dStreamWriter& out, U32, U32)
   {
      // The version table's signature hands over a mutable physics; the const reference keeps
      // saving from changing it.
      const z2dPhysics& p = physics;
      const Vector<Point2F>& points = p.mCollisionPolyBasis;
      // The cast matches the S32 that readCount fills. The count leads because the reader checks
      // it before anything else.
      out.write(S32(points.size())).write(p.mCollisionPolyScale).write(p.mCollisionCircleScale);
      out.write(p.mConstantForce).write(p.mForceScale).write(p.mConstantForceGravitic).write(p.mPhysicsSuppress);
      out.write(p.mPosition).write(p.mSize).write(p.mRotation).write(p.mAutoRotation);
      const auto& t = p.mPositionTarget;
      out.write(t.armed).write(t.value).write(t.autoStop).write(t.callback).write(t.snap).write(t.margin);
      const auto& r = p.mRotationTarget;
      out.write(r.armed).write(r.value).write(r.autoStop).write(r.callback).write(r.snap).write(r.margin);
      // A zero mass is stored as immovable, which is what it means to the collision responses.
      out.write(p.getIsImmovable()).write(p.mAutoMassInertia);
      out.write(p.mMass).write(p.mInertialMoment).write(p.mDensity).write(p.mFriction).write(p.mRestitution);
      // Written without conversion, as readVersion5 hands the angular velocity to the setter
      // unchanged.
      out.write(p.mLinearVelocity).write(p.mAngularVelocity);
      out.write(p.mMinLinearVelocity).write(p.mMinAngularVelocity).write(p.mMaxLinearVelocity).write(p.mMaxAngularVelocity);
      out.write(p.mCollisionMaxIterations).write(p.mCollisionResponseMode).write(p.mCollisionDetectionMode);
      out.write(p.mCollisionCircleSuperscribed);
      for (U32 i = 0; i < points.size(); ++i)
         out.write(points[i]);
      // The name closes the body, after the points, as readPointsAndName expects.
      out.writeString(p.mName);
      return out.ok();
   }
};

namespace
{
   // Pairs each version number with its reader. Only version 5 has a writer; the older rows carry
   // null.
   const z2dStreamVersion<z2dPhysics> kPhysicsVersions[] = {
      {2, true, z2dPhysicsStreamAccess::readVersion2, nullptr},
      {3, true, z2dPhysicsStreamAccess::readVersion3, nullptr},
      {4, true, z2dPhysicsStreamAccess::readVersion4, nullptr},
      {5, false, z2dPhysicsStreamAccess::readVersion5, z2dPhysicsStreamAccess::writeVersion5},
   };
}

// The graph, the loaded objects and the copy flag travel as the context, which all four readers
// ignore.
bool z2dPhysics::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   return z2dLoadVersionedStream(*this, kPhysicsStream, kPhysicsVersions, stream, {graph, &loaded, isCopy});
}

bool z2dPhysics::saveStream(Stream& stream, U32 key, U32 serial)
{
   // A refused claim writes nothing and still returns true, so the result does not tell a caller
   // whether a body was written.
   if (!mStreamKey.claim(key))
      return true;
   return z2dSaveVersionedStream(*this, kPhysicsStream, kPhysicsVersions, stream, key, serial);
}
