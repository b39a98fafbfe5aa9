/*
 * Keeps an ordered list of particle emitters together with the graphs, life mode and play flags
 * that govern them. The constructor names and bounds the graphs, so they are ready before an
 * emitter is added. Emitters are stored by id, and a lookup that yields null is skipped. Adding or
 * taking out an entry first stops a playing effect, while reordering leaves it running. Creating
 * an emitter or copying to another object may run script, so both paths check that the objects
 * still exist before going on.
 */
#include "scene/particles/particleEffect.h"

#include "scene/particles/particleEmitter.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(z2dParticleEffect);

namespace
{
   // lifeModeName uses the mode as an index into this array, so the entries must stay in the order
   // of the enum values: index 2 must remain KILL.
   const FieldEnumTable::Entry kLifeModeEntries[] = {
      {z2dParticleEffect::INFINITE, "INFINITE"},
      {z2dParticleEffect::CYCLE, "CYCLE"},
      {z2dParticleEffect::KILL, "KILL"},
      {z2dParticleEffect::STOP, "STOP"},
   };
   const FieldEnumTable kLifeModeTable = {4, kLifeModeEntries};
}

const char* z2dParticleEffect::lifeModeName(S32 mode) { return isLifeMode(mode) ? kLifeModeEntries[mode].label : ""; }

z2dParticleEffect::LifeMode z2dParticleEffect::lifeModeFromName(const char* name)
{
   // Case is ignored, so "cycle" gives CYCLE. A null name is compared as an empty string, matches
   // no label and falls through to INFINITE.
   for (const FieldEnumTable::Entry& entry : kLifeModeEntries)
      if (Str::compareNoCase(entry.label, name ? name : "") == 0)
         return LifeMode(entry.value);
   return INFINITE;
}

z2dParticleEffect::z2dParticleEffect()
{
   // Particles fly far from the effect's own box: every rectangle query returns it, and it is
   // drawn wherever its particles are.
   setPickingAllowed(true);
   setAlwaysInScope(true);
   if (!mInitialised)
      initialise();
}

z2dParticleEffect::~z2dParticleEffect() = default;

void z2dParticleEffect::registerPersistentFields()
{
   addProtectedField("effectFile", TypeFilename, Offset(mEffectFile, z2dParticleEffect), &setEffectFileField);
   addField("useEffectCollisions", TypeBool, Offset(mUseEffectCollisions, z2dParticleEffect));
   addProtectedField("effectMode", TypeEnum, Offset(mEffectMode, z2dParticleEffect), &setEffectModeField,
                     &defaultProtectedGetFunction, 1, &kLifeModeTable);
   addProtectedField("effectTime", TypeF32, Offset(mEffectTime, z2dParticleEffect), &setEffectTimeField);
   Parent::registerPersistentFields();
}

// Parses and stores the mode itself. Unknown text stores INFINITE rather than keeping the previous
// mode.
bool z2dParticleEffect::setEffectModeField(void* object, const char* data)
{
   static_cast<z2dParticleEffect*>(object)->mEffectMode = lifeModeFromName(data);
   return false;
}

// Negative times are raised to 0: "-2" stores 0 and "1.5" stores 1.5. Neither this setter nor the
// mode's looks at the other's value, so the two fields can be set in either order.
bool z2dParticleEffect::setEffectTimeField(void* object, const char* data)
{
   static_cast<z2dParticleEffect*>(object)->mEffectTime = std::max(Str::toFloat(data), 0.0f);
   return false;
}

void z2dParticleEffect::onRemove()
{
   // The emitters go before the parent's removal begins, while this object can still answer
   // forgetEmitter for each deletion.
   clearEmitters();
   Parent::onRemove();
}

void z2dParticleEffect::initialise()
{
   // Each row gives a graph its name, minimum, maximum and default. The scale graphs default to 1,
   // which leaves a multiplied value unchanged; spin and fixed force also accept negative scales,
   // down to -100.
   Graphs& g = mGraphFields;
   struct Bounds
   {
      const char* name;
      z2dGraphField* graph;
      F32 minValue, maxValue, defaultValue;
   } const table[] = {
      {"particlelife_scale", &g.particleLifeScale.graph, 0, 100, 1},
      {"quantity_scale", &g.quantityScale.graph, 0, 100, 1},
      {"sizex_scale", &g.sizeXScale.graph, 0, 100, 1},
      {"sizey_scale", &g.sizeYScale.graph, 0, 100, 1},
      {"speed_scale", &g.speedScale.graph, 0, 100, 1},
      {"spin_scale", &g.spinScale.graph, -100, 100, 1},
      {"fixedforce_scale", &g.fixedForceScale.graph, -100, 100, 1},
      {"randommotion_scale", &g.randomMotionScale.graph, 0, 100, 1},
      {"visibility_scale", &g.visibilityScale.graph, 0, 100, 1},
      {"emissionforce_base", &g.emissionForce.base, -1000, 1000, 5},
      {"emissionforce_var", &g.emissionForce.variation, 0, 2000, 0},
      {"emissionangle_base", &g.emissionAngle.base, -3600, 3600, 0},
      {"emissionangle_var", &g.emissionAngle.variation, 0, 720, 0},
      {"emissionarc_base", &g.emissionArc.base, 0, 360, 360},
      {"emissionarc_var", &g.emissionArc.variation, 0, 720, 0},
   };
   for (const Bounds& row : table)
   {
      // These names are the key by which copyTo pairs the graphs of two effects.
      mGraphs.add(row.name, *row.graph);
      row.graph->setBounds(1000, row.minValue, row.maxValue, row.defaultValue);
   }
   haltForEdit();
   mInitialised = true;
}

// Stops without calling "onStopEffect", unlike stopEffect. An effect waiting for its last
// particles still counts as playing, so an edit ends that wait too and drops a pending kill.
void z2dParticleEffect::haltForEdit()
{
   if (mEffectPlaying)
      clearPlayState();
}

void z2dParticleEffect::clearPlayState()
{
   for (SimObjectId id : mEmitters)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
         emitter->clearParticles();
   mEffectAge = 0.0f;
   // stopEffect holds the kill request in its own argument, so clearing the flag loses nothing
   // there. It has to be false before stopEffect calls safeDelete, which returns early while it is
   // set.
   mKillOnStop = false;
   mWaitingForParticles = false;
   mEffectPlaying = false;
   // Undoes the false that playEffect set.
   setSafeDeleteReady(true);
}

// ---- emitters ------------------------------------------------------------------------------------

bool z2dParticleEffect::containsEmitter(SimObjectId id) const
{
   return std::find(mEmitters.begin(), mEmitters.end(), id) != mEmitters.end();
}

z2dParticleEmitter* z2dParticleEffect::getEmitter(U32 index) const
{
   return index < mEmitters.size() ? findParticleEmitterById(mEmitters[index]) : nullptr;
}

z2dParticleEmitter* z2dParticleEffect::addEmitter(z2dParticleEmitter* emitter)
{
   if (emitter)
   {
      // An emitter lives in one list only: two effects ticking the same particles, or one effect
      // ticking them twice, would age them twice and delete the emitter twice.
      z2dParticleEffect* owner = emitter->getParentEffect();
      // An emitter bound to this effect but absent from its list passes, so one taken out with
      // removeEmitter(id, false) can be added here again. One bound to another effect is refused
      // even if that effect no longer lists it.
      if ((owner && owner != this) || (owner && owner->containsEmitter(emitter->getId())))
      {
         Con::warn("z2dParticleEffect::addEmitter() - Emitter already belongs to an effect! (%d)", S32(emitter->getId()));
         return nullptr;
      }
      if (!emitter->isProperlyAdded())
         return nullptr;
   }
   // Comes after the checks, so a refused emitter does not interrupt a playing effect.
   haltForEdit();
   if (!emitter)
   {
      emitter = makeEmitter();
      if (!emitter)
         return nullptr;
   }
   else if (!emitter->isInitialised())
      emitter->initialise(this);
   // New entries go to the end of the list, which renderObject draws first, beneath the others.
   // makeEmitter leaves this step to its caller.
   mEmitters.push_back(emitter->getId());
   return emitter;
}

z2dParticleEmitter* z2dParticleEffect::makeEmitter()
{
   z2dParticleEmitter* emitter = new z2dParticleEmitter();
   // The emitter's "onAdd" may delete it or this effect.
   const CheckedObjectPtr self(this);
   if (!Sim::registerOrDelete(emitter))
      return nullptr;
   // With the effect gone, no member may be touched, and nothing would own the new emitter, so it
   // is deleted here.
   if (!self)
   {
      emitter->deleteObject();
      return nullptr;
   }
   Sim::getRootGroup()->addObject(emitter);
   emitter->initialise(this);
   char name[32];
   // The counter rises with each emitter made and is not lowered on removal: after Emitter_1 and
   // Emitter_2, removing the second still makes the next one Emitter_3. The longest result, 8
   // characters plus an 11-character number, fits the 32 bytes.
   std::snprintf(name, sizeof(name), "Emitter_%d", mNextEmitterNumber++);
   emitter->setEmitterName(name);
   return emitter;
}

void z2dParticleEffect::removeEmitter(SimObjectId id, bool deleteEmitter)
{
   auto found = std::find(mEmitters.begin(), mEmitters.end(), id);
   if (found == mEmitters.end())
   {
      Con::warn("z2dParticleEffect::removeEmitter() - Invalid Emitter Id! (%d)", S32(id));
      return;
   }
   haltForEdit();
   // Erased before the deletion, so the forgetEmitter call that follows from it finds no entry.
   // When the emitter is kept, its binding to this effect is not changed here.
   mEmitters.erase(found);
   if (deleteEmitter)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
         emitter->deleteObject();
}

void z2dParticleEffect::clearEmitters()
{
   // Must run while the list is still full, since clearing the particles walks it.
   haltForEdit();
   // The list is emptied first: each deletion tells this effect, which then has nothing to drop.
   const std::vector<SimObjectId> emitters = std::move(mEmitters);
   // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
   mEmitters.clear();
   for (SimObjectId id : emitters)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
         emitter->deleteObject();
}

void z2dParticleEffect::forgetEmitter(SimObjectId id)
{
   auto found = std::find(mEmitters.begin(), mEmitters.end(), id);
   // No warning, unlike removeEmitter: an id already taken out by removeEmitter or clearEmitters
   // arrives here in the normal course of a deletion.
   if (found == mEmitters.end())
      return;
   haltForEdit();
   mEmitters.erase(found);
}

SimObjectId z2dParticleEffect::getEmitterId(S32 index) const
{
   if (index < 0 || index >= S32(mEmitters.size()))
   {
      Con::warn("z2dParticleEffect::getEmitterId() - Invalid Emitter Index (%d)", index);
      return 0;
   }
   return mEmitters[index];
}

S32 z2dParticleEffect::findEmitterObject(const char* name) const
{
   if (mEmitters.empty())
      return -1;
   // Interning the name once lets each emitter's name be compared with a plain ==.
   const InternedString interned = StringTable->insert(name ? name : "");
   for (SimObjectId id : mEmitters)
      if (z2dParticleEmitter* emitter = findParticleEmitterById(id))
         if (emitter->getEmitterName() == interned)
            return S32(id);
   return -1;
}

void z2dParticleEffect::moveEmitter(S32 from, S32 to)
{
   const S32 count = S32(mEmitters.size());
   if (from < 0 || from >= count)
   {
      Con::warn("z2dParticleEffect::moveEmitter() - Invalid From-Emitter-Index (%d)", from);
      return;
   }
   if (to < 0 || to >= count)
   {
      Con::warn("z2dParticleEffect::moveEmitter() - Invalid To-Emitter-Index (%d)", to);
      return;
   }
   // The target index is the position in the finished list. Moving 0 to 2 in A B C D first leaves
   // B C D, then gives B C A D. The last index, 3, equals the shortened list's size and inserts at
   // its end, which is valid.
   const SimObjectId moved = mEmitters[from];
   mEmitters.erase(mEmitters.begin() + from);
   mEmitters.insert(mEmitters.begin() + to, moved);
}

// ---- settings ------------------------------------------------------------------------------------

void z2dParticleEffect::setEffectLifeMode(LifeMode mode, bool hasTime, F32 time)
{
   // Both refusals return before anything is stored, so the previous mode and time stay. STOP is
   // not checked: a negative time is due at the next tick, just like 0.
   if (mode == CYCLE || mode == KILL)
   {
      if (!hasTime)
      {
         Con::warn("z2dParticleEffect::setEffectLifeMode() - Missing 'time' parameter for selected mode!");
         return;
      }
      if (time <= 0.0f)
      {
         Con::warn("z2dParticleEffect::setEffectLifeMode() - 'time' parameter has to be greater than zero!");
         return;
      }
   }
   mEffectMode = mode;
   // STOP without a time stops the effect in its next tick.
   mEffectTime = mode == INFINITE ? 0.0f : (hasTime ? time : 0.0f);
}

// ---- copying -------------------------------------------------------------------------------------

void z2dParticleEffect::copyTo(SimObject* target)
{
   // Both watches must exist before the parent's copy runs, because afterwards neither raw pointer
   // can be relied on.
   WatchedObjectPtr<z2dParticleEffect> self(this);
   WatchedObjectPtr<SimObject> watchedTarget(target);
   Parent::copyTo(target);
   // The scene object's copy may run script that deletes either side.
   z2dParticleEffect* other = dynamic_cast<z2dParticleEffect*>(watchedTarget.get());
   // Copying onto itself would append a duplicate of every emitter: 3 would become 6.
   if (!self || !other || other == this)
      return;
   other->mUseEffectCollisions = mUseEffectCollisions;
   other->mEffectMode = mEffectMode;
   other->mEffectTime = mEffectTime;
   // A copy of this list: adding to another effect runs no script, but an emitter deleted since
   // is skipped by its id.
   const std::vector<SimObjectId> emitters = mEmitters;
   for (SimObjectId id : emitters)
   {
      z2dParticleEmitter* source = findParticleEmitterById(id);
      if (!source)
         continue;
      // The new emitter is registered, bound and listed before it receives the source's settings.
      // The target's own emitters stay, so 2 of its own and 3 copied make 5.
      if (z2dParticleEmitter* copy = other->addEmitter(nullptr))
         source->copyTo(copy);
   }
   for (const z2dGraphSelection& entry : mGraphs.list())
      if (z2dGraphField* target = other->mGraphs.find(entry.name))
         entry.graph->copyTo(target);
   // A copy of a playing effect plays from its start.
   if (mEffectPlaying && other->getSceneGraph())
      other->playEffect(true);
}
