// The physics values whose checks are the object's: material values, collision scales and
// polygons, collision materials, and the two motions towards a target. Each refusal prints its
// message and leaves the physics as it was.

#include "scene/physics/collisionMaterialDatablock.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "sim/simManager.h"

#include <cmath>

bool z2dSceneObject::setFriction(F32 friction)
{
   // NaN fails every comparison: it is refused with the negative values, not stored.
   if (!(friction >= 0.0f))
   {
      Con::warn("z2dSceneObject::setDynamicFriction() - Cannot have negative friction! (%f)", friction);
      return false;
   }
   mPhysics.setFriction(friction);
   return true;
}

bool z2dSceneObject::setRestitution(F32 restitution)
{
   if (!(restitution >= 0.0f && restitution <= 1.0f))
   {
      Con::warn("z2dSceneObject::setRestitution() - Restitution must be in the range (0->1)! (%f)", restitution);
      return false;
   }
   mPhysics.setRestitution(restitution);
   return true;
}

bool z2dSceneObject::setDensity(F32 density)
{
   if (!(density >= 0.0f))
   {
      Con::warn("z2dSceneObject::setDensity() - Cannot have negative density! (%f)", density);
      return false;
   }
   mPhysics.setDensity(density);
   return true;
}

bool z2dSceneObject::setDamping(F32 damping)
{
   if (!(damping >= 0.0f))
   {
      Con::warn("z2dSceneObject::setDamping - Invalid Damping! (%f)", damping);
      return false;
   }
   mPhysics.setDamping(damping);
   return true;
}

bool z2dSceneObject::setCollisionCircleScale(F32 scale)
{
   if (!(scale > 0.0f))
   {
      Con::warn("z2dSceneObject::setCollisionCircleScale() - Collision scale must be greater than zero! '%f'.", scale);
      return false;
   }
   mPhysics.setCollisionCircleScale(scale);
   return true;
}

bool z2dSceneObject::setCollisionPolyScale(const Point2F& scale)
{
   if (!(scale.x > 0.0f && scale.y > 0.0f))
   {
      Con::warn("z2dSceneObject::setCollisionPolyScale() - Collision Scales must be greater than zero! '%f,%f'.",
                scale.x, scale.y);
      return false;
   }
   if (scale.x > 1.0f || scale.y > 1.0f)
   {
      Con::warn("z2dSceneObject::setCollisionPolyScale() - Collision Scales cannot be greater than one! '%f,%f'.",
                scale.x, scale.y);
      return false;
   }
   mPhysics.setCollisionPolyScale(scale);
   return true;
}

bool z2dSceneObject::setCollisionPolyPrimitive(S32 edgeCount)
{
   // A negative count is no count of edges either: it is refused like 0 rather than read as a huge
   // unsigned number.
   if (edgeCount <= 0)
   {
      Con::warn("z2dSceneObject::setCollisionPolyPrimitive() - Invalid Polygon Edge Count '%d' (>1).", edgeCount);
      return false;
   }
   if (edgeCount > z2dPhysics::MaxPolygonVertices)
   {
      Con::warn("z2dSceneObject::setCollisionPolyPrimitive() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
                edgeCount, S32(z2dPhysics::MaxPolygonVertices));
      return false;
   }
   mPhysics.setCollisionPolyPrimitive(U32(edgeCount));
   return true;
}

bool z2dSceneObject::setCollisionPolyCustom(U32 count, const Point2F* points)
{
   for (U32 i = 0; i < count; ++i)
   {
      const Point2F& p = points[i];
      if (!(p.x >= -1.0f && p.x <= 1.0f && p.y >= -1.0f && p.y <= 1.0f))
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(%f,%f)'",
                   p.x, p.y);
         return false;
      }
   }
   mPhysics.setCollisionPolyCustom(count, points);
   return true;
}

bool z2dSceneObject::setCollisionMaterial(const char* name)
{
   if (!name || !*name)
      return false;
   z2dCollisionMaterialDatablock* material = nullptr;
   if (!Sim::findObject(name, material) || !material || !material->isProperlyAdded() || material->isRemoved())
   {
      Con::warn("z2dSceneObject::setCollisionMaterial() - Invalid z2dCollisionMaterialDatablock datablock (%s)", name);
      return false;
   }
   // In this order, through the checking setters: density comes after mass and inertia, so with
   // automatic mass and inertia on the body ends with what its polygon gives.
   setFriction(material->mFriction);
   setRestitution(material->mRestitution);
   mPhysics.setAutoMassInertia(material->mAutoMassInertia);
   mPhysics.setMass(material->mMass);
   mPhysics.setInertialMoment(material->mInertialMoment);
   setDensity(material->mDensity);
   mPhysics.setForceScale(material->mForceScale);
   setDamping(material->mDamping);
   mPhysics.setImmovable(material->mImmovable);
   return true;
}

void z2dSceneObject::moveTo(const Point2F& target, F32 speed, bool autoStop, bool callback, bool snap, F32 margin)
{
   mPhysics.setPositionTarget(target, autoStop, callback, snap, margin);
   mPhysics.stopLinear();
   const Point2F toTarget = target - mPhysics.getPosition();
   const F32 distance = toTarget.len();
   // Already there: the target is armed and the object stays.
   if (!(distance > 0.0f) || !std::isfinite(distance))
      return;
   // Adding zero turns a negative zero (a component of a reversed speed) into a plain one.
   const Point2F velocity = toTarget * (speed / distance);
   mPhysics.setGrossLinearVelocity(Point2F(velocity.x + 0.0f, velocity.y + 0.0f));
}

void z2dSceneObject::rotateTo(F32 target, F32 speed, bool autoStop, bool callback, bool snap, F32 margin)
{
   mPhysics.setRotationTarget(target, autoStop, callback, snap, margin);
   mPhysics.setAutoRotation(0.0f);
   mPhysics.stopAngular();

   auto wrapped = [](F32 degrees) {
      F32 value = mFmod(degrees, 360.0f);
      return value < 0.0f ? value + 360.0f : value;
   };
   const F32 current = wrapped(mPhysics.getRotation());
   const F32 goal = wrapped(target);
   if (current == goal)
      return;
   // The shorter way round; an exact half turn goes positively from above and negatively from
   // below, so both sides meet the same way.
   bool positive;
   if (current >= goal)
      positive = !(current - goal < goal + 360.0f - current);
   else
      positive = goal - current < current + 360.0f - goal;
   mPhysics.setGrossAngularVelocity(positive ? speed : -speed);
}
