// The 2D vector script functions: vectors are texts "x y" and results are written "%f %f".
//
// Arithmetic runs in double and is rounded to float once, at the end: the float results match a
// float computation of the same expression, while intermediate sums of squares of large components
// (1e38 and up) stay finite. Non-finite components (texts "nan", "inf") are refused like a missing
// component, so no result carries a NaN.

#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
   constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

   struct Vec
   {
      double x = 0.0;
      double y = 0.0;
   };

   /// A vector argument: at least two words, both finite numbers ("%f %f" reads them as floats).
   bool readVector(const char* text, Vec& out)
   {
      if (getWordElementCount(text) < 2)
         return false;
      float x = 0.0f;
      float y = 0.0f;
      std::sscanf(text, "%f %f", &x, &y);
      if (!std::isfinite(x) || !std::isfinite(y))
         return false;
      out.x = x;
      out.y = y;
      return true;
   }

   bool readNumber(const char* text, double& out)
   {
      const F32 value = Str::toFloat(text);
      if (!std::isfinite(value))
         return false;
      out = value;
      return true;
   }

   void refuse(const char* function) { Con::warn("%s() - Invalid number of parameters!", function); }

   /// Formats into a return buffer sized to the text, so no result is cut whatever its magnitude.
   template <class... Values>
   const char* resultText(const char* format, Values... values)
   {
      const int length = std::snprintf(nullptr, 0, format, values...);
      char* buffer = Con::allocReturnBuffer(U32(length + 1));
      std::snprintf(buffer, size_t(length + 1), format, values...);
      return buffer;
   }

   const char* vectorText(const Vec& v) { return resultText("%f %f", double(F32(v.x)), double(F32(v.y))); }

   double length(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

   /// Scaled to length 1; a zero vector is kept as it is.
   Vec normalised(const Vec& v)
   {
      const double len = length(v);
      if (len > 0.0)
         return {v.x / len, v.y / len};
      return v;
   }

   /// Reads the two vector arguments of argv[1] and argv[2], warning with the function's name.
   bool readTwo(const char* function, const char** argv, Vec& a, Vec& b)
   {
      if (readVector(argv[1], a) && readVector(argv[2], b))
         return true;
      refuse(function);
      return false;
   }
}

CONSOLE_FUNCTION_GROUP_BEGIN(z2dVectorMath, "Z2D Vector manipulation functions.");

CONSOLE_FUNCTION(z2dVectorAdd, const char*, 3, 3, "(vectorA, vectorB) - Returns vectorA + vectorB.")
{
   Vec a, b;
   if (!readTwo("z2dVectorAdd", argv, a, b))
      return "";
   return vectorText({a.x + b.x, a.y + b.y});
}

CONSOLE_FUNCTION(z2dVectorSub, const char*, 3, 3, "(vectorA, vectorB) - Returns vectorA - vectorB.")
{
   Vec a, b;
   if (!readTwo("z2dVectorSub", argv, a, b))
      return "";
   return vectorText({a.x - b.x, a.y - b.y});
}

CONSOLE_FUNCTION(z2dVectorMult, const char*, 3, 3, "(vectorA, vectorB) - Returns the component-wise product.")
{
   Vec a, b;
   if (!readTwo("z2dVectorMult", argv, a, b))
      return "";
   return vectorText({a.x * b.x, a.y * b.y});
}

CONSOLE_FUNCTION(z2dVectorScale, const char*, 3, 3, "(vector, scale) - Returns the vector times the scale.")
{
   Vec a;
   double scale = 0.0;
   if (!readVector(argv[1], a) || !readNumber(argv[2], scale))
   {
      refuse("z2dVectorScale");
      return "";
   }
   return vectorText({a.x * scale, a.y * scale});
}

CONSOLE_FUNCTION(z2dVectorNormalise, const char*, 2, 2, "(vector) - Returns the vector scaled to length 1.")
{
   Vec a;
   if (!readVector(argv[1], a))
   {
      refuse("z2dVectorNormalise");
      return "";
   }
   return vectorText(normalised(a));
}

CONSOLE_FUNCTION(z2dVectorDot, F32, 3, 3, "(vectorA, vectorB) - Returns the dot product.")
{
   Vec a, b;
   if (!readTwo("z2dVectorDot", argv, a, b))
      return 0.0f;
   return F32(a.x * b.x + a.y * b.y);
}

CONSOLE_FUNCTION(z2dVectorCompare, bool, 3, 4, "(pointA, pointB, [epsilon]) - True when the points lie within epsilon.")
{
   Vec a, b;
   if (!readTwo("z2dVectorCompare", argv, a, b))
      return false;
   const double epsilon = argc > 3 ? double(Str::toFloat(argv[3])) : 0.0001;
   return F32(length({b.x - a.x, b.y - a.y})) <= epsilon;
}

CONSOLE_FUNCTION(z2dVectorDistance, F32, 3, 3, "(pointA, pointB) - Returns the distance between the points.")
{
   Vec a, b;
   if (!readTwo("z2dVectorDistance", argv, a, b))
      return 0.0f;
   return F32(length({b.x - a.x, b.y - a.y}));
}

CONSOLE_FUNCTION(z2dAngleBetween, F32, 3, 3, "(vectorA, vectorB) - Returns the angle between the vectors in degrees.")
{
   Vec a, b;
   if (!readTwo("z2dAngleBetween", argv, a, b))
      return 0.0f;
   const Vec na = normalised(a);
   const Vec nb = normalised(b);
   // Rounding can carry the dot product of parallel unit vectors just past 1, outside acos.
   const double dot = std::clamp(na.x * nb.x + na.y * nb.y, -1.0, 1.0);
   return F32(std::acos(dot) * kDegreesPerRadian);
}

CONSOLE_FUNCTION(z2dAngleToPoint, F32, 3, 3, "(pointA, pointB) - Returns the direction from A to B in degrees (0 is up).")
{
   Vec a, b;
   if (!readTwo("z2dAngleToPoint", argv, a, b))
      return 0.0f;
   return F32(std::atan2(b.x - a.x, a.y - b.y) * kDegreesPerRadian);
}

CONSOLE_FUNCTION(z2dVectorLength, F32, 2, 2, "(vector) - Returns the length of the vector.")
{
   Vec a;
   if (!readVector(argv[1], a))
   {
      refuse("z2dVectorLength");
      return 0.0f;
   }
   return F32(length(a));
}

CONSOLE_FUNCTION(z2dRectNormalise, const char*, 3, 3, "(cornerA, cornerB) - Returns the rectangle \"minX minY maxX maxY\".")
{
   Vec a, b;
   if (!readTwo("z2dRectNormalise", argv, a, b))
      return "";
   return resultText("%f %f %f %f", std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

CONSOLE_FUNCTION_GROUP_END(z2dVectorMath);
