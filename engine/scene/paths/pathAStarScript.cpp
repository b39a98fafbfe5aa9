// The path's script methods. A path made by script rather than by its grid's createPath has no
// grid: its methods then warn and answer false, "" or -1.
#include "scene/paths/pathAStar.h"
#include "scene/paths/pathGrid.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <cstring>

namespace
{
   // Guards the methods that cannot work without a grid. The caller passes its script name for the
   // warning and picks its own refusal value, since the return types differ.
   bool hasGrid(pathAStar2d* path, const char* method)
   {
      if (path->getGrid())
         return true;
      Con::warn("pathAStar2d::%s() - The path has no grid!", method);
      return false;
   }

   /// The distance checks of the position and angle methods; false (with a warning) to refuse.
   bool distanceInRange(pathAStar2d* path, F32 distance)
   {
      // Both ends count as on the path: with a distance of 12, arguments 0 and 12 pass, while 12.5
      // and -1 are refused.
      if (path->getDistance() < distance)
      {
         Con::warn("pathAStar2d::getCurrentNode( distance ) - greater than path distance");
         return false;
      }
      if (distance < 0.0f)
      {
         Con::warn("pathAStar2d::getCurrentNode( distance ) - less than zero");
         return false;
      }
      return true;
   }

   // Writes two words with six decimals, so (1.5, -2) becomes "1.500000 -2.000000". The text goes
   // into the console's return buffer because a local array would be gone once the method returns.
   const char* pointText(const Point2F& point)
   {
      char* buffer = Con::allocReturnBuffer(64);
      std::snprintf(buffer, 64, "%f %f", point.x, point.y);
      return buffer;
   }

   // Shared by getSplineWorld and getLinearWorld. Each refusal answers the text "false", so a
   // script must compare against that before taking the result as a point.
   const char* worldText(pathAStar2d* path, const char* method, const char* argument, bool spline)
   {
      if (!hasGrid(path, method))
         return "false";
      const F32 distance = Str::toFloat(argument);
      Point2F point;
      if (!distanceInRange(path, distance) || !(spline ? path->getSplinePoint(distance, point) : path->getLinearPoint(distance, point)))
         return "false";
      return pointText(point);
   }

   // The angle twin of worldText, with -1 as its refusal value. getAngle gets the spline flag and
   // hands the angle back through its last argument.
   S32 angleAt(pathAStar2d* path, const char* method, const char* argument, bool spline)
   {
      if (!hasGrid(path, method))
         return -1;
      const F32 distance = Str::toFloat(argument);
      S32 angle = -1;
      if (!distanceInRange(path, distance) || !path->getAngle(distance, spline, angle))
         return -1;
      return angle;
   }
}

CONSOLE_METHOD(pathAStar2d, calculate, bool, 4, 6, "find(startX / startY, destX / destY) - creates a path")
{
   if (!hasGrid(object, "calculate"))
      return false;
   if (getWordElementCount(argv[2]) < 2 || getWordElementCount(argv[3]) < 2)
   {
      Con::warn("pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!");
      return false;
   }
   // The two flags are optional: argc is tested first so that argv[4] and argv[5] are read only
   // when given, and a missing flag means false.
   const bool cutCorners = argc > 4 && Str::toBool(argv[4]);
   const bool optimise = argc > 5 && Str::toBool(argv[5]);
   return object->calculate(getWordElementPoint2F(argv[2], 0), getWordElementPoint2F(argv[3], 0), cutCorners, optimise);
}

CONSOLE_METHOD(pathAStar2d, clear, bool, 2, 2, "() - Clear Path")
{
   if (!hasGrid(object, "clear"))
      return false;
   return object->clear();
}

// Like getDistance below, this skips hasGrid, so a path without a grid is not refused here.
CONSOLE_METHOD(pathAStar2d, getSteps, S32, 2, 2, "() - Steps in Path")
{
   return S32(object->getSteps());
}

CONSOLE_METHOD(pathAStar2d, getDistance, F32, 2, 2, "() - Distance of Path")
{
   return object->getDistance();
}

CONSOLE_METHOD(pathAStar2d, getSplineAngle, S32, 3, 3, "( step ) - Angle at Path Step")
{
   return angleAt(object, "getSplineAngle", argv[2], true);
}

CONSOLE_METHOD(pathAStar2d, getLinearAngle, S32, 3, 3, "( step ) - Angle at Path Step")
{
   return angleAt(object, "getLinearAngle", argv[2], false);
}

CONSOLE_METHOD(pathAStar2d, getSplineWorld, const char*, 3, 3, "( distance ) - coord at path step + subStep")
{
   return worldText(object, "getSplineWorld", argv[2], true);
}

CONSOLE_METHOD(pathAStar2d, getLinearWorld, const char*, 3, 3, "( distance ) - coord at path step + subStep")
{
   return worldText(object, "getLinearWorld", argv[2], false);
}

CONSOLE_METHOD(pathAStar2d, getNodeWorldCoords, const char*, 3, 3, "(nodeIndex) -- returns the world Coordinates of a node")
{
   if (!hasGrid(object, "getNodeWorldCoords"))
      return "";
   // A negative index wraps to a huge unsigned value, so the upper bound refuses it too: -1
   // becomes 4294967295, and the cast back to S32 makes the error print -1 again.
   const U32 index = U32(Str::toInt(argv[2]));
   if (index > object->getSteps() || index >= object->getRecords().size())
   {
      Con::error("%s::getNodeWorldCoords() -- node (%i) does not exist!", object->getClassName(), S32(index));
      return "InvalidNode";
   }
   return pointText(object->recordWorldPoint(index));
}

CONSOLE_METHOD(pathAStar2d, getPathCoordsList, const char*, 2, 2, "returns a list of all node coordinates in world space")
{
   if (!hasGrid(object, "getPathCoordsList"))
      return "";
   constexpr U32 Capacity = 4096;
   char* buffer = Con::allocReturnBuffer(Capacity);
   U32 used = 0;
   buffer[0] = '\0';
   // Takes the smaller count so that no index past the stored records is asked for; if it is 0,
   // the empty string set above is returned.
   const U32 listed = std::min<U32>(object->getSteps(), U32(object->getRecords().size()));
   for (U32 i = 0; i < listed; ++i)
   {
      char item[64];
      const Point2F point = object->recordWorldPoint(i);
      const int length = std::snprintf(item, sizeof(item), "%f %f ", point.x, point.y);
      // Records that no longer fit are left off whole.
      if (length <= 0 || used + U32(length) >= Capacity)
         break;
      std::memcpy(buffer + used, item, size_t(length) + 1);
      used += U32(length);
   }
   // Each item ends in a space, and the last one is cut here: a lone "1.000000 2.000000 " has used
   // 18, so index 17 becomes the terminator.
   if (used > 0)
      buffer[used - 1] = '\0';
   return buffer;
}
