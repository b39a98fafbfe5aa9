// The effect's play state and its forwarding of the scene's tick, interpolation, drawing and
// collisions to its emitters: playing, stopping at once or when the particles are gone, the life
// modes, safe deletion, fast-forward and the search for the particle peak.
//
// Script callbacks ("onStopEffect", "onParticleCollision") may delete the effect or its
// emitters: emitters are looked up by id at every use, and nothing of the effect is touched after
// a callback unless it still exists.

#include "scene/debugStats.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "platform/profiler.h"
#include "sim/simManager.h"

#include <cmath>

bool z2dParticleEffect::playEffect(bool resetParticles)
{
   if (mEmitters.empty())
   {
      Con::warn("z2dParticleEffect::playEffect() - Cannot Play; no emitters!");
      return false;
   }
   if (!getSceneGraph())
   {
      Con::warn("z2dParticleEffect::playEffect() - Cannot Play; not in a scene!");
      return false;
   }
   mEffectAge = 0.0f;
   for (SimObjectId id : mEmitters)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
         emitter->playEmitter(resetParticles);
   mWaitingForParticles = false;
   mKillOnStop = false;
   mEffectPlaying = true;
   setSafeDeleteReady(false);
   return true;
}

void z2dParticleEffect::stopEffect(bool waitForParticles, bool killEffect)
{
   if (!mEffectPlaying && !killEffect)
      return;
   if (waitForParticles)
   {
      for (SimObjectId id : mEmitters)
         if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
            emitter->stopEmitter();
      mWaitingForParticles = true;
      if (killEffect)
         mKillOnStop = true;
      return;
   }
   clearPlayState();
   WatchedObjectPtr<z2dParticleEffect> self(this);
   if (isMethod("onStopEffect"))
      Con::executeArgs(this, 1, "onStopEffect");
   // The handler may have deleted the effect, or queued its deletion already.
   if (killEffect && self)
      safeDelete();
}

void z2dParticleEffect::safeDelete()
{
   // Off every scene (its graph cleared it out, or is being deleted) nothing ticks it any more:
   // waiting for its particles would keep it forever, writing its tick into a graph that is gone.
   if (!getSceneGraph())
   {
      deleteObject();
      return;
   }
   if (mKillOnStop)
      return;
   if (mEffectPlaying)
      stopEffect(true, true);
   else
      Parent::safeDelete();
}

void z2dParticleEffect::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   WatchedObjectPtr<z2dParticleEffect> self(this);
   Parent::integrateObject(sceneTime, elapsed, stats);
   if (!self || !mEffectPlaying)
      return;
   U32 live = 0;
   {
      PROFILE_SCOPE(Z2D_z2dParticleEffect_integrateObject);
      mEffectAge += elapsed;
      for (SimObjectId id : mEmitters)
         if (z2dParticleEmitter* emitter = findParticleEmitterById(id); emitter && emitter->getVisible())
         {
            emitter->integrateParticles(sceneTime, elapsed, stats);
            live += emitter->getActiveCount();
         }
   }
   if (mWaitingForParticles)
   {
      if (live == 0)
         stopEffect(false, mKillOnStop);
      return;
   }
   const bool due = mEffectTime <= mEffectAge;
   switch (mEffectMode)
   {
   case CYCLE:
      if (due)
         playEffect(true);
      break;
   case KILL:
      if (due)
         stopEffect(true, true);
      break;
   case STOP:
      if (due)
         stopEffect(true, false);
      break;
   default:
      break;
   }
   if (self && mWaitingForParticles && live == 0)
      stopEffect(false, mKillOnStop);
}

void z2dParticleEffect::interpolateObject(F32 fraction)
{
   Parent::interpolateObject(fraction);
   if (!mEffectPlaying || Con::getBoolVariable("$pref::Z2D::disableParticleInterpolation", false))
      return;
   for (SimObjectId id : mEmitters)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(id); emitter && emitter->getVisible())
         emitter->interpolateParticles(fraction);
}

void z2dParticleEffect::renderObject(const RectF& view, const RectF& clip)
{
   if (!mEffectPlaying)
      return;
   // The first emitter of the list is drawn last, on top.
   for (size_t i = mEmitters.size(); i-- > 0;)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(mEmitters[i]); emitter && emitter->getVisible())
         emitter->renderParticles();
   Parent::renderObject(view, clip);
}

bool z2dParticleEffect::checkCollisionSend(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats& stats)
{
   if (mUseEffectCollisions)
      return Parent::checkCollisionSend(elapsed, status, stats);
   bool collided = false;
   {
      PROFILE_SCOPE(Z2D_z2dParticleEffect_checkCollisionSend);
      for (SimObjectId id : mEmitters)
         if (z2dParticleEmitter* emitter = findParticleEmitterById(id);
             emitter && emitter->getVisible() && emitter->getEmitterCollisionStatus())
            collided |= emitter->collideParticles(*this, elapsed);
   }
   if (collided)
      Con::executeArgs(this, 1, "onParticleCollision");
   return false;
}

void z2dParticleEffect::performPostInit()
{
   playEffect(true);
   Parent::performPostInit();
}

bool z2dParticleEffect::stepEffect(const char* method, const char* timeWarning, F32 totalTime, F32 timeStep,
                                   bool hasLimit, U32 peakLimit, U32& peakCount, F32& peakTime)
{
   peakCount = 0;
   peakTime = 0.0f;
   if (mEmitters.empty())
   {
      Con::warn("z2dParticleEffect::%s() - Cannot Play; no emitters!", method);
      return false;
   }
   if (!getSceneGraph())
   {
      Con::warn("z2dParticleEffect::%s() - Cannot Play; not in a scene!", method);
      return false;
   }
   if (!(totalTime >= 0.0f) || !std::isfinite(totalTime))
   {
      Con::warn("z2dParticleEffect::%s() - %s is invalid!", method, timeWarning);
      return false;
   }
   // The step itself, not its magnitude: a negative step would turn into billions of steps. So
   // many steps that the call would hold the caller are refused alike.
   if (!(timeStep >= 0.0001f) || timeStep > totalTime || F64(totalTime) / F64(timeStep) > F64(MaxMoveSteps))
   {
      Con::warn("z2dParticleEffect::%s() - Time-Step is invalid!", method);
      return false;
   }
   if (!playEffect(true))
      return false;

   const U32 steps = U32(std::floor(totalTime / timeStep));
   const F32 rest = totalTime - F32(steps) * timeStep;
   z2dDebugStats stats;
   F32 t = 0.0f;
   // Nothing here runs script, but emitters are still looked up by id at each step.
   auto step = [&](F32 elapsed) {
      t += elapsed;
      stats.particlesUsed = 0;
      for (SimObjectId id : mEmitters)
         if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
            emitter->integrateParticles(t, elapsed, stats);
      return stats.particlesUsed;
   };
   for (U32 i = 0; i < steps; ++i)
   {
      const U32 used = step(timeStep);
      if (used > peakCount)
      {
         if (hasLimit && used > peakLimit)
         {
            stopEffect(false, false);
            return true;
         }
         peakCount = used;
         peakTime = t;
      }
   }
   const U32 used = step(rest);
   if (used > peakCount && !(hasLimit && used > peakLimit))
   {
      peakCount = used;
      peakTime = t;
   }
   if (hasLimit)
      stopEffect(false, false);
   return true;
}

bool z2dParticleEffect::moveEffectTo(F32 moveTime, F32 timeStep, U32& peakCount, F32& peakTime)
{
   return stepEffect("MoveEffectTo", "Move-Time", moveTime, timeStep, false, 0, peakCount, peakTime);
}

bool z2dParticleEffect::findParticlePeak(F32 searchTime, F32 timeStep, U32 peakLimit, U32& peakCount, F32& peakTime)
{
   return stepEffect("findParticlePeak", "Search-Time", searchTime, timeStep, true, peakLimit, peakCount, peakTime);
}
