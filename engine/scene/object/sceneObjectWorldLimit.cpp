// The scene object's world limit: setting it, testing the walls each tick, and what reaching a
// wall does by the limit's mode.
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"

#include <cstdio>

// Replaces the whole limit or nothing: both checks come before the first write, so a refused call
// leaves the old limit and its walls in place.
bool z2dSceneObject::setWorldLimit(S32 mode, const Point2F& min, const Point2F& max, bool callback)
{
   if (mode < z2dWorldLimit::OFF || mode >= z2dWorldLimit::INVALID)
   {
      Con::warn("z2dSceneObject::setWorldLimit - Invalid World Limit!");
      return false;
   }
   // OFF skips the size test because updateWorldLimit returns before it looks at a wall in that
   // mode. The corners are stored all the same.
   if (mode != z2dWorldLimit::OFF && !z2dWorldLimit::fitsWalls(min, max))
   {
      Con::warn("z2dSceneObject::setWorldLimit - World Limit Area is too large!  Maximum width/height is %f!",
                z2dWorldLimit::WallSize);
      return false;
   }
   mWorldLimit.mode = mode;
   mWorldLimit.min = min;
   mWorldLimit.max = max;
   mWorldLimit.callback = callback;
   // The walls are derived from the corners and are what the collision test sees, so they must be
   // moved after every corner change.
   mWorldLimit.placeWalls();
   return true;
}

// The single corners (the WorldLimitMin and WorldLimitMax fields) are held to the walls' size
// whatever the mode: a later mode change must find walls that cover every side of the limit.
bool z2dSceneObject::setWorldLimitMin(const Point2F& min)
{
   // The new corner is measured against the stored opposite one, so the order of two corner writes
   // can decide whether both are accepted.
   if (!z2dWorldLimit::fitsWalls(min, mWorldLimit.max))
   {
      Con::warn("z2dSceneObject::setWorldLimit - World Limit Area is too large!  Maximum width/height is %f!",
                z2dWorldLimit::WallSize);
      return false;
   }
   mWorldLimit.min = min;
   mWorldLimit.placeWalls();
   return true;
}

bool z2dSceneObject::setWorldLimitMax(const Point2F& max)
{
   if (!z2dWorldLimit::fitsWalls(mWorldLimit.min, max))
   {
      Con::warn("z2dSceneObject::setWorldLimit - World Limit Area is too large!  Maximum width/height is %f!",
                z2dWorldLimit::WallSize);
      return false;
   }
   mWorldLimit.max = max;
   mWorldLimit.placeWalls();
   return true;
}

// Keeps the mode and callback and replaces only the box. Size (4, 2) at position (10, 0) gives a
// reach of (50, 25), so the box runs from (-40, -25) to (60, 25).
void z2dSceneObject::setDefaultWorldLimit()
{
   const Point2F& position = mPhysics.getPosition();
   const Point2F reach = mPhysics.getSize() * 12.5f;
   setWorldLimit(mWorldLimit.mode, position - reach, position + reach, mWorldLimit.callback);
}

// Returns false only when the object was deleted while a side was handled; the caller must then
// not touch it again. Reaching no wall also returns true.
bool z2dSceneObject::updateWorldLimit(F32 elapsed)
{
   if (mWorldLimit.mode == z2dWorldLimit::OFF)
      return true;
   // The clip of the last spatial refresh, read before any side acts.
   const bool crosses[z2dWorldLimit::SideCount] = {
      mWorldClipMinX < mWorldLimit.min.x,
      mWorldClipMaxX > mWorldLimit.max.x,
      mWorldClipMinY < mWorldLimit.min.y,
      mWorldClipMaxY > mWorldLimit.max.y,
   };
   // Most ticks reach no wall: the watch that guards the callbacks is only taken when one is.
   if (!(crosses[0] || crosses[1] || crosses[2] || crosses[3]))
      return true;
   WatchedObjectPtr<z2dSceneObject> self(this);
   bool acted = false;
   for (U32 side = 0; side < z2dWorldLimit::SideCount; ++side)
   {
      // The index ties together the crossing test, the status and the side name: entry 1 is the
      // maximum x, "right".
      z2dCollisionStatus& status = mWorldLimit.status[side];
      // A crossing clip is only a cheap first test. The collision calculation decides, and it
      // fills the status that onWorldLimit works from.
      if (!crosses[side] || !z2dPhysics::calculateCollision(elapsed, status))
         continue;
      acted = true;
      onWorldLimit(status, z2dWorldLimit::getSideName(side));
      // The callback may have deleted the object.
      if (!self)
         return false;
   }
   // One refresh after the loop covers all the sides handled in this tick.
   if (acted)
      updateSpatialConfig(false);
   return true;
}

void z2dSceneObject::onWorldLimit(z2dCollisionStatus& status, const char* side)
{
   // The mode is copied before the callback runs, so a script that changes the limit there does
   // not alter the response to this contact.
   const S32 mode = mWorldLimit.mode;
   // A wall that is approached but not yet overlapped matters only to RIGID; the other modes wait
   // for a real overlap.
   if (!status.overlapped && mode != z2dWorldLimit::RIGID)
      return;
   if (mWorldLimit.callback)
   {
      // A second watch is needed here because the code below still uses the object, while the
      // caller checks its own watch only after this method returns.
      WatchedObjectPtr<z2dSceneObject> self(this);
      Con::executeArgs(this, 3, "onWorldLimit", z2dWorldLimit::getModeDescription(mode), side);
      if (!self)
         return;
   }
   z2dPhysics::averageContacts(status);
   switch (mode)
   {
   case z2dWorldLimit::RIGID:
   case z2dWorldLimit::BOUNCE:
   case z2dWorldLimit::CLAMP:
   {
      // The object borrows the limit's response for the two resolve calls. It must be put back
      // after both, or later collisions with other objects would use the limit's mode.
      const S32 previous = mPhysics.getCollisionResponseMode();
      // The limit's modes and the physics' response modes are separate sets, so they are matched
      // by name and not by value.
      const S32 response = mode == z2dWorldLimit::RIGID    ? z2dPhysics::RIGID
                           : mode == z2dWorldLimit::BOUNCE ? z2dPhysics::BOUNCE
                                                           : z2dPhysics::CLAMP;
      mPhysics.setCollisionResponse(response);
      z2dPhysics::resolveOverlap(status);
      z2dPhysics::resolveForwardCollision(status);
      mPhysics.setCollisionResponse(previous);
      break;
   }
   case z2dWorldLimit::STICKY:
      z2dPhysics::resolveOverlap(status);
      mPhysics.setAtRest();
      break;
   // Nothing after this call uses the object; updateWorldLimit checks its watch next.
   case z2dWorldLimit::KILL:
      safeDelete();
      break;
   default:
      break;
   }
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setWorldLimit, void, 3, 8,
               "(mode, [\"minX minY maxX maxY\" | \"minX minY\", \"maxX maxY\" | minX, minY, maxX, maxY], [callback]) - "
               "Sets the world limit; OFF takes no bounds.")
{
   // An unknown name gives INVALID, which passes this test. If the bounds parse, the object's
   // setter then refuses it with a warning.
   const S32 mode = z2dWorldLimit::getModeEnum(argv[2]);
   if (mode == z2dWorldLimit::OFF)
   {
      object->setWorldLimit(z2dWorldLimit::OFF, Point2F(0.0f, 0.0f), Point2F(0.0f, 0.0f), false);
      return;
   }
   if (argc == 3)
   {
      Con::warn("z2dSceneObject::setWorldLimit() - Must specify bounds with this limit mode!");
      return;
   }
   Point2F min, max;
   S32 callbackArgument;
   // The word count of the first bounds argument picks the form, and argc must agree with it. For
   // ("BOUNCE", "-50 -40 50 40", true), argc is 5, the words are 4 and the callback is argument 4.
   const U32 words = getWordElementCount(argv[3]);
   if (words == 4 && argc <= 5)
   {
      min = getWordElementPoint2F(argv[3], 0);
      max = getWordElementPoint2F(argv[3], 2);
      callbackArgument = 4;
   }
   else if (words == 2 && argc >= 5 && argc <= 6 && getWordElementCount(argv[4]) == 2)
   {
      min = getWordElementPoint2F(argv[3], 0);
      max = getWordElementPoint2F(argv[4], 0);
      callbackArgument = 5;
   }
   else if (words == 1 && argc >= 7)
   {
      min.set(Str::toFloat(argv[3]), Str::toFloat(argv[4]));
      max.set(Str::toFloat(argv[5]), Str::toFloat(argv[6]));
      callbackArgument = 7;
   }
   else
   {
      Con::warn("z2dSceneObject::setWorldLimit() - Invalid number of parameters!");
      return;
   }
   // The count is tested before the argument is read. A callback left out means false, so the call
   // switches off one set earlier.
   const bool callback = argc > callbackArgument && Str::toBool(argv[callbackArgument]);
   object->setWorldLimit(mode, min, max, callback);
}

CONSOLE_METHOD(z2dSceneObject, getWorldLimit, const char*, 2, 2,
               "() - Returns the mode, minX minY maxX maxY and whether the callback is on.")
{
   const z2dWorldLimit& limit = object->getWorldLimit();
   char* buffer = Con::allocReturnBuffer(256);
   // Even the longest floats fit: four of 47 characters, a mode of 6, "false", five spaces and the
   // terminator make 205.
   std::snprintf(buffer, 256, "%s %f %f %f %f %s", z2dWorldLimit::getModeDescription(limit.mode), limit.min.x,
                 limit.min.y, limit.max.x, limit.max.y, limit.callback ? "true" : "false");
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, setDefaultWorldLimit, void, 2, 2,
               "() - Sets the limit to a box 25 times the object's size about its position.")
{
   object->setDefaultWorldLimit();
}
