/*
 * Turns a polar direction into an x and y pair in double precision, narrowing only the result.
 */
#include "scene/object/sceneObjectScriptArguments.h"

#include <cmath>

Point2F z2dScriptArguments::polarVector(F32 angleDegrees, F32 length)
{
   // fmod keeps the sign, so -450 becomes -90 and both signs of each quarter turn are tested.
   const F64 angle = std::fmod(F64(angleDegrees), 360.0);
   F64 sine, cosine;
   if (angle == 0.0)
      sine = 0.0, cosine = 1.0;
   else if (angle == 90.0 || angle == -270.0)
      sine = 1.0, cosine = 0.0;
   else if (angle == 180.0 || angle == -180.0)
      sine = 0.0, cosine = -1.0;
   else if (angle == 270.0 || angle == -90.0)
      sine = -1.0, cosine = 0.0;
   else
   {
      const F64 radians = angle * M_PI / 180.0;
      sine = std::sin(radians);
      cosine = std::cos(radians);
   }
   return Point2F(F32(sine * F64(length)) + 0.0f, F32(-cosine * F64(length)) + 0.0f);
}
