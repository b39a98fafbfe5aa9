#pragma once
// z2dParticleEmitter: one source of particles inside a particle effect. It is a simulation object
// of its own (scripts address it by id or name) but never lives alone in a scene: its effect
// creates it, initialises it, ticks and draws it, and deletes it.
//
// The emitter describes its particles with 32 graphs, over the effect's age or, for the "life"
// graphs, over a particle's life (0 to 1), plus orientation rules, the emitter's shape, the image
// or animation the particles show, the quad's pivot and the blending. An emitter a script creates
// directly has no graphs until an effect initialises it; nothing samples it before that.
//
// The parent effect is watched, not owned: an emitter outliving its effect simply has none.

#include "scene/imagemaps/animationController.h"
#include "scene/particles/graphField.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/particles/particleGraphs.h"
#include "scene/particles/particleNode.h"
#include "core/blockPool.h"
#include "math/mPoint2.h"
#include "scene/objectStream.h"
#include "core/stream.h"
#include "sim/simObject.h"

#include <vector>

class z2dParticleEffect;
struct z2dDebugStats;

class z2dParticleEmitter : public SimObject
{
   typedef SimObject Parent;

public:
   enum EmitterType
   {
      POINT = 0,
      LINEX = 1,
      LINEY = 2,
      AREA = 3,
   };
   enum ParticleOrientation
   {
      ALIGNED = 0,
      FIXED = 1,
      RANDOM = 2,
   };

   z2dParticleEmitter();
   ~z2dParticleEmitter() override;
   DECLARE_CONOBJECT(z2dParticleEmitter);

   /// Tells the parent effect, which then forgets this emitter.
   void onRemove() override;

   /// Binds the emitter to an effect and gives it its named, bounded graphs and default settings.
   void initialise(z2dParticleEffect* effect);
   bool isInitialised() const { return mInitialised; }
   z2dParticleEffect* getParentEffect() const;

   /// An emitter target takes the settings and graphs; its name, visibility and particles stay.
   void copyTo(SimObject* target) override;

   static constexpr U32 StreamHeaderId = z2dStreamId("2DPE");
   /// Reads a "2DPE" stream with its header. All or nothing: an emitter whose stream fails (a
   /// truncation, a graph it does not have, a type, orientation or blend factor outside its table,
   /// particles) keeps everything it had.
   virtual bool loadStream(Stream& stream);
   /// Writes the header and the current version's body unless this key was the last one written.
   virtual bool saveStream(Stream& stream, U32 serialiseKey, U32 serialNumber);

   /// Writes the emitter to a file; only an emitter whose effect is in a scene can.
   bool saveEmitter(const char* fileName);
   /// Reads the emitter from a file; a file that does not read whole changes nothing.
   bool loadEmitter(const char* fileName);

   // ---- play and particles (scene/particles/particleEmitterPool.cpp, scene/particles/particleEmitterTick.cpp) -----------
   /// Emission starts again from an empty accumulator, with or without the live particles.
   void playEmitter(bool resetParticles);
   /// No new particles; a single-particle emitter also drops its particle.
   void stopEmitter();
   /// Every live particle returns to the pool (the blocks stay).
   void clearParticles();
   U32 getActiveCount() const { return mActiveCount; }
   /// Nodes in the pool's blocks, live or free.
   U32 getPoolSize() const { return U32(mBlocks.size()) * z2dParticleBlock::Size; }
   /// Live particles, oldest first through `next`; the newest back through `prev`.
   z2dParticleNode* getOldestParticle() const { return mOldest; }
   z2dParticleNode* getNewestParticle() const { return mNewest; }
   /// A new particle at the newest end, configured from the graphs at the effect's age; null
   /// without a parent effect or at the live limit.
   z2dParticleNode* createParticle();
   void freeParticle(z2dParticleNode* node);
   /// One tick: ages, frees and updates the particles (newest first), then emits.
   void integrateParticles(F32 time, F32 elapsed, z2dDebugStats& stats);
   /// A new particle's values drawn from the graphs, in the order the random draws are taken.
   void configureParticle(z2dParticleNode& node);
   /// One tick of a particle at a life fraction.
   void updateParticle(z2dParticleNode& node, F32 lifeFraction, F32 elapsed);
   /// Drawn positions between ticks; fraction is the part of the tick still to come.
   void interpolateParticles(F32 fraction);
   /// Draws the live particles as textured quads (scene/particles/particleEmitterRender.cpp).
   void renderParticles();
   /// Per-particle line picks against the scene (scene/particles/particleEmitterCollision.cpp); true when any
   /// particle hit something.
   bool collideParticles(z2dParticleEffect& effect, F32 elapsed);

   /// Live particles one emitter may hold, so that no graph, stream or accumulator can make an
   /// emitter take memory without bound; emission beyond it is dropped.
   static constexpr U32 MaxLiveParticles = 250000;

   z2dParticleGraphs& getGraphs() { return mGraphs; }
   const z2dParticleGraphs& getGraphs() const { return mGraphs; }

   // ---- settings -----------------------------------------------------------------------------
   void setEmitterName(const char* name) { mEmitterName = StringTable->insert(name ? name : ""); }
   InternedString getEmitterName() const { return mEmitterName; }
   void setVisible(bool visible);
   bool getVisible() const { return mEmitterVisible; }
   void setFixedAspect(bool on) { mFixedAspect = on; }
   bool getFixedAspect() const { return mFixedAspect; }
   void setFixedForceAngle(F32 degrees);
   F32 getFixedForceAngle() const { return mFixedForceAngle; }
   const Point2F& getFixedForceDirection() const { return mFixedForceDirection; }
   void setParticleOrientationMode(S32 mode) { mParticleOrientationMode = mode; }
   S32 getParticleOrientationMode() const { return mParticleOrientationMode; }
   void setAlignAngleOffset(F32 degrees) { mAlignAngleOffset = degrees; }
   F32 getAlignAngleOffset() const { return mAlignAngleOffset; }
   void setAlignKeepAligned(bool on) { mAlignKeepAligned = on; }
   bool getAlignKeepAligned() const { return mAlignKeepAligned; }
   void setRandomAngleOffset(F32 degrees) { mRandomAngleOffset = degrees; }
   F32 getRandomAngleOffset() const { return mRandomAngleOffset; }
   void setRandomArc(F32 degrees) { mRandomArc = degrees; }
   F32 getRandomArc() const { return mRandomArc; }
   void setFixedAngleOffset(F32 degrees) { mFixedAngleOffset = degrees; }
   F32 getFixedAngleOffset() const { return mFixedAngleOffset; }
   void setEmitterType(S32 type) { mEmitterType = type; }
   S32 getEmitterType() const { return mEmitterType; }

   /// Shows a frame of an image map; false (with a warning for a bad map or frame) otherwise.
   bool setImageMap(const char* name, U32 frame);
   InternedString getImageMapName() const { return mImageMapName; }
   U32 getImageMapFrame() const { return mImageMapFrame; }
   z2dImageMapDatablock* getImageMap() const { return mImageMap.get(); }
   /// Particles show the named animation; false (the particles keep what they show) when it cannot play.
   bool setAnimationName(const char* name);
   bool getUsingAnimation() const { return mUsingAnimation; }
   InternedString getAnimationName() const { return mAnimationName; }
   z2dAnimationController& getAnimationController() { return mAnimationController; }

   /// The pivot of the particle quad in unit coordinates; the quad's corners follow.
   void setPivotPoint(const Point2F& pivot);
   const Point2F& getPivotPoint() const { return mPivotPoint; }
   const Point2F* getQuadCorners() const { return mQuadCorners; }

   void setUseEffectEmission(bool on) { mUseEffectEmission = on; }
   bool getUseEffectEmission() const { return mUseEffectEmission; }
   void setLinkEmissionRotation(bool on) { mLinkEmissionRotation = on; }
   bool getLinkEmissionRotation() const { return mLinkEmissionRotation; }
   void setIntenseParticles(bool on) { mIntenseParticles = on; }
   bool getIntenseParticles() const { return mIntenseParticles; }
   void setSingleParticle(bool on);
   bool getSingleParticle() const { return mSingleParticle; }
   void setAttachPositionToEmitter(bool on);
   bool getAttachPositionToEmitter() const { return mAttachPositionToEmitter; }
   void setAttachRotationToEmitter(bool on) { mAttachRotationToEmitter = on; }
   bool getAttachRotationToEmitter() const { return mAttachRotationToEmitter; }
   void setFirstInFrontOrder(bool on) { mFirstInFrontOrder = on; }
   bool getFirstInFrontOrder() const { return mFirstInFrontOrder; }
   void setBlending(bool enabled, S32 srcFactor, S32 dstFactor);
   bool getBlendingEnabled() const { return mBlendingEnabled; }
   S32 getSrcBlendFactor() const { return mSrcBlendFactor; }
   S32 getDstBlendFactor() const { return mDstBlendFactor; }
   void setEmitterCollisionStatus(bool on) { mEmitterCollisionStatus = on; }
   bool getEmitterCollisionStatus() const { return mEmitterCollisionStatus; }
   F32 getEmissionAccumulator() const { return mEmissionAccumulator; }
   void setEmissionAccumulator(F32 seconds) { mEmissionAccumulator = seconds; }
   bool getEmissionPaused() const { return mEmissionPaused; }

   /// Names of the enumerations ("" for a value without one) and their values (unknown names give
   /// the defaults, POINT and FIXED).
   static const char* emitterTypeName(S32 type);
   static S32 emitterTypeFromName(const char* name);
   static bool isEmitterType(S32 type) { return type >= POINT && type <= AREA; }
   static const char* orientationName(S32 mode);
   static S32 orientationFromName(const char* name);
   static bool isOrientation(S32 mode) { return mode >= ALIGNED && mode <= RANDOM; }

   /// The emitter graphs, in the order of their names (also the order they are written).
   struct Graphs
   {
      z2dGraphField_BV particleLife;
      z2dGraphField_BV quantity;
      z2dGraphField_BVL sizeX;
      z2dGraphField_BVL sizeY;
      z2dGraphField_BVL speed;
      z2dGraphField_BVL spin;
      z2dGraphField_BVL fixedForce;
      z2dGraphField_BVL randomMotion;
      z2dGraphField_BV emissionForce;
      z2dGraphField_BV emissionAngle;
      z2dGraphField_BV emissionArc;
      z2dGraphField redLife;
      z2dGraphField greenLife;
      z2dGraphField blueLife;
      z2dGraphField visibilityLife;
   };
   const Graphs& graphs() const { return mGraphFields; }

protected:
   friend struct z2dParticleEmitterStream;

   WatchedObjectPtr<z2dParticleEffect> mParentEffect;
   bool mInitialised = false;
   InternedString mEmitterName = "";
   Point2F mQuadCorners[4];
   F32 mEmissionAccumulator = 0.0f;
   bool mEmissionPaused = false;
   bool mEmitterVisible = true;
   z2dParticleGraphs mGraphs{"z2dParticleEmitter"};
   U32 mActiveCount = 0;
   // Blocks of nodes from the chunker, held until the emitter goes: once warm, emission and
   // expiry only move nodes between the live list and the free list.
   BlockPool<z2dParticleBlock> mBlockPool{1};
   std::vector<z2dParticleBlock*> mBlocks;
   z2dParticleNode* mFreeList = nullptr;
   z2dParticleNode* mOldest = nullptr;
   z2dParticleNode* mNewest = nullptr;
   Graphs mGraphFields;
   bool mFixedAspect = true;
   Point2F mFixedForceDirection = Point2F(0.0f, -1.0f);
   F32 mFixedForceAngle = 0.0f;
   S32 mParticleOrientationMode = FIXED;
   F32 mAlignAngleOffset = 0.0f;
   bool mAlignKeepAligned = false;
   F32 mRandomAngleOffset = 0.0f;
   F32 mRandomArc = 360.0f;
   F32 mFixedAngleOffset = 0.0f;
   S32 mEmitterType = POINT;
   z2dAnimationController mAnimationController;
   ImageMapLockPtr mImageMap;
   U32 mImageMapFrame = 0;
   InternedString mImageMapName = "";
   InternedString mAnimationName = "";
   bool mUsingAnimation = false;
   Point2F mPivotPoint = Point2F(0.5f, 0.5f);
   bool mUseEffectEmission = true;
   bool mLinkEmissionRotation = false;
   bool mIntenseParticles = false;
   bool mSingleParticle = false;
   bool mAttachPositionToEmitter = false;
   bool mAttachRotationToEmitter = false;
   bool mFirstInFrontOrder = false;
   bool mBlendingEnabled = true;
   S32 mSrcBlendFactor = 770;
   S32 mDstBlendFactor = 771;
   bool mEmitterCollisionStatus = true;
   z2dStreamKey mStreamKey;
};

/// The emitter of that id; null when no object has it or the object is no emitter.
z2dParticleEmitter* findParticleEmitterById(SimObjectId id);
