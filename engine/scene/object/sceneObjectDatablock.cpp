/*
 * Defines the configuration datablock for scene objects: its label tables, its script fields, the
 * set of objects it configures and the shared default configuration. The constructor creates the
 * set, onAdd registers it once the base class has accepted the datablock, onRemove takes it out
 * again, and the destructor frees it whichever state it is in. Script values land directly in the
 * datablock's members, with no setter in between, so nothing here checks their range. The default
 * is one watched pointer at file scope, changed by name through setDefaultSceneObjectDatablock and
 * read through getDefaultSceneObjectDatablock.
 */
#include "scene/object/sceneObjectDatablock.h"

#include "console/console.h"
#include "math/mathTypes.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

IMPLEMENT_CO_DATABLOCK_V1(z2dSceneObjectDatablock);

namespace
{
   // These numbers are not interchangeable with the response modes: CLAMP is 4 here but 3 in
   // kResponseModes, so a stored value has to be read with its own table.
   const FieldEnumTable::Entry kWorldLimitModes[] = {
      {0, "OFF"}, {1, "NULL"}, {2, "RIGID"}, {3, "BOUNCE"}, {4, "CLAMP"}, {5, "STICKY"}, {6, "KILL"},
   };
   // The datablock starts with mode 2, which reads as POLYGON.
   const FieldEnumTable::Entry kDetectionModes[] = {
      {0, "FULL"}, {1, "CIRCLE"}, {2, "POLYGON"}, {3, "CUSTOM"},
   };
   // Numbering starts at 1, so 0 has no label here. The datablock's initial 3 reads as CLAMP.
   const FieldEnumTable::Entry kResponseModes[] = {
      {1, "RIGID"}, {2, "BOUNCE"}, {3, "CLAMP"}, {4, "STICKY"}, {5, "KILL"}, {6, "CUSTOM"},
   };
   // The numbers are OpenGL's own constants, not positions in the list, so rows may move but
   // values may not. The datablock's initial source factor, 770, reads as SRC_ALPHA.
   const FieldEnumTable::Entry kSrcBlendFactors[] = {
      {0, "ZERO"}, {1, "ONE"}, {774, "DST_COLOR"}, {775, "ONE_MINUS_DST_COLOR"}, {770, "SRC_ALPHA"},
      {771, "ONE_MINUS_SRC_ALPHA"}, {772, "DST_ALPHA"}, {773, "ONE_MINUS_DST_ALPHA"}, {776, "SRC_ALPHA_SATURATE"},
   };
   // Kept apart from the source list because the choices differ: SRC_COLOR and its inverse appear
   // only here, DST_COLOR, its inverse and SRC_ALPHA_SATURATE only there. The initial 771 reads as
   // ONE_MINUS_SRC_ALPHA.
   const FieldEnumTable::Entry kDstBlendFactors[] = {
      {0, "ZERO"}, {1, "ONE"}, {768, "SRC_COLOR"}, {769, "ONE_MINUS_SRC_COLOR"}, {770, "SRC_ALPHA"},
      {771, "ONE_MINUS_SRC_ALPHA"}, {772, "DST_ALPHA"}, {773, "ONE_MINUS_DST_ALPHA"},
   };

   // The entry count is deduced from the array's type, so a row added to a list is counted without
   // another edit; kWorldLimitModes, for example, gives 7.
   template <size_t N>
   constexpr FieldEnumTable tableOf(const FieldEnumTable::Entry (&entries)[N])
   {
      return FieldEnumTable{S32(N), entries};
   }

   // True only between a completed registration and removal. The set must not be null; the
   // constructor's allocation ensures that here.
   bool isRegisteredSet(const SimSet* set)
   {
      return set->isProperlyAdded() && !set->isRemoved();
   }

   /// Watched: deleting the default configuration leaves none, never a dangling reference.
   WatchedObjectPtr<z2dSceneObjectDatablock> gDefaultConfiguration;
}

// A const at namespace scope is normally private to its source file. The extern declarations in
// the included header are what let the other sources link to these five tables.
const FieldEnumTable gZ2DWorldLimitModeTable = tableOf(kWorldLimitModes);
const FieldEnumTable gZ2DCollisionDetectionModeTable = tableOf(kDetectionModes);
const FieldEnumTable gZ2DCollisionResponseModeTable = tableOf(kResponseModes);
const FieldEnumTable gZ2DSrcBlendFactorTable = tableOf(kSrcBlendFactors);
const FieldEnumTable gZ2DDstBlendFactorTable = tableOf(kDstBlendFactors);

// The set exists from construction but is not registered yet, so getConfiguredObjects has
// something to return even before onAdd.
z2dSceneObjectDatablock::z2dSceneObjectDatablock() : mConfiguredObjects(new SimSet)
{
   // The default polygon is the quad, the shape a new object's physics starts with.
   mCollisionPolyList.push_back(Point2F(-1.0f, -1.0f));
   // The corners follow the outline in turn, from (-1, -1) to (1, -1), (1, 1) and (-1, 1).
   // Swapping two neighbours would make the edges cross.
   mCollisionPolyList.push_back(Point2F(1.0f, -1.0f));
   mCollisionPolyList.push_back(Point2F(1.0f, 1.0f));
   mCollisionPolyList.push_back(Point2F(-1.0f, 1.0f));
}

// A set still registered must go through deleteObject so the object system lets go of it. One that
// was never registered, or that onRemove has already unregistered, is simply deleted.
z2dSceneObjectDatablock::~z2dSceneObjectDatablock()
{
   if (isRegisteredSet(mConfiguredObjects))
      mConfiguredObjects->deleteObject();
   else
      delete mConfiguredObjects;
}

// Each field ties a script name to a member's byte offset. The names must match those of
// z2dSceneObject, because its writeField asks a configuration for a value by the object's field
// name.
void z2dSceneObjectDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   // SuperClass and Class are SimObject's own fields already.
   typedef z2dSceneObjectDatablock D;
   addField("UseMouseEvents", TypeBool, Offset(mUseMouseEvents, D));
   addField("Enabled", TypeBool, Offset(mEnabled, D));
   addField("Paused", TypeBool, Offset(mPaused, D));
   addField("Visible", TypeBool, Offset(mVisible, D));
   addField("Lifetime", TypeF32, Offset(mLifetime, D));
   addField("Position", TypePoint2F, Offset(mPosition, D));
   addField("Size", TypePoint2F, Offset(mSize, D));
   addField("Rotation", TypeF32, Offset(mRotation, D));
   addField("AutoRotation", TypeF32, Offset(mAutoRotation, D));
   addField("FlipX", TypeBool, Offset(mFlipX, D));
   addField("FlipY", TypeBool, Offset(mFlipY, D));
   addField("SortPoint", TypePoint2F, Offset(mSortPoint, D));
   addField("Layer", TypeS32, Offset(mLayer, D));
   addField("GraphGroup", TypeS32, Offset(mGraphGroup, D));
   addField("MountRotation", TypeF32, Offset(mMountRotation, D));
   addField("AutoMountRotation", TypeF32, Offset(mAutoMountRotation, D));
   // The 1 is the element count, meaning a single value and not an array; the table lets the
   // integer appear as a label, so 3 shows as BOUNCE.
   addField("WorldLimitMode", TypeEnum, Offset(mWorldLimitMode, D), 1, &gZ2DWorldLimitModeTable);
   addField("WorldLimitMin", TypePoint2F, Offset(mWorldLimitMin, D));
   addField("WorldLimitMax", TypePoint2F, Offset(mWorldLimitMax, D));
   addField("WorldLimitCallback", TypeBool, Offset(mWorldLimitCallback, D));
   addField("CollisionActiveSend", TypeBool, Offset(mCollisionActiveSend, D));
   addField("CollisionActiveReceive", TypeBool, Offset(mCollisionActiveReceive, D));
   addField("CollisionPhysicsSend", TypeBool, Offset(mCollisionPhysicsSend, D));
   addField("CollisionPhysicsReceive", TypeBool, Offset(mCollisionPhysicsReceive, D));
   addField("CollisionGroups", TypeS32, Offset(mCollisionGroups, D));
   addField("CollisionLayers", TypeS32, Offset(mCollisionLayers, D));
   addField("CollisionCallback", TypeBool, Offset(mCollisionCallback, D));
   addField("CollisionPolyScale", TypePoint2F, Offset(mCollisionPolyScale, D));
   addField("CollisionCircleScale", TypeF32, Offset(mCollisionCircleScale, D));
   addField("CollisionMaxIterations", TypeS32, Offset(mCollisionMaxIterations, D));
   addField("CollisionDetectionMode", TypeEnum, Offset(mCollisionDetectionMode, D), 1, &gZ2DCollisionDetectionModeTable);
   addField("CollisionResponseMode", TypeEnum, Offset(mCollisionResponseMode, D), 1, &gZ2DCollisionResponseModeTable);
   addField("CollisionCircleSuperscribed", TypeBool, Offset(mCollisionCircleSuperscribed, D));
   addField("CollisionPolyList", TypePoint2FVector, Offset(mCollisionPolyList, D));
   addField("BlendingEnabled", TypeBool, Offset(mBlendingEnabled, D));
   addField("SrcBlendFactor", TypeEnum, Offset(mSrcBlendFactor, D), 1, &gZ2DSrcBlendFactorTable);
   addField("DstBlendFactor", TypeEnum, Offset(mDstBlendFactor, D), 1, &gZ2DDstBlendFactorTable);
   addField("BlendColor", TypeColorF, Offset(mBlendColor, D));
   addField("ConstantForce", TypePoint2F, Offset(mConstantForce, D));
   addField("ConstantForceGravitic", TypeBool, Offset(mConstantForceGravitic, D));
   addField("ForceScale", TypeF32, Offset(mForceScale, D));
   addField("Immovable", TypeBool, Offset(mImmovable, D));
   addField("ForwardOnly", TypeBool, Offset(mForwardOnly, D));
   addField("AutoMassInertia", TypeBool, Offset(mAutoMassInertia, D));
   addField("Mass", TypeF32, Offset(mMass, D));
   addField("Inertia", TypeF32, Offset(mInertia, D));
   addField("Density", TypeF32, Offset(mDensity, D));
   addField("Friction", TypeF32, Offset(mFriction, D));
   addField("Restitution", TypeF32, Offset(mRestitution, D));
   addField("Damping", TypeF32, Offset(mDamping, D));
   addField("LinearVelocity", TypePoint2F, Offset(mLinearVelocity, D));
   addField("AngularVelocity", TypeF32, Offset(mAngularVelocity, D));
   addField("MinLinearVelocity", TypeF32, Offset(mMinLinearVelocity, D));
   addField("MaxLinearVelocity", TypeF32, Offset(mMaxLinearVelocity, D));
   addField("MinAngularVelocity", TypeF32, Offset(mMinAngularVelocity, D));
   addField("MaxAngularVelocity", TypeF32, Offset(mMaxAngularVelocity, D));
   addField("LinkPoints", TypePoint2FVector, Offset(mLinkPoints, D));
   addField("MountOffset", TypePoint2F, Offset(mMountOffset, D));
   addField("MountForce", TypeF32, Offset(mMountForce, D));
   addField("MountTrackRotation", TypeBool, Offset(mMountTrackRotation, D));
   addField("MountOwned", TypeBool, Offset(mMountOwned, D));
   addField("MountInheritAttributes", TypeBool, Offset(mMountInheritAttributes, D));
}

// If the base class refuses, the set stays unregistered and the destructor takes the plain delete
// path.
bool z2dSceneObjectDatablock::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The check keeps a set that is already registered from being registered a second time.
   if (!isRegisteredSet(mConfiguredObjects))
      mConfiguredObjects->registerObject();
   return true;
}

void z2dSceneObjectDatablock::onRemove()
{
   // Only the registration ends here; the memory stays owned by this datablock until its
   // destructor.
   if (isRegisteredSet(mConfiguredObjects))
      mConfiguredObjects->unregisterObject();
   Parent::onRemove();
}

z2dSceneObjectDatablock* getDefaultSceneObjectDatablock()
{
   return gDefaultConfiguration;
}

bool setDefaultSceneObjectDatablock(const char* name)
{
   z2dSceneObjectDatablock* datablock = nullptr;
   // The null test comes first so the lookup always gets a string. The typed pointer limits the
   // match to this datablock class.
   if (!name || !Sim::findObject(name, datablock) || !datablock)
      return false;
   gDefaultConfiguration = datablock;
   return true;
}

// The argument count includes the function name, so 2 means exactly one argument, found in
// argv[1]. The script call returns nothing, whether or not the default changed.
CONSOLE_FUNCTION(setDefaultSceneObjectDatablock, void, 2, 2, "(datablock) - Makes the configuration the reference for changed values.")
{
   setDefaultSceneObjectDatablock(argv[1]);
}
