/*
 * Models a limit rectangle as four square bodies outside its sides, so ordinary collision code can
 * test an object against them. Binding sets the bodies up and links each to the owner's physics
 * through a status; placing moves them whenever the corners change. The statuses keep plain
 * pointers, so the owner's physics must outlive them.
 */
#include "scene/object/worldLimit.h"

#include "core/stringFunctions.h"

#include <cmath>

namespace
{
   // Indexed by mode value, so the order must follow the mode enumeration.
   const char* const kModeNames[] = {"OFF", "NULL", "RIGID", "BOUNCE", "CLAMP", "STICKY", "KILL"};
   const char* const kSideNames[] = {"left", "right", "top", "bottom"};
}

void z2dWorldLimit::bind(z2dPhysicsOwner* owner, z2dPhysics& ownerPhysics)
{
   for (U32 side = 0; side < SideCount; ++side)
   {
      z2dPhysics& wall = walls[side];
      wall.initialise(owner, "worldLimit");
      // Zero density makes the wall immovable: responses reflect the object off it.
      wall.setDensity(0.0f);
      wall.setFriction(0.0f);
      wall.setCollisionPolyPrimitive(4);
      wall.setSize(Point2F(WallSize, WallSize));
      wall.setCollisionDetection(z2dPhysics::POLYGON);
      // Mode 0: a wall never responds itself; the object takes the limit's mode for the moment.
      wall.setCollisionResponse(0);

      status[side] = z2dCollisionStatus();
      status[side].sourcePhysics = &ownerPhysics;
      status[side].destinationPhysics = &wall;
      status[side].solveSource = true;
   }
}

void z2dWorldLimit::placeWalls()
{
   const Point2F centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
   const F32 halfWall = WallSize * 0.5f;
   // Half a wall outwards puts the inner face on the limit: with min.x at -50, the left wall ends
   // exactly at x = -50.
   walls[Left].setPosition(Point2F(min.x - halfWall, centre.y));
   walls[Right].setPosition(Point2F(max.x + halfWall, centre.y));
   walls[Top].setPosition(Point2F(centre.x, min.y - halfWall));
   walls[Bottom].setPosition(Point2F(centre.x, max.y + halfWall));
}

bool z2dWorldLimit::fitsWalls(const Point2F& min, const Point2F& max)
{
   // Written so that a NaN corner fails too.
   return std::fabs(max.x - min.x) <= WallSize && std::fabs(max.y - min.y) <= WallSize;
}

const char* z2dWorldLimit::getSideName(U32 side)
{
   return side < SideCount ? kSideNames[side] : "";
}

S32 z2dWorldLimit::getModeEnum(const char* name)
{
   // Case is ignored, and a null name falls through to INVALID.
   for (S32 mode = OFF; mode < INVALID; ++mode)
      if (name && Str::equalNoCase(name, kModeNames[mode]))
         return mode;
   return INVALID;
}

const char* z2dWorldLimit::getModeDescription(S32 mode)
{
   return mode >= OFF && mode < INVALID ? kModeNames[mode] : "";
}
