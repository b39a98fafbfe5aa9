/*
 * Exposes a set of material values as named fields and copies them by value into a physics body
 * through its setters, so a later change to a field reaches a body only when applyTo runs on it
 * again.
 */
#include "scene/physics/collisionMaterialDatablock.h"

#include "scene/physics/physics.h"

IMPLEMENT_CO_DATABLOCK_V1(z2dCollisionMaterialDatablock);

void z2dCollisionMaterialDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   // Fields are bound by member offset, so each type tag must match the member's declaration:
   // TypeF32 for F32, TypeBool for bool.
   addField("friction", TypeF32, Offset(mFriction, z2dCollisionMaterialDatablock));
   addField("restitution", TypeF32, Offset(mRestitution, z2dCollisionMaterialDatablock));
   addField("density", TypeF32, Offset(mDensity, z2dCollisionMaterialDatablock));
   addField("mass", TypeF32, Offset(mMass, z2dCollisionMaterialDatablock));
   addField("inertialmoment", TypeF32, Offset(mInertialMoment, z2dCollisionMaterialDatablock));
   addField("forceScale", TypeF32, Offset(mForceScale, z2dCollisionMaterialDatablock));
   addField("damping", TypeF32, Offset(mDamping, z2dCollisionMaterialDatablock));
   addField("automassinertia", TypeBool, Offset(mAutoMassInertia, z2dCollisionMaterialDatablock));
   addField("immovable", TypeBool, Offset(mImmovable, z2dCollisionMaterialDatablock));
}

void z2dCollisionMaterialDatablock::applyTo(z2dPhysics& physics) const
{
   physics.setFriction(mFriction);
   physics.setRestitution(mRestitution);
   physics.setAutoMassInertia(mAutoMassInertia);
   physics.setMass(mMass);
   physics.setInertialMoment(mInertialMoment);
   // Must stay below the mass and inertia calls: with the defaults, 1.0 and 16.6 are set first,
   // then give way to the values worked out from density 0.01.
   physics.setDensity(mDensity);
   physics.setForceScale(mForceScale);
   physics.setDamping(mDamping);
   physics.setImmovable(mImmovable);
}
