#pragma once
// How the scene object's physics methods read their arguments: a vector given as one "x y"
// argument or as two numbers (every later argument then moves one place to the right), optional
// arguments with defaults, and polar directions.

#include "scene/words.h"
#include "core/stringFunctions.h"
#include "math/mPoint2.h"
#include "platform/types.h"

namespace z2dScriptArguments
{
   /// The vector starting at argv[first]: one two-word argument when argc is at most
   /// maxOneArgumentCount, or two one-word numbers when both are present. next is the index of the
   /// argument after the vector. False for any other form.
   inline bool readVector(S32 argc, const char** argv, S32 first, S32 maxOneArgumentCount, Point2F& out, S32& next)
   {
      if (first >= argc)
         return false;
      const U32 words = getWordElementCount(argv[first]);
      if (words == 2 && argc <= maxOneArgumentCount)
      {
         out = getWordElementPoint2F(argv[first], 0);
         next = first + 1;
         return true;
      }
      if (words == 1 && first + 1 < argc)
      {
         out.set(Str::toFloat(argv[first]), Str::toFloat(argv[first + 1]));
         next = first + 2;
         return true;
      }
      return false;
   }

   inline bool boolAt(S32 argc, const char** argv, S32 index, bool fallback)
   {
      return index < argc ? Str::toBool(argv[index]) : fallback;
   }

   inline F32 floatAt(S32 argc, const char** argv, S32 index, F32 fallback)
   {
      return index < argc ? Str::toFloat(argv[index]) : fallback;
   }

   /// The vector of that length pointing at the angle: 0 is up the screen (negative y), 90 is
   /// positive x. Quarter turns are exact, so (90, 10) gives (10, 0) and not a rounding residue, and
   /// no component comes out as a negative zero.
   Point2F polarVector(F32 angleDegrees, F32 length);
}
