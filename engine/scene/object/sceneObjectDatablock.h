#pragma once
// z2dSceneObjectDatablock: a configuration that scene objects copy field by field. It holds one
// field per configurable object field, under the same script name, and a set of the objects it
// currently configures (an object joins when the datablock is applied to it and leaves when
// another is applied).
//
// One datablock may be made the default configuration (setDefaultSceneObjectDatablock). It is the
// reference for what counts as changed: applying a configuration copies only the values that
// differ from the default's, and writing an object leaves out the values its configuration (or,
// without one, the default configuration) already gives.

#include "scene/baseDatablock.h"
#include "core/tVector.h"
#include "math/mPoint2.h"
#include "core/color.h"

class SimSet;

/// Names of the world-limit modes (OFF 0 to KILL 6).
extern const FieldEnumTable gZ2DWorldLimitModeTable;
/// Names of the collision detection modes (FULL 0 to CUSTOM 3).
extern const FieldEnumTable gZ2DCollisionDetectionModeTable;
/// Names of the collision response modes (RIGID 1 to CUSTOM 6).
extern const FieldEnumTable gZ2DCollisionResponseModeTable;
/// Names of the OpenGL source and destination blend factors.
extern const FieldEnumTable gZ2DSrcBlendFactorTable;
extern const FieldEnumTable gZ2DDstBlendFactorTable;

class z2dSceneObjectDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   z2dSceneObjectDatablock();
   ~z2dSceneObjectDatablock() override;

   DECLARE_CONOBJECT(z2dSceneObjectDatablock);
   static void registerPersistentFields();

   bool onAdd() override;
   /// Unregisters the set of configured objects first: the objects stay, unconfigured.
   void onRemove() override;

   /// The objects this configuration was last applied to.
   SimSet* getConfiguredObjects() const { return mConfiguredObjects; }

   bool mUseMouseEvents = false;
   bool mEnabled = true;
   bool mPaused = false;
   bool mVisible = true;
   F32 mLifetime = 0.0f;
   Point2F mPosition{0.0f, 0.0f};
   Point2F mSize{10.0f, 10.0f};
   F32 mRotation = 0.0f;
   F32 mAutoRotation = 0.0f;
   bool mFlipX = false;
   bool mFlipY = false;
   Point2F mSortPoint{0.0f, 0.0f};
   S32 mLayer = 0;
   S32 mGraphGroup = 0;
   F32 mMountRotation = 0.0f;
   F32 mAutoMountRotation = 0.0f;
   S32 mWorldLimitMode = 0;
   Point2F mWorldLimitMin{0.0f, 0.0f};
   Point2F mWorldLimitMax{0.0f, 0.0f};
   bool mWorldLimitCallback = false;
   bool mCollisionActiveSend = false;
   bool mCollisionActiveReceive = false;
   bool mCollisionPhysicsSend = true;
   bool mCollisionPhysicsReceive = true;
   S32 mCollisionGroups = -1;
   S32 mCollisionLayers = -1;
   bool mCollisionCallback = false;
   Point2F mCollisionPolyScale{1.0f, 1.0f};
   F32 mCollisionCircleScale = 1.0f;
   S32 mCollisionMaxIterations = 3;
   S32 mCollisionDetectionMode = 2;
   S32 mCollisionResponseMode = 3;
   bool mCollisionCircleSuperscribed = true;
   Vector<Point2F> mCollisionPolyList;
   bool mBlendingEnabled = true;
   S32 mSrcBlendFactor = 770;
   S32 mDstBlendFactor = 771;
   ColorF mBlendColor{1.0f, 1.0f, 1.0f, 1.0f};
   Point2F mConstantForce{0.0f, 0.0f};
   bool mConstantForceGravitic = false;
   F32 mForceScale = 1.0f;
   bool mImmovable = false;
   bool mForwardOnly = false;
   bool mAutoMassInertia = true;
   F32 mMass = 1.0f;
   F32 mInertia = 16.6f;
   F32 mDensity = 0.01f;
   F32 mFriction = 0.3f;
   F32 mRestitution = 1.0f;
   F32 mDamping = 0.0f;
   Point2F mLinearVelocity{0.0f, 0.0f};
   F32 mAngularVelocity = 0.0f;
   F32 mMinLinearVelocity = 0.0f;
   F32 mMaxLinearVelocity = 10000.0f;
   F32 mMinAngularVelocity = 0.0f;
   F32 mMaxAngularVelocity = 10000.0f;
   Vector<Point2F> mLinkPoints;
   Point2F mMountOffset{0.0f, 0.0f};
   F32 mMountForce = 0.0f;
   bool mMountTrackRotation = true;
   bool mMountOwned = true;
   bool mMountInheritAttributes = true;

private:
   SimSet* mConfiguredObjects;
};

/// The default configuration, or null (also once that datablock is deleted).
z2dSceneObjectDatablock* getDefaultSceneObjectDatablock();
/// Makes the named datablock the default configuration when it is a z2dSceneObjectDatablock;
/// any other name changes nothing. True when it was made the default.
bool setDefaultSceneObjectDatablock(const char* name);
