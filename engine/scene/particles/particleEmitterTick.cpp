// The emitter's tick: each live particle ages, dies or moves on, then new particles are emitted at
// the rate the graphs give. Every random draw is one getRandomF on the engine's generator, taken
// in a fixed order, so a reseeded generator replays an effect exactly.

#include "scene/debugStats.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "console/console.h"
#include "math/mRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
   constexpr F32 kDegreesToRadians = F32(M_PI / 180.0);
   constexpr F32 kRadiansToDegrees = F32(180.0 / M_PI);
   // Threshold below which a spin, a fixed force, a random motion or a leftover emission time
   // counts as zero.
   constexpr F32 kTiny = 0.0001f;

   // Confines a value to the bounds of the given graph. Callers multiply base, life and scale
   // factors first and clamp the product, so no single factor can push the result outside the
   // graph's range.
   F32 clampTo(const z2dGraphField& graph, F32 value)
   {
      return std::clamp(value, graph.getMinValue(), graph.getMaxValue());
   }

   /// A coordinate between two bounds taken in ascending order: the bound itself when they are
   /// equal (no draw), else one draw.
   F32 between(F32 a, F32 b)
   {
      const F32 low = std::min(a, b);
      const F32 high = std::max(a, b);
      return low == high ? low : getRandomF(low, high);
   }
}

// Scales the local point by quadSize first and rotates it after. For 90 degrees and size (2, 4)
// the matrix is about {0, 4, -2, 0}, so the local corner (0.5, 0.5) lands at (2, -1).
void z2dParticleNode::setRenderMatrix(F32 rotationDegrees, const Point2F& quadSize)
{
   const F32 radians = rotationDegrees * kDegreesToRadians;
   const F32 c = std::cos(radians);
   const F32 s = std::sin(radians);
   renderMatrix[0] = c * quadSize.x;
   renderMatrix[1] = s * quadSize.y;
   renderMatrix[2] = -s * quadSize.x;
   renderMatrix[3] = c * quadSize.y;
}

// Uses the matrix from the last setRenderMatrix call, so that must be current for the particle's
// rotation and size. The previous corners are overwritten: updateParticle places them at the
// simulated position, interpolateParticles at the render position.
void z2dParticleNode::placeCorners(const Point2F quadCorners[4], const Point2F& origin)
{
   for (int i = 0; i < 4; ++i)
   {
      const Point2F& l = quadCorners[i];
      worldCorners[i].set(renderMatrix[0] * l.x + renderMatrix[1] * l.y + origin.x,
                          renderMatrix[2] * l.x + renderMatrix[3] * l.y + origin.y);
   }
}

// Runs the live particles before emission, so places freed by deaths in this tick can be refilled
// in the same tick.
void z2dParticleEmitter::integrateParticles(F32, F32 elapsed, z2dDebugStats& stats)
{
   // Newest to oldest; the older neighbour is taken before a particle may be freed.
   for (z2dParticleNode* node = mNewest; node;)
   {
      z2dParticleNode* older = node->prev;
      node->age += elapsed;
      // A zero lifetime is caught here, before the division below. At exactly age == lifetime a
      // particle gets one more update with fraction 1. A single particle is not freed by age, so
      // its fraction can pass 1: lifetime 2 at age 5 gives 2.5.
      if ((!mSingleParticle && node->age > node->lifetime) || node->lifetime == 0.0f)
         freeParticle(node);
      else
         updateParticle(*node, node->age / node->lifetime, elapsed);
      node = older;
   }

   z2dParticleEffect* effect = mParentEffect;
   // While emission is paused the live particles still age and move, but the accumulator stands
   // still, so no burst is owed when emission resumes.
   if (!mEmissionPaused && effect)
   {
      if (mSingleParticle)
      {
         if (mActiveCount == 0)
            createParticle();
      }
      else
      {
         const F32 age = effect->getEffectAge();
         // Holds the seconds not yet turned into particles. At a steady rate of 10 and ticks of
         // 0.03 s the product is 0.3, 0.6, 0.9, then 1.2: the fourth tick emits one particle and
         // keeps 0.02 s.
         mEmissionAccumulator += elapsed;
         const F32 base = mGraphFields.quantity.base.getGraphValue(age);
         const F32 half = mGraphFields.quantity.variation.getGraphValue(age) * 0.5f;
         const F64 scale = F64(effect->graphs().quantityScale.graph.getGraphValue(age)) *
                           F64(Con::getFloatVariable("$pref::Z2D::particleEngineQuantityScale", 1.0f));
         // The draw is taken even when the variation is zero or nothing will be emitted, which
         // keeps the random sequence in step. With base 10, variation 4, a draw of 1 and scale 2
         // the rate is 22, before the clamp to the base graph's bounds.
         F32 rate = F32(F64(getRandomF(-half, half) + base) * scale);
         rate = clampTo(mGraphFields.quantity.base, rate);
         // The count is formed as a signed number: a negative, zero or non-finite product (from a
         // stream's bounds or accumulator) emits nothing instead of wrapping to billions.
         const F64 product = F64(mEmissionAccumulator) * F64(rate);
         if (std::isfinite(product) && product >= 1.0)
         {
            const F64 wanted = std::floor(product);
            // The inner min keeps this unsigned subtraction from wrapping if the active count ever
            // exceeds the limit.
            const U32 room = MaxLiveParticles - std::min(mActiveCount, MaxLiveParticles);
            const U32 count = U32(std::min(wanted, F64(room)));
            // Takes off the time the whole particles used up. With 0.25 s saved and a rate of 10
            // the product is 2.5, so two are wanted, costing 0.2 s, and 0.05 s is left. The rate
            // cannot be zero here, since the product is at least 1.
            F32 left = F32(F64(mEmissionAccumulator) - wanted / F64(rate));
            // A backlog the live limit cannot take is dropped, not carried from tick to tick.
            if (wanted > F64(room) || !(left > 0.0f))
               left = 0.0f;
            // Stored before the loop, so particles lost to a failed createParticle are not retried
            // in the next tick.
            mEmissionAccumulator = std::fabs(left) < kTiny ? 0.0f : left;
            for (U32 i = 0; i < count; ++i)
               if (!createParticle())
                  break;
         }
      }
   }

   // Added rather than assigned, so several emitters can share one stats object. The active count
   // is read after this tick's deaths and births.
   stats.particlesFree += getPoolSize();
   stats.particlesUsed += mActiveCount;
}

// Gives a node a complete new start, since a pooled node still holds values from its former life.
// The order of position, graph samples, emission angle and orientation is also the order of their
// random draws, so moving a step changes how a seeded effect replays. Without a parent effect the
// node is left untouched.
void z2dParticleEmitter::configureParticle(z2dParticleNode& node)
{
   z2dParticleEffect* effect = mParentEffect;
   if (!effect)
      return;
   const z2dParticleEffect::Graphs& eg = effect->graphs();
   const Graphs& g = mGraphFields;
   const F32 t = effect->getEffectAge();
   const Point2F& effectPosition = effect->getPhysics().getPosition();

   node.collided = false;

   if (mSingleParticle || mEmitterType == POINT)
      node.position = mAttachPositionToEmitter ? Point2F(0.0f, 0.0f) : effectPosition;
   else
   {
      // Corners 0 and 1 give the ends in x, corners 0 and 3 the ends in y. For x from -5 to 5 and
      // y from -2 to 2, LINEX emits at y = 0 with x drawn from -5 to 5.
      const Point2F* c = effect->getLocalCorners();
      Point2F local(0.0f, 0.0f);
      switch (mEmitterType)
      {
      case LINEX:
         local.y = (c[0].y + c[3].y) * 0.5f;
         local.x = between(c[0].x, c[1].x);
         break;
      case LINEY:
         local.x = (c[0].x + c[1].x) * 0.5f;
         local.y = between(c[0].y, c[3].y);
         break;
      // Here y is drawn before x; swapping the two lines would change the replayed positions.
      case AREA:
         local.y = between(c[0].y, c[3].y);
         local.x = between(c[0].x, c[1].x);
         break;
      default:
         // A type no table names (only a stream could hold one) emits from the centre.
         break;
      }
      const Point2F origin = mAttachPositionToEmitter ? Point2F(0.0f, 0.0f) : effectPosition;
      // The effect's box turns with it unless the particles are attached in both ways.
      node.position = (mAttachPositionToEmitter && mAttachRotationToEmitter)
                         ? local + origin
                         : effect->getPhysics().getRotationMatrix().apply(local) + origin;
   }

   node.age = 0.0f;
   node.lifetime = z2dGraphField::sampleBaseVariationAndScale(g.particleLife.base, g.particleLife.variation,
                                                              eg.particleLifeScale.graph, t);
   node.baseSizeX = z2dGraphField::sampleBaseVariationAndScale(g.sizeX.base, g.sizeX.variation, eg.sizeXScale.graph, t);
   // A fixed aspect copies the width and skips the sizeY sample altogether.
   node.baseSizeY = mFixedAspect ? node.baseSizeX
                                 : z2dGraphField::sampleBaseVariationAndScale(g.sizeY.base, g.sizeY.variation,
                                                                              eg.sizeYScale.graph, t);
   node.size.set(-1.0f, -1.0f);
   if (!mSingleParticle)
      node.baseSpeed = z2dGraphField::sampleBaseVariationAndScale(g.speed.base, g.speed.variation, eg.speedScale.graph, t);
   node.baseSpin = z2dGraphField::sampleBaseVariationAndScale(g.spin.base, g.spin.variation, eg.spinScale.graph, t);
   node.baseFixedForce = z2dGraphField::sampleBaseVariationAndScale(g.fixedForce.base, g.fixedForce.variation,
                                                                    eg.fixedForceScale.graph, t);
   if (!mSingleParticle)
      node.baseRandomMotion = z2dGraphField::sampleBaseVariationAndScale(g.randomMotion.base, g.randomMotion.variation,
                                                                         eg.randomMotionScale.graph, t);

   // A single particle never moves by itself: its emission angle is 0 and its motion stays.
   F32 emissionAngle = 0.0f;
   if (!mSingleParticle)
   {
      // Force, angle and arc switch together: all three come from the effect's graphs or all three
      // from the emitter's own.
      const z2dGraphField_BV& forceGraphs = mUseEffectEmission ? eg.emissionForce : g.emissionForce;
      const z2dGraphField_BV& angleGraphs = mUseEffectEmission ? eg.emissionAngle : g.emissionAngle;
      const z2dGraphField_BV& arcGraphs = mUseEffectEmission ? eg.emissionArc : g.emissionArc;
      const F32 force = z2dGraphField::sampleBaseAndVariation(forceGraphs.base, forceGraphs.variation, t);
      F32 angle = z2dGraphField::sampleBaseAndVariation(angleGraphs.base, angleGraphs.variation, t);
      const F32 arc = z2dGraphField::sampleBaseAndVariation(arcGraphs.base, arcGraphs.variation, t);
      const F32 half = arc * 0.5f;
      if (mLinkEmissionRotation)
         angle += effect->getPhysics().getRotation();
      // The arc is centred on the angle: angle 90 with arc 30 draws between 75 and 105. fmod keeps
      // the sign, so -370 becomes -10.
      emissionAngle = std::fmod(getRandomF(angle - half, angle + half), 360.0f);
      const F32 radians = emissionAngle * kDegreesToRadians;
      // Angle 0 points along negative y and 90 along positive x: force 10 gives (0, -10) and about
      // (10, 0). The aligned branch of updateParticle inverts this mapping, so the two must change
      // together.
      node.velocity.set(std::sin(radians) * force, -std::cos(radians) * force);
   }

   switch (mParticleOrientationMode)
   {
   // With mAlignKeepAligned also set, the closing updateParticle call replaces this rotation with
   // one taken from the velocity.
   case ALIGNED:
      node.rotation = std::fmod(emissionAngle - mAlignAngleOffset, 360.0f);
      break;
   case RANDOM:
      node.rotation = std::fmod(getRandomF(mRandomAngleOffset - mRandomArc * 0.5f, mRandomAngleOffset + mRandomArc * 0.5f),
                                360.0f);
      break;
   default:
      node.rotation = std::fmod(mFixedAngleOffset, 360.0f);
      break;
   }

   node.colour.set(clampTo(g.redLife, g.redLife.getGraphValue(0.0f)), clampTo(g.greenLife, g.greenLife.getGraphValue(0.0f)),
                   clampTo(g.blueLife, g.blueLife.getGraphValue(0.0f)),
                   clampTo(g.visibilityLife,
                           eg.visibilityScale.graph.getGraphValue(0.0f) * g.visibilityLife.getGraphValue(0.0f)));

   if (mUsingAnimation)
      node.animationController.playAnimation(mAnimationName, false, -1, false);

   // No ordinary size equals -1, so the first update sees a changed size and builds the matrix
   // even without spin. Otherwise a pooled node would be drawn with the matrix of its former life.
   node.lastSize.set(-1.0f, -1.0f);
   // All three positions start at the birth point, so interpolation does not sweep in from where a
   // pooled node last was. This must precede updateParticle, which copies the current tick
   // position into the previous one.
   node.renderPosition = node.currentTickPosition = node.previousTickPosition = node.position;
   // With dt 0 this fills in sizes, matrix and corners without moving the particle. If random
   // motion is active its two draws are still taken, and they belong to the replayed sequence.
   updateParticle(node, 0.0f, 0.0f);
}

void z2dParticleEmitter::updateParticle(z2dParticleNode& node, F32 t, F32 dt)
{
   const Graphs& g = mGraphFields;
   node.previousTickPosition = node.currentTickPosition;
   // Starts at the tick's opening position, the point interpolateParticles gives for f = 1.
   node.renderPosition = node.currentTickPosition;

   node.size.x = clampTo(g.sizeX.base, g.sizeX.life.getGraphValue(t) * node.baseSizeX);
   node.size.y = mFixedAspect ? node.size.x : clampTo(g.sizeY.base, g.sizeY.life.getGraphValue(t) * node.baseSizeY);
   node.speed = clampTo(g.speed.base, g.speed.life.getGraphValue(t) * node.baseSpeed);
   const bool keepAligned = mParticleOrientationMode == ALIGNED && mAlignKeepAligned;
   if (!keepAligned)
      node.spin = g.spin.life.getGraphValue(t) * node.baseSpin;
   node.fixedForce = clampTo(g.fixedForce.base, g.fixedForce.life.getGraphValue(t) * node.baseFixedForce);
   node.randomMotion = clampTo(g.randomMotion.base, g.randomMotion.life.getGraphValue(t) * node.baseRandomMotion);

   // The effect's visibility scale is sampled at the particle's life fraction here.
   const z2dParticleEffect* effect = mParentEffect;
   const F32 visibilityScale = effect ? effect->graphs().visibilityScale.graph.getGraphValue(t) : 1.0f;
   node.colour.set(clampTo(g.redLife, g.redLife.getGraphValue(t)), clampTo(g.greenLife, g.greenLife.getGraphValue(t)),
                   clampTo(g.blueLife, g.blueLife.getGraphValue(t)),
                   clampTo(g.visibilityLife, visibilityScale * g.visibilityLife.getGraphValue(t)));

   if (mUsingAnimation)
      node.animationController.updateAnimation(dt);

   if (!mSingleParticle)
   {
      // Draws x, then y, and draws nothing below the threshold, so the graph's value decides how
      // many random numbers a tick uses. A random motion of 8 changes each velocity axis by
      // between -4 and 4 units per second, times dt.
      if (std::fabs(node.randomMotion) >= kTiny)
      {
         const F32 h = node.randomMotion * 0.5f;
         node.velocity.x += getRandomF(-h, h) * dt;
         node.velocity.y += getRandomF(-h, h) * dt;
      }
      if (std::fabs(node.fixedForce) >= kTiny)
      {
         node.velocity.x += mFixedForceDirection.x * node.fixedForce * dt;
         node.velocity.y += mFixedForceDirection.y * node.fixedForce * dt;
      }
      // A collided particle keeps its place, though the forces above have already changed its
      // velocity.
      if (!node.collided)
      {
         node.position.x += node.velocity.x * node.speed * dt;
         node.position.y += node.velocity.y * node.speed * dt;
      }
   }

   if (keepAligned)
   {
      // Recovers the heading from the velocity: (10, 0) gives 90 and (0, -10) gives 0. Negative
      // results are lifted into 0 to 360 below.
      F32 a = std::atan2(node.velocity.x, -node.velocity.y) * kRadiansToDegrees;
      if (a < 0.0f)
         a += 360.0f;
      node.rotation = -a - mAlignAngleOffset;
      node.setRenderMatrix(node.rotation, node.size);
   }
   else
   {
      const bool spinning = std::fabs(node.spin) >= kTiny;
      if (spinning)
         node.rotation = std::fmod(node.rotation + node.spin * dt, 360.0f);
      // The sine and cosine are skipped while neither rotation nor size changes. Anything new that
      // alters either must also trigger this rebuild.
      if (spinning || node.size.x != node.lastSize.x || node.size.y != node.lastSize.y)
         node.setRenderMatrix(node.rotation, node.size);
      node.lastSize = node.size;
   }

   // Needed even when the matrix was kept, because the position may have moved.
   node.placeCorners(mQuadCorners, node.position);
   node.currentTickPosition = node.position;
}

// f is the share of the tick still to go: 1 gives the start of the tick, 0 its end. From 10 to 20
// with f = 0.25 the result is 17.5. Rotation and size are not blended; the matrix of the last
// update is reused.
void z2dParticleEmitter::interpolateParticles(F32 f)
{
   for (z2dParticleNode* node = mNewest; node; node = node->prev)
   {
      node->renderPosition.set(node->previousTickPosition.x * f + node->currentTickPosition.x * (1.0f - f),
                               node->previousTickPosition.y * f + node->currentTickPosition.y * (1.0f - f));
      node->placeCorners(mQuadCorners, node->renderPosition);
   }
}
