#pragma once
// z2dCollisionStatus: the record of one collision between two bodies over a step. The caller
// names the two objects and bodies and says which side the physical response may change; the
// swept test fills in when and where they meet; the response marks it handled. Statuses are
// copied by value into lists, so the record holds no owned memory.

#include "math/mPoint2.h"
#include "platform/types.h"

class z2dPhysics;
class z2dPhysicsOwner;

struct z2dCollisionStatus
{
   enum : U32
   {
      /// Contact pairs a test reports at most.
      MaxContacts = 2,
   };

   /// Set by the response once it has dealt with the collision.
   bool handled = false;
   bool collided = false;
   /// The shapes already overlap: time is the (negative) penetration, not a future time.
   bool overlapped = false;
   /// The physical response may change the source, the destination.
   bool solveSource = false;
   bool solveDestination = false;
   /// The scene objects on either side, seen as the bodies' owners; either may be null (a
   /// world-limit wall has no object).
   z2dPhysicsOwner* sourceObject = nullptr;
   z2dPhysicsOwner* destinationObject = nullptr;
   z2dPhysics* sourcePhysics = nullptr;
   z2dPhysics* destinationPhysics = nullptr;
   /// Unit normal from the destination towards the source: the way the source must move to
   /// separate.
   Point2F normal;
   /// Time of impact as a part of elapsedTime.
   F32 timeFraction = 0.0f;
   /// Time of impact in seconds; for an overlap the penetration depth, negated.
   F32 time = 0.0f;
   /// The step that was tested.
   F32 elapsedTime = 0.0f;
   U32 contactCount = 0;
   Point2F sourceContacts[MaxContacts];
   Point2F destinationContacts[MaxContacts];
};
