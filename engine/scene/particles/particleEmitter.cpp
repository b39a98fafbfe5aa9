/*
 * Sets up an emitter and changes its settings: binds it to its effect, bounds its graphs, switches
 * what its particles show and copies it onto another emitter. Graphs can be found by name only
 * after initialise() has listed them, which copyTo() relies on for both source and target. Setters
 * that derive values, such as the force direction and quad corners, keep them in step with their
 * source. Others act on the live particles too, clearing or shifting them.
 */
#include "scene/particles/particleEmitter.h"

#include "scene/baseDatablock.h"
#include "scene/particles/particleEffect.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cmath>

IMPLEMENT_CONOBJECT(z2dParticleEmitter);

namespace
{
   // Both tables are indexed by enum value, so their order must follow EmitterType and
   // ParticleOrientation: "LINEY" sits at index 2 because LINEY is 2.
   const char* const kTypeNames[] = {"POINT", "LINEX", "LINEY", "AREA"};
   const char* const kOrientationNames[] = {"ALIGNED", "FIXED", "RANDOM"};

   // Returns the index of the matching name, which is also its enum value. Case is ignored, and a
   // null name is compared as an empty string, so it matches no entry and gives the fallback.
   S32 lookUp(const char* const* names, S32 count, const char* name, S32 fallback)
   {
      for (S32 i = 0; i < count; ++i)
         if (Str::compareNoCase(names[i], name ? name : "") == 0)
            return i;
      return fallback;
   }
}

// The range check comes before the indexing, so a value such as 4 gives "" instead of reading past
// the table.
const char* z2dParticleEmitter::emitterTypeName(S32 type) { return isEmitterType(type) ? kTypeNames[type] : ""; }
// The count passed here must stay equal to the length of the name table.
S32 z2dParticleEmitter::emitterTypeFromName(const char* name) { return lookUp(kTypeNames, 4, name, POINT); }
const char* z2dParticleEmitter::orientationName(S32 mode) { return isOrientation(mode) ? kOrientationNames[mode] : ""; }
S32 z2dParticleEmitter::orientationFromName(const char* name) { return lookUp(kOrientationNames, 3, name, FIXED); }

z2dParticleEmitter::z2dParticleEmitter()
{
   // The quad of the default pivot, so an emitter never holds unset corners.
   setPivotPoint(mPivotPoint);
}

// The effect is told while this object still has its id; an emitter whose effect has already gone
// skips that step.
void z2dParticleEmitter::onRemove()
{
   if (z2dParticleEffect* effect = mParentEffect)
      effect->forgetEmitter(getId());
   mImageMap.release();
   Parent::onRemove();
}

z2dParticleEffect* z2dParticleEmitter::getParentEffect() const { return mParentEffect.get(); }

// Also works as a reset: graph bounds and the settings below return to their defaults, while the
// emitter's name, visibility and live particles are left alone.
void z2dParticleEmitter::initialise(z2dParticleEffect* effect)
{
   mParentEffect = effect;
   mInitialised = true;

   Graphs& g = mGraphFields;
   // One row per graph. Graphs over a particle's life end at time 1, the others at 1000:
   // "sizex_life" runs from 0 to 1 with values from -100 to 100 and a default of 1.
   struct Bounds
   {
      const char* name;
      z2dGraphField* graph;
      F32 maxTime, minValue, maxValue, defaultValue;
   } const table[] = {
      {"particlelife_base", &g.particleLife.base, 1000, 0, 1000, 2},
      {"particlelife_var", &g.particleLife.variation, 1000, 0, 2000, 0},
      {"quantity_base", &g.quantity.base, 1000, 0, 1000, 10},
      {"quantity_var", &g.quantity.variation, 1000, 0, 2000, 0},
      {"sizex_base", &g.sizeX.base, 1000, 0, 1000, 2},
      {"sizex_var", &g.sizeX.variation, 1000, 0, 2000, 0},
      {"sizex_life", &g.sizeX.life, 1, -100, 100, 1},
      {"sizey_base", &g.sizeY.base, 1000, 0, 1000, 2},
      {"sizey_var", &g.sizeY.variation, 1000, 0, 2000, 0},
      {"sizey_life", &g.sizeY.life, 1, -100, 100, 1},
      {"speed_base", &g.speed.base, 1000, 0, 1000, 10},
      {"speed_var", &g.speed.variation, 1000, 0, 2000, 0},
      {"speed_life", &g.speed.life, 1, -100, 100, 1},
      {"spin_base", &g.spin.base, 1000, -3600, 3600, 0},
      {"spin_var", &g.spin.variation, 1000, 0, 2000, 0},
      {"spin_life", &g.spin.life, 1, -100, 100, 1},
      {"fixedforce_base", &g.fixedForce.base, 1000, -1000, 1000, 0},
      {"fixedforce_var", &g.fixedForce.variation, 1000, 0, 2000, 0},
      {"fixedforce_life", &g.fixedForce.life, 1, -100, 100, 1},
      {"randommotion_base", &g.randomMotion.base, 1000, 0, 1000, 0},
      {"randommotion_var", &g.randomMotion.variation, 1000, 0, 2000, 0},
      {"randommotion_life", &g.randomMotion.life, 1, -100, 100, 1},
      {"emissionforce_base", &g.emissionForce.base, 1000, -1000, 1000, 5},
      {"emissionforce_var", &g.emissionForce.variation, 1000, 0, 2000, 0},
      {"emissionangle_base", &g.emissionAngle.base, 1000, -3600, 3600, 0},
      {"emissionangle_var", &g.emissionAngle.variation, 1000, 0, 720, 0},
      {"emissionarc_base", &g.emissionArc.base, 1000, 0, 360, 360},
      {"emissionarc_var", &g.emissionArc.variation, 1000, 0, 720, 0},
      {"red_life", &g.redLife, 1, 0, 1, 1},
      {"green_life", &g.greenLife, 1, 0, 1, 1},
      {"blue_life", &g.blueLife, 1, 0, 1, 1},
      {"visibility_life", &g.visibilityLife, 1, 0, 1, 1},
   };
   // Initialising twice must not list the graphs twice.
   mGraphs = z2dParticleGraphs("z2dParticleEmitter");
   for (const Bounds& row : table)
   {
      mGraphs.add(row.name, *row.graph);
      row.graph->setBounds(row.maxTime, row.minValue, row.maxValue, row.defaultValue);
   }

   mFixedAspect = true;
   // Goes through the setter so that the direction vector is reset along with the angle.
   setFixedForceAngle(0.0f);
   mParticleOrientationMode = FIXED;
   mAlignAngleOffset = 0.0f;
   mAlignKeepAligned = false;
   mRandomAngleOffset = 0.0f;
   mRandomArc = 360.0f;
   mFixedAngleOffset = 0.0f;
   mEmitterType = POINT;
   setPivotPoint(Point2F(0.5f, 0.5f));
   mImageMap.release();
   mImageMapName = "";
   mImageMapFrame = 0;
   mAnimationName = "";
   mUsingAnimation = false;
   mUseEffectEmission = true;
   mLinkEmissionRotation = false;
   mIntenseParticles = false;
   mSingleParticle = false;
   mAttachPositionToEmitter = false;
   mAttachRotationToEmitter = false;
   mFirstInFrontOrder = false;
   mBlendingEnabled = true;
   mSrcBlendFactor = 770;
   mDstBlendFactor = 771;
   mEmitterCollisionStatus = true;
}

// Hiding drops the live particles, so showing the emitter again starts with none of them.
void z2dParticleEmitter::setVisible(bool visible)
{
   mEmitterVisible = visible;
   if (!visible)
      clearParticles();
}

// Keeps the angle and its unit vector together. Zero degrees gives (0, -1), 90 gives about (1, 0)
// and 180 about (0, 1).
void z2dParticleEmitter::setFixedForceAngle(F32 degrees)
{
   mFixedForceAngle = degrees;
   const F32 radians = F32(F64(degrees) * M_PI / 180.0);
   mFixedForceDirection.set(std::sin(radians), -std::cos(radians));
}

// Corners are offsets from the pivot, in order round the unit quad. A pivot of (0.5, 0.5) gives
// corners from (-0.5, -0.5) to (0.5, 0.5); a pivot of (0, 0) gives (0, 0) to (1, 1).
void z2dParticleEmitter::setPivotPoint(const Point2F& pivot)
{
   mPivotPoint = pivot;
   mQuadCorners[0].set(-pivot.x, -pivot.y);
   mQuadCorners[1].set(1.0f - pivot.x, -pivot.y);
   mQuadCorners[2].set(1.0f - pivot.x, 1.0f - pivot.y);
   mQuadCorners[3].set(-pivot.x, 1.0f - pivot.y);
}

// Every check comes before the first assignment, so a refused call leaves the current image and
// particles as they were. A null or empty name is refused without a warning.
bool z2dParticleEmitter::setImageMap(const char* name, U32 frame)
{
   if (!name || !*name)
      return false;
   z2dImageMapDatablock* imageMap = dynamic_cast<z2dImageMapDatablock*>(Sim::findObject(name));
   if (!imageMap || !isValidDatablock(imageMap))
   {
      Con::warn("z2dParticleEmitter::setImageMap() - z2dImageMapDatablock Datablock is invalid! (%s)", name);
      return false;
   }
   // Frames count from zero, so a map of 4 frames accepts 0 to 3. A negative number converted to
   // U32 becomes huge and is refused here as well.
   if (frame >= imageMap->getFrameCount())
   {
      Con::warn("z2dParticleEmitter::setImageMap() - Invalid Frame #%d for z2dImageMapDatablock Datablock! (%s)",
                S32(frame), name);
      return false;
   }
   mUsingAnimation = false;
   mImageMapName = StringTable->insert(name);
   mImageMap.assign(imageMap);
   mImageMapFrame = frame;
   // Runs on every successful call, even when the same map and frame are set again.
   clearParticles();
   return true;
}

// The controller is asked first, and the flag and name change only if it accepts. The image map's
// name and frame are not touched.
bool z2dParticleEmitter::setAnimationName(const char* name)
{
   if (!mAnimationController.playAnimation(name ? name : "", false, -1, false))
      return false;
   mUsingAnimation = true;
   mAnimationName = StringTable->insert(name);
   return true;
}

// Live particles are cleared even when the switch already had this value.
void z2dParticleEmitter::setSingleParticle(bool on)
{
   mSingleParticle = on;
   clearParticles();
}

void z2dParticleEmitter::setAttachPositionToEmitter(bool on)
{
   // Live particles change between world and effect-relative positions with the switch, so each
   // stays where it was; the drawn history and corners follow at its next update.
   if (on != mAttachPositionToEmitter)
      if (z2dParticleEffect* effect = mParentEffect)
      {
         // With the effect at (10, 5), a particle at world (12, 5) becomes (2, 0) when attached,
         // and detaching adds the origin back. The check for a real change matters, since a
         // repeated call would shift the particles twice.
         const Point2F origin = effect->getPhysics().getPosition();
         for (z2dParticleNode* node = mOldest; node; node = node->next)
            node->position += on ? -origin : origin;
      }
   mAttachPositionToEmitter = on;
}

void z2dParticleEmitter::setBlending(bool enabled, S32 srcFactor, S32 dstFactor)
{
   mBlendingEnabled = enabled;
   mSrcBlendFactor = srcFactor;
   mDstBlendFactor = dstFactor;
}

// A target that is no emitter, or is this emitter itself, gets only the base class copy.
void z2dParticleEmitter::copyTo(SimObject* target)
{
   Parent::copyTo(target);
   z2dParticleEmitter* other = dynamic_cast<z2dParticleEmitter*>(target);
   if (!other || other == this)
      return;
   other->mFixedAspect = mFixedAspect;
   other->mFixedForceDirection = mFixedForceDirection;
   other->mFixedForceAngle = mFixedForceAngle;
   other->mParticleOrientationMode = mParticleOrientationMode;
   other->mAlignAngleOffset = mAlignAngleOffset;
   other->mAlignKeepAligned = mAlignKeepAligned;
   other->mRandomAngleOffset = mRandomAngleOffset;
   other->mRandomArc = mRandomArc;
   other->mFixedAngleOffset = mFixedAngleOffset;
   other->mEmitterType = mEmitterType;
   if (*mImageMapName)
      other->setImageMap(mImageMapName, mImageMapFrame);
   if (*mAnimationName)
      other->setAnimationName(mAnimationName);
   // Must follow the two calls above, since each sets this flag on the target. A source showing an
   // image but still holding an animation name would otherwise leave the target marked as
   // animated.
   other->mUsingAnimation = mUsingAnimation;
   // The setter rebuilds the target's corners, which are not copied themselves.
   other->setPivotPoint(mPivotPoint);
   other->mUseEffectEmission = mUseEffectEmission;
   other->mLinkEmissionRotation = mLinkEmissionRotation;
   other->mIntenseParticles = mIntenseParticles;
   other->mSingleParticle = mSingleParticle;
   other->mAttachPositionToEmitter = mAttachPositionToEmitter;
   other->mAttachRotationToEmitter = mAttachRotationToEmitter;
   other->mFirstInFrontOrder = mFirstInFrontOrder;
   other->mBlendingEnabled = mBlendingEnabled;
   other->mSrcBlendFactor = mSrcBlendFactor;
   other->mDstBlendFactor = mDstBlendFactor;
   other->mEmitterCollisionStatus = mEmitterCollisionStatus;
   // The graphs copy pairwise by name, so an emitter not yet initialised copies nothing into
   // graphs it does not list.
   for (const z2dGraphSelection& entry : mGraphs.list())
      if (z2dGraphField* target = other->mGraphs.find(entry.name))
         entry.graph->copyTo(target);
}

z2dParticleEmitter* findParticleEmitterById(SimObjectId id)
{
   // dynamic_cast of a null pointer gives null, so an unknown id needs no check of its own.
   return dynamic_cast<z2dParticleEmitter*>(Sim::findObjectById(id));
}
