// The scene object's share of a tick: forces into velocity, motion in collision rounds, the
// mount rotation's spin, the world limit, the lifetime, and the per-tick callback.
//
// Collision, world-limit and target callbacks run inside these steps and may delete this object:
// each step that can raise one watches the object itself and answers whether it is still there,
// and nothing of it is touched once it is gone. These run for every moving object on every tick, so
// they carry no profiler scope of their own (the scene's passes are timed as a whole) and take a
// watch only on the paths where a callback can run.
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/sceneView.h"
#include "console/console.h"
#include "math/mMathFn.h"

#include <cmath>

void z2dSceneObject::preIntegrate(F32, F32, z2dDebugStats&)
{
   // A rigid child follows its parent and never accelerates by itself.
   if (isRigidlyMounted())
      mPhysics.clearForces();
}

void z2dSceneObject::integrateObject(F32, F32 elapsed, z2dDebugStats& stats)
{
   // Joining a scene integrates once with no time: that first call places, never moves. The steps
   // that can raise a callback watch the object themselves and say whether it survived, so the
   // common tick takes no watch here.
   if (mIntegratedOnce && !updateLocalPhysics(elapsed, stats))
      return;
   if (mAutoMountRotationActive)
      mMountRotation = mFmod(mAutoMountRotation * elapsed + mMountRotation, 360.0f);
   if (mMountParent)
      updateMount(elapsed, false);
   else
   {
      mPhysics.updateTickPosition();
      mPhysics.updateTickRotation();
   }
   if (mWorldLimit.mode != z2dWorldLimit::OFF && !updateWorldLimit(elapsed))
      return;
   mIntegratedOnce = true;
   if (mLifetimeActive)
      updateLifetime(elapsed);
   if (mAttachedGuiControl && mAttachedGuiWindow)
      updateAttachedGui();
   updateSpatialConfig(true);
   // Last, so a camera mounted here follows where the object and its mount nodes now are.
   if (mMountedCamera)
      getMountedCamera()->updateMountedCamera(elapsed);
}

void z2dSceneObject::onUpdate(F32, F32, z2dDebugStats&)
{
   if (mUpdateCallback && getSceneGraph())
      Con::executeArgs(this, 1, "onUpdate");
}

void z2dSceneObject::updateGrossForces(F32 elapsed)
{
   if (isRigidlyMounted())
      return;
   z2dSceneGraph* graph = getSceneGraph();
   const bool sceneForce = graph && graph->isConstantForceActive();
   const bool movable = !mPhysics.getIsImmovable() && !mPhysics.getPhysicsSuppress();
   if ((mPhysics.isConstantForceActive() || sceneForce) && movable)
   {
      const F32 mass = mPhysics.getMass();
      Point2F force(0.0f, 0.0f);
      if (sceneForce)
         force += graph->isConstantForceGravitic() ? graph->getConstantForce() * mass : graph->getConstantForce();
      if (mPhysics.isConstantForceActive())
         force += mPhysics.isConstantForceGravitic() ? mPhysics.getConstantForce() * mass : mPhysics.getConstantForce();
      mPhysics.addForce(force);
   }
   mPhysics.updateNetVelocity(elapsed);
}

bool z2dSceneObject::updateLocalPhysics(F32 elapsed, z2dDebugStats& stats)
{
   updateGrossForces(elapsed);
   mPhysics.updateGrossVelocity(elapsed);

   if (!getCollisionActiveSend())
   {
      // Nothing to meet on the way: the whole step at once. Only reaching a position or rotation
      // target raises a callback here, so only an armed target takes the watch; an empty watch
      // costs a null test.
      const bool targetArmed = mPhysics.getPositionTarget().armed || mPhysics.getRotationTarget().armed;
      WatchedObjectPtr<z2dSceneObject> self;
      if (targetArmed)
         self = this;
      mPhysics.updateSpatials(elapsed, false);
      if (targetArmed && !self)
         return false;
      updateSpatialConfig(false);
      return true;
   }

   WatchedObjectPtr<z2dSceneObject> self(this);

   F32 remaining = elapsed;
   S32 maxRounds = mPhysics.getCollisionMaxIterations();
   // A rigid body needs a round for the contact, one for the bounce and one to move on.
   if (mPhysics.getCollisionResponseMode() == z2dPhysics::RIGID && maxRounds < 3)
      maxRounds = 3;
   // Resting contacts take no time: a script's huge iteration count must not hold the tick.
   if (maxRounds > MaxCollisionRounds)
      maxRounds = MaxCollisionRounds;
   z2dCollisionStatus status;
   S32 round = 0;
   // Pushes out of overlaps and off resting contacts move the object without a swept test.
   const Point2F start = mPhysics.getPosition();
   bool pushed = false;
   while (true)
   {
      updateSpatialConfig(false);
      const F32 step = mPhysics.getPositionTargetTime(remaining);
      const bool hit = checkCollisionSend(step, status, stats);
      if (!self)
         return false;
      if (hit && status.handled && !mPhysics.getIsImmovable())
      {
         pushed = pushed || status.overlapped || status.time == 0.0f;
         if (!status.overlapped)
         {
            // The response has placed the object at the contact: only the turning is left to do.
            mPhysics.updateSpatials(status.time, true);
            if (!self)
               return false;
            remaining -= status.time;
         }
         else if (maxRounds == 1)
            maxRounds = 2;
         if (++round >= maxRounds)
            break;
         if (remaining > 0.0f)
            continue;
         break;
      }
      mPhysics.updateSpatials(step, false);
      if (!self)
         return false;
      remaining = 0.0f;
      break;
   }
   // Out of rounds: the object keeps its last contact position for the rest of the tick.
   mPhysics.updateSpatials(remaining, true);
   if (!self)
      return false;
   updateSpatialConfig(false);
   if (pushed)
   {
      keepOutOfImmovables(start);
      updateSpatialConfig(false);
   }
   return true;
}
