#pragma once
// z2dParticleEffect: the scene object that shows particles. It owns an ordered list of emitters
// (the first is drawn on top), 15 effect-wide graphs that scale what every emitter does, a life
// mode that restarts, stops or deletes the effect after a time, and the play state.
//
// Emitters are held by id and looked up at every use: an emitter a script deletes directly tells
// its effect, which drops it from the list, and any use that still meets a stale id skips it.
// An emitter already in some effect's list, or bound to another effect, is refused by addEmitter;
// one no effect has initialised is initialised for this effect first, so no graph is ever
// sampled before it has keys.
//
// Effects save to and load from effect files ("2DPF" after the scene object's own stream), which
// hold every emitter's stream ("2DPE") in list order.

#include "scene/particles/graphField.h"
#include "scene/particles/particleGraphs.h"
#include "scene/object/sceneObject.h"

#include <vector>

class z2dParticleEmitter;

class z2dParticleEffect : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   enum LifeMode
   {
      INFINITE = 0,
      CYCLE = 1,
      KILL = 2,
      STOP = 3,
   };

   z2dParticleEffect();
   ~z2dParticleEffect() override;
   DECLARE_CONOBJECT(z2dParticleEffect);
   static void registerPersistentFields();

   /// Deletes the emitters with the effect.
   void onRemove() override;

   // ---- streams and files (scene/particles/particleEffectStream.cpp, scene/particles/particleEffectFile.cpp) ------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DPF");
   /// The scene object's stream, then "2DPF": the graphs, the selection, every emitter's stream
   /// and the play state. The emitters are read into new emitters that replace the old ones only
   /// when the whole stream has read; a failed load leaves the graphs and emitters as they were.
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;
   /// Writes the effect with its emitters to a file; "onEffectSaved" follows a successful save.
   bool saveEffect(const char* fileName);
   /// Replaces the effect by the one in a file and remembers the file in effectFile.
   bool loadEffect(const char* fileName);

   /// Names and bounds the effect graphs (once, at construction).
   void initialise();

   /// After the scene object's copy, an effect target takes the collision switch, the life mode
   /// and time, a fresh copy of every emitter (added after its own, which stay) and every graph.
   void copyTo(SimObject* target) override;

   // ---- emitters ------------------------------------------------------------------------------
   /// Creates and initialises a new emitter ("Emitter_%d") when given none. A given emitter must not
   /// belong to any effect's list nor to another effect; null when refused.
   z2dParticleEmitter* addEmitter(z2dParticleEmitter* emitter);
   void removeEmitter(SimObjectId id, bool deleteEmitter);
   void clearEmitters();
   /// The id at an index, or 0 with a warning.
   SimObjectId getEmitterId(S32 index) const;
   /// The id of the first emitter with that name, or -1.
   S32 findEmitterObject(const char* name) const;
   void moveEmitter(S32 from, S32 to);
   U32 getEmitterCount() const { return U32(mEmitters.size()); }
   /// The live emitter at an index (null when out of range or gone).
   z2dParticleEmitter* getEmitter(U32 index) const;
   bool containsEmitter(SimObjectId id) const;
   /// An emitter being deleted leaves the list.
   void forgetEmitter(SimObjectId id);

   // ---- play (scene/particles/particleEffectPlay.cpp) ---------------------------------------------------------
   /// Starts (or restarts) every emitter from age 0; false with a warning without emitters or
   /// outside a scene.
   bool playEffect(bool resetParticles);
   /// Waits for the particles to die, or stops at once; killEffect deletes the effect then.
   void stopEffect(bool waitForParticles, bool killEffect);
   /// A playing effect deletes itself once its particles are gone.
   void safeDelete() override;
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void interpolateObject(F32 fraction) override;
   void renderObject(const RectF& view, const RectF& clip) override;
   bool checkCollisionSend(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats& stats) override;
   /// A scene load starts every effect.
   void performPostInit() override;
   /// Restarts and simulates moveTime seconds in steps; false with a warning when refused.
   bool moveEffectTo(F32 moveTime, F32 timeStep, U32& peakCount, F32& peakTime);
   /// The same, stopping at once above peakLimit; the effect ends stopped.
   bool findParticlePeak(F32 searchTime, F32 timeStep, U32 peakLimit, U32& peakCount, F32& peakTime);
   F32 getEffectAge() const { return mEffectAge; }
   bool getWaitingForParticles() const { return mWaitingForParticles; }
   bool getKillOnStop() const { return mKillOnStop; }
   /// Most steps one fast-forward takes: a tiny step over a long time would hold the caller.
   static constexpr U32 MaxMoveSteps = 100000;

   /// Stops a playing effect at once before one of its emitters is written.
   void stopForSave() { haltForEdit(); }

   z2dParticleGraphs& getGraphs() { return mGraphs; }
   const z2dParticleGraphs& getGraphs() const { return mGraphs; }

   // ---- settings ------------------------------------------------------------------------------
   /// CYCLE and KILL need a time above 0; hasTime says whether the script gave one.
   void setEffectLifeMode(LifeMode mode, bool hasTime, F32 time);
   LifeMode getEffectLifeMode() const { return LifeMode(mEffectMode); }
   F32 getEffectTime() const { return mEffectTime; }
   void setUseEffectCollisions(bool on) { mUseEffectCollisions = on; }
   bool getUseEffectCollisions() const { return mUseEffectCollisions; }
   bool getIsEffectPlaying() const { return mEffectPlaying; }
   InternedString getEffectFile() const { return mEffectFile; }

   static const char* lifeModeName(S32 mode);
   /// Unknown names give INFINITE.
   static LifeMode lifeModeFromName(const char* name);
   static bool isLifeMode(S32 mode) { return mode >= INFINITE && mode <= STOP; }

   /// The effect graphs, in the order of their names.
   struct Graphs
   {
      z2dGraphField_B particleLifeScale;
      z2dGraphField_B quantityScale;
      z2dGraphField_B sizeXScale;
      z2dGraphField_B sizeYScale;
      z2dGraphField_B speedScale;
      z2dGraphField_B spinScale;
      z2dGraphField_B fixedForceScale;
      z2dGraphField_B randomMotionScale;
      z2dGraphField_B visibilityScale;
      z2dGraphField_BV emissionForce;
      z2dGraphField_BV emissionAngle;
      z2dGraphField_BV emissionArc;
   };
   const Graphs& graphs() const { return mGraphFields; }

protected:
   /// Stops a playing effect at once, dropping its particles, before its emitters change.
   void haltForEdit();
   /// Clears every emitter's particles and leaves the effect stopped and safe to delete.
   void clearPlayState();
   /// Shared by moveEffectTo and findParticlePeak; peakLimit 0 means none.
   bool stepEffect(const char* method, const char* timeWarning, F32 totalTime, F32 timeStep, bool hasLimit,
                   U32 peakLimit, U32& peakCount, F32& peakTime);

   friend struct z2dParticleEffectStream;
   /// A new registered emitter bound to this effect, named "Emitter_%d"; not yet in the list.
   z2dParticleEmitter* makeEmitter();
   static bool setEffectFileField(void* object, const char* data);
   static bool setEffectModeField(void* object, const char* data);
   static bool setEffectTimeField(void* object, const char* data);

   InternedString mEffectFile = "";
   std::vector<SimObjectId> mEmitters;
   bool mEffectPlaying = false;
   F32 mEffectAge = 0.0f;
   F32 mEffectTime = 0.0f;
   bool mInitialised = false;
   bool mWaitingForParticles = false;
   bool mKillOnStop = false;
   bool mUseEffectCollisions = true;
   S32 mNextEmitterNumber = 1;
   z2dParticleGraphs mGraphs{"z2dParticleEffect"};
   Graphs mGraphFields;
   S32 mEffectMode = INFINITE;
   z2dStreamKey mEffectStreamKey;
};
