// The script math functions: vectors and transforms as text, random numbers and general math.

#include "console/console.h"
#include "console/numberText.h"
#include "core/stringFunctions.h"
#include "math/mAngAxis.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mathText.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mSaturate.h"
#include "math/mSolver.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace
{
   /// Up to three numbers; missing ones are 0.
   Point3F vectorOf(const char* text)
   {
      // sscanf stops at the first piece it cannot read as a number and leaves the remaining
      // targets untouched, so "1 2" gives 1 2 0 through the values v starts with.
      Point3F v;
      std::sscanf(text, "%g %g %g", &v.x, &v.y, &v.z);
      return v;
   }

   // %g keeps six significant digits, so 1234567 comes out as 1.23457e+06. A script that feeds one
   // result into the next call works on the rounded text, not on the full float.
   const char* vectorText(const Point3F& v) { return MathText::format("%g %g %g", v.x, v.y, v.z); }

   /// A transform "posX posY posZ axisX axisY axisZ angle" (radians) as a matrix.
   MatrixF transformOf(const char* text)
   {
      Point3F position;
      // The axis starts at zero instead of the type's default X axis, so numbers missing from a
      // short text count as 0.
      AxisAngleF rotation(Point3F(0, 0, 0), 0);
      std::sscanf(text, "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &rotation.axis.x,
                  &rotation.axis.y, &rotation.axis.z, &rotation.angle);
      MatrixF m;
      rotation.toMatrix(&m);
      // The position goes in after the rotation, so nothing toMatrix writes can replace it.
      m.setPosition(position);
      return m;
   }

   // The inverse of transformOf: the rotation is read back through a quaternion, which puts the
   // angle in 0 to 2*pi. An identity matrix gives "0 0 0 1 0 0 0", because setFromQuat falls back
   // to the X axis when there is no rotation.
   const char* transformText(const MatrixF& m)
   {
      AxisAngleF rotation;
      rotation.setFromMatrix(m);
      // setFromQuat divides by a square root that gets very small for tiny rotations, so the axis
      // can drift from length 1 through rounding; this brings it back before it is printed.
      Math::normalizePoint3F(&rotation.axis);
      const Point3F p = m.getPosition();
      return MathText::format("%g %g %g %g %g %g %g", p.x, p.y, p.z, rotation.axis.x, rotation.axis.y,
                       rotation.axis.z, rotation.angle);
   }

}

// ---- math routine selection ----------------------------------------------------------------------

CONSOLE_FUNCTION(mathInit, void, 1, 10,
                 "( extension ) Use the MathInit function to install a specified math extensions, or "
                 "to detect and enable all extensions.\n"
                 "@param extension One of: DETECT, C, FPU, MMX, 3DNOW, SSE.\n"
                 "@return No return value.")
{
   // argc counts the function's own name, so 1 means that no extension was given, which is handled
   // like DETECT.
   if (argc == 1)
   {
      Math::init(0);
      return;
   }
   // The flags start with PropertyC, so a list holding nothing but unknown words still passes a
   // non-zero set to Math::init, and 0 stays reserved for detection.
   U32 properties = Math::PropertyC;
   for (S32 i = 1; i < argc; i++)
   {
      const char* word = argv[i];
      if (Str::compareNoCase(word, "DETECT") == 0)
      {
         // DETECT wins wherever it stands in the list: flags gathered from earlier words are
         // dropped and later words are not read.
         Math::init(0);
         return;
      }
      if (Str::compareNoCase(word, "C") == 0)
         properties |= Math::PropertyC;
      else if (Str::compareNoCase(word, "FPU") == 0)
         properties |= Math::PropertyFPU;
      else if (Str::compareNoCase(word, "MMX") == 0)
         properties |= Math::PropertyMMX;
      else if (Str::compareNoCase(word, "3DNOW") == 0)
         properties |= Math::Property3DNow;
      else if (Str::compareNoCase(word, "SSE") == 0)
         properties |= Math::PropertySSE;
      else
         Con::print("Error: MathInit(): ignoring unknown math extension '%s'", word);
   }
   Math::init(properties);
}

// ---- vectors -------------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(VectorMath, "Vector manipulation functions.");

CONSOLE_FUNCTION(VectorAdd, const char*, 3, 3, "( vecA , vecB ) Returns vecA + vecB.")
{
   return vectorText(vectorOf(argv[1]) + vectorOf(argv[2]));
}

CONSOLE_FUNCTION(VectorSub, const char*, 3, 3, "( vecA , vecB ) Returns vecA - vecB.")
{
   return vectorText(vectorOf(argv[1]) - vectorOf(argv[2]));
}

CONSOLE_FUNCTION(VectorScale, const char*, 3, 3, "( vec , scale ) Returns vec scaled by scale.")
{
   return vectorText(vectorOf(argv[1]) * MathText::toFloat(argv[2]));
}

CONSOLE_FUNCTION(VectorNormalize, const char*, 2, 2, "( vec ) Returns vec scaled to length 1 (a zero vector unchanged).")
{
   Point3F v = vectorOf(argv[1]);
   const F32 len = v.len();
   // Only a length of exactly 0 is left alone, which avoids dividing by zero. "3 4 0" has length 5
   // and becomes "0.6 0.8 0".
   if (len != 0.0f)
      v *= 1.0f / len;
   return vectorText(v);
}

CONSOLE_FUNCTION(VectorDot, F32, 3, 3, "( vecA , vecB ) Returns the dot product of vecA and vecB.")
{
   return Point3F::dot(vectorOf(argv[1]), vectorOf(argv[2]));
}

CONSOLE_FUNCTION(VectorCross, const char*, 3, 3, "( vecA , vecB ) Returns the cross product vecA x vecB.")
{
   Point3F v;
   // The order of the operands matters: swapping vecA and vecB flips the sign of the result.
   mCross(vectorOf(argv[1]), vectorOf(argv[2]), &v);
   return vectorText(v);
}

CONSOLE_FUNCTION(VectorDist, F32, 3, 3, "( vecA , vecB ) Returns the distance between vecA and vecB.")
{
   return (vectorOf(argv[2]) - vectorOf(argv[1])).len();
}

CONSOLE_FUNCTION(VectorLen, F32, 2, 2, "( vec ) Returns the length of vec.")
{
   return vectorOf(argv[1]).len();
}

CONSOLE_FUNCTION(VectorOrthoBasis, const char*, 2, 2,
                 "( vec ) Takes \"axisX axisY axisZ angle\" (radians) and returns the three columns of "
                 "that rotation as nine numbers.")
{
   AxisAngleF rotation(Point3F(0, 0, 0), 0);
   std::sscanf(argv[1], "%g %g %g %g", &rotation.axis.x, &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   MatrixF m;
   rotation.toMatrix(&m);
   // The cells are stored row by row, four to a row, so stepping the index by 4 walks down a
   // column: 0, 4, 8 is the first, then 1, 5, 9 and 2, 6, 10.
   return MathText::format("%g %g %g %g %g %g %g %g %g", m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
}

CONSOLE_FUNCTION_GROUP_END(VectorMath);

// ---- transforms ----------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(MatrixMath, "Matrix manipulation functions.");

// No matrix is built here: the position and axis pass through as given, without normalizing the
// axis, and only the angle changes. "1 2 3" with "0 0 1 90" gives "1 2 3 0 0 1 1.5708".
CONSOLE_FUNCTION(MatrixCreate, const char*, 3, 3,
                 "( posVec , rotVec ) Returns the transform of a position and a rotation "
                 "\"axisX axisY axisZ degrees\" (the angle in the result is in radians).")
{
   Point3F position;
   AxisAngleF rotation(Point3F(0, 0, 0), 0);
   std::sscanf(argv[1], "%g %g %g", &position.x, &position.y, &position.z);
   std::sscanf(argv[2], "%g %g %g %g", &rotation.axis.x, &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   // The other transform functions read the angle as radians, so the degrees are converted once,
   // here; the result can go straight into them.
   rotation.angle = F32(rotation.angle * std::numbers::pi / 180.0);
   return MathText::format("%g %g %g %g %g %g %g", position.x, position.y, position.z, rotation.axis.x,
                    rotation.axis.y, rotation.axis.z, rotation.angle);
}

CONSOLE_FUNCTION(MatrixCreateFromEuler, const char*, 2, 2,
                 " ( rotVec ) Returns the transform of Euler angles \"x y z\" (radians), at the origin.")
{
   EulerF angles;
   std::sscanf(argv[1], "%g %g %g", &angles.x, &angles.y, &angles.z);
   // The angles go through a quaternion to reach axis and angle, with no matrix in between. Three
   // zero angles describe no rotation and come out with the X axis and angle 0.
   QuatF q;
   q.setFromEuler(angles);
   AxisAngleF rotation;
   rotation.setFromQuat(q);
   return MathText::format("0 0 0 %g %g %g %g", rotation.axis.x, rotation.axis.y, rotation.axis.z, rotation.angle);
}

CONSOLE_FUNCTION(MatrixMultiply, const char*, 3, 3,
                 "( transformA , transformB ) Returns the transform A x B.")
{
   MatrixF product = transformOf(argv[1]);
   // Multiplies in place with A on the left, so product must start as A; exchanging the two
   // transforms generally gives a different result.
   product.multiply(transformOf(argv[2]));
   return transformText(product);
}

CONSOLE_FUNCTION(MatrixMulVector, const char*, 3, 3,
                 "( transform , vector ) Returns the vector rotated by the transform (no translation).")
{
   Point3F v;
   // mulVector leaves the translation out, which suits directions and normals; positions belong in
   // MatrixMulPoint.
   transformOf(argv[1]).mulVector(vectorOf(argv[2]), &v);
   return vectorText(v);
}

CONSOLE_FUNCTION(MatrixMulPoint, const char*, 3, 3,
                 "( transform , point ) Returns the point transformed by rotation and translation.")
{
   Point3F p;
   transformOf(argv[1]).mulP(vectorOf(argv[2]), &p);
   return vectorText(p);
}

CONSOLE_FUNCTION_GROUP_END(MatrixMath);

CONSOLE_FUNCTION(getBoxCenter, const char*, 2, 2, "( box ) Returns the centre of \"xMin yMin zMin xMax yMax zMax\".")
{
   Box3F box;
   // The six numbers fill the min corner first, then the max corner: "0 0 0 2 4 6" has its centre
   // at "1 2 3".
   std::sscanf(argv[1], "%g %g %g %g %g %g", &box.min.x, &box.min.y, &box.min.z, &box.max.x, &box.max.y, &box.max.z);
   Point3F center;
   box.getCenter(&center);
   return vectorText(center);
}

// ---- random numbers ------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(RandomNumbers, "Functions relating to the generation of random numbers.");

CONSOLE_FUNCTION(setRandomSeed, void, 1, 2,
                 "( startSeed ) Seeds the script random generator (with the clock when no seed is given).")
{
   // The cast to U32 keeps the bits of a negative seed, so -1 becomes 4294967295 and is as usable
   // as any other.
   const U32 seed = argc > 1 ? U32(textToS32(argv[1])) : Platform::getRealMilliseconds();
   setGlobalRandomSeed(seed);
}

CONSOLE_FUNCTION(getRandomSeed, S32, 1, 1,
                 "() Returns the script random generator's state; seeding with it repeats the draws that follow.")
{
   // The state may read as a negative number; setRandomSeed casts it back to the same 32 bits, so
   // saving and restoring it still repeats the sequence.
   return scriptRandomGenerator.getSeed();
}

// The number of arguments picks the kind of draw. The integer draws also return as F32, which
// holds whole numbers exactly only up to 16777216; larger ones may be rounded.
CONSOLE_FUNCTION(getRandom, F32, 1, 3,
                 "([ min ],[ max ]) Returns a float in 0..1, an integer in 0..max, or an integer in min..max.")
{
   if (argc == 1)
      return scriptRandomGenerator.nextFloat();
   if (argc == 2)
   {
      // A negative max counts as 0, which makes the span 1 and the result 0. With max 5 the span
      // is 6, so the remainder runs from 0 to 5.
      const S32 max = std::max(textToS32(argv[1]), 0);
      // In unsigned arithmetic, so that the largest max still has a span.
      return F32(scriptRandomGenerator.nextInt() % (U32(max) + 1u));
   }
   S32 low = textToS32(argv[1]);
   S32 high = textToS32(argv[2]);
   // The bounds may come in either order: getRandom(10, 1) draws from the same range as
   // getRandom(1, 10).
   if (low > high)
      std::swap(low, high);
   return F32(scriptRandomGenerator.randI(low, high));
}

CONSOLE_FUNCTION_GROUP_END(RandomNumbers);

// ---- general math --------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(GeneralMath,
                             "General math functions. Use these whenever possible, as they'll run much "
                             "faster than script equivalents.");

CONSOLE_FUNCTION(mSolveQuadratic, const char*, 4, 4,
                 "(float a, float b, float c) Solves a*x^2 + b*x + c = 0: \"count x0 x1\".")
{
   // The array starts at zero so that slots the solver leaves unwritten print as 0. Scripts should
   // read count first, since a 0 after the counted roots is filler and not a solution.
   F32 x[2] = {0, 0};
   const U32 count = Math::solveQuadratic(MathText::toFloat(argv[1]), MathText::toFloat(argv[2]), MathText::toFloat(argv[3]), x);
   return MathText::format("%d %g %g", count, x[0], x[1]);
}

CONSOLE_FUNCTION(mSolveCubic, const char*, 5, 5,
                 "(float a, float b, float c, float d) Solves a*x^3 + b*x^2 + c*x + d = 0: \"count x0 x1 x2\".")
{
   // One slot for each possible root: a cubic has at most three, and the text always carries all
   // three whatever the count.
   F32 x[3] = {0, 0, 0};
   const U32 count = Math::solveCubic(MathText::toFloat(argv[1]), MathText::toFloat(argv[2]), MathText::toFloat(argv[3]), MathText::toFloat(argv[4]), x);
   return MathText::format("%d %g %g %g", count, x[0], x[1], x[2]);
}

CONSOLE_FUNCTION(mSolveQuartic, const char*, 6, 6,
                 "(float a, float b, float c, float d, float e) Solves a*x^4 + b*x^3 + c*x^2 + d*x + e = 0: "
                 "\"count x0 x1 x2 x3\".")
{
   // The solver writes into this array, so its size must stay at four, the most roots a quartic
   // can have.
   F32 x[4] = {0, 0, 0, 0};
   const U32 count = Math::solveQuartic(MathText::toFloat(argv[1]), MathText::toFloat(argv[2]), MathText::toFloat(argv[3]), MathText::toFloat(argv[4]),
                                        MathText::toFloat(argv[5]), x);
   return MathText::format("%d %g %g %g %g", count, x[0], x[1], x[2], x[3]);
}

CONSOLE_FUNCTION(mFloor, S32, 2, 2, "( val ) Returns val rounded down.")
{
   // floor goes toward negative infinity, so -2.5 gives -3. The float may lie far outside the S32
   // range, where a plain cast would be undefined, hence the saturating conversion.
   return mSaturateToS32(std::floor(MathText::toFloat(argv[1])));
}

CONSOLE_FUNCTION(mRound, S32, 2, 2, "(float v) Returns v rounded: up from 0.5 on, down below.")
{
   const F32 v = MathText::toFloat(argv[1]);
   return mSaturateToS32(v >= 0.5f ? std::ceil(v) : std::floor(v));
}

CONSOLE_FUNCTION(mCeil, S32, 2, 2, "( val ) Returns val rounded up.")
{
   // ceil goes toward positive infinity, so -2.5 gives -2.
   return mSaturateToS32(std::ceil(MathText::toFloat(argv[1])));
}

CONSOLE_FUNCTION(mFloatLength, const char*, 3, 3, "( val , numDecimals ) Returns val with numDecimals decimals (0 to 9).")
{
   S32 decimals = textToS32(argv[2]);
   // A count outside the range becomes 9 instead of the nearest bound, so -1 also gives nine
   // decimals. This keeps a negative precision from reaching the format, where printf rules would
   // treat it as absent and use six.
   if (decimals < 0 || decimals > 9)
      decimals = 9;
   // The * takes the precision from decimals, which must therefore come before the value.
   // "3.14159" with 2 gives "3.14"; the last digit is rounded, not cut.
   return MathText::format("%.*f", decimals, F64(MathText::toFloat(argv[1])));
}

CONSOLE_FUNCTION(mAbs, F32, 2, 2, "( val ) Returns the absolute value.")
{
   return std::fabs(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mSqrt, F32, 2, 2, "( val ) Returns the square root.")
{
   // A negative val gives NaN, not an error.
   return std::sqrt(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mPow, F32, 3, 3, "( val , power ) Returns val to the power.")
{
   // A negative val with a fractional power has no real result and gives NaN.
   return std::pow(MathText::toFloat(argv[1]), MathText::toFloat(argv[2]));
}

CONSOLE_FUNCTION(mLog, F32, 2, 2, "( val ) Returns the natural logarithm.")
{
   // 0 gives negative infinity and a negative val gives NaN.
   return std::log(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mSin, F32, 2, 2, "( val ) Returns the sine of val (radians).")
{
   return std::sin(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mCos, F32, 2, 2, "( val ) Returns the cosine of val (radians).")
{
   return std::cos(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mTan, F32, 2, 2, "( val ) Returns the tangent of val (radians).")
{
   // No float equals pi/2 exactly, so near that angle the result is very large but finite.
   return std::tan(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mAsin, F32, 2, 2, "( val ) Returns the arc sine in radians.")
{
   // Input outside -1 to 1 gives NaN, so a script should clamp a ratio that rounding may have
   // pushed past 1; the same holds for mAcos.
   return std::asin(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mAcos, F32, 2, 2, "( val ) Returns the arc cosine in radians.")
{
   return std::acos(MathText::toFloat(argv[1]));
}

CONSOLE_FUNCTION(mAtan, F32, 3, 3, "( val ) ( rise , run ) Returns the angle of rise over run in radians.")
{
   // atan2 uses the signs of both arguments to find the quadrant, so the result spans -pi to pi
   // and a run of 0 is allowed: 1 over 0 gives 1.5708, 1 over -1 gives 2.35619.
   return std::atan2(MathText::toFloat(argv[1]), MathText::toFloat(argv[2]));
}

CONSOLE_FUNCTION(mRadToDeg, F32, 2, 2, "( val ) Returns radians converted to degrees.")
{
   // The arithmetic runs in F64 and is narrowed once at the end, so only the last step rounds to
   // F32; mDegToRad does the same.
   return F32(F64(MathText::toFloat(argv[1])) * 180.0 / std::numbers::pi);
}

CONSOLE_FUNCTION(mDegToRad, F32, 2, 2, "( val ) Returns degrees converted to radians.")
{
   return F32(F64(MathText::toFloat(argv[1])) * std::numbers::pi / 180.0);
}

CONSOLE_FUNCTION(mClamp, F32, 4, 4, "(float number, float min, float max) Returns number kept between min and max.")
{
   const F32 number = MathText::toFloat(argv[1]), min = MathText::toFloat(argv[2]), max = MathText::toFloat(argv[3]);
   // The lower bound is applied last, so min wins if the bounds are crossed: 5 with min 10 and max
   // 0 becomes 0, then 10.
   return std::max(std::min(number, max), min);
}

CONSOLE_FUNCTION_GROUP_END(GeneralMath);
