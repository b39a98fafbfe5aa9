#pragma once
// z2dCollisionMaterialDatablock: a named set of material values for the bodies of scene objects
// (friction, restitution, density, mass, inertia, force scale, damping and the two switches), so
// that many objects share one definition. It has no methods of its own for scripts and is not
// streamed; objects copy its values into their physics.

#include "scene/baseDatablock.h"

class z2dPhysics;

class z2dCollisionMaterialDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   z2dCollisionMaterialDatablock() = default;

   DECLARE_CONOBJECT(z2dCollisionMaterialDatablock);
   static void registerPersistentFields();

   /// Copies the values into the body: friction, restitution, automatic mass, mass, inertia,
   /// density, force scale, damping, immovable. Density comes after mass and inertia, so with
   /// automassinertia on the body ends with the mass and inertia its polygon gives.
   void applyTo(z2dPhysics& physics) const;

   F32 mFriction = 0.3f;
   F32 mRestitution = 1.0f;
   F32 mDensity = 0.01f;
   F32 mMass = 1.0f;
   F32 mInertialMoment = 16.6f;
   F32 mForceScale = 1.0f;
   F32 mDamping = 0.0f;
   bool mAutoMassInertia = true;
   bool mImmovable = false;
};
