#pragma once
// z2dPhysicsOwner: what a physics body and the collision code ask of the object that embeds the
// body. The physics sits below the scene object: it never calls the object's class or the script,
// it tells its owner, and the owner (the scene-object layer) raises the callbacks. Scene objects
// and tile layers are owners; a probe body of a pick has none.

#include "platform/types.h"

struct z2dCollisionStatus;

class z2dPhysicsOwner
{
public:
   /// The owner's name in warnings (its object id).
   virtual const char* getPhysicsOwnerName() const = 0;
   /// The owner's mirroring, which the collision polygon follows.
   virtual bool getPhysicsFlipX() const = 0;
   virtual bool getPhysicsFlipY() const = 0;
   /// A trigger only notices overlaps: no response separates it.
   virtual bool getPhysicsIsTrigger() const = 0;

   /// The body arrived at its position or rotation target whose callback is on. The owner may
   /// delete itself, and the body with it: the position's is called last by the body, and the
   /// rotation's answers whether the owner still lives (the body's linear step follows it).
   virtual void onPositionTargetReached() = 0;
   virtual bool onRotationTargetReached() = 0;

   /// A custom collision test or response, for the CUSTOM modes.
   virtual bool onCustomCollisionDetection(F32 elapsed, z2dCollisionStatus& status) = 0;
   virtual void onCustomCollisionResponse(z2dCollisionStatus& status) = 0;
   /// A KILL response: the owner deletes itself once every response of the collision has run.
   virtual void safeDelete() = 0;

protected:
   ~z2dPhysicsOwner() = default;
};
