#pragma once
// z2dWorldLimit: the box a scene object is kept in. Four walls, each a physics body far larger
// than any limit, sit outside the box with their inner edges on its sides; each tick the object
// is tested against the wall of every side its clip crosses, and the limit's mode decides what
// reaching it does (only a callback, a physical response, sticking or deletion).

#include "scene/physics/collisionStatus.h"
#include "scene/physics/physics.h"
#include "math/mPoint2.h"
#include "platform/types.h"

struct z2dWorldLimit
{
   enum Mode : S32
   {
      OFF = 0,
      NULL_LIMIT = 1,
      RIGID = 2,
      BOUNCE = 3,
      CLAMP = 4,
      STICKY = 5,
      KILL = 6,
      /// What the name look-up answers for a name not in the table.
      INVALID = 7,
   };
   enum Side : U32
   {
      Left,
      Right,
      Top,
      Bottom,
      SideCount,
   };
   /// The walls' side length: no limit may be wider or higher, or a wall would not cover its side.
   static constexpr F32 WallSize = 10000.0f;

   S32 mode = OFF;
   Point2F min;
   Point2F max;
   bool callback = false;
   z2dPhysics walls[SideCount];
   z2dCollisionStatus status[SideCount];

   /// Binds the walls to the owner and pairs each with the owner's body as the source.
   void bind(z2dPhysicsOwner* owner, z2dPhysics& ownerPhysics);
   /// Each wall's inner edge on the side of the box min..max.
   void placeWalls();
   /// Whether a mode other than OFF may use the box: neither side longer than a wall.
   static bool fitsWalls(const Point2F& min, const Point2F& max);

   static const char* getSideName(U32 side);
   /// The mode of a script name (without case); INVALID for other names.
   static S32 getModeEnum(const char* name);
   /// The script name of a mode; "" for other values.
   static const char* getModeDescription(S32 mode);
};
